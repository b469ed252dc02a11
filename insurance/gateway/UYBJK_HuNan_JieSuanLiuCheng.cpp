// The outpatient settlement sequence: the pre-settlement chain (2201, 2203, 2204, 2206, undone
// by 2205 and 2202 when a step after the registration fails), the settlement (2207) guarded
// by a pending-reversal row, its local recording, and the rows of the pending reversals.
//
// A settlement is never lost and never made twice: the pending row is committed before the
// 2207 leaves; an accepted answer is recorded (settlement row, uploaded lines, the bill's
// split) in the same transaction that deletes the row; a lost answer is reversed at once and
// the row marked. Whatever stops the program in between leaves an unmarked row, which the
// bill check and the settlement refuse and the interrupted-settlement window works off.
#include "UYBJK_HuNan.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/fb/DecimalParam.h"

#include <functional>

namespace {

// Empty by default. MenZhen_JieSuan calls it between the accepted 2207 answer and the local
// recording, the one moment when the platform holds a settlement that the local tables don't show
// yet.
std::function<void()> g_afterAnswerHook;

// Every table but the bill is left-joined, so a bill without a doctor, department or prescription
// still comes back, with those columns null. The pre-settlement reads row 0 only, and takes
// YIZHUJILUSN from there as the prescription number of every line.
const char *kDanJuSql =
    "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEIYUANSN, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, A.FUKUAN_A1, A.FUKUAN_A2, "
    "A.XJ_A1K2, A.XJ_A2K2, A.YISHENGSN, A.KESHISN, A.MENZHENZHENDUAN, A.ICDBIANMA, A.YBJK_SETL_ID, "
    "B.USERNAME AS YISHENGMINGCHENG, B.YBJK_YISHIBIANMA, B.YBJK_YISHIZHICHENGBIANMA, C.DEPTNAME AS KESHIMINGCHENG, "
    "C.YBJK_YIBAOBIANMA AS KESHIYIBAOBIANMA, C.YBJK_CATY_VALUE, D.YIZHUJILUSN "
    "FROM G_AE23_A1 A LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN LEFT JOIN G_AE02_A1 C ON A.KESHISN = C.DEPTSN "
    "LEFT JOIN G_YIZHU_A1 D ON A.SHOUFEIDANJUHAO = D.SHOUFEIDANJUHAO WHERE A.SHOUFEIDANJUHAO = :SQLSHOUFEIDANJUHAO";

// The order matters: the cents of each line depend on the running total of the lines before it.
// XJJE is the exact product here and is replaced in MenZhen_MingXiChaXun. A line without a
// catalogue entry stays in the result, with an empty GUOJIA_FUMA.
const char *kMingXiSql =
    "SELECT B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, B.DW, B.SL, B.DJ_K2, (B.DJ_K2 * B.SL) AS XJJE, C.GUOJIA_FUMA, "
    "C.LIST_TYPE_VALUE FROM G_AE23_A2 B LEFT JOIN G_3MMX_A3 C ON B.MLSN = C.MLSN "
    "WHERE B.SHOUFEIDANJUHAO = :SQLSHOUFEIDANJUHAO ORDER BY B.MINGXIJILUSN";

// Reads a column as trimmed text, so padding doesn't reach the messages or spoil the isEmpty()
// tests; a null becomes "".
QString s(const fb::DataSet &ds, int row, const char *col)
{
    return ds.value(row, QString::fromLatin1(col)).toString().trimmed();
}

// Reads an amount exactly, without passing through floating point. Null or unreadable text counts
// as 0, so a caller can't tell a missing amount from a zero one.
Decimal d(const fb::DataSet &ds, int row, const char *col)
{
    const QVariant v = ds.value(row, QString::fromLatin1(col));
    // The exact type is tested as well, because canConvert alone would also accept a value that
    // merely can be turned into a Decimal; such values go through their text below.
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    return Decimal::parse(v.toString()).value_or(Decimal::fromInt(0));
}

using fb::dec;

// Binds an invalid time as SQL NULL, following the rule of the records that a null QDateTime means
// no date.
QVariant timeOrNull(const QDateTime &t)
{
    return t.isValid() ? QVariant(t) : QVariant();
}

const QString kTransportFailed = QStringLiteral("【医保接口】接口调用失败!");

// The bill's outside payer, of the counter's fixed list, for the fund of a settled insurance
// type: the residents' schemes are 39x, the employees' and their supplements the other 3xx.
QString OutsidePayerOf(const QString &insutype)
{
    const QString t = insutype.trimmed();
    // This test must stay ahead of the one for a single 3, which matches these codes too: "390"
    // gives the residents' scheme, "310" the employees', and an empty or other code falls through
    // to the last text.
    if (t.startsWith(QLatin1String("39")))
        return QStringLiteral("城乡居民基本医疗保险");
    if (t.startsWith(QLatin1Char('3')))
        return QStringLiteral("城镇职工基本医疗保险");
    return QStringLiteral("其他第三方支付");
}

} // namespace

// An unknown bill gives an empty set, not an error; the caller has to test for it before reading
// row 0.
fb::DataSet THuNanYB::MenZhen_DanJuChaXun(qint64 shoufeidanjuhao)
{
    return MyDataModule()->Query(QString::fromLatin1(kDanJuSql),
                                 {{QStringLiteral("SQLSHOUFEIDANJUHAO"), shoufeidanjuhao}});
}

// Both the upload (2204) and the local recording read the lines through this method, so the
// amounts stored in G_BA02_A2204 are worked out in the same way as those sent to the platform.
fb::DataSet THuNanYB::MenZhen_MingXiChaXun(qint64 shoufeidanjuhao)
{
    fb::DataSet mx = MyDataModule()->Query(QString::fromLatin1(kMingXiSql),
                                           {{QStringLiteral("SQLSHOUFEIDANJUHAO"), shoufeidanjuhao}});
    // Each line carries its amount as the bill holds it, the step of the bill's total that the
    // counter cuts to cents after every line (three lines of 1.333 are 1.33 each, 3.99 in all):
    // the platform then totals what the bill totals, and its shares add up to the bill.
    Decimal total = Decimal::fromScaled(0, 2);
    const int xjje = mx.fieldIndex(QStringLiteral("XJJE"));
    for (int r = 0; r < mx.rowCount(); ++r) {
        // The line's amount is the growth of the running total, not its own rounded product. The
        // differences therefore add up to exactly the last total, whatever the rounding did on
        // single lines.
        const Decimal next =
            ShouFeiHeJi_JiaYiHang(total, mx.value(r, QStringLiteral("SL")).toLongLong(), d(mx, r, "DJ_K2"));
        // Overwrites the exact product from the query; from here on XJJE may differ from DJ_K2 *
        // SL by the part below a cent, as with 1.33 for one piece at 1.333.
        mx.setValue(r, xjje, dec(next - total));
        total = next;
    }
    return mx;
}

// An empty function switches the hook off again. It runs outside any try block of MenZhen_JieSuan,
// so an exception thrown by it leaves that method before the recording, with the pending row still
// unmarked.
void THuNanYB::SheZhiJieSuanDaAnHouGouZi(std::function<void()> hook)
{
    g_afterAnswerHook = std::move(hook);
}

