/*
 * Fills a single row of FR_MT_A from a stored clearing application or a stored reconciliation and
 * passes it to the print engine inherited from TFrame_PRN. ziDuan() is the one field table: the
 * data set structure, the report aliases and the filling of the row all start from it. TianShuJu
 * picks the source by document number, gathers the values in a hash keyed by field name, writes
 * them to row 0 and binds the report. DaYinShuJu prints only after that succeeded, while
 * SheJiDaYinMuBan opens the designer on the same structure with a blank row. ZhuCe has to run
 * before the frame can be requested by its category name, as the gateway method at the end does.
 */
#include "UFrame_PRN_YBJK_QingSuanShenQing.h"

#include "core/UmyUserSecurityData.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

namespace {

const QVector<TFrame_PRN::TZiDuan> &ziDuan()
{
    // A field with a nullptr alias, such as med_sumfee, is still a column of FR_MT_A but is left
    // out of the alias list. The sizes reach TianZhi only, because ziDuanLieBiao() passes on just
    // name and type.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"INSUTYPE", F::String, 50, "INSUTYPE=险种类型"},
        {"MEDFEE_SUMAMT", F::Decimal, 0, "MEDFEE_SUMAMT=医疗费总额"},
        {"CLR_OPTINS", F::String, 50, "CLR_OPTINS=清算经办机构"},
        {"CLR_WAY", F::String, 50, "CLR_WAY=清算方式"},
        {"CLR_TYPE", F::String, 50, "CLR_TYPE=清算类别"},
        {"JIGOUMINGCHENG", F::String, 50, "JIGOUMINGCHENG=机构名称"},
        {"JIGOUDIZHI", F::String, 50, "JIGOUDIZHI=机构地址"},
        {"JIGOUDIANHUA", F::String, 50, "JIGOUDIANHUA=机构电话"},
        {"JIGOU_ERWEIMA_FUWU", F::Blob, 0, "JIGOU_ERWEIMA_FUWU=机构咨询服务二维码图片"},
        {"JIGOU_ERWEIMA_ZHIFUBAO", F::Blob, 0, "JIGOU_ERWEIMA_ZHIFUBAO=支付宝支付二维码图片"},
        {"JIGOU_ERWEIMA_WEIXINZHIFU", F::Blob, 0, "JIGOU_ERWEIMA_WEIXINZHIFU=微信支付二维码图片"},
        {"JIGOU_ERWEIMA_QITAZHIFU", F::Blob, 0, "JIGOU_ERWEIMA_QITAZHIFU=其他支付二维码图片"},
        {"DAYINSHIJIAN", F::Timestamp, 0, "DAYINSHIJIAN=单据打印时间"},
        {"CAOZUOYUANMINGCHENG", F::String, 50, "CAOZUOYUANMINGCHENG=操作员名称"},
        {"fixmedins_name", F::String, 200, "fixmedins_name=定点医药机构名称"},
        {"fixmedins_code", F::String, 50, "fixmedins_code=定点医药机构编号"},
        {"fixmedins_type", F::String, 50, "fixmedins_type=定点医疗服务机构类型"},
        {"hosp_lv", F::String, 50, "hosp_lv=医院等级"},
        {"CLR_YM", F::String, 20, "CLR_YM=清算年月"},
        {"CLR_CNT", F::Integer, 0, "CLR_CNT=清算人次"},
        {"med_sumfee", F::Decimal, 0, nullptr},
        {"fund_appy_sum", F::Decimal, 0, "fund_appy_sum=基金支付总额"},
        {"cash_payamt", F::Decimal, 0, "cash_payamt=个人现金支出"},
        {"acct_pay", F::Decimal, 0, "acct_pay=个人账户支出"},
        {"begndate", F::Date, 0, "begndate=开始日期"},
        {"enddate", F::Date, 0, "enddate=结束日期"},
        {"clr_appy_evt_id", F::String, 200, "clr_appy_evt_id=机构清算申请事件"},
        {"ZONGZHANGDANJUHAO", F::Integer, 0, "ZONGZHANGDANJUHAO=本地对总账单据号"},
    };
    return fields;
}

