/*
 * Checks that a typed SQL text is one query that leaves the database unchanged, then reads its
 * rows up to a fixed limit. ZhiDuChaXun leads: it prepares the text, lets the database say whether
 * it is a select, collects the routines that may not be called, checks the text against them and
 * only then opens the cursor. The checks work on a list of words and signs rather than on the raw
 * text, and the same splitting serves the source of stored functions. A refusal is thrown as
 * JuJue, so callers can tell it from a database error. Nothing is kept between calls.
 */
#include "UHouTaiShuJu.h"

#include "data/UMainDataModule.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

namespace HouTaiShuJu {

namespace {

struct CiYu {
    QString text;        // an unquoted word upper-cased, a quoted identifier as written, or one sign
    bool quoted = false; // a "quoted" identifier
    bool word = false;
};

// The dollar sign counts, so RDB$SET_CONTEXT stays one word; digits count too, so a number also
// comes out as a word.
bool wordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$');
}

// The closing delimiter of a q'<open> ... <close>' literal.
QChar qClose(QChar open)
{
    // Brackets close with their partner, any other sign with itself: q'[it's]' ends at ]' and
    // q'!a!' at !'.
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// The words and signs of a statement as the engine reads them; comments and string literals
// (also q'...' ones) are left out, so a word inside them never counts.
QList<CiYu> ciYu(const QString &sql)
{
    QList<CiYu> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar ch = sql.at(i);
        if (ch.isSpace()) {
            ++i;
        } else if (ch == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n') && sql.at(i) != QLatin1Char('\r'))
                ++i;
        } else if (ch == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if ((ch == QLatin1Char('q') || ch == QLatin1Char('Q')) && i + 2 < n && sql.at(i + 1) == QLatin1Char('\'')
                   && (i == 0 || !wordChar(sql.at(i - 1)))) {
            const QString close = QString(qClose(sql.at(i + 2))) + QLatin1Char('\'');
            // Starting at i + 3 steps over the opening delimiter, so the empty literal q'!!' is
            // closed by its second sign. A single quote inside does not end the literal, as only
            // delimiter plus quote does.
            const int end = sql.indexOf(close, i + 3);
            i = end < 0 ? n : end + 2;
        } else if (ch == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    // A doubled quote belongs to the literal: 'it''s' is skipped as one piece, not
                    // ended after "it".
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (ch == QLatin1Char('"')) {
            QString name;
            ++i;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one in the name, so "a""b" is stored as a"b, the
                    // form the name has in the catalogue.
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql.at(i++);
            }
            out.append({name, true, true});
        } else if (wordChar(ch)) {
            const int start = i;
            while (i < n && wordChar(sql.at(i)))
                ++i;
            out.append({sql.mid(start, i - start).toUpper(), false, true});
        } else {
            out.append({QString(ch), false, false});
            ++i;
        }
    }
    return out;
}

// An index past the end gives false, so callers may look ahead freely. A quoted identifier is
// never a keyword, and the text to compare must be upper case, as the unquoted words are.
bool isWord(const QList<CiYu> &w, int i, const char *text)
{
    return i < w.size() && w.at(i).word && !w.at(i).quoted && w.at(i).text == QLatin1String(text);
}

// The first word that changes state whatever the transaction, empty when there is none.
QString gaiBianZhuangTaiDeCi(const QList<CiYu> &w)
{
    // sequences and context variables live outside transactions; EXECUTE starts a block,
    // a procedure or a statement built from text, none of which the window can see into
    static const char *const words[] = {"GEN_ID", "RDB$SET_CONTEXT", "EXECUTE"};
    for (int i = 0; i < w.size(); ++i) {
        for (const char *word : words)
            if (isWord(w, i, word))
                return QString::fromLatin1(word);
        // Blanks and comments leave no entry in the list, so the three words are found as
        // neighbours however they are spaced.
        if (isWord(w, i, "NEXT") && isWord(w, i + 1, "VALUE") && isWord(w, i + 2, "FOR"))
            return QStringLiteral("NEXT VALUE FOR");
    }
    return QString();
}

QString diaoYong(const QList<CiYu> &w, const QSet<QString> &routines)
{
    // Quoted words count here, unlike in isWord, since a routine can be called by its quoted name.
    // The match is by name alone: a column or alias named like a listed routine is taken for a
    // call as well.
    for (const CiYu &c : w)
        if (c.word && routines.contains(c.text))
            return c.text;
    return QString();
}

QString blobText(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

} // namespace

QString CuoWuWenBen(const QString &reason)
{
    return QStringLiteral("SQL Exception occured!\r\n") + reason;
}

QString FeiChaXunWenBen()
{
    return QStringLiteral("只能执行一条查询(SELECT)语句。该语句不是单条查询语句，未执行。");
}

QString GaiBianZhuangTaiWenBen(const QString &what)
{
    return QStringLiteral("该查询调用了 %1，它会改变数据库的状态(如序列号、上下文变量)，不受只读查询的保护。"
                          "这里只执行只读查询，该语句未执行。")
        .arg(what);
}

QString ZhiDuJuJueYuanYin(const QString &sql, const QSet<QString> &routines)
{
    // Keywords are looked for first, so a text with both GEN_ID and a listed procedure is refused
    // for GEN_ID.
    const QList<CiYu> w = ciYu(sql);
    QString what = gaiBianZhuangTaiDeCi(w);
    if (what.isEmpty()) {
        what = diaoYong(w, routines);
        if (!what.isEmpty())
            what = QStringLiteral("存储过程或函数 %1").arg(what);
    }
    return what.isEmpty() ? QString() : GaiBianZhuangTaiWenBen(what);
}

QSet<QString> BuKeDiaoYongDeGuoCheng(fb::Connection &c)
{
    QSet<QString> routines;
    // The names are trimmed because the catalogue pads them with blanks, which would defeat the
    // comparison. A package's name alone is enough: a call such as PKG.F contains the word PKG.
    const fb::DataSet named = c.query(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
        "UNION SELECT TRIM(RDB$PACKAGE_NAME) FROM RDB$PACKAGES"));
    for (int r = 0; r < named.rowCount(); ++r)
        routines.insert(named.value(r, 0).toString());
    const fb::DataSet functions = c.query(QStringLiteral(
        "SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
        "WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // The names of all functions are collected before any is judged, so the verdict does not
    // depend on the order of the rows.
    QSet<QString> functionNames;
    for (int r = 0; r < functions.rowCount(); ++r)
        functionNames.insert(functions.value(r, 0).toString());
    // A function reads only when its own text shows it: no word that changes state, no write,
    // and no call of another routine (an external function has no text and is never proven).
    static const char *const writes[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "AUTONOMOUS", "POST_EVENT"};
    for (int r = 0; r < functions.rowCount(); ++r) {
        const QString name = functions.value(r, 0).toString();
        bool readOnly = !functions.isNull(r, 1);
        if (readOnly) {
            const QList<CiYu> w = ciYu(blobText(functions.value(r, 1)));
            readOnly = gaiBianZhuangTaiDeCi(w).isEmpty();
            for (int i = 0; readOnly && i < w.size(); ++i) {
                for (const char *word : writes)
                    readOnly = readOnly && !isWord(w, i, word);
                const CiYu &c = w.at(i);
                // Any other function counts as a call here, even one that only reads: if F calls G
                // and G is plain, G is allowed and F is not. The function's own name is passed
                // over, so recursion does not rule it out.
                if (c.word && c.text != name && (routines.contains(c.text) || functionNames.contains(c.text)))
                    readOnly = false;
            }
        }
        if (!readOnly)
            routines.insert(name);
    }
    return routines;
}

std::unique_ptr<fb::Connection> DuLiLianJie()
{
    TMyDataModule *dm = MyDataModule();
    // A missing data module and a closed main connection end in the same error, so the result is
    // never null. The new connection takes its parameters from the main one and belongs to the
    // caller.
    if (!dm || !dm->FDConnection_MainFireBird().isOpen())
        throw fb::Error(QStringLiteral("数据库未连接"));
    auto c = std::make_unique<fb::Connection>();
    c->open(dm->FDConnection_MainFireBird().params());
    return c;
}

QString YaoZhiXingDeYuJu(const QPlainTextEdit *editor)
{
    // a selection holds U+2029 for its line breaks
    const QString selected =
        editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).trimmed();
    return selected.isEmpty() ? editor->toPlainText().trimmed() : selected;
}

fb::DataSet ZhiDuChaXun(fb::Connection &c, const QString &sql, bool *cut)
{
    QString text = sql.trimmed();
    // One semicolon at most is dropped; the text was trimmed first, so blanks behind it do not
    // hide it.
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    // Preparing does not run the statement, so both refusals below come before any row is read.
    std::unique_ptr<fb::Statement> s = c.prepareAsWritten(text);
    if (!s->isSelect())
        throw JuJue(FeiChaXunWenBen());
    // The list is read from the database for each query, so a routine added or altered since the
    // last run is judged as it is now.
    const QString refusal = ZhiDuJuJueYuanYin(text, BuKeDiaoYongDeGuoCheng(c));
    if (!refusal.isEmpty())
        throw JuJue(refusal);
    fb::DataSet rows = s->openCursor();
    fb::DataSet beyond = rows; // the fields, no rows: one more row read here means a cut
    // Rows come in batches of up to 1000, and the last batch shrinks to what is left: with 49500
    // rows read, only 500 more are asked for. The loop also ends when a fetch brings nothing or
    // the cursor has closed.
    while (s->cursorOpen() && rows.rowCount() < MaxRows
           && s->fetchCursor(rows, std::min(1000, MaxRows - rows.rowCount())) > 0) {
    }
    // With exactly 50000 rows this fetch finds nothing and the result counts as complete; with
    // 50001 it finds one and the result counts as cut. The extra row goes into the other set, so
    // it never shows.
    const bool more = s->cursorOpen() && s->fetchCursor(beyond, 1) > 0;
    s->closeCursor();
    // Written only on success: after a throw the caller's variable keeps its old value.
    if (cut)
        *cut = more;
    return rows;
}

QString CutText()
{
    return QStringLiteral("只列出前 %1 行,请缩小查询范围").arg(MaxRows);
}

} // namespace HouTaiShuJu
