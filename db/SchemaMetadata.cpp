/*
 * Reads the user-defined schema of a Firebird database from its RDB$ system tables into a
 * SchemaMetadata and turns that into text lines which can be compared with another database's. The
 * readers fill maps of the shared structure, keyed by trimmed object name; constraints also look
 * up index columns and must be read after the indexes. Source texts are normalised while reading,
 * so differences in line ends or trailing blanks do not show up. The listing is then built from
 * the structure alone, without the connection, and two listings are compared as sets of lines.
 */
#include "SchemaMetadata.h"

#include <QSet>

namespace clinicdb {

namespace {

QString trimmed(const QVariant &v)
{
    return v.toString().trimmed();
}

// Source text compared line by line: line ends and trailing blanks do not count.
QString normalisedSource(const QVariant &v)
{
    // For example, "AS  \r\nBEGIN\r\n" becomes "AS" and "BEGIN" joined by one "\n". A NULL source
    // turns into an empty string, which the callers treat as having none.
    QStringList lines = v.toString().replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (QString &l : lines) {
        while (!l.isEmpty() && l.back().isSpace())
            l.chop(1);
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// One line in the listing: a source's line ends shown as "\n".
QString oneLine(QString text)
{
    // Backslashes are doubled first; done after the line ends, the step would double the backslash
    // just written. That way a backslash followed by n in the source stays distinct from a line
    // break.
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The columns of RDB$FIELDS that give a type, selected as F.<name>.
const char TypeColumns[] = "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
                           "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, TRIM(CS.RDB$CHARACTER_SET_NAME)";

// Rebuilds the SQL type from the seven TypeColumns, which start at column `first` of the row.
// Queries embedding that list depend on its order, because the values are fetched by offset.
QString typeText(const fb::DataSet &d, int row, int first)
{
    const int type = d.value(row, first).toInt();
    const int sub = d.value(row, first + 1).toInt();
    const int length = d.value(row, first + 2).toInt();
    // The catalogue stores the scale as a negative power of ten: -2 means two decimals and becomes
    // 2 here.
    const int scale = -d.value(row, first + 3).toInt();
    const int precision = d.value(row, first + 4).toInt();
    // CHAR and VARCHAR lengths are shown in characters. The byte length stands in only where no
    // character length is recorded; in UTF8 a VARCHAR(10) takes 40 bytes.
    const int chars = d.isNull(row, first + 5) ? length : d.value(row, first + 5).toInt();
    const QString charset = trimmed(d.value(row, first + 6));
    // Firebird keeps NUMERIC and DECIMAL as scaled integers, told apart by the subtype. A BIGINT
    // field with subtype 2, precision 18 and scale -4 gives DECIMAL(18,4); with subtype 0 and
    // scale 0 it is plain BIGINT. A precision of 0 or NULL falls back to the given default.
    const auto exact = [&](const char *plain, int defaultPrecision) -> QString {
        if (sub == 0 && scale == 0)
            return QString::fromLatin1(plain);
        return QStringLiteral("%1(%2,%3)")
            .arg(sub == 2 ? QLatin1String("DECIMAL") : QLatin1String("NUMERIC"))
            .arg(precision ? precision : defaultPrecision)
            .arg(scale);
    };
    const QString set = charset.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + charset;
    switch (type) {
    case 7: return exact("SMALLINT", 4);
    case 8: return exact("INTEGER", 9);
    case 16: return exact("BIGINT", 18);
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(chars) + set;
    case 37: return QStringLiteral("VARCHAR(%1)").arg(chars) + set;
    // Only text blobs are shown with a character set; the others are told apart by subtype number.
    case 261:
        return (sub == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB SUB_TYPE %1").arg(sub))
            + (sub == 1 ? set : QString());
    default: return QStringLiteral("TYPE%1(%2)").arg(type).arg(length);
    }
}

void readColumns(fb::Connection &conn, SchemaMetadata &m)
{
    // Positions in the result: 0 and 1 are the names, 2 to 8 the type, 9 the NOT NULL flag, 10 the
    // default, 11 the computed expression and 12 the view source. Adding a type column would shift
    // everything from 9 on.
    const fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), %1, "
        "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), RF.RDB$DEFAULT_SOURCE, F.RDB$COMPUTED_SOURCE, "
        "R.RDB$VIEW_SOURCE "
        "FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")
                                        .arg(QLatin1String(TypeColumns)));
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString table = trimmed(d.value(r, 0));
        // Each column of a view brings a row with the same view source, so the entry is written
        // repeatedly with one value, and the view's columns themselves are not recorded.
        if (!d.isNull(r, 12)) {
            m.views[table] = normalisedSource(d.value(r, 12));
            continue;
        }
        ColumnInfo c;
        c.type = typeText(d, r, 2);
        c.notNull = d.value(r, 9).toInt() != 0;
        c.defaultSource = normalisedSource(d.value(r, 10)).simplified();
        c.computedSource = normalisedSource(d.value(r, 11));
        m.tables[table][trimmed(d.value(r, 1))] = c;
    }
    // tables without columns do not exist in Firebird, but views without rows do
}

void readIndexes(fb::Connection &conn, SchemaMetadata &m)
{
    const fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
        "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$EXPRESSION_SOURCE "
        "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"));
    for (int r = 0; r < d.rowCount(); ++r) {
        IndexInfo i;
        i.table = trimmed(d.value(r, 1));
        i.unique = d.value(r, 2).toInt() != 0;
        i.descending = d.value(r, 3).toInt() != 0;
        i.inactive = d.value(r, 4).toInt() != 0;
        i.expression = normalisedSource(d.value(r, 5)).simplified();
        // The entry is assigned whole here, with no segments yet; the loop below appends to it, so
        // the two passes cannot be swapped.
        m.indexes[trimmed(d.value(r, 0))] = i;
    }
    // Sorted by position since the column order is part of what the index is: (A, B) and (B, A)
    // differ. An expression index has no segments and keeps an empty list.
    const fb::DataSet s = conn.query(QStringLiteral(
        "SELECT TRIM(S.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS S "
        "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    for (int r = 0; r < s.rowCount(); ++r)
        m.indexes[trimmed(s.value(r, 0))].segments << trimmed(s.value(r, 1));
}

void readConstraints(fb::Connection &conn, SchemaMetadata &m)
{
    // NOT NULL constraints are left out by the type filter; readColumns has that flag. Firebird
    // enforces a CHECK through triggers that hold the same source, so the first one is enough.
    const fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$RELATION_NAME), "
        "TRIM(C.RDB$INDEX_NAME), TRIM(RC.RDB$CONST_NAME_UQ), TRIM(RC.RDB$UPDATE_RULE), TRIM(RC.RDB$DELETE_RULE), "
        "(SELECT FIRST 1 T.RDB$TRIGGER_SOURCE FROM RDB$CHECK_CONSTRAINTS CC "
        "   JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME "
        "   WHERE CC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS C "
        "LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
        "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')"));
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString type = trimmed(d.value(r, 1));
        // Builds, for example, "PRIMARY KEY ON T INDEX (system) (ID)" for a key whose index the
        // engine named.
        QString text = type + QStringLiteral(" ON ") + trimmed(d.value(r, 2));
        const QString index = trimmed(d.value(r, 3));
        if (!index.isEmpty())
            m.constraintIndexes << index;
        if (!index.isEmpty()) {
            // a name the engine chose differs from one database to the next
            const QString shown = index.startsWith(QLatin1String("RDB$")) ? QStringLiteral("(system)") : index;
            text += QStringLiteral(" INDEX ") + shown + QStringLiteral(" (")
                + m.indexes.value(index).segments.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        // Column 4 is the name of the referenced key constraint, not of a table.
        if (type == QLatin1String("FOREIGN KEY"))
            text += QStringLiteral(" REFERENCES ") + trimmed(d.value(r, 4)) + QStringLiteral(" ON UPDATE ")
                + trimmed(d.value(r, 5)) + QStringLiteral(" ON DELETE ") + trimmed(d.value(r, 6));
        if (type == QLatin1String("CHECK"))
            text += QLatin1Char(' ') + normalisedSource(d.value(r, 7));
        m.constraints[trimmed(d.value(r, 0))] = text;
    }
}

