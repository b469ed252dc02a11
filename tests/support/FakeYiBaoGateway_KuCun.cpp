// The stand-in gateway's record of the institution's inventory reports (3501 to 3505) and
// their withdrawal (3507).
#include "FakeYiBaoGateway.h"

namespace testsupport {

namespace {

// Both the report handlers and the type stored with each report come from this table. 3503 and
// 3504 share type "3", so a single 3507 of that type withdraws the reports of both for a batch.
// The table is static, so every call returns the same hash and the iterators taken from separate
// calls can be compared.
const QHash<QString, QPair<QString, QString>> &inventoryKinds()
{
    // transaction -> (member under "input", inv_data_type a 3507 names it by)
    static const QHash<QString, QPair<QString, QString>> kinds = {
        {QStringLiteral("3501"), {QStringLiteral("invinfo"), QStringLiteral("1")}},
        {QStringLiteral("3502"), {QStringLiteral("invinfo"), QStringLiteral("2")}},
        {QStringLiteral("3503"), {QStringLiteral("purcinfo"), QStringLiteral("3")}},
        {QStringLiteral("3504"), {QStringLiteral("purcinfo"), QStringLiteral("3")}},
        {QStringLiteral("3505"), {QStringLiteral("selinfo"), QStringLiteral("4")}},
    };
    return kinds;
}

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

} // namespace

// An empty infno asks for the reports of all transactions. The result holds copies in the order of
// arrival, without the withdrawn ones.
QList<FakeYiBaoGateway::InventoryReport> FakeYiBaoGateway::activeInventory(const QString &infno) const
{
    QList<InventoryReport> out;
    for (const InventoryReport &r : m_inventory)
        if (!r.withdrawn && (infno.isEmpty() || r.infno == infno))
            out.append(r);
    return out;
}

void FakeYiBaoGateway::keepInventory()
{
    for (auto it = inventoryKinds().cbegin(); it != inventoryKinds().cend(); ++it) {
        const QString infno = it.key();
        const QString member = it.value().first;
        const QString dataType = it.value().second;
        setHandler(infno, [this, infno, member, dataType](const Call &c) {
            // A countdown: a value of 2 refuses the next two calls and lets the third through. It
            // comes before the checks of the input, so a malformed call uses up a refusal too.
            if (m_inventoryRefusals.value(infno) > 0) {
                --m_inventoryRefusals[infno];
                return refused(QStringLiteral("%1 上报信息校验未通过").arg(infno));
            }
            const TYbJson *in = c.input();
            const TYbJson *info = in ? in->find(member) : nullptr;
            if (!info || !info->isObject())
                return refused(QStringLiteral("input 中缺少 %1").arg(member));
            const QString bchno = memberText(info, "fixmedins_bchno");
            if (bchno.isEmpty())
                return refused(QStringLiteral("fixmedins_bchno 不能为空"));
            InventoryReport r;
            r.infno = infno;
            r.fixmedins_bchno = bchno;
            r.inv_data_type = dataType;
            r.msgid = c.head("msgid");
            r.info = *info;
            // The same batch number may be reported more than once; each report is kept as a
            // record of its own.
            m_inventory.append(r);
            return Answer();
        });
    }
    setHandler(QStringLiteral("3507"), [this](const Call &c) {
        const TYbJson *in = c.input();
        const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
        const QString bchno = memberText(data, "fixmedins_bchno");
        const QString type = memberText(data, "inv_data_type");
        // The key "3507" refuses a withdrawal of any type, "3507:3" only one of type 3. The
        // general key is tried first and the handler returns at once, so one call uses up one
        // refusal at most.
        for (const QString &key : {QStringLiteral("3507"), QStringLiteral("3507:") + type})
            if (m_inventoryRefusals.value(key) > 0) {
                --m_inventoryRefusals[key];
                return refused(QStringLiteral("删除失败，该批次已被使用"));
            }
        int taken = 0;
        // There is no break, because one withdrawal takes back every active report with this batch
        // number and type. Withdrawn reports are only marked, so repeating the call finds none and
        // is refused.
        for (InventoryReport &r : m_inventory)
            if (!r.withdrawn && r.fixmedins_bchno == bchno && r.inv_data_type == type) {
                r.withdrawn = true;
                ++taken;
            }
        if (taken == 0)
            return refused(QStringLiteral("未找到批次号 %1 类型 %2 的上传信息").arg(bchno, type));
        return Answer();
    });
    answerTraceCodesFromReports();
}

} // namespace testsupport
