/*
 * Checks the application's skins in two ways: that choosing a number sets the right style sheet,
 * and that what is then drawn can be read. For the second, surfaces() maps a name to a function
 * that builds one widget in a window and returns its picture with the area to look at. inkIn()
 * reduces that area to two colours and their contrast, and everySkinIsReadable() compares the
 * contrast with a limit. The style sheet belongs to the one QApplication that all tests share.
 * Each test that depends on it therefore creates its own TStyleDataModule first, which puts the
 * green skin back.
 */
#include "core/UIniCfgDataModule.h"
#include "core/UStyleDataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {
// What a person sees in a part of a drawn widget: the background is the commonest colour,
// the ink the colour that stands out most from it.
struct TInk {
    // A ratio of 1 is the contrast of a colour with itself. An empty area or one of a single
    // colour keeps this value and so fails even the lowest limit, 1.5.
    QRgb background = 0;
    QRgb ink = 0;
    double ratio = 1;
};
// Works in two passes over a count of colours, because the background must be known before any
// contrast with it can be measured.
TInk inkIn(const QImage &shot, const QRect &area)
{
    QHash<QRgb, int> counts;
    // Keeps the loops inside the picture. If the area lies wholly outside, the result is an empty
    // rectangle whose bottom is above its top, so nothing is counted.
    const QRect r = area.intersected(shot.rect());
    // QRect's bottom() and right() are the last pixels inside, hence <= in both loops. Forcing the
    // alpha bits on makes colours that differ only in alpha count as one.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000u];
    TInk t;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            t.background = it.key();
        }
    // The ink is chosen by contrast and not by count, so a single pixel can decide it. Smoothed
    // letter edges are blends with the background and lose to the full text colour. It also means
    // that a border left inside the area could be taken for the text, which is why the surfaces
    // trim their rectangles.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = TStyleDataModule::ContrastRatio(QColor(it.key()), QColor(t.background)); c > t.ratio) {
            t.ratio = c;
            t.ink = it.key();
        }
    return t;
}

// One surface of the program: builds it inside `host` and answers the picture and the part
// of it that holds the text (or the mark) to read.
using TSurface = std::function<std::pair<QImage, QRect>(QMainWindow &host)>;

