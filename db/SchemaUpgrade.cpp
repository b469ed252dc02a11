/*
 * Brings an existing clinic database up to the revision this program carries, or explains why it
 * can't. The create scripts and the numbered step files are parsed into items; planUpgrade turns
 * these into an ordered list of statements and checks existing rows against the keys and checks to
 * be added. A database with no recorded revision is first compared with a scratch database built
 * from the create scripts. upgradeOpen then goes from plan to confirmation, backup and execution
 * in that order, and puts the backup back when a statement fails. A marker row in
 * DB_SCHEMA_UPGRADE lets the next start recognise an upgrade that was cut off.
 */
#include "SchemaUpgrade.h"
#include "ClinicDatabase.h"
#include "SchemaMetadata.h"
#include "data/fb/ScriptRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUuid>

#include <map>
#include <optional>

namespace clinicdb {

namespace {

// The highest REVISION stored here is the revision of the database; a missing or empty table reads
// as 0.
const QString RevisionTable = QStringLiteral("DB_SCHEMA_REVISION");
// Holds a row only between the start of runPlan and its final commit, so a row found at program
// start means the upgrade did not finish.
const QString UpgradeTable = QStringLiteral("DB_SCHEMA_UPGRADE");
const char StepFolder[] = ":/db/upgrade";
// Kept apart from the schema scripts: its rows go only into tables the catch-up creates, and the
// scratch database is built without it.
const char SeedScript[] = ":/db/seed.sql";
// Rows listed per offending key, in the message and the file alike.
constexpr int MaxListedRows = 200;

// The dot also matches line breaks, because the patterns run over whole statements and bodies such
// as a CHECK condition may span several lines. Callers keep the results in static constants, so
// each pattern is built once.
QRegularExpression re(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// A missing resource throws instead of returning empty text, which would otherwise pass for a
// script without statements. During an upgrade check the exception ends as a Refused result in
// upgradeDatabase.
QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("程序缺少数据库脚本%1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// ------------------------------------------------------------------ the create scripts

struct ScriptItem {
    // The kind decides when a create-script statement runs on an existing database. Table, Index
    // and Sequence are compared and made where needed by the catch-up, Code is run again at the
    // end of every upgrade, Seed runs only for tables the catch-up creates, and Other from the
    // create scripts is passed over. In a step file every statement runs, whatever its kind.
    enum class Kind { Table, Index, Sequence, Code, Seed, Other };
    Kind kind = Kind::Other;
    QString name;  // object (upper case)
    QString table; // the table of an index, the target of a seed row
    QString sql;
    QList<QPair<QString, QString>> columns;     // name -> definition, as written
    QList<QPair<QString, QString>> constraints; // name -> clause, as written
};

// Splits the inside of "( ... )" at its top-level commas (statements carry no comments here).
QStringList splitTopLevel(const QString &body)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    QString current;
    for (const QChar c : body) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'(')
            ++depth;
        if (!quoted && c == u')')
            --depth;
        if (!quoted && depth == 0 && c == u',') {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // The last part has no comma after it and is added here; a blank remainder adds nothing.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

// Takes the text between the first opening and the last closing parenthesis, so parentheses of
// types and checks stay inside. A part is tested for a constraint before it is taken as a column;
// otherwise the word CONSTRAINT or PRIMARY would become a column name.
void parseTableBody(ScriptItem &item)
{
    const int open = item.sql.indexOf(u'(');
    const int close = item.sql.lastIndexOf(u')');
    static const QRegularExpression constraint = re("^CONSTRAINT\\s+(\\w+)\\s");
    static const QRegularExpression unnamed = re("^(PRIMARY|UNIQUE|FOREIGN|CHECK)\\b");
    for (const QString &part : splitTopLevel(item.sql.mid(open + 1, close - open - 1))) {
        // Line breaks and runs of blanks become single blanks, which lets the first word be cut
        // off at a blank as the column name.
        const QString def = part.simplified();
        const auto named = constraint.match(def);
        if (named.hasMatch())
            item.constraints.append({named.captured(1).toUpper(), def});
        else if (unnamed.match(def).hasMatch())
            item.constraints.append({QString(), def}); // the engine names it; the catch-up leaves it
        else
            item.columns.append({def.section(u' ', 0, 0).toUpper(), def});
    }
}

// Tests the statement against one pattern after another and takes the first that fits. Names are
// turned to upper case because the system tables store unquoted identifiers that way, and the
// catch-up looks them up there by exact match.
ScriptItem classify(const QString &sql)
{
    static const QRegularExpression table = re("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\(");
    static const QRegularExpression index =
        re("^CREATE\\s+(UNIQUE\\s+)?((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)");
    static const QRegularExpression sequence = re("^CREATE\\s+(SEQUENCE|GENERATOR)\\s+(\\w+)");
    static const QRegularExpression exception = re("^CREATE\\s+(OR\\s+ALTER\\s+)?EXCEPTION\\s+(\\w+)");
    static const QRegularExpression code =
        re("^(CREATE\\s+OR\\s+ALTER|RECREATE|CREATE)\\s+(PROCEDURE|FUNCTION|TRIGGER|VIEW)\\s+(\\w+)");
    static const QRegularExpression block = re("^EXECUTE\\s+BLOCK\\b");
    static const QRegularExpression seed = re("^(INSERT\\s+INTO|UPDATE)\\s+(\\w+)");
    ScriptItem item;
    item.sql = sql;
    QRegularExpressionMatch m;
    if ((m = table.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Table;
        item.name = m.captured(1).toUpper();
        parseTableBody(item);
    } else if ((m = index.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Index;
        item.name = m.captured(4).toUpper();
        item.table = m.captured(5).toUpper();
    } else if ((m = sequence.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Sequence;
        item.name = m.captured(2).toUpper();
    } else if ((m = exception.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Code;
        item.name = m.captured(2).toUpper();
        // Rebuilt so that it can run on a database that already has the exception: "CREATE
        // EXCEPTION E 'x'" becomes "CREATE OR ALTER EXCEPTION E 'x'". The text is taken from the
        // start of the name onward.
        item.sql = QStringLiteral("CREATE OR ALTER EXCEPTION ") + sql.mid(m.capturedEnd(2) - m.captured(2).size());
    } else if ((m = code.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Code;
        item.name = m.captured(3).toUpper();
        // Only a plain CREATE is rewritten, since it would fail on an existing object: "CREATE
        // PROCEDURE P" becomes "CREATE OR ALTER PROCEDURE P". RECREATE and CREATE OR ALTER can
        // already be repeated and stay as written.
        if (m.captured(1).simplified().toUpper() == QLatin1String("CREATE"))
            item.sql = QStringLiteral("CREATE OR ALTER ") + sql.mid(m.capturedStart(2));
    } else if (block.match(sql).hasMatch()) {
        // A block has no name and counts as code, so a block in a create script runs again at
        // every upgrade and must tolerate being repeated.
        item.kind = ScriptItem::Kind::Code;
    } else if ((m = seed.match(sql)).hasMatch()) {
        item.kind = ScriptItem::Kind::Seed;
        item.table = m.captured(2).toUpper();
    }
    return item;
}

// The items keep the order of the file. The plan relies on it, because later statements may need
// the objects of earlier ones.
QList<ScriptItem> parseScript(const QString &path)
{
    QList<ScriptItem> items;
    for (const fb::ScriptStatement &st : fb::splitScript(readResource(path)))
        items << classify(st.sql);
    return items;
}

// The schema files and the procedures, in load order (the seed rows apart).
QList<ScriptItem> createScriptItems()
{
    QList<ScriptItem> items;
    for (const QString &path : scriptOrder())
        if (path != QLatin1String(SeedScript))
            items << parseScript(path);
    return items;
}

// ------------------------------------------------------------------ the numbered steps

struct Step {
    int revision = 0;
    QString path;
    QString title; // the file's first comment line
};

// Reads the step files afresh on each call and throws unless they form an unbroken series from 2
// upward. A gap or a duplicate therefore stops the program from planning at all, rather than
// leaving a change out.
std::map<int, Step> steps()
{
    std::map<int, Step> out;
    static const QRegularExpression name = re("^(\\d{4})_.*\\.sql$");
    QDir dir(QString::fromLatin1(StepFolder));
    for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = name.match(file);
        if (!m.hasMatch())
            throw fb::Error(QStringLiteral("升级步骤文件名应为四位修订号加下划线: %1").arg(file));
        Step s;
        s.revision = m.captured(1).toInt();
        s.path = dir.filePath(file);
        const QString text = readResource(s.path);
        const int dash = text.indexOf(QLatin1String("--"));
        // A file starting with "-- add a column" gets the title "add a column"; one without a
        // comment is listed by its file name. The title is what the user reads in the plan.
        s.title = dash < 0 ? file : text.mid(dash + 2, text.indexOf(u'\n', dash) - dash - 2).trimmed();
        // Revision 1 is the state the catch-up produces, so no file may claim it. The second
        // condition catches two files with one number, such as 0003_a.sql and 0003_b.sql.
        if (s.revision < 2 || out.count(s.revision))
            throw fb::Error(QStringLiteral("升级步骤%1的修订号不对(从2起,每个修订号一个文件)").arg(file));
        out[s.revision] = s;
    }
    // The map is sorted, so one counter finds a gap. With files 2 and 4 the second round compares
    // 4 with 3; the counter has by then moved on to 4, and the message subtracts 1 to name the
    // missing 3.
    int expected = 2;
    for (const auto &[revision, step] : out)
        if (revision != expected++)
            throw fb::Error(QStringLiteral("缺少修订号为%1的升级步骤").arg(expected - 1));
    return out;
}

// What the steps create or retype: the catch-up leaves these to them.
struct LaterObjects {
    QSet<QString> tables, columns, constraints, indexes, sequences, retyped;
};

// Collects the names by running the step files through the same parser as the create scripts.
// Without this the catch-up would make an object from the create scripts that a step in the same
// plan then tries to create again.
LaterObjects laterObjects()
{
    static const QRegularExpression table = re("^CREATE\\s+TABLE\\s+(\\w+)");
    static const QRegularExpression addColumn = re("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(\\w+)");
    static const QRegularExpression addConstraint = re("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+CONSTRAINT\\s+(\\w+)");
    static const QRegularExpression retype = re("^ALTER\\s+TABLE\\s+(\\w+)\\s+ALTER\\s+(COLUMN\\s+)?(\\w+)\\s+TYPE\\b");
    // "ADD PRIMARY KEY" and "ADD CHECK" also fit the pattern for an added column; this keeps
    // PRIMARY or CHECK from being recorded as column names.
    static const QRegularExpression keyword = re("^(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)$");
    LaterObjects later;
    for (const auto &[revision, step] : steps()) {
        for (const ScriptItem &item : parseScript(step.path)) {
            QRegularExpressionMatch m;
            if (item.kind == ScriptItem::Kind::Index)
                later.indexes << item.name;
            else if (item.kind == ScriptItem::Kind::Sequence)
                later.sequences << item.name;
            else if ((m = table.match(item.sql)).hasMatch())
                later.tables << m.captured(1).toUpper();
            if ((m = addConstraint.match(item.sql)).hasMatch())
                later.constraints << m.captured(2).toUpper();
            else if ((m = addColumn.match(item.sql)).hasMatch() && !keyword.match(m.captured(2)).hasMatch())
                later.columns << m.captured(1).toUpper() + u'.' + m.captured(2).toUpper();
            // Recorded as TABLE.COLUMN, the form planCatchUp looks up. A column listed here may
            // still have its old type during the catch-up, since the step changes it afterwards.
            if ((m = retype.match(item.sql)).hasMatch())
                later.retyped << m.captured(1).toUpper() + u'.' + m.captured(3).toUpper();
        }
    }
    return later;
}

// ------------------------------------------------------------------ data checks

bool tableExists(fb::Connection &conn, const QString &table)
{
    return conn.query(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"),
                      {{QStringLiteral("N"), table}})
               .value(0, 0)
               .toLongLong()
        > 0;
}

QString cellText(const QVariant &v)
{
    return v.isValid() ? v.toString() : QStringLiteral("(空)");
}

// The cap is applied here as well as in the queries, because the trace code query carries no FIRST
// clause of its own. The heading must name the fields in the order of the data set.
Violation fromRows(const QString &key, const QString &table, const QStringList &heading, const fb::DataSet &d)
{
    Violation v{key, table, heading, {}};
    for (int r = 0; r < d.rowCount() && r < MaxListedRows; ++r) {
        QStringList row;
        for (int c = 0; c < d.fieldCount(); ++c)
            row << cellText(d.value(r, c));
        v.rows << row;
    }
    return v;
}

// Keys whose offending rows are listed in the terms the clinic corrects them in.
struct KnownListing {
    // Compared with the name of the index being added, so it must be in upper case and change
    // along with the index name in the scripts.
    const char *key;
    QStringList heading;
    const char *sql;
};

const KnownListing &traceCodeListing()
{
    // Lists every row of a repeated code, not one line per code with a count, so the user sees
    // which batches share it. Only rows with SHIFOUSHIYONG false are counted and shown. The left
    // joins keep a row in the listing even when its partner in the other tables is missing.
    static const KnownListing listing{
        "UQ_G_KC_R3_ZAIKU_ZHUISUMA",
        {QStringLiteral("追溯码"), QStringLiteral("药品编号"), QStringLiteral("药品名称"), QStringLiteral("入库批次"),
         QStringLiteral("产品批号"), QStringLiteral("入库单号")},
        "SELECT R.ZHUISUMA, R.MLSN, M.MC, R.RUKU_MINGXIJILUSN, B.CHANPINPIHAO, B.RUKUDANJUHAO "
        "FROM G_KC_R3 R LEFT JOIN G_3MMX M ON M.MLSN = R.MLSN "
        "LEFT JOIN G_KC_R2 B ON B.MINGXIJILUSN = R.RUKU_MINGXIJILUSN "
        "WHERE R.SHIFOUSHIYONG IS FALSE AND R.ZHUISUMA IN "
        "(SELECT D.ZHUISUMA FROM G_KC_R3 D WHERE D.SHIFOUSHIYONG IS FALSE GROUP BY D.ZHUISUMA HAVING COUNT(*) > 1) "
        "ORDER BY R.ZHUISUMA, R.RUKU_MINGXIJILUSN, R.MINGXIJILUSN"};
    return listing;
}

// The rows of the database that a key or check added by `sql` refuses; nothing when the
// statement adds none or its table is new. Identifiers come from the program's own scripts.
std::optional<Violation> violationOf(fb::Connection &conn, const QString &sql)
{
    static const QRegularExpression uniqueIndex =
        re("^CREATE\\s+UNIQUE\\s+((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*(COMPUTED\\s+BY\\s*)?\\((.*)\\)\\s*$");
    static const QRegularExpression key =
        re("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+CONSTRAINT\\s+(\\w+)\\s+(PRIMARY\\s+KEY|UNIQUE)\\s*\\(([^)]*)\\)");
    static const QRegularExpression check =
        re("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(CONSTRAINT\\s+(\\w+)\\s+)?CHECK\\s*\\((.*)\\)\\s*$");
    QString name, table, expression;
    QStringList columns;
    QRegularExpressionMatch m;
    if ((m = uniqueIndex.match(sql)).hasMatch()) {
        name = m.captured(3).toUpper();
        table = m.captured(4).toUpper();
        // Group 5 is the COMPUTED BY keyword. Without it the parentheses hold a list of columns;
        // with it they hold a single expression, which must not be split at its commas.
        if (m.captured(5).isEmpty())
            columns = m.captured(6).split(u',');
        else
            expression = m.captured(6);
    } else if ((m = key.match(sql)).hasMatch()) {
        table = m.captured(1).toUpper();
        name = m.captured(2).toUpper();
        columns = m.captured(4).split(u',');
    } else if ((m = check.match(sql)).hasMatch()) {
        table = m.captured(1).toUpper();
        name = m.captured(3).isEmpty() ? QStringLiteral("CHECK") : m.captured(3).toUpper();
        if (!tableExists(conn, table))
            return std::nullopt;
        // NOT of an unknown result is unknown, so a row whose condition comes out as null is not
        // listed; this agrees with the engine, which lets such rows pass a CHECK. The two texts
        // are filled in by one arg call, so a percent sign followed by a digit inside the
        // condition is not taken for a placeholder.
        const fb::DataSet d = conn.query(
            QStringLiteral("SELECT FIRST %1 * FROM %2 WHERE NOT (%3)").arg(MaxListedRows).arg(table, m.captured(4)));
        if (d.isEmpty())
            return std::nullopt;
        QStringList heading;
        for (const fb::Field &f : d.fields())
            heading << f.name;
        return fromRows(name, table, heading, d);
    } else {
        return std::nullopt;
    }
    // A table that does not exist yet has no rows to conflict, and querying it would raise an
    // error.
    if (!tableExists(conn, table))
        return std::nullopt;
    // The one index with a listing of its own. Its query reads further tables, and if one of these
    // or a column is absent the error is dropped and the general query for duplicates is used.
    if (name == QLatin1String(traceCodeListing().key)) {
        try {
            const fb::DataSet d = conn.query(QString::fromLatin1(traceCodeListing().sql));
            if (d.isEmpty())
                return std::nullopt;
            return fromRows(name, table, traceCodeListing().heading, d);
        } catch (const fb::Error &) {
            // an earlier layout of the tables: the plain listing below
        }
    }
    for (QString &c : columns)
        c = c.trimmed();
    QString sqlText;
    QStringList heading;
    if (!expression.isEmpty()) {
        // The expression is computed in a derived table, so the grouping can refer to it as K.
        // Nulls are left out because a unique index on one expression accepts any number of them.
        sqlText = QStringLiteral("SELECT FIRST %1 K, COUNT(*) FROM (SELECT (%2) AS K FROM %3) X WHERE K IS NOT NULL "
                                 "GROUP BY K HAVING COUNT(*) > 1")
                      .arg(MaxListedRows)
                      .arg(expression, table);
        heading << expression.simplified();
    } else {
        QStringList notNull;
        for (const QString &c : columns)
            notNull << c + QStringLiteral(" IS NOT NULL");
        // For columns A and B this groups by "A, B" and returns each repeated pair with its number
        // of rows. The count is the last field, so its heading is appended after those of the
        // columns.
        sqlText = QStringLiteral("SELECT FIRST %1 %2, COUNT(*) FROM %3 WHERE %4 GROUP BY %2 HAVING COUNT(*) > 1")
                      .arg(MaxListedRows)
                      .arg(columns.join(QLatin1String(", ")), table, notNull.join(QLatin1String(" AND ")));
        heading = columns;
    }
    const fb::DataSet d = conn.query(sqlText);
    if (d.isEmpty())
        return std::nullopt;
    heading << QStringLiteral("行数");
    return fromRows(name, table, heading, d);
}

// ------------------------------------------------------------------ the catch-up

// Where the scratch database goes: a memory file system when there is one, where its hundreds
// of metadata commits wait for no disk.
QString scratchFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
}

// A scratch database made from the create scripts, removed with the object.
class ReferenceDatabase {
public:
    // The random part of the name keeps two programs running at once from using the same file. The
    // seed script is left out because only the structure is read from this database.
    ReferenceDatabase()
    {
        m_params.mode = fb::ConnectParams::Mode::Embedded;
        m_params.database = QDir(scratchFolder())
                                .filePath(QStringLiteral("clinic_reference_%1.fdb")
                                              .arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
        fb::Connection::createDatabase(m_params);
        m_conn.open(m_params);
        fb::ScriptRunner runner(m_conn);
        for (const QString &path : scriptOrder())
            if (path != QLatin1String(SeedScript))
                runner.runFile(path);
    }
    // The connection is closed before the file is removed, so that the file is no longer in use.
    // Errors from closing are swallowed, because an exception leaving a destructor would end the
    // program.
    ~ReferenceDatabase()
    {
        try {
            m_conn.close();
        } catch (...) {
        }
        QFile::remove(m_params.database);
    }
    fb::Connection &connection() { return m_conn; }

private:
    fb::ConnectParams m_params;
    fb::Connection m_conn;
};

// Statements are stored in the order in which they will run. An empty action adds no line to what
// the user sees, for statements already covered by an earlier action. A violation found here is
// only recorded, so one pass gathers all of them for a single message.
void addStatement(fb::Connection &conn, UpgradePlan &plan, const QString &action, const QString &sql, bool checkData)
{
    if (!action.isEmpty())
        plan.actions << action;
    plan.statements << sql;
    if (checkData)
        if (auto v = violationOf(conn, sql))
            plan.violations << *v;
}

// Works from two sources. The parsed scripts supply the definitions as written, needed to build
// ALTER statements; the scratch database supplies the same objects as the engine describes them,
// so both sides of a comparison come from system tables in one form. Tables are planned first,
// then sequences and indexes, and seed rows last.
void planCatchUp(fb::Connection &conn, UpgradePlan &plan)
{
    const QList<ScriptItem> items = createScriptItems();
    const LaterObjects later = laterObjects();
    ReferenceDatabase reference;
    const SchemaMetadata ref = readMetadata(reference.connection());
    const SchemaMetadata cur = readMetadata(conn);
    QSet<QString> newTables;

    for (const ScriptItem &t : items) {
        // The two bookkeeping tables are skipped because runPlan creates them itself before the
        // first planned statement.
        if (t.kind != ScriptItem::Kind::Table || later.tables.contains(t.name) || t.name == RevisionTable
            || t.name == UpgradeTable)
            continue;
        if (!cur.tables.contains(t.name)) {
            // The script creates the table with its columns and constraints in one statement, so
            // no further comparison is needed. The set is used below to treat the table's indexes
            // as part of it and to pick its seed rows.
            newTables << t.name;
            addStatement(conn, plan, QStringLiteral("新建数据表 %1").arg(t.name), t.sql, false);
            continue;
        }
        const auto &have = cur.tables[t.name];
        const auto &want = ref.tables.value(t.name);
        for (const auto &[column, def] : t.columns) {
            const QString qualified = t.name + u'.' + column;
            if (later.columns.contains(qualified))
                continue;
            if (!have.contains(column)) {
                addStatement(conn, plan, QStringLiteral("数据表 %1 增加列 %2").arg(t.name, column),
                             QStringLiteral("ALTER TABLE %1 ADD %2").arg(t.name, def), false);
                continue;
            }
            const ColumnInfo &h = have[column];
            const ColumnInfo w = want.value(column);
            // A type that differs is refused rather than converted, unless a step changes this
            // column. After a refusal the default is not looked at, as the plan can't run anyway.
            if (!later.retyped.contains(qualified) && h.type != w.type) {
                plan.refusals << QStringLiteral("数据表 %1 的列 %2 的类型是 %3,本程序要求 %4").arg(t.name, column, h.type, w.type);
                continue;
            }
            // A difference in either direction is refused. There is no jump to the next column
            // here, so a differing default is still planned for the same column.
            if (h.notNull != w.notNull)
                plan.refusals << QStringLiteral("数据表 %1 的列 %2 %3").arg(t.name, column,
                                                                           w.notNull ? QStringLiteral("可以为空,本程序要求不能为空")
                                                                                     : QStringLiteral("不能为空,本程序允许为空"));
            if (h.defaultSource != w.defaultSource)
                addStatement(conn, plan, QStringLiteral("数据表 %1 的列 %2 改用本程序的默认值").arg(t.name, column),
                             w.defaultSource.isEmpty()
                                 ? QStringLiteral("ALTER TABLE %1 ALTER %2 DROP DEFAULT").arg(t.name, column)
                                 : QStringLiteral("ALTER TABLE %1 ALTER %2 SET %3").arg(t.name, column, w.defaultSource),
                             false);
        }
        // Constraints are matched by name alone; a changed clause under the same name is not
        // noticed. Existing rows are checked because the table may already hold data that the new
        // constraint refuses.
        for (const auto &[name, clause] : t.constraints)
            if (!name.isEmpty() && !cur.constraints.contains(name) && !later.constraints.contains(name))
                addStatement(conn, plan, QStringLiteral("数据表 %1 增加约束 %2").arg(t.name, name),
                             QStringLiteral("ALTER TABLE %1 ADD %2").arg(t.name, clause), true);
    }

    for (const ScriptItem &i : items) {
        if (i.kind == ScriptItem::Kind::Sequence && !cur.generators.contains(i.name) && !later.sequences.contains(i.name))
            addStatement(conn, plan, QStringLiteral("新建序列 %1").arg(i.name), i.sql, false);
        if (i.kind != ScriptItem::Kind::Index || later.indexes.contains(i.name))
            continue;
        // An index on a table created in this plan needs no line of its own and no data check,
        // since the table starts empty.
        const bool fresh = newTables.contains(i.table);
        if (!cur.indexes.contains(i.name)) {
            // The definition leaves out name and state, so this branch catches a change of
            // columns, order, uniqueness or expression. An index that is merely switched off has
            // an equal definition and falls through to the next branch.
            addStatement(conn, plan, fresh ? QString() : QStringLiteral("数据表 %1 增加索引 %2").arg(i.table, i.name), i.sql,
                         !fresh);
        } else if (cur.indexes[i.name].definition() != ref.indexes.value(i.name).definition()) {
            addStatement(conn, plan, QStringLiteral("数据表 %1 的索引 %2 按本程序重建").arg(i.table, i.name),
                         QStringLiteral("DROP INDEX %1").arg(i.name), false);
            addStatement(conn, plan, QString(), i.sql, true);
        } else if (cur.indexes[i.name].inactive) {
            addStatement(conn, plan, QStringLiteral("启用索引 %1").arg(i.name), QStringLiteral("ALTER INDEX %1 ACTIVE").arg(i.name),
                         true);
        }
    }
    // an index an earlier build made and this one dropped (a unique one would refuse rows)
    for (auto i = cur.indexes.cbegin(); i != cur.indexes.cend(); ++i)
        if (!ref.indexes.contains(i.key()) && !cur.constraintIndexes.contains(i.key()) && !later.indexes.contains(i.key()))
            addStatement(conn, plan, QStringLiteral("删除本程序不再使用的索引 %1").arg(i.key()),
                         QStringLiteral("DROP INDEX %1").arg(i.key()), false);

    // Tables that existed before get no seed rows, so the clinic's own data is neither overwritten
    // nor duplicated.
    for (const ScriptItem &s : parseScript(QString::fromLatin1(SeedScript)))
        if (s.kind == ScriptItem::Kind::Seed && newTables.contains(s.table))
            addStatement(conn, plan, QStringLiteral("数据表 %1 写入初始数据").arg(s.table), s.sql, false);
}

QString quotedList(const QStringList &cells)
{
    return cells.join(QLatin1String("  |  "));
}

} // namespace

// ------------------------------------------------------------------ revisions

int programRevision()
{
    const auto all = steps();
    return all.empty() ? 1 : all.rbegin()->first;
}

// Returns 0 both when the revision table is missing and when it has no rows, and 0 makes
// planUpgrade run the catch-up. The interrupted state is taken from a leftover marker row,
// together with the backup path that runPlan stored in it.
RevisionState readRevision(fb::Connection &conn)
{
    RevisionState s;
    if (!tableExists(conn, RevisionTable))
        return s;
    s.revision = conn.query(QStringLiteral("SELECT COALESCE(MAX(REVISION), 0) FROM DB_SCHEMA_REVISION")).value(0, 0).toInt();
    if (tableExists(conn, UpgradeTable)) {
        const fb::DataSet d =
            conn.query(QStringLiteral("SELECT FIRST 1 FROM_REVISION, BACKUP_FILE FROM DB_SCHEMA_UPGRADE ORDER BY STARTED_AT"));
        if (!d.isEmpty()) {
            s.interrupted = true;
            s.interruptedFrom = d.value(0, 0).toInt();
            s.interruptedBackup = d.value(0, 1).toString();
        }
    }
    return s;
}

// The create scripts already describe the newest structure, so a new database is recorded at the
// program's revision at once and runs no steps. Call it after the scripts have created the table.
void recordCreatedRevision(fb::Connection &conn)
{
    conn.execute(QStringLiteral("INSERT INTO DB_SCHEMA_REVISION (REVISION, REACHED_BY) VALUES (:R, 'create')"),
                 {{QStringLiteral("R"), programRevision()}});
}

// Differences in structure come first, then one block per violated key with its heading and rows.
// The same text goes into the message and into the listing file.
QString UpgradePlan::refusalText() const
{
    QStringList out;
    if (!refusals.isEmpty()) {
        out << QStringLiteral("数据库与本程序的数据结构有以下不同,升级无法自动改正:");
        out << refusals;
    }
    for (const Violation &v : violations) {
        out << QString();
        if (v.key == QLatin1String(traceCodeListing().key))
            out << QStringLiteral("同一个追溯码同时在多个入库批次的库存中(一个追溯码只能在一个批次的库存中),"
                                  "请在入库单中改正下列追溯码后再升级:");
        else
            out << QStringLiteral("数据表 %1 中下列数据违反新增的规则 %2,请改正后再升级:").arg(v.table, v.key);
        out << quotedList(v.heading);
        for (const QStringList &row : v.rows)
            out << quotedList(row);
        if (v.rows.size() >= MaxListedRows)
            out << QStringLiteral("(只列出前 %1 行)").arg(MaxListedRows);
    }
    return out.join(QLatin1Char('\n'));
}

// Changes nothing in the clinic database; it only reads and collects. The order is catch-up, steps
// by rising revision, then all code objects.
UpgradePlan planUpgrade(fb::Connection &conn)
{
    UpgradePlan plan;
    const RevisionState state = readRevision(conn);
    plan.from = state.revision;
    plan.to = programRevision();
    if (!plan.needed())
        return plan;
    if (plan.from == 0) {
        plan.actions << QStringLiteral("补齐早期版本程序建立的数据库所缺的数据结构(修订号1)");
        planCatchUp(conn, plan);
    }
    for (const auto &[revision, step] : steps()) {
        // From revision 3 to 5 this leaves steps 4 and 5. From 0 the catch-up has covered revision
        // 1, so the maximum with 1 lets the steps begin at 2.
        if (revision <= std::max(plan.from, 1))
            continue;
        plan.actions << QStringLiteral("修订号%1: %2").arg(revision).arg(step.title);
        // The step's title stands for all its statements, so they get no actions of their own.
        // They are checked against the data like those of the catch-up.
        for (const ScriptItem &item : parseScript(step.path))
            addStatement(conn, plan, QString(), item.sql, true);
    }
    // Code comes last because the engine compiles a body when it is created, and the tables and
    // columns it names must exist by then. Every code object is replaced, changed or not.
    plan.actions << QStringLiteral("按本程序重建存储过程、函数、触发器");
    for (const ScriptItem &item : createScriptItems())
        if (item.kind == ScriptItem::Kind::Code)
            plan.statements << item.sql;
    return plan;
}

// Leaves out this connection and the engine's own system attachments. An empty list is the
// condition for backing up or restoring the file.
QStringList otherAttachments(fb::Connection &conn)
{
    const fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(COALESCE(MON$REMOTE_HOST, '')), TRIM(COALESCE(MON$REMOTE_ADDRESS, '')), "
        "TRIM(COALESCE(MON$REMOTE_PROCESS, '')), TRIM(COALESCE(MON$USER, '')) FROM MON$ATTACHMENTS "
        "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) {
        // With both values known the text is "host (address)", with one it is that one, and with
        // neither the attachment is shown as being on this machine.
        const QString host = d.value(r, 0).toString(), address = d.value(r, 1).toString();
        QString text = host.isEmpty() ? (address.isEmpty() ? QStringLiteral("本机") : address)
                                      : (address.isEmpty() ? host : QStringLiteral("%1 (%2)").arg(host, address));
        if (!d.value(r, 2).toString().isEmpty())
            text += QStringLiteral(" 程序: ") + d.value(r, 2).toString();
        out << text;
    }
    return out;
}

// Returns an empty string when the file can't be reached from this computer, which rules out
// backup and restore and therefore the upgrade. The host name localhost is tested separately
// because QHostAddress parses only numeric addresses.
QString localDatabaseFile(fb::Connection &conn)
{
    const fb::ConnectParams &p = conn.params();
    if (p.mode == fb::ConnectParams::Mode::Embedded)
        return QFileInfo(p.database).absoluteFilePath();
    const QHostAddress address(p.host);
    const bool loopback = p.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback();
    if (!loopback)
        return QString();
    // The server is asked for the path, since the connection parameters may hold an alias instead
    // of a file name. The path still has to be a readable file for this process.
    const QString name =
        conn.query(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).value(0, 0).toString().trimmed();
    const QFileInfo fi(name);
    return fi.isFile() && fi.isReadable() ? fi.absoluteFilePath() : QString();
}

// ------------------------------------------------------------------ the upgrade

namespace {

using Outcome = UpgradeResult::Outcome;

UpgradeResult result(Outcome outcome, const QString &message)
{
    UpgradeResult r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

QString revisionName(int revision)
{
    return revision == 0 ? QStringLiteral("早期版本(未记录修订号)") : QStringLiteral("修订号%1").arg(revision);
}

// The listing beside the database (beside the program's working folder when the file is not here).
QString writeListing(const QString &dbFile, const QString &database, const UpgradePlan &plan)
{
    const QFileInfo fi(dbFile.isEmpty() ? QDir::current().filePath(QFileInfo(database).fileName()) : dbFile);
    // For clinic.fdb the listing is clinic_升级前需改正的数据.txt in the same folder. A listing from an
    // earlier attempt is overwritten.
    const QString path = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral("_升级前需改正的数据.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QString();
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << QStringLiteral("数据库: %1\n检查时间: %2\n本程序要求的数据库修订号: %3,数据库的修订号: %4\n\n")
               .arg(database, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
               .arg(plan.to)
               .arg(revisionName(plan.from))
        << plan.refusalText() << '\n';
    return f.error() == QFileDevice::NoError ? path : QString();
}

// Uses the definitions in the create scripts, so the layout of these tables is written down in one
// place. Tables already present are left alone.
void createRevisionTables(fb::Connection &conn)
{
    for (const ScriptItem &item : createScriptItems())
        if (item.kind == ScriptItem::Kind::Table && (item.name == RevisionTable || item.name == UpgradeTable)
            && !tableExists(conn, item.name))
            conn.executeImmediate(item.sql);
}

// Runs the planned statements one by one and stops at the first error. It does not undo the
// statements that went before; the exception reaches upgradeOpen, which puts the whole file back.
void runPlan(fb::Connection &conn, const UpgradePlan &plan, const QString &backupFile, const UpgradeHooks &hooks)
{
    createRevisionTables(conn);
    // Written before the first planned statement, so that a crash at any later point leaves a
    // trace along with the path of the backup to return to.
    conn.execute(QStringLiteral("INSERT INTO DB_SCHEMA_UPGRADE (FROM_REVISION, TO_REVISION, BACKUP_FILE) "
                                "VALUES (:F, :T, :B)"),
                 {{QStringLiteral("F"), plan.from}, {QStringLiteral("T"), plan.to}, {QStringLiteral("B"), backupFile}});
    const int total = plan.statements.size();
    for (int n = 0; n < total; ++n) {
        const QString &sql = plan.statements.at(n);
        if (hooks.progress)
            hooks.progress(sql.simplified().left(80), n, total);
        if (hooks.beforeStatement)
            hooks.beforeStatement(n, sql);
        try {
            conn.executeImmediate(sql);
        } catch (const fb::Error &e) {
            throw fb::Error(QStringLiteral("升级语句执行失败:\n%1\n%2").arg(sql.simplified().left(300), e.message()));
        }
    }
    // last, in one transaction: from here on the database is of the new revision
    conn.startTransaction();
    // The new revision and the removal of the marker take effect together. If either fails, the
    // rollback keeps the marker and the old revision, so the database still reads as interrupted.
    try {
        conn.execute(QStringLiteral("INSERT INTO DB_SCHEMA_REVISION (REVISION, REACHED_BY) VALUES (:R, :BY)"),
                     {{QStringLiteral("R"), plan.to},
                      {QStringLiteral("BY"), plan.from == 0 ? QStringLiteral("catch-up") : QStringLiteral("upgrade")}});
        conn.execute(QStringLiteral("DELETE FROM DB_SCHEMA_UPGRADE"));
        conn.commit();
    } catch (...) {
        conn.rollback();
        throw;
    }
    if (hooks.progress)
        hooks.progress(QStringLiteral("升级完成"), total, total);
}

// Puts the backup back over a database whose upgrade failed or was cut off.
UpgradeResult restoreBackup(const QString &dbFile, const QString &backupFile, const UpgradeHooks &hooks,
                            const QString &why)
{
    QString reason;
    // Checked from left to right: a path, an existing file, a restore hook, and finally the hook's
    // own success. Only the hook fills in the reason, so in the other cases the message goes
    // without one.
    if (!backupFile.isEmpty() && QFileInfo(backupFile).isFile() && hooks.restore
        && hooks.restore(dbFile, backupFile, reason)) {
        UpgradeResult r = result(Outcome::Failed, QStringLiteral("%1\n\n数据库已用升级前的备份恢复原样,未做任何改动。\n备份文件: %2")
                                                      .arg(why, QDir::toNativeSeparators(backupFile)));
        r.backupFile = backupFile;
        return r;
    }
    UpgradeResult r = result(Outcome::Damaged,
                             QStringLiteral("%1\n\n数据库未能自动恢复%2,请勿使用这个数据库,"
                                            "用\"数据备份与还原\"或由实施人员以升级前的备份文件还原: %3")
                                 .arg(why, reason.isEmpty() ? QString() : QStringLiteral("(") + reason + QLatin1Char(')'),
                                      QDir::toNativeSeparators(backupFile)));
    r.backupFile = backupFile;
    return r;
}

// Has to run while the connection is still open, since the results are handed to the backup hook
// after it has been closed. If G_AC01 is empty, the two data versions keep their initial values.
BackupFacts backupFacts(fb::Connection &conn)
{
    BackupFacts f;
    const fb::DataSet v = conn.query(QStringLiteral("SELECT FIRST 1 V1, V2 FROM G_AC01 ORDER BY LIUSHUISN"));
    if (!v.isEmpty()) {
        f.dataVersion1 = v.value(0, 0).toInt();
        f.dataVersion2 = v.value(0, 1).toInt();
    }
    const fb::DataSet e = conn.query(QStringLiteral(
        "SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION'), MON$ODS_MAJOR, MON$ODS_MINOR FROM MON$DATABASE"));
    f.engineVersion = e.value(0, 0).toString();
    f.odsMajor = e.value(0, 1).toString();
    f.odsMinor = e.value(0, 2).toString();
    return f;
}

QString othersText(const QStringList &others)
{
    return QStringLiteral("以下电脑正在使用这个数据库,请先在这些电脑上退出本程序后再升级:\n") + others.join(QLatin1Char('\n'));
}

// Each check that fails returns before the first change, so Refused and Declined leave the
// structure as it was found. The connection is held by a pointer because it must be closed and
// reopened around the backup and restore.
UpgradeResult upgradeOpen(const fb::ConnectParams &params, const UpgradeHooks &hooks)
{
    auto conn = std::make_unique<fb::Connection>();
    conn->open(params);
    const QString database = params.mode == fb::ConnectParams::Mode::Embedded ? params.database : params.target();
    RevisionState state = readRevision(*conn);
    // Comes before everything else: this program has no steps for a later revision and can't judge
    // its structure.
    if (state.revision > programRevision())
        return result(Outcome::Refused, QStringLiteral("数据库版本比本程序新,请先升级本程序。\n数据库: %1\n数据库的修订号: %2,本程序的修订号: %3")
                                            .arg(database)
                                            .arg(state.revision)
                                            .arg(programRevision()));
    if (state.interrupted) {
        // The marker row is also there while an upgrade is still running on another computer.
        // Other attachments are taken as that case, and restoring over them would destroy the work
        // in progress.
        const QStringList others = otherAttachments(*conn);
        if (!others.isEmpty())
            return result(Outcome::Refused, QStringLiteral("数据库正在升级,请等升级完成后再启动本程序。\n") + othersText(others));
        const QString dbFile = localDatabaseFile(*conn);
        const QString why = QStringLiteral("上次升级数据库 %1 时程序被中断,数据库没有升级完成,不能使用。").arg(database);
        if (dbFile.isEmpty())
            return result(Outcome::Damaged, why + QStringLiteral("\n请在数据库所在的电脑上用升级前的备份还原: ")
                                                + state.interruptedBackup);
        // Serves only to show the user what will happen; it holds no statements and is not run.
        UpgradePlan interruptedPlan;
        interruptedPlan.from = state.interruptedFrom;
        interruptedPlan.to = programRevision();
        interruptedPlan.actions << QStringLiteral("用升级前的备份 %1 还原数据库,然后重新升级").arg(state.interruptedBackup);
        if (!hooks.confirm || !hooks.confirm(interruptedPlan, database))
            return result(Outcome::Declined, why);
        conn.reset();
        UpgradeResult restored = restoreBackup(dbFile, state.interruptedBackup, hooks, why);
        // Failed is the good outcome here, since it means the backup is back in place. The code
        // then reconnects and plans the upgrade anew from the restored database.
        if (restored.outcome != Outcome::Failed)
            return restored;
        conn = std::make_unique<fb::Connection>();
        conn->open(params);
    }
    if (hooks.progress)
        hooks.progress(QStringLiteral("正在检查数据库..."), 0, 0);
    const UpgradePlan plan = planUpgrade(*conn);
    if (!plan.needed())
        return result(Outcome::Current, QString());
    // Asked only once an upgrade is known to be needed, so on an up-to-date database any number of
    // computers can start the program side by side.
    const QStringList others = otherAttachments(*conn);
    if (!others.isEmpty())
        return result(Outcome::Refused, othersText(others));
    const QString dbFile = localDatabaseFile(*conn);
    // Reported before the user is asked and before any backup is made. If the listing can't be
    // written, the message still contains the full text.
    if (plan.refused()) {
        UpgradeResult r = result(Outcome::Refused, QStringLiteral("数据库 %1 需要从%2升级到修订号%3,但不能升级,数据库未做任何改动。\n\n%4")
                                                       .arg(database, revisionName(plan.from))
                                                       .arg(plan.to)
                                                       .arg(plan.refusalText()));
        r.listingFile = writeListing(dbFile, database, plan);
        if (!r.listingFile.isEmpty())
            r.message += QStringLiteral("\n\n以上内容已保存在文件: ") + QDir::toNativeSeparators(r.listingFile);
        return r;
    }
    if (dbFile.isEmpty())
        return result(Outcome::Refused, QStringLiteral("数据库 %1 需要从%2升级到修订号%3。升级前要先备份数据库文件,"
                                                       "只能在数据库所在的电脑(服务器)上升级: 请在服务器上启动本程序,"
                                                       "或运行 clinicdb upgrade --host localhost 数据库文件路径。")
                                            .arg(database, revisionName(plan.from))
                                            .arg(plan.to));
    if (!hooks.confirm || !hooks.confirm(plan, database))
        return result(Outcome::Declined, QStringLiteral("没有升级数据库,数据库未做任何改动。"));

    const BackupFacts facts = backupFacts(*conn);
    // the backup needs the file at rest: no attachment, ours included
    conn.reset();
    if (hooks.progress)
        hooks.progress(QStringLiteral("正在备份数据库..."), 0, 0);
    QString reason;
    // Without a backup hook the path is empty and the upgrade is refused, so no statement runs
    // unless a backup path was returned.
    const QString backupFile = hooks.backup ? hooks.backup(dbFile, facts, reason) : QString();
    if (backupFile.isEmpty())
        return result(Outcome::Refused, QStringLiteral("升级前备份数据库失败,数据库没有升级,未做任何改动。\n%1").arg(reason));
    conn = std::make_unique<fb::Connection>();
    conn->open(params);
    // someone who attached while the file was copied would lose work to a restore
    const QStringList late = otherAttachments(*conn);
    // Looks again after reconnecting, because the database was free for others during the backup.
    // A revision that no longer equals plan.from means the plan was made for a different state.
    // The backup path is still returned, as the file exists.
    if (!late.isEmpty() || readRevision(*conn).revision != plan.from) {
        UpgradeResult r = result(Outcome::Refused, late.isEmpty() ? QStringLiteral("数据库在备份时被改动,没有升级。") : othersText(late));
        r.backupFile = backupFile;
        return r;
    }
    try {
        runPlan(*conn, plan, backupFile, hooks);
    } catch (const std::exception &e) {
        // Closed first, so that this program does not hold the file while the restore hook
        // replaces it.
        conn.reset();
        return restoreBackup(dbFile, backupFile, hooks,
                             QStringLiteral("升级数据库失败: %1").arg(QString::fromUtf8(e.what())));
    }
    UpgradeResult r = result(Outcome::Upgraded, QStringLiteral("数据库 %1 已从%2升级到修订号%3。\n升级前的备份: %4")
                                                    .arg(database, revisionName(plan.from))
                                                    .arg(plan.to)
                                                    .arg(QDir::toNativeSeparators(backupFile)));
    r.backupFile = backupFile;
    return r;
}

} // namespace

// Turns a std::exception from connecting, reading or planning into a Refused result, so callers
// have one outcome to look at. Errors while the plan runs are dealt with earlier, in upgradeOpen,
// where the backup is known.
UpgradeResult upgradeDatabase(const fb::ConnectParams &params, const UpgradeHooks &hooks)
{
    try {
        return upgradeOpen(params, hooks);
    } catch (const std::exception &e) {
        return result(Outcome::Refused, QStringLiteral("检查数据库版本失败,数据库未做任何改动:\n%1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace clinicdb
