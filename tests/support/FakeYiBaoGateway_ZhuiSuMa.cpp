// The stand-in gateway's answers to the two trace-code enquiries (3512, 3513): from rows a test
// sets, or from the inventory reports it keeps.
#include "FakeYiBaoGateway.h"

#include "insurance/gateway/UYBJK_HuNan_KuCun.h"

namespace testsupport {

namespace {

QString memberText(const TYbJson *o, const QString &name)
{
    const TYbJson *v = o ? o->find(name) : nullptr;
    return v ? v->textForm() : QString();
}

// Request condition -> the member of an answer element it selects on.
const QList<QPair<QString, QString>> kConditions = {
    {"fixmedins_bchno", "fixmedinsBchno"}, {"medins_list_codg", "medinsListCodg"},
    {"med_list_codg", "medListCodg"},     {"drug_trac_codg", "drugTracCodg"},
    {"mdtrt_id", "mdtrtId"},              {"certno", "certno"}};

// Keeps the rows that meet every condition the request states; the conditions combine as AND. With
// medins_list_codg "A" in the request, a row whose medinsListCodg is "B" is dropped, whatever its
// other members say. Order is kept, and no match gives an empty array.
FakeYiBaoGateway::Answer matching(const FakeYiBaoGateway::Call &c, const QList<TYbJson> &rows)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    TYbJson out = TYbJson::array();
    for (const TYbJson &r : rows) {
        bool match = true;
        for (const auto &k : kConditions) {
            const QString want = memberText(data, k.first);
            // An empty or absent condition selects nothing out, and neither does one on a member
            // the row does not have. The rows built for 3512 have no mdtrtId or certno, so a
            // request naming a visit or a certificate does not narrow them.
            if (!want.isEmpty() && r.find(k.second) && memberText(&r, k.second) != want)
                match = false;
        }
        if (match)
            out.append(r);
    }
    FakeYiBaoGateway::Answer a;
    // The array is the whole output here, not a member of an object.
    a.output = out;
    return a;
}

// The real codes a report carried (the placeholder of a line without codes is none).
QStringList codesOf(const TYbJson &info)
{
    QStringList codes;
    const TYbJson *list = info.find(QStringLiteral("drugtracinfo"));
    // A report without the list, or with something else in its place, counts as one without codes
    // and adds no rows.
    if (!list || !list->isArray())
        return codes;
    for (const TYbJson &e : list->elements()) {
        const QString code = memberText(&e, QStringLiteral("drug_trac_codg"));
        if (!code.isEmpty() && code != QLatin1String(YBJK_ZHUISUMA_KONG))
            codes << code;
    }
    return codes;
}

} // namespace

void FakeYiBaoGateway::setTraceCodes(const QString &infno, const QList<TYbJson> &rows)
{
    // The rows are copied into the handler, so the caller's list may change or go away afterwards.
    setHandler(infno, [rows](const Call &c) { return matching(c, rows); });
}

void FakeYiBaoGateway::answerTraceCodesFromReports()
{
    // receipts carry their codes on the stock change: transfer in, gain, purchase, gift
    static const QStringList kReceiptChanges = {"101", "103", "106", "110"};
    // The rows are built anew from the inventory at each call, so reports that arrive after this
    // set-up are found too. The handler holds a pointer to this gateway and must not be called
    // once the gateway is gone.
    setHandler(QStringLiteral("3512"), [this](const Call &c) {
        QList<TYbJson> rows;
        for (const InventoryReport &r : activeInventory(QStringLiteral("3502"))) {
            // A stock change of a type outside the list, such as "102", gives no rows even when it
            // carries codes.
            if (!kReceiptChanges.contains(memberText(&r.info, QStringLiteral("inv_chg_type"))))
                continue;
            // One row for each code: a receipt of one batch with three codes gives three rows that
            // differ only in drugTracCodg.
            for (const QString &code : codesOf(r.info)) {
                TYbJson o = TYbJson::object();
                // Taken from the enquiry's head and not from the report, so the answer names the
                // institution that asks.
                o.add("fixmedinsCode", c.head("fixmedins_code"));
                o.add("medinsListCodg", memberText(&r.info, "fixmedins_hilist_id"));
                o.add("fixmedinsBchno", r.fixmedins_bchno);
                o.add("medListCodg", memberText(&r.info, "med_list_codg"));
                o.add("medinsListName", memberText(&r.info, "fixmedins_hilist_name"));
                o.add("drugTracCodg", code);
                o.add("valiFlag", "1");
                o.add("opterId", "");
                o.add("crterName", memberText(&r.info, "inv_chg_opter_name"));
                o.add("crterId", "");
                o.add("optinsNo", "");
                rows.append(o);
            }
        }
        // Filtering comes last, on the answer's own member names, so a condition works only on
        // what was added to the rows above.
        return matching(c, rows);
    });
    setHandler(QStringLiteral("3513"), [this](const Call &c) {
        QList<TYbJson> rows;
        // Starts again at each call and counts before the filter runs. Of rows 1, 2 and 3 with the
        // second filtered out, the answer holds rids 1 and 3; a row keeps its rid under other
        // conditions as long as the reports are the same.
        int rid = 0;
        for (const InventoryReport &r : activeInventory(QStringLiteral("3505"))) {
            for (const QString &code : codesOf(r.info)) {
                // The report has this one time, which serves as the row's creation, operation and
                // update time alike.
                const QString t = memberText(&r.info, "sel_retn_time");
                TYbJson o = TYbJson::object();
                o.add("fixmedinsCode", c.head("fixmedins_code"));
                o.add("medListCodg", memberText(&r.info, "med_list_codg"));
                o.add("medinsListCodg", memberText(&r.info, "fixmedins_hilist_id"));
                o.add("medinsListName", memberText(&r.info, "fixmedins_hilist_name"));
                o.add("fixmedinsBchno", r.fixmedins_bchno);
                // The report calls it mdtrt_sn, but the enquiry selects on it as mdtrt_id.
                o.add("mdtrtId", memberText(&r.info, "mdtrt_sn"));
                o.add("mdtrtSetlType", memberText(&r.info, "MDTRT_SETL_TYPE"));
                o.add("bkkpSn", memberText(&r.info, "rtal_docno"));
                o.add("drugTracCodg", code);
                o.add("psnNo", memberText(&r.info, "psn_no"));
                o.add("psnCertType", memberText(&r.info, "psn_cert_type"));
                o.add("certno", memberText(&r.info, "certno"));
                o.add("psnName", memberText(&r.info, "psn_name"));
                o.add("memo", memberText(&r.info, "memo"));
                o.add("trdnFlag", memberText(&r.info, "trdn_flag"));
                o.add("updtTime", t);
                o.add("opterName", memberText(&r.info, "sel_retn_opter_name"));
                o.add("rid", QString::number(++rid));
                o.add("crteTime", t);
                o.add("optTime", t);
                o.add("opterId", "");
                o.add("crterName", memberText(&r.info, "sel_retn_opter_name"));
                o.add("crterId", "");
                o.add("optinsNo", "");
                rows.append(o);
            }
        }
        return matching(c, rows);
    });
}

} // namespace testsupport
