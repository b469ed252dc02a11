// The stand-in gateway's outpatient settlement: visits opened by 2201 and closed by 2202,
// their diagnoses (2203) and fee lines (2204, cleared by 2205), pre-settlement (2206) and
// settlement (2207) checked against the uploaded lines, cancellation (2208), reversal by
// message id (2601) and the fee details of a settlement (5204).
#include "FakeYiBaoGateway.h"
#include "FakeYiBaoGateway_DuiZhang.h"

namespace testsupport {

namespace {

// Returns a copy, and an empty object when there is no "data". The handlers can then read members
// without null checks, and a malformed call ends in their ordinary refusals for an unknown id.
TYbJson dataIn(const FakeYiBaoGateway::Call &c)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    return data ? *data : TYbJson::object();
}

QString m(const TYbJson &o, const char *name)
{
    const TYbJson *v = o.find(QString::fromLatin1(name));
    return v ? v->textForm() : QString();
}

// A missing or unreadable amount becomes -1 and not 0, so that a settlement without a total cannot
// pass for one with a total of zero.
Decimal amount(const TYbJson &o, const char *name)
{
    return Decimal::parse(m(o, name)).value_or(Decimal::fromInt(-1));
}

FakeYiBaoGateway::Answer refuse(const QString &why)
{
    FakeYiBaoGateway::Answer a;
    a.infcode = -1;
    a.err_msg = why;
    return a;
}

} // namespace

// Points into m_visits itself, so the handlers change the record through it. Do not hold it across
// an append to the list, which may move the elements. Null means that no visit has this id.
FakeYiBaoGateway::Visit *FakeYiBaoGateway::visit(const QString &mdtrt_id)
{
    for (Visit &v : m_visits)
        if (v.mdtrt_id == mdtrt_id)
            return &v;
    return nullptr;
}

// An empty string means no objection; otherwise the text is the reason for the refusal. The area
// in the head of the call is compared with the one recorded when the visit was opened, unless
// m_acceptAnyArea turns the check off.
QString FakeYiBaoGateway::areaRefusal(const Call &c, const Visit &v) const
{
    if (m_acceptAnyArea || c.head("insuplc_admdvs") == v.area)
        return QString();
    return QStringLiteral("参保地医保区划%1与就诊登记的%2不符").arg(c.head("insuplc_admdvs"), v.area);
}

// Seeds a finished settlement without going through 2201 and 2207. The visit is marked settled
// whatever the caller set. The mdtrt_id of both records must agree, because 2208, 2601 and 5204 go
// from the settlement to its visit without testing for null.
void FakeYiBaoGateway::addSettlement(Visit v, const Settlement &s)
{
    v.settled = true;
    m_visits.append(v);
    m_settlements.append(s);
}

int FakeYiBaoGateway::openVisits() const
{
    int n = 0;
    // A settled visit does not count even though it is still open. It counts again once 2208 or
    // 2601 has taken its settlement back.
    for (const Visit &v : m_visits)
        n += (v.open && !v.settled) ? 1 : 0;
    return n;
}

int FakeYiBaoGateway::standingSettlements() const
{
    int n = 0;
    // Cancelled and reversed settlements stay in the list, so its size says how many were ever
    // made, not how many stand.
    for (const Settlement &s : m_settlements)
        n += (!s.reversed && !s.cancelled) ? 1 : 0;
    return n;
}

// The shares are fractions of the total, not percentages: 0.6 and 0.1 of 100.00 give 60.00 from
// the fund and 10.00 from the account. They are read when an answer is built, so set them before
// the settlement they are meant for.
void FakeYiBaoGateway::setSettlementShares(const Decimal &fund, const Decimal &acct)
{
    m_fundShare = fund;
    m_acctShare = acct;
}

