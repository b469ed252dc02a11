/*
 * Fills and prints the outpatient insurance settlement statement for one settlement, found by its
 * own id or by the id of its cancellation. A print run rebuilds two in-memory tables, fills the
 * single row of the first from the database, then asks the insurance platform for the diagnosis
 * and for the policy items that become the rows of the second, and hands both to the base class.
 * The field lists at the top serve the columns, the template aliases and the writing of values, so
 * names must agree throughout. Platform failures leave gaps in the statement, but a missing
 * settlement row stops it.
 */
#include "UFrame_PRN_YBJK_JieSuanDan.h"
#include "data/UMainDataModule.h"
#include "UFrame_PRN_YBJK_QingSuanShenQing.h"

#include "core/UmyUserSecurityData.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using F = fb::FieldType;

namespace {

// The statement, in the alias order templates rely on.
const QVector<TFrame_PRN::TZiDuan> &jieSuanZiDuan()
{
    // Built once on first use and shared by reference. An entry holds the column name, its type,
    // the width for strings (0 for other types) and the alias text, whose part before the equals
    // sign repeats the column name. The values written further down are keyed by these names, so a
    // renamed entry needs its key renamed too.
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"SHOUFEIDANJUHAO", F::BigInt, 0, "SHOUFEIDANJUHAO=本机构收费单据号"},
        {"BINGRENSN", F::BigInt, 0, "BINGRENSN=本机构人员ID"},
        {"XM", F::String, 50, "XM=缴费人姓名"},
        {"XB", F::String, 10, "XB=缴费人性别"},
        {"DISE_CODG", F::String, 30, "DISE_CODG=慢特病代码"},
        {"DISE_NAME", F::String, 300, "DISE_NAME=慢特病名称"},
        {"IPT_OTP_NO", F::String, 50, "IPT_OTP_NO=门诊号"},
        {"PSN_NO", F::String, 30, "PSN_NO=人员编号"},
        {"PSN_NAME", F::String, 50, "PSN_NAME=人员姓名"},
        // a label, not the code: wider than the code it replaces
        {"PSN_CERT_TYPE", F::String, 50, "PSN_CERT_TYPE=人员证件类型"},
        {"CERTNO", F::String, 50, "CERTNO=证件号码"},
        {"GEND", F::String, 10, "GEND=性别"},
        {"NATY", F::String, 10, "NATY=民族"},
        {"BRDY", F::Date, 0, "BRDY=出生日期"},
        {"PSN_TYPE", F::String, 50, "PSN_TYPE=人员类别"},
        {"CVLSERV_FLAG", F::String, 50, "CVLSERV_FLAG=公务员标志"},
        {"MDTRT_CERT_TYPE", F::String, 50, "MDTRT_CERT_TYPE=就诊凭证类型"},
        {"MDTRT_CERT_NO", F::String, 100, "MDTRT_CERT_NO=就诊凭证编号"},
        {"MED_TYPE", F::String, 50, "MED_TYPE=医疗类别"},
        {"PSN_SETLWAY", F::String, 50, "PSN_SETLWAY=个人结算方式"},
        {"MDTRT_ID", F::String, 30, "MDTRT_ID=就诊ID"},
        {"CHRG_BCHNO", F::String, 30, "CHRG_BCHNO=收费批次号"},
        {"INSUTYPE", F::String, 50, "INSUTYPE=险种类型"},
        {"ACCT_USED_FLAG", F::String, 50, "ACCT_USED_FLAG=个人账户使用标志"},
        {"SETL_TIME", F::Timestamp, 0, "SETL_TIME=结算时间"},
        {"SETL_ID", F::String, 30, "SETL_ID=结算ID"},
        {"MEDFEE_SUMAMT", F::Decimal, 0, "MEDFEE_SUMAMT=医疗费总额"},
        {"FULAMT_OWNPAY_AMT", F::Decimal, 0, "FULAMT_OWNPAY_AMT=全自费金额"},
        {"OVERLMT_SELFPAY", F::Decimal, 0, "OVERLMT_SELFPAY=超限价自费费用"},
        {"PRESELFPAY_AMT", F::Decimal, 0, "PRESELFPAY_AMT=先行自付金额"},
        {"INSCP_SCP_AMT", F::Decimal, 0, "INSCP_SCP_AMT=符合政策范围金额"},
        {"ACT_PAY_DEDC", F::Decimal, 0, "ACT_PAY_DEDC=实际支付起付线"},
        {"FUND_PAY_SUMAMT", F::Decimal, 0, "FUND_PAY_SUMAMT=基金支付总额"},
        {"PSN_PART_AMT", F::Decimal, 0, "PSN_PART_AMT=个人负担总金额"},
        {"ACCT_PAY", F::Decimal, 0, "ACCT_PAY=个人账户支出"},
        {"PSN_CASH_PAY", F::Decimal, 0, "PSN_CASH_PAY=个人现金支出"},
        {"HOSP_PART_AMT", F::Decimal, 0, "HOSP_PART_AMT=医院负担金额"},
        {"BALC", F::Decimal, 0, "BALC=个人账户余额"},
        {"ACCT_MULAID_PAY", F::Decimal, 0, "ACCT_MULAID_PAY=个人账户共济支付金额"},
        {"MEDINS_SETL_ID", F::String, 50, "MEDINS_SETL_ID=医药机构结算ID"},
        {"CLR_OPTINS", F::String, 50, "CLR_OPTINS=清算经办机构"},
        {"CLR_WAY", F::String, 50, "CLR_WAY=清算方式"},
        {"CLR_TYPE", F::String, 50, "CLR_TYPE=清算类别"},
        {"HIFDM_PAY", F::Decimal, 0, "HIFDM_PAY=伤残人员医疗保障基金支出"},
        {"INSUPLC_ADMDVS", F::String, 20, "INSUPLC_ADMDVS=参保地医保区划"},
        {"EMP_NAME", F::String, 200, "EMP_NAME=单位名称"},
        {"JIGOUMINGCHENG", F::String, 50, "JIGOUMINGCHENG=机构名称"},
        {"JIGOUDIZHI", F::String, 50, "JIGOUDIZHI=机构地址"},
        {"JIGOUDIANHUA", F::String, 50, "JIGOUDIANHUA=机构电话"},
        {"JIGOU_ERWEIMA_FUWU", F::Blob, 0, "JIGOU_ERWEIMA_FUWU=机构咨询服务二维码图片"},
        {"JIGOU_ERWEIMA_ZHIFUBAO", F::Blob, 0, "JIGOU_ERWEIMA_ZHIFUBAO=支付宝支付二维码图片"},
        {"JIGOU_ERWEIMA_WEIXINZHIFU", F::Blob, 0, "JIGOU_ERWEIMA_WEIXINZHIFU=微信支付二维码图片"},
        {"JIGOU_ERWEIMA_QITAZHIFU", F::Blob, 0, "JIGOU_ERWEIMA_QITAZHIFU=其他支付二维码图片"},
        {"DAYINSHIJIAN", F::Timestamp, 0, "DAYINSHIJIAN=单据打印时间"},
        {"SHOUFEIYUANMINGCHENG", F::String, 50, "SHOUFEIYUANMINGCHENG=收费员名称"},
        {"KAIDANYISHENGMINGCHENG", F::String, 50, "KAIDANYISHENGMINGCHENG=开单医生名称"},
        {"chrgitm_lv_A", F::Decimal, 0, "chrgitm_lv_A=甲类费用小计"},
        {"chrgitm_lv_B", F::Decimal, 0, "chrgitm_lv_B=乙类费用小计"},
        {"chrgitm_lv_C", F::Decimal, 0, "chrgitm_lv_C=非甲乙类费用小计"},
        {"HIFP_PAY", F::Decimal, 0, "HIFP_PAY=基本医疗保险统筹基金支出"},
        {"POOL_PROP_SELFPAY", F::Decimal, 0, "POOL_PROP_SELFPAY=基本医疗保险统筹基金支付比例"},
        {"CVLSERV_PAY", F::Decimal, 0, "CVLSERV_PAY=公务员医疗补助资金支出"},
        {"HIFES_PAY", F::Decimal, 0, "HIFES_PAY=企业补充医疗保险基金支出"},
        {"HIFMI_PAY", F::Decimal, 0, "HIFMI_PAY=居民大病保险资金支出"},
        {"HIFOB_PAY", F::Decimal, 0, "HIFOB_PAY=职工大额医疗费用补助基金支出"},
        {"MAF_PAY", F::Decimal, 0, "MAF_PAY=医疗救助基金支出"},
        {"OTH_PAY", F::Decimal, 0, "OTH_PAY=其他支出"},
        {"fixmedins_name", F::String, 200, "fixmedins_name=定点医药机构名称"},
        {"fixmedins_code", F::String, 50, "fixmedins_code=定点医药机构编号"},
        {"fixmedins_type", F::String, 50, "fixmedins_type=定点医疗服务机构类型"},
        {"hosp_lv", F::String, 50, "hosp_lv=医院等级"},
        {"KeShiMingCheng", F::String, 50, "KeShiMingCheng=科室名称"},
        {"med_chrgitm_type", F::String, 500, "med_chrgitm_type=费用科目分类汇总"},
        {"MenZhenZhenDuanMingCheng", F::String, 50, "MenZhenZhenDuanMingCheng=门诊诊断名称"},
        {"MenZhenZhenDuanBianMa", F::String, 50, "MenZhenZhenDuanBianMa=门诊诊断编码"},
        {"ZGMZTC_CNT", F::Integer, 0, "ZGMZTC_CNT=当年职工门统_累计次数"},
        {"ZGMZTC_MEDFEE_SUMAMT", F::Decimal, 0, "ZGMZTC_MEDFEE_SUMAMT=当年职工门统_累计医疗费"},
        {"ZGMZTC_ACT_PAY_DEDC", F::Decimal, 0, "ZGMZTC_ACT_PAY_DEDC=当年职工门统_累计起付线"},
        {"ZGMZTC_HIFP_PAY", F::Decimal, 0, "ZGMZTC_HIFP_PAY=当年职工门统_累计基金支付"},
        {"ZGMZTC_ACCT_PAY", F::Decimal, 0, "ZGMZTC_ACCT_PAY=当年职工门统_累计个人账户支付"},
        {"ZGMZTC_PSN_CASH_PAY", F::Decimal, 0, "ZGMZTC_PSN_CASH_PAY=当年职工门统_累计个人现金支付"},
    };
    return fields;
}

