/*
 * Shows the operators of a single query in the base chooser's grid, without a search box, and
 * writes the chosen one into the parameter block. The block serves both ways: val2 is read as the
 * switch for closed accounts while the dialog is built, and holds the operator's name after a
 * choice.
 */
#include "UCaoZuoYuanXuanZeDlg.h"
#include "widgets/UXuanZeChaXun.h"

#include "core/UGlobalDefine.h"

TCaoZuoYuanXuanZeDlg::TCaoZuoYuanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("操作员选择"));
    SetTitle(TitleFrom(ps, QStringLiteral("选择操作员")));
    SetListCaption(QStringLiteral("操作员列表："));
    SetColumns({{"ISLOCKED", QStringLiteral("关闭账号")},
                {"USERSN", QStringLiteral("员工ID")},
                {"USERNAME", QStringLiteral("姓名")},
                {"USERSEX", QStringLiteral("性别")},
                {"DEPTNAME", QStringLiteral("所属科室")},
                {"ZHIWU", QStringLiteral("职务")},
                {"ZHICHENG", QStringLiteral("职称")},
                {"ZHENDUANSHI", QStringLiteral("诊断室")}});
    resize(760, 480);
    TCaoZuoYuanXuanZeChaXun query;
    query.includeClosed = ps.val2.asBoolean();
    ShowQuery(query.List());
}

void TCaoZuoYuanXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, "USERSN").toLongLong());
    m_param.val2 = TValue(rows.value(row, "USERNAME").toString().trimmed());
    m_param.val3 = TValue(rows.value(row, "USERSEX").toString().trimmed());
    m_param.val4 = TValue(rows.value(row, "ISLOCKED").toBool());
    // DEPTSN is not a column of the grid, so the query has to keep selecting it for this line.
    m_param.val5 = TValue(rows.value(row, "DEPTSN").toLongLong());
}
