// The business rules row and the rights catalogue.
#include "UMainDataModule_Rules.h"
#include "core/UIniCfgDataModule.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule.h"

namespace {
constexpr int KeyBackground = 10;
constexpr int KeyShowPreview = 30;
constexpr int KeyShowPrinterChooser = 31;
constexpr int KeyDefaultStockMode = 32;
constexpr int Key3DNavigation = 33;
} // namespace

void TMyDataModule::DuXieGuiZeCanShuPeiZhi(const TmyUserSecurityData &usd, bool bRead,
                                           TmyUserSecurityData::_TXiTongGuiZeCanShuRecord &_rec)
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (bRead) {
        const fb::DataSet ds = Query(QStringLiteral(
            "SELECT LIUSHUISN, QIYONGQUANXIANKONGZHI, TS_CHEXIAOSHOUFEIDAN, TS_CHEXIAOCHUKUDAN, TS_CHEXIAORUKUDAN, "
            "TS_CHEXIAOPANDIAN, TS_CHEXIAOMENZHENRIZHISHENQIAN, CAOYAOCHUFANG_HANGSHULIANG, "
            "CAOYAOCHUFANG_DUIQIHANZISHU, JIGOUDIZHI, JIGOUDIANHUA, JIGOUZHIYEXUKEZHENGHAOMA, JIGOUXINYONGDAIMA, "
            "CHUFANGJIEWEITISHIKONGBAI, CAOYAOCHUFANG_BAIFANGWEIZHI, DANYAOCHUFANG_BAIFANGWEIZHI, JIGOUMINGCHENG, "
            "CHUFANGSHIYONGBIEMING, ZUYAOCHUFANG_XINPAIBAN, DAYIN_DANWEI_KUOHAO FROM G_AC01 "
            "ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
        // an empty rules table reads as empty texts, zero limits and switches off
        auto v = [&](const char *f) { return ds.isEmpty() ? TValue() : ds.tvalue(0, QString::fromLatin1(f)); };
        _rec.GLO_QIYONGQUANXIANKONGZHI = v("QIYONGQUANXIANKONGZHI").asBoolean();
        _rec.GLO_JIGOUDIZHI = v("JIGOUDIZHI").asString().trimmed();
        _rec.GLO_JIGOUDIANHUA = v("JIGOUDIANHUA").asString().trimmed();
        _rec.GLO_JIGOUXINYONGDAIMA = v("JIGOUXINYONGDAIMA").asString().trimmed();
        _rec.GLO_JIGOUZHIYEXUKEZHENGHAOMA = v("JIGOUZHIYEXUKEZHENGHAOMA").asString().trimmed();
        _rec.GLO_TS_CHEXIAOSHOUFEIDAN = v("TS_CHEXIAOSHOUFEIDAN").asInteger();
        _rec.GLO_TS_CHEXIAOCHUKUDAN = v("TS_CHEXIAOCHUKUDAN").asInteger();
        _rec.GLO_TS_CHEXIAORUKUDAN = v("TS_CHEXIAORUKUDAN").asInteger();
        _rec.GLO_TS_CHEXIAOPANDIAN = v("TS_CHEXIAOPANDIAN").asInteger();
        _rec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = v("TS_CHEXIAOMENZHENRIZHISHENQIAN").asInteger();
        _rec.GLO_CAOYAOCHUFANG_HANGSHULIANG = v("CAOYAOCHUFANG_HANGSHULIANG").asInteger();
        _rec.GLO_CAOYAOCHUFANG_DUIQIHANZISHU = v("CAOYAOCHUFANG_DUIQIHANZISHU").asInteger();
        _rec.GLO_CAOYAOCHUFANG_BAIFANGWEIZHI = v("CAOYAOCHUFANG_BAIFANGWEIZHI").asBoolean();
        _rec.GLO_DANYAOCHUFANG_BAIFANGWEIZHI = v("DANYAOCHUFANG_BAIFANGWEIZHI").asBoolean();
        _rec.GLO_CHUFANGJIEWEITISHIKONGBAI = v("CHUFANGJIEWEITISHIKONGBAI").asBoolean();
        _rec.GLO_CHUFANGSHIYONGBIEMING = v("CHUFANGSHIYONGBIEMING").asBoolean();
        _rec.GLO_ZUYAOCHUFANG_XINPAIBAN = v("ZUYAOCHUFANG_XINPAIBAN").asBoolean();
        const QString brackets = v("DAYIN_DANWEI_KUOHAO").asString().trimmed();
        _rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO = brackets.size() < 2 ? QString() : brackets.mid(0, 1);
        _rec.GLO_DAYIN_DANWEI_KUOHAO_YOU = brackets.size() < 2 ? QString() : brackets.mid(1, 1);
        if (ini) {
            _rec.LOCAL_BEIJINGTUPIANLUJING = ini->ReadParamEntryString(KeyBackground).asString();
            _rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = ini->ReadParamEntryInteger(KeyShowPreview).asInteger() == 0;
            _rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE =
                ini->ReadParamEntryInteger(KeyShowPrinterChooser).asInteger() == 0;
            _rec.LOCAL_ZHUJIEMIAN3DDAOHANG = ini->ReadParamEntryInteger(Key3DNavigation).asInteger() == 0;
            _rec.LOCAL_ShouFeiDanMoRenChuKuFangShi = ini->ReadParamEntryString(KeyDefaultStockMode).asString();
        }
        return;
    }

    // The institution name stays what the rules row holds: it is the clinic's own setting,
    // edited with the rules, not a value of the program.
    QString error;
    const bool ok = RunOperation(
        [&] {
            // the rules hold the rights switch itself: nobody without the right turns it off
            RequireRight(usd, Right::BusinessRules);
            ExpectRows(
                Execute(QStringLiteral(
                            "UPDATE G_AC01 SET R_LASTMODIFYTIME = FUN_NOW(), QIYONGQUANXIANKONGZHI = :QY, "
                            "TS_CHEXIAOSHOUFEIDAN = :T1, TS_CHEXIAOCHUKUDAN = :T2, TS_CHEXIAORUKUDAN = :T3, "
                            "TS_CHEXIAOPANDIAN = :T4, TS_CHEXIAOMENZHENRIZHISHENQIAN = :T5, "
                            "CAOYAOCHUFANG_HANGSHULIANG = :HS, CAOYAOCHUFANG_DUIQIHANZISHU = :DQ, JIGOUDIZHI = :DZ, "
                            "JIGOUDIANHUA = :DH, JIGOUZHIYEXUKEZHENGHAOMA = :XK, JIGOUXINYONGDAIMA = :XY, "
                            "CHUFANGJIEWEITISHIKONGBAI = :JW, CAOYAOCHUFANG_BAIFANGWEIZHI = :CB, "
                            "DANYAOCHUFANG_BAIFANGWEIZHI = :DB, CHUFANGSHIYONGBIEMING = :BM, "
                            "ZUYAOCHUFANG_XINPAIBAN = :XP, DAYIN_DANWEI_KUOHAO = :KH "
                            "WHERE LIUSHUISN = (SELECT MIN(LIUSHUISN) FROM G_AC01)"),
                        {{"QY", _rec.GLO_QIYONGQUANXIANKONGZHI},
                         {"T1", _rec.GLO_TS_CHEXIAOSHOUFEIDAN},
                         {"T2", _rec.GLO_TS_CHEXIAOCHUKUDAN},
                         {"T3", _rec.GLO_TS_CHEXIAORUKUDAN},
                         {"T4", _rec.GLO_TS_CHEXIAOPANDIAN},
                         {"T5", _rec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN},
                         {"HS", _rec.GLO_CAOYAOCHUFANG_HANGSHULIANG},
                         {"DQ", _rec.GLO_CAOYAOCHUFANG_DUIQIHANZISHU},
                         {"DZ", _rec.GLO_JIGOUDIZHI},
                         {"DH", _rec.GLO_JIGOUDIANHUA},
                         {"XK", _rec.GLO_JIGOUZHIYEXUKEZHENGHAOMA},
                         {"XY", _rec.GLO_JIGOUXINYONGDAIMA},
                         {"JW", _rec.GLO_CHUFANGJIEWEITISHIKONGBAI},
                         {"CB", _rec.GLO_CAOYAOCHUFANG_BAIFANGWEIZHI},
                         {"DB", _rec.GLO_DANYAOCHUFANG_BAIFANGWEIZHI},
                         {"BM", _rec.GLO_CHUFANGSHIYONGBIEMING},
                         {"XP", _rec.GLO_ZUYAOCHUFANG_XINPAIBAN},
                         {"KH", (_rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO + _rec.GLO_DAYIN_DANWEI_KUOHAO_YOU).trimmed()}}),
                1);
        },
        &error);
    if (!ok)
        throw std::runtime_error(error.toStdString());
    if (ini) {
        ini->WriteParamEntryString(KeyBackground, _rec.LOCAL_BEIJINGTUPIANLUJING);
        ini->WriteParamEntryString(KeyDefaultStockMode, _rec.LOCAL_ShouFeiDanMoRenChuKuFangShi);
        ini->WriteParamEntryInteger(KeyShowPreview, _rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN ? 0 : 1);
        ini->WriteParamEntryInteger(KeyShowPrinterChooser, _rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE ? 0 : 1);
        ini->WriteParamEntryInteger(Key3DNavigation, _rec.LOCAL_ZHUJIEMIAN3DDAOHANG ? 0 : 1);
    }
}

void TMyDataModule::UpdateSystemRights()
{
    RunOperation([&] {
        Execute(QStringLiteral("DELETE FROM G_AC03_A1"));
        fb::Statement &ins = Command(QStringLiteral(
            "INSERT INTO G_AC03_A1 (QUANXIANSN, QUANXIANMINGCHENG, XIANSHISHUNXU, R_GUID, R_LASTMODIFYTIME) "
            "VALUES (:QUANXIANSN, :QUANXIANMINGCHENG, :XIANSHISHUNXU, FUN_GENUUID_D(), FUN_NOW())"));
        for (const TQuanXianMuLuXiang &r : QuanXianMuLu()) {
            ins.setParam(QStringLiteral("QUANXIANSN"), r.QUANXIANSN);
            ins.setParam(QStringLiteral("QUANXIANMINGCHENG"), r.QUANXIANMINGCHENG);
            ins.setParam(QStringLiteral("XIANSHISHUNXU"), r.QUANXIANSN);
            ins.execute();
        }
    });
}

bool TMyDataModule::QuanXian_BianGeng(const TmyUserSecurityData &usd, qint64 usersn, int quanxiansn, bool shifoushouquan)
{
    return RunOperation([&] {
        RequireRight(usd, Right::Operators);
        ExpectRows(Execute(QStringLiteral("UPDATE G_AC03_A2 SET SHIFOUSHOUQUAN = :NEWVALUE, R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE USERSN = :USERSN AND QUANXIANSN = :QUANXIANSN "
                                          "AND SHIFOUSHOUQUAN = :OLDVALUE"),
                           {{"NEWVALUE", shifoushouquan},
                            {"USERSN", usersn},
                            {"QUANXIANSN", quanxiansn},
                            {"OLDVALUE", !shifoushouquan}}),
                   1);
    });
}

bool SaveRulesPicture(TMyDataModule &dm, const TmyUserSecurityData &usd, TRulesPicture which,
                               const QByteArray *picture)
{
    // the column comes from this fixed list only
    static const char *const columns[] = {"FUWUERWEIMA", "SHOUKUANERWEIMA_WEIXIN", "SHOUKUANERWEIMA_ZHIFUBAO",
                                          "SHOUKUANERWEIMA_QITA"};
    const int i = int(which);
    if (i < 0 || i >= int(std::size(columns)))
        return false;
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::BusinessRules);
        const QVariant blob = picture && !picture->isEmpty() ? QVariant(*picture) : QVariant();
        dm.Execute(QStringLiteral("UPDATE G_AC01_A1 SET R_LASTMODIFYTIME = FUN_NOW(), %1 = :BLOB")
                       .arg(QLatin1String(columns[i])),
                   {{QStringLiteral("BLOB"), blob}});
    });
}
