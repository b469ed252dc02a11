/*
 * Prints one stored charge bill, or opens its template for design, from three in-memory tables.
 * DaYinShuJu reads the bill head first and stops if there is none; then it rebuilds the tables,
 * fills row 0 of FR_MT_A and hands the same key to three helpers that run their own queries.
 * TianXiaoJi writes into that same row 0, so the row has to exist before it is called, while
 * TianDaLeiBie and TianMingXi append rows to FR_MT_B and FR_MT_C. The field lists at the top feed
 * the table columns as well as the aliases bound for templates, which keeps the two in step.
 * YunXingDaYin comes last, once the tables are complete.
 */
#include "UFrame_PRN_ShouFeiDan.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

namespace {

// The bill head, in the alias order templates rely on.
const QVector<TFrame_PRN::TZiDuan> &touZiDuan()
{
    // An entry holds the column name, type, width and an alias text of the form NAME=caption. The
    // part before the equals sign repeats the column name, so a rename has to change both, along
    // with the matching insert or setValue further down.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"JIGOUMINGCHENG", F::String, 50, "JIGOUMINGCHENG=机构名称"},
        {"JIGOUDIANHUA", F::String, 50, "JIGOUDIANHUA=机构电话"},
        {"JIGOUDIZHI", F::String, 50, "JIGOUDIZHI=机构地址"},
        {"JIGOUERWEIMA_FUWU", F::Blob, 0, "JIGOUERWEIMA_FUWU=机构咨询服务二维码图片"},
        {"BINGRENXINGMING", F::String, 20, "BINGRENXINGMING=病人姓名"},
        {"BINGRENXINGBIE", F::String, 10, "BINGRENXINGBIE=病人性别"},
        {"BINGRENNIANLING", F::String, 20, "BINGRENNIANLING=病人年龄"},
        {"BINGRENBIANHAO", F::BigInt, 0, "BINGRENBIANHAO=病人编号"},
        {"BM1", F::String, 50, "BM1=自定码1"},
        {"BM2", F::String, 50, "BM2=自定码2"},
        {"SANFANG_FUKUANFANGSSHI", F::String, 20, "SANFANG_FUKUANFANGSSHI=第三方付款方式"},
        {"SANFANG_JINE", F::Decimal, 0, "SANFANG_JINE=第三方付款金额"},
        {"GEREN_FUKUANFANGSHI", F::String, 20, "GEREN_FUKUANFANGSHI=个人付款方式"},
        {"GEREN_JINE", F::Decimal, 0, "GEREN_JINE=个人付款金额"},
        {"ZONGJINE_XIAOXIE", F::Decimal, 0, "ZONGJINE_XIAOXIE=总金额_小写"},
        {"ZONGJINE_DAXIE", F::String, 50, "ZONGJINE_DAXIE=总金额_大写"},
        {"SHEBAOKAHAO", F::String, 50, "SHEBAOKAHAO=社保卡号"},
        {"SHOUFEIRIQI", F::String, 20, "SHOUFEIRIQI=收费日期"},
        {"SHOUFEIYUANXINGMING", F::String, 20, "SHOUFEIYUANXINGMING=收费员"},
        {"YISHENGXINGMING", F::String, 20, "YISHENGXINGMING=开单医生"},
        {"KESHIMINGCHENG", F::String, 20, "KESHIMINGCHENG=开单科室"},
        {"SHOUFEIDANJUHAO", F::BigInt, 0, "SHOUFEIDANJUHAO=收费单据号"},
        {"DAYINRIQI", F::Timestamp, 0, "DAYINRIQI=打印日期"},
        {"YaoPinJiYaoXiaoJi", F::Decimal, 0, "YaoPinJiYaoXiaoJi=基药药品小计"},
        {"YaoPinFeiJiYaoXiaoJi", F::Decimal, 0, "YaoPinFeiJiYaoXiaoJi=非基药药品小计"},
        {"YiBaoJiaLeiXiaoJi", F::Decimal, 0, "YiBaoJiaLeiXiaoJi=医保甲类小计"},
        {"YiBaoYiLeiXiaoJi", F::Decimal, 0, "YiBaoYiLeiXiaoJi=医保乙类小计"},
        {"YiBaoFeiJiaYiLeiXiaoJi", F::Decimal, 0, "YiBaoFeiJiaYiLeiXiaoJi=医保非甲乙类小计"},
        {"JIGOUERWEIMA_WEIXINZHIFU", F::Blob, 0, "JIGOUERWEIMA_WEIXINZHIFU=微信支付二维码图片"},
        {"JIGOUERWEIMA_ZHIFUBAOZHIFU", F::Blob, 0, "JIGOUERWEIMA_ZHIFUBAOZHIFU=支付宝支付二维码图片"},
        {"JIGOUERWEIMA_QITAZHIFU", F::Blob, 0, "JIGOUERWEIMA_QITAZHIFU=其他支付二维码图片"},
        {"CARD_HYK", F::String, 100, "CARD_HYK=病人会员卡号"},
        {"MINZU", F::String, 10, "MINZU=病人民族"},
        {"LXDZ_TXDZ", F::String, 100, "LXDZ_TXDZ=病人通讯地址"},
        {"LXDH", F::String, 50, "LXDH=病人联系电话"},
        {"AAC002", F::String, 50, "AAC002=病人身份证号"},
    };
    return fields;
}

