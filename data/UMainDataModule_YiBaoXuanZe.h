#pragma once
// The insurance pickers over the downloaded national data, for windows of areas that do not
// link the insurance library (catalogue, log and order writers, charging). The insurance area
// installs them at start-up (RegisterAllModuleWindows); each runs its dialog modally on the
// caller's parameter block and returns the modal result: 1 chosen, 2 cancelled, 0 when no
// dialog is installed (the caller then keeps its own way).

#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"

#include <QString>
#include <functional>

class QWidget;

struct TYiBaoXuanZeLaunchers {
    using Picker = std::function<int(QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps)>;
    // TYiBaoSanDaMuLuXuanZeDlg: val1 national code, val2 generic name, val3 unique record number
    Picker sanDaMuLu;
    // TYiBaoJiBingXuanZeDlg: val1 diagnosis id, val2 name, val3 code, val4 Chinese-medicine disease
    Picker jiBing;
    // TYiBaoZiDianXuanZeDlg (val1 in: the type): val1 label, val2 value, val3 order, val4 validity
    Picker ziDian;
    // TYiBaoMenZhenManTeBingXuanZeDlg: val1 disease code, val2 name, val3 valid flag, val4 area
    Picker manTeBing;

    static TYiBaoXuanZeLaunchers &instance()
    {
        static TYiBaoXuanZeLaunchers launchers;
        return launchers;
    }
    static int run(const Picker &p, QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps)
    {
        return p ? p(owner, usd, ps) : 0;
    }
};

// The diagnosis choosers of the log writer, the order writer and the charging window: the
// insurance diagnosis picker, or the ICD chooser when the program has no insurance pickers.
// 1 with the diagnosis name and code; otherwise the result of the dialog.
inline int XuanZeYiBaoZhenDuan(QWidget *owner, const TmyUserSecurityData *usd, QString &name, QString &code)
{
    TzqkParam ps;
    const TYiBaoXuanZeLaunchers::Picker &jiBing = TYiBaoXuanZeLaunchers::instance().jiBing;
    if (jiBing) {
        const int r = jiBing(owner, usd, ps);
        if (r == 1) {
            name = ps.val2.asString().trimmed();
            code = ps.val3.asString().trimmed();
        }
        return r;
    }
    const int r = TMyDataModule::ShowICDBianMaXuanZeFrm(usd, ps);
    if (r == 1) {
        name = ps.val2.asString().trimmed();
        code = ps.val1.asString().trimmed();
    }
    return r;
}

// The drug, herbal-piece or granule entry of a national code in the downloaded catalogues, for
// filling a new item: columns SHANGPINMING, TONGYONGMING, JIXING, GUIGE, DANWEI, QIYE, PIZHUN.
inline fb::DataSet YiBaoMuLuKeLongXinXi(TMyDataModule &dm, const QString &code)
{
    return dm.Query(
        QStringLiteral(
            "SELECT CAST(F002 AS VARCHAR(200)) AS SHANGPINMING, CAST(F004 AS VARCHAR(200)) AS TONGYONGMING, "
            "CAST(F010 AS VARCHAR(200)) AS JIXING, CAST(F014 AS VARCHAR(200)) AS GUIGE, "
            "CAST(F043 AS VARCHAR(200)) AS DANWEI, CAST(F054 AS VARCHAR(200)) AS QIYE, "
            "CAST(F062 AS VARCHAR(200)) AS PIZHUN FROM G_BA01_B1301 WHERE MED_LIST_CODG = :C1 "
            "UNION ALL SELECT '', CAST(F002 AS VARCHAR(200)), '饮片', '', '克', '', '' FROM G_BA01_B1302 "
            "WHERE MED_LIST_CODG = :C2 "
            "UNION ALL SELECT '', CAST(F003 AS VARCHAR(200)), '颗粒剂', CAST(F006 AS VARCHAR(200)), "
            "CAST(F004 AS VARCHAR(200)), CAST(F009 AS VARCHAR(200)), CAST(F011 AS VARCHAR(200)) "
            "FROM G_BA01_B1320_HUNAN WHERE MED_LIST_CODG = :C3"),
        {{QStringLiteral("C1"), code}, {QStringLiteral("C2"), code}, {QStringLiteral("C3"), code}});
}