// Columns of the second table, one row per policy item. Amounts are decimals, while the two
// proportions are kept as text and printed as the platform words them.
const QVector<TFrame_PRN::TZiDuan> &zhengCeZiDuan()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"polItemCode", F::String, 50, "polItemCode=政策项编码"},
        {"polItemName", F::String, 50, "polItemName=政策项名称"},
        {"selfPayAmt", F::Decimal, 0, "selfPayAmt=自付金额"},
        {"selfPayProp", F::String, 50, "selfPayProp=自付比例"},
        {"fundPayAmt", F::Decimal, 0, "fundPayAmt=基金支付金额"},
        {"fundPayProp", F::String, 50, "fundPayProp=基金支付比例"},
        {"polItemPaySum", F::Decimal, 0, "polItemPaySum=政策项支付合计"},
    };
    return fields;
}

// Columns of the settlement row shown as their dictionary label.
const char *const kBiaoQianLie[] = {"PSN_CERT_TYPE", "GEND",        "NATY",    "PSN_TYPE", "CVLSERV_FLAG",
                                    "MDTRT_CERT_TYPE", "MED_TYPE",  "PSN_SETLWAY", "INSUTYPE", "ACCT_USED_FLAG",
                                    "CLR_WAY",       "CLR_TYPE"};