// Both names equal the column aliases of kDaLeiBieSql, so TianDaLeiBie can read a result row by
// this list without mapping names.
const QVector<TFrame_PRN::TZiDuan> &daLeiBieZiDuan()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"LB_3MDLB", F::String, 50, "LB_3MDLB=大类别名称"},
        {"LB_3MDLB_XJ_K2", F::Decimal, 0, "LB_3MDLB_XJ_K2=大类别小计"},
    };
    return fields;
}

// The names are those of the columns kMingXiSql returns. YPSFJY is a text column here although the
// query yields a flag, because TianMingXi replaces the flag by a word before it stores the row.
const QVector<TFrame_PRN::TZiDuan> &mingXiZiDuan()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"LB_3MDLB", F::String, 50, "LB_3MDLB=大类别名称"},
        {"LBMC", F::String, 50, "LBMC=小类别名称"},
        {"MLSN", F::BigInt, 0, "MLSN=目录ID"},
        {"MC", F::String, 100, "MC=明细项目名称"},
        {"GG", F::String, 50, "GG=规格"},
        {"DW", F::String, 50, "DW=单位"},
        {"SL", F::BigInt, 0, "SL=数量"},
        {"DJ_K2", F::Decimal, 0, "DJ_K2=单价"},
        {"XJ_K2", F::Decimal, 0, "XJ_K2=明细项目小计"},
        {"YPSFJY", F::String, 10, "YPSFJY=药品基药标志"},
        {"YBLB", F::String, 10, "YBLB=医保类别"},
        {"SCDWDZ", F::String, 50, "SCDWDZ=生产单位地址"},
        {"JX", F::String, 50, "JX=剂型"},
        {"YBJKBM", F::String, 255, "YBJKBM=医保目录编码"},
    };
    return fields;
}

// The name, sex and payment fields are those stored on the bill: a counter sale may name a
// person who is no registered patient.
const char *const kTouSql =
    "SELECT A.XM, A.XB, A.SHOUFEISHIJIAN, A.BINGRENSN, A.FUKUAN_A1, A.FUKUAN_A2, "
    "COALESCE(A.XJ_A1K2, 0) AS XJ_A1K2, COALESCE(A.XJ_A2K2, 0) AS XJ_A2K2, "
    "COALESCE(A.XJ_A1K2, 0) + COALESCE(A.XJ_A2K2, 0) AS ZJE, B.CSRQ, B.CARD_SBK, B.CARD_HYK, B.BM1, B.BM2, "
    "B.MINZU, B.LXDZ_TXDZ, B.LXDH, B.AAC002, C.USERNAME AS YISHENGXINGMING, E.USERNAME AS SHOUFEIYUANXINGMING, "
    "D.DEPTNAME FROM G_AE23_A1 A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
    "LEFT JOIN G_AE01_A1 C ON A.YISHENGSN = C.USERSN LEFT JOIN G_AE01_A1 E ON A.SHOUFEIYUANSN = E.USERSN "
    "LEFT JOIN G_AE02_A1 D ON A.KESHISN = D.DEPTSN WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO";

