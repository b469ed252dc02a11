// The catalogue download window as its user meets it, against the stand-in gateway: opened
// from its action, a catalogue downloaded and searched, a copied consumables file imported,
// the dictionary searched and exported.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "data/fb/DataSetModel.h"
#include "insurance/UYiBaoMuLu.h"
#include "insurance/UYiBaoMuLuXiaZaiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Records what the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &u) { urls << u; }
};

// One long pass through the window, from opening to closing, in which each step builds on the
// state before it: the dictionary tab starts with the one row from init(), gains a second by hand
// and is exported last. Searches are judged by the row count of the tab's filtered `proxy`,
// downloads also by the count text and the requests sent.
class TestYbjkMuLuWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    QStringList catalogueLines(const TYiBaoMuLu &m, const QStringList &codes)
    {
        QStringList out;
        int v = 0;
        for (const QString &c : codes) {
            // Every field repeats the code and its own position, so Z3 has "Z3名称20" in field 20. A
            // search text can thus aim at one column of one row.
            QStringList f;
            for (int p = 1; p <= m.minFields; ++p)
                f << (p == m.keyPos ? c : p == m.versionPos ? QString::number(++v) : c + QStringLiteral("名称%1").arg(p));
            out << f.join(u'\t');
        }
        return out;
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        // Stored before the window opens, so the dictionary tab has one row although nothing was
        // ever downloaded.
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (1, 'GEND', '1', '男', 1, '1')");
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void downloadSearchImportExport()
    {
        TMessageBoxRecorder boxes;
        main->Action("Action_YiBaoMuLuXiaZaiGuanHu")->trigger();
        QPointer<TYiBaoMuLuXiaZaiFrm> w = qobject_cast<TYiBaoMuLuXiaZaiFrm *>(main->OpenWindow("Action_YiBaoMuLuXiaZaiGuanHu"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-目录下载管护"));
        QCOMPARE(w->TabControl1->count(), 16);
        QCOMPARE(w->TabControl1->tabText(0), QStringLiteral("医保字典表"));
        QCOMPARE(w->TabControl1->tabText(15), QStringLiteral("医疗服务项目（新）目录下载"));
        auto &d = w->tab("1901");
        // The row count and the download mark are independent: a stored entry does not make the
        // dictionary count as downloaded.
        QCOMPARE(d.Edit_ZuiJinXiaZaiShiJian->text(), QStringLiteral("未下载"));
        QCOMPARE(d.Edit_Count->text(), QStringLiteral("共 1 条"));
        // a lower-case type finds the stored upper-case one
        d.Edit_JianSuo->setText("gend");
        QCOMPARE(d.proxy->rowCount(), 1);
        // The added "|" is looked for as it stands and matches nothing, although the exported
        // lines use it between type and value.
        d.Edit_JianSuo->setText("GEND|");
        QCOMPARE(d.proxy->rowCount(), 0);
        d.Edit_JianSuo->clear();

        // a catalogue never downloaded, then downloaded
        const TYiBaoMuLu &m = *YiBaoMuLu("1302");
        // The three rows carry versions 1 to 3, so 3 is the last version reached.
        gw->setCatalogue("1302", catalogueLines(m, {"Z1", "Z2", "Z3"}), m.versionPos, 2);
        w->TabControl1->setCurrentIndex(2);
        auto &t = w->tab("1302");
        QCOMPARE(t.Edit_ZuiJinXiaZaiShiJian->text(), QStringLiteral("未下载"));
        QCOMPARE(t.Edit_Count->text(), QStringLiteral("共 0 条"));
        QCOMPARE(t.proxy->rowCount(), 0);
        QTest::mouseClick(t.Button_XiaZai, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("本目录全部成功下载完成！"));
        QCOMPARE(t.proxy->rowCount(), 3);
        QCOMPARE(t.Edit_Count->text(), QStringLiteral("共 3 条"));
        QCOMPARE(t.Edit_ZuiJinXiaZaiShiJian->text(), QStringLiteral("3")); // the version the last file was asked with
        // The heading is looked up by field name, so the check does not depend on where the column
        // stands in the grid.
        QCOMPARE(t.model->headerData(t.model->dataSet().fieldIndex("F002"), Qt::Horizontal).toString(),
                 QStringLiteral("单味药名称"));
        // search among the shown rows: by code, by a searched column, blanks, a quote
        QTest::keyClicks(t.Edit_JianSuo, "Z2");
        QCOMPARE(t.proxy->rowCount(), 1);
        t.Edit_JianSuo->setText("Z3名称20");
        QCOMPARE(t.proxy->rowCount(), 1);
        t.Edit_JianSuo->setText("Z3名称3"); // F003 is not searched
        QCOMPARE(t.proxy->rowCount(), 0);
        // Blanks alone count as no search, so all three rows come back.
        t.Edit_JianSuo->setText("   ");
        QCOMPARE(t.proxy->rowCount(), 3);
        // A quote must be treated as plain text: no row contains one, so none is shown.
        t.Edit_JianSuo->setText("'");
        QCOMPARE(t.proxy->rowCount(), 0);

        // a copied consumables file
        QTemporaryDir dir;
        const TYiBaoMuLu &h = *YiBaoMuLu("1306");
        QFile f(dir.filePath("haocai.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(catalogueLines(h, {"C1", "C2"}).join("\n").toUtf8());
        // Closed by hand, so the content is on disk before the window reads the file by its name.
        f.close();
        w->TabControl1->setCurrentWidget(w->tab("1306").page);
        QVERIFY(w->Button1->isVisible());
        boxes.clear();
        // Calls the import with the path directly, so no file dialog is involved.
        w->DaoRuKaoBeiWenJian(f.fileName());
        QCOMPARE(boxes.texts(), QStringList{"耗材目录导入完成！"});
        QCOMPARE(w->tab("1306").proxy->rowCount(), 2);
        QCOMPARE(w->tab("1306").Edit_Count->text(), QStringLiteral("共 2 条"));

        // the dictionary: a single entry, then the shown rows exported and opened as text
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("psn_type|11|在职")));
        QTest::mouseClick(w->Button_1901_DanGeLurRu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("导入单个  psn_type|11|在职  字典成功"));
        QCOMPARE(d.Edit_Count->text(), QStringLiteral("共 2 条"));
        // An entry made by hand records the signed-in user as its creator.
        QCOMPARE(dbQuery("SELECT F_CREATE_USER FROM G_BA01_B1901 WHERE F_TYPE = 'PSN_TYPE'").value(0, 0).toString(),
                 UserSecurityData().UserName);
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        // The dictionary now holds two entries. The search leaves only the new one in view, and
        // the exported bytes below must not contain the GEND row.
        d.Edit_JianSuo->setText("在职");
        // The path is passed without a suffix; the file checked next shows that ".TXT" is added.
        QVERIFY(w->DaoChuZiDian(dir.filePath("zd")));
        QDesktopServices::unsetUrlHandler("file");
        QFile out(dir.filePath("zd.TXT"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("\xEF\xBB\xBFPSN_TYPE|11|在职|1\r\n"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("zd.TXT"))});
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        w->close();
        // A closed window is deleted through a posted event, and no event loop runs here to
        // deliver it. Sending those events by hand lets the deletion happen now, after which the
        // QPointer must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

QTEST_MAIN(TestYbjkMuLuWindow)
#include "tst_ybjk_mulu_window.moc"
