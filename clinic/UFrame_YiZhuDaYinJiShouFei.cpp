/*
 * Lays out a panel of buttons for one order and runs the printing, sheet and charging commands
 * behind them. AttachToData binds the panel to a user, patient and order, and the commands on that
 * order check this binding before acting. The prescription path reads the order's kinds of lines,
 * then either prints at once or opens a content menu whose choice ends in the same printing
 * method. Print frames are built for one command, kept hidden and destroyed when it returns.
 * Database errors in these commands become a message box, and charging goes out through a function
 * installed from elsewhere.
 */
#include "UFrame_YiZhuDaYinJiShouFei.h"

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "printing/UFrame_PRN.h"
#include "printing/UYiZhuDanDaYinFrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <memory>

// ---------------------------------------------------------------- rules

const QList<TYiZhuDaYinGuiZe::NeiRongXiang> &TYiZhuDaYinGuiZe::ChuFangNeiRong()
{
    // Wrapping the first enumerator in the flag type makes the following | build a flag set. The
    // last item equals QuanBu(), so choosing it prints the same contents as an order that skips
    // the menu.
    static const QList<NeiRongXiang> items{
        {QStringLiteral("只打印  单项药和液体组"), TChuFangDaYinNeiRong(eDaYinNeiRong_XiYaoChengYao)},
        {QStringLiteral("只打印  草药"), TChuFangDaYinNeiRong(eDaYinNeiRong_ZhongYao)},
        {QStringLiteral("打印所有药品 (包括单项药,液体组,草药)"),
         TChuFangDaYinNeiRong(eDaYinNeiRong_XiYaoChengYao) | eDaYinNeiRong_ZhongYao},
        {QStringLiteral("只打印  诊疗"), TChuFangDaYinNeiRong(eDaYinNeiRong_ZhenLiao)},
        {QStringLiteral("打印所有药品和诊疗(不含检查检验)"), QuanBu()}};
    return items;
}

// Used both by the menu's last item and by the direct print, so a new kind of content added here
// reaches both.
TChuFangDaYinNeiRong TYiZhuDaYinGuiZe::QuanBu()
{
    return TChuFangDaYinNeiRong(eDaYinNeiRong_XiYaoChengYao) | eDaYinNeiRong_ZhongYao | eDaYinNeiRong_ZhenLiao;
}

// The size test counts distinct kinds, so the list must hold no duplicates; FenLei groups its rows
// for that. An empty list or {"草药"} prints at once, {"单药", "组药"} also does, while {"单药", "草药"} has
// two kinds but fails the pair test and leads to the menu.
bool TYiZhuDaYinGuiZe::ZhiJieDaYin(const QStringList &kinds)
{
    if (kinds.size() <= 1)
        return true;
    return kinds.size() == 2 && kinds.contains(QStringLiteral("单药")) && kinds.contains(QStringLiteral("组药"));
}

// Zero and negative counts are refused, so 1 is the smallest accepted; there is no upper limit
// here.
QString TYiZhuDaYinGuiZe::DaiShuCuoWu(qint64 bags)
{
    return bags <= 0 ? QStringLiteral("煎药卡的总药液袋数输入错误") : QString();
}

// ---------------------------------------------------------------- reads

TYiZhuDaYinChaXun::Tou TYiZhuDaYinChaXun::YiZhuTou(qint64 yizhujilusn) const
{
    // The LEFT JOIN keeps the order's row when its author has no matching user row; the name then
    // comes out empty instead of the whole header being lost.
    const fb::DataSet ds = dataaccess::query(dm,
        QStringLiteral("SELECT A.LINCHUANGZHENDUAN, A.YIZHUSHIJIAN, B.USERNAME FROM G_YIZHU_A1 A"
                       " LEFT JOIN G_AE01_A1 B ON A.YIZHUZHESN = B.USERSN WHERE A.YIZHUJILUSN = :N"),
        {{QStringLiteral("N"), yizhujilusn}});
    Tou t;
    // Any row count but one returns the default header, with found false and empty texts, which
    // the panel shows as blank labels.
    if (ds.rowCount() != 1)
        return t;
    t.found = true;
    t.zhenDuan = ds.value(0, 0).toString().trimmed();
    t.shiJian = ds.value(0, 1).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    t.yiZhuZhe = ds.value(0, 2).toString().trimmed();
    return t;
}

