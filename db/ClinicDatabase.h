#pragma once
// Creates a clinic database from the scripts built into the program: the schema files in
// name order, then the procedures, then the seed rows; the database is then of the program's
// schema revision (SchemaUpgrade.h).

#include "data/fb/FbConnection.h"

#include <QStringList>
#include <functional>

namespace clinicdb {

// The script resources in load order.
QStringList scriptOrder();

// Creates and fills a new database. Refuses an existing embedded file. A failure removes the
// half-made embedded file so a later attempt can start clean. Throws fb::Error.
// `jigoumingcheng`, when not blank, is the clinic's own name: the institution name of the
// installation, which the program shows and prints but never edits (at most 100 characters).
void createClinicDatabase(const fb::ConnectParams &params,
                          const std::function<void(const QString &)> &log = {},
                          const QString &jigoumingcheng = QString());
// Writes the clinic's name (trimmed) into the rules row; a blank name leaves the row alone.
// Throws fb::Error, also for a name longer than 100 characters.
void setJiGouMingCheng(fb::Connection &conn, const QString &jigoumingcheng);
// The installer's correction of an installed database's name: writes it (trimmed, not blank,
// at most 100 characters) in one transaction and returns the name it had. Throws fb::Error.
QString renameClinic(fb::Connection &conn, const QString &jigoumingcheng);

} // namespace clinicdb
