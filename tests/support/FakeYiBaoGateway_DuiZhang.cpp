// The stand-in fund: reconciliation (3201, 3202 with 9101/9102), the settlement enquiry 5203 and
// clearing applications (3203, 3204).
#include "FakeYiBaoGateway_DuiZhang.h"

#include "FakeYiBaoGateway.h"
#include "core/UzqkFunPack_Text.h"

#include <QBuffer>

namespace testsupport {

namespace {

using Call = FakeYiBaoGateway::Call;
using Answer = FakeYiBaoGateway::Answer;

// Walks input, then the named object, then the member, and stops at the first one that is absent.
// A missing member therefore reads as empty text, the same as one sent empty, and callers need no
// null checks.
QString member(const Call &c, const char *object, const char *name)
{
    const TYbJson *in = c.input();
    const TYbJson *o = in ? in->find(QString::fromLatin1(object)) : nullptr;
    const TYbJson *v = o ? o->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QString();
}

QString data(const Call &c, const char *name)
{
    return member(c, "data", name);
}

// Both ends count. Comparing text works because yyyy-MM-dd sorts in date order: 2026-12-01 lies
// within 2026-12-01 to 2026-12-31. A request without an end date matches nothing, since no day
// sorts at or below empty text.
bool inPeriod(const FundSettlement &s, const QString &d1, const QString &d2)
{
    const QString day = s.setl_time.date().toString(QStringLiteral("yyyy-MM-dd"));
    return day >= d1 && day <= d2;
}

// Works on a copy because QBuffer needs a QByteArray it can point to. The error text is not passed
// on: callers get whatever was written to the buffer.
QByteArray unzip(const QByteArray &zip)
{
    QByteArray z = zip, text;
    QBuffer zb(&z), tb(&text);
    zb.open(QIODevice::ReadOnly);
    tb.open(QIODevice::ReadWrite);
    QString error;
    TzqkFunPack_Text::UnzipSingleFromStream(&zb, &tb, QString(), error);
    return text;
}

// A refusal is still an ordinary answer with a negative infcode and an empty output object, unlike
// the faults set with addFault.
Answer refuse(const QString &why)
{
    Answer a;
    a.infcode = -1;
    a.err_msg = why;
    return a;
}

} // namespace

// Reads lastUpload rather than the files map, so a result archive stored by a later 3202 does not
// change what a test sees here.
QByteArray FundLedger::lastUploadText() const
{
    return unzip(lastUpload);
}

// Identity, area, time, clearing type and the medical fee come from the settlement; the other
// texts are fixed sample values. insu_optins and clr_optins both take s.clr_optins.
TYbJson enquirySetlInfo(const FundSettlement &s)
{
    TYbJson o = TYbJson::object();
    const QList<QPair<const char *, QString>> texts = {
        {"setl_id", s.setl_id}, {"mdtrt_id", s.mdtrt_id}, {"psn_no", s.psn_no}, {"psn_name", s.psn_name},
        {"psn_cert_type", "01"}, {"certno", s.certno}, {"gend", "1"}, {"naty", "01"}, {"brdy", "1980-05-06"},
        {"age", "46"}, {"insutype", s.insutype}, {"psn_type", "11"}, {"cvlserv_flag", "0"},
        {"flxempe_flag", "0"}, {"nwb_flag", "0"}, {"insu_optins", s.clr_optins}, {"emp_name", ""},
        {"pay_loc", "2"}, {"fixmedins_code", "H43"}, {"fixmedins_name", ""}, {"hosp_lv", "11"},
        {"fixmedins_poolarea", "430102"}, {"lmtpric_hosp_lv", "11"}, {"dedc_hosp_lv", "11"},
        {"begndate", "2026-12-01"}, {"enddate", "2026-12-01"},
        {"setl_time", s.setl_time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {"mdtrt_cert_type", "02"}, {"med_type", "11"}, {"clr_type", s.clr_type}, {"clr_way", "1"},
        {"clr_optins", s.clr_optins}};
    for (const auto &t : texts)
        o.add(QString::fromLatin1(t.first), t.second);
    // Only medfee_sumamt carries an amount of the settlement; the other members get a default
    // Decimal, so a test cannot read the fund or account share from this answer.
    for (const char *k : {"medfee_sumamt", "fulamt_ownpay_amt", "overlmt_selfpay", "preselfpay_amt",
                          "inscp_scp_amt", "act_pay_dedc", "hifp_pay", "pool_prop_selfpay", "cvlserv_pay",
                          "hifes_pay", "hifmi_pay", "hifob_pay", "maf_pay", "oth_pay", "fund_pay_sumamt",
                          "psn_pay", "acct_pay", "cash_payamt", "balc", "acct_mulaid_pay"})
        o.add(QString::fromLatin1(k), TYbJson::fromDecimal(QByteArray(k) == "medfee_sumamt" ? s.medfee : Decimal()));
    for (const char *k : {"medins_setl_id", "refd_setl_flag", "year", "dise_codg", "dise_name", "invono",
                          "opter_id", "opter_name", "opt_time"})
        o.add(QString::fromLatin1(k),
              QByteArray(k) == "refd_setl_flag" ? (s.cancelled ? QStringLiteral("1") : QStringLiteral("0")) : QString());
    return o;
}

QList<FundSettlement> fundSettlementsOf(const FakeYiBaoGateway &gw)
{
    QList<FundSettlement> list;
    for (const FakeYiBaoGateway::Settlement &s : gw.settlements()) {
        // A reversed settlement is left out altogether, while a cancelled one stays in the list,
        // because the fund reports it together with its cancellation.
        if (s.reversed)
            continue;
        FundSettlement f;
        f.setl_id = s.setl_id;
        f.mdtrt_id = s.mdtrt_id;
        f.psn_no = s.psn_no;
        f.psn_name = QStringLiteral("张三");
        f.certno = QStringLiteral("430105198005060012");
        f.insutype = s.insutype;
        // Replaces the struct's default 430102. A 3201 or 3202 finds these settlements only when
        // its setl_optins is 430100; clr_type keeps its default.
        f.clr_optins = QStringLiteral("430100"); // as the settlement answered it
        f.setl_time = s.setl_time;
        f.medfee = s.total;
        f.fund = s.fund;
        f.acct = s.acct;
        // Cash is what the fund and the account leave over: 100.00 with 60.00 and 10.00 paid gives
        // 30.00.
        f.cash = s.total - s.fund - s.acct;
        f.cancelled = s.cancelled;
        f.cancel_setl_id = s.cancel_setl_id;
        list.append(f);
    }
    return list;
}

std::shared_ptr<FundLedger> enableReconciliation(FakeYiBaoGateway &gw)
{
    auto fund = std::make_shared<FundLedger>();
    // The handlers capture this raw pointer and do not share ownership, so the caller must keep
    // the returned shared_ptr for as long as the gateway may answer these transactions.
    FundLedger *f = fund.get();
    gw.setHandler(QStringLiteral("3201"), [f](const Call &c) {
        Decimal med, fnd, acct;
        int cnt = 0;
        for (const FundSettlement &s : std::as_const(f->settlements)) {
            if (s.insutype != data(c, "insutype") || s.clr_type != data(c, "clr_type")
                || s.clr_optins != data(c, "setl_optins") || !inPeriod(s, data(c, "stmt_begndate"), data(c, "stmt_enddate")))
                continue;
            // A cancelled settlement counts as two entries, itself and its cancellation, whose
            // amounts offset each other. One standing settlement of 100.00 and one cancelled of
            // 50.00 give a count of 3 and a fee total of 100.00.
            cnt += s.cancelled ? 2 : 1;
            if (!s.cancelled) {
                med += s.medfee;
                fnd += s.fund;
                acct += s.acct;
            }
        }
        // The totals are compared as text with two decimals, so "100" does not agree with
        // "100.00". One differing member is enough for stmt_rslt "1".
        const bool agree = data(c, "medfee_sumamt") == med.toString(2) && data(c, "fund_pay_sumamt") == fnd.toString(2)
                           && data(c, "acct_pay") == acct.toString(2) && data(c, "fixmedins_setl_cnt") == QString::number(cnt);
        Answer a;
        TYbJson s = TYbJson::object();
        s.add(QStringLiteral("setl_optins"), data(c, "setl_optins"));
        s.add(QStringLiteral("stmt_rslt"), agree ? QStringLiteral("0") : QStringLiteral("1"));
        s.add(QStringLiteral("stmt_rslt_dscr"),
              agree ? QStringLiteral("对账平")
                    : QStringLiteral("对账不平:医保端医疗费总额%1,人次%2").arg(med.toString(2)).arg(cnt));
        a.output.add(QStringLiteral("stmtinfo"), s);
        return a;
    });
    // The archive arrives as an array of numbers, one per byte. The cast to char keeps the low
    // eight bits, so 200 and -56 store the same byte.
    gw.setHandler(QStringLiteral("9101"), [f](const Call &c) {
        const TYbJson *in = c.input();
        const TYbJson *up = in ? in->find(QStringLiteral("fsUploadIn")) : nullptr;
        const TYbJson *bytes = up ? up->find(QStringLiteral("in")) : nullptr;
        QByteArray zip;
        if (bytes)
            for (const TYbJson &b : bytes->elements())
                zip.append(char(b.textForm().toInt()));
        // Uploads and 3202 results share one map and one count, and no handler removes an entry,
        // so numbers do not repeat: UP1 is followed by RS2.
        const QString no = QStringLiteral("UP%1").arg(f->files.size() + 1);
        f->files.insert(no, zip);
        f->lastUpload = zip;
        Answer a;
        a.output.add(QStringLiteral("file_qury_no"), no);
        a.output.add(QStringLiteral("filename"), member(c, "fsUploadIn", "filename"));
        a.output.add(QStringLiteral("dld_endtime"), QStringLiteral("2026-12-31 23:59:59"));
        return a;
    });
    gw.setHandler(QStringLiteral("3202"), [f](const Call &c) {
        if (!f->files.contains(data(c, "file_qury_no")))
            return refuse(QStringLiteral("文件查询号不存在"));
        // the clinic's lines by settlement id: medical fees as sent
        QHash<QString, QString> clinic;
        const QList<QByteArray> lines = unzip(f->files.value(data(c, "file_qury_no"))).split('\n');
        for (const QByteArray &l : lines) {
            const QList<QByteArray> p = l.trimmed().split('\t');
            // Needs seven fields and skips lines that start with "0". Trimming removes the CR but
            // also trailing tabs, so empty last fields do not count. If an id occurs twice, the
            // later fee wins.
            if (p.size() >= 7 && p.at(0) != "0")
                clinic.insert(QString::fromUtf8(p.at(0)), QString::fromUtf8(p.at(3)));
        }
        QByteArray result;
        int n = 0;
        // An id the clinic did not send looks up as empty text and is flagged "1", just like one
        // sent with another fee. The fee must match as two-decimal text.
        const auto line = [&](const FundSettlement &s, const QString &id, const Decimal &med) {
            const bool ok = clinic.value(id) == med.toString(2);
            result += QStringLiteral("%1\t%2\t%3\tM%4\t%5\t%6\t%7\r\n")
                          .arg(s.psn_no, s.mdtrt_id, id)
                          .arg(++n)
                          .arg(ok ? QStringLiteral("0") : QStringLiteral("1"), s.cancelled ? QStringLiteral("1") : QStringLiteral("0"),
                               ok ? QString() : QStringLiteral("机构无此结算"))
                          .toUtf8();
        };
        // Unlike 3201, this does not filter on insutype. The loop runs over the fund's list, so a
        // settlement only the clinic knows gets no line.
        for (const FundSettlement &s : std::as_const(f->settlements)) {
            if (s.clr_type != data(c, "clr_type") || s.clr_optins != data(c, "setl_optins")
                || !inPeriod(s, data(c, "stmt_begndate"), data(c, "stmt_enddate")))
                continue;
            line(s, s.setl_id, s.medfee);
            // The clinic must have sent the cancellation under its own id with the negative fee,
            // for example -50.00 for a settlement of 50.00.
            if (s.cancelled)
                line(s, s.cancel_setl_id, -s.medfee);
        }
        const QString no = QStringLiteral("RS%1").arg(f->files.size() + 1);
        f->files.insert(no, f->useResult ? f->result : FakeYiBaoGateway::zipText(result, QStringLiteral("result.txt")));
        Answer a;
        TYbJson info = TYbJson::object();
        info.add(QStringLiteral("file_qury_no"), no);
        info.add(QStringLiteral("filename"), QStringLiteral("3202result.zip"));
        a.output.add(QStringLiteral("fileinfo"), info);
        return a;
    });
    gw.setHandler(QStringLiteral("9102"), [f](const Call &c) {
        const QString no = member(c, "fsDownloadIn", "file_qury_no");
        if (!f->files.contains(no))
            return refuse(QStringLiteral("文件不存在"));
        Answer a;
        a.isFile = true;
        a.file = f->files.value(no);
        return a;
    });
    // Finds a settlement by its own setl_id, not by cancel_setl_id. setHandler keeps one handler
    // per transaction, so whichever of this and enableSettlement runs last answers 5203.
    gw.setHandler(QStringLiteral("5203"), [f](const Call &c) {
        for (const FundSettlement &s : std::as_const(f->settlements)) {
            if (s.setl_id != data(c, "setl_id"))
                continue;
            Answer a;
            a.output.add(QStringLiteral("setlinfo"), enquirySetlInfo(s));
            return a;
        }
        return refuse(QStringLiteral("未查询到结算信息"));
    });
    gw.setHandler(QStringLiteral("3203"), [f](const Call &) {
        // Revoked events stay in the list with their flag set, so the count keeps growing and an
        // event id is not given out twice.
        const QString evt = QStringLiteral("EVT%1").arg(f->events.size() + 1);
        f->events.append({evt, false});
        Answer a;
        TYbJson r = TYbJson::object();
        r.add(QStringLiteral("clr_appy_evt_id"), evt);
        a.output.add(QStringLiteral("result"), r);
        return a;
    });
    gw.setHandler(QStringLiteral("3204"), [f](const Call &c) {
        const QString evt = data(c, "clr_appy_evt_id");
        // Checked before the event list, so an accepted event is refused with this reason whether
        // or not it is listed.
        if (f->accepted.contains(evt))
            return refuse(QStringLiteral("清算申请已受理,不能撤销"));
        for (auto &e : f->events)
            if (e.first == evt && !e.second) {
                e.second = true;
                return Answer();
            }
        return refuse(QStringLiteral("清算申请不存在"));
    });
    return fund;
}

} // namespace testsupport
