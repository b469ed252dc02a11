/*
 * Fetches a person's chronic and special disease registrations with transaction 5301 and shows
 * them as text. The card read in the base class supplies the person number and insured area, and
 * empties the memo at its start through QingKongJieGuo. This enquiry has no conditions of its own.
 */
#include "UYiBaoRenYuanManBingBeiAnChaXunFrm.h"

#include "core/URightsCatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TYiBaoRenYuanManBingBeiAnChaXunFrm::TYiBaoRenYuanManBingBeiAnChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TYiBaoRenYuanChaXunJiLei(Owner, usd, QStringLiteral("医保端-人员慢特病备案查询"), Right::InsuranceChronicFilingQuery)
{
    Button_ChaXun = new QPushButton(QStringLiteral("2.执行医保查询"), this);
    Button_ChaXun->setMinimumWidth(130);
    m_anNiu->addWidget(Button_ChaXun);
    m_anNiu->addStretch();
    m_root->addWidget(new QLabel(QStringLiteral("医保端返回的慢特病备案结果:"), this));
    Memo_JieGuo = new QPlainTextEdit(this);
    Memo_JieGuo->setReadOnly(true);
    m_root->addWidget(Memo_JieGuo, 1);
    // Must follow the memo, since the close button's row is appended at the bottom of the layout.
    JieShuBuJu();
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoRenYuanManBingBeiAnChaXunFrm::Button_ChaXunClick);
    resize(1000, 600);
}

void TYiBaoRenYuanManBingBeiAnChaXunFrm::QingKongJieGuo()
{
    Memo_JieGuo->clear();
}

// The builder and parser capture locals by reference, which works because ZhiXing returns its
// result before this method ends.
void TYiBaoRenYuanManBingBeiAnChaXunFrm::Button_ChaXunClick()
{
    const QString psn_no = RenYuanBianHao(QStringLiteral("请先刷卡鉴权，再进行人员慢特病备案查询!"));
    if (psn_no.isEmpty())
        return;
    const QString area = Edit_FenZhongXin->text();
    QList<_Rec_5301_Out_item> list;
    const bool ok = ZhiXing(
        [&](const QString &msgid, const QString &inf_time) {
            return m_YiBaoJieKou.JSON_5301_InputMakeString(psn_no, msgid, area, inf_time);
        },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return m_YiBaoJieKou.JSON_5301_Output(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用5301人员慢特病备案查询返回错误，接口返回的错误信息是:\r\n"));
    // An accepted answer replaces the whole memo; a refused one leaves it as it was.
    if (ok)
        Memo_JieGuo->setPlainText(TYiBaoChaXunWenBen::XianShi(TYiBaoChaXunWenBen::ManBingBeiAn(list)));
}