// Parameters of procedures or arguments of functions: "NAME TYPE [DEFAULT ...]" in order.
QMap<QString, QStringList> readParameters(fb::Connection &conn, bool functions)
{
    // Both queries give the same twelve columns so that one loop can read them: 9 is the default,
    // 10 the position and 11 the direction. Function arguments get a constant 0 as direction, so
    // they are labelled IN.
    const QString sql = functions
        ? QStringLiteral("SELECT TRIM(P.RDB$FUNCTION_NAME), TRIM(P.RDB$ARGUMENT_NAME), %1, P.RDB$DEFAULT_SOURCE, "
                         "P.RDB$ARGUMENT_POSITION, 0 "
                         "FROM RDB$FUNCTION_ARGUMENTS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                         "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                         "JOIN RDB$FUNCTIONS X ON X.RDB$FUNCTION_NAME = P.RDB$FUNCTION_NAME "
                         "WHERE COALESCE(X.RDB$SYSTEM_FLAG, 0) = 0 AND P.RDB$PACKAGE_NAME IS NULL "
                         "ORDER BY 1, P.RDB$ARGUMENT_POSITION")
        : QStringLiteral("SELECT TRIM(P.RDB$PROCEDURE_NAME), TRIM(P.RDB$PARAMETER_NAME), %1, P.RDB$DEFAULT_SOURCE, "
                         "P.RDB$PARAMETER_NUMBER, P.RDB$PARAMETER_TYPE "
                         "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                         "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                         "WHERE P.RDB$PACKAGE_NAME IS NULL "
                         "ORDER BY 1, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER");
    const fb::DataSet d = conn.query(sql.arg(QLatin1String(TypeColumns)));
    QMap<QString, QStringList> out;
    for (int r = 0; r < d.rowCount(); ++r) {
        // A function's return value has no argument name and is shown as RETURNS, for instance "IN
        // RETURNS INTEGER".
        QString p = (d.value(r, 11).toInt() == 1 ? QStringLiteral("OUT ") : QStringLiteral("IN "))
            + (trimmed(d.value(r, 1)).isEmpty() ? QStringLiteral("RETURNS") : trimmed(d.value(r, 1))) + QLatin1Char(' ')
            + typeText(d, r, 2);
        const QString def = normalisedSource(d.value(r, 9)).simplified();
        if (!def.isEmpty())
            p += QLatin1Char(' ') + def;
        out[trimmed(d.value(r, 0))] << p;
    }
    return out;
}

