/*
 * Runs single insurance queries and turns record lists into display text or in-memory tables. A
 * caller supplies a function that builds the request and one that parses the answer; ZhiXing puts
 * the server time, message id, call and result check around them, so one sequence serves different
 * transactions. The text functions return strings joined with CRLF, while the table functions come
 * in pairs, one defining the columns and one appending rows and sorting again. Coded values are
 * translated through BiaoQian, in the texts, in the medication table and in the grid model, so all
 * of them depend on the insurance dictionary cache.
 */
#include "UYiBaoRenYuanChaXun.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <algorithm>

// ---- one transaction

bool TYiBaoChaXunJiaoYi::FuWuQiShiJian(QDateTime &dt, QString &error)
{
    // The time comes from the database server, not from the workstation clock, since it goes into
    // both the message id and the request. On failure dt keeps its old value and error holds the
    // text for the user.
    try {
        dt = dataaccess::serverNow(*MyDataModule());
        return true;
    } catch (const std::exception &e) {
        error = dataaccess::userErrorText(e);
        return false;
    }
}

// Stops at the first stage that fails and returns true only when the answer was parsed and its
// infcode is 0. It shows no message itself, so the caller must present error. Because dt is a
// parameter, a caller can run several transactions with one server time.
bool TYiBaoChaXunJiaoYi::ZhiXing(THuNanYB &yb, const QDateTime &dt, const Builder &build, const Parser &parse,
                                 const QString &refusal, QString &error)
{
    error.clear();
    QString request;
    // An exception while making the message id or building the request becomes the error text, and
    // nothing is sent.
    try {
        request = build(yb.Create_msgid(false, dt), TYiBaoJiXianBan::_DateTimeToStr_1(dt));
    } catch (const std::exception &e) {
        error = dataaccess::userErrorText(e);
        return false;
    }
    QString answer;
    if (yb.Call_InterfaceService(request, answer, error) != 0)
        return false;
    _Rec_Output_Head head;
    if (!parse(answer, head, error))
        return false;
    // A successful parse only means the answer was readable; a non-zero infcode is the interface's
    // refusal. The parser has already run by then, so whatever it filled must be ignored when
    // false comes back.
    if (head.infcode != 0) {
        // The two parts are joined without a separator, so refusal has to bring its own
        // punctuation: "查询失败:" and "无数据" give "查询失败:无数据".
        error = refusal + head.err_msg;
        return false;
    }
    return true;
}

