// The staff, department and template windows on a 1366x768 screen: nothing below the screen,
// no window widened by a long name, every column caption whole, whatever the skin; and every
// window the main window opens fits that screen with its labels and buttons whole.
#include "app/UDeptManageFrm.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "app/UUserManageFrm.h"
#include "clinic/UFrame_GeRenZhangWu.h"
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UFrame_YiZhuDaYinJiShouFei.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "clinic/UMenZhenRiZhiShuXieFrm.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UGridColumns.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UStyleDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "widgets/UChaXunChuangKouJiLei.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"
#include "tests/support/XDisplay.h"
#include "stock/UPinMuJianSuo.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDateEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QMenu>
#include <QAbstractAnimation>
#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QSize kScreen(1366, 768);
// what the desktop's panel and the window's title bar take from the screen's height
constexpr int kFrameAndPanel = 70;

// Every visible caption of a grid shows whole.
void verifyCaptionsWhole(QTableView *view, const char *what)
{
    QHeaderView *h = view->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c),
                 qPrintable(QStringLiteral("%1: <%2> %3 px wide, needs %4")
                                .arg(QLatin1String(what), caption)
                                .arg(h->sectionSize(c))
                                .arg(h->sectionSizeHint(c))));
    }
}

// A widget's bottom edge inside its window.
int bottomIn(QWidget *w, QWidget *window)
{
    return w->mapTo(window, QPoint(0, w->height())).y();
}

// The width a label or button needs to show its text whole; 0 when it shows no text.
int neededWidth(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        return label->sizeHint().width();
    }
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || button->text().isEmpty())
        return 0;
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return button->sizeHint().width();
    if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return 0;
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    int need = button->fontMetrics().horizontalAdvance(text) + 6; // the style's frame
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    return need;
}

// The part of a widget its window shows, in the window's coordinates: clipped by every parent up
// to the window, or inside a scrolled area by its parents up to the area's content, which the
// user scrolls to see.
QRect shownPart(QWidget *w, QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            return r;
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return r & window->rect();
}

// A line edit shows a text whole (its own, or the prompt it shows while empty): the text fits
// inside its frame and margins.
bool showsWhole(QLineEdit *e, const QString &text)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                               .marginsRemoved(e->textMargins());
    return contents.width() - 2 * 2 >= e->fontMetrics().horizontalAdvance(text); // 2 px each side inside
}
bool showsWhole(QLineEdit *e) { return showsWhole(e, e->text()); }

// A list box shows its choice whole beside its arrow.
bool showsWhole(QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.currentText = c->currentText();
    opt.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return field.width() >= c->fontMetrics().horizontalAdvance(c->currentText());
}

// What does not fit a 1366x768 screen in one window: its minimum size, its size as it opens, and
// each visible label or button cut short or outside the window once it is held to the screen.
QStringList misfits(QWidget *window)
{
    QStringList out;
    const QSize room(kScreen.width(), kScreen.height() - kFrameAndPanel);
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() > room.width() || least.height() > room.height())
        out << QStringLiteral("minimum %1x%2").arg(least.width()).arg(least.height());
    // a window a little taller than the room left by the panel is held to it by the desktop;
    // its minimum decides whether anything is lost then
    if (window->width() > kScreen.width() || window->height() > kScreen.height())
        out << QStringLiteral("opens at %1x%2").arg(window->width()).arg(window->height());
    window->resize(window->size().boundedTo(room));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        // a summary goes on to a second line where one is too short; on a screen this wide two
        // lines hold it
        if (auto *summary = dynamic_cast<TShengLueBiaoQian *>(w)) {
            if (summary->IsShengLue())
                out << QStringLiteral("<%1> the summary is cut, %2x%3 px").arg(summary->text()).arg(w->width()).arg(w->height());
            continue;
        }
        // a part given less width than its layout needs has something cut or lying over its
        // neighbour (a stack needs the width of its widest page; the page shown is checked itself)
        if (w->layout() && !qobject_cast<QStackedWidget *>(w) && w->width() < w->layout()->minimumSize().width())
            out << QStringLiteral("%1 %2 is %3 px wide, its layout needs %4")
                       .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                       .arg(w->width())
                       .arg(w->layout()->minimumSize().width());
        if (auto *c = qobject_cast<QComboBox *>(w); c && !c->isEditable() && !c->currentText().isEmpty()
            && !showsWhole(c))
            out << QStringLiteral("<%1> the list box's choice is cut, %2 px").arg(c->currentText()).arg(c->width());
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->text().isEmpty() && !e->placeholderText().isEmpty()
            && !qobject_cast<QComboBox *>(e->parentWidget()) && !showsWhole(e, e->placeholderText()))
            out << QStringLiteral("<%1> the prompt is cut, %2 px").arg(e->placeholderText()).arg(e->width());
        const int need = neededWidth(w);
        if (need == 0 && !qobject_cast<QLabel *>(w))
            continue;
        const QString text = qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                                                       : static_cast<QAbstractButton *>(w)->text();
        if (text.isEmpty())
            continue;
        const QRect shown = shownPart(w, window);
        if (shown.isEmpty())
            out << QStringLiteral("<%1> outside the window").arg(text);
        else if (shown.width() < need)
            out << QStringLiteral("<%1> %2 px shown, needs %3").arg(text).arg(shown.width()).arg(need);
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap()
                 && shown.height() < label->heightForWidth(label->width()))
            out << QStringLiteral("<%1> %2x%3 px, needs %4 px high").arg(text).arg(shown.width()).arg(shown.height())
                       .arg(label->heightForWidth(label->width()));
    }
    return out;
}


