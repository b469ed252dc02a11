/*
 * Cuts an SQL script into statements and sends them one after another through the connection. A
 * single pass over the characters keeps the current terminator, the line count and the text
 * gathered so far; quoted text and comments are taken as whole pieces, so a terminator inside them
 * ends nothing. The whole script is split before its first statement runs, so an unclosed quote or
 * comment stops it before anything is executed.
 */
#include "ScriptRunner.h"
#include "FbConnection.h"

#include <QFile>
#include <QRegularExpression>

namespace fb {

QList<ScriptStatement> splitScript(const QString &script)
{
    QList<ScriptStatement> out;
    QString term = QStringLiteral(";");
    QString current;
    int line = 1, startLine = 1;
    const int n = script.size();
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    // Ends the statement gathered so far. SET TERM is handled here and not passed to the database:
    // "SET TERM ^" cut off at ";" makes "^" the terminator from the next character on.
    auto flush = [&]() {
        const QString sql = current.trimmed();
        current.clear();
        if (sql.isEmpty())
            return;
        auto m = setTerm.match(sql);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        const QString upper = sql.toUpper().simplified();
        if (upper == QLatin1String("COMMIT") || upper == QLatin1String("COMMIT WORK"))
            return;
        out.append({sql, startLine});
    };

    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        // Moves along until the first character that counts, so blank lines and comments ahead of
        // a statement are not taken for its start.
        if (current.trimmed().isEmpty() && !c.isSpace())
            startLine = line;
        if (c == u'\n')
            ++line;
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (true) {
                if (j >= n)
                    throw Error(QStringLiteral("脚本第 %1 行: 引号未闭合").arg(startLine));
                if (script[j] == u'\n')
                    ++line;
                if (script[j] == c) {
                    // A doubled quote is part of the text: 'a'';b' is one piece, and its semicolon
                    // ends nothing.
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            int j = script.indexOf(u'\n', i);
            if (j < 0)
                break;
            current += u'\n';
            ++line;
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            int j = script.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                throw Error(QStringLiteral("脚本第 %1 行: 注释未闭合").arg(line));
            line += script.mid(i, j - i).count(u'\n');
            current += u' ';
            i = j + 1;
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            flush();
            i += term.size() - 1;
            continue;
        }
        current += c;
    }
    flush();
    return out;
}

void ScriptRunner::run(const QString &script, const QString &sourceName)
{
    const QList<ScriptStatement> statements = splitScript(script);
    int done = 0;
    for (const ScriptStatement &s : statements) {
        try {
            m_connection.executeImmediate(s.sql);
        } catch (const Error &e) {
            // The database's error code is passed on, so callers can still tell failures apart
            // under the new message.
            throw Error(QStringLiteral("%1 第 %2 行的语句执行失败:\n%3").arg(sourceName).arg(s.line).arg(e.message()),
                        e.gdsCode());
        }
        if (progress)
            progress(++done, statements.size());
    }
}

void ScriptRunner::runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取脚本文件 %1").arg(path));
    run(QString::fromUtf8(f.readAll()), path);
}

} // namespace fb
