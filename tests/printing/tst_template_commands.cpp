// The template window's import and export pressed as the administrator does: "导入模板" with
// its file dialog and name box under the right to manage templates, and the grid menu's export
// with its save dialog; the stored template and the written file read back.
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/SignedIn.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Compared byte for byte after import and export, so neither may reformat the template.
static const QByteArray kDoc = "<report><band type=\"summary\" height=\"5\"/></report>";

class TestTemplateCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    QTemporaryDir dir;

    // QFileDialog declares accept() as protected, hence the call through QDialog. The function is
    // virtual, so the file dialog's own version still runs.
    static void answerFile(QFileDialog *d, const QString &path)
    {
        d->selectFile(path);
        static_cast<QDialog *>(d)->accept(); // QFileDialog::accept checks the chosen name
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        // Empties the template table, so the row counts of 0 and 1 below depend on nothing but the
        // test itself.
        dm->Execute("DELETE FROM G_AC02");
    }
    void cleanup()
    {
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void importUnderTheTemplateRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    // In both cases the file is chosen and the name is asked for once; the right decides whether
    // the template is stored. A refusal must leave the table and the grid empty and show the
    // warning for this right.
    void importUnderTheTemplateRight()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        const TmyUserSecurityData usd = granted ? testsupport::signedInWithRights(1, {Right::PrintTemplates})
                                                : testsupport::signedInWithRights(1, {});
        const QString file = dir.filePath(QStringLiteral("新处方.fr3"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kDoc);
        }
        TDaYinMuBanGuanLiFrm w(nullptr, &usd);
        w.show();
        w.ComboBox_FenLei->setCurrentText(QStringLiteral("处方单"));
        // Queued before the click, because the name is asked for while the click is being handled.
        // The blanks around the name must not reach the table, where 大字处方 is expected.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 大字处方 ")));
        {
            // Must exist before the click, since the file dialog opens during it.
            testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) { answerFile(d, file); });
            QTest::mouseClick(w.Button_DaYin, Qt::LeftButton);
            QVERIFY(dialog.answered());
        }
        // the name box offers the file's name
        QCOMPARE(boxes.inputs.size(), 1);
        // The proposed name is the file name without its folder and without .fr3.
        QCOMPARE(boxes.inputs.first().inivalue.asString(), QStringLiteral("新处方"));
        const fb::DataSet rows = dm->Query("SELECT MUBANMINGCHENG, MUBANFENLEI, MUBANNEIRONG FROM G_AC02");
        if (!granted) {
            QCOMPARE(rows.rowCount(), 0);
            QVERIFY2(boxes.lastText().contains(usd.NoPermitWarning(Right::PrintTemplates)),
                     qPrintable(boxes.texts().join(QLatin1Char('|'))));
            QCOMPARE(w.StringGrid_NeiRong->rowCount(), 0);
            return;
        }
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("大字处方"));
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("处方单"));
        QCOMPARE(rows.value(0, 2).toByteArray(), kDoc);
        QCOMPARE(boxes.lastText(), QStringLiteral("打印样式模板成功导入,下次打印可以选择使用!"));
        QCOMPARE(w.StringGrid_NeiRong->rowCount(), 1);
    }

    // The grid menu's "导出当前样式模板到磁盘文件": the save dialog proposes the template's name
    // and the file holds the stored template.
    void exportFromTheGridMenu()
    {
        TMessageBoxRecorder boxes;
        const TmyUserSecurityData usd = testsupport::withEveryRight();
        // The result must be above zero before the window is built, otherwise there would be no
        // row to export.
        QVERIFY(dm->DaYinMuBan_ZengJia(usd, QStringLiteral("甲"), QStringLiteral("出库单"), QString(), kDoc, false, false) > 0);
        TDaYinMuBanGuanLiFrm w(nullptr, &usd);
        w.resize(980, 600);
        w.show();
        w.ComboBox_FenLei->setCurrentText(QStringLiteral("出库单"));
        QCOMPARE(w.StringGrid_NeiRong->rowCount(), 1);
        w.SetCurrentRow(0);
        // Given without a suffix; the file is read back below as 导出.fr3, so the export has to add
        // it.
        const QString target = dir.filePath(QStringLiteral("导出"));
        QString proposed;
        // Both answers are set up before the menu is asked for: the menu item opens the save
        // dialog. The proposed name is noted before answerFile() replaces it with the target.
        testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            answerFile(d, target);
        });
        testsupport::DialogAnswer<QMenu> menu([](QMenu *m) {
            for (QAction *a : m->actions())
                if (a->text() == QStringLiteral("导出当前样式模板到磁盘文件")) {
                    // Makes the item current and presses Return, so the menu triggers it the way a
                    // user would from the keyboard.
                    m->setActiveAction(a);
                    QTest::keyClick(m, Qt::Key_Return);
                    return;
                }
            QFAIL("no export item");
        });
        QWidget *viewport = w.StringGrid_NeiRong->viewport();
        // The position is in the viewport's coordinates, so the event goes to the viewport and not
        // to the table, with the matching global position alongside.
        const QPoint at = w.StringGrid_NeiRong->visualItemRect(w.StringGrid_NeiRong->item(0, 3)).center();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &ev);
        QVERIFY(menu.wait());
        QVERIFY(dialog.wait());
        // Compares the end only, because the dialog returns the name with its folder in front.
        QVERIFY2(proposed.endsWith(QStringLiteral("甲")), qPrintable(proposed));
        QFile f(target + QStringLiteral(".fr3"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kDoc);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestTemplateCommands)
#include "tst_template_commands.moc"
