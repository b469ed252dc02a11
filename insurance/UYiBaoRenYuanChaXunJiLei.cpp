/*
 * Reads an insurance card and turns it into the platform's person number, the key that the derived
 * windows send with their own enquiry. The constructor loads the interface settings and
 * dictionary, then builds the card group; a derived constructor adds its widgets to the shared
 * layouts and finishes with JieShuBuJu. A card read first clears earlier results through virtual
 * hooks, then brings up the interface, reads the card and sends 1101. The number passes to the
 * later enquiry through Edit_RenYuanBianHao, so an empty box means no usable person.
 */
#include "UYiBaoRenYuanChaXunJiLei.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The sign-in scope is built from the gateway and the operator, so both must stay declared before
// it in the class.
TYiBaoRenYuanChaXunJiLei::TYiBaoRenYuanChaXunJiLei(QWidget *Owner, TmyUserSecurityData &usd, const QString &caption,
                                                   int right)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_flow(m_YiBaoJieKou, m_pUSD, right)
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // A failed load is reported but does not stop construction, so the widgets that derived
    // constructors rely on still exist.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }

    m_root = new QVBoxLayout(this);
    GroupBox_RenYuan = new QGroupBox(QStringLiteral("医保人员"), this);
    auto *grid = new QGridLayout(GroupBox_RenYuan);
    // Each label and box pair takes two grid columns: index 3 uses columns 6 and 7, which is why
    // the button row below spans 8.
    auto edit = [this, grid](int col, const QString &label) {
        auto *e = new QLineEdit(GroupBox_RenYuan);
        e->setReadOnly(true);
        e->setMinimumWidth(150);
        grid->addWidget(new QLabel(label, GroupBox_RenYuan), 0, col * 2);
        grid->addWidget(e, 0, col * 2 + 1);
        return e;
    };
    Edit_XingMing = edit(0, QStringLiteral("医保人员姓名"));
    Edit_ZhengJianHaoMa = edit(1, QStringLiteral("证件号码"));
    Edit_FenZhongXin = edit(2, QStringLiteral("参保地区"));
    Edit_RenYuanBianHao = edit(3, QStringLiteral("医保人员编号"));
    Edit_ZhengJianHaoMa->setMinimumWidth(170);
    Edit_RenYuanBianHao->setMinimumWidth(180);
    m_anNiu = new QHBoxLayout;
    Button_DuKa = new QPushButton(QStringLiteral("1.医保刷卡鉴权"), GroupBox_RenYuan);
    Button_DuKa->setMinimumWidth(130);
    m_anNiu->addWidget(Button_DuKa);
    grid->addLayout(m_anNiu, 1, 0, 1, 8);
    m_root->addWidget(GroupBox_RenYuan);
    Button_Close = new QPushButton(QStringLiteral("退出"), this);
    Button_Close->setMinimumWidth(90);
    connect(Button_DuKa, &QPushButton::clicked, this, &TYiBaoRenYuanChaXunJiLei::Button_DuKaClick);
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoRenYuanChaXunJiLei::~TYiBaoRenYuanChaXunJiLei()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoRenYuanChaXunJiLei::JieShuBuJu()
{
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button_Close);
    m_root->addLayout(bottom);
    Button_DuKa->setFocus();
}

void TYiBaoRenYuanChaXunJiLei::Button_DuKaClick()
{
    QingKongJieGuo();
    // Emptied before any step that can fail, so an aborted read cannot leave the previous person's
    // number for the next enquiry.
    Edit_RenYuanBianHao->clear();
    if (!KeYiDuKa())
        return;
    QString error;
    if (!m_YiBaoJieKou.JieKou_ShiFouKeYong() && m_YiBaoJieKou.JieKou_ChuShiHua(error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        // The shutdown writes to its own text, keeping the initialisation error as the one shown.
        QString ignored;
        m_YiBaoJieKou.JieKou_FanChuShiHua(ignored);
        return;
    }
    QingKongBiao();
    QDateTime dt;
    if (!TYiBaoChaXunJiaoYi::FuWuQiShiJian(dt, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    _Rec_DuKaXinXi card;
    // Text left by an earlier step would make a cancelled read show an error box.
    error.clear();
    if (!m_YiBaoJieKou.JieKou_DuKaJianQuan(dt, &card, error)) {
        // a cancelled read is silent
        if (!error.trimmed().isEmpty())
            TzqkFunPack::MessageBox_Error(error);
        return;
    }
    Edit_XingMing->setText(card.psn_name);
    Edit_ZhengJianHaoMa->setText(card.certNo);
    Edit_FenZhongXin->setText(card.insuplc_admdvs);
    _Rec_1101In in;
    in.mdtrt_cert_type = card.mdtrt_cert_type;
    in.mdtrt_cert_no = card.mdtrt_cert_no;
    in.card_sn = card.card_sn;
    in.psn_cert_type = card.psn_cert_type;
    in.certno = card.certNo;
    in.psn_name = card.psn_name;
    _Rec_1101Out_baseinfo base;
    // Uses the same server time as the card read, and the card's own insured area.
    const bool ok = TYiBaoChaXunJiaoYi::ZhiXing(
        m_YiBaoJieKou, dt,
        [&](const QString &msgid, const QString &inf_time) {
            return m_YiBaoJieKou.JSON_1101_InputMakeString(in, msgid, card.insuplc_admdvs, inf_time);
        },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            QList<_Rec_1101Out_insuinfo_listitem> enrolments; // not used here
            return m_YiBaoJieKou.JSON_1101_OutputToRec(answer, head, base, enrolments, e);
        },
        QStringLiteral("【医保接口】调用1101提取人员基础信息返回错误，接口返回的错误信息是:\r\n"), error);
    if (!ok) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    // Filled only after 1101 succeeds; until then RenYuanBianHao refuses the enquiry even though
    // name and certificate are already shown.
    Edit_RenYuanBianHao->setText(base.psn_no);
}

QString TYiBaoRenYuanChaXunJiLei::RenYuanBianHao(const QString &prompt) const
{
    const QString psn_no = Edit_RenYuanBianHao->text().trimmed();
    if (psn_no.isEmpty())
        TzqkFunPack::MessageBox_Error(prompt);
    return psn_no;
}