// grab() draws the widget with its children into a pixmap, so it works for a menu that is never
// shown. The RGB32 format has no transparency to confuse the colour count.
QImage shotOf(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The table is built on the first call and then shared, so the row names and the later lookup come
// from the same keys. A name starting with "unchecked" or "arrow" selects the lower limit for
// marks in everySkinIsReadable(), so renaming a surface can change what it is measured against.
// The widgets are created as children of the host, which deletes them.
const QHash<QString, TSurface> &surfaces()
{
    static const QHash<QString, TSurface> all{
        {"menu bar", [](QMainWindow &host) {
             QAction *a = host.menuBar()->addMenu(QStringLiteral("系统管理"))->menuAction();
             host.show();
             // The geometry is asked for after show(), when the menu bar has laid out its items.
             return std::pair{shotOf(host.menuBar()), host.menuBar()->actionGeometry(a)};
         }},
        {"menu bar item under the mouse", [](QMainWindow &host) {
             QAction *a = host.menuBar()->addMenu(QStringLiteral("系统管理"))->menuAction();
             host.show();
             const QPointF at = host.menuBar()->actionGeometry(a).center();
             // The event is sent straight to the menu bar, so the highlight does not depend on
             // where the real pointer is.
             QMouseEvent move(QEvent::MouseMove, at, host.menuBar()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
             QApplication::sendEvent(host.menuBar(), &move);
             return std::pair{shotOf(host.menuBar()), host.menuBar()->actionGeometry(a).adjusted(2, 2, -2, -2)};
         }},
        {"table header", [](QMainWindow &host) {
             auto *view = new QTableView(&host);
             auto *model = new QStandardItemModel(1, 1, view);
             model->setHorizontalHeaderLabels({QStringLiteral("患者姓名")});
             view->setModel(model);
             host.setCentralWidget(view);
             host.show();
             QHeaderView *h = view->horizontalHeader();
             // The two pixels taken off the right keep the line between sections out of the
             // measured area.
             return std::pair{shotOf(h), QRect(h->sectionViewportPosition(0), 0, h->sectionSize(0) - 2, h->height())};
         }},
        {"table cell", [](QMainWindow &host) {
             auto *view = new QTableView(&host);
             auto *model = new QStandardItemModel(1, 1, view);
             model->setItem(0, 0, new QStandardItem(QStringLiteral("张三丰")));
             view->setModel(model);
             host.setCentralWidget(view);
             host.show();
             // visualRect() answers in viewport coordinates, so the viewport is photographed and
             // not the whole view. The trimming leaves out the grid lines.
             return std::pair{shotOf(view->viewport()), view->visualRect(model->index(0, 0)).adjusted(1, 1, -2, -2)};
         }},
        {"selected table row", [](QMainWindow &host) {
             auto *view = new QTableView(&host);
             auto *model = new QStandardItemModel(1, 1, view);
             model->setItem(0, 0, new QStandardItem(QStringLiteral("张三丰")));
             view->setModel(model);
             // Must follow setModel(), which gives the view the selection model that this call
             // uses.
             view->selectRow(0);
             host.setCentralWidget(view);
             host.show();
             return std::pair{shotOf(view->viewport()), view->visualRect(model->index(0, 0)).adjusted(1, 1, -2, -2)};
         }},
        {"status bar", [](QMainWindow &host) {
             auto *label = new QLabel(QStringLiteral("登录员工:系统管理员"), &host);
             host.statusBar()->addWidget(label);
             host.show();
             // addWidget() makes the label a child of the status bar, so its geometry fits the
             // status bar's picture.
             return std::pair{shotOf(host.statusBar()), label->geometry()};
         }},
        {"menu item", [](QMainWindow &host) {
             auto *menu = new QMenu(&host);
             QAction *a = menu->addAction(QStringLiteral("员工及权限管护"));
             // The menu is not shown, so polishing and sizing are done by hand; otherwise
             // actionGeometry() could be asked before the skin's font and padding apply.
             menu->ensurePolished();
             menu->adjustSize();
             return std::pair{shotOf(menu), menu->actionGeometry(a)};
         }},
        {"selected menu item", [](QMainWindow &host) {
             auto *menu = new QMenu(&host);
             QAction *a = menu->addAction(QStringLiteral("员工及权限管护"));
             menu->ensurePolished();
             menu->adjustSize();
             // Highlights the entry as the mouse or keyboard would, without any event.
             menu->setActiveAction(a);
             return std::pair{shotOf(menu), menu->actionGeometry(a)};
         }},
        {"button", [](QMainWindow &host) {
             auto *b = new QPushButton(QStringLiteral("存盘"), &host);
             host.setCentralWidget(b);
             host.show();
             return std::pair{shotOf(b), b->rect().adjusted(3, 3, -3, -3)};
         }},
        {"tab", [](QMainWindow &host) {
             auto *tabs = new QTabBar(&host);
             tabs->addTab(QStringLiteral("当前页面"));
             tabs->addTab(QStringLiteral("其他页面"));
             host.setCentralWidget(tabs);
             host.show();
             // The first tab added becomes the current one, so index 1 is a tab in the background.
             return std::pair{shotOf(tabs), tabs->tabRect(1).adjusted(2, 2, -2, -2)};
         }},
        {"current tab", [](QMainWindow &host) {
             auto *tabs = new QTabBar(&host);
             tabs->addTab(QStringLiteral("当前页面"));
             tabs->addTab(QStringLiteral("其他页面"));
             host.setCentralWidget(tabs);
             host.show();
             return std::pair{shotOf(tabs), tabs->tabRect(0).adjusted(2, 2, -2, -2)};
         }},
        {"edit", [](QMainWindow &host) {
             auto *e = new QLineEdit(QStringLiteral("湖南省长沙市"), &host);
             host.setCentralWidget(e);
             host.show();
             return std::pair{shotOf(e), e->rect().adjusted(3, 3, -3, -3)};
         }},
        {"label", [](QMainWindow &host) {
             auto *l = new QLabel(QStringLiteral("打印样式模板分类"), &host);
             host.setCentralWidget(l);
             host.show();
             // A label normally paints no background of its own, so the whole window is
             // photographed to get the colour really seen behind the text.
             return std::pair{shotOf(&host), l->geometry()};
         }},
        {"group box title", [](QMainWindow &host) {
             auto *g = new QGroupBox(QStringLiteral("员工信息"), &host);
             new QVBoxLayout(g);
             host.setCentralWidget(g);
             host.show();
             // Only the strip with the title is measured, one line of text and 6 pixels high,
             // because the rest of the box is empty.
             return std::pair{shotOf(&host), QRect(g->pos(), QSize(g->width(), g->fontMetrics().height() + 6))};
         }},
        {"unchecked radio button", [](QMainWindow &host) {
             // The button has no text, so the frame of the mark is the only thing that can stand
             // out from the background.
             auto *r = new QRadioButton(QString(), &host);
             host.setCentralWidget(r);
             host.show();
             return std::pair{shotOf(&host), r->geometry()};
         }},
        {"unchecked check box in a grid", [](QMainWindow &host) {
             auto *view = new QTableView(&host);
             auto *model = new QStandardItemModel(1, 1, view);
             // Without text in the cell, the box itself is what gets measured.
             auto *item = new QStandardItem;
             item->setCheckable(true);
             item->setCheckState(Qt::Unchecked);
             model->setItem(0, 0, item);
             view->setModel(model);
             host.setCentralWidget(view);
             host.show();
             return std::pair{shotOf(view->viewport()), view->visualRect(model->index(0, 0)).adjusted(1, 1, -2, -2)};
         }},
        {"arrow of a spin box", [](QMainWindow &host) {
             auto *spin = new QSpinBox(&host);
             // The default range is 0 to 99, so at 2 the value can still go up and the arrow is
             // drawn enabled.
             spin->setValue(2);
             host.setCentralWidget(spin);
             host.show();
             // The widget's own function for filling the option is protected, so the fields are
             // set here. The style then tells where it puts the button, which can differ from skin
             // to skin.
             QStyleOptionSpinBox opt;
             opt.initFrom(spin);
             opt.subControls = QStyle::SC_All;
             opt.buttonSymbols = spin->buttonSymbols();
             const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
             return std::pair{shotOf(spin), up.adjusted(2, 1, -1, -1)};
         }},
        {"arrow of a list box", [](QMainWindow &host) {
             auto *list = new QComboBox(&host);
             list->addItem(QStringLiteral("男"));
             host.setCentralWidget(list);
             host.show();
             QStyleOptionComboBox opt;
             opt.initFrom(list);
             opt.subControls = QStyle::SC_All;
             opt.currentText = list->currentText();
             const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, list);
             return std::pair{shotOf(list), arrow.adjusted(2, 2, -2, -2)};
         }},
        {"unchecked check box", [](QMainWindow &host) {
             auto *c = new QCheckBox(QString(), &host);
             host.setCentralWidget(c);
             host.show();
             return std::pair{shotOf(&host), c->geometry()};
         }},
    };
    return all;
}
} // namespace

