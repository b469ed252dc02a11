#include "UMainDataModule.h"
#include "core/UIniCfgDataModule.h"

#include <QDir>
#include <array>
#include <ibase.h>

namespace {
TMyDataModule *g_module = nullptr;

// Local settings of the database connection.
constexpr int KeyServer = 200;
constexpr int KeyPort = 201;
constexpr int KeyDatabase = 203;
constexpr int KeyUser = 204;
constexpr int KeyPassword = 205;
// The embedded database's administrator password: an installation setting, never built in.
constexpr int KeyEmbeddedPassword = 207;

// What another workstation had to do with a failure (the first one noted in an attempt is
// the one its retry policy weighs).
RetryPolicy::Reason retryReasonOf(const std::exception &e)
{
    auto fe = dynamic_cast<const fb::Error *>(&e);
    if (!fe || !fe->isLockConflict())
        return RetryPolicy::Reason::None;
    if (dynamic_cast<const ItemQueueError *>(&e))
        return fe->gdsCode() == isc_update_conflict ? RetryPolicy::Reason::QueueMoved
                                                    : RetryPolicy::Reason::QueueTimeout;
    return RetryPolicy::Reason::Conflict;
}

QString errorText(const std::exception &e)
{
    if (auto fe = dynamic_cast<const fb::Error *>(&e))
        return fe->message();
    if (auto oe = dynamic_cast<const OperationError *>(&e))
        return oe->text();
    return QString::fromUtf8(e.what());
}

// Runs a first step that nothing ran before; when it finds that the server went away (and
// may be back) it runs once more on a new connection, not when the person cancelled a call to
// a hung server, nor when the connection was known lost before. The one retry policy of the
// module, for the start of an operation and for a statement of its own outside one.
void onceMoreIfServerCameBack(fb::Connection &connection, const std::function<void()> &step)
{
    const bool wasLost = connection.isLost();
    try {
        step();
    } catch (const std::exception &e) {
        connection.noteError(e);
        if (wasLost || !connection.isLost() || fb::classifyError(e) != fb::ErrorKind::Connection)
            throw;
        step();
    }
}

// What `error` of RunOperation is told, once the failure is noted in `lastErrorText` (and
// `lastDbError`): a database failure as a person reads it (never the engine's English alone),
// and for a guard that follows a step which found the server gone, the server; any other
// refusal stands as the operation wrote it.
QString toldText(const std::exception &e, const QString &lastErrorText, const fb::Error *lastDbError)
{
    if (dynamic_cast<const fb::Error *>(&e))
        return lastErrorText;
    if (dynamic_cast<const OperationError *>(&e) && lastDbError
        && fb::classifyError(*lastDbError) == fb::ErrorKind::Connection)
        return lastErrorText;
    return errorText(e);
}

// Raises `text` in place of a failure, keeping a database error's codes so the windows can
// still tell a lost connection from a damaged file.
[[noreturn]] void throwFailure(const fb::Error *cause, const QString &text)
{
    if (cause)
        throw fb::Error(text, *cause);
    throw std::runtime_error(text.toStdString());
}
} // namespace

TMyDataModule *MyDataModule()
{
    return g_module;
}

void SetMyDataModule(TMyDataModule *module)
{
    g_module = module;
}

TMyDataModule::TMyDataModule(QObject *parent) : QObject(parent)
{
    m_connection.setRevivedHandler([this] { emit Reconnected(); });
}

TMyDataModule::~TMyDataModule()
{
    Disconnect();
    if (g_module == this)
        g_module = nullptr;
}

TMyDataModule::ConnectMode TMyDataModule::installationMode(TIniCfgDataModule &ini)
{
    return ini.ReadParamEntryString(KeyServer).asString().trimmed().isEmpty() ? ConnectMode::Embedded
                                                                             : ConnectMode::Network;
}