// Sends one message under a message id made for it alone and returns 0 when an answer came back;
// the answer still has to be parsed and its infcode checked. The 2207 doesn't go through here,
// because its id must be known and stored before the send.
int THuNanYB::FaSongJieSuanXiaoXi(const std::function<QString(const QString &msgid)> &build, const QDateTime &t,
                                  QString &answer, QString &errormsg)
{
    try {
        // Building is inside the try as well, so an exception from making the id or the JSON
        // becomes NotSent with a readable text, and callers have only the return code to check.
        const QString request = build(Create_msgid(false, t));
        return Call_InterfaceService(request, answer, errormsg);
    } catch (const std::exception &e) {
        errormsg = TMyDataModule::UserErrorText(e);
        return NotSent;
    }
}

// Runs the chain 2201, 2203, 2204, 2206 for one bill. On success the visit stays open on the
// platform, and its mdtrt_id in _rec2201out is what the settlement needs later. On failure the
// outputs may be partly filled, so only the return value tells whether they can be used. The two
// data sets are handed back for the caller to show.
bool THuNanYB::MenZhen_YuJieSuan(fb::DataSet &FDQuery_DanJu, fb::DataSet &FDQuery_MingXi, int shoufeidanjuhao,
                                 const QString &psn_no, const QString &insuplc_admdvs, const QString &mdtrt_cert_type,
                                 const QString &mdtrt_cert_no, const QString &xianzhong, const QString &yiliaoleibie,
                                 const QString &mantebingbianma, const QString &mantebingmingcheng,
                                 const QString &gerenjiesuanfangshi, const QString &gerenzhanghushiyongbiaozhi,
                                 const QString &yiyuanshenpibiaozhi, _Rec_2201Out &_rec2201out,
                                 _Rec_2206_Out &_rec2206out, QList<_Rec_2206_Out_setldetail> &_rec2206setldetail_list,
                                 QString &error_msg)
{
    error_msg.clear();
    QDateTime t;
    try {
        // Everything that can be checked locally comes before the first message: up to the server
        // time below, a failure leaves nothing on the platform to undo.
        FDQuery_DanJu = MenZhen_DanJuChaXun(shoufeidanjuhao);
        if (FDQuery_DanJu.isEmpty()) {
            error_msg = QStringLiteral("收费单不存在，不能办理结算!");
            return false;
        }
        FDQuery_MingXi = MenZhen_MingXiChaXun(shoufeidanjuhao);
        if (FDQuery_MingXi.isEmpty()) {
            error_msg = QStringLiteral("收费单没有明细内容，不能办理结算!");
            return false;
        }
        t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        error_msg = TMyDataModule::UserErrorText(e);
        return false;
    }
    const fb::DataSet &h = FDQuery_DanJu;
    // One server time serves the whole chain: as the start of the visit, the time of the diagnosis
    // and the time stamp of all four messages.
    const QString inf_time = _DateTimeToStr_1(t);
    // The bill number plays two parts: it is the outpatient number of the registration and the
    // charge batch number of the fee lines. The undo (2205) and the settlement (2207) build the
    // batch number from the bill in the same way, so a change here must be made there too.
    const QString bill = QString::number(shoufeidanjuhao);
    const QString drCode = s(h, 0, "YBJK_YISHIBIANMA"), drName = s(h, 0, "YISHENGMINGCHENG");
    const QString deptCode = s(h, 0, "KESHIYIBAOBIANMA"), deptName = s(h, 0, "KESHIMINGCHENG");
    QString answer;
    _Rec_Output_Head head;

    // 2201: registration; nothing to undo when it fails
    _Rec_2201In r1{psn_no, xianzhong, t, mdtrt_cert_type, mdtrt_cert_no, bill, drCode, drName, deptCode, deptName,
                   s(h, 0, "YBJK_CATY_VALUE"), QString()};
    if (FaSongJieSuanXiaoXi([&](const QString &m) { return JSON_2201_InputMakeString(r1, m, insuplc_admdvs, inf_time); },
                            t, answer, error_msg) != 0)
        return false;
    if (!JSON_2201_Output(answer, head, _rec2201out, error_msg)) {
        // Without an id, a later call of MenZhen_CheXiaoZuiJinYuJieSuan with this record returns
        // at once instead of cancelling a visit that was not confirmed.
        _rec2201out.mdtrt_id.clear();
        return false;
    }
    // A readable answer can still be a refusal: infcode other than 0 means that the platform did
    // not register the visit, and err_msg holds its reason.
    if (head.infcode != 0) {
        _rec2201out.mdtrt_id.clear();
        error_msg = QStringLiteral("【医保接口】调用2201 进行医保挂号返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // every failure from here undoes the registration first
    auto undo = [&](const QString &text) {
        // The undo keeps its own errors to itself, and error_msg is set after it, so the user sees
        // why the chain stopped and not how the clean-up went. The constant false lets a step
        // return the result of undo directly.
        MenZhen_CheXiaoZuiJinYuJieSuan(shoufeidanjuhao, insuplc_admdvs, _rec2201out);
        error_msg = text;
        return false;
    };
    // Sends one message after the registration and sorts the failures: no answer and an unreadable
    // answer report err, a refusal reports the given prefix with the platform's text. All three
    // undo the visit. answer and head are shared between the steps, so each parse must fill head
    // anew.
    auto step = [&](const std::function<QString(const QString &)> &build,
                    const std::function<bool(QString &)> &parse, const QString &refusal) {
        QString err;
        if (FaSongJieSuanXiaoXi(build, t, answer, err) != 0)
            return undo(err);
        if (!parse(err))
            return undo(err);
        if (head.infcode != 0)
            return undo(refusal + head.err_msg);
        return true;
    };

    // 2203: the visit and its one diagnosis
    _Rec_2203In r3;
    // The birth-control fields stay at their defaults; the null date among them is sent as "".
    r3.mdtrt_id = _rec2201out.mdtrt_id;
    r3.psn_no = psn_no;
    r3.med_type = yiliaoleibie;
    r3.begntime = t;
    r3.dise_codg = mantebingbianma;
    r3.dise_name = mantebingmingcheng;
    // Filled by position, so the values must follow the field order of _Rec_2203In_diseinfo;
    // nearly all of them are strings, and the compiler would not notice two that changed places.
    // The diagnosis is the one on the bill, with serial number 1.
    const QList<_Rec_2203In_diseinfo> dise{{QStringLiteral("1"), 1, s(h, 0, "ICDBIANMA"), s(h, 0, "MENZHENZHENDUAN"),
                                            deptName, drCode, drName, t, QStringLiteral("1")}};
    if (!step([&](const QString &m) { return JSON_2203_InputMakeString(r3, dise, m, insuplc_admdvs, inf_time); },
              [&](QString &err) { return JSON_2203_Output(answer, head, err); },
              QStringLiteral("【医保接口】调用2203 进行门诊就诊信息上传返回错误，接口返回的错误信息是:\r\n")))
        return false;

    // 2204: every line in one request; the total is their exact sum
    QList<_Rec_2204In_listitem> lines;
    Decimal total = Decimal::fromInt(0);
    const fb::DataSet &mx = FDQuery_MingXi;
    for (int r = 0; r < mx.rowCount(); ++r) {
        _Rec_2204In_listitem l;
        // The bill's own line number identifies the fee line on the platform. The recording writes
        // the same value to FEEDETL_SN of G_BA02_A2204, which lets uploaded and stored lines be
        // matched.
        l.feedetl_sn = s(mx, r, "MINGXIJILUSN");
        l.mdtrt_id = _rec2201out.mdtrt_id;
        l.psn_no = psn_no;
        l.chrg_bchno = bill;
        l.dise_codg = mantebingbianma;
        // Empty when the bill did not come from a prescription, since the prescription is
        // left-joined.
        l.rxno = s(h, 0, "YIZHUJILUSN");
        l.rx_circ_flag = QStringLiteral("0");
        // The time of charging on the bill, not the time of this request: a bill may be settled
        // well after it was charged.
        l.fee_ocur_time = h.value(0, QStringLiteral("SHOUFEISHIJIAN")).toDateTime();
        l.med_list_codg = s(mx, r, "GUOJIA_FUMA");
        l.medins_list_codg = s(mx, r, "MLSN");
        // The amount comes from the running total and not from cnt times pric, so the two can
        // differ by less than a cent: one piece at 1.333 is sent with pric 1.333 and an amount of
        // 1.33.
        l.det_item_fee_sumamt = d(mx, r, "XJJE");
        l.cnt = mx.value(r, QStringLiteral("SL")).toInt();
        l.pric = d(mx, r, "DJ_K2");
        l.prd_days = 1;
        l.bilg_dept_codg = deptCode;
        l.bilg_dept_name = deptName;
        // The bill names one doctor, who is sent both as the billing and as the ordering doctor.
        l.bilg_dr_codg = l.orders_dr_code = drCode;
        l.bilg_dr_name = l.orders_dr_name = drName;
        l.hosp_appr_flag = yiyuanshenpibiaozhi;
        l.tcmdrug_used_way = QStringLiteral("1");
        // Summed from the very amounts that are sent, so the total of the 2206 agrees with the
        // lines of the 2204. Three lines of 1.33 give 3.99, not the 4.00 that rounding 3.999 would
        // give.
        total += l.det_item_fee_sumamt;
        lines.append(l);
    }
    if (!step([&](const QString &m) { return JSON_2204_InputMakeString(lines, m, insuplc_admdvs, inf_time); },
              [&](QString &err) { return JSON_2204_Output(answer, head, err); },
              QStringLiteral("【医保接口】调用2204 进行门诊费用明细信息上传返回错误，接口返回的错误信息是:\r\n")))
        return false;

    // 2206: the pre-settlement
    _Rec_2206_In r6;
    // The same person, certificate, visit and batch number as in the steps before; the insurance
    // type goes out under insutype and the kind of treatment under med_type.
    r6.psn_no = psn_no;
    r6.mdtrt_cert_type = mdtrt_cert_type;
    r6.mdtrt_cert_no = mdtrt_cert_no;
    r6.med_type = yiliaoleibie;
    r6.medfee_sumamt = total;
    r6.psn_setlway = gerenjiesuanfangshi;
    r6.mdtrt_id = _rec2201out.mdtrt_id;
    r6.chrg_bchno = bill;
    r6.acct_used_flag = gerenzhanghushiyongbiaozhi;
    r6.insutype = xianzhong;
    r6.exp_content = JiuZhenKuoZhanXinXi();
    if (!step([&](const QString &m) { return JSON_2206_InputMakeString(r6, m, insuplc_admdvs, inf_time); },
              [&](QString &err) { return JSON_2206_Output(answer, head, _rec2206out, _rec2206setldetail_list, err); },
              QStringLiteral("【医保接口】调用2206 进行门诊预结算返回错误，接口返回的错误信息是:\r\n")))
        return false;
    // The text is empty on success, so a caller may show error_msg without looking at the result
    // first.
    error_msg.clear();
    return true;
}

// A JSON object held as text, the same for every visit; the quotes inside must stay escaped and
// the braces balanced. It goes out as exp_content of the pre-settlement.
QString THuNanYB::JiuZhenKuoZhanXinXi()
{
    return QStringLiteral("{\"TRUM_FLAG\":\"0\",\"MDTRT_GRP_TYPE\":\"\",\"OTP_ER_REFL_FLAG\":\"1\",\"REL_TTP_FLAG\":\"0\"}");
}

// Undoes a pre-settlement in reverse order: first the fee lines (2205), then the registration
// (2202). It serves both the failed chain and a caller who gives up a finished pre-settlement. It
// reports nothing back: neither answer is read, and a failure of the first message doesn't hold
// back the second.
void THuNanYB::MenZhen_CheXiaoZuiJinYuJieSuan(int shoufeidanjuhao, const QString &insuplc_admdvs,
                                              const _Rec_2201Out &rec2201out)
{
    // An empty id means that no registration was confirmed, so there is nothing to name in either
    // message.
    if (rec2201out.mdtrt_id.isEmpty())
        return;
    QDateTime t;
    try {
        t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
        // The local clock will do here: the undo should still go out when the database can't be
        // reached, and the time is needed only for the message id and the time stamp.
        t = QDateTime::currentDateTime();
    }
    const QString inf_time = _DateTimeToStr_1(t);
    QString answer, err;
    const _Rec_2205In r5{rec2201out.mdtrt_id, QString::number(shoufeidanjuhao), rec2201out.psn_no, QString()};
    // The result is ignored on purpose of the sequence: when the chain stopped at the 2203, no fee
    // lines were uploaded yet, and the registration must be cancelled whatever the platform says
    // to this message.
    FaSongJieSuanXiaoXi([&](const QString &m) { return JSON_2205_InputMakeString(r5, m, insuplc_admdvs, inf_time); }, t,
                        answer, err);
    // The outpatient number is taken from the answer to the 2201, not rebuilt from the bill, so
    // the cancellation names the visit as the platform returned it.
    const _Rec_2202In r2{rec2201out.mdtrt_id, rec2201out.psn_no, rec2201out.ipt_otp_no, QString()};
    FaSongJieSuanXiaoXi([&](const QString &m) { return JSON_2202_InputMakeString(r2, m, insuplc_admdvs, inf_time); }, t,
                        answer, err);
}

// Settles a bill that was pre-settled before. True means that the platform has settled, even when
// the local recording failed; the caller must then look at jilu_error as well. False means that it
// was not sent, was refused, or got no readable answer and a reversal was tried; error_msg tells
// which. msgid_2207 is filled only on true.
bool THuNanYB::MenZhen_JieSuan(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p,
                               _Rec_2207_Out &_rec2207out, QList<_Rec_2207_Out_setldetail> &_rec2207setldetail_list,
                               QString &msgid_2207, QString &error_msg, QString &jilu_error)
{
    msgid_2207.clear();
    error_msg.clear();
    jilu_error.clear();
    if (MyDataModule()->RefuseWithoutRight(usd, Right::InsuranceSettlement)) {
        error_msg = MyDataModule()->LastErrorText();
        return false;
    }
    const OperatorScope scope(*this, usd, Right::InsuranceSettlement);
    QDateTime t;
    QString m;
    try {
        // An early check that spares the sign-in and the message id. The binding one is made again
        // in MenZhen_ZengJiaDaiChongZheng under the lock of the bill's row, because another
        // counter can start between the two.
        if (YouWeiChongZhengJieSuan(p.shoufeidanjuhao)) {
            error_msg = DaiChongZhengTiShi();
            return false;
        }
        t = MyDataModule()->DBExecProc_GetDBServerDateTime();
        // the sign-in goes first, so that nothing can fail between the pending row and the send
        if (JieKou_ShiFouXuYaoQianDao()) {
            QString err;
            if (!JieKou_QianDao(usd, Right::InsuranceSettlement, err)) {
                error_msg = err;
                return false;
            }
        }
        // Made here and not in FaSongJieSuanXiaoXi, because the same id has to stand in the
        // pending row, in the 2207 and in a reversal: it is all that identifies a settlement whose
        // answer was lost.
        m = Create_msgid(false, t);
    } catch (const std::exception &e) {
        error_msg = TMyDataModule::UserErrorText(e);
        return false;
    }
    _Rec_2207_In r;
    r.psn_no = p.psn_no;
    r.mdtrt_cert_type = p.mdtrt_cert_type;
    r.mdtrt_cert_no = p.mdtrt_cert_no;
    r.med_type = p.yiliaoleibie;
    // The total as the platform answered it in the pre-settlement, not summed again from the bill,
    // so both messages speak of the same amount.
    r.medfee_sumamt = p.zje;
    r.psn_setlway = p.gerenjiesuanfangshi;
    r.mdtrt_id = p.mdtrt_id;
    r.chrg_bchno = QString::number(p.shoufeidanjuhao);
    r.insutype = p.xianzhong;
    r.acct_used_flag = p.gerenzhanghushiyongbiaozhi;
    // The split is left to the platform: these four go out as 0, and the amounts that count come
    // back in the answer. The two trace counts keep their -1 and are sent as null.
    r.fulamt_ownpay_amt = r.overlmt_selfpay = r.preselfpay_amt = r.inscp_scp_amt = Decimal::fromInt(0);
    r.exp_content = p.exp_content;
    // Built before the pending row is written, so that after the commit only the send itself
    // remains to be done.
    const QString request = JSON_2207_InputMakeString(r, m, p.insuplc_admdvs, _DateTimeToStr_1(t));

    QString refusal;
    // Without a committed pending row nothing is sent, since a lost answer could then not be
    // traced after a crash. An empty refusal stands for a database failure, whose details are
    // replaced by a general text.
    if (!MenZhen_ZengJiaDaiChongZheng(*MyDataModule(), usd, p, m, t, refusal)) {
        error_msg = !refusal.isEmpty()
            ? refusal
            : QStringLiteral("【HIS】写入医保结算待冲正记录失败，本次结算没有发送到医保端，请稍后重试!");
        return false;
    }

    QString answer, sendError;
    _Rec_Output_Head head;
    bool read = false;
    // read becomes true only when an answer arrived and could be parsed. An answer that arrived
    // but can't be read is treated like a lost one, because it doesn't tell whether the platform
    // settled.
    if (Call_InterfaceService(request, answer, sendError) == 0)
        read = JSON_2207_Output(answer, head, _rec2207out, _rec2207setldetail_list, sendError);
    if (!read) {
        // the outcome is unknown: reverse it at once; the row stays, marked when that worked
        QString reversalError;
        // 0 means that the platform took the reversal: the row is marked and the bill can be
        // settled again. Otherwise the row stays unmarked and keeps blocking the bill until the
        // interrupted settlement is worked off. The same holds if only the marking fails.
        if (ChongZhengJiaoYi(p.insuplc_admdvs, p.psn_no, m, QStringLiteral("2207"), reversalError) == 0) {
            MenZhen_XiuGaiYiChongZheng(usd, Right::InsuranceSettlement, m);
            error_msg = sendError;
        } else {
            error_msg = reversalError;
        }
        return false;
    }
    if (head.infcode != 0) {
        // A clear refusal means that nothing was settled, so there is nothing to reverse; the row
        // is deleted rather than marked, and the bill can be tried again at once.
        MenZhen_ShanChuYiChongZheng(usd, Right::InsuranceSettlement, m);
        error_msg = QStringLiteral("【医保接口】调用2207 进行门诊结算返回错误，接口返回的错误信息是:\r\n") + head.err_msg;
        return false;
    }
    // Set before the recording, so the caller has the id of the accepted message even when the
    // recording fails.
    msgid_2207 = m;
    if (g_afterAnswerHook)
        g_afterAnswerHook();
    QString err;
    // A failed recording is rolled back as a whole, including the deletion of the pending row. The
    // row thus stays unmarked, and the settlement can be found and reversed in the window that the
    // text names.
    if (!MenZhen_JiLuJieSuan(usd, p, _rec2207out, m, err))
        jilu_error = QStringLiteral("【HIS】医保端已结算成功，但写入本地结算数据失败，本收费单已列入"
                                    "\"医保结算单冲正(结算过程故障,如死机断网断电)\"，请在该窗口冲正后重新结算。"
                                    "错误信息是:\r\n") + err;
    return true;
}

// Splits the bill's total hj in the proportion in which the platform split its own total, since
// the two need not be equal. With medfee_sumamt 100.00, ins 60.00 and hj 50.00, the insurance gets
// 60 * 50 / 100 = 30.00 and the patient the remaining 20.00.
void THuNanYB::JieSuanFenZhang(const Decimal &hj, const Decimal &medfee_sumamt, const Decimal &ins, Decimal &xj_a1k1,
                               Decimal &xj_a2k1)
{
    // Avoids a division by zero; with nothing settled, the whole of hj falls to the patient.
    if (medfee_sumamt == Decimal::fromInt(0)) {
        xj_a1k1 = Decimal::fromScaled(0, 2);
    } else {
        // Multiplies before dividing and keeps ten decimals until the one rounding to cents;
        // dividing first would round the ratio and could shift the result by a cent.
        xj_a1k1 = JinE_QuZhengDaoFen((ins * hj).divided(medfee_sumamt, 10));
    }
    // the patient's share is the rest, so the two always add up to the bill's total
    xj_a2k1 = hj - xj_a1k1;
}

// Writes an accepted settlement in one transaction: the uploaded lines, the settlement row, the
// bill's split and the deletion of the pending row. A failure at any point undoes them all and
// comes back as false with the text in error. msgid must be the id under which the pending row was
// written.
bool THuNanYB::MenZhen_JiLuJieSuan(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p,
                                   const _Rec_2207_Out &a, const QString &msgid, QString &error)
{
    TMyDataModule &dm = *MyDataModule();
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettlement);
            const QString bill = QString::number(p.shoufeidanjuhao);
            // Read again rather than passed in; the running total gives the amounts afresh, as it
            // did for the upload.
            const fb::DataSet mx = MenZhen_MingXiChaXun(p.shoufeidanjuhao);
            for (int r = 0; r < mx.rowCount(); ++r)
                dm.Execute(QStringLiteral(
                               "INSERT INTO G_BA02_A2204 (MINGXIJILUSN, SHOUFEIDANJUHAO, SETL_ID, MLSN, MC, GG, DW, "
                               "FEEDETL_SN, CHRG_BCHNO, MED_LIST_CODG, MEDINS_LIST_CODG, DET_ITEM_FEE_SUMAMT, CNT, PRIC, "
                               "HOSP_APPR_FLAG, EXP_CONTENT) VALUES (NEXT VALUE FOR SEQ_KB02, :B, :SETL_ID, :MLSN, :MC, "
                               ":GG, :DW, :SN, :CH, :CODG, :MLSNT, :JE, :SL, :DJ, :HA, '')"),
                           {{"B", p.shoufeidanjuhao},
                            {"SETL_ID", a.setl_id},
                            {"MLSN", mx.value(r, QStringLiteral("MLSN"))},
                            {"MC", s(mx, r, "MC")},
                            {"GG", s(mx, r, "GG")},
                            {"DW", s(mx, r, "DW")},
                            {"SN", s(mx, r, "MINGXIJILUSN")},
                            {"CH", bill},
                            {"CODG", s(mx, r, "GUOJIA_FUMA")},
                            {"MLSNT", s(mx, r, "MLSN")},
                            {"JE", dec(d(mx, r, "XJJE"))},
                            {"SL", mx.value(r, QStringLiteral("SL"))},
                            {"DJ", dec(d(mx, r, "DJ_K2"))},
                            {"HA", p.yiyuanshenpibiaozhi}});
            // Person, visit and amounts come from the platform's answer; what it doesn't return,
            // such as the certificate number, and the choices of the counter come from p. A1 to
            // A13 follow the columns from MEDFEE_SUMAMT to ACCT_MULAID_PAY, and H1 to H8 the last
            // eight from HIFP_PAY on, so a new column needs its place in both lists.
            dm.Execute(
                QStringLiteral(
                    "INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, JIESUANZHESN, SHIFOUCHEXIAO, SHIFOUQINGSUAN, "
                    "QINGSUANJIJINKOUKUAN, R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, DISE_CODG, DISE_NAME, IPT_OTP_NO, "
                    "PSN_NO, PSN_NAME, PSN_CERT_TYPE, CERTNO, GEND, NATY, BRDY, PSN_TYPE, CVLSERV_FLAG, MDTRT_CERT_TYPE, "
                    "MDTRT_CERT_NO, MED_TYPE, PSN_SETLWAY, MDTRT_ID, CHRG_BCHNO, INSUTYPE, ACCT_USED_FLAG, SETL_TIME, "
                    "SETL_ID, MEDFEE_SUMAMT, FULAMT_OWNPAY_AMT, OVERLMT_SELFPAY, PRESELFPAY_AMT, INSCP_SCP_AMT, "
                    "ACT_PAY_DEDC, FUND_PAY_SUMAMT, PSN_PART_AMT, ACCT_PAY, PSN_CASH_PAY, HOSP_PART_AMT, BALC, "
                    "ACCT_MULAID_PAY, MEDINS_SETL_ID, CLR_OPTINS, CLR_WAY, CLR_TYPE, HIFDM_PAY, EXP_CONTENT, "
                    "INSUPLC_ADMDVS, MSGID, CHONGZHENG_SHIFOUCHONGZHENG, EMP_NAME, HIFP_PAY, POOL_PROP_SELFPAY, "
                    "CVLSERV_PAY, HIFES_PAY, HIFMI_PAY, HIFOB_PAY, MAF_PAY, OTH_PAY) VALUES (:B, :U, FALSE, FALSE, 0, "
                    "FUN_GENUUID_D(), FUN_NOW(), :BR, :XM, :XB, :DC, :DN, :IPT, :PSN_NO, :PSN_NAME, :PCT, :CERTNO, :GEND, "
                    ":NATY, :BRDY, :PSN_TYPE, :CVL, :MCT, :MCN, :MED_TYPE, :SETLWAY, :MDTRT_ID, :CH, :INSUTYPE, :ACCT, "
                    ":SETL_TIME, :SETL_ID, :A1, :A2, :A3, :A4, :A5, :A6, :A7, :A8, :A9, :A10, :A11, :A12, :A13, :MSID, "
                    ":CLR_OPTINS, :CLR_WAY, :CLR_TYPE, :HIFDM, :EXP, :AREA, :MSGID, FALSE, :EMP, :H1, :H2, :H3, :H4, "
                    ":H5, :H6, :H7, :H8)"),
                {{"B", p.shoufeidanjuhao},
                 {"U", p.usersn},
                 {"BR", p.bingrensn},
                 {"XM", p.xm.trimmed()},
                 {"XB", p.xb.trimmed()},
                 {"DC", p.mantebingbianma},
                 {"DN", p.mantebingmingcheng},
                 {"IPT", p.ipt_otp_no},
                 {"PSN_NO", a.psn_no},
                 {"PSN_NAME", a.psn_name},
                 {"PCT", a.psn_cert_type},
                 {"CERTNO", a.certno},
                 {"GEND", a.gend},
                 {"NATY", a.naty},
                 {"BRDY", a.brdy.isValid() ? QVariant(a.brdy) : QVariant()},
                 {"PSN_TYPE", a.psn_type},
                 {"CVL", a.cvlserv_flag},
                 {"MCT", a.mdtrt_cert_type},
                 {"MCN", p.mdtrt_cert_no},
                 {"MED_TYPE", a.med_type},
                 {"SETLWAY", p.gerenjiesuanfangshi},
                 {"MDTRT_ID", a.mdtrt_id},
                 {"CH", QString::number(p.shoufeidanjuhao)},
                 {"INSUTYPE", a.insutype},
                 {"ACCT", p.gerenzhanghushiyongbiaozhi},
                 {"SETL_TIME", timeOrNull(a.setl_time)},
                 {"SETL_ID", a.setl_id},
                 {"A1", dec(a.medfee_sumamt)},
                 {"A2", dec(a.fulamt_ownpay_amt)},
                 {"A3", dec(a.overlmt_selfpay)},
                 {"A4", dec(a.preselfpay_amt)},
                 {"A5", dec(a.inscp_scp_amt)},
                 {"A6", dec(a.act_pay_dedc)},
                 {"A7", dec(a.fund_pay_sumamt)},
                 {"A8", dec(a.psn_part_amt)},
                 {"A9", dec(a.acct_pay)},
                 {"A10", dec(a.psn_cash_pay)},
                 {"A11", dec(a.hosp_part_amt)},
                 {"A12", dec(a.balc)},
                 {"A13", dec(a.acct_mulaid_pay)},
                 {"MSID", a.medins_setl_id},
                 {"CLR_OPTINS", a.clr_optins},
                 {"CLR_WAY", a.clr_way},
                 {"CLR_TYPE", a.clr_type},
                 {"HIFDM", dec(a.hifdm_pay)},
                 {"EXP", p.exp_content},
                 {"AREA", p.insuplc_admdvs},
                 {"MSGID", msgid},
                 {"EMP", p.emp_name},
                 {"H1", dec(a.hifp_pay)},
                 {"H2", dec(a.pool_prop_selfpay)},
                 {"H3", dec(a.cvlserv_pay)},
                 {"H4", dec(a.hifes_pay)},
                 {"H5", dec(a.hifmi_pay)},
                 {"H6", dec(a.hifob_pay)},
                 {"H7", dec(a.maf_pay)},
                 {"H8", dec(a.oth_pay)}});
            // the insurance part becomes the outside payer's share, the rest the patient's, paid in
            // full at the counter: that is what the counter's takings count for this bill
            const fb::DataSet sum = dm.Query(
                QStringLiteral("SELECT XJ_A1K1, XJ_A2K1, FUKUAN_A1 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :B"),
                {{"B", p.shoufeidanjuhao}});
            if (sum.isEmpty())
                throw std::runtime_error("收费单不存在");
            // The two shares are added because their sum is the bill's total however it is split
            // at the moment.
            const Decimal hj = d(sum, 0, "XJ_A1K1") + d(sum, 0, "XJ_A2K1");
            // Money from the personal account counts as insurance too: with a total of 100.00, a
            // fund payment of 55.00 and 5.00 from the account, ins is 60.00 and self is 40.00.
            const Decimal ins = a.fund_pay_sumamt + a.acct_pay;
            const Decimal self = a.medfee_sumamt - ins;
            Decimal a1k1, a2k1;
            // The K1 columns take the shares scaled to the bill's total, while XJ_A1K2 and the K2
            // and K3 columns of the patient take the platform's own ins and self.
            JieSuanFenZhang(hj, a.medfee_sumamt, ins, a1k1, a2k1);
            // the fund is the outside payer once it pays a share
            const QString payer = ins.isZero() ? s(sum, 0, "FUKUAN_A1") : OutsidePayerOf(a.insutype);
            // The condition on YBJK_SETL_ID makes this the last guard against a double recording:
            // if the bill already carries an id, no row is updated, the expected count of 1 is
            // missed, and the inserts above are rolled back with it.
            TMyDataModule::ExpectRows(
                dm.Execute(QStringLiteral("UPDATE G_AE23_A1 SET XJ_A1K1 = :A1K1, XJ_A1K2 = :A1K2, XJ_A2K1 = :A2K1, "
                                          "XJ_A2K2 = :A2K2, XJ_A2K3 = :A2K2, XJ_A2K3_INIT = :A2K2, FUKUAN_A1 = :PAYER, "
                                          "YBJK_PSN_NO = :PSN_NO, YBJK_SETL_ID = "
                                          ":SETL_ID, YBJK_PSN_CERT_TYPE = :PCT, YBJK_CERTNO = :CERTNO, YBJK_PSN_NAME = "
                                          ":PSN_NAME, YBJK_MDTRT_ID = :MDTRT_ID WHERE SHOUFEIDANJUHAO = :B "
                                          "AND (YBJK_SETL_ID IS NULL OR CHAR_LENGTH(TRIM(YBJK_SETL_ID)) = 0)"),
                           {{"A1K1", dec(a1k1)},
                            {"A1K2", dec(ins)},
                            {"A2K1", dec(a2k1)},
                            {"A2K2", dec(self)},
                            {"PAYER", payer},
                            {"PSN_NO", a.psn_no},
                            {"SETL_ID", a.setl_id},
                            {"PCT", a.psn_cert_type},
                            {"CERTNO", a.certno},
                            {"PSN_NAME", a.psn_name},
                            {"MDTRT_ID", a.mdtrt_id},
                            {"B", p.shoufeidanjuhao}}),
                // another settlement's id is never overwritten
                1, QStringLiteral("收费单不存在或已经医保报账"));
            dm.Execute(QStringLiteral("DELETE FROM G_BA02_A2207A_2601 WHERE OMSGID = :M"), {{"M", msgid}});
        },
        &error);
}

