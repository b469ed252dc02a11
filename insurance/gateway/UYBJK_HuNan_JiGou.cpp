// Messages about the clinic itself: designated institutions (1201), the clinic's departments
// (5101) and practitioners (5102) as the platform has them, and the upload (3401A) and
// revocation (3403) of a department.
#include "UYBJK_HuNan.h"
#include "UYBJK_JieXi.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

using namespace ybjk_jiexi;

// Builds the query for designated institutions. The three search fields go out as given, blank
// ones included, and sit under "medinsinfo" where most other messages here use "data". The insured
// area in the head comes from the caller, not from the configuration.
QString THuNanYB::JSON_1201_InputMakeString(const QString &fixmedins_type, const QString &fixmedins_name,
                                            const QString &fixmedins_code, const QString &msgid,
                                            const QString &insuplc_admdvs, const QString &inf_time)
{
    TYbJson info = TYbJson::object();
    info.add(QStringLiteral("fixmedins_type"), fixmedins_type);
    info.add(QStringLiteral("fixmedins_name"), fixmedins_name);
    info.add(QStringLiteral("fixmedins_code"), fixmedins_code);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("medinsinfo"), info);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("1201"), msgid, insuplc_admdvs, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_1201_OutputToRec(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                     QList<_Rec_1201_Out_item> &list, QString &errormsg)
{
    // Rows are appended to the caller's list without clearing it first, unlike readData in the
    // catalogue queries. A list that is reused therefore keeps its old rows, and rows read before
    // a failing one also stay.
    return JieXiShuChu(QStringLiteral("1201"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "medinsinfo").elements()) {
            const TYbJson &o = item(e);
            _Rec_1201_Out_item r;
            r.fixmedins_code = text(o, "fixmedins_code");
            r.fixmedins_name = text(o, "fixmedins_name");
            r.fixmedins_type = text(o, "fixmedins_type");
            r.uscc = text(o, "uscc");
            r.hosp_lv = text(o, "hosp_lv");
            list.append(r);
        }
    });
}

// Asks for the clinic's departments. There is nothing to filter by, so "data" is an empty object
// and the rest of "input" repeats fields of the head.
QString THuNanYB::JSON_5101_InputMakeString(const QString &msgid, const QString &inf_time)
{
    const _Rec_JieKouPeiZhi &c = PeiZhi();
    // the platform wants a second copy of the head inside "input", without signature or
    // sign-in number
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), TYbJson::object());
    input.add(QStringLiteral("infno"), QStringLiteral("5101"));
    // The msgid, and inf_time further down, are the same values that are passed to
    // GouZaoBaoWenTou, so both copies of the head identify one and the same message. A change to
    // one copy has to be made in the other.
    input.add(QStringLiteral("msgid"), msgid);
    input.add(QStringLiteral("mdtrtarea_admvs"), c.YBJK_JIUYIDIYIBAOQUHUA);
    // The treatment area and the insured area both take the clinic's configured area, because this
    // query concerns no insured person.
    input.add(QStringLiteral("insuplc_admdvs"), c.YBJK_JIUYIDIYIBAOQUHUA);
    input.add(QStringLiteral("recer_sys_code"), c.YBJK_JIESHOUFANGXITONGDAIMA);
    input.add(QStringLiteral("dev_no"), QString());
    input.add(QStringLiteral("dev_safe_info"), QString());
    input.add(QStringLiteral("cainfo"), QString());
    input.add(QStringLiteral("signtype"), QString());
    input.add(QStringLiteral("infver"), c.YBJK_JIEKOUBANBENHAO);
    input.add(QStringLiteral("opter_type"), QStringLiteral("1"));
    input.add(QStringLiteral("opter"), c.YBJK_YIBAOJINGBANRENBIANHAO);
    input.add(QStringLiteral("opter_name"), c.YBJK_YIBAOJINGBANRENXINGMING);
    input.add(QStringLiteral("inf_time"), inf_time);
    input.add(QStringLiteral("fixmedins_code"), c.YBJK_JIGOUBIANMA);
    input.add(QStringLiteral("fixmedins_name"), c.YBJK_DINGDIANJIGOUMINGCHENG);
    // Left blank along with the device and signature fields above, but still written, so the keys
    // are present in the inner copy.
    input.add(QStringLiteral("sign_no"), QString());
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5101"), msgid, c.YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_5101_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_5101_Out_item> &_list, QString &errormsg)
{
    // The rows come from a node named "feedetail", although they describe departments; 5102 uses
    // the same name for practitioners. They are appended to whatever _list already holds.
    return JieXiShuChu(QStringLiteral("5101"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "feedetail").elements()) {
            const TYbJson &o = item(e);
            _Rec_5101_Out_item r;
            r.hosp_dept_codg = text(o, "hosp_dept_codg");
            r.hosp_dept_name = text(o, "hosp_dept_name");
            r.begntime = dateTime(o, "begntime");
            // A department that is still open has no end: 3401A itself uploads endtime as empty
            // text. The nullable reader turns that into no time, where begntime goes through the
            // stricter dateTime.
            r.endtime = nullableDateTime(o, "endtime");
            r.itro = text(o, "itro");
            r.dept_resper_name = text(o, "dept_resper_name");
            r.dept_resper_tel = text(o, "dept_resper_tel");
            r.dept_med_serv_scp = text(o, "dept_med_serv_scp");
            r.caty = text(o, "caty");
            r.dept_estbdat = nullableDateTime(o, "dept_estbdat");
            // The bed and staff counts use the nullable integer reader, so they do not share the
            // strictness of min_pac_cnt in 1304.
            r.aprv_bed_cnt = nullableInt(o, "aprv_bed_cnt");
            r.hi_crtf_bed_cnt = nullableInt(o, "hi_crtf_bed_cnt");
            r.poolarea_no = text(o, "poolarea_no");
            r.dr_psncnt = nullableInt(o, "dr_psncnt");
            r.phar_psncnt = nullableInt(o, "phar_psncnt");
            r.nurs_psncnt = nullableInt(o, "nurs_psncnt");
            r.tecn_psncnt = nullableInt(o, "tecn_psncnt");
            r.memo = text(o, "memo");
            _list.append(r);
        }
    });
}

