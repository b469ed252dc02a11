/*
 * Turns failures reported by Firebird into one exception type and sorts them into kinds that a
 * person can be told about in Chinese. toError() reads the engine's status into an Error with the
 * text, the primary code, the whole code list and the operating-system number. classifyError()
 * tests those in a fixed order, errorAdvice() gives the sentence for the resulting kind, and
 * userErrorText() joins that advice with a detail. One failure can carry several codes at once, so
 * the order of the tests decides what the person reads.
 */
#include "FbError.h"
#include "FbInternal.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

using namespace Firebird;

namespace fb {

// With no list given, a non-zero primary code becomes the list, so hasCode() also works for an
// Error built from a single code.
Error::Error(const QString &message, long gdsCode, std::vector<long> codes, int osError)
    : std::runtime_error(message.toStdString()), m_message(message), m_gdsCode(gdsCode), m_codes(std::move(codes)),
      m_osError(osError)
{
    if (m_codes.empty() && gdsCode != 0)
        m_codes.push_back(gdsCode);
}

// Codes and system number are taken over from the cause, so tests by code give the same answer
// under the new wording.
Error::Error(const QString &message, const Error &cause)
    : Error(message, cause.gdsCode(), cause.codes(), cause.osError())
{
}

bool Error::hasCode(long code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

// Looks at the primary code alone, which toError() has already moved from a general "deadlock" to
// the specific lock code. classifyDatabaseError() searches the full list as well.
bool Error::isLockConflict() const
{
    return m_gdsCode == isc_lock_conflict || m_gdsCode == isc_deadlock || m_gdsCode == isc_update_conflict
        || m_gdsCode == isc_lock_timeout;
}

namespace detail {

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

// Walks the status as pairs of argument kind and value until isc_arg_end. For isc_deadlock
// followed by isc_update_conflict, codes() holds both and gdsCode() is isc_update_conflict.
Error toError(const FbException &e)
{
    char text[4096];
    IStatus *status = e.getStatus();
    master()->getUtilInterface()->formatStatus(text, sizeof text, status);
    long code = 0;
    std::vector<long> codes;
    int osError = 0;
    const intptr_t *errors = status->getErrors();
    // The first code is primary unless the walk below meets a lock code.
    if (errors && errors[0] == isc_arg_gds)
        code = static_cast<long>(errors[1]);
    bool lockCodeFound = false;
    for (const intptr_t *p = errors; p && *p != isc_arg_end; p += 2) {
        if (*p == isc_arg_gds) {
            codes.push_back(static_cast<long>(p[1]));
            // lock conflicts come as "deadlock" followed by the detail; keep the most telling code
            if (!lockCodeFound && (p[1] == isc_lock_timeout || p[1] == isc_update_conflict || p[1] == isc_lock_conflict)) {
                code = static_cast<long>(p[1]);
                lockCodeFound = true;
            }
        } else if (*p == isc_arg_unix && osError == 0) {
            // The first system number is kept; later ones are passed over.
            osError = static_cast<int>(p[1]);
        } else if (*p == isc_arg_cstring) {
            // Kind, length and pointer: this step plus the loop's two make three. Without it the
            // walk would read the pointer as an argument kind and lose its place.
            ++p; // three-slot argument
        }
    }
    return Error(QString::fromUtf8(text).trimmed(), code, std::move(codes), osError);
}

void rethrow(const FbException &e)
{
    throw toError(e);
}

} // namespace detail

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "clinic.database")

// The engine names the file it could not open for writing at the end of its text.
QString readOnlyFile(const Error &e)
{
    static const QRegularExpression file(QStringLiteral("access to database (.+)$"));
    const QRegularExpressionMatch m = file.match(e.message());
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// isc_no_priv is also raised for missing rights on tables and other objects, so it counts here
// only when the text names a database file.
bool isReadOnlyFile(const Error &e)
{
    return e.hasCode(isc_read_only_database) || (e.hasCode(isc_no_priv) && !readOnlyFile(e).isEmpty());
}

bool hasAny(const Error &e, std::initializer_list<long> codes)
{
    return std::any_of(codes.begin(), codes.end(), [&](long c) { return e.hasCode(c); });
}

// The first match wins, so specific causes must stand before the general codes that accompany
// them. Moving a test can change the advice shown for an error that carries both.
ErrorKind classifyDatabaseError(const Error &e)
{
    if (e.hasCode(isc_cancelled))
        return ErrorKind::Cancelled;
    if (hasAny(e, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
                   isc_net_connect_listen_err, isc_net_event_connect_err, isc_net_event_listen_err,
                   isc_net_event_connect_timeout, isc_net_lookup_err, isc_net_init_error, isc_conn_lost,
                   isc_lost_db_connection, isc_connect_reject, isc_unavailable, isc_shutdown, isc_shutinprog,
                   isc_att_shutdown, isc_net_server_shutdown, isc_wirecrypt_incompatible, isc_wirecrypt_key,
                   isc_wirecrypt_plugin}))
        return ErrorKind::Connection;
    if (e.hasCode(isc_login))
        return ErrorKind::Login;
    if (isReadOnlyFile(e) || (e.osError() == EROFS))
        return ErrorKind::FileAccess;
    if (hasAny(e, {isc_bad_db_format, isc_db_corrupt, isc_corrupt, isc_badpage, isc_badpagtyp, isc_page_type_err,
                   isc_bug_check, isc_bad_checksum, isc_decrypt_error, isc_wrong_ods}))
        return ErrorKind::Damaged;
    // Has to come before the general I/O codes: isc_io_error with ENOSPC is a full disk, and the
    // later test would call it FileAccess.
    const int os = e.osError();
    if (os == ENOSPC || os == EDQUOT || os == EFBIG || e.hasCode(isc_io_32bit_exceeded_err))
        return ErrorKind::DiskFull;
    // a file shorter than its own page count says is a cut-off copy, not a disk fault
    if (e.hasCode(isc_io_error) && e.hasCode(isc_random) && os == 0)
        return ErrorKind::Damaged;
    if (hasAny(e, {isc_io_error, isc_io_create_err, isc_io_open_err, isc_io_close_err, isc_io_read_err,
                   isc_io_write_err, isc_io_delete_err, isc_io_access_err}))
        return ErrorKind::FileAccess;
    // The list is searched too, for an Error whose primary code is something else but which
    // carries a lock code further on.
    if (e.isLockConflict() || hasAny(e, {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout}))
        return ErrorKind::LockConflict;
    return ErrorKind::General;
}

} // namespace

