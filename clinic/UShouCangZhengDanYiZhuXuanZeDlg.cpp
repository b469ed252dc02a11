/*
 * Lets the user pick a saved whole order from a list, with its lines and its note shown for the
 * current row. The base class runs the dialog; the overrides here supply the two queries, the note
 * and the values handed back, all tied together by the row's YIZHUJILUSN.
 */
#include "UShouCangZhengDanYiZhuXuanZeDlg.h"
#include "UYiZhuXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TShouCangZhengDanYiZhuXuanZeDlg::TShouCangZhengDanYiZhuXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd,
                                                                 TzqkParam &ps)
    : TXuanZeMingXiDlg(AOwner, usd, ps)
{
    setWindowTitle(QStringLiteral("收藏整单医嘱选择"));
    SetTitle(QStringLiteral("选择收藏的整单医嘱"));
    SetListCaption(QStringLiteral("收藏的整单医嘱列表："));
    // Without a user the query gets -1 as the owner.
    m_query.userSN = usd ? usd->UserSN : -1;
    Memo_BZXX = new QPlainTextEdit(this);
    Memo_BZXX->setObjectName(QStringLiteral("Memo_BZXX"));
    Memo_BZXX->setReadOnly(true);
    Memo_BZXX->setMaximumHeight(70);
    SideLayout()->addWidget(new QLabel(QStringLiteral("备注信息:"), this));
    SideLayout()->addWidget(Memo_BZXX);
    SetColumns({{QStringLiteral("USERNAME"), QStringLiteral("所有者")},
                {QStringLiteral("DALEI"), QStringLiteral("大类")},
                {QStringLiteral("MINGCHENG"), QStringLiteral("名称")}});
    // The ISLOCKED column is put in front of the line columns shared with TYiZhuXuanZeDlg.
    QList<QPair<QString, QString>> lines{{QStringLiteral("ISLOCKED"), QStringLiteral("下架")}};
    lines += TYiZhuXuanZeDlg::LineColumns();
    // Comes last, when the query's user, the note box and the columns are ready. In the base
    // constructor the overrides below would not yet be in effect.
    Start(lines);
}

TXuanZeChaXun TShouCangZhengDanYiZhuXuanZeDlg::ListQuery(const QString &typed) const
{
    return m_query.List(typed);
}

TXuanZeChaXun TShouCangZhengDanYiZhuXuanZeDlg::LinesQuery(const fb::DataSet &rows, int row) const
{
    return TShouCangZhengDanXuanZeChaXun::Lines(rows.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
}

void TShouCangZhengDanYiZhuXuanZeDlg::ShowDetails(const fb::DataSet &rows, int row)
{
    // A negative row means no selection and empties the note, so the previous order's text doesn't
    // linger.
    Memo_BZXX->setPlainText(row < 0 ? QString() : rows.value(row, QStringLiteral("BZXX")).toString());
}

void TShouCangZhengDanYiZhuXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // Callers read these by position, so the order must stay. Name and category are trimmed; both
    // ids go out as 64-bit numbers.
    m_param.val1 = TValue(rows.value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("MINGCHENG")).toString().trimmed());
    m_param.val3 = TValue(rows.value(row, QStringLiteral("DALEI")).toString().trimmed());
    m_param.val4 = TValue(rows.value(row, QStringLiteral("USERSN")).toLongLong());
}
