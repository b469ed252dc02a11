/*
 * Shows the AI conversation in a window and sends questions, typed by the user or built from a
 * patient's record. Both kinds go through FaSongXiaoXi, which checks the user's right, opens or
 * raises the window, checks that the institution has the assistant enabled, picks a provider,
 * masks numbers and queues the text. The answer does not return to the caller: a two-second timer
 * collects finished records from g_AI_Chat_List and appends them to the text box. Polling and
 * clearing only try the list's lock and give up when a worker holds it. Patient questions are
 * masked twice, first by the values in the record and then by number patterns.
 */
#include "URenGongZhiNengHuiHuaFrm.h"

#include "URenGongZhiNengDefine.h"
#include "core/UGloMessage.h"
#include "core/UIniCfgDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

namespace {

// Becomes null by itself when the window is destroyed, but still points to a window that is
// closing; Current() sorts that case out.
QPointer<TRenGongZhiNengHuiHuaFrm> g_window;

// May return null, in which case the chat window is created without an owner.
QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (windowKindOf(w) == WindowKind::MainWindow)
            return w;
    return nullptr;
}

QString shiJian(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Sex, age and "." that open every question built from a patient.
QString touBu(const TPatientData &pd)
{
    // Without a birth date the age stays blank, so the opening reads for example "男,.".
    const QString age = pd.csrq.isEmpty() ? QString() : TzqkFunPack::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date());
    return pd.xb.asString() + QStringLiteral(",") + age + QStringLiteral(".");
}

} // namespace

// Keeps the address of `usd`, not a copy, and Button_FaSongClick reads it later, so the caller's
// object must outlive the window.
TRenGongZhiNengHuiHuaFrm::TRenGongZhiNengHuiHuaFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(&usd)
{
    setWindowTitle(QStringLiteral("人工智能(AI)助手对话"));
    buildUi();
    const QString moren = IniCfgDataModule
        ? IniCfgDataModule->ReadParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyMoRenFuWuShang).asString().trimmed()
        : QString();
    TAIFuWuShangLieBiao list;
    TRenGongZhiNeng_FuZhuQi::KeYongFuWuShangLieBiao(&list);
    for (const auto &p : list)
        ComboBox_MoRenFuWuShang->addItem(p.second, p.first);
    // Adding the first entry to an empty combo box selects it. This line undoes that: a default
    // that is missing or unknown gives index -1, nothing is selected, and the send button asks for
    // a choice.
    ComboBox_MoRenFuWuShang->setCurrentIndex(ComboBox_MoRenFuWuShang->findData(moren));
    // The window opens even when the assistant is disabled; the status line then tells the user
    // why nothing will be sent.
    if (!ShiFouQiYong())
        Label_ZhuangTai->setText(WeiQiYongShuoMing());
    Timer1->start();
    // The destructor sends the matching closing message.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TRenGongZhiNengHuiHuaFrm::~TRenGongZhiNengHuiHuaFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TRenGongZhiNengHuiHuaFrm::buildUi()
{
    resize(900, 640);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("AI服务商:"), this));
    ComboBox_MoRenFuWuShang = new QComboBox(this);
    ComboBox_MoRenFuWuShang->setObjectName(QStringLiteral("ComboBox_MoRenFuWuShang"));
    ComboBox_MoRenFuWuShang->setMinimumWidth(220);
    top->addWidget(ComboBox_MoRenFuWuShang);
    top->addStretch(1);
    root->addLayout(top);

    Memo_NeiRong = new QPlainTextEdit(this);
    Memo_NeiRong->setObjectName(QStringLiteral("Memo_NeiRong"));
    Memo_NeiRong->setReadOnly(true);
    Memo_NeiRong->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo_NeiRong->setToolTip(QStringLiteral("按住Ctrl键，滚动鼠标滚轮调整字体大小"));
    // Wheel events arrive at the viewport of a scroll area, so a filter on the text box itself
    // would miss them.
    Memo_NeiRong->viewport()->installEventFilter(this);
    // Needs Memo_NeiRong to exist already, and gives m_ZiHao its starting value for the wheel
    // steps.
    setZiHao(15);
    root->addWidget(Memo_NeiRong, 1);

    Label_ZhuangTai = new QLabel(QStringLiteral("..."), this);
    Label_ZhuangTai->setObjectName(QStringLiteral("Label_ZhuangTai"));
    Label_ZhuangTai->setWordWrap(true);
    root->addWidget(Label_ZhuangTai);

    auto *bottom = new QHBoxLayout;
    Memo_FaSong = new QPlainTextEdit(this);
    Memo_FaSong->setObjectName(QStringLiteral("Memo_FaSong"));
    Memo_FaSong->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo_FaSong->setPlaceholderText(QStringLiteral("在这里输入要向AI助手提问的内容"));
    Memo_FaSong->setFixedHeight(110);
    bottom->addWidget(Memo_FaSong, 1);
    auto *buttons = new QVBoxLayout;
    Button_ZhanTie = new QPushButton(QStringLiteral("粘贴"), this);
    Button_QingKong = new QPushButton(QStringLiteral("清空"), this);
    Button_FaSong = new QPushButton(QStringLiteral("发送"), this);
    Button_ZhanTie->setObjectName(QStringLiteral("Button_ZhanTie"));
    Button_QingKong->setObjectName(QStringLiteral("Button_QingKong"));
    Button_FaSong->setObjectName(QStringLiteral("Button_FaSong"));
    Button_FaSong->setDefault(true);
    for (QPushButton *b : {Button_ZhanTie, Button_QingKong, Button_FaSong}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    bottom->addLayout(buttons);
    root->addLayout(bottom);

    // Only set up here; the constructor starts it once the provider list is filled. An answer can
    // therefore appear up to about two seconds after it was stored.
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TRenGongZhiNengHuiHuaFrm::Timer1Timer);
    connect(Button_FaSong, &QPushButton::clicked, this, &TRenGongZhiNengHuiHuaFrm::Button_FaSongClick);
    connect(Button_QingKong, &QPushButton::clicked, this, &TRenGongZhiNengHuiHuaFrm::Button_QingKongClick);
    connect(Button_ZhanTie, &QPushButton::clicked, this, &TRenGongZhiNengHuiHuaFrm::Button_ZhanTieClick);
    Memo_FaSong->setFocus();
}