// Works on the dynamic type, so an Error caught as std::exception keeps its codes; other
// exceptions become General.
ErrorKind classifyError(const std::exception &e)
{
    if (auto fe = dynamic_cast<const Error *>(&e))
        return classifyDatabaseError(*fe);
    return ErrorKind::General;
}

QString errorAdvice(ErrorKind kind)
{
    // Without a default label, compilers that check switches over enums can warn when a new
    // ErrorKind has no sentence. General leaves the switch for the text at the end.
    switch (kind) {
    case ErrorKind::Connection:
        return QStringLiteral("无法连接数据库服务器，或与数据库服务器的连接已中断，操作未能完成。"
                              "请检查网络或服务器是否正常运行，然后重试；如仍无法连接，请联系系统管理员。");
    case ErrorKind::Login:
        return QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确。请在数据库服务器连接设置中检查用户名和密码。");
    case ErrorKind::Damaged:
        return QStringLiteral("数据库文件已损坏，无法读取其中的数据。请停止在本机录入数据，"
                              "并请系统管理员从备份恢复数据库。");
    case ErrorKind::DiskFull:
        return QStringLiteral("数据库文件所在的磁盘空间已满(或文件已达到允许的大小上限)，数据未能保存。"
                              "请清理磁盘空间或联系系统管理员，然后重试。");
    case ErrorKind::FileAccess:
        return QStringLiteral("无法读写数据库文件，操作未能完成。请检查数据库文件的位置、访问权限和所在磁盘，"
                              "或联系系统管理员。");
    case ErrorKind::LockConflict:
        return QStringLiteral("数据正被其他工作站使用或修改，操作未能完成。请稍后重试。");
    case ErrorKind::Cancelled:
        return QStringLiteral("数据库操作已取消，本次操作没有完成。");
    case ErrorKind::General:
        break;
    }
    return QStringLiteral("数据库操作失败，操作未能完成。请重试；如果问题反复出现，请联系系统管理员。");
}

