// The catalogue pick list floats under its search box and stays inside its window wherever the
// box sits: near the right edge it moves left, near the bottom it is cut off, never pushed out.
#include "widgets/UCataloguePopup.h"

#include <QLineEdit>
#include <QtTest>

class TestCataloguePopup : public QObject {
    Q_OBJECT
private slots:
    void staysInsideTheWindow_data()
    {
        QTest::addColumn<QRect>("box");      // the search box in the window
        QTest::addColumn<int>("leftShift");  // how far left of the box the list starts when it can
        QTest::addColumn<QRect>("expected"); // the list's geometry
        // window 1200 x 700; lists up to 1000 wide and 420 tall
        QTest::newRow("left edge") << QRect(10, 40, 200, 24) << 0 << QRect(10, 66, 1000, 420);
        QTest::newRow("right edge moves left") << QRect(900, 40, 200, 24) << 0 << QRect(196, 66, 1000, 420);
        QTest::newRow("shifted left of the box") << QRect(400, 40, 200, 24) << 200 << QRect(196, 66, 1000, 420);
        QTest::newRow("shift stops at the left edge") << QRect(100, 40, 200, 24) << 200 << QRect(0, 66, 1000, 420);
        QTest::newRow("near the bottom cut off") << QRect(10, 500, 200, 24) << 0 << QRect(10, 526, 1000, 168);
    }
    void staysInsideTheWindow()
    {
        QFETCH(QRect, box);
        QFETCH(int, leftShift);
        QFETCH(QRect, expected);
        QWidget window;
        window.resize(1200, 700);
        auto *search = new QLineEdit(&window);
        search->setGeometry(box);
        auto *popup = new QWidget(&window);
        placeCataloguePopup(popup, search, &window, 1000, 420, leftShift);
        QCOMPARE(popup->geometry(), expected);
        QVERIFY(window.rect().contains(popup->geometry()));
    }

    void narrowWindowGivesTheWholeWidth()
    {
        QWidget window;
        window.resize(600, 400);
        auto *search = new QLineEdit(&window);
        search->setGeometry(450, 20, 120, 24);
        auto *popup = new QWidget(&window);
        placeCataloguePopup(popup, search, &window, 980, 300);
        QCOMPARE(popup->geometry(), QRect(4, 46, 592, 300));
    }
};

QTEST_MAIN(TestCataloguePopup)
#include "tst_catalogue_popup.moc"