// Drug subtotals count lines whose catalogue item is a drug (a line whose item is gone counts
// in neither). Every line counts in exactly one insurance subtotal: a line without a class
// counts as neither class A nor B, so the three add up to the lines' sum.
const char *const kXiaoJiSql =
    "SELECT "
    "COALESCE(SUM(CASE WHEN M.LB_3MDLB IN ('西药', '草药', '成药') AND A.YPSFJY THEN A.SL * A.DJ_K2 END), 0) AS S1, "
    "COALESCE(SUM(CASE WHEN M.LB_3MDLB IN ('西药', '草药', '成药') AND A.YPSFJY IS NOT TRUE "
    "THEN A.SL * A.DJ_K2 END), 0) AS S2, "
    "COALESCE(SUM(CASE WHEN A.YBLB = '甲类' THEN A.SL * A.DJ_K2 END), 0) AS S3, "
    "COALESCE(SUM(CASE WHEN A.YBLB = '乙类' THEN A.SL * A.DJ_K2 END), 0) AS S4, "
    "COALESCE(SUM(CASE WHEN A.YBLB IS NULL OR A.YBLB NOT IN ('甲类', '乙类') THEN A.SL * A.DJ_K2 END), 0) AS S5 "
    "FROM G_AE23_A2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO";

// Lines whose catalogue item is gone form one group with an empty class name.
const char *const kDaLeiBieSql =
    "SELECT COALESCE(TRIM(M.LB_3MDLB), '') AS LB_3MDLB, COALESCE(SUM(A.SL * A.DJ_K2), 0) AS LB_3MDLB_XJ_K2 "
    "FROM G_AE23_A2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO "
    "GROUP BY 1 ORDER BY 1";

// Name, specification, unit and price come from the bill line itself, so a later change in the
// catalogue does not alter a reprint. The left joins keep a line whose catalogue item or small
// class is gone; its joined columns are then null. XJ_K2 is worked out per line: a quantity of 3
// at 2.50 gives 7.50. Ordering by MINGXIJILUSN makes the row order the same on each print.
const char *const kMingXiSql =
    "SELECT M.LB_3MDLB, L.LBMC, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, A.SL * A.DJ_K2 AS XJ_K2, A.YPSFJY, A.YBLB, "
    "M.SCDWDZ, M.JX, M.YBJKBM FROM G_AE23_A2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN "
    "LEFT JOIN G_3MLB L ON L.LBSN = M.LBSN WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO ORDER BY A.MINGXIJILUSN";

// Reads an amount through tvalue as a Decimal. Amounts take this way instead of a floating-point
// conversion because a value such as 0.10 has no exact binary form.
Decimal decimalAt(const fb::DataSet &ds, int row, const QString &name)
{
    return ds.tvalue(row, name).asDecimal();
}

} // namespace

QString TFrame_PRN_ShouFeiDan::DaYinLeiBie() const
{
    return QStringLiteral("门诊收费单");
}

// Passes the alias lists in the order FR_MT_A, FR_MT_B, FR_MT_C, the same pairing ChongJianBiaoGe
// uses for the columns. Swapping two lists in one place only would bind captions to the wrong
// table.
void TFrame_PRN_ShouFeiDan::BangDingShuJuJi()
{
    BangDing(BieMingLieBiao(touZiDuan()), BieMingLieBiao(daLeiBieZiDuan()), BieMingLieBiao(mingXiZiDuan()), true, true);
}