namespace {

// The Chinese detail of a database error with a common code (what exactly failed); empty for
// the uncommon ones.
QString errorDetail(const Error &e)
{
    // Searched from the top, and the first code the error carries gives the text. With
    // isc_network_error and isc_net_read_err together, the read failure is told, as it stands
    // higher.
    struct Known {
        long code;
        const char *text;
    };
    // the most telling first: a network error comes with the step that failed (a cancel is
    // told by this layer itself, in Chinese, and stays as it is)
    static const Known known[] = {
        {isc_net_read_err, "读取数据库服务器发来的数据时连接中断"},
        {isc_net_write_err, "向数据库服务器发送数据时连接中断"},
        {isc_net_lookup_err, "找不到数据库服务器的地址(主机名无法解析)"},
        {isc_net_connect_err, "数据库服务器没有响应连接请求(服务器未运行、地址或端口不对，或被防火墙阻挡)"},
        {isc_net_connect_listen_err, "数据库服务器没有响应连接请求(服务器未运行、地址或端口不对，或被防火墙阻挡)"},
        {isc_connect_reject, "数据库服务器拒绝了连接请求(通讯协议或加密设置不一致)"},
        {isc_att_shutdown, "数据库服务器已关闭了这个连接"},
        {isc_shutdown, "数据库已关闭"},
        {isc_shutinprog, "数据库正在关闭"},
        {isc_net_server_shutdown, "数据库服务器正在关闭"},
        {isc_conn_lost, "与数据库的连接已丢失"},
        {isc_lost_db_connection, "与数据库的连接已丢失"},
        {isc_unavailable, "数据库服务不可用"},
        {isc_wirecrypt_incompatible, "与数据库服务器的加密设置不一致"},
        {isc_network_error, "无法完成与数据库服务器之间的网络请求"},
        {isc_login, "数据库服务器上没有这个用户名，或密码不正确"},
        {isc_read_only_database, "数据库被设为只读，不能写入"},
        {isc_lock_timeout, "等待其他工作站释放数据超时"},
        {isc_update_conflict, "要修改的数据刚被其他工作站修改"},
        {isc_lock_conflict, "数据被其他工作站锁定"},
        {isc_deadlock, "与其他工作站的修改冲突"},
        {isc_bad_db_format, "文件不是数据库文件，或数据库版本不符"},
        {isc_wrong_ods, "数据库文件的版本与数据库引擎不符"},
        {isc_io_open_err, "无法打开数据库文件"},
        {isc_io_create_err, "无法创建数据库文件"},
        {isc_io_read_err, "读取数据库文件出错"},
        {isc_io_write_err, "写入数据库文件出错"},
        {isc_io_access_err, "无法访问数据库文件"},
    };
    // Tried before the table because this text can name the file; a read-only error without a file
    // name falls through to its table entry.
    if (isReadOnlyFile(e) && !readOnlyFile(e).isEmpty())
        return QStringLiteral("数据库文件不能写入(文件是只读的，或本程序没有写入它的权限): %1").arg(readOnlyFile(e));
    for (const Known &k : known)
        if (e.hasCode(k.code))
            return QString::fromUtf8(k.text);
    return QString();
}

} // namespace

// Builds the advice, a blank line and the detail. A known code gives a Chinese detail; otherwise
// the error's own message is the detail, and if that is blank the advice stands alone.
QString userErrorText(const std::exception &e)
{
    const auto fe = dynamic_cast<const Error *>(&e);
    QString detail = fe ? errorDetail(*fe) : QString();
    // The original message is logged only where a Chinese detail replaces it, since otherwise the
    // person sees it anyway. A non-empty detail also implies that fe is not null.
    if (!detail.isEmpty())
        qCWarning(lcDatabase).noquote() << fe->message();
    else
        detail = fe ? fe->message() : QString::fromUtf8(e.what());
    const QString advice = errorAdvice(classifyError(e));
    return detail.trimmed().isEmpty() ? advice : advice + QStringLiteral("\r\n\r\n详细信息：") + detail.trimmed();
}

} // namespace fb
