/*
 * Adapts the shared list-with-lines dialog to recipes. The constructor sets the captions, the
 * columns and two read-only memos, and the overrides supply the list query, the lines of a row,
 * the memo texts and the values handed back. The query object m_query holds the user number for
 * the list, and the choice leaves through m_param.
 */
#include "UYanFangXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
QPlainTextEdit *memo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setMaximumHeight(70);
    return m;
}
} // namespace

TYanFangXuanZeDlg::TYanFangXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeMingXiDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("经验方选择"));
    SetTitle(QStringLiteral("选择经验方"));
    SetListCaption(QStringLiteral("经验方列表："));
    // ListQuery reads m_query, so the user number has to be set before a list is asked for.
    // Without a user it is -1.
    m_query.userSN = usd ? usd->UserSN : -1;
    Memo_BZXX = memo(this, QStringLiteral("Memo_BZXX"));
    Memo_ZhuYiShiXiang = memo(this, QStringLiteral("Memo_ZhuYiShiXiang"));
    SideLayout()->addWidget(new QLabel(QStringLiteral("备注信息:"), this));
    SideLayout()->addWidget(Memo_BZXX);
    SideLayout()->addWidget(new QLabel(QStringLiteral("注意事项:"), this));
    SideLayout()->addWidget(Memo_ZhuYiShiXiang);
    SetColumns({{QStringLiteral("USERNAME"), QStringLiteral("所有者")},
                {QStringLiteral("MINGCHENG"), QStringLiteral("名称")},
                {QStringLiteral("SHIYONGZHENDUAN"), QStringLiteral("适用诊断")},
                {QStringLiteral("DALEI"), QStringLiteral("大类")},
                {QStringLiteral("ZHONGLEI"), QStringLiteral("中类")},
                {QStringLiteral("XIAOLEI"), QStringLiteral("小类")},
                {QStringLiteral("YONGFA"), QStringLiteral("用法")}});
    // Start comes last because the overrides depend on the setup above: ShowDetails, for one,
    // writes to both memos without testing the pointers.
    Start({{QStringLiteral("ISLOCKED"), QStringLiteral("下架")},
           {QStringLiteral("MC"), QStringLiteral("药名")},
           {QStringLiteral("YONGLIANG"), QStringLiteral("用量")},
           {QStringLiteral("DW"), QStringLiteral("单位")},
           {QStringLiteral("CAOYAOPAOZHI"), QStringLiteral("炮制")}});
}

TXuanZeChaXun TYanFangXuanZeDlg::ListQuery(const QString &typed) const
{
    return m_query.List(typed);
}

TXuanZeChaXun TYanFangXuanZeDlg::LinesQuery(const fb::DataSet &rows, int row) const
{
    // The selected row's LIUSHUISN is the key that ties a recipe to its lines.
    return TYanFangXuanZeChaXun::Lines(rows.value(row, QStringLiteral("LIUSHUISN")).toLongLong());
}

void TYanFangXuanZeDlg::ShowDetails(const fb::DataSet &rows, int row)
{
    // A negative row means that no recipe is selected; both memos are then cleared, so no text of
    // an earlier recipe stays behind.
    Memo_BZXX->setPlainText(row < 0 ? QString() : rows.value(row, QStringLiteral("BZXX")).toString());
    Memo_ZhuYiShiXiang->setPlainText(row < 0 ? QString() : rows.value(row, QStringLiteral("ZHUYISHIXIANG")).toString());
}

void TYanFangXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // Needs a real row, as there is no branch for a negative one. The slot order is the contract
    // with the caller; name and usage are trimmed so that surrounding blanks do not travel along.
    m_param.val1 = TValue(rows.value(row, QStringLiteral("LIUSHUISN")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("MINGCHENG")).toString().trimmed());
    m_param.val3 = TValue(rows.value(row, QStringLiteral("YONGFA")).toString().trimmed());
    m_param.val4 = TValue(rows.value(row, QStringLiteral("USERSN")).toLongLong());
}
