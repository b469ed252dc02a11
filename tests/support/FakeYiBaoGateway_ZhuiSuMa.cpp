// The stand-in gateway's answers to the two trace-code enquiries (3512, 3513).
#include "FakeYiBaoGateway.h"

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

} // namespace

void FakeYiBaoGateway::setTraceCodes(const QString &infno, const QList<TYbJson> &rows)
{
    setHandler(infno, [rows](const Call &c) {
        const TYbJson *in = c.input();
        const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
        TYbJson out = TYbJson::array();
        for (const TYbJson &r : rows) {
            bool match = true;
            for (const auto &k : kConditions) {
                const QString want = memberText(data, k.first);
                if (!want.isEmpty() && r.find(k.second) && memberText(&r, k.second) != want)
                    match = false;
            }
            if (match)
                out.append(r);
        }
        Answer a;
        a.output = out;
        return a;
    });
}

} // namespace testsupport
