#pragma once
// Every write operation of the data layer (and of insurance/ and tools/ where they write) with
// the rights it checks inside. A test walks the table with and without each right, and fails
// on a write operation the table does not list.

#include <QVector>

struct TWriteRight {
    const char *operation; // as named in the code: TMyDataModule's members bare, others qualified
    QVector<int> rights;   // one per path the operation serves; empty: no right by design
    const char *note;      // why no right, or how the rights split between paths
    bool checked;          // false: only the window asks for the right yet (the note says why)
};

const QVector<TWriteRight> &WriteRights();
