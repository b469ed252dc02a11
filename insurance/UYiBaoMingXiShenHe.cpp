/*
 * Audits one charge bill with the platform and turns the answer into text for the cashier. ShenHe
 * drives the run: GouZaoQingQiu fills the request records from the stored bill, its lines and the
 * pre-settlement, the 3101 or 3102 maker and parser wrap the gateway call, WeiGuiWenBen formats
 * the violations, and a 3103 message reports them back. A failure before that last message ends
 * the run with false and its reason in the text. So false alone does not tell a violation from a
 * failed call; only the text does.
 */
#include "UYiBaoMingXiShenHe.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// Strips the blanks around a stored code or name before it enters the request. The hosplist_name
// of an order is the one text read without it.
QString trimmed(const fb::DataSet &ds, int row, const char *col)
{
    return ds.value(row, QString::fromLatin1(col)).toString().trimmed();
}

// Dictionary entries are looked up by type and code joined with a bar: type "sev_deg" with code
// "1" asks for "sev_deg|1".
QString label(const char *type, const QString &code)
{
    return TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|' + code);
}

} // namespace

// Both refusals return before q is touched, so on false it keeps what it held. On success the text
// is left as it was, which is why ShenHe clears it first. The argument pre must be the
// pre-settlement of this same bill: person, visit and totals come from it, while the lines come
// from the database.
bool TYiBaoMingXiShenHe::GouZaoQingQiu(THuNanYB &yb, qint64 shoufeidanjuhao, const _Rec_2206_Out &pre,
                                       const QString &poolarea, QingQiu &q, QString &text)
{
    const fb::DataSet h = THuNanYB::MenZhen_DanJuChaXun(shoufeidanjuhao);
    if (h.isEmpty()) {
        text = QStringLiteral("收费单不存在，不能办理结算!");
        return false;
    }
    const fb::DataSet mx = THuNanYB::MenZhen_MingXiChaXun(shoufeidanjuhao);
    if (mx.isEmpty()) {
        text = QStringLiteral("收费单没有明细内容，不能办理结算!");
        return false;
    }
    QString uscc, type, hosp_lv;
    yb.HuoQuDingDianJiGouXinXi(uscc, type, hosp_lv); // a failure leaves the level empty
    const auto &cfg = TYiBaoJiXianBan::PeiZhi();
    // An outpatient bill has a single moment, so this time serves as admission, discharge,
    // diagnosis and order start alike.
    const QDateTime charged = h.value(0, QStringLiteral("SHOUFEISHIJIAN")).toDateTime();
    const QString bill = QString::number(shoufeidanjuhao);
    const QString icd = trimmed(h, 0, "ICDBIANMA"), diagnosis = trimmed(h, 0, "MENZHENZHENDUAN");
    const QString drCode = trimmed(h, 0, "YBJK_YISHIBIANMA"), drName = trimmed(h, 0, "YISHENGMINGCHENG");
    const QString deptCode = trimmed(h, 0, "KESHIYIBAOBIANMA"), deptName = trimmed(h, 0, "KESHIMINGCHENG");

    // Starts from empty lists, because diagnoses and orders are appended below and a reused q
    // would otherwise keep the previous bill's entries.
    q = QingQiu();
    // The values are matched to the fields by position, so their order must follow the record's
    // declaration. The pool area belongs to the patient here; the encounter takes the clinic's own
    // area from the configuration.
    q.patient = {pre.psn_no, pre.psn_name, pre.gend, pre.brdy, poolarea, pre.mdtrt_id};

    _Rec_3101In_fsi_encounter_dtos &e = q.encounter;
    e.mdtrt_id = pre.mdtrt_id;
    e.medins_id = cfg.YBJK_JIGOUBIANMA;
    e.medins_name = cfg.YBJK_DINGDIANJIGOUMINGCHENG;
    e.medins_admdvs = cfg.YBJK_JIUYIDIYIBAOQUHUA;
    e.medins_type = QStringLiteral("1");
    e.medins_lv = hosp_lv;
    e.adm_date = e.dscg_date = charged;
    e.dscg_main_dise_codg = icd;
    e.dscg_main_dise_name = diagnosis;
    e.dr_codg = drCode;
    e.adm_dept_codg = e.dscg_dept_codg = deptCode;
    e.adm_dept_name = e.dscg_dept_name = deptName;
    e.med_mdtrt_type = QStringLiteral("1");
    e.med_type = pre.med_type;
    e.matn_stas = QStringLiteral("0");
    // The totals are copied from the pre-settlement and not added up from the lines.
    e.medfee_sumamt = pre.medfee_sumamt;
    e.ownpay_amt = pre.fulamt_ownpay_amt;
    e.selfpay_amt = pre.preselfpay_amt;
    e.acct_payamt = pre.acct_pay;
    e.ma_amt = pre.maf_pay;
    e.hifp_payamt = pre.hifp_pay;
    e.setl_totlnum = Decimal::fromInt(1);
    e.insutype = pre.insutype;
    e.reim_flag = QStringLiteral("1");
    e.out_setl_flag = QStringLiteral("0");

    // One diagnosis per bill, identified by the bill number and, like the patient, filled by
    // position.
    q.diagnoses.append({bill, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), icd, diagnosis, charged});

    for (int r = 0; r < mx.rowCount(); ++r) {
        _Rec3101In_fsi_order_dtos_item o;
        // All lines share the bill number as prescription number, which ties them together as one
        // prescription.
        o.rx_id = o.rxno = bill;
        o.long_drord_flag = QStringLiteral("0");
        o.hilist_type = trimmed(mx, r, "LIST_TYPE_VALUE");
        o.chrg_type = QStringLiteral("09");
        o.drord_bhvr = QStringLiteral("1");
        o.hilist_code = trimmed(mx, r, "GUOJIA_FUMA");
        o.hilist_name = trimmed(mx, r, "MC");
        o.hilist_lv = QStringLiteral("01");
        o.hosplist_code = QString::number(mx.value(r, QStringLiteral("MLSN")).toLongLong());
        o.hosplist_name = mx.value(r, QStringLiteral("MC")).toString();
        o.cnt = Decimal::fromInt(mx.value(r, QStringLiteral("SL")).toLongLong());
        o.pric = mx.tvalue(r, QStringLiteral("DJ_K2")).asDecimal();
        o.sumamt = mx.tvalue(r, QStringLiteral("XJJE")).asDecimal(); // the line's amount as the bill holds it
        o.spec = trimmed(mx, r, "GG");
        o.spec_unt = trimmed(mx, r, "DW");
        o.drord_begn_date = charged;
        o.drord_dept_codg = deptCode;
        o.drord_dept_name = deptName;
        o.drord_dr_codg = drCode;
        o.drord_dr_name = drName;
        // The title is read from the bill header h, not from the line: a bill has one doctor and
        // one department, repeated in each order.
        o.drord_dr_profttl = trimmed(h, 0, "YBJK_YISHIZHICHENGBIANMA");
        o.curr_drord_flag = QStringLiteral("1");
        q.orders.append(o);
    }
    return true;
}