class TestSkins : public QObject {
    Q_OBJECT
private slots:
    void startsGreenAndSheetsAreCompiledIn();
    void switchRestylesOpenWindows_data();
    void switchRestylesOpenWindows();
    void unknownNumberChangesNothing();
    void skinNumberFromSetting34();
    void defaultPortraits();
    void everySkinIsReadable_data();
    void everySkinIsReadable();
};

void TestSkins::startsGreenAndSheetsAreCompiledIn()
{
    TStyleDataModule style;
    // The global accessor must answer the module that was just created.
    QCOMPARE(StyleDataModule(), &style);
    QVERIFY(!style.StyleBook_Main_MetroGreen.isEmpty());
    QCOMPARE(style.StyleBook_Main, style.StyleBook_Main_MetroGreen);
    QCOMPARE(qApp->styleSheet(), style.StyleBook_Main_MetroGreen);

    // five sheets of their own (skin 1 has none); the skins differ as their captions say
    QSet<QString> distinct;
    // Putting the sheets in a set drops equal ones, so a size of 5 proves that no two skins share
    // a sheet.
    for (int n : {0, 2, 3, 4, 5}) {
        const QString sheet = TStyleDataModule::SkinStyleSheet(n);
        QVERIFY2(!sheet.isEmpty(), qPrintable(TStyleDataModule::SkinCaption(n)));
        distinct.insert(sheet);
    }
    QCOMPARE(distinct.size(), 5);
    QVERIFY(TStyleDataModule::SkinStyleSheet(1).isEmpty());
    QVERIFY(TStyleDataModule::SkinCaption(6).isEmpty());
}