QStringList bieMing()
{
    QStringList l;
    for (const auto &f : ziDuan())
        if (f.alias)
            l << QString::fromUtf8(f.alias);
    return l;
}

QVector<QPair<QString, fb::FieldType>> ziDuanLieBiao()
{
    QVector<QPair<QString, fb::FieldType>> l;
    for (const auto &f : ziDuan())
        l.append({QString::fromLatin1(f.name), f.type});
    return l;
}

QString label(const char *type, const QVariant &code)
{
    // The dictionary key is the type, a bar and the trimmed code: "clr_type" with " 11 " looks up
    // "clr_type|11". A null code gives "clr_type|".
    return TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|' + code.toString().trimmed());
}

QVariant money(const fb::DataSet &ds, const char *col)
{
    // Reads row 0, so the caller must have ruled out an empty result first. An invalid value is
    // passed on as invalid, which keeps a missing amount distinct from an amount of zero.
    const QVariant v = ds.value(0, QString::fromLatin1(col));
    return v.isValid() ? QVariant::fromValue(TValue::fromVariant(v).asDecimal()) : QVariant();
}

QVariant day(const QVariant &v)
{
    // Cuts off the time of day: 2024-03-31 23:59:59 becomes 2024-03-31. An invalid value stays
    // invalid.
    return v.isValid() ? QVariant(v.toDateTime().date()) : QVariant();
}

} // namespace

void TFrame_PRN_YBJK_QingSuanShenQing::ZhuCe()
{
    // This text has to stay identical to the one in DaYinLeiBie() and the one
    // MenZhen_QingSuanShenQingDanDaYin asks for, since it is the key by which the frame is found.
    ZhuCeDaYinLeiBie(QStringLiteral("医保清算申请单及总对账单"),
                     [](QWidget *owner) -> TFrame_PRN * { return new TFrame_PRN_YBJK_QingSuanShenQing(owner); });
}

QString TFrame_PRN_YBJK_QingSuanShenQing::DaYinLeiBie() const
{
    return QStringLiteral("医保清算申请单及总对账单");
}

void TFrame_PRN_YBJK_QingSuanShenQing::BangDingShuJuJi()
{
    BangDing(bieMing());
}