// m_ZiHao and the font are changed together here. The wheel handler steps from m_ZiHao, so a font
// set elsewhere would be lost at the next step.
void TRenGongZhiNengHuiHuaFrm::setZiHao(int size)
{
    m_ZiHao = size;
    QFont f = Memo_NeiRong->font();
    f.setPointSize(size);
    Memo_NeiRong->setFont(f);
}

// A window that is closing counts as none, so a question asked at that moment opens a new one
// instead of going to a window about to vanish.
TRenGongZhiNengHuiHuaFrm *TRenGongZhiNengHuiHuaFrm::Current()
{
    TRenGongZhiNengHuiHuaFrm *w = g_window.data();
    return (w && !w->isClosing()) ? w : nullptr;
}

// Without a data module the assistant counts as disabled.
bool TRenGongZhiNengHuiHuaFrm::ShiFouQiYong()
{
    TMyDataModule *dm = MyDataModule();
    return dm && dm->RenGongZhiNeng_ShiFouQiYong();
}

QString TRenGongZhiNengHuiHuaFrm::WeiQiYongShuoMing()
{
    return QStringLiteral("本机构尚未启用AI助手,不会向AI服务商发送任何内容。"
                          "需由有“人工智能服务接口设置”权限的操作员在“人工智能(AI)服务接口设置”中为本机构开启。");
}

QString TRenGongZhiNengHuiHuaFrm::HuoQuDangQianAIGongYingShangBiaoShi() const
{
    return ComboBox_MoRenFuWuShang->currentIndex() < 0 ? QString() : ComboBox_MoRenFuWuShang->currentData().toString();
}

// True only when the question was queued. Empty text still opens or raises the window and then
// returns false, and so does a disabled assistant, after its notice is put in the status line.
bool TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(const TmyUserSecurityData &usd, const QString &ai_biaoshi, const QString &S)
{
    // Tested before the window is touched, so a user without the right sees nothing open.
    if (!usd.HasRight(Right::AiAssistant))
        return false;
    TRenGongZhiNengHuiHuaFrm *w = Current();
    if (!w) {
        w = new TRenGongZhiNengHuiHuaFrm(mainWindow(), usd);
        g_window = w;
        w->show();
    }
    bringWindowToFront(w);
    const QString text = S.trimmed();
    if (text.isEmpty())
        return false;
    if (!ShiFouQiYong()) {
        w->Label_ZhuangTai->setText(WeiQiYongShuoMing());
        return false;
    }
    // The provider comes from the caller if given, then from the window's selection, then from the
    // workstation's default setting. If none yields a known key, no provider is built and nothing
    // is queued.
    QString key = ai_biaoshi;
    if (key.isEmpty())
        key = w->HuoQuDangQianAIGongYingShangBiaoShi();
    if (key.isEmpty() && IniCfgDataModule)
        key = IniCfgDataModule->ReadParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyMoRenFuWuShang).asString().trimmed();
    std::unique_ptr<TRenGongZhiNeng_FuZhuQi> p = TRenGongZhiNeng_FuZhuQi::GouZaoAIDuiXiang(key);
    if (!p)
        return false;
    // The settings are read again for each question, so a change made in them applies from the
    // next question on. This must come before sending, which works with the values it loads.
    p->DuQuPeiZhi();
    // typed or built, no phone, ID or card number leaves the clinic
    return p->FaSongHuiHuaXiaoXi(QuChuHaoMa(text));
}

