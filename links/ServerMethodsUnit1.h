#pragma once
// The remote methods of the device bridge, `TServerMethods1`, as the TV and phone apps call
// them by class and method name. Each `sqlstr` names a request of the bridge's catalogue;
// parameters come as pairs of a type name and a value and are bound to :SQLPA1, :SQLPA2, …
//
// The methods run on the bridge's own database connections (never the windows' connection):
// a read in a read-only transaction of its own, a write or a batch in one transaction each.
// The methods are safe to call from several threads at once.

#include "UBridgeCatalogue.h"
#include "UBridgeFrame.h"
#include "data/fb/FbConnection.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QWaitCondition>
#include <memory>
#include <vector>

// Database connections of the bridge, opened when first needed by the thread that takes them.
class TBridgeDbPool {
public:
    TBridgeDbPool(const fb::ConnectParams &params, int size);
    ~TBridgeDbPool();
    TBridgeDbPool(const TBridgeDbPool &) = delete;
    TBridgeDbPool &operator=(const TBridgeDbPool &) = delete;

    class Lease {
    public:
        Lease(TBridgeDbPool *pool, std::unique_ptr<fb::Connection> c) : m_pool(pool), m_c(std::move(c)) {}
        Lease(Lease &&) = default;
        ~Lease();
        fb::Connection &operator*() { return *m_c; }
        fb::Connection *operator->() { return m_c.get(); }

    private:
        TBridgeDbPool *m_pool;
        std::unique_ptr<fb::Connection> m_c;
    };
    // Waits for a free connection; opens it when it is not open (throws when that fails).
    Lease take();

private:
    friend class Lease;
    void giveBack(std::unique_ptr<fb::Connection> c);

    fb::ConnectParams m_params;
    QMutex m_mutex;
    QWaitCondition m_freed;
    std::vector<std::unique_ptr<fb::Connection>> m_free;
    int m_created = 0;
    int m_size;
};

// What a call answers: the result's JSON text, or a refusal whose text is safe to send.
struct TBridgeReply {
    QByteArray resultJson; // used when error is empty
    QString error;
    QString outcome;       // for the audit line: "ok", "refused", "failed", …
};

class TServerMethods1 {
public:
    static constexpr const char *ClassName = "TServerMethods1";
    // The name of the one data set in GetDataBySQL's answer.
    static constexpr const char *DataSetName = "m_FDQuery_ComUse";

    TServerMethods1(std::shared_ptr<TBridgeDbPool> pool, TBridgeCatalogue catalogue);

    // Whether `name` is a request of the catalogue.
    bool Knows(const QString &name) const { return m_catalogue.find(name) != nullptr; }
    // Runs `method` with the call's arguments (a JSON array in the method's order).
    TBridgeReply Call(const QString &method, const QJsonArray &args);

    static QString EchoString(const QString &Value) { return Value; }
    static QString ReverseString(const QString &Value);
    static QJsonArray GETDB3TierVer1And2() { return QJsonArray{0, 0}; }
    // The data set list; throws TBridgeRefusal (its text goes back to the app).
    QJsonObject GetDataBySQL(const QJsonValue &sqlstr, const QJsonValue &paralist);
    // The rows affected, or null.
    QJsonValue SQLExec(const QJsonValue &sqlstr, const QJsonValue &paralist);
    bool SQLExec_Batch(const QJsonValue &batch_sqlstr, const QJsonValue &batch_paralist);
    QJsonValue SQLLookup_Singleton_String(const QJsonValue &sqlstr);
    QJsonValue SQLLookup_Singleton_Integer(const QJsonValue &sqlstr);
    QJsonValue SQLLookup_Singleton_Double(const QJsonValue &sqlstr);
    QJsonValue SQLLookup_Singleton_DateTime(const QJsonValue &sqlstr);
    // The bytes, or nothing on error (answered as an empty array).
    QByteArray SQLLookup_Singleton_BLOB(const QJsonValue &sqlstr, bool *ok = nullptr);

    // ---- the wire's encodings ----
    // Days since 1899-12-30 00:00, the fraction being the time of day.
    static QDateTime DateTimeFromDays(double days);
    static QDate DateFromDays(double days); // truncated toward zero
    static double DaysFromDateTime(const QDateTime &dt);
    // A JSON array text of byte values, written directly (a package has millions of them).
    static QByteArray BytesToJsonArray(const QByteArray &bytes);
    // The value of a data set list member: our JSON data set, zlib-compressed, in Base64.
    static QString EncodeDataSet(const fb::DataSet &ds);
    static bool DecodeDataSet(const QString &encoded, QJsonObject &dataset, qint64 maxText);

    // Binds a parameter pair array to the statement; throws fb::Error on a bad pair.
    static void BindParams(fb::Statement &st, const QJsonArray &paralist, bool blobsAllowed);

private:
    enum class LookupType { String, Integer, Double, DateTime, Blob };
    const TBridgeRequest *request(const QJsonValue &sqlstr, TBridgeRequest::Kind wanted) const;
    fb::DataSet readRows(const TBridgeRequest &r, const QJsonArray &paralist);
    bool lookup(const QJsonValue &sqlstr, QVariant &value);

    std::shared_ptr<TBridgeDbPool> m_pool;
    TBridgeCatalogue m_catalogue;
};

// The frame answering a SQLLookup_Singleton_BLOB call, made a piece at a time: an upgrade package
// of tens of megabytes would be four times its size as JSON text, and a copy of that per device
// updating. The text (`head`, the bytes as a JSON array, `tail`) is made and compressed on the
// fly, once to learn the frame's length for its header and once more while it is sent; the
// receiver reads it as any frame (zlib-compressed JSON text).
class TBridgeBlobFrame {
public:
    TBridgeBlobFrame(QByteArray head, QByteArray bytes, QByteArray tail);
    ~TBridgeBlobFrame();
    TBridgeBlobFrame(const TBridgeBlobFrame &) = delete;
    TBridgeBlobFrame &operator=(const TBridgeBlobFrame &) = delete;

    // The frame's next bytes, the header first; empty once the frame is complete or failed.
    QByteArray next();
    bool atEnd() const { return m_stage == Stage::Done; }
    // The compressor failed, or made a different stream the second time: the frame sent so far
    // is not whole and the connection is to be closed.
    bool failed() const { return m_failed; }
    qint64 frameSize() const { return bridge::HeaderSize + m_payloadSize; }

private:
    enum class Stage { Header, Body, Done };
    QByteArray textPiece();       // the next piece of the text; empty at its end
    bool deflatePiece(QByteArray *out); // compresses one text piece; false on a zlib error
    void rewind();

    QByteArray m_head, m_bytes, m_tail;
    QByteArray m_small;      // the whole frame when the text is short
    struct Z;
    std::unique_ptr<Z> m_z;
    qint64 m_textPos = 0; // the next byte of m_bytes to write as a number
    int m_textPart = 0;   // 0 head, 1 array, 2 tail, 3 done
    qint64 m_payloadSize = 0;
    qint64 m_sent = 0;
    Stage m_stage = Stage::Header;
    bool m_failed = false;
};

// A refusal of GetDataBySQL, answered as the call's error.
class TBridgeRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