bool TYiZhuDaYinChaXun::DaiBan(qint64 yizhujilusn) const
{
    const fb::DataSet ds = dataaccess::query(dm, QStringLiteral("SELECT SHIFOUDAIBAN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                                    {{QStringLiteral("N"), yizhujilusn}});
    // A missing order and a NULL flag both count as not waiting, so neither blocks printing.
    return ds.rowCount() > 0 && !ds.isNull(0, 0) && ds.value(0, 0).toBool();
}

int TYiZhuDaYinChaXun::CaoYaoJiShu(qint64 yizhujilusn) const
{
    // MAX without GROUP BY yields one row even when no herbal line matches. Its NULL then converts
    // to 0, the value promised for an order without herbs.
    const fb::DataSet ds = dataaccess::query(dm, QStringLiteral("SELECT MAX(TIANSHU) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"
                                                   " AND FENLEI = :SQLFENLEI"),
                                    {{QStringLiteral("N"), yizhujilusn}, {QStringLiteral("SQLFENLEI"), QStringLiteral("草药")}});
    return ds.rowCount() > 0 ? ds.value(0, 0).toInt() : 0;
}

QStringList TYiZhuDaYinChaXun::FenLei(qint64 yizhujilusn) const
{
    // GROUP BY returns each kind once however many lines share it; ZhiJieDaYin relies on that when
    // it counts the list.
    const fb::DataSet ds = dataaccess::query(dm,
        QStringLiteral("SELECT FENLEI FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N"
                       " AND FENLEI IN (:SQL1, :SQL2, :SQL3, :SQL4) GROUP BY FENLEI"),
        {{QStringLiteral("N"), yizhujilusn},
         {QStringLiteral("SQL1"), QStringLiteral("单药")},
         {QStringLiteral("SQL2"), QStringLiteral("组药")},
         {QStringLiteral("SQL3"), QStringLiteral("草药")},
         {QStringLiteral("SQL4"), QStringLiteral("诊疗")}});
    QStringList kinds;
    for (int i = 0; i < ds.rowCount(); ++i)
        kinds << ds.value(i, 0).toString().trimmed();
    return kinds;
}

// ---------------------------------------------------------------- the panel

TFrame_YiZhuDaYinJiShouFei::TShouFeiMingLing &TFrame_YiZhuDaYinJiShouFei::ShouFeiLauncher()
{
    // A local static is built on first use, so start-up code may install the function whatever the
    // order in which static objects are initialised.
    static TShouFeiMingLing launcher;
    return launcher;
}

// The order of the calls is the reading order of the grid, and paiLie treats the last button added
// as "关闭". A new button must therefore be added before that one.
QPushButton *TFrame_YiZhuDaYinJiShouFei::addButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    m_buttons << b;
    return b;
}

// The buttons fill as many columns as the host leaves room for: four beside the workbench's
// log, fewer when the doctor narrows the order list; "关闭" keeps the last column. In a narrow
// panel the order's header goes one line per value, so that none is cut.
void TFrame_YiZhuDaYinJiShouFei::paiLie(int columns)
{
    columns = qBound(1, columns, 4);
    // Resizing calls this constantly, so an unchanged column count costs nothing. m_columns starts
    // at 0, outside the clamped range, which makes the first call lay everything out.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QPushButton *b : m_buttons)
        m_grid->removeWidget(b);
    const int n = int(m_buttons.size()) - 1; // all but "关闭"
    for (int i = 0; i < n; ++i)
        m_grid->addWidget(m_buttons[i], i / columns, i % columns);
    // "关闭" takes the last column of the final row, or of a new row when the final one is full.
    // With 14 buttons n is 13: four columns put it in row 3, column 3, beside the thirteenth
    // button. With one column, 12 % 1 equals 0, the last column, so it moves down to row 13.
    m_grid->addWidget(m_buttons.last(), (n - 1) / columns + ((n - 1) % columns == columns - 1 ? 1 : 0), columns - 1);
    // Columns no longer used must get stretch 0, because a grid layout remembers the old factor
    // and would go on reserving empty width for them.
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);

    const bool oneLine = columns >= 3;
    for (int i = 0; i < m_head.size(); ++i)
        m_headGrid->removeWidget(m_head[i]);
    for (int i = 0; i < m_head.size(); ++i) {
        // Even entries are captions and odd ones their values. Entry 4, the third caption, lands
        // at row 0, column 4 on one line, or at row 2, column 0 in a narrow panel.
        m_headGrid->addWidget(m_head[i], oneLine ? 0 : i / 2, oneLine ? i : i % 2);
        if (i > 0 && i % 2 == 0) // room between the pairs on one line
            m_head[i]->setContentsMargins(oneLine ? 16 : 0, 0, 0, 0);
    }
    // The spare width goes to a value column: the diagnosis in column 5 on one line, or the shared
    // value column 1 when the pairs are stacked.
    for (int c = 0; c < 6; ++c)
        m_headGrid->setColumnStretch(c, c == (oneLine ? 5 : 1) ? 1 : 0);
}