fb::ConnectParams TMyDataModule::connectionParams(TIniCfgDataModule &ini, const QString &programFolder)
{
    fb::ConnectParams p;
    if (installationMode(ini) == ConnectMode::Network) {
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = ini.ReadParamEntryString(KeyServer).asString().trimmed();
        p.port = ini.ReadParamEntryString(KeyPort).asString().trimmed();
        p.database = ini.ReadParamEntryString(KeyDatabase).asString().trimmed();
        p.user = ini.ReadParamEntryString(KeyUser).asString().trimmed();
        p.password = ini.ReadParamEntryString(KeyPassword).asString().trimmed();
        // setting 206 names the protocol; TCP/IP is the only one a Linux client speaks
    } else {
        p.mode = fb::ConnectParams::Mode::Embedded;
        p.database = QDir(programFolder).absoluteFilePath(QStringLiteral("RIVU_DATA.FDB"));
        p.user = QStringLiteral("sysdba");
        p.password = ini.ReadParamEntryString(KeyEmbeddedPassword).asString().trimmed();
    }
    return p;
}

void TMyDataModule::Connect(const fb::ConnectParams &params)
{
    Disconnect();
    if (params.mode == fb::ConnectParams::Mode::Embedded)
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
    m_connection.open(params);
    m_mode = params.mode == fb::ConnectParams::Mode::Remote ? ConnectMode::Network : ConnectMode::Embedded;
}

void TMyDataModule::Disconnect()
{
    m_statements.clear();
    m_retiredStatements.clear();
    m_connection.close();
}

fb::Statement &TMyDataModule::Command(const QString &sql)
{
    m_connection.reviveIfLost();
    if (m_statementsOpenCount != m_connection.openCount()) {
        for (const auto &s : std::as_const(m_statements))
            m_retiredStatements.push_back(s);
        m_statements.clear();
        m_statementsOpenCount = m_connection.openCount();
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, std::shared_ptr<fb::Statement>(m_connection.prepare(sql).release()));
    fb::Statement &s = **it;
    s.clearParams();
    return s;
}

fb::DataSet TMyDataModule::Query(const QString &sql, const fb::Params &params)
{
    fb::Statement &s = Command(sql);
    s.setParams(params);
    return s.executeQuery();
}

qint64 TMyDataModule::Execute(const QString &sql, const fb::Params &params)
{
    fb::Statement &s = Command(sql);
    s.setParams(params);
    return s.execute();
}

bool TMyDataModule::RunOperation(const std::function<void()> &body, QString *error)
{
    return RunOperation(RetryPolicy::once(), body, error);
}

bool TMyDataModule::RunOperation(const RetryPolicy &policy, const std::function<void()> &body, QString *error)
{
    if (m_connection.inTransaction())
        return runAttempt(body, error);
    // the rollback of a failed attempt let go of everything it held, so a new attempt never
    // waits for a workstation that waits for us
    std::array<int, 4> runs{}; // failed attempts by reason
    for (;;) {
        m_retryReason = RetryPolicy::Reason::None;
        if (runAttempt(body, error))
            return true;
        const RetryPolicy::Reason reason = m_retryReason;
        if (reason == RetryPolicy::Reason::None || ++runs[size_t(reason)] >= policy.runsFor(reason))
            return false;
    }
}

bool TMyDataModule::runAttempt(const std::function<void()> &body, QString *error)
{
    const bool outermost = !m_connection.inTransaction();
    if (outermost) {
        m_lastErrorText.clear();
        m_lastDbError.reset();
    }
    try {
        // only the outermost start may go once more: inside a caller's transaction the
        // connection is the caller's
        if (outermost)
            onceMoreIfServerCameBack(m_connection, [this] { m_connection.startTransaction(); });
        else
            m_connection.startTransaction();
    } catch (const std::exception &e) {
        noteFailure(e);
        if (error)
            *error = toldText(e, m_lastErrorText, m_lastDbError.get());
        return false;
    }
    try {
        body();
        m_connection.commit();
        if (outermost) {
            m_lastErrorText.clear();
            m_lastDbError.reset();
        }
        return true;
    } catch (const std::exception &e) {
        noteFailure(e);
        if (error)
            *error = toldText(e, m_lastErrorText, m_lastDbError.get());
    }
    try {
        m_connection.rollback();
    } catch (const std::exception &) {
        // the connection is gone; nothing was committed
    }
    return false;
}

bool TMyDataModule::HoldsRight(const TmyUserSecurityData &usd, int right) const
{
    return usd.HasRight(right) || m_rightsLent.contains(right);
}

void TMyDataModule::RequireRight(const TmyUserSecurityData &usd, int right) const
{
    if (!HoldsRight(usd, right))
        throw OperationError(usd.NoPermitWarning(right));
}