// Ends in an open WHERE: DaYinShuJu appends the condition on the settlement id or the cancellation
// id. Fields of the statement that this table does not hold, such as DAYINSHIJIAN or the fee
// subtotals, are added afterwards by the filling methods.
const char *const kJieSuanSql =
    "SELECT SHOUFEIDANJUHAO, JIESUANZHESN, BINGRENSN, XM, XB, DISE_CODG, DISE_NAME, IPT_OTP_NO, PSN_NO, PSN_NAME, "
    "PSN_CERT_TYPE, CERTNO, GEND, NATY, BRDY, PSN_TYPE, CVLSERV_FLAG, MDTRT_CERT_TYPE, MDTRT_CERT_NO, MED_TYPE, "
    "PSN_SETLWAY, MDTRT_ID, CHRG_BCHNO, INSUTYPE, ACCT_USED_FLAG, SETL_TIME, SETL_ID, MEDFEE_SUMAMT, "
    "FULAMT_OWNPAY_AMT, OVERLMT_SELFPAY, PRESELFPAY_AMT, INSCP_SCP_AMT, ACT_PAY_DEDC, FUND_PAY_SUMAMT, PSN_PART_AMT, "
    "ACCT_PAY, PSN_CASH_PAY, HOSP_PART_AMT, BALC, ACCT_MULAID_PAY, HIFDM_PAY, HIFP_PAY, POOL_PROP_SELFPAY, "
    "CVLSERV_PAY, HIFES_PAY, HIFMI_PAY, HIFOB_PAY, MAF_PAY, OTH_PAY, MEDINS_SETL_ID, CLR_OPTINS, CLR_WAY, CLR_TYPE, "
    "INSUPLC_ADMDVS, EMP_NAME FROM G_BA02_A2207A WHERE ";