// The widest button decides, since the columns share one stretch factor. The result includes one
// spacing, which resizeEvent and the minimum width take into account.
int TFrame_YiZhuDaYinJiShouFei::columnWidth() const
{
    int w = 0;
    for (QPushButton *b : m_buttons)
        w = qMax(w, b->sizeHint().width());
    return w + m_grid->horizontalSpacing();
}

void TFrame_YiZhuDaYinJiShouFei::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    const QMargins m = layout()->contentsMargins();
    // N columns need only N - 1 spacings, so one spacing is added before dividing. With a widest
    // button of 150 and spacing 6, an inner width of 462 gives 468 / 156 = 3 columns, exactly 3 *
    // 150 + 2 * 6. qMax keeps the divisor above zero.
    paiLie((width() - m.left() - m.right() + m_grid->horizontalSpacing()) / qMax(1, columnWidth()));
}

TFrame_YiZhuDaYinJiShouFei::TFrame_YiZhuDaYinJiShouFei(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame_YiZhuDaYinJiShouFei1"));
    setFrameShape(QFrame::StyledPanel);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(4);

    // the order in hand, so that nobody prints or charges the wrong one
    m_headGrid = new QGridLayout;
    m_headGrid->setHorizontalSpacing(8);
    m_headGrid->setVerticalSpacing(2);
    // Appends caption and value as a pair, which keeps the even and odd positions paiLie counts
    // on.
    auto caption = [&](const QString &text, QLabel *&value) {
        m_head << new QLabel(text, this);
        value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_head << value;
    };
    caption(QStringLiteral("医嘱时间:"), Label_YiZhuShiJian);
    caption(QStringLiteral("医  嘱  者:"), Label_YiZhuZhe);
    caption(QStringLiteral("医嘱诊断:"), Label_LinChuangZhenDuan);
    Label_LinChuangZhenDuan->setWordWrap(true);
    Label_LinChuangZhenDuan->setMinimumWidth(60);
    root->addLayout(m_headGrid);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    root->addLayout(m_grid);

    // charging, reached through the launcher charging installs
    const struct {
        const char *name;
        const char *text;
        int mingling;
    } charging[] = {{"Button_ShouFeiChuKu", "一键收费(药材同步出库)", 0},
                    {"Button_ShouFeiBuChuKu", "一键收费(药材  不  出库)", 1},
                    {"Button_CheXiaoShouFei", "撤销收费(药材退库)", 2},
                    {"Button_BuChuKu", "已收费单补出库", 3},
                    {"Button_DaYinShouFeiDan", "打印收费单", 4}};
    for (const auto &c : charging) {
        QPushButton *b = addButton(c.name, QString::fromUtf8(c.text));
        // The launcher is looked at once, while the panel is built. It must be installed earlier,
        // since a later installation does not enable the buttons of this panel.
        b->setEnabled(bool(ShouFeiLauncher()));
        // The table is local to the constructor, so the handler captures a copy of the number
        // instead of a reference into it.
        const int mingling = c.mingling;
        connect(b, &QPushButton::clicked, this, [this, mingling] { ShouFei(mingling); });
    }

    Button_DaYinChuFang = addButton("Button_DaYinChuFang", QStringLiteral("打印处方单"));
    Button_YuLanChuFang = addButton("Button_YuLanChuFang", QStringLiteral("预览处方"));
    QPushButton *sheJiChuFang = addButton("Button_SheJiChuFang", QStringLiteral("设计处方打印样式"));
    connect(Button_DaYinChuFang, &QPushButton::clicked, this, [this] { DaYinChuFang(false); });
    connect(Button_YuLanChuFang, &QPushButton::clicked, this, [this] { DaYinChuFang(true); });
    connect(sheJiChuFang, &QPushButton::clicked, this, [this] { SheJiMuBan(QStringLiteral("处方单")); });

    const struct {
        const char *name;
        const char *text;
        int right;
        TYiZhuDanLeiXing kind;
    } sheets[] = {{"Button_DaYinZhiLiaoDan", "打印治疗单", Right::TreatmentSheetPrint, TYiZhuDanLeiXing::ZhiLiao},
                  {"Button_DaYinShuYeDan", "打印输液单", Right::InfusionSheetPrint, TYiZhuDanLeiXing::ShuYe},
                  {"Button_DaYinJianChaDan", "打印检查申请单", Right::ExaminationSheetPrint, TYiZhuDanLeiXing::JianChaJianYan}};
    for (const auto &sheet : sheets) {
        QPushButton *b = addButton(sheet.name, QString::fromUtf8(sheet.text));
        const int right = sheet.right;
        const TYiZhuDanLeiXing kind = sheet.kind;
        connect(b, &QPushButton::clicked, this, [this, right, kind] { DaYinYiZhuDan(kind, right); });
    }

    Button_JianYaoKa = addButton("Button_DaYinJianYaoKa", QStringLiteral("打印中药煎药卡"));
    QPushButton *sheJiJianYaoKa = addButton("Button_SheJiJianYaoKa", QStringLiteral("设计煎药卡模板"));
    connect(Button_JianYaoKa, &QPushButton::clicked, this, &TFrame_YiZhuDaYinJiShouFei::DaYinJianYaoKa);
    connect(sheJiJianYaoKa, &QPushButton::clicked, this, [this] { SheJiMuBan(QStringLiteral("中药煎药卡")); });
    Button_GuanBi = addButton("Button_GuanBi", QStringLiteral("关闭"));
    connect(Button_GuanBi, &QPushButton::clicked, this, [this] {
        hide();
        emit GuanBi();
    });
    // Runs after the last button and header label exist, because paiLie places them all and reads
    // m_buttons.last().
    paiLie(4);
    // two columns at least: below that the captions are cut
    setMinimumWidth(2 * columnWidth() + root->contentsMargins().left() + root->contentsMargins().right());

    PopupMenu_ChuFangDaYinXiangMuXuanZe = new QMenu(this);
    PopupMenu_ChuFangDaYinXiangMuXuanZe->setObjectName(QStringLiteral("PopupMenu_ChuFangDaYinXiangMuXuanZe"));
    PopupMenu_ChuFangDaYinXiangMuXuanZe->addAction(QStringLiteral("----选择处方的打印内容----"))->setEnabled(false);
    // The content flags are captured by value, but m_menuYuLan is read only when an item is
    // clicked. One menu can so serve both the print and the preview button.
    for (const TYiZhuDaYinGuiZe::NeiRongXiang &item : TYiZhuDaYinGuiZe::ChuFangNeiRong())
        PopupMenu_ChuFangDaYinXiangMuXuanZe->addAction(
            item.text, this, [this, n = item.neiRong] { DaYinChuFangNeiRong(n, m_menuYuLan); });
}

