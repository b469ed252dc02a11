/*
 * Builds and runs the editing form of one outpatient log, in a Chinese-medicine or a Western
 * variant fixed at construction. The constructor only creates the widgets; AttachToData must then
 * supply the user and patient, because loading, saving, quick picks and templates all build their
 * rule object from that user. A TMenZhenRiZhiBiaoDan carries the content both ways: SetBiaoDan
 * spreads it over the widgets and BiaoDan collects it for saving or for storing as a template. The
 * ICD code has no widget, so it travels beside the diagnosis text in m_icdBianMa. Text changes
 * drive the memo heights and the red vital-sign warnings, whether the user types or a record is
 * loaded.
 */
#include "UFrame_MenZhenRiZhi_ShuXie.h"
#include "UMenZhenRiZhiMuBanGuanHu.h"
#include "links/URenGongZhiNengHuiHuaFrm.h"

#include "core/UzqkFunPack.h"
#include "core/TValue.h"
#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "data/UMainDataModule_Launchers.h"
#include "widgets/UPopupMenus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// Floor for the height of a memo's content. The margins below are added on top wherever it is
// used, so an empty memo stands 64 + 8 = 72 pixels high.
constexpr int kMemoMinHeight = 64;
constexpr int kMemoMargins = 8; // top and bottom, 4 each

QString hint() { return QStringLiteral("如不需要录入，请留空"); }

// A text that is not in the list gives index -1, which leaves the box with nothing selected;
// BiaoDan then reads an empty string from it. The match is exact apart from the surrounding blanks
// trimmed here.
void selectItem(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text.trimmed()));
}

// Keeps a caption as tall as the button beside it (whatever height the skin gives the button),
// so that both texts stand on one line.
class TTongGao : public QObject {
public:
    // The filter is a child of the label, so it goes away together with the caption it adjusts and
    // needs no other owner.
    TTongGao(QLabel *label, QWidget *button) : QObject(label), m_label(label)
    {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The widget already has its new size when the resize event arrives, so height() is the
        // value to copy. Only the minimum is set, and a caption that needs more room may still be
        // taller.
        if (e->type() == QEvent::Resize)
            m_label->setMinimumHeight(static_cast<QWidget *>(watched)->height());
        // The event is only observed. Returning true would keep the button from handling its own
        // resize.
        return false;
    }

private:
    QLabel *m_label;
};

} // namespace

