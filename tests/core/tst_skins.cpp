#include "core/UIniCfgDataModule.h"
#include "core/UStyleDataModule.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestSkins : public QObject {
    Q_OBJECT
private slots:
    void startsGreenAndSheetsAreCompiledIn();
    void switchRestylesOpenWindows_data();
    void switchRestylesOpenWindows();
    void unknownNumberChangesNothing();
    void skinNumberFromSetting34();
    void defaultPortraits();
};

void TestSkins::startsGreenAndSheetsAreCompiledIn()
{
    TStyleDataModule style;
    QCOMPARE(StyleDataModule(), &style);
    QVERIFY(!style.StyleBook_Main_MetroGreen.isEmpty());
    QCOMPARE(style.StyleBook_Main, style.StyleBook_Main_MetroGreen);
    QCOMPARE(qApp->styleSheet(), style.StyleBook_Main_MetroGreen);

    // five sheets of their own (skin 1 has none); the skins differ as their captions say
    QSet<QString> distinct;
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

    style.QieHuanPiFu(skin == 2 ? 4 : 2); // start from another skin
    style.QieHuanPiFu(skin);
    QCOMPARE(style.StyleBook_Main, TStyleDataModule::SkinStyleSheet(skin));
    QCOMPARE(qApp->styleSheet(), style.StyleBook_Main);
    edit->ensurePolished();
    window.ensurePolished();
    if (fontPx > 0) {
        QCOMPARE(edit->font().pixelSize(), fontPx);
        const QColor back = window.palette().color(window.backgroundRole());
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
        TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
        QCOMPARE(TStyleDataModule::SkinSetting(&ini), 0); // absent = 0
        ini.WriteParamEntryInteger(TStyleDataModule::SkinSettingKey, 1);
    }
    // the choice survives a restart
    TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
    QCOMPARE(TStyleDataModule::SkinSetting(&ini), 1);
    TStyleDataModule style;
    style.QieHuanPiFu(TStyleDataModule::SkinSetting(&ini));
    QVERIFY(qApp->styleSheet().isEmpty());
    ini.WriteParamEntryInteger(TStyleDataModule::SkinSettingKey, 9);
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
    QCOMPARE(style.DefaultPortrait(QStringLiteral(" 男 ")).toImage(), style.m_ImageList_Person.at(0).toImage());
    QCOMPARE(style.DefaultPortrait(QStringLiteral("女")).toImage(), style.m_ImageList_Person.at(1).toImage());
    QCOMPARE(style.DefaultPortrait(QString()).toImage(), style.m_ImageList_Person.at(1).toImage());
}

QTEST_MAIN(TestSkins)
#include "tst_skins.moc"