// Fetches what the platform adds to a finished settlement: its fee details (5204) and the person's
// yearly totals (5206). Call it only after a successful settlement, with that answer. The two
// parts are independent, so a failure of the first doesn't stop the second, and neither touches
// the settlement or reports an error.
void THuNanYB::MenZhen_JieSuanHouXu(const TmyUserSecurityData &usd, const TMenZhenJieSuanCanShu &p,
                                    const _Rec_2207_Out &a)
{
    TMyDataModule &dm = *MyDataModule();
    if (dm.RefuseWithoutRight(usd, Right::InsuranceSettlement))
        return; // silent, as its failures are: the settlement itself refused already
    const OperatorScope scope(*this, usd, Right::InsuranceSettlement);
    QDateTime t;
    try {
        t = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
        return;
    }
    const QString inf_time = _DateTimeToStr_1(t);
    QString answer, err;
    _Rec_Output_Head head;
    // the platform's fee details, all or nothing
    QList<_Rec5204Out_item> list;
    // The tests run from left to right and stop at the first failure: sent, parsed, accepted, not
    // empty. Only then is anything written, so a refused query leaves no rows.
    if (FaSongJieSuanXiaoXi([&](const QString &m) {
            return JSON_5204_InputMakeString(a.psn_no, a.setl_id, a.mdtrt_id, m, p.insuplc_admdvs, inf_time);
        },
                            t, answer, err)
            == 0
        && JSON_5204_Output(answer, head, list, err) && head.infcode == 0 && !list.isEmpty()) {
        // All lines go into one transaction, and its result is not passed on. The ids of person,
        // visit and settlement come from the settlement's answer and not from the line. V1 to V54
        // follow the column order from FEEDETL_SN to OPT_TIME.
        dm.RunOperation([&] {
            dm.RequireRight(usd, Right::InsuranceSettlement);
            for (const _Rec5204Out_item &i : list)
                dm.Execute(
                    QStringLiteral(
                        "INSERT INTO G_BA02_A5204 (MINGXIJILUSN, SHOUFEIDANJUHAO, PSN_NO, MDTRT_ID, SETL_ID, FEEDETL_SN, "
                        "RX_DRORD_NO, MED_TYPE, FEE_OCUR_TIME, CNT, PRIC, SIN_DOS_DSCR, USED_FRQU_DSCR, PRD_DAYS, "
                        "MEDC_WAY_DSCR, DET_ITEM_FEE_SUMAMT, PRIC_UPLMT_AMT, SELFPAY_PROP, FULAMT_OWNPAY_AMT, "
                        "OVERLMT_AMT, PRESELFPAY_AMT, INSCP_SCP_AMT, CHRGITM_LV, HILIST_CODE, HILIST_NAME, LIST_TYPE, "
                        "MED_LIST_CODG, MEDINS_LIST_CODG, MEDINS_LIST_NAME, MED_CHRGITM_TYPE, PRODNAME, SPEC, "
                        "DOSFORM_NAME, BILG_DEPT_CODG, BILG_DEPT_NAME, BILG_DR_CODG, BILG_DR_NAME, ACORD_DEPT_CODG, "
                        "ACORD_DEPT_NAME, ORDERS_DR_CODE, ORDERS_DR_NAME, LMT_USED_FLAG, HOSP_PREP_FLAG, "
                        "HOSP_APPR_FLAG, TCMDRUG_USED_WAY, PRODPLAC_TYPE, BAS_MEDN_FLAG, HI_NEGO_DRUG_FLAG, "
                        "CHLD_MEDC_FLAG, ETIP_FLAG, ETIP_HOSP_CODE, DSCG_TKDRUG_FLAG, LIST_SP_ITEM_FLAG, "
                        "MATN_FEE_FLAG, DRT_REIM_FLAG, MEMO, OPTER_ID, OPTER_NAME, OPT_TIME) VALUES (NEXT VALUE FOR "
                        "SEQ_KB02, :B, :PSN_NO, :MDTRT_ID, :SETL_ID, :V1, :V2, :V3, :V4, :V5, :V6, :V7, :V8, :V9, :V10, "
                        ":V11, :V12, :V13, :V14, :V15, :V16, :V17, :V18, :V19, :V20, :V21, :V22, :V23, :V24, :V25, "
                        ":V26, :V27, :V28, :V29, :V30, :V31, :V32, :V33, :V34, :V35, :V36, :V37, :V38, :V39, :V40, "
                        ":V41, :V42, :V43, :V44, :V45, :V46, :V47, :V48, :V49, :V50, :V51, :V52, :V53, :V54)"),
                    {{"B", p.shoufeidanjuhao}, {"PSN_NO", a.psn_no}, {"MDTRT_ID", a.mdtrt_id}, {"SETL_ID", a.setl_id},
                     {"V1", i.feedetl_sn}, {"V2", i.rx_drord_no}, {"V3", i.med_type}, {"V4", timeOrNull(i.fee_ocur_time)},
                     {"V5", dec(i.cnt)}, {"V6", dec(i.pric)}, {"V7", i.sin_dos_dscr}, {"V8", i.used_frqu_dscr},
                     {"V9", dec(i.prd_days)}, {"V10", i.medc_way_dscr}, {"V11", dec(i.det_item_fee_sumamt)},
                     {"V12", dec(i.pric_uplmt_amt)}, {"V13", dec(i.selfpay_prop)}, {"V14", dec(i.fulamt_ownpay_amt)},
                     {"V15", dec(i.overlmt_amt)}, {"V16", dec(i.preselfpay_amt)}, {"V17", dec(i.inscp_scp_amt)},
                     {"V18", i.chrgitm_lv}, {"V19", i.hilist_code}, {"V20", i.hilist_name}, {"V21", i.list_type},
                     {"V22", i.med_list_codg}, {"V23", i.medins_list_codg}, {"V24", i.medins_list_name},
                     {"V25", i.med_chrgitm_type}, {"V26", i.prodname}, {"V27", i.spec}, {"V28", i.dosform_name},
                     {"V29", i.bilg_dept_codg}, {"V30", i.bilg_dept_name}, {"V31", i.bilg_dr_codg},
                     {"V32", i.bilg_dr_name}, {"V33", i.acord_dept_codg}, {"V34", i.acord_dept_name},
                     {"V35", i.orders_dr_code}, {"V36", i.orders_dr_name}, {"V37", i.lmt_used_flag},
                     {"V38", i.hosp_prep_flag}, {"V39", i.hosp_appr_flag}, {"V40", i.tcmdrug_used_way},
                     {"V41", i.prodplac_type}, {"V42", i.bas_medn_flag}, {"V43", i.hi_nego_drug_flag},
                     {"V44", i.chld_medc_flag}, {"V45", i.etip_flag}, {"V46", i.etip_hosp_code},
                     {"V47", i.dscg_tkdrug_flag}, {"V48", i.list_sp_item_flag}, {"V49", i.matn_fee_flag},
                     {"V50", i.drt_reim_flag}, {"V51", i.memo}, {"V52", i.opter_id}, {"V53", i.opter_name},
                     {"V54", timeOrNull(i.opt_time)}});
        });
    }
    // the person's totals of the settlement year, of the settled insurance type only
    QList<_Rec5206Out_item> cum;
    // Starts from a fresh head, so that nothing of the 5204 answer can be taken for the result of
    // the 5206.
    head = _Rec_Output_Head();
    if (FaSongJieSuanXiaoXi([&](const QString &m) { return JSON_5206_InputMakeString(a.psn_no, QString(), m, inf_time); },
                            t, answer, err)
            != 0
        || !JSON_5206_Output(answer, head, cum, err) || head.infcode != 0)
        return;
    // The year of the settlement, not of this query: a bill settled on 31 December and queried
    // after midnight still gets the totals of the old year. The server time steps in when the
    // answer had no settlement time.
    const QString year = QString::number((a.setl_time.isValid() ? a.setl_time : t).date().year());
    // All four start at 0 and stay there when the platform sends no item for their code.
    qint64 cnt = 0;
    Decimal medfee = Decimal::fromInt(0), hifp = medfee, acct = medfee;
    for (const _Rec5206Out_item &i : cum) {
        // The answer can hold other years and insurance types of the same person; adding or taking
        // those would mix separate totals.
        if (i.year != year || i.insutype.trimmed() != a.insutype.trimmed())
            continue;
        // Codes are compared without regard to case or padding. Each match assigns and doesn't
        // add, so if a code came twice, the later item would count.
        const QString code = i.cum_type_code.trimmed().toUpper();
        // The count arrives as a decimal. The fraction is cut off first, because toLongLong gives
        // 0 for a text such as "3.00".
        if (code == QLatin1String("C0000"))
            cnt = i.cum.truncated(0).toString().toLongLong();
        else if (code == QLatin1String("F0000_BIZ11"))
            medfee = i.cum;
        else if (code == QLatin1String("D310102_BIZ11"))
            hifp = i.cum;
        else if (code == QLatin1String("D310201_BIZ11"))
            acct = i.cum;
    }
    // Written even when no item matched, with zeros. ACT_PAY_DEDC and PSN_CASH_PAY are fixed at 0,
    // as no code is read for them.
    dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettlement);
        dm.Execute(QStringLiteral("INSERT INTO G_BA02_A2207A_A1 (SHOUFEIDANJUHAO, SETL_ID, CNT, MEDFEE_SUMAMT, "
                                  "ACT_PAY_DEDC, HIFP_PAY, ACCT_PAY, PSN_CASH_PAY) VALUES (:B, :S, :C, :M, 0, :H, :A, 0)"),
                   {{"B", p.shoufeidanjuhao}, {"S", a.setl_id}, {"C", cnt}, {"M", dec(medfee)}, {"H", dec(hifp)},
                    {"A", dec(acct)}});
    });
}