// The dictionary is keyed by type and code joined with a bar: type "gend" and code " 1 " look up
// "gend|1". Trimming matters because a padded code would form a different key. The dictionary has
// to be loaded first, which DaYinShuJu does.
QString biaoQian(const char *type, const QString &code)
{
    return TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|' + code.trimmed());
}

// Takes the time through the data module instead of the workstation's clock, so a wrongly set
// workstation does not affect the print time or the times sent to the platform.
QDateTime serverTime()
{
    return dataaccess::serverNow(*MyDataModule());
}

} // namespace

TFrame_PRN_YBJK_JieSuanDan::TFrame_PRN_YBJK_JieSuanDan(QWidget *owner) : TFrame_PRN(owner) {}

TFrame_PRN_YBJK_JieSuanDan::~TFrame_PRN_YBJK_JieSuanDan() = default;

// The same text is used to register this class and to construct it in MenZhen_JieSuanDanDaYin; the
// spellings have to change together.
QString TFrame_PRN_YBJK_JieSuanDan::DaYinLeiBie() const
{
    return QStringLiteral("医保门诊结算单");
}

// The alias lists go in the order of the tables, settlement first and policy items second; the
// third list is empty because this statement fills two tables.
void TFrame_PRN_YBJK_JieSuanDan::BangDingShuJuJi()
{
    BangDing(BieMingLieBiao(jieSuanZiDuan()), BieMingLieBiao(zhengCeZiDuan()), {}, true, false);
}

// Uses the same field lists as the binding, which keeps columns and aliases in step. Callers
// append their rows afterwards and must do so before they write to row 0.
void TFrame_PRN_YBJK_JieSuanDan::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, ZiDuanLieBiao(jieSuanZiDuan()));
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(zhengCeZiDuan()));
}

