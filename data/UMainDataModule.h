#pragma once
// The business data module: owns the one connection to the clinic database for the run, the
// server-side helpers (sequences, one-value lookups, server time), the blob helpers, the
// pinyin cache, and every business write of the clinic. Its operations follow one pattern:
// keys drawn first, one transaction, guarded statements, commit and success, or rollback and
// the failure value with the error text.

#include "core/TValue.h"
#include "data/fb/FbConnection.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>

class TIniCfgDataModule;

// Record types of the business writes, one header per family of operations.
// @@records-begin (each family adds its #include line here)
// @@records-end

// Raised inside an operation when a guarded statement did not change the rows it must; the
// operation turns it into its failure value.
class OperationError : public std::runtime_error {
public:
    explicit OperationError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class TMyDataModule : public QObject {
    Q_OBJECT
public:
    enum class ConnectMode { Embedded, Network };

    explicit TMyDataModule(QObject *parent = nullptr);
    ~TMyDataModule() override;

    // The installation's mode: network when a database server is set in the local settings
    // (setting 200), embedded otherwise.
    static ConnectMode installationMode(TIniCfgDataModule &ini);
    // What the connection is opened with, from the local settings (200-206 in network mode;
    // the program folder's RIVU_DATA.FDB as sysdba in embedded mode).
    static fb::ConnectParams connectionParams(TIniCfgDataModule &ini, const QString &programFolder);

    // Opens the connection; throws fb::Error with the database's message on failure.
    void Connect(const fb::ConnectParams &params);
    void Disconnect();
    bool IsConnected() const { return m_connection.isOpen(); }
    ConnectMode mode() const { return m_mode; }
    fb::Connection &FDConnection_MainFireBird() { return m_connection; }

    // Next value of a database sequence (name upper-cased). Throws std::runtime_error with
    // the text the callers show when the sequence does not exist or the call fails.
    qint64 DBExecProc_GetSequenceValue(const QString &genname);
    // First value of the first row of a SELECT, as the given type ("INTEGER", "DECIMAL",
    // "VARCHAR", "TIMESTAMP", "BOOLEAN", any case). Values reach the statement only as
    // parameters. No row, NULL or an unknown type give the empty value. Throws on failure.
    TValue DBExecProc_LookupSingleton(const QString &sqlstr, const QString &dbfieldtypestr,
                                      const fb::Params &params = {});
    // The database server's clock; throws on failure.
    QDateTime DBExecProc_GetDBServerDateTime();
    // Adds the missing per-operator rights rows; throws on failure.
    void DBExecProc_UpdateUserRights();

    // Runs one INSERT, UPDATE or DELETE in its own transaction level and returns the rows it
    // changed; throws on failure (the caller's own handler rolls back).
    qint64 APPExeDelUpdSQLWithouParam(const QString &sqlstr, const fb::Params &params = {});
    // Reads one blob column of exactly one row; false (and `ms` untouched) on no row, several
    // rows, NULL or any error.
    bool BLOB_DuShuJu(const QString &sqlstr, QByteArray &ms, const fb::Params &params = {});
    // Sets one blob parameter :BLOB of an UPDATE (NULL when `ts` is null or empty); false on
    // error, after rolling back.
    bool BLOB_GengXinShuJu(const QString &sqlstr, const QByteArray *ts, const fb::Params &params = {});

    // Text with every Chinese character replaced by its pinyin from the pinyin table.
    QString GetHanZiPinYin_ByDBLookup(const QString &hanzi);

    // The write pattern: runs `body` in a transaction (a savepoint when one is open), commits
    // and returns true, or rolls back, fills `error` and returns false.
    bool RunOperation(const std::function<void()> &body, QString *error = nullptr);
    // Inside an operation: a guarded statement must have changed `expected` rows.
    static void ExpectRows(qint64 actual, qint64 expected, const QString &text = QStringLiteral("Error Message"));
    static void ExpectAtLeastOneRow(qint64 actual, const QString &text = QStringLiteral("Error Message"));

    // The shared statements: prepared once per text and reused for the run.
    fb::Statement &Command(const QString &sql);
    fb::DataSet Query(const QString &sql, const fb::Params &params = {});
    qint64 Execute(const QString &sql, const fb::Params &params = {});

    // ---- Business operations, one block per family; each family is implemented in its own
    // UMainDataModule_<Family>.cpp. ----

    // @@rules-rights-begin (business rules row, rights catalogue)
    // @@rules-rights-end

    // @@operators-begin (operators and departments)
    // @@operators-end

    // @@catalogue-begin (catalogue writes)
    // @@catalogue-end

    // @@patients-begin (patient master file, members, attachments, health data, families)
    // @@patients-end

    // @@templates-begin (print-template rows, export layouts, backlog items, personal notes)
    // @@templates-end

    // @@tickets-begin (registration tickets)
    // @@tickets-end

    // @@logs-begin (outpatient logs and log templates)
    // @@logs-end

    // @@followups-begin (follow-up appointments)
    // @@followups-end

    // @@orders-begin (orders and prescriptions, recipes, common orders, favourite orders)
    // @@orders-end

    // @@registers-begin (register writes)
    // @@registers-end

    // @@tv-calllog-menu-begin (TV display settings and app flags, insurance call log, own menu rows)
    // @@tv-calllog-menu-end

    // @@stock-begin (stock issue, receipts, revocation, price changes, clearing, maintenance, trace codes)
    // @@stock-end

    // @@charging-begin (charge bills, revocation, extra issue, correction, arrears, prepayment, ledger)
    // @@charging-end

private:
    fb::Connection m_connection;
    ConnectMode m_mode = ConnectMode::Embedded;
    QHash<QString, std::shared_ptr<fb::Statement>> m_statements;
    QHash<QString, QString> m_HanZiPinYinDictionary;
};

// The one instance of the run (set by start-up; tests make their own).
TMyDataModule *MyDataModule();
void SetMyDataModule(TMyDataModule *module);
