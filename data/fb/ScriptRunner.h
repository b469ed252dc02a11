#pragma once
// Runs the database's SQL script files the way isql reads them: statements end with the
// current terminator, "SET TERM x ;" changes it (for procedure bodies), "--" and "/* */" are
// comments, COMMIT is implied after every statement.

#include <QString>
#include <QStringList>
#include <functional>

namespace fb {

class Connection;

struct ScriptStatement {
    QString sql;
    int line = 0; // where the statement starts, for messages
};

// Splits a script; throws fb::Error on an unterminated string or comment.
QList<ScriptStatement> splitScript(const QString &script);

class ScriptRunner {
public:
    explicit ScriptRunner(Connection &connection) : m_connection(connection) {}
    // Runs every statement, each committed on its own. On failure throws fb::Error naming the
    // source, the line and the database's message.
    void run(const QString &script, const QString &sourceName);
    void runFile(const QString &path);
    // Called after each statement (statement number, count), e.g. for progress.
    std::function<void(int, int)> progress;

private:
    Connection &m_connection;
};

} // namespace fb