// Adds up the fee details of one settlement twice, by fee type into one line of text and by level
// into three subtotals. Without detail rows the text stays empty and the subtotals stay unset.
TFrame_PRN_YBJK_JieSuanDan::FeiYongXiaoJi TFrame_PRN_YBJK_JieSuanDan::TongJi_5204(const QString &setl_id)
{
    TMyDataModule &dm = *MyDataModule();
    const fb::Params key{{"SETL_ID", setl_id}};
    FeiYongXiaoJi out;
    // Grouping by the trimmed, null-free expression puts null, blank and padded codes into common
    // groups, so one type cannot appear twice because of its padding.
    const fb::DataSet types = dataaccess::query(dm,
        QStringLiteral("SELECT TRIM(COALESCE(MED_CHRGITM_TYPE, '')) AS K, SUM(DET_ITEM_FEE_SUMAMT) AS S "
                       "FROM G_BA02_A5204 WHERE SETL_ID = :SETL_ID GROUP BY 1 ORDER BY 1"),
        key);
    // Each type adds its label, the sum with two decimals and four spaces, with nothing between
    // label and amount: sums of 12.5 and 3 give "label12.50    label3.00    ".
    for (int r = 0; r < types.rowCount(); ++r)
        out.keMu += biaoQian("med_chrgitm_type", types.value(r, 0).toString()) +
                    types.tvalue(r, QStringLiteral("S")).asDecimal().toString(2) + QStringLiteral("    ");
    const fb::DataSet levels = dataaccess::query(dm,
        QStringLiteral("SELECT TRIM(COALESCE(CHRGITM_LV, '')) AS K, SUM(DET_ITEM_FEE_SUMAMT) AS S "
                       "FROM G_BA02_A5204 WHERE SETL_ID = :SETL_ID GROUP BY 1 ORDER BY 1"),
        key);
    // every level other than A and B adds to C: several other levels must not hide each other
    std::optional<Decimal> other;
    // For example 01 = 10.00, 02 = 5.00, 03 = 2.00 and a blank level = 1.00 give jia 10.00, yi
    // 5.00 and qita 3.00. Each level comes as one row from the grouping, so jia and yi can be
    // assigned without adding.
    for (int r = 0; r < levels.rowCount(); ++r) {
        const QString lv = levels.value(r, 0).toString();
        const Decimal s = levels.tvalue(r, QStringLiteral("S")).asDecimal();
        if (lv == QLatin1String("01"))
            out.jia = QVariant::fromValue(s);
        else if (lv == QLatin1String("02"))
            out.yi = QVariant::fromValue(s);
        else
            other = other ? *other + s : s;
    }
    // The optional tells "no such level" from a sum of zero: qita is set only if at least one
    // other level occurred.
    if (other)
        out.qita = QVariant::fromValue(*other);
    return out;
}