bool TMyDataModule::RefuseWithoutRight(const TmyUserSecurityData &usd, int right)
{
    if (HoldsRight(usd, right))
        return false;
    m_lastErrorText = usd.NoPermitWarning(right);
    return true;
}

TMyDataModule::RightsLent::RightsLent(TMyDataModule &dm, std::initializer_list<int> rights)
    : m_dm(dm), m_count(int(rights.size()))
{
    for (int r : rights)
        m_dm.m_rightsLent.append(r);
}

TMyDataModule::RightsLent::~RightsLent()
{
    m_dm.m_rightsLent.resize(m_dm.m_rightsLent.size() - m_count);
}

void TMyDataModule::noteFailure(const std::exception &e)
{
    if (m_retryReason == RetryPolicy::Reason::None)
        m_retryReason = retryReasonOf(e);
    // a refusal of the operation's own (OperationError, often a bare guard) that follows a
    // nested failure keeps the nested, more telling reason
    if (!m_lastErrorText.isEmpty() && dynamic_cast<const OperationError *>(&e))
        return;
    m_lastErrorText = UserErrorText(e);
    m_connection.noteError(e);
    if (auto fe = dynamic_cast<const fb::Error *>(&e))
        m_lastDbError = std::make_shared<fb::Error>(*fe);
    else
        m_lastDbError.reset();
}

QString TMyDataModule::UserErrorText(const std::exception &e)
{
    if (auto oe = dynamic_cast<const OperationError *>(&e)) {
        // a guarded statement found its rows changed or gone
        if (oe->text() == QLatin1String("Error Message"))
            return QStringLiteral("要修改的数据已被其他工作站修改或已不存在，操作未能完成。请刷新后重试。");
        return oe->text();
    }
    return fb::userErrorText(e);
}

QString TMyDataModule::FailureMessage() const
{
    const QString failed = QStringLiteral("操作失败!");
    return m_lastErrorText.isEmpty() ? failed : failed + QStringLiteral("\r\n") + m_lastErrorText;
}

void TMyDataModule::ExpectRows(qint64 actual, qint64 expected, const QString &text)
{
    if (actual != expected)
        throw OperationError(text);
}

void TMyDataModule::ExpectAtLeastOneRow(qint64 actual, const QString &text)
{
    if (actual < 1)
        throw OperationError(text);
}

qint64 TMyDataModule::DBExecProc_GetSequenceValue(const QString &genname)
{
    return DBExecProc_ReserveSequenceValues(genname, 1);
}

qint64 TMyDataModule::DBExecProc_ReserveSequenceValues(const QString &genname, int count)
{
    const auto draw = [&] {
        fb::Statement &s = Command(QStringLiteral("EXECUTE PROCEDURE PROCE01(:SEQNAME, :HOWMANY)"));
        s.setParam(QStringLiteral("SEQNAME"), genname.trimmed().toUpper());
        s.setParam(QStringLiteral("HOWMANY"), count);
        s.execute();
        // the procedure returns the last value of the block
        return s.returned().value(0, QStringLiteral("NEXTVALUE")).toLongLong() - count + 1;
    };
    try {
        // outside an operation a draw is one statement of its own, like an operation's start
        if (m_connection.inTransaction())
            return draw();
        qint64 first = 0;
        onceMoreIfServerCameBack(m_connection, [&] { first = draw(); });
        return first;
    } catch (const std::exception &e) {
        throwFailure(dynamic_cast<const fb::Error *>(&e),
                     QStringLiteral("执行SQL Next Value For报错,报错SEQ:\r\n%1\r\n错误信息:\r\n%2").arg(genname, errorText(e)));
    }
}