// Each violation adds a line break, the banner and its own lines, so two violations show the
// banner twice. The final trim removes the break before the first banner and leaves an empty list
// as an empty string.
QString TYiBaoMingXiShenHe::WeiGuiWenBen(const QString &infno, const QList<_Rec3101Out_result> &list)
{
    // A number other than 3102 gets the 3101 banner, the same split that ShenHe makes with is3102.
    const QString banner = infno == QLatin1String("3102")
                               ? QStringLiteral("=============3102明细审核事中分析结果==================")
                               : QStringLiteral("=============3101明细审核事前分析结果==================");
    const QString br = QStringLiteral("\r\n");
    QString t;
    for (const _Rec3101Out_result &v : list) {
        t += br + banner;
        t += br + QStringLiteral("参保人ID:") + v.patn_id;
        t += br + QStringLiteral("违规内容:") + v.vola_cont;
        t += br + QStringLiteral("违规金额:") + v.vola_amt.toString(2) + QStringLiteral("违规金额计算状态:") +
             label("vola_amt_stas", v.vola_amt_stas);
        t += br + QStringLiteral("严重程度:") + label("sev_deg", v.sev_deg) + QStringLiteral("违规行为分类:") +
             label("vola_bhvr_type", v.vola_bhvr_type);
    }
    return t.trimmed();
}

bool TYiBaoMingXiShenHe::ShenHe(THuNanYB &yb, const QString &infno, qint64 shoufeidanjuhao,
                                const _Rec_2206_Out &pre, const QString &poolarea, QString &text)
{
    text.clear();
    const bool is3102 = infno == QLatin1String("3102");
    QingQiu q;
    if (!GouZaoQingQiu(yb, shoufeidanjuhao, pre, poolarea, q, text))
        return false;
    // Read once and used for the audit and the 3103 message, so both carry the same time.
    const QDateTime t = dataaccess::serverNow(*MyDataModule());
    const QString inf_time = TYiBaoJiXianBan::_DateTimeToStr_1(t);
    // the audit is about the clinic's bill: it goes to the clinic's own area
    const QString area = TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    const QString trig_scen = QStringLiteral("6");
    const QString request =
        is3102 ? yb.JSON_3102_InputMakeString(q.patient, q.encounter, q.diagnoses, q.orders, trig_scen,
                                              yb.Create_msgid(false, t), area, inf_time)
               : yb.JSON_3101_InputMakeString(q.patient, q.encounter, q.diagnoses, q.orders, trig_scen,
                                              yb.Create_msgid(false, t), area, inf_time);
    QString answer, error;
    // Success is checked at three levels: the call itself, then the parsing, then infcode in the
    // answer's head. A call that returns 0 may still carry a refusal by the platform.
    if (yb.Call_InterfaceService(request, answer, error) != 0) {
        text = QStringLiteral("调用%1接口失败:").arg(infno) + error;
        return false;
    }
    _Rec_Output_Head head;
    QList<_Rec3101Out_result> results;
    const bool parsed = is3102 ? yb.JSON_3102_Output(answer, head, results, error)
                               : yb.JSON_3101_Output(answer, head, results, error);
    if (!parsed) {
        text = QStringLiteral("解析%1接口返回失败:").arg(infno) + error;
        return false;
    }
    if (head.infcode != 0) {
        text = (is3102 ? QStringLiteral("3102返回失败") : QStringLiteral("3101返回失败:")) + head.err_msg;
        return false;
    }
    // Without violations there is nothing to acknowledge, so no 3103 is sent.
    if (results.isEmpty())
        return true;
    // The text is complete before the 3103 goes out, so the cashier sees the violations even if
    // that call fails.
    text = WeiGuiWenBen(infno, results);

    // the platform wants to know the warnings were seen; its answer changes nothing here
    QList<_Rec3103In_warns_item> warns;
    // One entry per violation, tied to the audit result by its jr_id.
    for (const _Rec3101Out_result &v : results)
        warns.append({v.jr_id, QStringLiteral("2"), QString()});
    const QString feedback =
        yb.JSON_3103_InputMakeString(QStringLiteral("2"), warns, yb.Create_msgid(false, t), area, inf_time);
    QString ignoredAnswer, ignoredError;
    yb.Call_InterfaceService(feedback, ignoredAnswer, ignoredError);
    return false;
}
