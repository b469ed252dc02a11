#pragma once
// What the clinic's TV display and phone apps may ask of the database through the device
// bridge. An app names a request of this catalogue; the statement, its parameters
// (:SQLPA1, :SQLPA2, …), the shape of its answer and whether it writes are ours. Nothing an
// app sends ever becomes SQL text.

#include "data/fb/DataSet.h"

#include <QHash>
#include <QString>
#include <functional>

namespace fb {
class Connection;
class Statement;
}

struct TBridgeRequest {
    enum class Kind {
        Rows,   // a list, read with GetDataBySQL
        Single, // one value, read with the lookups (or GetDataBySQL)
        Write   // an INSERT, UPDATE or DELETE run by SQLExec or SQLExec_Batch
    };
    QString name;
    QString sql;
    Kind kind = Kind::Rows;
    // Runs after a read, in the read's own transaction, before the rows leave the server.
    std::function<void(fb::Connection &, fb::DataSet &)> afterRead;

    bool writes() const { return kind == Kind::Write; }
};

class TBridgeCatalogue {
public:
    // The requests the program's apps use: the TV content and the day's queue. No writes.
    static TBridgeCatalogue builtIn();

    void add(const TBridgeRequest &request) { m_requests.insert(request.name, request); }
    // Null for a name that is not in the catalogue (names are matched exactly).
    const TBridgeRequest *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, TBridgeRequest> m_requests;
};

// A patient's name as the TV shows it when the display settings say "模糊": the first
// character, stars for the middle, and the last one of a name of three or more characters
// ("张*", "王*明", "欧**娜").
QString BridgeMaskName(const QString &name);

// Runs a SELECT of the bridge in a read-only transaction of its own and fetches all its rows;
// `bind` sets the statement's parameters. Throws on failure.
fb::DataSet BridgeReadOnlyQuery(fb::Connection &c, const QString &sql,
                                const std::function<void(fb::Statement &)> &bind = {});
