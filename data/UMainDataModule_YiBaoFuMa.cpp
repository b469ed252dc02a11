/*
 * Flags every matching in the list inside one RunOperation, so a refused right or a failed update
 * makes the call return false and leaves the matchings unmarked.
 */
#include "UMainDataModule_YiBaoFuMa.h"

#include "data/UMainDataModule.h"

bool SanDaMulu_YiBaoFuMaBiaoJiShangChuan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QList<qint64> &mlsns)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceCodeMatching);
        for (const qint64 mlsn : mlsns)
            dm.Execute(QStringLiteral("UPDATE G_3MMX_A3 SET YBJK_FUMA_SHIFOUSHANGCHUAN = TRUE, "
                                      "R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"),
                       {{QStringLiteral("MLSN"), mlsn}});
    });
}