// FaSongXiaoXi reports just a Boolean, so the conditions that have their own status text are
// tested here first.
void TRenGongZhiNengHuiHuaFrm::Button_FaSongClick()
{
    const QString key = HuoQuDangQianAIGongYingShangBiaoShi();
    if (key.isEmpty()) {
        Label_ZhuangTai->setText(QStringLiteral("需要先选择一个AI服务商..."));
        return;
    }
    if (Memo_FaSong->toPlainText().trimmed().isEmpty()) {
        Label_ZhuangTai->setText(QStringLiteral("需要先输入发送信息,才能发送..."));
        return;
    }
    if (!ShiFouQiYong()) {
        Label_ZhuangTai->setText(WeiQiYongShuoMing());
        return;
    }
    // The input is cleared only after the question was queued; a refused one stays in the box to
    // be sent again.
    if (FaSongXiaoXi(*m_pUSD, key, Memo_FaSong->toPlainText()))
        Memo_FaSong->clear();
    else
        Label_ZhuangTai->setText(QStringLiteral("正在等待上一条信息响应,现在不能再次发送..."));
}

// Runs on the GUI thread, so it must not wait for a worker that may hold the lock for a whole
// exchange. A missed poll loses nothing, as the next tick looks at the same records.
void TRenGongZhiNengHuiHuaFrm::Timer1Timer()
{
    if (!g_AI_Chat_List.Lock.tryLock())
        return;
    // The texts are collected under the lock and shown after it is released, so the layout of a
    // long answer does not keep a worker waiting.
    QStringList blocks;
    for (_AI_Chat_Item &rec : g_AI_Chat_List.Items) {
        // IsDisplayed belongs to the record, not to the window, so an answer is shown once even if
        // the window is closed and opened again in between.
        if (!rec.IsFinished || rec.IsDisplayed)
            continue;
        // The five texts go into a single arg() call, which fills all places in one pass. With
        // chained calls, a "%3" typed in a question would be taken for a placeholder.
        blocks.append(QStringLiteral("^^^^[用户]^^^^\r\n发送:%1\r\n%2\r\n\r\n====[%3]====\r\n接收:%4\r\n%5")
                          .arg(shiJian(rec.SendTime), rec.SendString, rec.AI_Vendor_Name, shiJian(rec.ResponseTime),
                               rec.ResponseString));
        rec.IsDisplayed = true;
    }
    g_AI_Chat_List.Lock.unlock();
    if (blocks.isEmpty())
        return;
    // Holds back repainting until all waiting blocks are in.
    Memo_NeiRong->setUpdatesEnabled(false);
    for (const QString &b : blocks)
        Memo_NeiRong->appendPlainText(QString(b).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Memo_NeiRong->setUpdatesEnabled(true);
    Memo_NeiRong->verticalScrollBar()->setValue(Memo_NeiRong->verticalScrollBar()->maximum());
}

void TRenGongZhiNengHuiHuaFrm::Button_QingKongClick()
{
    Memo_NeiRong->clear();
    // The text box is emptied in either case, the records only when the lock is free. Records kept
    // here that were already shown stay marked and do not come back; an answer still to come is
    // shown by a later tick.
    if (!g_AI_Chat_List.Lock.tryLock()) {
        Label_ZhuangTai->setText(QStringLiteral("清空失败，当前正在处理会话消息..."));
        return;
    }
    g_AI_Chat_List.Items.clear();
    g_AI_Chat_List.Lock.unlock();
}

void TRenGongZhiNengHuiHuaFrm::Button_ZhanTieClick()
{
    // Inserts at the cursor, replacing a selection, and drops any formatting of the clipboard.
    Memo_FaSong->insertPlainText(QApplication::clipboard()->text());
}

// Takes only the wheel with Ctrl held; returning true then keeps the text from scrolling as well.
// Other events go on to the base class. Shrinking stops at size 12, and there is no upper limit.
bool TRenGongZhiNengHuiHuaFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo_NeiRong->viewport() && event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        if (we->modifiers() & Qt::ControlModifier) {
            if (we->angleDelta().y() >= 0)
                setZiHao(m_ZiHao + 1);
            else if (m_ZiHao > 12)
                setZiHao(m_ZiHao - 1);
            we->accept();
            return true;
        }
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// ---- question builders

QString TRenGongZhiNengHuiHuaFrm::QuChuShenFenXinXi(const QString &text, const TPatientData &pd)
{
    QString out = text;
    // The record's own values are replaced first, while the text still holds them whole: once a
    // pattern had masked part of one, the stored value would no longer be found. Case is ignored,
    // so a stored "ab12" also hides "AB12".
    for (const TValue *v : {&pd.aac003, &pd.aac002, &pd.lxdh, &pd.card_sbk, &pd.card_hyk, &pd.card_qt}) {
        const QString s = v->asString().trimmed();
        // a one-character value would blank out ordinary words
        if (s.size() >= 2)
            out.replace(s, QStringLiteral("***"), Qt::CaseInsensitive);
    }
    return QuChuHaoMa(out);
}

namespace {
// One character for one: full-width digits, letters and punctuation as their ASCII twins, the
// ideographic blank as a blank and, when asked, Chinese numerals as digits. Positions stay the
// same, so what matches in the folded text is replaced in the text as typed.
QString foldForMatching(const QString &text, bool numerals)
{
    // The position in this string is the digit: 三 stands at index 3 and becomes "3".
    static const QString kNumerals = QStringLiteral("零一二三四五六七八九");
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Full-width forms lie at a fixed distance from ASCII: U+FF11 minus 0xFF01 is 0x10, plus
        // 0x21 gives 0x31, the digit "1".
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (numerals && kNumerals.contains(c))
            c = QChar(char16_t(u'0' + kNumerals.indexOf(c)));
        else if (numerals && (u == u'〇'))
            c = QLatin1Char('0');
        else if (numerals && u == u'幺')
            c = QLatin1Char('1');
    }
    return out;
}

// The patterns work on folded text. "~" stands for what people type between the digits of one
// number: nothing, or a short run of blanks, hyphens, dashes, dots, slashes or underscores.
const std::vector<QRegularExpression> &numberPatterns()
{
    // Compiled once at first use and then shared by later calls.
    static const std::vector<QRegularExpression> patterns = [] {
        const auto re = [](const char *pattern) {
            // Every "~" in a pattern is replaced before compiling, so a pattern cannot use that
            // character literally. A gap is at most three characters long.
            return QRegularExpression(QString::fromUtf8(pattern).replace(
                QLatin1Char('~'), QStringLiteral("[ \\-\\x{2010}-\\x{2015}./_\\x{00B7}\\x{30FB}]{0,3}")));
        };
        // The order counts, because each pattern runs on text the earlier ones have already
        // masked. For the mobile pattern, "138-1234-5678" gives 1, then 3, then nine digits with
        // gaps between them. The look-arounds keep it from matching eleven digits inside a longer
        // run.
        return std::vector<QRegularExpression>{
            // an ID number: area, birth date, sequence and check character (X allowed)
            re(R"((?<![0-9A-Za-z])[1-9](?:~\d){5}~(?:1~[89]|2~0)~\d~\d~(?:0~[1-9]|1~[0-2])~(?:0~[1-9]|[12]~\d|3~[01])(?:~\d){3}~[0-9Xx](?![0-9A-Za-z]))"),
            // a mobile number, with or without the country code, however grouped
            re(R"((?<!\d)(?:(?:\+|00)86~|\(\+?86\)~)?1~[3-9](?:~\d){9}(?!\d))"),
            // a bank or medical card: twelve digits and more, whole or in four groups of four and
            // more, maybe behind a short letter prefix; or a letter prefix before eight digits and
            // more. Dates, doses and counts never run so long unbroken.
            re(R"((?<![0-9A-Za-z])[A-Za-z]{0,3}(?:\d{12,}|\d{4}(?:[ \-./_]{1,3}\d{4}){3,}(?:[ \-./_]{1,3}\d{1,3})?)(?![0-9A-Za-z]))"),
            re(R"((?<![0-9A-Za-z])[A-Za-z]{1,3}\d{8,}(?![0-9A-Za-z]))"),
            // last, so a card in groups stays a card: a landline with its area code: 0731-88889999, (010)12345678
            re(R"((?<![0-9A-Za-z.])(?:\(0[1-9]\d{1,2}\)~|0[1-9]\d{1,2}~)[2-9](?:~\d){6,7}(?!\d))"),
        };
    }();
    return patterns;
}

// Replaces every match of `p` in the folded form of `text` in `text` itself.
void maskMatches(QString &text, const QRegularExpression &p, bool numerals)
{
    // Folding keeps the length, so an offset found here is valid in `text`. A change that makes
    // foldForMatching add or drop characters would mask the wrong places.
    const QString folded = foldForMatching(text, numerals);
    QList<QPair<qsizetype, qsizetype>> found;
    for (auto it = p.globalMatch(folded); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({m.capturedStart(), m.capturedLength()});
    }
    // Works from the last match to the first because "***" differs in length from what it
    // replaces. With matches at 5 and 30, replacing the one at 30 first leaves position 5 correct.
    for (auto i = found.size(); i-- > 0;)
        text.replace(found[i].first, found[i].second, QStringLiteral("***"));
}
} // namespace