TValue TMyDataModule::DBExecProc_LookupSingleton(const QString &sqlstr, const QString &dbfieldtypestr,
                                                 const fb::Params &params)
{
    fb::DataSet ds;
    try {
        ds = Query(sqlstr, params);
    } catch (const std::exception &e) {
        throwFailure(dynamic_cast<const fb::Error *>(&e),
                     QStringLiteral("执行SQLLook Proc报错,报错SQL:\r\n%1\r\n错误信息:\r\n%2").arg(sqlstr, errorText(e)));
    }
    if (ds.rowCount() == 0 || ds.fieldCount() == 0 || ds.isNull(0, 0))
        return TValue();
    const QVariant v = ds.value(0, 0);
    const QString type = dbfieldtypestr.trimmed().toUpper();
    bool ok = true;
    TValue result;
    if (type == QLatin1String("INTEGER")) {
        result = TValue::fromVariant(v).asInteger(&ok);
    } else if (type == QLatin1String("DECIMAL")) {
        // the lookup's decimal has four places; it stays exact
        result = TValue(TValue::fromVariant(v).asDecimal(&ok).rescaled(4));
    } else if (type == QLatin1String("VARCHAR")) {
        result = TValue::fromVariant(v).asString(&ok).trimmed();
    } else if (type == QLatin1String("TIMESTAMP")) {
        result = ds.tvalue(0, ds.field(0).name).asDateTime(&ok);
    } else if (type == QLatin1String("BOOLEAN")) {
        result = TValue::fromVariant(v).asBoolean(&ok);
    } else {
        return TValue();
    }
    if (!ok)
        throw std::runtime_error(QStringLiteral("执行SQLLook Proc报错,报错SQL:\r\n%1\r\n错误信息:\r\n%2")
                                     .arg(sqlstr, QStringLiteral("结果不能转换为 %1").arg(type))
                                     .toStdString());
    return result;
}

QDateTime TMyDataModule::DBExecProc_GetDBServerDateTime()
{
    fb::Statement &s = Command(QStringLiteral("EXECUTE PROCEDURE PROCE03"));
    s.execute();
    return s.returned().value(0, QStringLiteral("DBDATETIME")).toDateTime();
}

void TMyDataModule::DBExecProc_UpdateUserRights()
{
    QString error;
    if (!RunOperation([this] { Command(QStringLiteral("EXECUTE PROCEDURE PROCE04")).execute(); }, &error))
        throwFailure(m_lastDbError.get(), QStringLiteral("执行SQL Update/Delete Command 报错,语句:%1\r\r错误信息:%2")
                                              .arg(QStringLiteral("PROCE04"), error));
}

qint64 TMyDataModule::APPExeDelUpdSQLWithouParam(const QString &sqlstr, const fb::Params &params)
{
    qint64 rows = 0;
    QString error;
    if (!RunOperation([&] { rows = Execute(sqlstr, params); }, &error))
        throwFailure(m_lastDbError.get(),
                     QStringLiteral("执行SQL Update/Delete Command 报错,语句:%1\r\r错误信息:%2").arg(sqlstr, error));
    return rows;
}

bool TMyDataModule::BLOB_DuShuJu(const QString &sqlstr, QByteArray &ms, const fb::Params &params)
{
    try {
        fb::DataSet ds = Query(sqlstr, params);
        if (ds.rowCount() != 1 || ds.fieldCount() < 1 || ds.isNull(0, 0))
            return false;
        const QVariant v = ds.value(0, 0);
        ms = v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TMyDataModule::BLOB_GengXinShuJu(const QString &sqlstr, const QByteArray *ts, const fb::Params &params)
{
    return RunOperation([&] {
        fb::Statement &s = Command(sqlstr);
        s.setParams(params);
        s.setParam(QStringLiteral("BLOB"), (ts && !ts->isEmpty()) ? QVariant(*ts) : QVariant());
        s.execute();
    });
}

QString TMyDataModule::GetHanZiPinYin_ByDBLookup(const QString &hanzi)
{
    const QString text = hanzi.trimmed();
    if (text.isEmpty())
        return QString();
    if (m_HanZiPinYinDictionary.isEmpty()) {
        // highest row number first, so for a character listed twice the newer row wins
        const fb::DataSet ds =
            Query(QStringLiteral("SELECT MINGXIJILUSN, PINYIN, HANZI FROM G_AC04_A4 ORDER BY MINGXIJILUSN DESC"));
        for (int r = 0; r < ds.rowCount(); ++r) {
            const QString key = ds.value(r, 2).toString().trimmed();
            if (!key.isEmpty() && !m_HanZiPinYinDictionary.contains(key))
                m_HanZiPinYinDictionary.insert(key, ds.value(r, 1).toString().trimmed());
        }
    }
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        auto it = m_HanZiPinYinDictionary.constFind(QString(c));
        if (it != m_HanZiPinYinDictionary.cend())
            out += *it;
        else
            out += c;
    }
    return out;
}
