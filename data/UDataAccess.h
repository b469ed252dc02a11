#pragma once
// The data module's few general reads, for a window or a query that needs nothing else of it:
// declared without the data module's header, which changes with every new operation, so such a
// unit is not compiled again each time one is added. Each does what the member of the same name
// does (UMainDataModule.h).

#include "core/TValue.h"
#include "data/fb/FbConnection.h"

#include <QDateTime>
#include <QString>
#include <exception>

class TMyDataModule;

namespace dataaccess {
// TMyDataModule::Query
fb::DataSet query(TMyDataModule &dm, const QString &sql, const fb::Params &params = {});
// TMyDataModule::DBExecProc_GetDBServerDateTime
QDateTime serverNow(TMyDataModule &dm);
// TMyDataModule::DBExecProc_LookupSingleton
TValue lookupSingleton(TMyDataModule &dm, const QString &sql, const QString &type, const fb::Params &params = {});
// TMyDataModule::LastErrorText and FailureMessage
QString lastErrorText(const TMyDataModule &dm);
QString failureMessage(const TMyDataModule &dm);
// TMyDataModule::UserErrorText
QString userErrorText(const std::exception &e);
} // namespace dataaccess