// Builds the query for practitioners from five search fields, passed on unchanged. The unnamed
// parameter after msgid is ignored: the head takes the configured area, whatever the caller hands
// over.
QString THuNanYB::JSON_5102_InputMakeString(const QString &prac_psn_type, const QString &psn_cert_type,
                                            const QString &certno, const QString &prac_psn_name,
                                            const QString &prac_psn_code, const QString &msgid, const QString &,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("prac_psn_type"), prac_psn_type);
    data.add(QStringLiteral("psn_cert_type"), psn_cert_type);
    data.add(QStringLiteral("certno"), certno);
    data.add(QStringLiteral("prac_psn_name"), prac_psn_name);
    data.add(QStringLiteral("prac_psn_code"), prac_psn_code);
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("5102"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_5102_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head,
                                QList<_Rec_5102_Out_item> &_list, QString &errormsg)
{
    // Has the same shape as the reader of 5101, with rows appended and not replaced. A
    // practitioner row that fails to read leaves the earlier ones in _list.
    return JieXiShuChu(QStringLiteral("5102"), json_string, _rec_out_head, errormsg, [&](const TYbJson &a) {
        for (const TYbJson &e : listOf(a, "feedetail").elements()) {
            const TYbJson &o = item(e);
            _Rec_5102_Out_item r;
            r.psn_cert_type = text(o, "psn_cert_type");
            r.certno = text(o, "certno");
            r.prac_psn_no = text(o, "prac_psn_no");
            r.prac_psn_code = text(o, "prac_psn_code");
            r.prac_psn_name = text(o, "prac_psn_name");
            r.prac_psn_type = text(o, "prac_psn_type");
            r.prac_psn_cert = text(o, "prac_psn_cert");
            r.prac_cert_no = text(o, "prac_cert_no");
            r.hi_dr_flag = text(o, "hi_dr_flag");
            // Both ends of the period are nullable here, whereas 5101 reads begntime with
            // dateTime. A practitioner without a start time is still listed.
            r.begntime = nullableDateTime(o, "begntime");
            r.endtime = nullableDateTime(o, "endtime");
            r.chg_rea = text(o, "chg_rea");
            _list.append(r);
        }
    });
}

