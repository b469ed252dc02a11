/*
 * Feeds the chooser dialog of the base class with log templates and shows the current one as text.
 * Each change in the search box asks m_query for a new list and hands it to ShowQuery; a change of
 * the current row renders that row into the preview pane. The chosen row leaves the dialog through
 * WriteChoice, which fills the caller's parameter record.
 */
#include "UMenZhenRiZhiMuBanXuanZeDlg.h"
#include "UMenZhenRiZhiNeiRong.h"

#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"

#include <QPlainTextEdit>

TMenZhenRiZhiMuBanXuanZeDlg::TMenZhenRiZhiMuBanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd,
                                                         bool shifouzhongyi, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps), m_ShiFouZhongYi(shifouzhongyi)
{
    setWindowTitle(QStringLiteral("门诊日志模板选择"));
    SetTitle(QStringLiteral("门诊日志模板选择"));
    resize(1180, 600);
    // The user and the kind go into the query before the first ShowQuery below; without a user the
    // number is -1.
    m_query.userSn = usd ? usd->UserSN : -1;
    m_query.zhongYi = m_ShiFouZhongYi;
    SetColumns({{QStringLiteral("USERNAME"), QStringLiteral("所有者")},
                {QStringLiteral("GONGXIANG"), QStringLiteral("共享")},
                {QStringLiteral("ZHONGXI"), QStringLiteral("中西")},
                {QStringLiteral("MINGCHENG"), QStringLiteral("模板名称")},
                {QStringLiteral("DALEI"), QStringLiteral("大类")},
                {QStringLiteral("ZHONGLEI"), QStringLiteral("中类")},
                {QStringLiteral("XIAOLEI"), QStringLiteral("小类")},
                {QStringLiteral("ZHUSHU"), QStringLiteral("主诉")},
                {QStringLiteral("MENZHENZHENDUAN"), QStringLiteral("门诊诊断")}});
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    Memo_YuLan = new QPlainTextEdit(this);
    Memo_YuLan->setObjectName(QStringLiteral("Memo_YuLan"));
    Memo_YuLan->setReadOnly(true);
    AddBesideGrid(Memo_YuLan);
    connect(box, &TSouSuoKuang::Search, this, [this](const QString &text) { ShowQuery(m_query.List(text)); });
    ShowQuery(m_query.List());
    box->setFocus();
}

void TMenZhenRiZhiMuBanXuanZeDlg::CurrentRowChanged(int row)
{
    // The pane is null until the constructor has made it, so a row change reported before that is
    // ignored. A row outside the list yields an empty text, which clears the preview.
    if (Memo_YuLan)
        Memo_YuLan->setPlainText(HuoQuMenZhenRiZhiNeiRong(Rows(), row, TMenZhenRiZhiBianTi::MuBanYuLan));
}

// The row is read without a range check, so it must exist in the rows.
void TMenZhenRiZhiMuBanXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    m_param.val1 = TValue(rows.value(row, QStringLiteral("LIUSHUISN")).toLongLong());
    m_param.val2 = TValue(rows.value(row, QStringLiteral("USERSN")).toLongLong());
    m_param.val3 = TValue(rows.value(row, QStringLiteral("MINGCHENG")).toString().trimmed());
}
