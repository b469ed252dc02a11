#pragma once
#include <QString>
#include <stdexcept>

namespace fb {

// An error from the database (with the database's own message and its primary error code)
// or from this layer. what() is the UTF-8 message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, long gdsCode = 0);
    QString message() const { return m_message; }
    long gdsCode() const { return m_gdsCode; }
    // Another transaction holds the row: the wait ran out or the row changed meanwhile.
    bool isLockConflict() const;

private:
    QString m_message;
    long m_gdsCode;
};

} // namespace fb