bool TFrame_PRN_YBJK_QingSuanShenQing::TianShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                                 const QString &clr_appy_evt_id)
{
    TMyDataModule &dm = *MyDataModule();
    fb::DataSet ds;
    // The two queries return different columns, so the same test on dayin_danjuhao is repeated
    // below when they are read. The LEFT JOIN keeps a document whose operator has no row in
    // G_AE01_A1; the operator name then prints empty.
    if (dayin_danjuhao < 1)
        ds = dataaccess::query(dm, QStringLiteral(
                          "SELECT A.MINGXIJILUSN, A.SHENQINGZHESN, A.SHENQINGSHIJIAN, A.SHIFOUCHEXIAO, A.BEGNTIME, "
                          "A.ENDTIME, A.CLR_TYPE, A.CLR_OPTIONS, A.INSUTYPE, A.CLR_YM, A.CLR_CNT, A.MEDFEE_SUMAMT, "
                          "A.OPTINS_PAY_SUMAMT, A.CLR_APPY_EVT_ID, A.FUND_PAY_SUMAMT, A.ACCT_PAY, A.CASH_PAYAMT, "
                          "U.USERNAME AS CAOZUOYUANMINGCHENG FROM G_BA02_QINGSUANSHENQING A LEFT JOIN G_AE01_A1 U ON "
                          "A.SHENQINGZHESN = U.USERSN WHERE A.CLR_APPY_EVT_ID = :E AND A.SHIFOUCHEXIAO = FALSE"),
                      {{"E", clr_appy_evt_id.trimmed()}});
    else
        ds = dataaccess::query(dm, QStringLiteral(
                          "SELECT A.ZONGZHANGDANJUHAO, A.CAOZUOYUANSN, A.DUIZHANGCAOZUOSHIJIAN, A.DUIZHANGBEIZHUXINXI, "
                          "A.INSUTYPE, A.CLR_TYPE, A.SETL_OPTINS, A.STMT_BEGNDATE, A.STMT_ENDDATE, A.MEDFEE_SUMAMT, "
                          "A.FUND_PAY_SUMAMT, A.ACCT_PAY, A.FIXMEDINS_SETL_CNT, A.CASH_PAYAMT, U.USERNAME AS "
                          "CAOZUOYUANMINGCHENG FROM G_BK02_3201 A LEFT JOIN G_AE01_A1 U ON A.CAOZUOYUANSN = U.USERSN "
                          "WHERE A.ZONGZHANGDANJUHAO = :Z"),
                      {{"Z", dayin_danjuhao}});
    // Leaving here keeps FR_MT_A untouched, and it guarantees the row 0 that every ds.value(0,
    // ...) below reads.
    if (ds.isEmpty())
        return false;

    ChongJianBiao(FR_MT_A, ziDuanLieBiao());
    FR_MT_A.appendRow();
    QHash<QString, QVariant> v;
    v.insert("JIGOUMINGCHENG", dataaccess::lookupSingleton(dm,
                                     QStringLiteral("SELECT FIRST 1 JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN"),
                                     QStringLiteral("VARCHAR"))
                                   .asString()
                                   .trimmed());
    // Without user data the address and telephone are simply not put into the hash.
    if (usd) {
        v.insert("JIGOUDIZHI", usd->XiTongGuiZeCanShuRec.GLO_JIGOUDIZHI.trimmed());
        v.insert("JIGOUDIANHUA", usd->XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA.trimmed());
    }
    const fb::DataSet pics = dataaccess::query(dm, QStringLiteral(
        "SELECT FIRST 1 FUWUERWEIMA, SHOUKUANERWEIMA_ZHIFUBAO, SHOUKUANERWEIMA_WEIXIN, SHOUKUANERWEIMA_QITA FROM "
        "G_AC01_A1"));
    const char *picFields[] = {"JIGOU_ERWEIMA_FUWU", "JIGOU_ERWEIMA_ZHIFUBAO", "JIGOU_ERWEIMA_WEIXINZHIFU",
                               "JIGOU_ERWEIMA_QITAZHIFU"};
    // The SELECT order must match picFields, as column i fills name i: column 2,
    // SHOUKUANERWEIMA_WEIXIN, goes to JIGOU_ERWEIMA_WEIXINZHIFU. The emptiness test sits in the
    // loop condition so that row 0 is not read when G_AC01_A1 has no row; NULL pictures are
    // skipped.
    for (int i = 0; !pics.isEmpty() && i < 4; ++i)
        if (!pics.isNull(0, i))
            v.insert(QString::fromLatin1(picFields[i]), pics.value(0, i).toByteArray());
    // the institution's type and level come from the platform; without an answer they stay empty
    TYiBaoJiXianBan::JiaZaiYiBaoZiDian(false);
    QString uscc, type, level;
    // uscc is only there to satisfy the call and is not printed. The dictionary is loaded
    // beforehand because label() is used here and again for INSUTYPE and CLR_TYPE.
    if (m_YiBaoJieKou.HuoQuDingDianJiGouXinXi(uscc, type, level)) {
        v.insert("fixmedins_type", label("fixmedins_type", type));
        v.insert("hosp_lv", label("hosp_lv", level));
    }
    // Name and code come from the interface configuration, so they print even when the platform
    // enquiry above fails.
    const _Rec_JieKouPeiZhi &c = THuNanYB::PeiZhi();
    v.insert("fixmedins_name", c.YBJK_DINGDIANJIGOUMINGCHENG.trimmed());
    v.insert("fixmedins_code", c.YBJK_JIGOUBIANMA.trimmed());

    v.insert("INSUTYPE", label("insutype", ds.value(0, "INSUTYPE")));
    v.insert("CLR_TYPE", label("clr_type", ds.value(0, "CLR_TYPE")));
    // Neither query supplies a clearing way, so the field is set to an empty text for both
    // documents.
    v.insert("CLR_WAY", QString());
    v.insert("MEDFEE_SUMAMT", money(ds, "MEDFEE_SUMAMT"));
    v.insert("fund_appy_sum", money(ds, "FUND_PAY_SUMAMT"));
    v.insert("cash_payamt", money(ds, "CASH_PAYAMT"));
    v.insert("acct_pay", money(ds, "ACCT_PAY"));
    v.insert("CAOZUOYUANMINGCHENG", ds.value(0, "CAOZUOYUANMINGCHENG").toString().trimmed());
    // An application carries its own clearing month and count; its reconciliation number is
    // written as 0.
    if (dayin_danjuhao < 1) {
        v.insert("CLR_OPTINS", ds.value(0, "CLR_OPTIONS").toString().trimmed());
        v.insert("CLR_YM", ds.value(0, "CLR_YM").toString().trimmed());
        v.insert("CLR_CNT", ds.value(0, "CLR_CNT"));
        v.insert("begndate", day(ds.value(0, "BEGNTIME")));
        v.insert("enddate", day(ds.value(0, "ENDTIME")));
        v.insert("clr_appy_evt_id", ds.value(0, "CLR_APPY_EVT_ID").toString().trimmed());
        v.insert("ZONGZHANGDANJUHAO", 0);
    } else {
        const QVariant begin = ds.value(0, "STMT_BEGNDATE");
        v.insert("CLR_OPTINS", ds.value(0, "SETL_OPTINS").toString().trimmed());
        // A reconciliation has no month column, so the month is taken from its first day: a period
        // starting 2024-03-01 gives "202403", even if it ends in a later month. Without a start
        // date the text is empty.
        v.insert("CLR_YM", begin.isValid() ? begin.toDateTime().toString(QStringLiteral("yyyyMM")) : QString());
        v.insert("CLR_CNT", ds.value(0, "FIXMEDINS_SETL_CNT"));
        v.insert("begndate", day(begin));
        v.insert("enddate", day(ds.value(0, "STMT_ENDDATE")));
        v.insert("clr_appy_evt_id", QString());
        v.insert("ZONGZHANGDANJUHAO", dayin_danjuhao);
    }
    v.insert("DAYINSHIJIAN", dataaccess::serverNow(dm));
    TianZhi(FR_MT_A, 0, ziDuan(), v);
    // Binding follows the rebuilding and filling of FR_MT_A; SheJiDaYinMuBan keeps the same order.
    BangDingShuJuJi();
    return true;
}