// Builds the "setlinfo" for 2206, 2207 and 2208. The amounts follow from the total and the current
// shares, while the personal data are fixed except for psn_no.
TYbJson FakeYiBaoGateway::setlInfo(const Visit &v, const Decimal &total, const QString &insutype,
                                   const QString &setl_id) const
{
    // Only these two parts are rounded; the cash is what remains, so the parts add up to the
    // total. For 33.33 with shares 0.6 and 0.1, the fund pays 20.00, the account 3.33 and the cash
    // is 10.00.
    const Decimal fund = (total * m_fundShare).rounded(2);
    const Decimal acct = (total * m_acctShare).rounded(2);
    TYbJson s = TYbJson::object();
    s.add("mdtrt_id", v.mdtrt_id);
    // A pre-settlement has no id yet, and the member is then left out altogether, not sent empty.
    if (!setl_id.isEmpty())
        s.add("setl_id", setl_id);
    s.add("psn_no", v.psn_no).add("psn_name", QStringLiteral("张三")).add("psn_cert_type", "01");
    s.add("certno", "430105198005060012").add("gend", "1").add("naty", "01").add("brdy", "1980-05-06");
    s.add("age", TYbJson::numberText("46.5")).add("insutype", insutype).add("psn_type", "11");
    s.add("cvlserv_flag", "0");
    s.add("setl_time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    s.add("mdtrt_cert_type", "02").add("med_type", "11");
    auto n = [](const Decimal &d) { return TYbJson::fromDecimal(d); };
    const Decimal zero = Decimal::fromInt(0);
    s.add("medfee_sumamt", n(total)).add("fulamt_ownpay_amt", n(zero)).add("overlmt_selfpay", n(zero));
    s.add("preselfpay_amt", n(zero)).add("inscp_scp_amt", n(total)).add("act_pay_dedc", n(zero));
    s.add("hifp_pay", n(fund)).add("pool_prop_selfpay", n(zero)).add("cvlserv_pay", n(zero));
    s.add("hifes_pay", n(zero)).add("hifmi_pay", n(zero)).add("hifob_pay", n(zero)).add("maf_pay", n(zero));
    // psn_part_amt is everything the fund does not pay, and the account and cash amounts on the
    // next line divide it up: of 100.00 with 60.00 from the fund, 40.00 is the person's part, made
    // up of 10.00 account and 30.00 cash.
    s.add("oth_pay", n(zero)).add("fund_pay_sumamt", n(fund)).add("psn_part_amt", n(total - fund));
    s.add("acct_pay", n(acct)).add("psn_cash_pay", n(total - fund - acct)).add("hosp_part_amt", n(zero));
    s.add("balc", n(Decimal::of("1000.00"))).add("acct_mulaid_pay", n(zero));
    s.add("medins_setl_id", "MS1").add("clr_optins", "430100").add("clr_way", "1").add("clr_type", "11");
    s.add("hifdm_pay", n(Decimal::of("0.50"))).add("exp_content", "");
    return s;
}

// The handlers share m_visits and m_settlements, which gives the calls their order: 2201 must open
// the visit, 2204 must add lines before 2206 or 2207 can agree on a total, and 2208 or 2601 needs
// a settlement that still stands.
void FakeYiBaoGateway::enableSettlement()
{
    setHandler("2201", [this](const Call &c) {
        const TYbJson d = dataIn(c);
        if (m(d, "psn_no") != m_person.psn_no)
            return refuse(QStringLiteral("未查询到人员参保信息"));
        // the area of the person's enrolment in force (every enrolment of the fake is of 310)
        QString area;
        // The first enrolment whose element 0 is "1" supplies the area from its element 1. value()
        // gives an empty string for a short list. With no such enrolment the area stays empty, and
        // a call that names an area is refused.
        for (const QStringList &e : m_person.enrolments)
            if (e.value(0) == QLatin1String("1")) {
                area = e.value(1);
                break;
            }
        if (!m_acceptAnyArea && c.head("insuplc_admdvs") != area)
            return refuse(QStringLiteral("参保地医保区划%1与人员参保信息不符").arg(c.head("insuplc_admdvs")));
        Visit v;
        // Numbered by the size of the list: MD1, MD2 and so on, with seeded visits counted in.
        // This relies on visits never being removed, since a shorter list would give out an id a
        // second time; that is why 2202 only closes a visit.
        v.mdtrt_id = QStringLiteral("MD%1").arg(m_visits.size() + 1);
        v.psn_no = m(d, "psn_no");
        v.ipt_otp_no = m(d, "ipt_otp_no");
        // Taken from the call and not from the enrolment, so with m_acceptAnyArea set the visit
        // keeps whatever area it was opened with.
        v.area = c.head("insuplc_admdvs");
        m_visits.append(v);
        Answer a;
        TYbJson o = TYbJson::object();
        o.add("mdtrt_id", v.mdtrt_id).add("psn_no", v.psn_no).add("ipt_otp_no", v.ipt_otp_no).add("exp_content", "");
        a.output.add("data", o);
        return a;
    });
    setHandler("2202", [this](const Call &c) {
        Visit *v = visit(m(dataIn(c), "mdtrt_id"));
        if (!v)
            return refuse(QStringLiteral("就诊不存在"));
        if (const QString why = areaRefusal(c, *v); !why.isEmpty())
            return refuse(why);
        // The visit and its lines stay on record. Clearing the flag is what makes later 2203,
        // 2204, 2206 and 2207 calls refuse.
        v->open = false;
        return Answer();
    });
    setHandler("2203", [this](const Call &c) {
        const TYbJson *in = c.input();
        // This message carries the visit id under "mdtrtinfo", not under "data", so dataIn cannot
        // be used. The diagnoses themselves are not kept; only the visit and the area are checked.
        const TYbJson *info = in ? in->find(QStringLiteral("mdtrtinfo")) : nullptr;
        Visit *v = info ? visit(m(*info, "mdtrt_id")) : nullptr;
        if (!v || !v->open)
            return refuse(QStringLiteral("就诊不存在或已撤销"));
        if (const QString why = areaRefusal(c, *v); !why.isEmpty())
            return refuse(why);
        return Answer();
    });
    setHandler("2204", [this](const Call &c) {
        const TYbJson *in = c.input();
        const TYbJson *list = in ? in->find(QStringLiteral("feedetail")) : nullptr;
        if (!list || !list->isArray() || list->elements().isEmpty())
            return refuse(QStringLiteral("没有费用明细"));
        // The first line decides the visit for the whole upload, and the ids of the others are not
        // compared with it. first() needs the check for an empty list above.
        Visit *v = visit(m(list->elements().first(), "mdtrt_id"));
        if (!v || !v->open)
            return refuse(QStringLiteral("就诊不存在或已撤销"));
        if (const QString why = areaRefusal(c, *v); !why.isEmpty())
            return refuse(why);
        // Uploads add up: three lines followed by two leave five. Sending the same lines again
        // doubles their sum, and the total then no longer matches, so a client has to clear with
        // 2205 before it uploads anew.
        for (const TYbJson &l : list->elements())
            v->lines.append(l);
        return Answer();
    });
    setHandler("2205", [this](const Call &c) {
        Visit *v = visit(m(dataIn(c), "mdtrt_id"));
        // An unknown visit is not refused here: there is nothing to clear and the answer is a
        // success. For a known visit all lines go, whichever ones the request names.
        if (v && !areaRefusal(c, *v).isEmpty())
            return refuse(areaRefusal(c, *v));
        if (v)
            v->lines.clear();
        return Answer();
    });
    // Shared by 2206 and 2207 so that both apply the same checks and compute the same amounts;
    // only `final` records anything. Both handlers hold a copy of this lambda, so it may go out of
    // scope when the method returns.
    auto settle = [this](const Call &c, bool final) {
        const TYbJson d = dataIn(c);
        Visit *v = visit(m(d, "mdtrt_id"));
        if (!v || !v->open)
            return refuse(QStringLiteral("就诊不存在或已撤销"));
        if (const QString why = areaRefusal(c, *v); !why.isEmpty())
            return refuse(why);
        // Only a real settlement is refused on a settled visit; a pre-settlement may be repeated
        // at any time. m_acceptSecondSettlement lets a second 2207 through.
        if (final && v->settled && !m_acceptSecondSettlement)
            return refuse(QStringLiteral("该就诊已办理结算，不能重复结算"));
        Decimal sum = Decimal::fromInt(0);
        for (const TYbJson &l : v->lines)
            sum += amount(l, "det_item_fee_sumamt");
        const Decimal total = amount(d, "medfee_sumamt");
        // The sum is rounded once, after adding: lines of 1.111 and 2.222 make 3.333 and match a
        // total of 3.33. A visit without lines is refused even for a total of zero, which would
        // otherwise equal the empty sum.
        if (v->lines.isEmpty() || total != sum.rounded(2))
            return refuse(QStringLiteral("结算总额%1与明细合计%2不符").arg(total.toString(), sum.toString()));
        Answer a;
        QString setlId;
        if (final) {
            // Numbered by the size of the list, S1, S2 and so on. Cancelled and reversed
            // settlements must therefore stay in it, or an id would be given out twice.
            setlId = QStringLiteral("S%1").arg(m_settlements.size() + 1);
            Settlement s;
            s.setl_id = setlId;
            s.mdtrt_id = v->mdtrt_id;
            s.psn_no = v->psn_no;
            // The message id is what a later 2601 names as omsgid, so a settlement can be reversed
            // by a client that never received its setl_id.
            s.msgid = c.head("msgid");
            s.insutype = m(d, "insutype");
            s.total = total;
            s.fund = (total * m_fundShare).rounded(2);
            s.acct = (total * m_acctShare).rounded(2);
            s.setl_time = QDateTime::currentDateTime();
            m_settlements.append(s);
            // Refuses a second 2207 from now on and takes the visit out of openVisits, until a
            // cancellation or reversal resets it.
            v->settled = true;
        }
        a.output.add("setlinfo", setlInfo(*v, total, m(d, "insutype"), setlId));
        TYbJson detail = TYbJson::array();
        TYbJson f = TYbJson::object();
        f.add("fund_pay_type", "310100").add("inscp_scp_amt", TYbJson::fromDecimal(total));
        // The same product and rounding as the fund amount in setlInfo, so the detail agrees with
        // "setlinfo". Change them together.
        f.add("crt_payb_lmt_amt", TYbJson::null()).add("fund_payamt", TYbJson::fromDecimal((total * m_fundShare).rounded(2)));
        f.add("fund_pay_type_name", QStringLiteral("统筹基金")).add("setl_proc_info", "");
        detail.append(f);
        a.output.add("setldetail", detail);
        return a;
    };
    setHandler("2206", [settle](const Call &c) { return settle(c, false); });
    setHandler("2207", [settle](const Call &c) { return settle(c, true); });
    setHandler("2208", [this](const Call &c) {
        const QString id = m(dataIn(c), "setl_id");
        // Only a standing settlement is found, so cancelling twice, or cancelling one already
        // reversed, ends in the refusal after the loop.
        for (Settlement &s : m_settlements)
            if (s.setl_id == id && !s.reversed && !s.cancelled) {
                // The area is checked before anything is changed, so a refused cancellation leaves
                // the settlement standing.
                if (const QString why = areaRefusal(c, *visit(s.mdtrt_id)); !why.isEmpty())
                    return refuse(why);
                s.cancelled = true;
                s.cancel_setl_id = QStringLiteral("C") + s.setl_id;
                // The visit is still open and keeps its lines, so it can be settled again at once
                // under a new setl_id.
                visit(s.mdtrt_id)->settled = false;
                Answer a;
                // the cancellation is a settlement of its own, with an id of its own
                a.output.add("setlinfo", setlInfo(*visit(s.mdtrt_id), s.total, s.insutype, QStringLiteral("C") + s.setl_id));
                a.output.add("setldetail", TYbJson::array());
                return a;
            }
        return refuse(QStringLiteral("结算不存在"));
    });
    setHandler("2601", [this](const Call &c) {
        const QString omsgid = m(dataIn(c), "omsgid");
        // Noted before the search, so a test also sees the reversals that were refused.
        m_reversalsAsked.append(omsgid);
        // Unlike 2208 this makes no area check and returns no settlement data. The match is on the
        // message id alone, among settlements that are still standing.
        for (Settlement &s : m_settlements)
            if (s.msgid == omsgid && !s.reversed && !s.cancelled) {
                s.reversed = true;
                visit(s.mdtrt_id)->settled = false;
                return Answer();
            }
        // a message it never took (or took back already) cannot be reversed
        return m_acceptUnknownReversal ? Answer() : refuse(QStringLiteral("原交易不存在或已冲正，不能冲正"));
    });
    setHandler("5203", [this](const Call &c) {
        const QString id = m(dataIn(c), "setl_id");
        // A cancelled settlement is still found, and its flag is passed on to the answer; only a
        // reversed one counts as if it had never been made.
        for (const Settlement &s : m_settlements)
            if (s.setl_id == id && !s.reversed) {
                FundSettlement f;
                f.setl_id = s.setl_id;
                f.mdtrt_id = s.mdtrt_id;
                f.psn_no = s.psn_no;
                f.insutype = s.insutype;
                f.setl_time = s.setl_time;
                f.medfee = s.total;
                f.cancelled = s.cancelled;
                Answer a;
                a.output.add("setlinfo", enquirySetlInfo(f));
                return a;
            }
        return refuse(QStringLiteral("未查询到结算信息"));
    });
    setHandler("5204", [this](const Call &c) {
        const TYbJson d = dataIn(c);
        Answer a;
        // The output is itself the array here, without a named member around it. An unknown
        // setl_id leaves it empty and is not an error.
        a.output = TYbJson::array();
        for (const Settlement &s : m_settlements) {
            if (s.setl_id != m(d, "setl_id"))
                continue;
            if (const QString why = areaRefusal(c, *visit(s.mdtrt_id)); !why.isEmpty())
                return refuse(why);
            // The lines come from the visit, not from a copy taken at settlement, so what 2204
            // adds or 2205 clears afterwards shows in this answer. Cancelled and reversed
            // settlements are listed as well.
            for (const TYbJson &l : visit(s.mdtrt_id)->lines) {
                TYbJson o = TYbJson::object();
                o.add("mdtrt_id", s.mdtrt_id).add("setl_id", s.setl_id).add("feedetl_sn", m(l, "feedetl_sn"));
                o.add("rx_drord_no", m(l, "rxno")).add("med_type", "11").add("fee_ocur_time", m(l, "fee_ocur_time"));
                o.add("cnt", TYbJson::numberText(m(l, "cnt"))).add("pric", TYbJson::numberText(m(l, "pric")));
                o.add("sin_dos_dscr", "").add("used_frqu_dscr", "").add("prd_days", TYbJson::numberText("1"));
                o.add("medc_way_dscr", "");
                o.add("det_item_fee_sumamt", TYbJson::numberText(m(l, "det_item_fee_sumamt")));
                // These members are always null, whereas those of the next loop are copied from
                // the uploaded line and become empty texts when the line lacks them. Every member
                // is thus present in each element.
                for (const char *k : {"pric_uplmt_amt", "selfpay_prop", "fulamt_ownpay_amt", "overlmt_amt",
                                      "preselfpay_amt", "inscp_scp_amt"})
                    o.add(k, TYbJson::null());
                for (const char *k :
                     {"chrgitm_lv", "hilist_code", "hilist_name", "list_type", "med_list_codg", "medins_list_codg",
                      "medins_list_name", "med_chrgitm_type", "prodname", "spec", "dosform_name", "bilg_dept_codg",
                      "bilg_dept_name", "bilg_dr_codg", "bilg_dr_name", "acord_dept_codg", "acord_dept_name",
                      "orders_dr_code", "orders_dr_name", "lmt_used_flag", "hosp_prep_flag", "hosp_appr_flag",
                      "tcmdrug_used_way", "prodplac_type", "bas_medn_flag", "hi_nego_drug_flag", "chld_medc_flag",
                      "etip_flag", "etip_hosp_code", "dscg_tkdrug_flag", "list_sp_item_flag", "matn_fee_flag",
                      "drt_reim_flag", "memo", "opter_id", "opter_name"})
                    o.add(k, l.find(QString::fromLatin1(k)) ? m(l, k) : QString());
                o.add("opt_time", "");
                a.output.append(o);
            }
        }
        return a;
    });
    // year totals of two insurance types: only the settled one's may count
    setHandler("5206", [](const Call &) {
        // The request is not looked at, so the caller must pick by insutype and year. For 310 in
        // 2026 that leaves 3.9, 812.40, 402.10 and 51.00; the 390 row and the 2025 row must fall
        // away.
        Answer a;
        TYbJson list = TYbJson::array();
        const struct {
            const char *insutype, *year, *code, *cum;
        } rows[] = {{"310", "2026", "C0000", "3.9"},       {"310", "2026", "F0000_BIZ11", "812.40"},
                    {"390", "2026", "F0000_BIZ11", "99.99"}, {"310", "2026", "D310102_BIZ11", "402.10"},
                    {"310", "2026", "D310201_BIZ11", "51.00"}, {"310", "2025", "C0000", "7"}};
        for (const auto &r : rows) {
            TYbJson i = TYbJson::object();
            i.add("insutype", r.insutype).add("year", r.year).add("cum_ym", "").add("cum_type_code", r.code);
            i.add("cum", TYbJson::numberText(QString::fromLatin1(r.cum)));
            list.append(i);
        }
        a.output.add("cuminfo", list);
        return a;
    });
}

} // namespace testsupport
