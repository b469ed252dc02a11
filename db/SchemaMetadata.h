#pragma once
// The metadata of a clinic database read from its system tables, in one normalised form: what
// an upgrade compares a database with, and what `clinicdb metadata` prints. Columns are
// compared by type, default and nullability (not by position: a column an upgrade adds comes
// last); procedures, functions, triggers and views by their source text.

#include "data/fb/FbConnection.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace clinicdb {

struct ColumnInfo {
    QString type;     // "VARCHAR(50) CHARACTER SET UTF8", "NUMERIC(18,2)", "BLOB SUB_TYPE TEXT ..."
    QString defaultSource; // "DEFAULT 0" as written, or empty
    bool notNull = false;
    QString computedSource; // COMPUTED BY columns
};

struct IndexInfo {
    QString table;
    bool unique = false;
    bool descending = false;
    bool inactive = false;
    QStringList segments;
    QString expression; // COMPUTED BY indexes
    // The definition without the name and the state, for comparing two databases.
    QString definition() const;
};

struct SchemaMetadata {
    QMap<QString, QMap<QString, ColumnInfo>> tables; // table -> column -> info
    QMap<QString, QString> views;                     // view -> source
    QMap<QString, IndexInfo> indexes;                 // user indexes, constraint indexes included
    QMap<QString, QString> constraints;               // name -> "PRIMARY KEY ON T (A, B)" ...
    QSet<QString> constraintIndexes;                  // the indexes the constraints own
    QMap<QString, qint64> generators;                 // name -> current value
    QMap<QString, QString> exceptions;                // name -> message
    QMap<QString, QString> procedures;                // name -> parameters and source
    QMap<QString, QString> functions;                 // name -> arguments and source
    QMap<QString, QString> triggers;                  // name -> table, kind, position, state, source

    // One line per object, sorted; generator values only with `withGeneratorValues`.
    QStringList lines(bool withGeneratorValues = false) const;
};

SchemaMetadata readMetadata(fb::Connection &conn);

// The lines of `a` missing from `b` prefixed "- ", those of `b` missing from `a` "+ ".
QStringList metadataDifferences(const QStringList &a, const QStringList &b);

} // namespace clinicdb
