#pragma once
// Record exchanged with the save of a public-health report form (infectious-disease card,
// adverse drug reaction report): one wide row of the form's table.

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

struct _GongWeiBaoGaoRec {
    // The stored row the form shows: key -1 (and an empty GUID, an invalid version) for a report
    // not stored yet. A successful save sets all three to the row as written.
    qint64 LIUSHUISN = -1;
    QString R_GUID;
    QDateTime R_LASTMODIFYTIME;
    // Every other column of the row with its bound value (NULL as an invalid QVariant), in the
    // order of the table; names come from the program's own column tables.
    QVector<QPair<QString, QVariant>> ZiDuan;
};
