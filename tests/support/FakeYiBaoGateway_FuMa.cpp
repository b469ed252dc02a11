// The stand-in gateway's record of the institution's code matchings (3301, 3302, 1317) and its
// online catalogue queries (1304, 1312, 1318, 1319).
#include "FakeYiBaoGateway.h"

#include <algorithm>

namespace testsupport {

namespace {

// Null when the call carries no input or no "data" member. Callers either test for it or hand it
// straight to memberText, which accepts null.
const TYbJson *dataOf(const FakeYiBaoGateway::Call &c)
{
    const TYbJson *in = c.input();
    return in ? in->find(QStringLiteral("data")) : nullptr;
}

// A null object and an absent member both give an empty string, so a caller that must tell them
// apart has to test the object itself first.
QString memberText(const TYbJson *o, const char *name)
{
    const TYbJson *v = o ? o->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QString();
}

FakeYiBaoGateway::Answer refused(const QString &why)
{
    FakeYiBaoGateway::Answer a;
    a.infcode = -1;
    a.err_msg = why;
    return a;
}

// The page `page_num` (from 1) of `page_size` rows.
QList<TYbJson> pageOf(const QList<TYbJson> &rows, const TYbJson *data)
{
    // toInt gives 0 for a missing or non-numeric text, so a query that names no page ends at the
    // check below with no rows, not with the whole list.
    const int num = memberText(data, "page_num").toInt();
    const int size = memberText(data, "page_size").toInt();
    if (num < 1 || size < 1)
        return {};
    // Page 2 of size 10 starts at offset 10. mid() shortens the last page and gives an empty list
    // past the end. The cast comes before the multiplication so that a large page number is not
    // multiplied as int.
    return rows.mid(qsizetype(num - 1) * size, size);
}

// Item numbers sort as numbers, so that pages follow the clinic's item order.
QString itemKey(const QString &id)
{
    // As plain text "10" sorts before "9"; padded to 20 places, 9 comes first. An id longer than
    // 20 characters stays as it is, and "7" and "007" end up under the same key. Whoever reads or
    // removes a matching must go through this function too.
    return id.rightJustified(20, u'0');
}

} // namespace

// Stores under the padded item number, so a second matching of the same item replaces the first.
// The 3301 handler stores through here as well, which gives seeded and uploaded matchings the same
// form.
void FakeYiBaoGateway::addMatching(const TYbJson &item)
{
    TYbJson m = item;
    // The default is filled in only when the member is absent. A matching given with another flag
    // keeps it and can then be found, or filtered out, by the vali_flag of a 1317 query.
    if (!m.find(QStringLiteral("vali_flag")))
        m.add(QStringLiteral("vali_flag"), QStringLiteral("1"));
    m_matchings[itemKey(memberText(&m, "fixmedins_hilist_id"))] = m;
}

QList<TYbJson> FakeYiBaoGateway::matchings() const
{
    return m_matchings.values();
}

// The three handlers work on the same m_matchings: 3301 fills it, 3302 removes from it and 1317
// lists it. They capture this and look at m_refusedMatchings on each call, so a refusal set after
// this method still takes effect, and the gateway must outlive its handlers.
void FakeYiBaoGateway::keepMatchings()
{
    setHandler(QStringLiteral("3301"), [this](const Call &c) {
        const TYbJson *data = dataOf(c);
        if (!data || !data->isArray())
            return refused(QStringLiteral("data 不是数组"));
        // The whole upload is checked before anything is stored. With a single loop, a refused
        // third item would leave the first two recorded although the answer was a refusal.
        for (const TYbJson &e : data->elements()) {
            const QString id = memberText(&e, "fixmedins_hilist_id");
            if (m_refusedMatchings.contains(id))
                return refused(QStringLiteral("目录 %1 对照信息有误").arg(id));
        }
        for (const TYbJson &e : data->elements())
            addMatching(e);
        return Answer();
    });
    setHandler(QStringLiteral("3302"), [this](const Call &c) {
        const TYbJson *data = dataOf(c);
        const QString id = memberText(data, "fixmedins_hilist_id");
        // Tested before the removal, so a refused withdrawal leaves the matching in place.
        if (m_refusedMatchings.contains(id))
            return refused(QStringLiteral("目录 %1 已有结算记录，不能撤销").arg(id));
        // The removal itself tells whether something was held under the key, so withdrawing the
        // same item twice succeeds once and is refused the second time.
        if (!m_matchings.remove(itemKey(id)))
            return refused(QStringLiteral("目录 %1 没有对照信息").arg(id));
        return Answer();
    });
    setHandler(QStringLiteral("1317"), [this](const Call &c) {
        const TYbJson *data = dataOf(c);
        QList<TYbJson> rows;
        for (const TYbJson &m : std::as_const(m_matchings)) {
            bool keep = true;
            // Each pair is the name in the query and the name in the stored matching; they differ
            // only for the item number. An empty or missing criterion does not filter, and the
            // others must all hold: list_type "101" with vali_flag "1" keeps only rows that have
            // both.
            for (const auto &[asked, held] : {std::pair{"medins_list_codg", "fixmedins_hilist_id"},
                                              std::pair{"list_type", "list_type"},
                                              std::pair{"med_list_codg", "med_list_codg"},
                                              std::pair{"vali_flag", "vali_flag"}}) {
                const QString want = memberText(data, asked);
                if (!want.isEmpty() && memberText(&m, held) != want)
                    keep = false;
            }
            if (!keep)
                continue;
            const QString stamp = QStringLiteral("2026-12-01 08:00:00");
            TYbJson r = TYbJson::object();
            r.add("fixmedins_code", memberText(data, "fixmedins_code"));
            r.add("medins_list_codg", memberText(&m, "fixmedins_hilist_id"));
            r.add("medins_list_name", memberText(&m, "fixmedins_hilist_name"));
            r.add("insu_admdvs", c.head("insuplc_admdvs"));
            r.add("list_type", memberText(&m, "list_type"));
            r.add("med_list_codg", memberText(&m, "med_list_codg"));
            r.add("begndate", stamp);
            r.add("enddate", TYbJson::null());
            r.add("aprvno", memberText(&m, "aprvno"));
            r.add("dosform", memberText(&m, "dosform"));
            r.add("exct_cont", memberText(&m, "exct_cont"));
            r.add("item_cont", memberText(&m, "item_cont"));
            r.add("prcunt", memberText(&m, "prcunt"));
            r.add("spec", memberText(&m, "spec"));
            r.add("pacspec", memberText(&m, "pacspec"));
            r.add("memo", memberText(&m, "memo"));
            r.add("vali_flag", memberText(&m, "vali_flag"));
            // Derived from the item number, so item 1001 has the rid R1001 in every query.
            r.add("rid", QStringLiteral("R") + memberText(&m, "fixmedins_hilist_id"));
            r.add("updt_time", stamp);
            r.add("crter_id", QStringLiteral("OP001"));
            r.add("crter_name", QStringLiteral("张经办"));
            r.add("crte_time", stamp);
            r.add("crte_optins_no", QStringLiteral("430102"));
            r.add("opter_id", QStringLiteral("OP001"));
            r.add("opter_name", QStringLiteral("张经办"));
            r.add("opt_time", stamp);
            r.add("optins_no", QStringLiteral("430102"));
            r.add("poolarea_no", QStringLiteral("430102"));
            rows.append(r);
        }
        TYbJson list = TYbJson::array();
        // Paging comes after the filter, so page numbers count the rows that passed it. A page
        // beyond the end still answers with an array, an empty one.
        for (const TYbJson &r : pageOf(rows, data))
            list.append(r);
        Answer a;
        a.output.add(QStringLiteral("data"), list);
        return a;
    });
}

void FakeYiBaoGateway::setQueryRows(const QString &infno, const QList<TYbJson> &rows)
{
    // The rows are kept in the member and looked up when the handler runs, so the handler needs no
    // copy of its own.
    m_queryRows[infno] = rows;
    setHandler(infno, [this, infno](const Call &c) {
        const QList<TYbJson> &rows = m_queryRows[infno];
        Answer a;
        // Having no rows at all is answered with a null "data", while a page past the end of
        // existing rows gives an empty array. A client has to cope with both.
        if (rows.isEmpty()) {
            a.output.add(QStringLiteral("data"), TYbJson::null());
            return a;
        }
        TYbJson list = TYbJson::array();
        for (const TYbJson &r : pageOf(rows, dataOf(c)))
            list.append(r);
        a.output.add(QStringLiteral("data"), list);
        return a;
    });
}

} // namespace testsupport