// Printing and designing both call this before they append a row, since the later writes address
// columns by name and need them to be there.
void TFrame_PRN_ShouFeiDan::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, ZiDuanLieBiao(touZiDuan()));
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(daLeiBieZiDuan()));
    ChongJianBiao(FR_MT_C, ZiDuanLieBiao(mingXiZiDuan()));
}

// Builds the head row by reading what it can by name and adding the rest by hand, then lets the
// three helpers complete the tables. The extra values are ignored.
bool TFrame_PRN_ShouFeiDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &)
{
    TMyDataModule &dm = *MyDataModule();
    const fb::Params key{{"SHOUFEIDANJUHAO", dayin_danjuhao}};
    const fb::DataSet head = dataaccess::query(dm, QString::fromUtf8(kTouSql), key);
    // Tested before any table is rebuilt, so an unknown bill number leaves the tables as they
    // were.
    if (head.isEmpty())
        return false;

    ChongJianBiaoGe();
    // Creates row 0, which the institution data, the codes, the head values and the five subtotals
    // are all written to.
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();

    // Columns whose query name equals the table name, such as BM1, LXDH or YISHENGXINGMING, are
    // taken over here and not mentioned again. The inserts below add those named differently, such
    // as XM for BINGRENXINGMING; inserting a key that is already present replaces its value.
    QHash<QString, QVariant> v = DuHang(head, 0, touZiDuan());
    // The patient's age is worked out against this date and not against today, so a reprint years
    // later is based on the same day as the first print.
    const QDateTime shoufei = head.value(0, "SHOUFEISHIJIAN").toDateTime();
    // ZJE is the sum of the two payer shares, a missing share counting as zero: a null XJ_A1K2
    // with 35.50 in XJ_A2K2 gives 35.50. The figures and the capitals below are both made from
    // this one value, so they cannot disagree.
    const Decimal total = decimalAt(head, 0, "ZJE");
    v.insert("BINGRENXINGMING", head.value(0, "XM").toString().trimmed());
    v.insert("BINGRENXINGBIE", head.value(0, "XB").toString().trimmed());
    // without a birth date (or a charge time) there is no age to print, rather than a made-up "0岁"
    v.insert("BINGRENNIANLING",
             TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(head.value(0, "CSRQ").toDate(), shoufei.date()));
    v.insert("BINGRENBIANHAO", head.value(0, "BINGRENSN"));
    v.insert("SANFANG_FUKUANFANGSSHI", head.value(0, "FUKUAN_A1").toString().trimmed());
    v.insert("SANFANG_JINE", QVariant::fromValue(decimalAt(head, 0, "XJ_A1K2")));
    v.insert("GEREN_FUKUANFANGSHI", head.value(0, "FUKUAN_A2").toString().trimmed());
    v.insert("GEREN_JINE", QVariant::fromValue(decimalAt(head, 0, "XJ_A2K2")));
    v.insert("ZONGJINE_XIAOXIE", QVariant::fromValue(total));
    v.insert("ZONGJINE_DAXIE", TzqkFunPack_Text::MoneySmallToBig(total));
    v.insert("SHEBAOKAHAO", head.value(0, "CARD_SBK").toString().trimmed());
    // a bill without a charge time prints an empty date, never the zero date
    v.insert("SHOUFEIRIQI", shoufei.isValid() ? shoufei.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    v.insert("SHOUFEIDANJUHAO", dayin_danjuhao);
    // Takes the print time from serverNow, so it does not depend on the clock of the workstation
    // that prints.
    v.insert("DAYINRIQI", dataaccess::serverNow(dm));
    v.insert("KESHIMINGCHENG", head.value(0, "DEPTNAME").toString().trimmed());
    // The map holds none of the five subtotals; TianXiaoJi sets them on this row afterwards.
    TianZhi(FR_MT_A, 0, touZiDuan(), v);

    TianXiaoJi(key);
    TianDaLeiBie(key);
    TianMingXi(key);
    return YunXingDaYin(usd);
}

// Fills the five subtotal columns of the head row. The query aggregates without GROUP BY, so it
// returns exactly one row even for a bill without lines, and its COALESCE calls turn the empty
// sums into zeros.
void TFrame_PRN_ShouFeiDan::TianXiaoJi(const fb::Params &key)
{
    const fb::DataSet s = dataaccess::query(*MyDataModule(), QString::fromUtf8(kXiaoJiSql), key);
    // The order must follow S1 to S5 in kXiaoJiSql, because the loop pairs them by position: i = 2
    // reads S3 into YiBaoJiaLeiXiaoJi.
    static const char *const names[] = {"YaoPinJiYaoXiaoJi", "YaoPinFeiJiYaoXiaoJi", "YiBaoJiaLeiXiaoJi",
                                        "YiBaoYiLeiXiaoJi", "YiBaoFeiJiaYiLeiXiaoJi"};
    for (int i = 0; i < 5; ++i)
        FR_MT_A.setValue(0, QString::fromLatin1(names[i]),
                         QVariant::fromValue(decimalAt(s, 0, QStringLiteral("S%1").arg(i + 1))));
}

// Adds one row per class group in the order of the query, by class name. A bill without lines
// yields no group and leaves FR_MT_B empty.
void TFrame_PRN_ShouFeiDan::TianDaLeiBie(const fb::Params &key)
{
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), QString::fromUtf8(kDaLeiBieSql), key);
    for (int r = 0; r < ds.rowCount(); ++r) {
        QHash<QString, QVariant> v = DuHang(ds, r, daLeiBieZiDuan());
        // Replaces the value DuHang read by one taken as a Decimal, so the subtotal reaches the
        // table in its exact type.
        v.insert("LB_3MDLB_XJ_K2", QVariant::fromValue(decimalAt(ds, r, "LB_3MDLB_XJ_K2")));
        TianZhi(FR_MT_B, FR_MT_B.appendRow(), daLeiBieZiDuan(), v);
    }
}

