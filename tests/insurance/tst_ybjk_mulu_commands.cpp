// The catalogue download window's commands pressed against the stand-in platform: opened under
// its right, a catalogue continued and then downloaded anew, the dictionary downloaded whole
// and by the outpatient types, a copied consumables file chosen and imported, the dictionary
// exported to the file the user names.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "data/fb/DataSetModel.h"
#include "insurance/UYiBaoMuLu.h"
#include "insurance/UYiBaoMuLuXiaZai.h"
#include "insurance/UYiBaoMuLuXiaZaiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Records what the window asks the desktop to open.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by its name and passes a QUrl, so this has to stay a slot
    // with that one parameter.
    void open(const QUrl &u) { urls << u; }
};

// Presses the real buttons of the download window and judges the outcome from the message boxes,
// the shown rows, the database and the requests the fake gateway recorded. Each test function gets
// its own windows from init() and cleanup(); `dir` is shared by the whole class and holds the
// files that are imported and exported.
class TestYbjkMuLuCommands : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    QTemporaryDir dir;

    // One line per code, its fields told apart by `variant`; versions count from 1.
    static QStringList catalogueLines(const TYiBaoMuLu &m, const QStringList &codes, const QString &variant)
    {
        QStringList out;
        int v = 0;
        for (const QString &c : codes) {
            // Positions count from 1 as in the catalogue description. Code Z1 with variant "旧"
            // gives "Z1旧2" in field 2 unless that position holds the code or the version, so one
            // search text tells which edition of a row was kept.
            QStringList f;
            for (int p = 1; p <= m.minFields; ++p)
                f << (p == m.keyPos ? c : p == m.versionPos ? QString::number(++v) : c + variant + QString::number(p));
            out << f.join(u'\t');
        }
        return out;
    }
    // The shown rows of a tab, each as its fields joined.
    static QStringList shownRows(TYiBaoMuLuXiaZaiFrm::Tab &t)
    {
        QStringList rows;
        // Reads the model's data set and not the filtered view, so a search text in the tab would
        // not narrow the result.
        const fb::DataSet &ds = t.model->dataSet();
        for (int r = 0; r < ds.rowCount(); ++r) {
            QStringList f;
            for (int c = 0; c < ds.fieldCount(); ++c)
                f << ds.value(r, c).toString();
            rows << f.join(u'|');
        }
        return rows;
    }
    // A substring test over the joined rows, so it does not matter which column carries the text.
    static bool anyContains(const QStringList &rows, const QString &text)
    {
        for (const QString &r : rows)
            if (r.contains(text))
                return true;
        return false;
    }
    // Triggers the action as a user would, then fetches the window by the action's name. The
    // result is null when the window is of another class, so callers check it before use.
    TYiBaoMuLuXiaZaiFrm *open()
    {
        main->Action("Action_YiBaoMuLuXiaZaiGuanHu")->trigger();
        return qobject_cast<TYiBaoMuLuXiaZaiFrm *>(main->OpenWindow("Action_YiBaoMuLuXiaZaiGuanHu"));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void openedUnderItsRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void openedUnderItsRight()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData &usd = UserSecurityData();
        // The rights check is switched on first; the single right is then granted or withheld, so
        // both data rows run under the same rule and differ only in that flag.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.RightsList[Right::InsuranceCatalogueDownload].SHIFOUSHOUQUAN = granted;
        main->Action("Action_YiBaoMuLuXiaZaiGuanHu")->trigger();
        // The windows are counted among the main window's children instead of being fetched
        // through open(), because a refusal has to leave none at all.
        const auto windows = main->findChildren<TYiBaoMuLuXiaZaiFrm *>();
        QCOMPARE(windows.size(), granted ? 1 : 0);
        if (!granted)
            QCOMPARE(boxes.lastText(), usd.NoPermitWarning(Right::InsuranceCatalogueDownload));
        QVERIFY(gw->journal().isEmpty()); // opening downloads nothing
    }

    // "接续下载目录" asks only for versions after the last one kept; "重新开始下载" asks from the
    // start, so rows the platform changed under old versions arrive too.
    void continueAndDownloadAnew()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuXiaZaiFrm> w = open();
        QVERIFY(w);
        const TYiBaoMuLu &m = *YiBaoMuLu("1302");
        // The versions run 1, 2, 3 in the order of the codes, so after this download the last one
        // kept is 3.
        gw->setCatalogue("1302", catalogueLines(m, {"Z1", "Z2", "Z3"}, QStringLiteral("旧")), m.versionPos, 2);
        auto &t = w->tab("1302");
        w->TabControl1->setCurrentWidget(t.page);
        QTest::mouseClick(t.Button_XiaZai, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("本目录全部成功下载完成！"));
        QCOMPARE(t.Edit_Count->text(), QStringLiteral("共 3 条"));

        // the platform renames Z1 under its old version and adds Z4
        gw->setCatalogue("1302", catalogueLines(m, {"Z1", "Z2", "Z3", "Z4"}, QStringLiteral("新")), m.versionPos, 2);
        QTest::mouseClick(t.Button_XiaZai, Qt::LeftButton);
        QCOMPARE(t.Edit_Count->text(), QStringLiteral("共 4 条"));
        // The old text of Z1 proves that the changed row was not fetched again, while Z4 proves
        // that the new one was.
        QVERIFY(anyContains(shownRows(t), QStringLiteral("Z1旧")));
        QVERIFY(anyContains(shownRows(t), QStringLiteral("Z4新")));

        // Without this, the completion text of the previous download could satisfy the next check,
        // since the two messages are the same.
        boxes.clear();
        QTest::mouseClick(t.Button_ChongXinXiaZai, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("本目录全部成功下载完成！"));
        QCOMPARE(t.Edit_Count->text(), QStringLiteral("共 4 条"));
        // Four rows in the table itself: the second full pass replaced the kept rows and did not
        // add to them.
        QCOMPARE(dbQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m.table)).value(0, 0).toInt(), 4);
        QVERIFY(!anyContains(shownRows(t), QStringLiteral("Z1旧")));
        QVERIFY(anyContains(shownRows(t), QStringLiteral("Z1新")));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    // "下载全部字典" asks once for every type; "下载门诊字典" asks type by type; both keep what came.
    void dictionaryDownloads()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuXiaZaiFrm> w = open();
        QVERIFY(w);
        // The types arrive in lower case, but the queries below look for PSN_TYPE and GEND, so the
        // test also covers that types are stored in upper case.
        gw->setDictionary({{"gend", "1", "男", "1"}, {"gend", "2", "女", "2"}, {"psn_type", "11", "在职", "1"}});
        auto &d = w->tab("1901");
        QCOMPARE(d.Edit_ZuiJinXiaZaiShiJian->text(), QStringLiteral("未下载"));
        QTest::mouseClick(w->Button_XiaZai_1901_QuanBu, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{"字典表下载完毕！"});
        // One request with an empty type stands for the whole dictionary; a second request would
        // make the list longer and fail.
        QCOMPARE(gw->dictionaryTypesAsked(), QStringList{QString()});
        QCOMPARE(d.Edit_Count->text(), QStringLiteral("共 3 条"));
        // The text depends on the moment of the download, so the test asks only that it no longer
        // says that nothing was downloaded.
        QVERIFY(d.Edit_ZuiJinXiaZaiShiJian->text() != QStringLiteral("未下载"));
        QCOMPARE(dbQuery("SELECT F_LABEL FROM G_BA01_B1901 WHERE F_TYPE = 'PSN_TYPE' AND F_VALUE = '11'").value(0, 0).toString(),
                 QStringLiteral("在职"));

        boxes.clear();
        // The labels differ from those of the first download, so finding "女性" later proves that
        // the stored entry was updated.
        gw->setDictionary({{"gend", "1", "男性", "1"}, {"gend", "2", "女性", "2"}});
        QTest::mouseClick(w->Button_XiaZai_1901_BuFen, Qt::LeftButton);
        // The gateway's list goes on growing through the test. Its first entry is the empty type
        // of the whole download, and mid(1) leaves the requests of this one, which must match the
        // outpatient types in content and order.
        QCOMPARE(gw->dictionaryTypesAsked().mid(1), TYiBaoMuLuXiaZai::MenZhenZiDianLeiXing());
        QCOMPARE(boxes.lastText(), QStringLiteral("字典表下载完毕！"));
        QCOMPARE(dbQuery("SELECT F_LABEL FROM G_BA01_B1901 WHERE F_TYPE = 'GEND' AND F_VALUE = '2'").value(0, 0).toString(),
                 QStringLiteral("女性"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    // "导入医保拷贝文件" and "导出字典到Txt" through their file dialogs.
    void importAndExportThroughTheirDialogs()
    {
        TMessageBoxRecorder boxes;
        // The row goes in before the window opens, as the export at the end of the test expects
        // exactly this entry.
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (1, 'GEND', '1', '男', 1, '1')");
        QPointer<TYiBaoMuLuXiaZaiFrm> w = open();
        QVERIFY(w);
        const TYiBaoMuLu &h = *YiBaoMuLu("1306");
        const QString copied = dir.filePath(QStringLiteral("haocai.txt"));
        {
            // The inner block closes the file when it ends, so its content is on disk before the
            // import reads it.
            QFile f(copied);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The lines are joined without a final line end, so the last one, C2, must be read
            // although nothing terminates it.
            f.write(catalogueLines(h, {"C1", "C2"}, QStringLiteral("耗材")).join("\n").toUtf8());
        }
        w->TabControl1->setCurrentWidget(w->tab("1306").page);
        {
            // The answer is prepared before the click, because the click does not return while the
            // file dialog is open. The lambda picks the file and accepts from inside that wait.
            testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) {
                d->selectFile(copied);
                // QFileDialog makes its accept() protected, so the call goes through QDialog,
                // where it is public; being virtual, it still runs the file dialog's version.
                static_cast<QDialog *>(d)->accept(); // QFileDialog::accept checks the chosen name
            });
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            // Without this check, a click that opened no dialog would only show up later as a
            // puzzling difference in the message texts.
            QVERIFY(dialog.answered());
        }
        QCOMPARE(boxes.texts(), QStringList{"耗材目录导入完成！"});
        QCOMPARE(dbQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(h.table)).value(0, 0).toInt(), 2);
        QCOMPARE(w->tab("1306").Edit_Count->text(), QStringLiteral("共 2 条"));

        w->TabControl1->setCurrentWidget(w->tab("1901").page);
        OpenedFiles opened;
        // The handler takes over file addresses, so the exported file is recorded here and no
        // program is started on the test machine. It is removed again as soon as the click is
        // done, while `opened` still exists.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        {
            testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) {
                d->selectFile(dir.filePath(QStringLiteral("zd")));
                static_cast<QDialog *>(d)->accept(); // QFileDialog::accept checks the chosen name
            });
            QTest::mouseClick(w->Button_1901_DaoChuText, Qt::LeftButton);
            QVERIFY(dialog.answered());
        }
        QDesktopServices::unsetUrlHandler("file");
        // value(0) gives an empty address when nothing was opened, so the next check fails with a
        // readable message where an index access would stop the program.
        const QString written = opened.urls.value(0).toLocalFile();
        // The name was chosen without a suffix and the written file may have gained one, so only
        // its start is compared and the real path is taken from the opened address.
        QVERIFY2(written.startsWith(dir.filePath(QStringLiteral("zd"))), qPrintable(written));
        QFile out(written);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The bytes are compared whole: the UTF-8 byte-order mark, fields parted by "|", and CR LF
        // after the entry.
        QCOMPARE(out.readAll(), QByteArray("\xEF\xBB\xBFGEND|1|男|1\r\n"));
    }
};

QTEST_MAIN(TestYbjkMuLuCommands)
#include "tst_ybjk_mulu_commands.moc"