// m_zhongYi is set in the initializer list because buildTextRows chooses rows, captions and object
// names from it. Nothing here needs the user data; m_pUSD is filled later by AttachToData. The two
// popup menus are created once and refilled at each opening.
TFrame_MenZhenRiZhi_ShuXie::TFrame_MenZhenRiZhi_ShuXie(bool zhongYi, QWidget *parent)
    : QWidget(parent), m_zhongYi(zhongYi)
{
    setObjectName(zhongYi ? QStringLiteral("Frame_MenZhenRiZhi_ShuXieZhongYi1")
                          : QStringLiteral("Frame_MenZhenRiZhi_ShuXieXY1"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    buildTitleBand(col);
    buildTextRows(col);
    PopupMenu_KuaiXuan = new QMenu(this);
    PopupMenu_MuBan = new QMenu(this);
}

// Makes one optional vital-sign edit. The length limit counts characters including the decimal
// point, so "36.5" just fits a limit of 4. The edits made here are the ones that get this frame as
// event filter, which is why Enter moves on from them and not from the other fields.
QLineEdit *TFrame_MenZhenRiZhi_ShuXie::vitalEdit(const QString &name, int maxLength, bool decimals)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setPlaceholderText(QStringLiteral("选填"));
    e->setToolTip(hint());
    e->setFixedWidth(56);
    e->setAlignment(Qt::AlignRight);
    // The star in both patterns lets the field be empty, as the value is optional. The validator
    // belongs to the edit and is deleted with it.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*")), e));
    // a key the field does not take (a minus sign, a letter, a digit too many) is refused aloud:
    // "-3" must not quietly become "3"
    connect(e, &QLineEdit::inputRejected, this, [this, e, maxLength, decimals] {
        TzqkFunPack::BaloonPopup(this, e,
                                 (decimals ? QStringLiteral("只能输入不小于0的数字，最多%1位")
                                           : QStringLiteral("只能输入不小于0的整数，最多%1位"))
                                     .arg(maxLength),
                                 TPlacement::Bottom);
    });
    e->installEventFilter(this); // Enter moves on
    return e;
}

// Builds the two fixed lines above the scrolling text rows: visit data with the template button,
// then vital signs with the AI button. The choices of the combo boxes come from static lists of
// the rule class, so they can be filled before any user is attached.
void TFrame_MenZhenRiZhi_ShuXie::buildTitleBand(QVBoxLayout *col)
{
    auto *band = new QGridLayout;
    band->setHorizontalSpacing(6);
    ComboBox_MenZhenLeiXing = new QComboBox(this);
    ComboBox_MenZhenLeiXing->addItems(TMenZhenRiZhiShuXieGuiZe::MenZhenLeiXingLieBiao());
    ComboBox_ChuZhenFuZhen = new QComboBox(this);
    ComboBox_ChuZhenFuZhen->addItems(TMenZhenRiZhiShuXieGuiZe::ChuZhenFuZhenLieBiao());
    ComboEdit_ZhiLiaoXiaoGuo = new QComboBox(this);
    // Editable, so an outcome that is not in the list can be typed. SetBiaoDan therefore sets its
    // text directly and does not go through selectItem.
    ComboEdit_ZhiLiaoXiaoGuo->setEditable(true);
    ComboEdit_ZhiLiaoXiaoGuo->addItems(TMenZhenRiZhiShuXieGuiZe::ZhiLiaoXiaoGuoLieBiao());
    DateEdit_FABINGSHIJIAN = new QDateEdit(this);
    DateEdit_FABINGSHIJIAN->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_FABINGSHIJIAN->setCalendarPopup(true);
    DateEdit_JiuZhenShiJian_RiQi = new QDateEdit(this);
    DateEdit_JiuZhenShiJian_RiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_JiuZhenShiJian_RiQi->setCalendarPopup(true);
    TimeEdit_JiuZhenShiJian_ShiJian = new QTimeEdit(this);
    TimeEdit_JiuZhenShiJian_ShiJian->setDisplayFormat(QStringLiteral("HH:mm"));
    Button_MuBan = new QPushButton(QStringLiteral("模板管理"), this);
    connect(Button_MuBan, &QPushButton::clicked, this, &TFrame_MenZhenRiZhi_ShuXie::Button_MuBanClick);

    auto *line1 = new QHBoxLayout;
    // The caption gets its parent explicitly; the field was already created as a child of the
    // frame.
    auto put = [](QHBoxLayout *l, QWidget *parent, const QString &caption, QWidget *w) {
        l->addWidget(new QLabel(caption, parent));
        l->addWidget(w);
    };
    put(line1, this, QStringLiteral("门诊类型"), ComboBox_MenZhenLeiXing);
    put(line1, this, QStringLiteral("初诊复诊"), ComboBox_ChuZhenFuZhen);
    put(line1, this, QStringLiteral("疗效评估"), ComboEdit_ZhiLiaoXiaoGuo);
    put(line1, this, QStringLiteral("发病时间"), DateEdit_FABINGSHIJIAN);
    put(line1, this, QStringLiteral("就诊时间"), DateEdit_JiuZhenShiJian_RiQi);
    line1->addWidget(TimeEdit_JiuZhenShiJian_ShiJian);
    line1->addStretch(1);
    line1->addWidget(Button_MuBan);

    Edit_TiWen = vitalEdit(QStringLiteral("Edit_TiWen"), 4, true);
    Edit_XueYa1 = vitalEdit(QStringLiteral("Edit_XueYa1"), 3, false);
    Edit_XueYa2 = vitalEdit(QStringLiteral("Edit_XueYa2"), 3, false);
    Edit_XueTang = vitalEdit(QStringLiteral("Edit_XueTang"), 4, true);
    Edit_TiZhong = vitalEdit(QStringLiteral("Edit_TiZhong"), 6, true);
    // The weight is left out because OnTiWen_XueYa_XueTang_BianHuaTiXing has no warning for it.
    // textChanged also fires on setText, so values loaded by SetBiaoDan are coloured without a
    // separate call.
    for (QLineEdit *e : {Edit_TiWen, Edit_XueYa1, Edit_XueYa2, Edit_XueTang})
        connect(e, &QLineEdit::textChanged, this, &TFrame_MenZhenRiZhi_ShuXie::OnTiWen_XueYa_XueTang_BianHuaTiXing);
    auto *line2 = new QHBoxLayout;
    put(line2, this, QStringLiteral("体温测量"), Edit_TiWen);
    line2->addWidget(new QLabel(QStringLiteral("°C"), this));
    line2->addSpacing(12);
    put(line2, this, QStringLiteral("血压测量"), Edit_XueYa1);
    put(line2, this, QStringLiteral("/"), Edit_XueYa2);
    line2->addWidget(new QLabel(QStringLiteral("mmHg"), this));
    line2->addSpacing(12);
    put(line2, this, QStringLiteral("血糖测量"), Edit_XueTang);
    line2->addWidget(new QLabel(QStringLiteral("mmol/L"), this));
    line2->addSpacing(12);
    put(line2, this, QStringLiteral("体重测量"), Edit_TiZhong);
    line2->addWidget(new QLabel(QStringLiteral("Kg"), this));
    line2->addStretch(1);
    CornerButton_AI = new QToolButton(this);
    CornerButton_AI->setObjectName(QStringLiteral("CornerButton_AI"));
    CornerButton_AI->setText(QStringLiteral("AI"));
    CornerButton_AI->setToolTip(QStringLiteral("根据当前录入病历内容,自动同AI助手交互"));
    CornerButton_AI->setPopupMode(QToolButton::InstantPopup);
    // The button does not take ownership of a menu given to setMenu, so the menu is made its child
    // here.
    auto *aiMenu = new QMenu(CornerButton_AI);
    // A disabled first entry serves as the heading of the menu.
    aiMenu->addAction(QStringLiteral("根据当前录入病历内容,自动同AI助手交互"))->setEnabled(false);
    // The first text of each pair is the menu caption, the second the question that is sent.
    const QList<QPair<QString, QString>> questions{
        {QStringLiteral("征询这个病情如何"), QStringLiteral("请问这个病情如何?")},
        {QStringLiteral("征询这个病情考虑什么诊断"), QStringLiteral("请问这个病情考虑什么诊断?")},
        {QStringLiteral("征询这个疾病主流治疗方案病怎样的"), QStringLiteral("请问这个疾病主流治疗方案病怎样的?")},
        {QStringLiteral("征询这个疾病养生保健注意什么"), QStringLiteral("请问这个疾病养生保健注意什么?")}};
    // The question is copied into the lambda, since q refers to a list that is gone by the time an
    // entry is clicked.
    for (const auto &q : questions)
        aiMenu->addAction(q.first, this, [this, question = q.second] { AIWenTi(question); });
    CornerButton_AI->setMenu(aiMenu);
    line2->addWidget(CornerButton_AI);
    band->addLayout(line1, 0, 0);
    band->addLayout(line2, 1, 0);
    col->addLayout(band);
}

// Sends what stands in the widgets at this moment, saved or not. Without an attached user it does
// nothing. The analysis memo exists only in the Chinese-medicine variant, so the other variant
// passes an empty string in its place.
void TFrame_MenZhenRiZhi_ShuXie::AIWenTi(const QString &question)
{
    if (!m_pUSD)
        return;
    // the chat window tells what happened; the result is not needed here
    TRenGongZhiNengHuiHuaFrm::TiWen_MenZhenRiZhi(
        *m_pUSD, m_CurrentPatientData, m_zhongYi, question, Edit_ZhuSu->text(), Memo_XianBingShi->toPlainText(),
        Memo_TiGeJianCha->toPlainText(), Memo_FuZhuJianCha->toPlainText(),
        m_zhongYi && Memo_BianZhengFenXi ? Memo_BianZhengFenXi->toPlainText() : QString(),
        Memo_MenZhenZhenDuan->toPlainText());
}

// Creates the fields first and then places them row by row through addRow, so both variants share
// the same members while differing in captions, preset subjects and order. The rows sit in a
// scroll area because the memos grow with their text and have no vertical scroll bar of their own.
void TFrame_MenZhenRiZhi_ShuXie::buildTextRows(QVBoxLayout *col)
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *box = new QWidget(scroll);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 8, 0);
    grid->setColumnStretch(2, 1);
    int row = 0;

    // Makes a memo that grows with its text. Each one is also entered in m_memos, which
    // growAllMemos walks; a memo created another way would miss the height correction after
    // loading.
    auto memo = [this, box](const QString &name) {
        auto *m = new QPlainTextEdit(box);
        m->setObjectName(name);
        // Tab leaves the memo and does not insert a tab character, so the form can be walked
        // through by keyboard.
        m->setTabChangesFocus(true);
        m->setMinimumHeight(kMemoMinHeight + kMemoMargins);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] { growMemo(m); });
        m_memos.append(m);
        return m;
    };
    auto line = [box](const QString &name) {
        auto *e = new QLineEdit(box);
        e->setObjectName(name);
        return e;
    };
    // caption, quick-pick subject, the field, and an extra control under the caption; the
    // quick-pick buttons stand in a column of their own, lined up whatever the caption's length
    auto addRow = [&](const QString &caption, const QString &kemu, QWidget *field, bool replaces, bool clearsCode,
                      QWidget *extra = nullptr) {
        // The button is created before the caption because the height filter needs both.
        auto *pick = new QToolButton(box);
        pick->setText(QStringLiteral("快选"));
        auto *head = new QWidget(box);
        auto *hv = new QVBoxLayout(head);
        hv->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(caption, head);
        // on the line of its quick-pick button
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        new TTongGao(label, pick);
        hv->addWidget(label);
        if (extra) {
            extra->setParent(head);
            hv->addWidget(extra, 0, Qt::AlignLeft);
        }
        // Takes up the spare height of a tall row, so caption and extra control stay at the top
        // beside the first lines of the memo.
        hv->addStretch(1);
        pick->setObjectName(QStringLiteral("KuaiXuan_") + field->objectName());
        pick->setToolTip(QStringLiteral("从预设的%1内容中快速选择").arg(kemu));
        // Captured by value: the arguments of addRow are gone when the button is clicked, and
        // kemu, though passed by reference, is copied into the lambda.
        connect(pick, &QToolButton::clicked, this, [=] { openQuickPick(pick, kemu, field, replaces, clearsCode); });
        grid->addWidget(head, row, 0, Qt::AlignTop);
        grid->addWidget(pick, row, 1, Qt::AlignTop);
        grid->addWidget(field, row, 2);
        ++row;
    };

    Edit_ZhuSu = line(QStringLiteral("Edit_ZhuSu"));
    // The limit also applies to setText, so a longer stored complaint is cut to 200 characters
    // when it is shown.
    Edit_ZhuSu->setMaxLength(200);
    Memo_XianBingShi = memo(QStringLiteral("Memo_XianBingShi"));
    // One member serves both variants: in the Chinese-medicine form this memo holds the 望闻诊切 text,
    // yet BiaoDan still delivers it as tiGeJianCha. The diagnosis and treatment memos below are
    // shared in the same way; only their object names change.
    Memo_TiGeJianCha = memo(m_zhongYi ? QStringLiteral("Memo_WangWenZhenQie") : QStringLiteral("Memo_TiGeJianCha"));
    Memo_FuZhuJianCha = memo(QStringLiteral("Memo_FuZhuJianCha"));
    Memo_MenZhenZhenDuan = memo(m_zhongYi ? QStringLiteral("Memo_ZhongYiZhenDuan")
                                          : QStringLiteral("Memo_MenZhenZhenDuan"));
    Memo_MenZhenChuLi = memo(m_zhongYi ? QStringLiteral("Memo_ZhongYiZhiFa") : QStringLiteral("Memo_MenZhenChuLi"));
    Edit_MenZhenYiZhu = line(QStringLiteral("Edit_MenZhenYiZhu"));
    auto *icd = new QToolButton(box);
    icd->setObjectName(QStringLiteral("CornerButton_ICD"));
    icd->setText(QStringLiteral("提ICD"));
    connect(icd, &QToolButton::clicked, this, &TFrame_MenZhenRiZhi_ShuXie::CornerButton_ICDClick);
    Label_TiYiZhuChuFang = new QLabel(QStringLiteral("提医嘱处方"), box);
    Label_TiYiZhuChuFang->setStyleSheet(QStringLiteral("color: #FF8C00;"));
    // the order's prescription text comes with the order writer
    Label_TiYiZhuChuFang->setEnabled(false);

    // The first flag must be true for a line edit and false for a memo, because openQuickPick
    // casts the field by it. The second flag is set only for the diagnosis row, whose text has an
    // ICD code kept beside it.
    addRow(QStringLiteral("主诉"), QStringLiteral("病史主诉"), Edit_ZhuSu, true, false);
    addRow(QStringLiteral("现病史"), QStringLiteral("病史记录"), Memo_XianBingShi, false, false);
    if (m_zhongYi) {
        // Created only in this variant, so code shared by both variants has to test the pointer
        // before using it.
        Memo_BianZhengFenXi = memo(QStringLiteral("Memo_BianZhengFenXi"));
        addRow(QStringLiteral("望闻诊切"), QStringLiteral("望闻诊切"), Memo_TiGeJianCha, false, false);
        addRow(QStringLiteral("辅助检查"), QStringLiteral("辅助检查"), Memo_FuZhuJianCha, false, false);
        addRow(QStringLiteral("辨证分析"), QStringLiteral("辩证分析"), Memo_BianZhengFenXi, false, false);
        addRow(QStringLiteral("中医诊断"), QStringLiteral("中医诊断"), Memo_MenZhenZhenDuan, false, true, icd);
        addRow(QStringLiteral("中医治法"), QStringLiteral("中医治法"), Memo_MenZhenChuLi, false, false,
               Label_TiYiZhuChuFang);
    } else {
        addRow(QStringLiteral("体格检查"), QStringLiteral("体格检查"), Memo_TiGeJianCha, false, false);
        addRow(QStringLiteral("辅助检查"), QStringLiteral("辅助检查"), Memo_FuZhuJianCha, false, false);
        // The second argument is the subject handed to YuShe to fetch the presets, and it need not
        // equal the caption: here 门诊诊断 is shown while 西医诊断 is looked up. Changing a caption must
        // not change the subject along with it.
        addRow(QStringLiteral("门诊诊断"), QStringLiteral("西医诊断"), Memo_MenZhenZhenDuan, false, true, icd);
        addRow(QStringLiteral("门诊处理"), QStringLiteral("门诊处理"), Memo_MenZhenChuLi, false, false,
               Label_TiYiZhuChuFang);
    }
    addRow(QStringLiteral("门诊医嘱"), QStringLiteral("门诊医嘱"), Edit_MenZhenYiZhu, true, false);
    // row now points past the last used row, 7 in the Western and 8 in the Chinese-medicine form.
    // Giving this empty row the stretch keeps the real rows together at the top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(box);
    col->addWidget(scroll, 1);
}

