#pragma once
// What the two back-office SQL tools share: a connection of their own to the clinic database
// (a long or cancelled statement never holds the program's connection), the statement to run
// from an editor, and the read-only run of a typed query.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QSet>
#include <QString>
#include <memory>

class QPlainTextEdit;

namespace HouTaiShuJu {
// "SQL Exception occured!\r\n" + the reason: the text of every failed statement.
QString CuoWuWenBen(const QString &reason);
// The refusal of a statement that is not one query.
QString FeiChaXunWenBen();
// The refusal of a query that can change the database although it only reads: sequences and
// context variables ignore the read-only transaction, and a procedure may take sequence values.
QString GaiBianZhuangTaiWenBen(const QString &what);

// A typed statement the tools refuse to run (not one query, or one that can change state);
// its message is shown as it stands.
class JuJue : public fb::Error {
public:
    explicit JuJue(const QString &message) : fb::Error(message) {}
};

// Why a query text may not run in the read-only window, empty when it may: the words that change
// state whatever the transaction (GEN_ID, NEXT VALUE FOR, RDB$SET_CONTEXT, EXECUTE ...) or a call
// of one of `routines` (the database's procedures, packages and functions not proven read-only;
// upper-case names, quoted ones as stored). Comments and string literals are not read.
QString ZhiDuJuJueYuanYin(const QString &sql, const QSet<QString> &routines);
// The routines of the database a typed query may not call: every procedure and package, and
// every function whose source does not show it reads only.
QSet<QString> BuKeDiaoYongDeGuoCheng(fb::Connection &c);

// A new connection to the database the program's data module uses. Throws when there is none.
std::unique_ptr<fb::Connection> DuLiLianJie();

// The selection of the editor, trimmed, when it is not blank; otherwise the whole text, trimmed.
QString YaoZhiXingDeYuJu(const QPlainTextEdit *editor);

// Runs a typed query as written and returns its rows. Accepted only when the database
// reports the text as one SELECT (a trailing ";" is dropped); anything else throws JuJue
// with FeiChaXunWenBen(). A SELECT that can change state (ZhiDuJuJueYuanYin) throws JuJue with
// that reason and never runs. The rows are read in a read-only transaction, so nothing the
// query calls can write to a table. At most MaxRows rows are read (a careless join would
// fill the memory); `cut` tells whether there were more.
constexpr int MaxRows = 50000;
fb::DataSet ZhiDuChaXun(fb::Connection &c, const QString &sql, bool *cut = nullptr);
// What a window adds to its row count when the rows were cut at MaxRows.
QString CutText();
} // namespace HouTaiShuJu