// Packs single values into the parameter record and hands over to the overload below. It sets just
// the fields that the pending row stores, and the refusal text is dropped: the caller learns only
// whether the row was written.
bool THuNanYB::MenZhen_ZengJiaDaiChongZheng(const TmyUserSecurityData &usd, const QString &OMSGID, const QString &XM, const QString &XB,
                                            const QString &PSN_NO, const QString &MDTRT_ID, const QString &INSUTYPE,
                                            const QString &MED_TYPE, const QString &INSUPLC_ADMDVS,
                                            qint64 SHOUFEIDANJUHAO, qint64 JIESUANZHESN, qint64 BINGRENSN,
                                            const Decimal &MEDFEE_SUMAMT, const QDateTime &SETL_TIME)
{
    TMenZhenJieSuanCanShu p;
    p.xm = XM;
    p.xb = XB;
    p.psn_no = PSN_NO;
    p.mdtrt_id = MDTRT_ID;
    p.xianzhong = INSUTYPE;
    p.yiliaoleibie = MED_TYPE;
    p.insuplc_admdvs = INSUPLC_ADMDVS;
    p.shoufeidanjuhao = SHOUFEIDANJUHAO;
    p.usersn = JIESUANZHESN;
    p.bingrensn = BINGRENSN;
    p.zje = MEDFEE_SUMAMT;
    QString refusal;
    return MenZhen_ZengJiaDaiChongZheng(*MyDataModule(), usd, p, OMSGID, SETL_TIME, refusal);
}

