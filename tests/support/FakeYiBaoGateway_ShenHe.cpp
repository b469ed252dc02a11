// The stand-in gateway's detail audit: 3101 and 3102 find a set number of violations in the
// audited visit; 3103 takes the feedback.
#include "FakeYiBaoGateway.h"

namespace testsupport {

namespace {

QString member(const TYbJson *o, const char *name)
{
    // A missing object and a missing member both give empty text, so a request without a patient
    // still gets its violations, with empty patn_id and mdtrt_id.
    const TYbJson *v = o ? o->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QString();
}

FakeYiBaoGateway::Answer auditAnswer(const FakeYiBaoGateway::Call &c, int count)
{
    const TYbJson *in = c.input();
    const TYbJson *data = in ? in->find(QStringLiteral("data")) : nullptr;
    const TYbJson *patient = data ? data->find(QStringLiteral("patient_dtos")) : nullptr;
    FakeYiBaoGateway::Answer a;
    TYbJson result = TYbJson::array();
    for (int i = 1; i <= count; ++i) {
        TYbJson v = TYbJson::object();
        // The infno is part of the id, so the first findings of the two audits stay distinct
        // (JR3101-1 and JR3102-1), while rule_id and task_id repeat between them (R1, T1).
        v.add("jr_id", QStringLiteral("JR%1-%2").arg(c.infno).arg(i));
        v.add("rule_id", QStringLiteral("R%1").arg(i));
        v.add("rule_name", QStringLiteral("规则%1").arg(i));
        v.add("vola_cont", QStringLiteral("%1违规内容%2").arg(c.infno).arg(i));
        v.add("patn_id", member(patient, "patn_id"));
        v.add("mdtrt_id", member(patient, "curr_mdtrt_id"));
        // The second violation alone carries a null amount: a count of 3 gives 12.5, null, 12.5,
        // and a test needs a count of at least 2 to meet the null.
        v.add("vola_amt", i == 2 ? TYbJson::null() : TYbJson::numberText(QStringLiteral("12.5")));
        v.add("vola_amt_stas", "1");
        v.add("sev_deg", QString::number(i));
        v.add("vola_evid", QStringLiteral("依据%1").arg(i));
        v.add("vola_bhvr_type", "9");
        v.add("task_id", QStringLiteral("T%1").arg(i));
        result.append(v);
    }
    // Added outside the loop, so a count of 0 answers with an empty list and not with a missing
    // member.
    a.output.add("result", result);
    return a;
}

} // namespace

void FakeYiBaoGateway::enableAudit(int violations3101, int violations3102)
{
    setHandler("3101", [violations3101](const Call &c) { return auditAnswer(c, violations3101); });
    setHandler("3102", [violations3102](const Call &c) { return auditAnswer(c, violations3102); });
    setHandler("3103", [](const Call &) { return Answer(); });
}

} // namespace testsupport