// Builds a fresh rule object for each call. m_pUSD is dereferenced without a test, so callers must
// make sure that AttachToData has run.
TMenZhenRiZhiShuXieGuiZe TFrame_MenZhenRiZhi_ShuXie::rules() const
{
    return TMenZhenRiZhiShuXieGuiZe(*MyDataModule(), *m_pUSD);
}

// Binds the form to a user, a patient and a log, then fills it. The defaults are read first, so a
// new log starts from them, and an existing log is read into the same structure. A failed read is
// reported in a message box and the form is still filled with what f holds.
void TFrame_MenZhenRiZhi_ShuXie::AttachToData(const TmyUserSecurityData &usd, const TPatientData &pd,
                                              qint64 menzhenjilusn)
{
    // Only the address is kept, so the caller's object must live as long as this form uses it. It
    // has to be set before the first call of rules().
    m_pUSD = &usd;
    TMenZhenRiZhiBiaoDan f;
    try {
        f = rules().MoRen(m_zhongYi);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    m_CurrentPatientData = pd;
    // Zero and every negative number become -1, the single mark for a log that has no record yet.
    // SaveToDB later passes this number on to CunPan.
    m_menzhenjilusn = menzhenjilusn <= 0 ? -1 : menzhenjilusn;
    if (m_menzhenjilusn > 0) {
        try {
            rules().DuQu(m_menzhenjilusn, f);
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
    }
    SetBiaoDan(f);
    // long loaded texts show in full once the memos have their width
    QTimer::singleShot(100, this, [this] { growAllMemos(); });
}

// Collects the raw widget contents without trimming or checking them. Saving, storing a template
// and applying one all start from this snapshot, so a new field must be added both here and in
// SetBiaoDan or its value is lost on the way.
TMenZhenRiZhiBiaoDan TFrame_MenZhenRiZhi_ShuXie::BiaoDan() const
{
    TMenZhenRiZhiBiaoDan f;
    f.zhongYi = m_zhongYi;
    f.menZhenLeiXing = ComboBox_MenZhenLeiXing->currentText();
    f.chuZhenFuZhen = ComboBox_ChuZhenFuZhen->currentText();
    f.jiuZhenRiQi = DateEdit_JiuZhenShiJian_RiQi->date();
    f.jiuZhenShiJian = TimeEdit_JiuZhenShiJian_ShiJian->time();
    f.faBingRiQi = DateEdit_FABINGSHIJIAN->date();
    f.zhiLiaoXiaoGuo = ComboEdit_ZhiLiaoXiaoGuo->currentText();
    f.tiWen = Edit_TiWen->text();
    f.xueYa1 = Edit_XueYa1->text();
    f.xueYa2 = Edit_XueYa2->text();
    f.xueTang = Edit_XueTang->text();
    f.tiZhong = Edit_TiZhong->text();
    f.zhuSu = Edit_ZhuSu->text();
    f.bingShi = Memo_XianBingShi->toPlainText();
    f.tiGeJianCha = Memo_TiGeJianCha->toPlainText();
    f.fuZhuJianCha = Memo_FuZhuJianCha->toPlainText();
    f.bianZhengFenXi = Memo_BianZhengFenXi ? Memo_BianZhengFenXi->toPlainText() : QString();
    f.menZhenZhenDuan = Memo_MenZhenZhenDuan->toPlainText();
    // Comes from the member, as no widget shows the code.
    f.icdBianMa = m_icdBianMa;
    f.menZhenChuLi = Memo_MenZhenChuLi->toPlainText();
    f.menZhenYiZhu = Edit_MenZhenYiZhu->text();
    return f;
}

// Counterpart of BiaoDan. f.zhongYi is not looked at, because the variant was settled by the
// constructor and the widgets cannot change it. Setting the texts fires the same signals as
// typing, so heights and warning colours follow.
void TFrame_MenZhenRiZhi_ShuXie::SetBiaoDan(const TMenZhenRiZhiBiaoDan &f)
{
    selectItem(ComboBox_MenZhenLeiXing, f.menZhenLeiXing);
    selectItem(ComboBox_ChuZhenFuZhen, f.chuZhenFuZhen);
    DateEdit_JiuZhenShiJian_RiQi->setDate(f.jiuZhenRiQi);
    TimeEdit_JiuZhenShiJian_ShiJian->setTime(f.jiuZhenShiJian);
    DateEdit_FABINGSHIJIAN->setDate(f.faBingRiQi);
    ComboEdit_ZhiLiaoXiaoGuo->setCurrentText(f.zhiLiaoXiaoGuo);
    Edit_TiWen->setText(f.tiWen);
    Edit_XueYa1->setText(f.xueYa1);
    Edit_XueYa2->setText(f.xueYa2);
    Edit_XueTang->setText(f.xueTang);
    Edit_TiZhong->setText(f.tiZhong);
    Edit_ZhuSu->setText(f.zhuSu);
    Memo_XianBingShi->setPlainText(f.bingShi);
    Memo_TiGeJianCha->setPlainText(f.tiGeJianCha);
    Memo_FuZhuJianCha->setPlainText(f.fuZhuJianCha);
    if (Memo_BianZhengFenXi)
        Memo_BianZhengFenXi->setPlainText(f.bianZhengFenXi);
    Memo_MenZhenZhenDuan->setPlainText(f.menZhenZhenDuan);
    m_icdBianMa = f.icdBianMa;
    Memo_MenZhenChuLi->setPlainText(f.menZhenChuLi);
    Edit_MenZhenYiZhu->setText(f.menZhenYiZhu);
}

// Maps a field named by the rule class to the widget to highlight. For the visit time that is the
// date edit, not the time edit beside it. Fields without an entry, Wu among them, give null, which
// the caller has to test.
QWidget *TFrame_MenZhenRiZhi_ShuXie::KongJian(TRiZhiZiDuan ziduan) const
{
    switch (ziduan) {
    case TRiZhiZiDuan::JiuZhenShiJian: return DateEdit_JiuZhenShiJian_RiQi;
    case TRiZhiZiDuan::TiWen: return Edit_TiWen;
    case TRiZhiZiDuan::XueYa1: return Edit_XueYa1;
    case TRiZhiZiDuan::XueYa2: return Edit_XueYa2;
    case TRiZhiZiDuan::XueTang: return Edit_XueTang;
    case TRiZhiZiDuan::TiZhong: return Edit_TiZhong;
    case TRiZhiZiDuan::ZhuSu: return Edit_ZhuSu;
    default: return nullptr;
    }
}

// Saves the form and returns the log's number; a result below 1 means refusal, with the reason in
// errormsg. This method shows no message itself, it only makes the refused field glow. An
// exception from the rule object passes through to the caller.
qint64 TFrame_MenZhenRiZhi_ShuXie::SaveToDB(bool bPushToBacklog, QString &errormsg)
{
    errormsg.clear();
    if (!m_pUSD) {
        errormsg = QStringLiteral("操作失败!");
        return -1;
    }
    // Starts as Wu, so a failure that names no field finds no widget and nothing glows.
    TRiZhiZiDuan refused = TRiZhiZiDuan::Wu;
    const qint64 sn =
        rules().CunPan(BiaoDan(), m_CurrentPatientData, m_menzhenjilusn, bPushToBacklog, errormsg, &refused);
    if (sn < 1) {
        if (QWidget *w = KongJian(refused))
            TzqkFunPack::AppendGlowEffect(w);
    }
    return sn;
}

// Checks all four edits at each change, whichever one sent the signal, so the method needs no
// sender. The verdict is also kept in the "jingGao" property, where it can be read without parsing
// the style sheet. An empty style sheet gives the edit back its normal colour.
void TFrame_MenZhenRiZhi_ShuXie::OnTiWen_XueYa_XueTang_BianHuaTiXing()
{
    const QList<QPair<QLineEdit *, TRiZhiZiDuan>> edits{{Edit_TiWen, TRiZhiZiDuan::TiWen},
                                                         {Edit_XueYa1, TRiZhiZiDuan::XueYa1},
                                                         {Edit_XueYa2, TRiZhiZiDuan::XueYa2},
                                                         {Edit_XueTang, TRiZhiZiDuan::XueTang}};
    for (const auto &e : edits) {
        const bool red = TMenZhenRiZhiShuXieGuiZe::JingGao(e.second, e.first->text());
        e.first->setProperty("jingGao", red);
        e.first->setStyleSheet(red ? QStringLiteral("color: #FF0000;") : QString());
    }
}

// Sets the memo as high as its text, but not below the floor. With a line spacing of 16 and a
// document margin of 4, three lines give 48 + 8 = 56, which is raised to 64 and becomes 72 with
// the margins; ten lines give 160 + 8 = 168 and so 176. The vertical scroll bar is off, so the
// height has to follow the text.
void TFrame_MenZhenRiZhi_ShuXie::growMemo(QPlainTextEdit *memo)
{
    const int lines = int(memo->document()->size().height()); // in lines for a plain text document
    const int content = lines * memo->fontMetrics().lineSpacing() + int(memo->document()->documentMargin() * 2);
    memo->setFixedHeight(qMax(content, kMemoMinHeight) + kMemoMargins);
}

// Needed after loading, when line wrapping may have changed without any text change to trigger
// growMemo.
void TFrame_MenZhenRiZhi_ShuXie::growAllMemos()
{
    for (QPlainTextEdit *m : m_memos)
        growMemo(m);
}

bool TFrame_MenZhenRiZhi_ShuXie::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a vital-sign edit moves on like Tab
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Swallows the key, so the edit itself does not process Enter after the focus has
            // moved.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the presets of one subject at every click and offers them as a popup menu. The menu only
// opens here; the field is changed later by the lambda, when an entry is chosen. If reading fails,
// the error is shown and no menu appears.
void TFrame_MenZhenRiZhi_ShuXie::openQuickPick(QToolButton *button, const QString &kemu, QWidget *field,
                                               bool replaces, bool clearsCode)
{
    if (!m_pUSD)
        return;
    fb::DataSet presets;
    try {
        presets = rules().YuShe(kemu);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // One menu serves all rows, so the entries of the row used before must go first.
    PopupMenu_KuaiXuan->clear();
    CreateBingLiNeiRongYuShePopupMenu(
        PopupMenu_KuaiXuan, nullptr, &presets,
        [this, field, replaces, clearsCode](QAction *item) {
            const QString t = item->text();
            // The stored code belonged to the earlier diagnosis and would no longer match once
            // preset text is added.
            if (clearsCode)
                m_icdBianMa.clear();
            // The flag also tells the widget type: true means a line edit whose whole text is
            // replaced, false a memo that takes the text at its cursor. The casts are unchecked
            // and rely on the flags given in buildTextRows.
            if (replaces) {
                auto *e = static_cast<QLineEdit *>(field);
                e->setText(t);
                e->selectAll();
            } else {
                auto *m = static_cast<QPlainTextEdit *>(field);
                QTextCursor c = m->textCursor();
                const int start = c.position();
                c.insertText(t);
                c.setPosition(start);
                c.setPosition(start + int(t.size()), QTextCursor::KeepAnchor);
                // textCursor() returns a copy, so the new selection reaches the memo only through
                // this call.
                m->setTextCursor(c);
            }
            field->setFocus();
        },
        kemu, m_CurrentPatientData.aac003.asString().trimmed(), m_pUSD);
    PopupMenu_KuaiXuan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(button));
}

// Rebuilds the template menu at every click, so templates added or changed since the last time
// appear.
void TFrame_MenZhenRiZhi_ShuXie::Button_MuBanClick()
{
    if (!m_pUSD)
        return;
    PopupMenu_MuBan->clear();
    QAction *manage = PopupMenu_MuBan->addAction(QStringLiteral("管理我的门诊日志模板"));
    connect(manage, &QAction::triggered, this, [this] { TMenZhenRiZhiMuBanGuanHu::Open(m_pUSD, m_zhongYi); });
    PopupMenu_MuBan->addAction(QStringLiteral("将当前门诊日志内容收藏为模板"), this,
                               &TFrame_MenZhenRiZhi_ShuXie::MenuItem_ShouCangMoBanClick);
    QAction *search = PopupMenu_MuBan->addAction(QStringLiteral("检索调用门诊日志模板"), this,
                                                 &TFrame_MenZhenRiZhi_ShuXie::MenuItem_JianSuoMuBanClick);
    // The search window is reached through a launcher that has to be registered from elsewhere;
    // until then the entry stays grey.
    search->setEnabled(bool(TMyDataModule::DialogLaunchers().menZhenRiZhiMuBan));
    QMenu *apply = PopupMenu_MuBan->addMenu(m_zhongYi ? QStringLiteral("调用模板覆盖书写当前日志")
                                                      : QStringLiteral("直接调用模板覆盖书写当前日志"));
    // If the template list cannot be read, the error is shown and the whole menu stays closed,
    // including the entries that do not need the list.
    try {
        const fb::DataSet templates = rules().MuBan(m_zhongYi);
        CreatePopupMenuByABCOrder(
            apply, nullptr, &templates,
            [this](QAction *item) { ApplyMenZhenRiZhiMuBan(item->property("Tag").toLongLong()); }, {},
            QStringLiteral("套用模板"), QString(), QString(), QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"),
            QStringLiteral("ZHONGLEI"), QStringLiteral("XIAOLEI"), QStringLiteral("MINGCHENG"), 0, true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    PopupMenu_MuBan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_MuBan));
}

// Works on a copy of the current content and writes it back only after TaoYongMuBan succeeds. A
// false result or an exception therefore leaves the form as it was.
void TFrame_MenZhenRiZhi_ShuXie::ApplyMenZhenRiZhiMuBan(qint64 n)
{
    TMenZhenRiZhiBiaoDan f = BiaoDan();
    try {
        if (!rules().TaoYongMuBan(n, f))
            return;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    SetBiaoDan(f);
}

// The picker returns the chosen template's number in ps.val1, which is read only when the result
// is 1. The number then takes the same path as one chosen from the submenu.
void TFrame_MenZhenRiZhi_ShuXie::MenuItem_JianSuoMuBanClick()
{
    TzqkParam ps;
    if (TMyDataModule::ShowMenZhenRiZhiMuBanXuanZeFrm(m_pUSD, m_zhongYi, ps) == 1)
        ApplyMenZhenRiZhiMuBan(ps.val1.asInt64());
}

// Stores the form as it stands, saved or not, as a template. The callback copies the two inputs
// out of the dialog. An empty name is not tested here; it goes to ShouCangMuBan, and a false
// result shows the text that call left in err.
void TFrame_MenZhenRiZhi_ShuXie::MenuItem_ShouCangMoBanClick()
{
    QStringList values;
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("输入模板名称和自定分类"),
                                      {QStringLiteral("模板名称(必录)"), QStringLiteral("大类分类(选填)")},
                                      {QString(), QString()},
                                      [&values](int, const QStringList &v) { values = v; }) != TzqkFunPack::mrOk)
        return;
    QString err;
    // value() yields an empty string for a missing index, so a short list does no harm.
    if (rules().ShouCangMuBan(BiaoDan(), values.value(0), values.value(1), err))
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    else
        TzqkFunPack::MessageBox_Error(err);
}

// Sets the diagnosis text and its code together in both branches, so neither is left over from an
// earlier pick. The chosen name replaces the whole memo, unlike a quick pick, which inserts at the
// cursor.
void TFrame_MenZhenRiZhi_ShuXie::CornerButton_ICDClick()
{
    QString name, code;
    if (XuanZeYiBaoZhenDuan(this, m_pUSD, name, code) == 1) {
        Memo_MenZhenZhenDuan->setPlainText(name);
        m_icdBianMa = code;
    } else {
        Memo_MenZhenZhenDuan->clear();
        m_icdBianMa.clear();
    }
}
