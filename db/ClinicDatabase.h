#pragma once
// Creates a clinic database from the scripts built into the program: the schema files in
// name order, then the procedures, then the seed rows.

#include "data/fb/FbConnection.h"

#include <QStringList>
#include <functional>

namespace clinicdb {

// The script resources in load order.
QStringList scriptOrder();

// Creates and fills a new database. Refuses an existing embedded file. A failure removes the
// half-made embedded file so a later attempt can start clean. Throws fb::Error.
void createClinicDatabase(const fb::ConnectParams &params,
                          const std::function<void(const QString &)> &log = {});

} // namespace clinicdb