// Writes the row that must exist before a 2207 is sent, and refuses a bill that is unknown,
// already settled or still waiting for a reversal. True means that the row is committed. On false,
// refusal holds the reason if it was one of these rules, and is empty if the database failed.
bool THuNanYB::MenZhen_ZengJiaDaiChongZheng(TMyDataModule &dm, const TmyUserSecurityData &usd,
                                            const TMenZhenJieSuanCanShu &p, const QString &OMSGID,
                                            const QDateTime &SETL_TIME, QString &refusal)
{
    refusal.clear();
    const bool ok = dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettlement);
        // the bill's row stays locked until the pending row is committed: a second settlement of
        // the bill waits here and then finds that row (or the settlement id) and stops
        const fb::DataSet bill = dm.Query(QStringLiteral("SELECT YBJK_SETL_ID FROM G_AE23_A1 "
                                                         "WHERE SHOUFEIDANJUHAO = :B WITH LOCK"),
                                          {{"B", p.shoufeidanjuhao}});
        if (bill.isEmpty())
            throw OperationError(QStringLiteral("收费单不存在，不能办理结算!"));
        // A settlement finished by another counter while this one waited for the lock shows up
        // here, through the id that the recording wrote to the bill.
        if (!s(bill, 0, "YBJK_SETL_ID").isEmpty())
            throw OperationError(YiJieSuanTiShi());
        // IS NOT TRUE counts a null mark as pending too, while rows marked as reversed don't block
        // a new settlement. The insert below doesn't name OINFNO, so this check relies on the
        // value that the table itself gives the column.
        if (dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE SHOUFEIDANJUHAO = :B "
                                    "AND OINFNO = '2207' AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE"),
                     {{"B", p.shoufeidanjuhao}})
                .value(0, 0)
                .toLongLong()
            > 0)
            throw OperationError(DaiChongZhengTiShi());
        // The row starts unmarked and carries what a reversal needs later: the message id, the
        // person and the insured region. The total is rounded to cents, the form in which the 2207
        // sends it.
        dm.Execute(QStringLiteral("INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, SHOUFEIDANJUHAO, JIESUANZHESN, "
                                  "R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, PSN_NO, MDTRT_ID, INSUTYPE, MED_TYPE, "
                                  "MEDFEE_SUMAMT, SETL_TIME, CHONGZHENG_SHIFOUCHONGZHENG, CHONGZHENG_CHONGZHENGSHIJIAN, "
                                  "CHONGZHENG_CHONGZHENGZHESN, INSUPLC_ADMDVS) VALUES (NEXT VALUE FOR SEQ_KB02, :OMSGID, "
                                  ":B, :U, FUN_GENUUID_D(), FUN_NOW(), :BR, :XM, :XB, :PSN_NO, :MDTRT_ID, :INSUTYPE, "
                                  ":MED_TYPE, :JE, :T, FALSE, NULL, NULL, :AREA)"),
                   {{"OMSGID", OMSGID}, {"B", p.shoufeidanjuhao}, {"U", p.usersn}, {"BR", p.bingrensn},
                    {"XM", p.xm.trimmed()}, {"XB", p.xb.trimmed()}, {"PSN_NO", p.psn_no}, {"MDTRT_ID", p.mdtrt_id},
                    {"INSUTYPE", p.xianzhong}, {"MED_TYPE", p.yiliaoleibie},
                    {"JE", dec(JinE_QuZhengDaoFen(p.zje))}, {"T", timeOrNull(SETL_TIME)},
                    {"AREA", p.insuplc_admdvs}});
    });
    // Separates a refusal by rule, whose text is meant for the user, from a database failure, for
    // which the caller has its own wording.
    if (!ok && !dm.LastFailureFromDatabase())
        refusal = dm.LastErrorText();
    return ok;
}