void TestSkins::switchRestylesOpenWindows_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPx"); // 0: the platform's own font
    QTest::addColumn<bool>("darkBackground");

    QTest::newRow("0") << 0 << QStringLiteral("界面风格-绿色大字体") << 16 << false;
    // With a font size of 0 the test takes its other branch, so the dark flag in this row is not
    // read.
    QTest::newRow("1") << 1 << QStringLiteral("界面风格-系统外观") << 0 << false;
    QTest::newRow("2") << 2 << QStringLiteral("界面风格-暗灰") << 14 << true;
    QTest::newRow("3") << 3 << QStringLiteral("界面风格-黑色大字体") << 16 << true;
    QTest::newRow("4") << 4 << QStringLiteral("界面风格-黑色小字体") << 12 << true;
    QTest::newRow("5") << 5 << QStringLiteral("界面风格-白色") << 14 << false;
}

void TestSkins::switchRestylesOpenWindows()
{
    QFETCH(int, skin);
    QFETCH(QString, caption);
    QFETCH(int, fontPx);
    QFETCH(bool, darkBackground);

    TStyleDataModule style;
    QCOMPARE(TStyleDataModule::SkinCaption(skin), caption);
    QWidget window; // open before the switch
    auto *edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Creating the module has already set skin 0, so choosing it directly would not prove a
    // switch. Skin 2 starts from 4 and the others from 2.
    style.QieHuanPiFu(skin == 2 ? 4 : 2); // start from another skin
    style.QieHuanPiFu(skin);
    QCOMPARE(style.StyleBook_Main, TStyleDataModule::SkinStyleSheet(skin));
    QCOMPARE(qApp->styleSheet(), style.StyleBook_Main);
    // Qt may put off applying a style sheet to a widget. Polishing now makes the font and palette
    // below those of the new skin.
    edit->ensurePolished();
    window.ensurePolished();
    if (fontPx > 0) {
        QCOMPARE(edit->font().pixelSize(), fontPx);
        const QColor back = window.palette().color(window.backgroundRole());
        // Lightness runs from 0 to 255, so below 128 is the darker half.
        QCOMPARE(back.lightness() < 128, darkBackground);
    } else {
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(edit->font(), QApplication::font(edit));
    }
}

void TestSkins::unknownNumberChangesNothing()
{
    TStyleDataModule style;
    style.QieHuanPiFu(3);
    const QString before = qApp->styleSheet();
    // 6 is the first number after the last skin, 9 lies further out and -1 below the range.
    for (int n : {9, -1, 6}) {
        style.QieHuanPiFu(n);
        QCOMPARE(qApp->styleSheet(), before);
        QCOMPARE(style.StyleBook_Main, style.StyleBook_Main_MetroBlack);
    }
}

