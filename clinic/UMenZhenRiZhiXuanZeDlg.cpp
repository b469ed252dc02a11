/*
 * Lets the user pick one outpatient log from a searchable list and hands the chosen row back
 * through the parameter block. The constructor takes the patient and writer filters from that
 * block, sets up the columns and runs a first search; later searches follow the text box. Each
 * search gets its statement from m_query, adds the age at the visit and shows the rows, and
 * WriteChoice turns the chosen one into val1 to val8.
 */
#include "UMenZhenRiZhiXuanZeDlg.h"
#include "UMenZhenRiZhiNeiRong.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"

namespace {
// An unset parameter becomes -1, which filters nothing, since only numbers above 0 do.
qint64 filterOf(const TValue &v)
{
    return v.isEmpty() ? -1 : v.asInt64();
}
} // namespace

TMenZhenRiZhiXuanZeDlg::TMenZhenRiZhiXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("门诊日志选择"));
    SetTitle(QStringLiteral("门诊日志选择"));
    resize(1180, 600);
    // Both filters have to be in m_query before the Search at the end of the constructor asks for
    // its first statement.
    m_query.bingRenSn = filterOf(ps.val1);
    m_query.shuXieZheSn = filterOf(ps.val2);
    SetColumns({{QStringLiteral("ZHONGXI"), QStringLiteral("类")},
                {QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("门诊时间")},
                {QStringLiteral("USERNAME"), QStringLiteral("门诊医师")},
                {QStringLiteral("AAC001"), QStringLiteral("个人编号")},
                {QStringLiteral("XB"), QStringLiteral("性别")},
                {QStringLiteral("AAC003"), QStringLiteral("姓名")},
                {QStringLiteral("NIANLING"), QStringLiteral("年龄")},
                {QStringLiteral("ZHUSHU"), QStringLiteral("主诉")},
                {QStringLiteral("MENZHENZHENDUAN"), QStringLiteral("门诊诊断")}});
    Model()->setDateTimeFormat(QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    connect(box, &TSouSuoKuang::Search, this, &TMenZhenRiZhiXuanZeDlg::Search);
    Search(QString());
    box->setFocus();
}

// The age is counted to the day of the visit, not to today: a patient born in 2000 and seen in
// 2010 counts about ten years however late the list is opened. A row lacking either date gets no
// NIANLING.
fb::DataSet TMenZhenRiZhiXuanZeDlg::WithAgeAtVisit(fb::DataSet rows)
{
    fb::Field text;
    text.type = fb::FieldType::String;
    text.name = QStringLiteral("NIANLING");
    const int age = rows.addField(text);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant birth = rows.value(r, QStringLiteral("CSRQ"));
        const QVariant visit = rows.value(r, QStringLiteral("MENZHENSHIJIAN"));
        if (birth.isValid() && visit.isValid())
            rows.setValue(r, age,
                          TzqkFunPack::zqkConvertBirthdayToAgeByDate(birth.toDateTime().date(),
                                                                     visit.toDateTime().date()));
    }
    return rows;
}

void TMenZhenRiZhiXuanZeDlg::Search(const QString &text)
{
    const TXuanZeChaXun q = m_query.List(text);
    try {
        // The rows are replaced only after the query has succeeded; if it throws, the earlier ones
        // stay and the error is shown.
        ShowRows(WithAgeAtVisit(dataaccess::query(*MyDataModule(), q.sql, q.params)));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TMenZhenRiZhiXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, QStringLiteral("MENZHENJILUSN")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("AAC001")).toLongLong());
    m_param.val3 = TValue(rows.value(row, QStringLiteral("SHUXIEZHESN")).toLongLong());
    m_param.val4 = rows.tvalue(row, QStringLiteral("MENZHENSHIJIAN"));
    // The complaint loses the blanks at both ends, the diagnosis and BINGSHI only those at the
    // end, so an indent at their start survives.
    m_param.val5 = TValue(rows.value(row, QStringLiteral("ZHUSHU")).toString().trimmed());
    m_param.val6 = TValue(QuWeiKongGe(rows.value(row, QStringLiteral("MENZHENZHENDUAN")).toString()));
    m_param.val7 = TValue(rows.value(row, QStringLiteral("SHIFOUZHONGYI")).toBool());
    m_param.val8 = TValue(QuWeiKongGe(rows.value(row, QStringLiteral("BINGSHI")).toString()));
}