namespace {

// The settlement's own right, or else the interrupted-reversal window's.
int reversalRight(int right)
{
    // Any value other than the settlement's right is replaced by the window's right, so a caller
    // can't get through by passing some other right that the user happens to hold.
    return right == Right::InsuranceSettlement ? right : Right::InsuranceInterruptedReversal;
}

} // namespace

// Marks a pending row as reversed once the platform has confirmed it. The row is kept as a record,
// but no longer blocks the bill. The condition on the mark keeps the time and the person of the
// first reversal if it is called again; a call that finds no row to change still succeeds.
bool THuNanYB::MenZhen_XiuGaiYiChongZheng(const TmyUserSecurityData &usd, int right, const QString &OMSGID)
{
    TMyDataModule &dm = *MyDataModule();
    const qint64 CHONGZHENGZESN = usd.UserSN;
    return dm.RunOperation([&] {
        dm.RequireRight(usd, reversalRight(right));
        dm.Execute(QStringLiteral("UPDATE G_BA02_A2207A_2601 SET CHONGZHENG_SHIFOUCHONGZHENG = TRUE, "
                                  "CHONGZHENG_CHONGZHENGSHIJIAN = FUN_NOW(), CHONGZHENG_CHONGZHENGZHESN = :U "
                                  "WHERE OMSGID = :M AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE"),
                   {{"M", OMSGID}, {"U", CHONGZHENGZESN}});
    });
}