// Collects the values in one hash and writes them to row 0 at the end. Inserting a key again
// replaces its value, so the raw columns must be read first and the labels, masked number and
// other replacements put over them.
void TFrame_PRN_YBJK_JieSuanDan::TianJieSuanHang(const fb::DataSet &row, const QString &setl_id)
{
    QHash<QString, QVariant> v = DuHang(row, 0, jieSuanZiDuan());
    // The dictionary type is the column name in lower case, so PSN_TYPE is looked up as
    // "psn_type". The code is read from the query row, not from the hash. The temporary byte array
    // lives until the call ends, long enough for biaoQian to copy the text.
    for (const char *col : kBiaoQianLie) {
        const QString name = QString::fromLatin1(col);
        v.insert(name, biaoQian(QByteArray(col).toLower().constData(), row.value(0, name).toString()));
    }
    const _Rec_JieKouPeiZhi &cfg = TYiBaoJiXianBan::PeiZhi();
    const QString certno = row.value(0, QStringLiteral("CERTNO")).toString().trimmed();
    // Replaces the raw number DuHang may have put in the hash; with the setting on, the masked
    // form is what reaches the template.
    v.insert(QStringLiteral("CERTNO"),
             cfg.YBJK_DAYIN_MOHUZHENGJIANHAO ? m_YiBaoJieKou.MoHuXianShiZhengJianHao(certno) : certno);
    v.insert(QStringLiteral("fixmedins_name"), cfg.YBJK_DINGDIANJIGOUMINGCHENG);
    v.insert(QStringLiteral("fixmedins_code"), cfg.YBJK_JIGOUBIANMA);
    v.insert(QStringLiteral("DAYINSHIJIAN"), serverTime());

    // the institution's type and level as the platform holds them; empty when it cannot tell
    QString uscc, type, level;
    // Has its own handler so that a failed lookup does not skip the subtotals and year totals
    // below.
    try {
        if (m_YiBaoJieKou.HuoQuDingDianJiGouXinXi(uscc, type, level)) {
            v.insert(QStringLiteral("fixmedins_type"), biaoQian("fixmedins_type", type));
            v.insert(QStringLiteral("hosp_lv"), biaoQian("hosp_lv", level));
        }
    } catch (const std::exception &) {
        // printed without them
    }

    const FeiYongXiaoJi x = TongJi_5204(setl_id);
    v.insert(QStringLiteral("chrgitm_lv_A"), x.jia);
    v.insert(QStringLiteral("chrgitm_lv_B"), x.yi);
    v.insert(QStringLiteral("chrgitm_lv_C"), x.qita);
    v.insert(QStringLiteral("med_chrgitm_type"), x.keMu);

    const fb::DataSet year = dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT CNT, MEDFEE_SUMAMT, ACT_PAY_DEDC, HIFP_PAY, ACCT_PAY, PSN_CASH_PAY "
                       "FROM G_BA02_A2207A_A1 WHERE SETL_ID = :SETL_ID"),
        {{"SETL_ID", setl_id}});
    // The year totals are taken only when exactly one row exists; with none or several the fields
    // stay unset. The prefix turns the column CNT into ZGMZTC_CNT, so the selected names must
    // match the field list after their prefix.
    if (year.rowCount() == 1)
        for (int c = 0; c < year.fieldCount(); ++c)
            v.insert(QStringLiteral("ZGMZTC_") + year.field(c).name, year.value(0, c));
    TianZhi(FR_MT_A, 0, jieSuanZiDuan(), v);
}