// Keeps the pointer to the user data, so the caller must keep that object alive while the panel is
// bound. The patient data is copied.
void TFrame_YiZhuDaYinJiShouFei::AttachToData(const TmyUserSecurityData *usd, const TPatientData &pd, qint64 sn)
{
    m_pUSD = usd;
    m_CurrentPatientData = pd;
    // Without a user the number is forced to -1, so bound() fails and the order commands do
    // nothing.
    m_YiZhuJiLuSN = usd ? sn : -1;
    // Starts empty, so detaching or a failed read clears the labels instead of leaving the
    // previous order's header on screen.
    TYiZhuDaYinChaXun::Tou t;
    if (bound() && MyDataModule()) {
        try {
            t = TYiZhuDaYinChaXun{*MyDataModule()}.YiZhuTou(m_YiZhuJiLuSN);
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        }
    }
    Label_YiZhuShiJian->setText(t.shiJian);
    Label_YiZhuZhe->setText(t.yiZhuZhe);
    Label_LinChuangZhenDuan->setText(t.zhenDuan);
}

void TFrame_YiZhuDaYinJiShouFei::ShouFei(int mingling)
{
    // Checked again although the buttons are disabled without a launcher, because the method is
    // public and calling an empty std::function throws.
    const auto &run = ShouFeiLauncher();
    if (run && bound())
        run(this, m_pUSD, m_CurrentPatientData, m_YiZhuJiLuSN, mingling);
}

// Callers must have checked bound() and must catch exceptions, since the flag is read from the
// database on each call. A state set after the panel was bound is therefore noticed.
bool TFrame_YiZhuDaYinJiShouFei::daiBanJuJue() const
{
    if (!TYiZhuDaYinChaXun{*MyDataModule()}.DaiBan(m_YiZhuJiLuSN))
        return false;
    TzqkFunPack::MessageBox_Error(QStringLiteral("该医嘱已推送待办,期间不能打印!"));
    return true;
}

