/*
 * Checks a person's benefit entitlement with transaction 2001 and prints the findings in a memo.
 * The person number and insured area come from the card read in the base class; the insurance
 * type, medical type, start date and optional disease come from the conditions group. The disease
 * is held twice, as a code in m_ManBingBianMa and as a name in Edit_ManBing, and the two are
 * changed together. Both combo boxes must have entries, or the card read stops before it reaches
 * the interface.
 */
#include "UYiBaoRenYuanDaiYuXiangShouJianChaFrm.h"

#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TYiBaoRenYuanDaiYuXiangShouJianChaFrm::TYiBaoRenYuanDaiYuXiangShouJianChaFrm(QWidget *Owner,
                                                                             TmyUserSecurityData &usd)
    : TYiBaoRenYuanChaXunJiLei(Owner, usd, QStringLiteral("医保端-医保人员待遇享受检查"), Right::InsuranceEntitlementCheck)
{
    auto *conditions = new QGroupBox(QStringLiteral("待遇检查条件"), this);
    auto *row = new QHBoxLayout(conditions);
    DateEdit_Dt1 = new QDateEdit(QDate::currentDate(), conditions);
    DateEdit_Dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_Dt1->setCalendarPopup(true);
    DateEdit_Dt1->setToolTip(QStringLiteral("以医保系统发生时间为准"));
    row->addWidget(new QLabel(QStringLiteral("待遇起始日期"), conditions));
    row->addWidget(DateEdit_Dt1);
    ComboBox_INSUTYPE = new QComboBox(conditions);
    ComboBox_MED_TYPE = new QComboBox(conditions);
    for (QComboBox *c : {ComboBox_INSUTYPE, ComboBox_MED_TYPE})
        c->setMinimumWidth(190);
    row->addWidget(new QLabel(QStringLiteral("指定医保险种"), conditions));
    row->addWidget(ComboBox_INSUTYPE);
    row->addWidget(new QLabel(QStringLiteral("指定医疗类别"), conditions));
    row->addWidget(ComboBox_MED_TYPE);
    Edit_ManBing = new QLineEdit(conditions);
    Edit_ManBing->setReadOnly(true);
    Edit_ManBing->setMinimumWidth(150);
    Button_ManBing = new QPushButton(QStringLiteral("指定慢病"), conditions);
    // enabled when the program has its insurance pickers installed
    Button_ManBing->setEnabled(bool(TYiBaoXuanZeLaunchers::instance().manTeBing));
    row->addWidget(Edit_ManBing);
    row->addWidget(Button_ManBing);
    row->addStretch();
    m_root->addWidget(conditions);

    Button_ChaXun = new QPushButton(QStringLiteral("2.执行待遇检查"), this);
    Button_ChaXun->setMinimumWidth(130);
    m_anNiu->addWidget(Button_ChaXun);
    m_anNiu->addStretch();

    m_root->addWidget(new QLabel(QStringLiteral("医保端返回的检查结果:"), this));
    Memo_JieGuo = new QPlainTextEdit(this);
    Memo_JieGuo->setReadOnly(true);
    // The stretch factor gives the memo the spare height, while the groups above keep their
    // natural size.
    m_root->addWidget(Memo_JieGuo, 1);
    JieShuBuJu();

    // The base constructor has already tried to load the dictionary these boxes read. A type
    // without valid entries leaves its box empty, which KeYiDuKa then detects.
    TYiBaoChaXunWenBen::TianChongXiaLa(ComboBox_INSUTYPE, QStringLiteral("insutype"), true);
    TYiBaoChaXunWenBen::TianChongXiaLa(ComboBox_MED_TYPE, QStringLiteral("med_type"), true);
    QingKongManBing();
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoRenYuanDaiYuXiangShouJianChaFrm::Button_ChaXunClick);
    connect(Button_ManBing, &QPushButton::clicked, this, &TYiBaoRenYuanDaiYuXiangShouJianChaFrm::Button_ManBingClick);
    resize(1100, 620);
}

void TYiBaoRenYuanDaiYuXiangShouJianChaFrm::QingKongJieGuo()
{
    Memo_JieGuo->clear();
}

// When this is false the base class ends the card read without a message, after the memo and
// person number have been cleared.
bool TYiBaoRenYuanDaiYuXiangShouJianChaFrm::KeYiDuKa() const
{
    return ComboBox_INSUTYPE->count() > 0 && ComboBox_MED_TYPE->count() > 0;
}

// The box shows a placeholder for no disease, so code must test m_ManBingBianMa and not the box's
// text.
void TYiBaoRenYuanDaiYuXiangShouJianChaFrm::QingKongManBing()
{
    Edit_ManBing->setText(QStringLiteral("(无)"));
    m_ManBingBianMa.clear();
}

void TYiBaoRenYuanDaiYuXiangShouJianChaFrm::Button_ManBingClick()
{
    TzqkParam ps;
    const int r = TYiBaoXuanZeLaunchers::run(TYiBaoXuanZeLaunchers::instance().manTeBing, this, &m_pUSD, ps);
    // Cleared before the result is looked at, so leaving the picker with any result but 1 also
    // drops a disease chosen earlier.
    QingKongManBing();
    if (r != 1)
        return;
    m_ManBingBianMa = ps.val1.asString().trimmed();
    Edit_ManBing->setText(ps.val2.asString().trimmed());
}

// Needs a person number from a completed card read; without one the base class shows the prompt
// and nothing is sent.
void TYiBaoRenYuanDaiYuXiangShouJianChaFrm::Button_ChaXunClick()
{
    const QString psn_no = RenYuanBianHao(QStringLiteral("请先刷卡鉴权，再进行待遇享受检查!"));
    if (psn_no.isEmpty())
        return;
    _Rec_2001_In in;
    in.psn_no = psn_no;
    in.insutype = ComboBox_INSUTYPE->currentData().toString();
    in.fixmedins_code = TYiBaoJiXianBan::PeiZhi().YBJK_JIGOUBIANMA;
    in.med_type = ComboBox_MED_TYPE->currentData().toString();
    // The platform gets the start of the chosen day: 2024-03-05 is sent as 2024-03-05 00:00:00.
    in.begntime = QDateTime(DateEdit_Dt1->date(), QTime(0, 0));
    // Without a code both disease fields stay as the record was created, which keeps the
    // placeholder text out of the request.
    if (!m_ManBingBianMa.isEmpty()) {
        in.dise_codg = m_ManBingBianMa;
        in.dise_name = Edit_ManBing->text();
    }
    // The insured area from the card, not the clinic's own, goes into the request.
    const QString area = Edit_FenZhongXin->text();
    QList<_Rec_2001_Out_item> list;
    const bool ok = ZhiXing(
        [&](const QString &msgid, const QString &inf_time) {
            return m_YiBaoJieKou.JSON_2001_InputMakeString(in, msgid, area, inf_time);
        },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return m_YiBaoJieKou.JSON_2001_OutputToRec(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用2001人员待遇享受检查返回错误，接口返回的错误信息是:\r\n"));
    // On failure ZhiXing has already told the user why, and the memo keeps its current text.
    if (ok)
        Memo_JieGuo->setPlainText(TYiBaoChaXunWenBen::XianShi(TYiBaoChaXunWenBen::DaiYuJianCha(list)));
}