// Deletes the row whether it is marked or not, so it belongs only where the platform has clearly
// refused the settlement. Deleting an id that is already gone is not an error.
bool THuNanYB::MenZhen_ShanChuYiChongZheng(const TmyUserSecurityData &usd, int right, const QString &OMSGID)
{
    TMyDataModule &dm = *MyDataModule();
    return dm.RunOperation([&] {
        dm.RequireRight(usd, reversalRight(right));
        dm.Execute(QStringLiteral("DELETE FROM G_BA02_A2207A_2601 WHERE OMSGID = :M"), {{"M", OMSGID}});
    });
}

// Removes a pending row by hand when the reversal on the platform can't be completed, and frees
// the bill for a new settlement. It sends nothing to the platform: whoever calls it must have
// cleared the case there first. It asks for the settings right, not for that of the settlement.
bool THuNanYB::MenZhen_QingChuDaiChongZheng(const TmyUserSecurityData &usd, const QString &OMSGID,
                                            const QString &yuanyin, QString &error)
{
    error.clear();
    TMyDataModule &dm = *MyDataModule();
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceSettings);
            // The lock keeps another station from marking or deleting the row between this read
            // and the deletion, so the values logged below are those of the row that is removed.
            const fb::DataSet row = dm.Query(
                QStringLiteral("SELECT SHOUFEIDANJUHAO, PSN_NO, MDTRT_ID, INSUPLC_ADMDVS, MEDFEE_SUMAMT, SETL_TIME "
                               "FROM G_BA02_A2207A_2601 WHERE OMSGID = :M AND OINFNO = '2207' "
                               "AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE WITH LOCK"),
                {{"M", OMSGID}});
            // Covers both an unknown id and a row that was reversed in the meantime; a marked row
            // stays as a record and can't be cleared here.
            if (row.isEmpty())
                throw OperationError(QStringLiteral("该待冲正记录已不存在或已冲正，不能清除!"));
            // Must come after the read, as the log text is built from the values of the row.
            dm.Execute(QStringLiteral("DELETE FROM G_BA02_A2207A_2601 WHERE OMSGID = :M"), {{"M", OMSGID}});
            // the row lives on in the call log, with who removed it and why
            const QString what =
                QStringLiteral("清除待冲正记录(医保端冲正失败，已同医保经办机构核实)：收费单号:%1 医保人员编号:%2 "
                               "就诊ID:%3 参保地区:%4 医疗费总额:%5 结算时间:%6 操作员:%7(%8)")
                    .arg(row.value(0, 0).toString(), s(row, 0, "PSN_NO"), s(row, 0, "MDTRT_ID"),
                         s(row, 0, "INSUPLC_ADMDVS"), d(row, 0, "MEDFEE_SUMAMT").toString(2),
                         row.value(0, 5).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         usd.UserName, QString::number(usd.UserSN));
            // Part of the same transaction: if the log can't be written, the deletion is rolled
            // back too, and no row disappears without a trace. The description goes to RUCAN and
            // the given reason to CHUCAN, under the number and message id of the reversal.
            dm.Execute(QStringLiteral("INSERT INTO G_BA01_JIEKOUDIAOYONGRIZHI (MINGXIJILUSN, DIAOYONGSHIJIAN, INFNO, "
                                      "MSGID, RUCAN, CHUCAN, R_GUID, R_LASTMODIFYTIME) VALUES (NEXT VALUE FOR SEQ_KB02, "
                                      "FUN_NOW(), '2601', :M, :RUCAN, :CHUCAN, FUN_GENUUID_D(), FUN_NOW())"),
                       {{"M", OMSGID}, {"RUCAN", what}, {"CHUCAN", yuanyin}});
        },
        &error);
}
