/*
 * Deletes the other connections' rows from Firebird's MON$ATTACHMENTS, which disconnects them, and
 * spares system attachments and the connection in use.
 */
#include "UMainDataModule_BeiFen.h"

#include "data/UMainDataModule.h"

bool DropOtherAttachments(TMyDataModule &dm, const TmyUserSecurityData &usd)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::Backup);
        dm.Execute(QStringLiteral(
            "DELETE FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG <> 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    });
}
