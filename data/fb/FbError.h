#pragma once
#include <QString>
#include <stdexcept>
#include <vector>

namespace fb {

// An error from the database (with the database's own message and its error codes) or from
// this layer. what() is the UTF-8 message.
class Error : public std::runtime_error {
public:
    // `codes` are every error code of the database's status, in order; `osError` is the
    // operating-system error number the database reported (0 for none).
    explicit Error(const QString &message, long gdsCode = 0, std::vector<long> codes = {}, int osError = 0);
    // The same failure told with another message (a caller adding what it was doing).
    Error(const QString &message, const Error &cause);
    QString message() const { return m_message; }
    // The primary code; for a lock conflict the code that tells which kind it is.
    long gdsCode() const { return m_gdsCode; }
    const std::vector<long> &codes() const { return m_codes; }
    bool hasCode(long code) const;
    int osError() const { return m_osError; }
    // Another transaction holds the row: the wait ran out or the row changed meanwhile.
    bool isLockConflict() const;

private:
    QString m_message;
    long m_gdsCode;
    std::vector<long> m_codes;
    int m_osError;
};

// What went wrong, as far as a person at the window needs to know.
enum class ErrorKind {
    Connection,   // server unreachable or the connection was lost
    Login,        // the server refused the user name or password
    Damaged,      // the database file is damaged
    DiskFull,     // no space left where the database lives
    FileAccess,   // the database file cannot be opened, read or written
    LockConflict, // another workstation holds the data
    Cancelled,    // the person cancelled a slow request
    General,      // anything else
};

// Sorts any error that reached a window or start-up; errors that are not the database's
// are General.
ErrorKind classifyError(const std::exception &e);
// The Chinese sentence for a kind: what happened and what to do next.
QString errorAdvice(ErrorKind kind);
// What a person is shown: the advice, then the original text as detail.
QString userErrorText(const std::exception &e);

} // namespace fb
