// The thumbnail strip and the open-windows menu of the main window.
#include "app/USuoLueTuStrip.h"
#include "core/UGloMessage.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QtTest>

namespace {
// Stands in for a real program window: the title is what a card's caption is compared with, and
// the fixed 300x200 size gives the strip something to picture although most tests never show the
// window.
class TWindow : public GLO_ChuangKou_DuoKaiChuangKou {
public:
    explicit TWindow(const QString &caption)
    {
        setWindowTitle(caption);
        resize(300, 200);
    }
};
} // namespace

class TestThumbnails : public QObject {
    Q_OBJECT
private slots:
    void cardsFollowTheirWindows()
    {
        TSuoLueTuStrip strip;
        auto *a = new TWindow(QStringLiteral("门诊就诊-张三"));
        auto *b = new TWindow(QStringLiteral("门诊就诊-李四"));
        strip.HandleMessage(1, a, true);
        strip.HandleMessage(1, b, true);
        QCOMPARE(strip.Entries().size(), 2);
        QCOMPARE(strip.Entries()[1].m_Caption, QStringLiteral("门诊就诊-李四"));
        // Neither window has been shown, yet adding a card must already give it a picture.
        QVERIFY(!strip.Entries()[0].m_Bitmap.isNull());

        // code 2 refreshes in place; a window without a card is not added
        a->setWindowTitle(QStringLiteral("门诊就诊-王五"));
        strip.HandleMessage(2, a, true);
        QCOMPARE(strip.Entries()[0].m_Caption, QStringLiteral("门诊就诊-王五"));
        TWindow c(QStringLiteral("其他"));
        strip.HandleMessage(2, &c, true);
        QCOMPARE(strip.Entries().size(), 2);

        // closing removes exactly its card
        strip.HandleMessage(3, a, true);
        QCOMPARE(strip.Entries().size(), 1);
        // With the first card gone, the second moves from index 1 to index 0.
        QCOMPARE(strip.Entries()[0].m_Form.data(), b);
        delete a;
        delete b;
        QCOMPARE(strip.Entries().size(), 1); // the entry's window pointer clears itself
        strip.SuoLueTuXianShiClick(0);      // and a click on it does nothing
        // Index 7 lies past the single remaining entry; this click must be harmless too.
        strip.SuoLueTuXianShiClick(7);
    }

    void hiddenStripOnlyDropsClosingWindows()
    {
        TSuoLueTuStrip strip;
        TWindow a(QStringLiteral("甲"));
        strip.HandleMessage(1, &a, true);
        TWindow b(QStringLiteral("乙"));
        strip.HandleMessage(1, &b, false); // hidden: not added
        QCOMPARE(strip.Entries().size(), 1);
        strip.HandleMessage(3, &a, false); // hidden: still removed
        QCOMPARE(strip.Entries().size(), 0);
    }

    void positions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bottom") << 0 << true;
        QTest::newRow("left") << 1 << true;
        QTest::newRow("right") << 2 << true;
        QTest::newRow("other") << 5 << false;
    }
    void positions()
    {
        QFETCH(int, position);
        QFETCH(bool, accepted);
        TSuoLueTuStrip strip;
        // Starting from 1 makes a refusal visible: for the row "other", 5 is turned down and the
        // position must still read 1, so the width check below applies.
        strip.SetPosition(1);
        QCOMPARE(strip.SetPosition(position), accepted);
        const int now = accepted ? position : 1;
        QCOMPARE(strip.Position(), now);
        if (now == 0)
            QCOMPARE(strip.maximumHeight(), TSuoLueTuStrip::CellHeight + 8);
        else
            QVERIFY(strip.maximumWidth() >= 2 * TSuoLueTuStrip::CellWidth); // two cells wide, vertical
    }

    void closeButtonClosesTheWindow()
    {
        TSuoLueTuStrip strip;
        // On the heap because closing is expected to delete the window; a local one would be
        // destroyed twice.
        auto *w = new TWindow(QStringLiteral("划价收费"));
        w->show();
        QPointer<TWindow> alive(w);
        strip.HandleMessage(1, w, true);
        // Reports the closing with code 3 once the window is destroyed. Passing the strip as
        // context ends the connection if the strip goes first.
        QObject::connect(w, &QObject::destroyed, &strip, [&strip, w] { strip.HandleMessage(3, w, true); });
        strip.SuoLueTuGuanBiClick(0);
        // No event loop runs here, so a deletion put off with deleteLater is carried out by hand;
        // the lambda above runs within this call, before the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(strip.Entries().size(), 0);
    }
};

// Widgets need a QApplication, which this macro creates and the guiless variant does not.
QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