bool TFrame_PRN_YBJK_QingSuanShenQing::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                                  const QList<TValue> &ext_val)
{
    // The event id matters only for a document number below 1. An empty list is accepted, which
    // lets a reconciliation be printed without extra values.
    const QString evt = ext_val.isEmpty() ? QString() : ext_val.first().asString().trimmed();
    if (!TianShuJu(usd, dayin_danjuhao, evt))
        return false;
    return YunXingDaYin(usd);
}

bool TFrame_PRN_YBJK_QingSuanShenQing::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    // The designer needs the columns and one row, not real data, so neither the database nor the
    // platform is queried here.
    ChongJianBiao(FR_MT_A, ziDuanLieBiao());
    FR_MT_A.appendRow();
    BangDingShuJuJi();
    return YunXingSheJi(usd);
}

// Prints the application with the given event id; the -1 passed to DaYinShuJu selects that branch.
// The three unnamed parameters are not used.
int THuNanYB::MenZhen_QingSuanShenQingDanDaYin(const QString &clr_appy_evt_id, const QString &, const QString &,
                                               const QString &, const TmyUserSecurityData &usd)
{
    std::unique_ptr<TFrame_PRN> f(
        TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保清算申请单及总对账单")));
    if (f) {
        f->setVisible(false);
        // The print service returns the base type, while continueFlowOf belongs to this class,
        // hence the cast. It must come before DaYinShuJu, because the platform enquiry runs while
        // the data is being filled.
        if (auto *own = qobject_cast<TFrame_PRN_YBJK_QingSuanShenQing *>(f.get()))
            own->continueFlowOf(*this);
        f->DaYinShuJu(&usd, -1, {TValue(clr_appy_evt_id)});
    }
    return -1;
}