void TestSkins::skinNumberFromSetting34()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(TStyleDataModule::SkinSetting(nullptr), 0);
    {
        // The inner block ends this object's life before a second one opens the same folder, so
        // the value read there must come from what was saved.
        TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
        QCOMPARE(TStyleDataModule::SkinSetting(&ini), 0); // absent = 0
        ini.WriteParamEntryInteger(TStyleDataModule::SkinSettingKey, 1);
    }
    // the choice survives a restart
    TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
    QCOMPARE(TStyleDataModule::SkinSetting(&ini), 1);
    TStyleDataModule style;
    style.QieHuanPiFu(TStyleDataModule::SkinSetting(&ini));
    // An empty sheet shows that skin 1 took effect, because the module started with the green one.
    QVERIFY(qApp->styleSheet().isEmpty());
    ini.WriteParamEntryInteger(TStyleDataModule::SkinSettingKey, 9);
    // 9 is no skin, so the current skin 1 stays and the green one does not come back.
    style.QieHuanPiFu(TStyleDataModule::SkinSetting(&ini));
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestSkins::defaultPortraits()
{
    TStyleDataModule style;
    QCOMPARE(style.m_ImageList_Person.size(), 2);
    for (const QPixmap &p : style.m_ImageList_Person)
        QCOMPARE(p.size(), QSize(64, 64));
    QVERIFY(style.m_ImageList_Person.at(0).toImage() != style.m_ImageList_Person.at(1).toImage());
    // Picture 0 is for 男, also with spaces around it. Picture 1 is for 女 and for an empty text.
    QCOMPARE(style.DefaultPortrait(QStringLiteral(" 男 ")).toImage(), style.m_ImageList_Person.at(0).toImage());
    QCOMPARE(style.DefaultPortrait(QStringLiteral("女")).toImage(), style.m_ImageList_Person.at(1).toImage());
    QCOMPARE(style.DefaultPortrait(QString()).toImage(), style.m_ImageList_Person.at(1).toImage());
}

void TestSkins::everySkinIsReadable_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("surface");
    QList<QString> names = surfaces().keys();
    // QHash has no fixed order, so sorting keeps the rows in the same order from run to run.
    std::sort(names.begin(), names.end());
    for (int skin = 0; skin < TStyleDataModule::SkinCount; ++skin)
        for (const QString &name : names)
            QTest::addRow("%s, %s", qPrintable(TStyleDataModule::SkinCaption(skin)), qPrintable(name)) << skin << name;
}

// Text against its background, as drawn, for every skin: at least 4.5:1 for text; the frame
// of an unchecked check box or radio button and the arrows of spin and list boxes (marks, not
// text) at least 3:1.
void TestSkins::everySkinIsReadable()
{
    QFETCH(int, skin);
    QFETCH(QString, surface);
    TStyleDataModule style;
    // The skin is set before the window exists, so the widgets are created under it. The module is
    // declared before the window and therefore outlives it.
    style.QieHuanPiFu(skin);
    QMainWindow host;
    host.resize(400, 240);
    // The name comes from the keys of the same table. An unknown one would give an empty function,
    // and calling that throws.
    const auto [shot, area] = surfaces().value(surface)(host);
    QVERIFY(!shot.isNull() && area.isValid());
    const TInk t = inkIn(shot, area);
    // the platform's own check boxes (skin 1) are drawn by Qt's style, a light frame on a white box;
    // an arrow is a mark, not text
    const bool mark = surface.startsWith(QLatin1String("unchecked")) || surface.startsWith(QLatin1String("arrow"));
    // Three limits: text needs 4.5 in every skin, marks need 3.0, and the unchecked boxes of skin
    // 1 need 1.5. The arrows of skin 1 still need 3.0.
    const double need = !mark ? 4.5 : skin == 1 && surface.startsWith(QLatin1String("unchecked")) ? 1.5 : 3.0;
    QVERIFY2(t.ratio >= need, qPrintable(QStringLiteral("ink %1 on %2: %3:1")
                                             .arg(QColor(t.ink).name(), QColor(t.background).name())
                                             .arg(t.ratio, 0, 'f', 2)));
}

QTEST_MAIN(TestSkins)
#include "tst_skins.moc"