// The second pass catches numbers written out in characters: 一三八一二三四五六七八 folds to 13812345678 and
// is masked as a mobile number. Text built from a patient comes through here twice, once when
// built and once when sent; masks already in place hold no digits to match.
QString TRenGongZhiNengHuiHuaFrm::QuChuHaoMa(const QString &text)
{
    QString out = text;
    // digits first; then numerals too, so a numeral before a number written in digits ("三")
    // does not hide that number
    for (bool numerals : {false, true})
        for (const QRegularExpression &p : numberPatterns())
            maskMatches(out, p, numerals);
    return out;
}

QString TRenGongZhiNengHuiHuaFrm::WenTi_MenZhenRiZhi(const TPatientData &pd, bool bShiFouZhongYi,
                                                      const QString &tiwen_shangxiawen, const QString &zhushu,
                                                      const QString &xianbingshi,
                                                      const QString &tigejiancha_wangwenzhenqie,
                                                      const QString &fuzhujiancha, const QString &bianzhengfenxi,
                                                      const QString &menzhenzhenduan)
{
    // The parts go out in this order, with the caller's own prompt last. An empty part still takes
    // up a line, and bianzhengfenxi is included only when bShiFouZhongYi is set.
    QStringList parts{zhushu, xianbingshi, tigejiancha_wangwenzhenqie, fuzhujiancha};
    if (bShiFouZhongYi)
        parts.append(bianzhengfenxi);
    parts.append(menzhenzhenduan);
    parts.append(tiwen_shangxiawen);
    QString s = touBu(pd);
    for (const QString &p : parts)
        s += QStringLiteral("\r\n") + p.trimmed();
    // Masking runs on the joined text, so it also covers the diagnosis and the prompt, where a
    // name or number may have been typed.
    return QuChuShenFenXinXi(s, pd);
}

