// The reprint and template-designer commands of the stock query windows, one table over the
// windows that have them: each window's document menu prints the selected document again (read
// back from the printed PDF, the other document left out) and opens its template designer.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "printing/UFRDataModule.h"
#include "stock/UWuPinChuKuMingXiChaXunFrm.h"
#include "stock/UWuPinRuKuMingXiChaXunFrm.h"
#include "stock/UYaoPinYangHuDengJiChaXunFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {
// A query window as the test drives it: the window, its document-menu button, its list.
struct Shown {
    // Owns the window. The two raw pointers below point into it, so they are good only as long as
    // this Shown lives.
    std::unique_ptr<QWidget> window;
    QPushButton *menuButton = nullptr;
    TFilteredGrid *list = nullptr;
    QString key; // the list's column of the document number
};

// One value per query window. open() turns it into a window, and the data table carries it as a
// column.
enum class Kind { Receipts, Issues, Maintenance };
} // namespace
// Lets Kind be stored in a QVariant and so be a test data column. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestQueryReprint : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // Made in init() after openApp() and dropped in cleanup() before closeApp(), so it lives only
    // while the application is open.
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    // Runs `sql` with those of `all` it names.
    void execute(const QString &sql, const fb::Params &all)
    {
        // The insert statements share one parameter set but each names only some of it, so the
        // rest is left out here. For the G_KCYH_A1 insert only Y1 remains.
        fb::Params p;
        // The word boundary keeps a short name from matching the start of a longer one: ":N" is
        // not found in ":NAME".
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (QRegularExpression(QStringLiteral(":%1\\b").arg(it.key())).match(sql).hasMatch())
                p.insert(it.key(), it.value());
        dbExecute(sql, p);
    }
    Shown open(Kind kind)
    {
        // The day comes from dbNow(), as the rows in init() are dated with the database's
        // FUN_NOW(). The range from 30 days back to tomorrow then takes in both documents, which
        // are two days and one day old.
        const QDate today = dbNow().date();
        Shown s;
        switch (kind) {
        case Kind::Receipts: {
            auto *w = new TWuPinRuKuMingXiChaXunFrm(nullptr, usd);
            w->DateEdit1->setDate(today.addDays(-30));
            w->DateEdit2->setDate(today.addDays(1));
            // The window goes to its owner before the query button is clicked, and the list is
            // only pointed to, so the rows the click loads show through the same pointer.
            s = {std::unique_ptr<QWidget>(w), w->Button_GuanHu, &w->m_list, QStringLiteral("RUKUDANJUHAO")};
            QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
            break;
        }
        case Kind::Issues: {
            auto *w = new TWuPinChuKuMingXiChaXunFrm(nullptr, usd);
            w->DateEdit_Dt1->setDate(today.addDays(-30));
            w->DateEdit_Dt2->setDate(today.addDays(1));
            s = {std::unique_ptr<QWidget>(w), w->Button_DanJuGuanHu, &w->m_list, QStringLiteral("CHUKUDANJUHAO")};
            QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
            break;
        }
        case Kind::Maintenance: {
            auto *w = new TYaoPinYangHuDengJiChaXunFrm(nullptr, usd);
            w->DateEdit_1->setDate(today.addDays(-30));
            w->DateEdit_2->setDate(today.addDays(1));
            s = {std::unique_ptr<QWidget>(w), w->Button_GuanHu, &w->m_list, QStringLiteral("YANGHUDANJUHAO")};
            QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
            break;
        }
        }
        // The unique_ptr deletes the window. Were it also deleted on close, it would be destroyed
        // twice.
        s.window->setAttribute(Qt::WA_DeleteOnClose, false);
        s.window->show();
        return s;
    }
    // Presses the menu button and chooses `item` of the menu it opens.
    static void menu(const Shown &s, const QString &item)
    {
        // The answer is set up before the click, because a menu run with exec would hold up
        // mouseClick() until something chooses an item.
        testsupport::DialogAnswer<QMenu> answer([&](QMenu *m) {
            for (QAction *a : m->actions())
                if (a->text() == item) {
                    QVERIFY2(a->isEnabled(), qPrintable(item));
                    m->setActiveAction(a);
                    QTest::keyClick(m, Qt::Key_Return); // as a click: also ends a menu run with exec
                    return;
                }
            // Reached only when no action has exactly this text, since a match returns from inside
            // the loop.
            QFAIL(qPrintable(QStringLiteral("no menu item \"%1\"").arg(item)));
        });
        QTest::mouseClick(s.menuButton, Qt::LeftButton);
        QVERIFY(answer.wait());
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator(); // the template chooser and designer
    }
    void init()
    {
        openApp();
        fr = std::make_unique<TFRDataModule>();
        // The capture outlives the single data row, and the test counts exactly one print and one
        // design, so the counts have to start from nothing each time.
        capture.clear();
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        // Supplier 7 is the one both receipt headers below refer to.
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
        // two documents of each kind, 阿莫西林 in the older one, 甘草片 in the newer one
        const QList<QPair<int, QString>> items{{1, QStringLiteral("阿莫西林")}, {2, QStringLiteral("甘草片")}};
        for (const auto &[n, mc] : items) {
            // All numbers derive from n, so they never collide between the two documents. For n =
            // 2 the receipt is 902, the issue 802 and the maintenance record 702, the numbers the
            // data table asks for.
            const fb::Params p{{"N", n}, {"MC", mc}, {"R1", 900 + n}, {"R2", 5000 + n}, {"C1", 800 + n},
                               {"C2", 8000 + n}, {"Y1", 700 + n}, {"Y2", 7000 + n}};
            // n = 1 gives -2 days and n = 2 gives -1 day, so the second document is the newer.
            // This is an SQL expression, so it is put into the statement text and not passed as a
            // parameter.
            const QString ago = QStringLiteral("DATEADD(%1 DAY TO FUN_NOW())").arg(n - 3);
            execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, KCSL) VALUES (:N, '西药', :MC, '盒', 10)", p);
            execute(QString::fromUtf8("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                        "DENGJISHIJIAN) VALUES (:R1, 1, %1, 7, '普通进货入库', FUN_NOW())").arg(ago), p);
            execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                        "SJ, CHANPINPIHAO) VALUES (:R2, :R1, :N, :MC, '盒', 10, 8, 3, 6, 'P1')",
                        p);
            execute(QString::fromUtf8("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CAOZUOYUANSN, HUAJIASHIJIAN, CHUKUDANLEIXING, XM) "
                        "VALUES (:C1, 1, %1, '前台划价销售', '李四')").arg(ago), p);
            // RUKU_MINGXIJILUSN takes the same :R2 as the receipt line inserted above, which ties
            // the issue line to it.
            execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, DW, SL, JJ, SJ, RUKU_MINGXIJILUSN) "
                        "VALUES (:C2, :C1, :N, :MC, '盒', 2, 3, 6, :R2)",
                        p);
            execute(QString::fromUtf8("INSERT INTO G_KCYH_A1 (YANGHUDANJUHAO, CAOZUOYUANSN, YANGHUSHIJIAN) "
                        "VALUES (:Y1, 1, %1)").arg(ago), p);
            execute("INSERT INTO G_KCYH_A2 (MINGXIJILUHAO, YANGHUDANJUHAO, MLSN, MC, DW, CUNFANGWEIZHI, YANGHUJIELUN) "
                        "VALUES (:Y2, :Y1, :N, :MC, '盒', '货架一', '合格')",
                        p);
        }
    }
    void cleanup()
    {
        // Taken down in the reverse of the order in init().
        fr.reset();
        closeApp();
    }

    void reprintAndDesign_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("document");
        QTest::addColumn<QString>("reprint");
        QTest::addColumn<QString>("design");
        // Each row names the newer document, n = 2. The menu texts must match the window's actions
        // to the letter, because menu() compares them whole.
        QTest::newRow("receipts") << Kind::Receipts << qint64(902) << "重新打印进货入库单" << "设计我的入库单打印样式模板";
        QTest::newRow("issues") << Kind::Issues << qint64(802) << "重新打印当前出库单" << "设计我的出库单打印样式模板";
        QTest::newRow("maintenance") << Kind::Maintenance << qint64(702) << "重打养护登记表"
                                     << "设计养护登记表打印样式模板";
    }
    void reprintAndDesign()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, document);
        QFETCH(QString, reprint);
        QFETCH(QString, design);
        // Created before the window, so that a message box raised while opening or querying is
        // counted too.
        TMessageBoxRecorder boxes;
        const Shown s = open(kind);
        // Both documents have to be listed; otherwise the later check that the other one is not
        // printed would prove nothing.
        QCOMPARE(s.list->model->rowCount(), 2);
        // Moves the list to the wanted document, which is the one the menu command then has to
        // print.
        QVERIFY(s.list->locate(s.key, QVariant(document)));
        menu(s, reprint);
        QCOMPARE(capture.printed.size(), 1);
        const QString text = testsupport::pdfText(capture.printed.last());
        QVERIFY2(text.contains(QStringLiteral("甘草片")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("阿莫西林")), qPrintable(text));
        menu(s, design);
        QCOMPARE(capture.designed, 1);
        QCOMPARE(capture.printed.size(), 1); // designing prints nothing
        // On failure the texts of the boxes that came up are shown, joined by bars.
        QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestQueryReprint)
#include "tst_query_reprint.moc"