void TFrame_YiZhuDaYinJiShouFei::DaYinChuFang(bool yuLan)
{
    if (!bound())
        return;
    QStringList kinds;
    try {
        if (daiBanJuJue())
            return;
        kinds = TYiZhuDaYinChaXun{*MyDataModule()}.FenLei(m_YiZhuJiLuSN);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    if (TYiZhuDaYinGuiZe::ZhiJieDaYin(kinds)) {
        DaYinChuFangNeiRong(TYiZhuDaYinGuiZe::QuanBu(), yuLan);
        return;
    }
    // popup() returns at once and the choice arrives later through the menu action, so the preview
    // wish has to be stored in a member until then.
    m_menuYuLan = yuLan;
    QPushButton *at = yuLan ? Button_YuLanChuFang : Button_DaYinChuFang;
    PopupMenu_ChuFangDaYinXiangMuXuanZe->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(at));
}

void TFrame_YiZhuDaYinJiShouFei::DaYinChuFangNeiRong(TChuFangDaYinNeiRong neiRong, bool yuLan)
{
    if (!bound())
        return;
    // The pointer owns the frame and destroys it on return, so printing must be finished with it
    // by then. A null result ends the command without a message.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("处方单")));
    if (!prn)
        return;
    prn->hide();
    // "预览处方" previews whatever the workstation's print setting says
    TmyUserSecurityData asked = *m_pUSD;
    // Only the local copy of the user data is changed, so the preview switch does not leak into
    // the user's session or later prints.
    if (yuLan)
        asked.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = true;
    try {
        prn->DaYinShuJu(&asked, m_YiZhuJiLuSN, {TValue(int(neiRong))});
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TFrame_YiZhuDaYinJiShouFei::DaYinJianYaoKa()
{
    if (!bound())
        return;
    try {
        if (daiBanJuJue())
            return;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    TzqkParam answer;
    // Offers three bags first; leaving the box in any way but OK ends the command before a print
    // frame is built.
    if (TzqkFunPack::DoInputBox(eIT_Integer, TValue(TYiZhuDaYinGuiZe::kMoRenDaiShu), TValue(),
                                QStringLiteral("输入煎药卡的总药液袋数"), answer) != TzqkFunPack::mrOk)
        return;
    const qint64 bags = answer.val1.asInt64();
    const QString wrong = TYiZhuDaYinGuiZe::DaiShuCuoWu(bags);
    if (!wrong.isEmpty()) {
        TzqkFunPack::MessageBox_Error(wrong);
        return;
    }
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("中药煎药卡")));
    if (!prn)
        return;
    prn->hide();
    try {
        // the decoction room reads the packets off the card: those of the herbal prescription
        const int packets = TYiZhuDaYinChaXun{*MyDataModule()}.CaoYaoJiShu(m_YiZhuJiLuSN);
        prn->DaYinShuJu(m_pUSD, m_YiZhuJiLuSN,
                        {TValue::fromRecord(m_CurrentPatientData), TValue(packets), TValue(int(bags))});
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// The caller supplies the right that belongs to the sheet kind. It is checked here, before a
// dialog opens, so the buttons need no state of their own for it.
void TFrame_YiZhuDaYinJiShouFei::DaYinYiZhuDan(TYiZhuDanLeiXing kind, int right)
{
    if (!bound())
        return;
    if (!m_pUSD->HasRight(right)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(right));
        return;
    }
    switch (kind) {
    case TYiZhuDanLeiXing::ShuYe:
        execModalDialog<TShuYeDanDaYinFrm>({}, this, *m_pUSD, m_CurrentPatientData, m_YiZhuJiLuSN, false);
        break;
    case TYiZhuDanLeiXing::ZhiLiao:
        execModalDialog<TZhiLiaoDanDaYinFrm>({}, this, *m_pUSD, m_CurrentPatientData, m_YiZhuJiLuSN, false);
        break;
    case TYiZhuDanLeiXing::JianChaJianYan:
        execModalDialog<TJianChaJianYanShenQingDanDaYinFrm>({}, this, *m_pUSD, m_CurrentPatientData, m_YiZhuJiLuSN,
                                                             false);
        break;
    }
}

void TFrame_YiZhuDaYinJiShouFei::SheJiMuBan(const QString &leibie)
{
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, leibie));
    // The design command reports a category without a print frame, where the two print commands
    // simply return.
    if (!prn) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有%1的打印功能").arg(leibie));
        return;
    }
    prn->hide();
    prn->SheJiDaYinMuBan(m_pUSD);
}