// Asks the platform for the diagnosis of the visit and writes five fields into row 0. It runs
// after TianJieSuanHang and passes only these fields, so it depends on TianZhi leaving the others
// as they are.
void TFrame_PRN_YBJK_JieSuanDan::TianZhenDuan(const QString &psn_no, const QString &mdtrt_id,
                                              const QString &insuplc_admdvs)
{
    try {
        // One reading of the clock serves both the message id and the request time, so the two
        // cannot disagree. TianZhengCeXiang does the same.
        const QDateTime t = serverTime();
        const QString request = m_YiBaoJieKou.JSON_5202_InputMakeString(
            mdtrt_id, psn_no, m_YiBaoJieKou.Create_msgid(false, t), insuplc_admdvs, TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, err;
        if (m_YiBaoJieKou.Call_InterfaceService(request, answer, err) != 0)
            return;
        _Rec_Output_Head head;
        QList<_Rec_5202_Out_diseinfo_item> list;
        // An unreadable answer, an error code in its head and an empty list all end here; the last
        // test is also what makes list.first() valid.
        if (!m_YiBaoJieKou.JSON_5202_Output(answer, head, list, err) || head.infcode != 0 || list.isEmpty())
            return;
        // The statement has room for one diagnosis, so with several in the answer the first one is
        // printed.
        const _Rec_5202_Out_diseinfo_item &d = list.first();
        TianZhi(FR_MT_A, 0, jieSuanZiDuan(),
                {{"SHOUFEIYUANMINGCHENG", d.opter_name},
                 {"KAIDANYISHENGMINGCHENG", d.dise_dor_name},
                 {"KeShiMingCheng", d.diag_dept},
                 {"MenZhenZhenDuanBianMa", d.diag_code},
                 {"MenZhenZhenDuanMingCheng", d.diag_name}});
    } catch (const std::exception &) {
        // the statement prints without the diagnosis
    }
}

void TFrame_PRN_YBJK_JieSuanDan::TianZhengCeXiang(const QString &psn_no, const QString &setl_id,
                                                  const QString &mdtrt_id)
{
    try {
        const QDateTime t = serverTime();
        // The person number comes first here, while the 5202 request starts with the visit id.
        // Both are strings, so the compiler does not notice a swap.
        const QString request = m_YiBaoJieKou.JSON_100001_InputMakeString(
            psn_no, setl_id, mdtrt_id, m_YiBaoJieKou.Create_msgid(false, t), TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, err;
        QList<_Rec_100001Out_item> list;
        // The answer is parsed only after the call has returned 0. Should an exception interrupt
        // the loop below, the rows already appended stay and are printed.
        if (m_YiBaoJieKou.Call_InterfaceService(request, answer, err) == 0 &&
            m_YiBaoJieKou.JSON_100001_Output(answer, list, err)) {
            for (const _Rec_100001Out_item &i : list)
                TianZhi(FR_MT_B, FR_MT_B.appendRow(), zhengCeZiDuan(),
                        {{"polItemCode", i.polItemCode},
                         {"polItemName", i.polItemName},
                         {"selfPayAmt", QVariant::fromValue(i.selfPayAmt)},
                         {"selfPayProp", i.selfPayProp},
                         {"fundPayAmt", QVariant::fromValue(i.fundPayAmt)},
                         {"fundPayProp", i.fundPayProp},
                         {"polItemPaySum", QVariant::fromValue(i.polItemPaySum)}});
        }
    } catch (const std::exception &) {
        // the statement prints without policy items
    }
    // Placed after the handler, so one test covers a failed call, an unreadable answer and an
    // empty list. The filler row has empty texts and zero amounts with two decimals.
    if (FR_MT_B.isEmpty()) // a template's detail band always has one row
        TianZhi(FR_MT_B, FR_MT_B.appendRow(), zhengCeZiDuan(),
                {{"polItemCode", QString()},
                 {"polItemName", QString()},
                 {"selfPayAmt", QVariant::fromValue(Decimal::fromScaled(0, 2))},
                 {"selfPayProp", QString()},
                 {"fundPayAmt", QVariant::fromValue(Decimal::fromScaled(0, 2))},
                 {"fundPayProp", QString()},
                 {"polItemPaySum", QVariant::fromValue(Decimal::fromScaled(0, 2))}});
}

// Expects the settlement id as the first extra value and the cancellation flag as the second; the
// number parameter is not used. Returns false without printing when no settlement matches,
// otherwise the result of YunXingDaYin. Database errors are not caught here and reach the caller.
bool TFrame_PRN_YBJK_JieSuanDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64, const QList<TValue> &ext_val)
{
    const QString s = CanShu(ext_val, 0).asString().trimmed();
    const bool cancelled = CanShu(ext_val, 1).asBoolean();
    // Rebuilding comes first because it sets up the columns, then row 0 is appended, since the
    // institution data, the pictures and the settlement are all written into that row.
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    // the statement's picture fields have names of their own
    const fb::DataSet pics = dataaccess::query(*MyDataModule(), QStringLiteral(
        "SELECT FIRST 1 FUWUERWEIMA, SHOUKUANERWEIMA_ZHIFUBAO, SHOUKUANERWEIMA_WEIXIN, SHOUKUANERWEIMA_QITA "
        "FROM G_AC01_A1"));
    // Paired by position with the four columns selected above: the third, SHOUKUANERWEIMA_WEIXIN,
    // goes to JIGOU_ERWEIMA_WEIXINZHIFU. A change of order in one list needs the same change in
    // the other.
    const char *const picFields[] = {"JIGOU_ERWEIMA_FUWU", "JIGOU_ERWEIMA_ZHIFUBAO", "JIGOU_ERWEIMA_WEIXINZHIFU",
                                     "JIGOU_ERWEIMA_QITAZHIFU"};
    // The loop does not run at all when the table has no row, and a null picture leaves its field
    // untouched.
    for (int i = 0; !pics.isEmpty() && i < 4; ++i)
        if (!pics.isNull(0, i))
            FR_MT_A.setValue(0, QString::fromLatin1(picFields[i]), pics.value(0, i).toByteArray());

    // The flag only chooses between two fixed column names; the id itself is bound as the
    // parameter S in both cases.
    const fb::DataSet row = dataaccess::query(*MyDataModule(),
        QString::fromUtf8(kJieSuanSql) + (cancelled ? QStringLiteral("CHEXIAO_SETL_ID = :S") : QStringLiteral("SETL_ID = :S")),
        {{"S", s}});
    if (row.isEmpty())
        return false;
    // Must precede TianJieSuanHang, which turns codes into labels through this dictionary.
    TYiBaoJiXianBan::JiaZaiYiBaoZiDian(false);
    TianJieSuanHang(row, s);
    const QString psn_no = row.value(0, QStringLiteral("PSN_NO")).toString().trimmed();
    const QString mdtrt_id = row.value(0, QStringLiteral("MDTRT_ID")).toString().trimmed();
    // The two platform steps catch their own exceptions, so printing goes ahead whatever the
    // platform answers. The ids are trimmed before they enter a request.
    TianZhenDuan(psn_no, mdtrt_id, row.value(0, QStringLiteral("INSUPLC_ADMDVS")).toString().trimmed());
    TianZhengCeXiang(psn_no, s, mdtrt_id);
    return YunXingDaYin(usd);
}

// Opens the designer on the same tables as a print, but without reading a settlement or calling
// the platform. Each table gets one row, and the receipt number -1 stands in for a real one.
bool TFrame_PRN_YBJK_JieSuanDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    FR_MT_A.setValue(0, "SHOUFEIDANJUHAO", -1);
    FR_MT_B.appendRow();
    return YunXingSheJi(usd);
}