QString TRenGongZhiNengHuiHuaFrm::WenTi_YiZhu(const TPatientData &pd, const QString &tiwen_shangxiawen,
                                               const QString &linchuangzhenduan, const QString &chufangneirong)
{
    // Built like the outpatient question, with diagnosis, prescription and prompt as its three
    // parts, and masked in the same way once joined.
    QString s = touBu(pd);
    for (const QString &p : {linchuangzhenduan, chufangneirong, tiwen_shangxiawen})
        s += QStringLiteral("\r\n") + p.trimmed();
    return QuChuShenFenXinXi(s, pd);
}

bool TRenGongZhiNengHuiHuaFrm::TiWen_MenZhenRiZhi(const TmyUserSecurityData &usd, const TPatientData &patientdata,
                                                  bool bShiFouZhongYi, const QString &tiwen_shangxiawen,
                                                  const QString &zhushu, const QString &xianbingshi,
                                                  const QString &tigejiancha_wangwenzhenqie,
                                                  const QString &fuzhujiancha, const QString &bianzhengfenxi,
                                                  const QString &menzhenzhenduan)
{
    // The empty key leaves the choice of provider to FaSongXiaoXi: the window's selection, or else
    // the default setting.
    return FaSongXiaoXi(usd, QString(),
                        WenTi_MenZhenRiZhi(patientdata, bShiFouZhongYi, tiwen_shangxiawen, zhushu, xianbingshi,
                                           tigejiancha_wangwenzhenqie, fuzhujiancha, bianzhengfenxi, menzhenzhenduan));
}

// Returns what FaSongXiaoXi returns: true means queued, not answered. The answer appears later in
// the chat window.
bool TRenGongZhiNengHuiHuaFrm::TiWen_YiZhu(const TmyUserSecurityData &usd, const TPatientData &patientdata,
                                           const QString &tiwen_shangxiawen, const QString &linchuangzhenduan,
                                           const QString &chufangneirong)
{
    return FaSongXiaoXi(usd, QString(), WenTi_YiZhu(patientdata, tiwen_shangxiawen, linchuangzhenduan, chufangneirong));
}