// Builds the upload of one department, read from the database by deptsn. A department that is
// locked, already flagged as uploaded or not found gives no row. The message is then still
// returned, with an empty "deptinfo" array, and the returned text is the only place where the
// caller can see this.
QString THuNanYB::JSON_3401A_InputMakeString(int deptsn, const QString &msgid, const QString &begintime,
                                             const QString &inf_time)
{
    // Read once because it serves twice, as poolarea_no of the department and as the area in the
    // head.
    const QString area = PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    // only an open department that has not been uploaded yet is sent
    const fb::DataSet ds = dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT DEPTSN, YBJK_CATY_VALUE, DEPTNAME FROM G_AE02_A1 "
                       "WHERE (NOT ISLOCKED) AND (NOT YBJK_SHIFOUSHANGCHUAN) AND DEPTSN = :DEPTSN"),
        {{QStringLiteral("DEPTSN"), deptsn}});
    TYbJson depts = TYbJson::array();
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Column 2 is DEPTNAME, by its position in the SELECT list. The trimmed name is used both
        // as hosp_dept_name and as the introduction text itro.
        const QString name = ds.value(r, 2).toString().trimmed();
        TYbJson d = TYbJson::object();
        d.add(QStringLiteral("hosp_dept_codg"), ds.value(r, 0).toString().trimmed());
        d.add(QStringLiteral("caty"), ds.value(r, 1).toString().trimmed());
        d.add(QStringLiteral("hosp_dept_name"), name);
        d.add(QStringLiteral("begntime"), begintime);
        d.add(QStringLiteral("endtime"), QString());
        d.add(QStringLiteral("itro"), name);
        // The responsible person and the telephone come from DengLuYongHuMing and
        // DengLuJiGouDianHua, not from the department's row, so the same department can be
        // uploaded with different values there.
        d.add(QStringLiteral("dept_resper_name"), DengLuYongHuMing());
        d.add(QStringLiteral("dept_resper_tel"), DengLuJiGouDianHua());
        d.add(QStringLiteral("dept_med_serv_scp"), QString());
        // The founding date repeats begintime, as the query reads no date from the department
        // table. The caller has to pass begintime already formatted, since it is written as it
        // stands.
        d.add(QStringLiteral("dept_estbdat"), begintime);
        // The bed and staff counts are constants and not figures from the database: 1 approved
        // bed, 0 beds under hi_crtf_bed_cnt and 1 person for each of the four staff kinds.
        d.add(QStringLiteral("aprv_bed_cnt"), TYbJson::integer(1));
        d.add(QStringLiteral("hi_crtf_bed_cnt"), TYbJson::integer(0));
        d.add(QStringLiteral("poolarea_no"), area);
        d.add(QStringLiteral("dr_psncnt"), TYbJson::integer(1));
        d.add(QStringLiteral("phar_psncnt"), TYbJson::integer(1));
        d.add(QStringLiteral("nurs_psncnt"), TYbJson::integer(1));
        d.add(QStringLiteral("tecn_psncnt"), TYbJson::integer(1));
        d.add(QStringLiteral("memo"), QString());
        depts.append(d);
    }
    TYbJson input = TYbJson::object();
    // The node is an array even though one DEPTSN is asked for, so the row loop above also covers
    // the case of no row.
    input.add(QStringLiteral("deptinfo"), depts);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3401A"), msgid, area, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_3401A_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    // The letter belongs to the message number: "3401A" has to match the number that the request
    // put into its head.
    return JieXiShuChu(QStringLiteral("3401A"), json_string, _rec_out_head, errormsg, nullptr);
}

// Builds the revocation of a department. The start time arrives as a QDateTime and is formatted
// here, unlike in 3401A, where it arrives as text. The unnamed parameter after msgid is not used;
// the head gets the configured area.
QString THuNanYB::JSON_3403_InputMakeString(const QDateTime &begntime, const QString &hosp_dept_codg,
                                            const QString &hosp_dept_name, const QString &msgid, const QString &,
                                            const QString &inf_time)
{
    TYbJson data = TYbJson::object();
    data.add(QStringLiteral("hosp_dept_codg"), hosp_dept_codg);
    data.add(QStringLiteral("hosp_dept_name"), hosp_dept_name);
    data.add(QStringLiteral("begntime"), _DateTimeToStr_1(begntime));
    TYbJson input = TYbJson::object();
    input.add(QStringLiteral("data"), data);
    TYbJson h = GouZaoBaoWenTou(QStringLiteral("3403"), msgid, PeiZhi().YBJK_JIUYIDIYIBAOQUHUA, inf_time);
    h.add(QStringLiteral("input"), input);
    return h.toJson();
}

bool THuNanYB::JSON_3403_Output(const QString &json_string, _Rec_Output_Head &_rec_out_head, QString &errormsg)
{
    // With no body reader, success shows in the head alone: a true result still leaves infcode to
    // be tested by the caller.
    return JieXiShuChu(QStringLiteral("3403"), json_string, _rec_out_head, errormsg, nullptr);
}