// Adds one row per bill line. Price and line amount are read again as Decimals over what DuHang
// delivered, and the flag YPSFJY becomes text.
void TFrame_PRN_ShouFeiDan::TianMingXi(const fb::Params &key)
{
    const fb::DataSet ds = dataaccess::query(*MyDataModule(), QString::fromUtf8(kMingXiSql), key);
    for (int r = 0; r < ds.rowCount(); ++r) {
        QHash<QString, QVariant> v = DuHang(ds, r, mingXiZiDuan());
        v.insert("DJ_K2", QVariant::fromValue(decimalAt(ds, r, "DJ_K2")));
        v.insert("XJ_K2", QVariant::fromValue(decimalAt(ds, r, "XJ_K2")));
        // A null flag converts to false and so prints as 非基药, in line with kXiaoJiSql, where IS
        // NOT TRUE also puts null with false.
        v.insert("YPSFJY", ds.value(r, "YPSFJY").toBool() ? QStringLiteral("基药") : QStringLiteral("非基药"));
        TianZhi(FR_MT_C, FR_MT_C.appendRow(), mingXiZiDuan(), v);
    }
}

// Gives the designer one sample row per table without reading a bill. The -1 values and empty
// texts are placeholders that show up as such in a preview.
bool TFrame_PRN_ShouFeiDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    FR_MT_A.setValue(0, "SHOUFEIDANJUHAO", -1);
    FR_MT_B.appendRow();
    FR_MT_B.setValue(0, "LB_3MDLB", QString());
    FR_MT_B.setValue(0, "LB_3MDLB_XJ_K2", QVariant::fromValue(Decimal()));
    FR_MT_C.appendRow();
    FR_MT_C.setValue(0, "LB_3MDLB", QString());
    FR_MT_C.setValue(0, "MLSN", -1);
    return YunXingSheJi(usd);
}