// Prints the statement from the settlement flow. It first counts the matching settlements, so no
// frame is built for an id that is not stored. The column chosen by the flag must be the one
// DaYinShuJu chooses from the same flag, or the count would speak for another row.
int THuNanYB::MenZhen_JieSuanDanDaYin(const QString &, const QString &setl_id, const QString &, bool bShiFouCheXiaoDanJu,
                                      const TmyUserSecurityData &usd)
{
    const QString column = bShiFouCheXiaoDanJu ? QStringLiteral("CHEXIAO_SETL_ID") : QStringLiteral("SETL_ID");
    const qint64 n = MyDataModule()
                         ->Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A WHERE ") + column +
                                     QStringLiteral(" = :S"),
                                 {{"S", setl_id}})
                         .value(0, 0)
                         .toLongLong();
    if (n == 0)
        return -1;
    // Construction goes by category name, so the class has to be registered before the next line
    // asks for it, whatever ran earlier.
    ZhuCeYiBaoDaYinKuangJia();
    // The frame has no parent widget, so the unique_ptr is its sole owner and destroys it when
    // this method returns.
    std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保门诊结算单")));
    if (f) {
        f->hide();
        // The constructor function returns the base type, hence the cast to reach continueFlowOf.
        // It is called before DaYinShuJu because that is where the frame starts its own platform
        // calls.
        if (auto *own = qobject_cast<TFrame_PRN_YBJK_JieSuanDan *>(f.get()))
            own->continueFlowOf(*this);
        // The order of the list is fixed by DaYinShuJu, which reads the id at position 0 and the
        // cancellation flag at position 1.
        f->DaYinShuJu(&usd, -1, {TValue(setl_id), TValue(bShiFouCheXiaoDanJu)});
    }
    return -1;
}

// Ties the category name to a function that creates the frame for a given owner, so callers can
// construct it by name without knowing the class. The clearing application frame is registered
// along with it.
void ZhuCeYiBaoDaYinKuangJia()
{
    TFrame_PRN::ZhuCeDaYinLeiBie(QStringLiteral("医保门诊结算单"),
                                 [](QWidget *owner) -> TFrame_PRN * { return new TFrame_PRN_YBJK_JieSuanDan(owner); });
    TFrame_PRN_YBJK_QingSuanShenQing::ZhuCe();
}