// For looking at the windows: with CLINIC_SHOTS_DIR set, each window as held to the screen is
// saved there as <name>.png (run under a real screen of 1366x768 for the true look).
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("CLINIC_SHOTS_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A signed-in main window and the windows one of its actions opens, all closed again at the end.
struct OpenedByAction {
    std::unique_ptr<TMainFrm> main;
    QList<QPointer<QWidget>> windows;
    explicit OpenedByAction(const QString &action)
    {
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        if (!main->IsSignedIn())
            return;
        const QWidgetList before = QApplication::topLevelWidgets();
        QPointer<QWidget> opened = ModuleWindowFactory(action)(main.get(), UserSecurityData());
        if (opened && !opened->isVisible())
            opened->show();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                windows << w;
    }
    ~OpenedByAction()
    {
        for (const QPointer<QWidget> &w : std::as_const(windows))
            if (w && !w->parentWidget())
                delete w.data();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Buttons that open an editing panel inside their window (others open theirs from a checkable
// button, a tab or a search field, which the panel test finds by itself).
const QHash<QString, QStringList> kPanelButtons = {
    {QStringLiteral("Action_SanDaMuLuGuanHu"), {QStringLiteral("添加药品或材料"), QStringLiteral("添加诊疗或服务")}},
};

// While the panel test presses buttons, a dialog or menu that one of them opens is closed as
// soon as it shows, so the test goes on with the window it is looking at.
class CloseWhatOpens : public QObject {
public:
    explicit CloseWhatOpens(QWidget *keep) : m_keep(keep) { qApp->installEventFilter(this); }
    ~CloseWhatOpens() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Show && w && w->isWindow() && w != m_keep.data()) {
            if (auto *d = qobject_cast<QDialog *>(w))
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            else if (auto *m = qobject_cast<QMenu *>(w))
                QMetaObject::invokeMethod(m, &QMenu::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_keep;
};

// Opens what lies behind a window's tabs, checkable buttons, panel buttons and item search
// fields ("hq" typed), one after the other; after each, the window still fits the screen.
QStringList panelMisfits(QWidget *window, const QString &action)
{
    QStringList out;
    const int room = kScreen.height() - kFrameAndPanel;
    // a page that slides in is looked at where it comes to rest
    auto moving = [window] {
        for (QAbstractAnimation *a : window->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1 && a->totalDuration() >= 0)
                return true;
        return false;
    };
    auto look = [&](const QString &what) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        for (int i = 0; i < 250 && moving(); ++i)
            QTest::qWait(20);
        if (window->height() > room)
            out << QStringLiteral("%1: the window grows to %2 px").arg(what).arg(window->height());
        for (const QString &m : misfits(window))
            out << QStringLiteral("%1: %2").arg(what, m);
    };
    auto shown = [window](QWidget *w) { return w->isVisible() && w->isEnabled() && w->window() == window; };
    CloseWhatOpens closer(window);
    // as the desktop holds it; what opens inside must not make it grow again
    window->resize(window->size().boundedTo(QSize(kScreen.width(), room)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!shown(tabs))
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            look(QStringLiteral("tab <%1>").arg(tabs->tabText(i)));
        }
        tabs->setCurrentIndex(was);
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isCheckable() || qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || !shown(b))
            continue;
        b->click();
        look(QStringLiteral("button <%1>").arg(b->text()));
        if (b && shown(b))
            b->click();
    }
    for (const QString &text : kPanelButtons.value(action)) {
        QPushButton *found = nullptr;
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (shown(b) && b->text().remove(QLatin1Char('&')) == text)
                found = b;
        if (!found) {
            out << QStringLiteral("no button <%1>").arg(text);
            continue;
        }
        found->click();
        look(QStringLiteral("button <%1>").arg(text));
    }
    for (TPinMuJianSuo *search : window->findChildren<TPinMuJianSuo *>()) {
        if (!shown(search->Edit))
            continue;
        search->Edit->setFocus();
        QTest::keyClicks(search->Edit, QStringLiteral("hq"));
        look(QStringLiteral("search <hq>"));
        QTest::keyClick(search->Edit, Qt::Key_Escape);
        search->Edit->clear();
    }
    return out;
}

// Windows that do not fit yet, each with what is wrong. Kept short and named, so a window that
// comes to fit fails here until it leaves the list.
const QHash<QString, const char *> kKnownMisfits = {
};
} // namespace

class TestWindowSizes : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TStyleDataModule> style;
    TmyUserSecurityData usd = testsupport::withEveryRight();

    // A few rows in the lists windows open on: patients, catalogue items in stock, today's
    // tickets and a charged bill, with names as long as real ones.
    void seedAFewRows()
    {
        dm->Execute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE WHERE USERSN = 1");
        const char *names[] = {"张三丰", "欧阳明月", "司马长风"};
        for (int i = 0; i < 3; ++i)
            dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, LXDH, LXDZ_TXDZ) VALUES "
                        "(:ID, :N, '男', '1960-05-01', '13912345678', '湖南省长沙市岳麓区麓山南路一百号')",
                        {{"ID", 11 + i}, {"N", QString::fromUtf8(names[i])}});
        const char *items[][3] = {{"阿莫西林胶囊(0.25g*24粒)", "西药", "12.500"},
                                  {"黄芪", "中药", "0.350"},
                                  {"静脉输液(含一次性输液器)", "诊疗", "15.000"}};
        for (int i = 0; i < 3; ++i) {
            const qint64 mlsn = 100 + i;
            const QVariant price = QVariant::fromValue(Decimal::of(items[i][2]));
            dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                        "VALUES (:M, :LB, :MC, 'A', '10mg', '盒', :SJ, 1, 20, 1, FALSE)",
                        {{"M", mlsn}, {"LB", QString::fromUtf8(items[i][1])}, {"MC", QString::fromUtf8(items[i][0])},
                         {"SJ", price}});
            dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                        "JJ, SJ, YOUXIAORIQI) VALUES (:ID, 1, :M, :MC, '盒', 20, 20, 1, :SJ, '2030-01-01')",
                        {{"ID", mlsn * 10}, {"M", mlsn}, {"MC", QString::fromUtf8(items[i][0])}, {"SJ", price}});
        }
        for (int i = 0; i < 3; ++i)
            dm->Execute("INSERT INTO G_GUAHAO_A1 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, YUYUEYISHENGSN, YUYUEKESHISN) "
                        "VALUES (:ID, :B, CURRENT_DATE, 1, 1)",
                        {{"ID", 1 + i}, {"B", 11 + i}});
        for (int i = 0; i < 3; ++i)
            dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, BINGRENSN, XM, XB, "
                        "XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, YISHENGSN, KESHISN, SHOUFEIFANGSHI, MENZHENZHENDUAN) "
                        "VALUES (:ID, 1, CURRENT_TIMESTAMP, :B, :N, '男', 1234.56, 1234.56, 1234.56, 1234.56, 1, 1, "
                        "'现金', '上呼吸道感染')",
                        {{"ID", 1 + i}, {"B", 11 + i}, {"N", QString::fromUtf8(names[i])}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // the panel walk's rows run only on the X display: no database is made for them here
        if (qstrcmp(QTest::currentTestFunction(), "everyPanelFitsTheScreen") == 0 && !testsupport::isOnXDisplay())
            QSKIP("runs on the X display (tst_windowpanels)");
        openApp();
        style = std::make_unique<TStyleDataModule>(); // the green skin, large font, as at start
        usd = testsupport::withEveryRight();
        QVERIFY(dm->CaoZuoYuan_TiQuXinXi(1, usd));
    }
    void cleanup()
    {
        style.reset();
        closeApp();
    }

    // The editor open on an operator of a department with a 100-character name: the window
    // keeps its width, stays on the screen and its save button stays in sight.
    void staffEditorFitsTheScreen()
    {
        const QString longName = QString(100, QChar(0x79D1)); // 科 x 100
        QVERIFY(dm->KeShiBuMen_ZengJia(usd, longName, QStringLiteral("临床"), false, QString()) > 0);
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        const int widthBefore = frm.width();
        frm.Button1Click();
        frm.ComboBox_SuoShuKeShi->setCurrentText(longName);
        QCOMPARE(frm.ComboBox_SuoShuKeShi->currentText(), longName);
        QApplication::processEvents();

        QVERIFY2(frm.width() <= widthBefore && frm.width() <= kScreen.width(), qPrintable(QString::number(frm.width())));
        QVERIFY2(frm.minimumSizeHint().width() <= kScreen.width(),
                 qPrintable(QString::number(frm.minimumSizeHint().width())));
        QVERIFY2(frm.height() <= kScreen.height() - kFrameAndPanel, qPrintable(QString::number(frm.height())));
        QVERIFY2(frm.minimumSizeHint().height() <= kScreen.height() - kFrameAndPanel,
                 qPrintable(QString::number(frm.minimumSizeHint().height())));
        QVERIFY(frm.CornerButton_Save->isVisible());
        QVERIFY2(bottomIn(frm.CornerButton_Save, &frm) <= frm.height(),
                 qPrintable(QString::number(bottomIn(frm.CornerButton_Save, &frm))));
        QVERIFY(bottomIn(frm.CornerButton_Cancel, &frm) <= frm.height());
        QVERIFY(boxes.texts().isEmpty());
    }

    void captionsWholeInEverySkin_data()
    {
        QTest::addColumn<int>("skin");
        for (int skin = 0; skin < TStyleDataModule::SkinCount; ++skin)
            QTest::addRow("%s", qPrintable(TStyleDataModule::SkinCaption(skin))) << skin;
    }
    // The skin is switched while the windows are open, as the menu does.
    void captionsWholeInEverySkin()
    {
        QFETCH(int, skin);
        dm->DaYinMuBan_ZengJia(usd, QStringLiteral("出库单样式"), QStringLiteral("门诊收费单"), QString(),
                               "<report><band type=\"summary\" height=\"5\"/></report>", false, false);
        TMessageBoxRecorder boxes;
        style->QieHuanPiFu(skin == 4 ? 0 : 4);
        TUserManageFrm staff(nullptr, usd);
        TDeptManageFrm depts(nullptr, usd);
        TDaYinMuBanGuanLiFrm templates(nullptr, &usd);
        staff.show();
        depts.show();
        templates.show();
        QVERIFY(staff.LocateUser(1));
        staff.Button_FenPeiQuanXianClick();
        style->QieHuanPiFu(skin);
        QApplication::processEvents();

        verifyCaptionsWhole(staff.m_users.view, "staff");
        verifyCaptionsWhole(staff.m_rights.view, "rights");
        verifyCaptionsWhole(depts.m_depts.view, "departments");
        verifyCaptionsWhole(templates.StringGrid_NeiRong, "templates");

        // the right names show whole: none is cut to its first characters
        QTableView *rights = staff.m_rights.view;
        const int name = staff.m_rights.model->dataSet().fieldIndex("QUANXIANMINGCHENG");
        QVERIFY(name >= 0 && staff.m_rights.model->rowCount() > 0);
        QVERIFY2(rights->columnWidth(name) >= static_cast<QAbstractItemView *>(rights)->sizeHintForColumn(name),
                 qPrintable(QString::number(rights->columnWidth(name))));
        QVERIFY(boxes.texts().isEmpty());
    }

    // The doctor's workbench held to the screen, on a patient with a birth date and a mobile
    // number: the card shows both whole; with the queue drawer open the log and order frames
    // stack rather than squeeze their buttons; the account's date boxes show whole dates; the
    // order writer's catalogue shows every price whole.
    void workbenchFitsWithTheQueueOpen()
    {
        seedAFewRows();
        dm->Execute("UPDATE G_JCXXB SET CSRQ = '1949-12-31' WHERE AAC001 = 11");
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN,"
                    " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (81, 11, 1, CURRENT_TIMESTAMP, '上呼吸道感染', FALSE, -1, FALSE, 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (81, 810, 100, '阿莫西林胶囊(0.25g*24粒)', '10mg', '盒', '单药', 2, 1, 1, 5, 1, FALSE, 12.5, 12.5,"
                    " 'g', CURRENT_TIMESTAMP)");
        TMessageBoxRecorder boxes;
        UserSecurityData() = TmyUserSecurityData();
        auto main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        QPointer<TMenZhenJiuZhenFrm> w =
            qobject_cast<TMenZhenJiuZhenFrm *>(PatientWorkbenchFactory()(main.get(), UserSecurityData(), 11));
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(kScreen.width(), kScreen.height() - kFrameAndPanel);
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19491231"));
        QCOMPARE(w->Edit_LianXiDianHua->text(), QStringLiteral("13912345678"));
        w->TabControl_BingRenDangAn->setCurrentIndex(0);
        QApplication::processEvents();
        QVERIFY2(showsWhole(w->Edit_ChuShengRiQi), qPrintable(QString::number(w->Edit_ChuShengRiQi->width())));
        QVERIFY2(showsWhole(w->Edit_LianXiDianHua), qPrintable(QString::number(w->Edit_LianXiDianHua->width())));
        // nothing on the card lies over its neighbour (a squeezed row puts a button over a date)
        const auto overlaps = [](QWidget *card) {
            QStringList out;
            QList<QWidget *> shown;
            for (QWidget *c : card->findChildren<QWidget *>())
                if (c->isVisible() && (qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractButton *>(c)
                                       || qobject_cast<QLabel *>(c) || qobject_cast<QComboBox *>(c))
                    && !qobject_cast<QLineEdit *>(c->parentWidget()) && !qobject_cast<QComboBox *>(c->parentWidget()))
                    shown << c;
            for (int i = 0; i < shown.size(); ++i)
                for (int j = i + 1; j < shown.size(); ++j) {
                    const QRect a(shown[i]->mapTo(card, QPoint()), shown[i]->size());
                    const QRect b(shown[j]->mapTo(card, QPoint()), shown[j]->size());
                    if (a.intersects(b) && !shown[i]->isAncestorOf(shown[j]) && !shown[j]->isAncestorOf(shown[i]))
                        out << QStringLiteral("%1 %2 / %3 %4")
                                   .arg(QLatin1String(shown[i]->metaObject()->className()), shown[i]->property("text").toString(),
                                        QLatin1String(shown[j]->metaObject()->className()), shown[j]->property("text").toString());
                }
            return out;
        };
        const QStringList onTop = overlaps(w->Edit_ChuShengRiQi->window() == w ? w->TabControl_BingRenDangAn->widget(0) : w);
        QVERIFY2(onTop.isEmpty(), qPrintable(onTop.join(QStringLiteral(", "))));

        w->ShowGuaHaoDrawer(true);
        QTRY_VERIFY_WITH_TIMEOUT(w->MultiView_GuaHaoJieZhen->minimumWidth() > 0, 10000); // slid open
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        QStringList found = misfits(w);
        saveShot(w, QStringLiteral("workbench_queue_open"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        QCOMPARE(w->Splitter_RiZhiYiZhu->orientation(), Qt::Vertical);
        w->ShowGuaHaoDrawer(false);
        QTRY_VERIFY_WITH_TIMEOUT(!w->MultiView_GuaHaoJieZhen->isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Splitter_RiZhiYiZhu->orientation(), Qt::Horizontal, 10000);
        found = misfits(w);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));

        // the order's print-and-charge panel beside the log list; it needs the drawer's room:
        // opening the drawer puts it away, showing it closes the drawer
        auto *orders = qobject_cast<TFrame_YiZhu *>(w->Frame_YiZhu);
        QVERIFY(orders && orders->SelectOrder(81));
        orders->DaYinJiShouFei(true);
        QVERIFY(orders->DaYinJiShouFeiFrame()->isVisible());
        found = misfits(w);
        saveShot(w, QStringLiteral("workbench_order_panel"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        w->ShowGuaHaoDrawer(true);
        QVERIFY(!orders->DaYinJiShouFeiFrame()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->MultiView_GuaHaoJieZhen->minimumWidth() > 0, 10000);
        orders->DaYinJiShouFei(true);
        QVERIFY(!w->IsGuaHaoDrawerShown());
        QTRY_VERIFY_WITH_TIMEOUT(!w->MultiView_GuaHaoJieZhen->isVisible(), 10000);
        orders->DaYinJiShouFei(false);

        // so do the account, attachment and health frames: choosing one closes the drawer, and
        // the drawer opens on the logs and orders
        w->ShowGuaHaoDrawer(true);
        QTRY_VERIFY_WITH_TIMEOUT(w->MultiView_GuaHaoJieZhen->minimumWidth() > 0, 10000);
        w->Button_LiCiZhangDan->click();
        QVERIFY(!w->IsGuaHaoDrawerShown());
        QTRY_VERIFY_WITH_TIMEOUT(!w->MultiView_GuaHaoJieZhen->isVisible(), 10000);
        QCOMPARE(w->TabControl1->currentWidget(), w->Frame_GeRenZhangWu);
        QApplication::processEvents();
        found = misfits(w);
        saveShot(w, QStringLiteral("workbench_account"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        for (QDateEdit *d : w->Frame_GeRenZhangWu->findChildren<QDateEdit *>())
            QVERIFY2(d->width() >= d->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(d->text()).arg(d->width()).arg(d->sizeHint().width())));
        w->ShowGuaHaoDrawer(true);
        QCOMPARE(w->TabControl1->currentIndex(), 0);
        QVERIFY(w->Button_MenZhenDengJi->isChecked());
        // closed again while still sliding open: it ends closed
        w->ShowGuaHaoDrawer(false);
        QTRY_VERIFY_WITH_TIMEOUT(!w->MultiView_GuaHaoJieZhen->isVisible(), 10000);
        QCOMPARE(w->MultiView_GuaHaoJieZhen->minimumWidth(), 0);

        TYiZhuShuXieFrm *order =
            TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), dm->RenYuan_DuQuDangAn(11, UserSecurityData()), -1, false);
        QVERIFY(order);
        order->resize(order->size().boundedTo(QSize(kScreen.width(), kScreen.height() - kFrameAndPanel)));
        QVERIFY(QTest::qWaitForWindowExposed(order));
        TFrame_YiZhuShuXie *f = order->Frame_YiZhuShuXie1;
        f->SetKind(QStringLiteral("单药"));
        f->SearchCatalogue(QString());
        QVERIFY(f->FilteredCount() > 0);
        QTRY_VERIFY(f->IsCataloguePopupShown());
        QApplication::processEvents();
        // the list lies inside the window, its buttons whole
        found = misfits(order);
        QVERIFY(f->IsCataloguePopupShown());
        saveShot(order, QStringLiteral("order_catalogue"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        QTableView *found3ml = f->StringGrid_3MLJianSuo;
        const int price = 7; // 售价
        QVERIFY(found3ml->model()->headerData(price, Qt::Horizontal).toString().contains(QStringLiteral("价")));
        // a long name or usage text keeps a limit; prices and short fields show whole
        for (int c = 0; c < found3ml->model()->columnCount(); ++c)
            if (!found3ml->isColumnHidden(c))
                QVERIFY2(found3ml->columnWidth(c) >= qMin(static_cast<QAbstractItemView *>(found3ml)->sizeHintForColumn(c),
                                                          TGridColumns::DefaultMaxContentWidth),
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(found3ml->model()->headerData(c, Qt::Horizontal).toString())
                                        .arg(found3ml->columnWidth(c))
                                        .arg(static_cast<QAbstractItemView *>(found3ml)->sizeHintForColumn(c))));
        order->close();

        // the order window printing and charging a stored order
        QPointer<TYiZhuShuXieFrm> charged =
            TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), dm->RenYuan_DuQuDangAn(11, UserSecurityData()), 81, false);
        QVERIFY(QTest::qWaitForWindowExposed(charged));
        charged->Button_DaYinJiShouFeiClick();
        QVERIFY(charged->Frame_YiZhuDaYinJiShouFei1->isVisible());
        found = misfits(charged);
        saveShot(charged, QStringLiteral("order_window_panel"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        delete charged.data();

        // the log writer, Western and Chinese: every section caption and its quick-pick whole
        for (bool zhongYi : {false, true}) {
            QPointer<TMenZhenRiZhiShuXieFrm> log = TMenZhenRiZhiShuXieFrm::Open(
                &UserSecurityData(), dm->RenYuan_DuQuDangAn(11, UserSecurityData()), -1, zhongYi);
            QVERIFY(log);
            QVERIFY(QTest::qWaitForWindowExposed(log));
            const QStringList cut = misfits(log);
            saveShot(log, zhongYi ? QStringLiteral("log_writer_chinese") : QStringLiteral("log_writer_western"));
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
            delete log.data();
        }
        w->close();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void everyActionFitsTheScreen_data()
    {
        QTest::addColumn<QString>("action");
        for (const TActionDef &def : MainActionTable())
            if (ModuleWindowFactory(QString::fromLatin1(def.name)))
                QTest::newRow(def.name) << QString::fromLatin1(def.name);
    }
    // Each window as its action opens it, over a few rows: a query window runs its query once.
    void everyActionFitsTheScreen()
    {
        QFETCH(QString, action);
        seedAFewRows();
        TMessageBoxRecorder boxes; // whatever a window asks on opening is answered as Enter would
        const OpenedByAction opened(action);
        QVERIFY(opened.main->IsSignedIn());
        const QList<QPointer<QWidget>> &windows = opened.windows;
        QVERIFY2(!windows.isEmpty(), "no window opened");
        for (const QPointer<QWidget> &w : std::as_const(windows)) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QStringLiteral("执行查询")) {
                    b->click();
                    break;
                }
        }
        QStringList problems;
        for (const QPointer<QWidget> &w : std::as_const(windows))
            if (w && w->isVisible()) {
                const QStringList found = misfits(w);
                saveShot(w, action);
                if (!found.isEmpty())
                    problems << QStringLiteral("%1 [%2]: %3").arg(w->windowTitle(), QLatin1String(w->metaObject()->className()),
                                                                   found.join(QStringLiteral("; ")));
            }
        if (kKnownMisfits.contains(action))
            QEXPECT_FAIL("", kKnownMisfits.value(action), Continue);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    void everyPanelFitsTheScreen_data() { everyActionFitsTheScreen_data(); }
    // Each window as its action opens it, then every panel, tab and search list behind it, on
    // the X display: the window keeps to the screen and nothing in it is cut.
    void everyPanelFitsTheScreen()
    {
        if (!testsupport::isOnXDisplay())
            QSKIP("runs on the X display (tst_windowpanels)");
        QFETCH(QString, action);
        seedAFewRows();
        TMessageBoxRecorder boxes;
        const OpenedByAction opened(action);
        QVERIFY(opened.main->IsSignedIn());
        const QList<QPointer<QWidget>> &windows = opened.windows;
        QVERIFY2(!windows.isEmpty(), "no window opened");
        QStringList problems;
        for (const QPointer<QWidget> &w : std::as_const(windows)) {
            if (!w || !w->isVisible())
                continue;
            QVERIFY(QTest::qWaitForWindowExposed(w));
            const QStringList found = panelMisfits(w, action);
            if (!found.isEmpty())
                problems << QStringLiteral("%1 [%2]: %3").arg(w->windowTitle(), QLatin1String(w->metaObject()->className()),
                                                               found.join(QStringLiteral("; ")));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    // A run of its own (tst_windowpanels), named on the command line, so that the long walk over
    // every window runs beside the other tests.
    void panelsFitTheScreenOnTheXDisplay()
    {
        if (!QCoreApplication::arguments().contains(QStringLiteral("panelsFitTheScreenOnTheXDisplay")))
            QSKIP("run as tst_windowpanels");
        testsupport::runOnXDisplay("everyPanelFitsTheScreen");
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