void readCode(fb::Connection &conn, SchemaMetadata &m)
{
    const QMap<QString, QStringList> procParams = readParameters(conn, false);
    fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"));
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString name = trimmed(d.value(r, 0));
        // A procedure without parameters is missing from the map; value() then gives an empty list
        // and the text begins with "() ".
        m.procedures[name] = QLatin1Char('(') + procParams.value(name).join(QLatin1String(", ")) + QStringLiteral(") ")
            + normalisedSource(d.value(r, 1));
    }
    const QMap<QString, QStringList> funcArgs = readParameters(conn, true);
    d = conn.query(QStringLiteral(
        "SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL"));
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString name = trimmed(d.value(r, 0));
        m.functions[name] = QLatin1Char('(') + funcArgs.value(name).join(QLatin1String(", ")) + QStringLiteral(") ")
            + normalisedSource(d.value(r, 1));
    }
    d = conn.query(QStringLiteral(
        "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
        "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // The trigger type stays the catalogue's number. It is read as 64 bits because the event mask
    // of a DDL trigger can need more than 32.
    for (int r = 0; r < d.rowCount(); ++r)
        m.triggers[trimmed(d.value(r, 0))] = QStringLiteral("ON %1 TYPE %2 POSITION %3%4 ")
                                                 .arg(trimmed(d.value(r, 1)))
                                                 .arg(d.value(r, 2).toLongLong())
                                                 .arg(d.value(r, 3).toInt())
                                                 .arg(d.value(r, 4).toInt() ? QStringLiteral(" INACTIVE") : QString())
            + normalisedSource(d.value(r, 5));
    d = conn.query(QStringLiteral(
        "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    for (int r = 0; r < d.rowCount(); ++r)
        m.exceptions[trimmed(d.value(r, 0))] = d.value(r, 1).toString();
}

void readGenerators(fb::Connection &conn, SchemaMetadata &m)
{
    const fb::DataSet d = conn.query(QStringLiteral(
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // GEN_ID with a step of 0 returns the current value without advancing the generator. Each
    // generator takes a query of its own because its name is part of the statement.
    for (int r = 0; r < d.rowCount(); ++r) {
        const QString name = trimmed(d.value(r, 0));
        // the name comes from the catalogue; quoted as an identifier
        const fb::DataSet v = conn.query(
            QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        m.generators[name] = v.value(0, 0).toLongLong();
    }
}

} // namespace

// An expression index gives "ON T ASCENDING COMPUTED BY ...", a plain one "ON T UNIQUE ASCENDING
// (A, B)". The inactive flag is not part of the text; lines() adds it.
QString IndexInfo::definition() const
{
    QString text = QStringLiteral("ON ") + table + (unique ? QStringLiteral(" UNIQUE") : QString())
        + (descending ? QStringLiteral(" DESCENDING") : QStringLiteral(" ASCENDING"));
    if (!expression.isEmpty())
        text += QStringLiteral(" COMPUTED BY ") + expression;
    else
        text += QStringLiteral(" (") + segments.join(QLatin1String(", ")) + QLatin1Char(')');
    return text;
}

SchemaMetadata readMetadata(fb::Connection &conn)
{
    SchemaMetadata m;
    readColumns(conn, m);
    readIndexes(conn, m);
    // Has to follow readIndexes, whose segments it copies into the constraint texts; run earlier,
    // it would list empty brackets.
    readConstraints(conn, m);
    readCode(conn, m);
    readGenerators(conn, m);
    return m;
}

// The generator values move on as the database is used; leaving them out lets two databases of the
// same schema be compared whatever their content.
QStringList SchemaMetadata::lines(bool withGeneratorValues) const
{
    QStringList out;
    for (auto t = tables.cbegin(); t != tables.cend(); ++t) {
        out << QStringLiteral("TABLE ") + t.key();
        for (auto c = t->cbegin(); c != t->cend(); ++c) {
            // The multi-argument arg() fills all markers in one pass, so a "%1" inside a name is
            // not taken for a marker.
            QString line = QStringLiteral("COLUMN %1.%2 %3").arg(t.key(), c.key(), c->type);
            if (!c->computedSource.isEmpty())
                line += QStringLiteral(" COMPUTED BY ") + oneLine(c->computedSource);
            // Firebird stores the default together with its DEFAULT keyword, so none is added.
            if (!c->defaultSource.isEmpty())
                line += QLatin1Char(' ') + c->defaultSource;
            if (c->notNull)
                line += QStringLiteral(" NOT NULL");
            out << line;
        }
    }
    for (auto v = views.cbegin(); v != views.cend(); ++v)
        out << QStringLiteral("VIEW %1 %2").arg(v.key(), oneLine(*v));
    for (auto i = indexes.cbegin(); i != indexes.cend(); ++i) {
        // constraint indexes of a name the engine chose are listed with their constraint
        if (i.key().startsWith(QLatin1String("RDB$")))
            continue;
        out << QStringLiteral("INDEX %1 %2%3").arg(i.key(), i->definition(), i->inactive ? QStringLiteral(" INACTIVE") : QString());
    }
    for (auto c = constraints.cbegin(); c != constraints.cend(); ++c)
        out << QStringLiteral("CONSTRAINT %1 %2").arg(c.key(), *c);
    for (auto g = generators.cbegin(); g != generators.cend(); ++g)
        out << (withGeneratorValues ? QStringLiteral("GENERATOR %1 = %2").arg(g.key()).arg(*g)
                                    : QStringLiteral("GENERATOR ") + g.key());
    for (auto e = exceptions.cbegin(); e != exceptions.cend(); ++e)
        out << QStringLiteral("EXCEPTION %1 %2").arg(e.key(), oneLine(*e));
    for (auto p = procedures.cbegin(); p != procedures.cend(); ++p)
        out << QStringLiteral("PROCEDURE %1 %2").arg(p.key(), oneLine(*p));
    for (auto f = functions.cbegin(); f != functions.cend(); ++f)
        out << QStringLiteral("FUNCTION %1 %2").arg(f.key(), oneLine(*f));
    for (auto t = triggers.cbegin(); t != triggers.cend(); ++t)
        out << QStringLiteral("TRIGGER %1 %2").arg(t.key(), oneLine(*t));
    return out;
}

QStringList metadataDifferences(const QStringList &a, const QStringList &b)
{
    // Lines are matched as whole strings, whatever their position. A changed column therefore
    // shows twice, its old text under "- " and its new one under "+ "; equal listings give an
    // empty list. The lists, not the sets, are walked so that the output keeps their order.
    const QSet<QString> inA(a.cbegin(), a.cend()), inB(b.cbegin(), b.cend());
    QStringList out;
    for (const QString &l : a)
        if (!inB.contains(l))
            out << QStringLiteral("- ") + l;
    for (const QString &l : b)
        if (!inA.contains(l))
            out << QStringLiteral("+ ") + l;
    return out;
}

} // namespace clinicdb