bool TYiBaoChaXunJiaoYi::ZhiXing(THuNanYB &yb, const Builder &build, const Parser &parse, const QString &refusal)
{
    QDateTime dt;
    QString error;
    // The short circuit skips the transaction when the server time can't be read; either failure
    // ends in the same single message box.
    if (!FuWuQiShiJian(dt, error) || !ZhiXing(yb, dt, build, parse, refusal, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return false;
    }
    return true;
}

// ---- texts

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRule = QString(46, QChar(u'='));

QString riQi(const QDate &d)
{
    // An invalid date becomes an empty string, so the label stays in the text with nothing after
    // it.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString riQi(const QDateTime &dt)
{
    return dt.isValid() ? riQi(dt.date()) : QString();
}

// One block of an institution lookup: a rule, then each entry on its own line.
QString kuai(const QStringList &entries)
{
    // Each entry brings its line break in front, so blocks can be appended directly to the count
    // line or to each other.
    QString s = kCrLf + kRule;
    for (const QString &e : entries)
        s += kCrLf + e;
    return s;
}

QString shuLiang(int n, const QString &what)
{
    // With n = 3 and what = "条科室信息" the line reads "======本次共获取到 3 条科室信息======".
    return kCrLf + QStringLiteral("======本次共获取到 ") + QString::number(n) + QLatin1Char(' ') + what
        + QStringLiteral("======");
}

} // namespace

// Translates a code into its dictionary label and falls back to the readable key. If "hosp_lv"
// with value "99" is not in the cache, the cache answers "HOSP_LV|99"; the comparison recognises
// that and the result is "hosp_lv|99", so an unknown code stays visible instead of disappearing.
QString TYiBaoChaXunWenBen::BiaoQian(const QString &member, const QString &value)
{
    const QString key = member + u'|' + value;
    const QString label = TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(key);
    // the cache answers a missing code with its own (upper-case) key
    return label == member.toUpper() + u'|' + value ? key : label;
}

QString TYiBaoChaXunWenBen::DaiYuJianCha(const QList<_Rec_2001_Out_item> &list)
{
    // An empty list yields an empty string with no count line, so a caller that wants to report
    // "nothing found" must test for it. The same holds for ManBingBeiAn.
    QString s;
    for (const _Rec_2001_Out_item &i : list) {
        s += kCrLf + kCrLf + kRule;
        s += kCrLf + QStringLiteral("待遇检查类型:") + BiaoQian("trt_chk_type", i.trt_chk_type);
        s += kCrLf + QStringLiteral("基金支付类型:") + BiaoQian("fund_pay_type", i.fund_pay_type);
        s += kCrLf + QStringLiteral("基金款项待遇享受标志:") + BiaoQian("trt_enjymnt_flag", i.trt_enjymnt_flag);
        s += kCrLf + QStringLiteral("开始日期:") + riQi(i.begndate) + QStringLiteral("    截止日期:") + riQi(i.enddate);
        s += kCrLf + QStringLiteral("待遇检查结果:") + BiaoQian("trt_chk_rslt", i.trt_chk_rslt);
    }
    return s;
}

QString TYiBaoChaXunWenBen::ManBingBeiAn(const QList<_Rec_5301_Out_item> &list)
{
    QString s;
    for (const _Rec_5301_Out_item &i : list) {
        s += kCrLf + kCrLf + kRule;
        s += kCrLf + QStringLiteral("门慢门特病种目录代码:") + i.opsp_dise_code;
        s += kCrLf + QStringLiteral("门慢门特病种名称:") + i.opsp_dise_name;
        s += kCrLf + QStringLiteral("开始日期:") + riQi(i.begndate) + QStringLiteral("    结束日期:") + riQi(i.enddate);
    }
    return s;
}

QString TYiBaoChaXunWenBen::JiGouXinXi(const QList<_Rec_1201_Out_item> &list)
{
    // The count line is written before the loop, so an empty list still gives a text, with a count
    // of 0. KeShiXinXi and YiZhiRenYuan work the same way.
    QString s = shuLiang(int(list.size()), QStringLiteral("条机构信息"));
    for (const _Rec_1201_Out_item &i : list)
        s += kuai({QStringLiteral("定点机构类型:") + BiaoQian("fixmedins_type", i.fixmedins_type),
                   QStringLiteral("定点医药机构编号:") + i.fixmedins_code,
                   QStringLiteral("定点医药机构名称:") + i.fixmedins_name,
                   QStringLiteral("统一社会信用代码:") + i.uscc,
                   QStringLiteral("医院等级:") + BiaoQian("hosp_lv", i.hosp_lv)});
    return s;
}

QString TYiBaoChaXunWenBen::KeShiXinXi(const QList<_Rec_5101_Out_item> &list)
{
    QString s = shuLiang(int(list.size()), QStringLiteral("条科室信息"));
    for (const _Rec_5101_Out_item &i : list)
        s += kuai({QStringLiteral("医院科室编号:") + i.hosp_dept_codg,
                   QStringLiteral("医院科室名称:") + i.hosp_dept_name,
                   QStringLiteral("开始时间:") + riQi(i.begntime),
                   QStringLiteral("科室负责人姓名:") + i.dept_resper_name,
                   QStringLiteral("科室负责人电话:") + i.dept_resper_tel,
                   QStringLiteral("科别:") + BiaoQian("caty", i.caty)});
    return s;
}

QString TYiBaoChaXunWenBen::YiZhiRenYuan(const QList<_Rec_5102_Out_item> &list)
{
    QString s = shuLiang(int(list.size()), QStringLiteral("名医执人员信息"));
    for (const _Rec_5102_Out_item &i : list)
        s += kuai({QStringLiteral("人员证件类型:") + BiaoQian("psn_cert_type", i.psn_cert_type),
                   QStringLiteral("证件号码:") + i.certno,
                   QStringLiteral("执业人员代码:") + i.prac_psn_code,
                   QStringLiteral("执业人员分类:") + BiaoQian("prac_psn_type", i.prac_psn_type),
                   QStringLiteral("执业人员资格证书编码:") + i.prac_psn_cert,
                   QStringLiteral("执业证书编号:") + i.prac_cert_no,
                   QStringLiteral("医保医师标志:") + BiaoQian("hi_dr_flag", i.hi_dr_flag),
                   QStringLiteral("开始时间:") + riQi(i.begntime),
                   QStringLiteral("结束时间:") + riQi(i.endtime),
                   QStringLiteral("变更原因:") + i.chg_rea});
    return s;
}

QString TYiBaoChaXunWenBen::XianShi(const QString &text)
{
    // Works on a copy: the text passed in keeps its CRLF line ends, and only the returned one has
    // plain line feeds.
    QString s = text;
    s.replace(kCrLf, QStringLiteral("\n"));
    return s;
}

// Refills the box from the dictionary entries of f_type and returns false if there are none. The
// code is stored as item data, so read the choice with currentData(); the shown text may be the
// label alone or, with withValue, label and code, as "A  1" for label "A" and code "1". Clearing
// and filling can emit currentIndexChanged, so a slot already connected runs during the refill.
bool TYiBaoChaXunWenBen::TianChongXiaLa(QComboBox *box, const QString &f_type, bool withValue)
{
    box->clear();
    for (const _Rec_ZiDianBiao &e : TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao(f_type, true))
        box->addItem(withValue ? e.f_lable + QStringLiteral("  ") + e.f_value : e.f_lable, e.f_value);
    if (box->count() > 0)
        box->setCurrentIndex(0);
    return box->count() > 0;
}

// ---- in-memory tables

namespace {

fb::Field ziDuan(const char *name, fb::FieldType type, int length = 0, int scale = 0)
{
    fb::Field f;
    // Names are stored in upper case, so "rx_drord_no" becomes RX_DRORD_NO, the spelling the
    // append functions and the sort use.
    f.name = QString::fromLatin1(name).toUpper();
    f.type = type;
    f.length = length;
    f.scale = scale;
    return f;
}

// Rebuilds the rows in ascending order of `field` (equal keys keep their order).
void paiXu(fb::DataSet &ds, const QString &field)
{
    // The field must be a column of ds, as its index is used on every row below.
    const int col = ds.fieldIndex(field);
    // The rows are copied out before the set is cleared, then put back in order; row numbers
    // obtained before the sort no longer point to the same records.
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        rows.append(ds.row(r));
    std::stable_sort(rows.begin(), rows.end(), [col](const QVector<QVariant> &a, const QVector<QVariant> &b) {
        return QVariant::compare(a.at(col), b.at(col)) == QPartialOrdering::Less;
    });
    ds.clearRows();
    for (const auto &r : rows)
        ds.appendRow(r);
}

} // namespace

fb::DataSet TYiBaoChaXunBiao::ManBingYongYao()
{
    using fb::FieldType;
    // Returns a table with columns and no rows. TianJiaManBingYongYao addresses these columns by
    // name, so a renamed column has to change in both places.
    fb::DataSet ds;
    for (const char *n : {"rx_drord_no", "feedetl_sn", "fixmedins_code", "fixmedins_name", "psn_no", "med_type"})
        ds.addField(ziDuan(n, FieldType::String, 100));
    ds.addField(ziDuan("fee_ocur_time", FieldType::Timestamp));
    ds.addField(ziDuan("cnt", FieldType::Decimal, 0, 2));
    ds.addField(ziDuan("pric", FieldType::Decimal, 0, 2));
    for (const char *n : {"chrgitm_lv", "hilist_code", "hilist_name", "list_type", "medins_list_codg",
                          "medins_list_name", "med_chrgitm_type", "prodname", "spec", "dosform_name"})
        ds.addField(ziDuan(n, FieldType::String, 100));
    return ds;
}

// Appends to the rows already present, so several answers can be collected in one table; emptying
// it first is up to the caller. The four coded fields are stored as labels, not codes, so later
// code can't read the original code back from the table.
void TYiBaoChaXunBiao::TianJiaManBingYongYao(fb::DataSet &ds, const QList<_Rec_5205_Out_item> &list)
{
    using TYiBaoChaXunWenBen::BiaoQian;
    for (const _Rec_5205_Out_item &i : list) {
        const int r = ds.appendRow();
        const QList<QPair<const char *, QVariant>> values = {
            {"RX_DRORD_NO", i.rx_drord_no},
            {"FEEDETL_SN", i.feedetl_sn},
            {"FIXMEDINS_CODE", i.fixmedins_code},
            {"FIXMEDINS_NAME", i.fixmedins_name},
            {"PSN_NO", i.psn_no},
            {"MED_TYPE", BiaoQian("med_type", i.med_type)},
            {"FEE_OCUR_TIME", i.fee_ocur_time.isValid() ? QVariant(i.fee_ocur_time) : QVariant()},
            {"CNT", QVariant::fromValue(i.cnt)},
            {"PRIC", QVariant::fromValue(i.pric)},
            {"CHRGITM_LV", BiaoQian("chrgitm_lv", i.chrgitm_lv)},
            {"HILIST_CODE", i.hilist_code},
            {"HILIST_NAME", i.hilist_name},
            {"LIST_TYPE", BiaoQian("list_type", i.list_type)},
            {"MEDINS_LIST_CODG", i.medins_list_codg},
            {"MEDINS_LIST_NAME", i.medins_list_name},
            {"MED_CHRGITM_TYPE", BiaoQian("med_chrgitm_type", i.med_chrgitm_type)},
            {"PRODNAME", i.prodname},
            {"SPEC", i.spec},
            {"DOSFORM_NAME", i.dosform_name}};
        for (const auto &v : values)
            ds.setValue(r, QString::fromLatin1(v.first), v.second);
    }
    // Sorts once after the loop, over old and new rows together; sorting inside it would be
    // repeated work for each record.
    paiXu(ds, QStringLiteral("FEE_OCUR_TIME"));
}

fb::DataSet TYiBaoChaXunBiao::DingDianXinXi()
{
    using fb::FieldType;
    fb::DataSet ds;
    for (const char *n : {"insutype", "psn_no", "fix_srt_no", "fixmedins_code"})
        ds.addField(ziDuan(n, FieldType::String, 50));
    ds.addField(ziDuan("fixmedins_name", FieldType::String, 200));
    ds.addField(ziDuan("begndate", FieldType::Date));
    ds.addField(ziDuan("enddate", FieldType::Date));
    ds.addField(ziDuan("memo", FieldType::String, 200));
    return ds;
}

// Also adds to existing rows and sorts the whole table. Unlike the medication table it keeps
// INSUTYPE as the raw code, so a label has to be produced at display time.
void TYiBaoChaXunBiao::TianJiaDingDianXinXi(fb::DataSet &ds, const QList<_Rec5302_Out_item> &list)
{
    for (const _Rec5302_Out_item &i : list) {
        const int r = ds.appendRow();
        ds.setValue(r, QStringLiteral("INSUTYPE"), i.insutype);
        ds.setValue(r, QStringLiteral("PSN_NO"), i.psn_no);
        ds.setValue(r, QStringLiteral("FIX_SRT_NO"), i.fix_srt_no);
        ds.setValue(r, QStringLiteral("FIXMEDINS_CODE"), i.fixmedins_code);
        ds.setValue(r, QStringLiteral("FIXMEDINS_NAME"), i.fixmedins_name);
        ds.setValue(r, QStringLiteral("BEGNDATE"), i.begndate.isValid() ? QVariant(i.begndate) : QVariant());
        ds.setValue(r, QStringLiteral("ENDDATE"), i.enddate.isValid() ? QVariant(i.enddate) : QVariant());
        // Cut to the 200 characters the MEMO column is defined with, so a remark of 250 characters
        // loses its last 50.
        ds.setValue(r, QStringLiteral("MEMO"), i.memo.left(200));
    }
    paiXu(ds, QStringLiteral("FIX_SRT_NO"));
}

// ---- grid model

QVariant TYiBaoZiDianLieModel::data(const QModelIndex &index, int role) const
{
    // Only the display text is translated; other roles go to the base class, and the data set
    // keeps the codes.
    if (role == Qt::DisplayRole && index.isValid()) {
        const fb::Field &f = dataSet().field(index.column());
        // The names in m_coded must be in upper case to match here. For a listed column INSUTYPE
        // holding "310 ", the blank is trimmed, since it would make a different key, and BiaoQian
        // receives "insutype" and "310".
        if (m_coded.contains(f.name.toUpper()))
            return TYiBaoChaXunWenBen::BiaoQian(f.name.toLower(),
                                                dataSet().value(index.row(), index.column()).toString().trimmed());
    }
    return TCheckColumnModel::data(index, role);
}
