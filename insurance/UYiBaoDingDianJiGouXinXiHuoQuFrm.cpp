/*
 * Runs three medical insurance lookups, one per tab, and shows each answer as read-only text. A
 * click handler checks its input where it has some, then hands TYiBaoChaXunJiaoYi::ZhiXing two
 * callbacks: one builds the request from a message id and a time, the other parses the answer into
 * the handler's local list. When ZhiXing reports success, the list is formatted and replaces the
 * text of that tab's memo. The handlers share the gateway object m_YiBaoJieKou, whose interface
 * settings the constructor loads, along with the dictionary, before the controls are built.
 */
#include "UYiBaoDingDianJiGouXinXiHuoQuFrm.h"

#include "UYiBaoRenYuanChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *memo(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    return m;
}

// Replaces the whole content instead of appending, so a memo holds one result at a time, the
// latest one that succeeded.
void xianShi(QPlainTextEdit *m, const QString &text)
{
    m->clear();
    m->setPlainText(TYiBaoChaXunWenBen::XianShi(text));
}

} // namespace

TYiBaoDingDianJiGouXinXiHuoQuFrm::TYiBaoDingDianJiGouXinXiHuoQuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保端-定点医药机构信息获取"));
    // The window deletes itself on close, so it has to be created with new, and its pointer must
    // not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Settings and dictionary come first because the combos filled below draw on the dictionary. A
    // failure is shown but does not stop the window from opening, which is why the handlers that
    // need a type check for an empty combo themselves.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Has to run before the two fills, since it creates the combo boxes they receive.
    buildUi();
    TYiBaoChaXunWenBen::TianChongXiaLa(ComboBox_fixmedins_type, QStringLiteral("fixmedins_type"), false);
    TYiBaoChaXunWenBen::TianChongXiaLa(ComboBox_prac_psn_type, QStringLiteral("prac_psn_type"), false);
    // Pairs with cSuoLueTu_GuanBi in the destructor; keep the two together so that an opening
    // message is matched by a closing one.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoDingDianJiGouXinXiHuoQuFrm::~TYiBaoDingDianJiGouXinXiHuoQuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoDingDianJiGouXinXiHuoQuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    root->addWidget(PageControl, 1);
    // Adds a tab and returns its layout. The layout is built on the page widget, so parentWidget()
    // on the result gives that page back, and the code below uses it as parent for the tab's
    // controls.
    auto page = [this](const QString &caption) {
        auto *w = new QWidget(PageControl);
        PageControl->addTab(w, caption);
        return new QVBoxLayout(w);
    };
    auto button = [](QWidget *parent) {
        auto *b = new QPushButton(QStringLiteral("医保查询"), parent);
        b->setMinimumWidth(110);
        return b;
    };

    QVBoxLayout *p1 = page(QStringLiteral("定点医药机构信息获取"));
    QWidget *w1 = p1->parentWidget();
    auto *form = new QFormLayout;
    Edit_JiGouMingCheng = new QLineEdit(w1);
    Edit_JiGouBianMa = new QLineEdit(w1);
    for (QLineEdit *e : {Edit_JiGouMingCheng, Edit_JiGouBianMa}) {
        e->setPlaceholderText(QStringLiteral("查询名称或编号,二选一"));
        e->setClearButtonEnabled(true);
        e->setMaximumWidth(420);
    }
    ComboBox_fixmedins_type = new QComboBox(w1);
    ComboBox_fixmedins_type->setMinimumWidth(200);
    form->addRow(QStringLiteral("输入机构名称(可关键字模糊检索)"), Edit_JiGouMingCheng);
    form->addRow(QStringLiteral("指定定点医药机构编号"), Edit_JiGouBianMa);
    auto *typeRow = new QHBoxLayout;
    Button_1201 = button(w1);
    typeRow->addWidget(ComboBox_fixmedins_type);
    typeRow->addWidget(Button_1201);
    typeRow->addStretch();
    form->addRow(QStringLiteral("指定机构类型"), typeRow);
    p1->addLayout(form);
    p1->addWidget(new QLabel(QStringLiteral("医保端返回的机构信息查询结果:"), w1));
    Memo_1201_JieGuo = memo(w1);
    // The stretch factor gives the memo the spare height, so the input rows stay compact when the
    // window grows.
    p1->addWidget(Memo_1201_JieGuo, 1);

    QVBoxLayout *p2 = page(QStringLiteral("科室信息查询"));
    QWidget *w2 = p2->parentWidget();
    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("获取本医疗机构的科室在医保局当前的登记信息"), w2));
    Button_5101 = button(w2);
    row2->addWidget(Button_5101);
    row2->addStretch();
    p2->addLayout(row2);
    p2->addWidget(new QLabel(QStringLiteral("医保端返回的本机构科室信息结果:"), w2));
    Memo_5101_JieGuo = memo(w2);
    p2->addWidget(Memo_5101_JieGuo, 1);

    QVBoxLayout *p3 = page(QStringLiteral("医执人员信息查询"));
    QWidget *w3 = p3->parentWidget();
    auto *row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("指定医务人员类别"), w3));
    ComboBox_prac_psn_type = new QComboBox(w3);
    ComboBox_prac_psn_type->setMinimumWidth(200);
    row3->addWidget(ComboBox_prac_psn_type);
    Button_5102 = button(w3);
    row3->addWidget(Button_5102);
    row3->addStretch();
    p3->addLayout(row3);
    p3->addWidget(new QLabel(QStringLiteral("医保端返回的医执人员信息查询结果:"), w3));
    Memo_5102_JieGuo = memo(w3);
    p3->addWidget(Memo_5102_JieGuo, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button_Close = new QPushButton(QStringLiteral("退出"), this);
    Button_Close->setMinimumWidth(90);
    bottom->addWidget(Button_Close);
    root->addLayout(bottom);

    // Enter in the name or the code box runs the same search as the button, so the checks in
    // Button_1201Click cover all three routes.
    connect(Button_1201, &QPushButton::clicked, this, &TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_1201Click);
    connect(Edit_JiGouMingCheng, &QLineEdit::returnPressed, this, &TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_1201Click);
    connect(Edit_JiGouBianMa, &QLineEdit::returnPressed, this, &TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_1201Click);
    connect(Button_5101, &QPushButton::clicked, this, &TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_5101Click);
    connect(Button_5102, &QPushButton::clicked, this, &TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_5102Click);
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    Edit_JiGouMingCheng->setFocus();
    resize(900, 620);
}

void TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_1201Click()
{
    // With no entry in the combo, currentData() would be an invalid variant and the type code an
    // empty string, so stop before a request is built.
    if (ComboBox_fixmedins_type->count() == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有机构类型参数!"));
        return;
    }
    const QString name = Edit_JiGouMingCheng->text().trimmed();
    const QString code = Edit_JiGouBianMa->text().trimmed();
    // Both texts are trimmed first, so blanks alone count as nothing typed. One of the two is
    // enough; if both are filled, both go into the request.
    if (name.isEmpty() && code.isEmpty()) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("机构编码和机构名称至少输入一个才能查询,机构名称可以输入关键字模糊查询!"));
        return;
    }
    const QString type = ComboBox_fixmedins_type->currentData().toString();
    QList<_Rec_1201_Out_item> list;
    // ZhiXing supplies msgid and inf_time to the first callback and the answer to the second. The
    // list is captured by reference, so the parser fills it during the call; on failure the memo
    // is not touched.
    if (TYiBaoChaXunJiaoYi::ZhiXing(
            m_YiBaoJieKou,
            [&](const QString &msgid, const QString &inf_time) {
                // The region argument is read from the shared settings when the request is built;
                // the window keeps no copy of it.
                return m_YiBaoJieKou.JSON_1201_InputMakeString(type, name, code, msgid,
                                                               TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA,
                                                               inf_time);
            },
            [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
                return m_YiBaoJieKou.JSON_1201_OutputToRec(answer, head, list, e);
            },
            QStringLiteral("【医保接口】调用1201获取定点机构信息返回错误，接口返回的错误信息是:\r\n")))
        xianShi(Memo_1201_JieGuo, TYiBaoChaXunWenBen::JiGouXinXi(list));
}

void TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_5101Click()
{
    // 5101 takes no search criteria, so unlike the other two lookups there is nothing to check
    // before the call.
    QList<_Rec_5101_Out_item> list;
    if (TYiBaoChaXunJiaoYi::ZhiXing(
            m_YiBaoJieKou,
            [&](const QString &msgid, const QString &inf_time) {
                return m_YiBaoJieKou.JSON_5101_InputMakeString(msgid, inf_time);
            },
            [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
                return m_YiBaoJieKou.JSON_5101_Output(answer, head, list, e);
            },
            QStringLiteral("【医保接口】调用5101获取科室信息返回错误，接口返回的错误信息是:\r\n")))
        xianShi(Memo_5101_JieGuo, TYiBaoChaXunWenBen::KeShiXinXi(list));
}

void TYiBaoDingDianJiGouXinXiHuoQuFrm::Button_5102Click()
{
    // The practitioner type is the sole criterion sent, so an empty combo leaves nothing to search
    // by.
    if (ComboBox_prac_psn_type->count() == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有人员类型参数!"));
        return;
    }
    const QString type = ComboBox_prac_psn_type->currentData().toString();
    QList<_Rec_5102_Out_item> list;
    if (TYiBaoChaXunJiaoYi::ZhiXing(
            m_YiBaoJieKou,
            [&](const QString &msgid, const QString &inf_time) {
                // The argument order is type, four empty strings, msgid, one more empty string,
                // then inf_time. As these are all strings, a swapped pair would still compile, so
                // check the positions against the declaration before filling in another criterion.
                return m_YiBaoJieKou.JSON_5102_InputMakeString(type, QString(), QString(), QString(), QString(),
                                                               msgid, QString(), inf_time);
            },
            [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
                return m_YiBaoJieKou.JSON_5102_Output(answer, head, list, e);
            },
            QStringLiteral("【医保接口】调用5102医执人员信息查询返回错误，接口返回的错误信息是:\r\n")))
        xianShi(Memo_5102_JieGuo, TYiBaoChaXunWenBen::YiZhiRenYuan(list));
}
