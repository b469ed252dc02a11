/*
 * Lets the user pick one department: the constructor takes caption and filter from the parameter
 * object and shows the list once, and WriteChoice returns the chosen row through the same kind of
 * values.
 */
#include "UKeShiXuanZeDlg.h"
#include "widgets/UXuanZeChaXun.h"

#include "core/UGlobalDefine.h"

TKeShiXuanZeDlg::TKeShiXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("科室选择"));
    SetTitle(TitleFrom(ps, QStringLiteral("选择科室")));
    SetListCaption(QStringLiteral("科室列表："));
    SetColumns({{"ISLOCKED", QStringLiteral("是否关闭")},
                {"DEPTSN", QStringLiteral("科室ID")},
                {"DEPTNAME", QStringLiteral("科室名称")},
                {"DEPTKIND", QStringLiteral("科室类别")}});
    resize(560, 460);
    TKeShiXuanZeChaXun query;
    // Read while val2 is still the input flag; a confirmed choice later puts the department name
    // into val2.
    query.includeClosed = ps.val2.asBoolean();
    ShowQuery(query.List());
}

void TKeShiXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // The number and the closed flag keep their types; only the two texts are trimmed.
    m_param.val1 = TValue(rows.value(row, "DEPTSN").toLongLong());
    m_param.val2 = TValue(rows.value(row, "DEPTNAME").toString().trimmed());
    m_param.val3 = TValue(rows.value(row, "DEPTKIND").toString().trimmed());
    m_param.val4 = TValue(rows.value(row, "ISLOCKED").toBool());
}
