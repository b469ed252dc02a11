// The clinic-wide switch of the AI assistant (a column of the business rules row).
#include "UMainDataModule.h"

namespace {
}

bool TMyDataModule::RenGongZhiNeng_ShiFouQiYong()
{
    try {
        const fb::DataSet ds =
            Query(QStringLiteral("SELECT AI_QIYONG FROM G_AC01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
        return !ds.isEmpty() && ds.tvalue(0, QStringLiteral("AI_QIYONG")).asBoolean();
    } catch (const std::exception &) {
        return false; // unreadable counts as off: nothing leaves the clinic by mistake
    }
}

bool TMyDataModule::RenGongZhiNeng_SheZhiQiYong(const TmyUserSecurityData &usd, bool qiyong)
{
    return RunOperation([&] {
        RequireRight(usd, Right::AiSettings);
        ExpectRows(Execute(QStringLiteral("UPDATE G_AC01 SET AI_QIYONG = :QY, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE LIUSHUISN = (SELECT MIN(LIUSHUISN) FROM G_AC01)"),
                           {{"QY", qiyong}}),
                   1);
    });
}
