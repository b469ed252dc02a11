/*
 * Forwards each call to the data module passed in and keeps no state of its own, so an exception
 * thrown there reaches the caller unchanged.
 */
#include "data/UDataAccess.h"

#include "data/UMainDataModule.h"

namespace dataaccess {

fb::DataSet query(TMyDataModule &dm, const QString &sql, const fb::Params &params)
{
    return dm.Query(sql, params);
}

QDateTime serverNow(TMyDataModule &dm)
{
    return dm.DBExecProc_GetDBServerDateTime();
}

TValue lookupSingleton(TMyDataModule &dm, const QString &sql, const QString &type, const fb::Params &params)
{
    return dm.DBExecProc_LookupSingleton(sql, type, params);
}

QString lastErrorText(const TMyDataModule &dm)
{
    return dm.LastErrorText();
}

QString failureMessage(const TMyDataModule &dm)
{
    return dm.FailureMessage();
}

// Takes no data module, because the text depends on the exception alone.
QString userErrorText(const std::exception &e)
{
    return TMyDataModule::UserErrorText(e);
}

} // namespace dataaccess
