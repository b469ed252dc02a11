// The template management window: each command checked in the templates table.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// A minimal document that the importer accepts. Import and export are compared with it byte for
// byte, so a replacement must still pass as one of the program's own templates.
static const QByteArray kDoc = "<report><band type=\"summary\" height=\"5\"/></report>";
// Stores the fixture templates (operator 1).
static const TmyUserSecurityData kAuthor = [] {
    TmyUserSecurityData usd = testsupport::withEveryRight();
    usd.UserSN = 1;
    return usd;
}();

// Each command is called directly on the window, then judged by the row in G_AC02 and by the
// recorded message boxes. init() and cleanup() run around every data row as well as every plain
// test, so no case sees another's templates or boxes.
class TestTemplateWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd = testsupport::withEveryRight();
    std::unique_ptr<TMessageBoxRecorder> boxes;

    // A missing row gives an invalid QVariant, so asking for LIUSHUISN tells whether the template
    // still exists. The column name is joined into the SQL because an identifier cannot be bound;
    // the key is bound.
    QVariant col(qint64 id, const QString &column) // column: fixed texts of this test
    {
        const fb::DataSet ds = dm->Query("SELECT " + column + " FROM G_AC02 WHERE LIUSHUISN = :ID", {{"ID", id}});
        return ds.isEmpty() ? QVariant() : ds.value(0, 0);
    }
    // Changing the category reloads the list, so templates have to be stored before this call to
    // appear in it. The window gets the address of usd, a member that outlives it.
    std::unique_ptr<TDaYinMuBanGuanLiFrm> open(const QString &fenlei = "出库单")
    {
        auto w = std::make_unique<TDaYinMuBanGuanLiFrm>(nullptr, &usd);
        w->ComboBox_FenLei->setCurrentText(fenlei);
        return w;
    }
    // Looks the row up by key, since the position depends on the list's order. An id that is not
    // listed leaves the current row as it was, and the next command would then act on that one.
    void select(TDaYinMuBanGuanLiFrm &w, qint64 id)
    {
        for (int r = 0; r < w.MuBan().rowCount(); ++r)
            if (w.MuBan().value(r, "LIUSHUISN").toLongLong() == id)
                w.SetCurrentRow(r);
    }

private slots:
    // The window's constructor takes no data module, so the module must be connected and set with
    // SetMyDataModule() before a window is built.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        // Row counts and positions below start from an empty table, whatever a fresh database
        // already holds.
        dm->Execute("DELETE FROM G_AC02");
        boxes = std::make_unique<TMessageBoxRecorder>();
    }
    // Runs in reverse of init(): the shared pointer is cleared before the module it points to is
    // destroyed, and the module goes before its database.
    void cleanup()
    {
        boxes.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void opensOnFirstCategory()
    {
        dm->DaYinMuBan_ZengJia(kAuthor, "乙", "门诊收费单", "", kDoc, false, false);
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "门诊收费单", "", kDoc, false, false);
        TDaYinMuBanGuanLiFrm w(nullptr, &usd);
        QCOMPARE(w.windowTitle(), QString("打印样式模板管护"));
        QCOMPARE(w.ComboBox_FenLei->count(), 18);
        QCOMPARE(w.ComboBox_FenLei->currentText(), QString("门诊收费单"));
        QCOMPARE(w.StringGrid_NeiRong->rowCount(), 2);
        QCOMPARE(w.StringGrid_NeiRong->item(0, 3)->text(), QString("乙"));
        w.ComboBox_FenLei->setCurrentText("挂号单"); // an empty category: commands do nothing
        QCOMPARE(w.StringGrid_NeiRong->rowCount(), 0);
        // With no current template both commands must return before asking or reporting, which the
        // zero box count shows.
        w.ShanChuMuBan();
        w.SheZhiShouXuan();
        QCOMPARE(boxes->count(), 0);
    }

    void importChecksTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("stored");
        QTest::newRow("our template") << kDoc << true;
        QTest::newRow("malformed") << QByteArray("<report><band") << false;
        QTest::newRow("foreign document") << QByteArray("<TfrxReport/>") << false;
        QTest::newRow("oversized") << QByteArray(2 * 1024 * 1024, 'x') << false;
    }
    void importChecksTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, stored);
        QTemporaryDir dir;
        // The file name differs from the name passed to DaoRuMuBan(), so the stored name below can
        // only come from the argument, with its outer blanks trimmed.
        QFile f(dir.filePath("处方.fr3"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        auto w = open();
        w->DaoRuMuBan(f.fileName(), "  新模板 ");
        const fb::DataSet rows = dm->Query("SELECT LIUSHUISN, MUBANMINGCHENG, MUBANFENLEI, SHIFOUSHOUXUAN, SHIFOUNEIZHI, "
                                           "ISLOCKED, ZHIDINGDAYINJI, MUBANNEIRONG FROM G_AC02");
        QCOMPARE(rows.rowCount(), stored ? 1 : 0);
        QCOMPARE(boxes->count(), 1);
        if (!stored) {
            QVERIFY2(boxes->texts().value(0).startsWith("模板文件无效,不能导入:"), qPrintable(boxes->texts().value(0)));
            return;
        }
        QCOMPARE(boxes->texts().value(0), QString("打印样式模板成功导入,下次打印可以选择使用!"));
        QCOMPARE(rows.value(0, "MUBANMINGCHENG").toString(), QString("新模板"));
        QCOMPARE(rows.value(0, "MUBANFENLEI").toString(), QString("出库单"));
        // An import goes into the category shown in the window and starts neither preferred,
        // built-in nor disabled.
        QVERIFY(!rows.value(0, "SHIFOUSHOUXUAN").toBool() && !rows.value(0, "SHIFOUNEIZHI").toBool() &&
                !rows.value(0, "ISLOCKED").toBool());
        QCOMPARE(rows.value(0, "ZHIDINGDAYINJI").toString(), QString());
        QCOMPARE(rows.value(0, "MUBANNEIRONG").toByteArray(), content);
        QCOMPARE(w->StringGrid_NeiRong->item(w->CurrentRow(), 3)->text(), QString("新模板"));
    }

    void exportAddsExtensionOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "out" << "out.fr3";
        QTest::newRow("other extension") << "out.xml" << "out.xml";
    }
    void exportAddsExtensionOnlyWhenMissing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "出库单", "", kDoc, false, false);
        QTemporaryDir dir;
        auto w = open();
        QVERIFY(w->DaoChuMuBan(dir.filePath(typed)));
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kDoc);
        // A folder that does not exist makes the export return false and show an error. That error
        // is the first recorded text, so the successful export before it showed no box.
        QVERIFY(!w->DaoChuMuBan(dir.filePath("no/such/folder/x")));
        QVERIFY(boxes->texts().value(0).startsWith("导出样式模板到文件发生错误,错误信息是:\r\n\r\n"));
    }

    void exportFailureLeavesNoFile_data()
    {
        QTest::addColumn<QString>("damage"); // what happens to the row before the export
        QTest::newRow("template deleted meanwhile") << "DELETE FROM G_AC02";
        QTest::newRow("template content empty") << "UPDATE G_AC02 SET MUBANNEIRONG = NULL";
    }
    void exportFailureLeavesNoFile()
    {
        QFETCH(QString, damage);
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "出库单", "", kDoc, false, false);
        QTemporaryDir dir;
        auto w = open();
        // The window has already listed the template, so the export can only notice the damage by
        // reading the content from the database again.
        dm->Execute(damage);
        QVERIFY(!w->DaoChuMuBan(dir.filePath("out")));
        QVERIFY(!QFile::exists(dir.filePath("out.fr3")));
        // Listing the folder also catches a partial file left under another name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes->lastText().startsWith("导出样式模板到文件发生错误,错误信息是:\r\n\r\n无法从数据库读取"),
                 qPrintable(boxes->lastText()));
    }

    // A confirmation closed without an answer writes nothing, whatever the template's state.
    void closedConfirmationWritesNothing_data()
    {
        QTest::addColumn<bool>("preferred");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("keYong"); // the enable command, else the preferred one
        for (const bool keYong : {false, true})
            for (const bool preferred : {false, true})
                for (const bool locked : {false, true}) {
                    // Preferred and disabled exclude each other: preferring a template enables it,
                    // and disabling it clears preferred. Skipping that pair leaves six of the
                    // eight combinations.
                    if (preferred && locked)
                        continue;
                    QTest::addRow("%s %s%s", keYong ? "enable" : "preferred", preferred ? "preferred" : "plain",
                                  locked ? " disabled" : "")
                        << preferred << locked << keYong;
                }
    }
    void closedConfirmationWritesNothing()
    {
        QFETCH(bool, preferred);
        QFETCH(bool, locked);
        QFETCH(bool, keYong);
        const qint64 t = dm->DaYinMuBan_ZengJia(kAuthor, "T", "出库单", "", kDoc, preferred, false);
        // DaYinMuBan_ZengJia() is given the preferred and built-in flags but not the disabled one,
        // hence the direct update. It must come before the stamp is read, so that the stamp can
        // only change through the command.
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = :L WHERE LIUSHUISN = :ID", {{"L", locked}, {"ID", t}});
        const QVariant stamp = col(t, "R_LASTMODIFYTIME");
        auto w = open();
        select(*w, t);
        // The answer is queued before the command because the confirmation takes it while the
        // command runs.
        boxes->queueConfirm(TzqkFunPack::mrCancel);
        keYong ? w->SheZhiKeYong() : w->SheZhiShouXuan();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(col(t, "SHIFOUSHOUXUAN").toBool(), preferred);
        QCOMPARE(col(t, "ISLOCKED").toBool(), locked);
        // Equal flags alone would not rule out a write of the same values, so the modification
        // stamp must stand still too.
        QCOMPARE(col(t, "R_LASTMODIFYTIME"), stamp);
        QCOMPARE(w->MuBan().value(w->CurrentRow(), "LIUSHUISN").toLongLong(), t);
    }

    void deleteRefusesBuiltIn()
    {
        const qint64 builtIn = dm->DaYinMuBan_ZengJia(kAuthor, "内置", "出库单", "", kDoc, false, true);
        const qint64 own = dm->DaYinMuBan_ZengJia(kAuthor, "自己", "出库单", "", kDoc, false, false);
        auto w = open();
        select(*w, builtIn);
        // No answer is queued: the refusal comes before any confirmation, so the error is the only
        // box.
        w->ShanChuMuBan();
        QCOMPARE(boxes->texts(), QStringList{"这个样式模板是内置模板,你不能删除"});
        QCOMPARE(boxes->lastKind(), TMessageBoxKind::Error);
        QVERIFY(col(builtIn, "LIUSHUISN").isValid());
        select(*w, own);
        boxes->queueConfirm(TzqkFunPack::mrNo);
        w->ShanChuMuBan();
        QVERIFY(col(own, "LIUSHUISN").isValid());
        boxes->queueConfirm(TzqkFunPack::mrYes);
        w->ShanChuMuBan();
        QVERIFY(!col(own, "LIUSHUISN").isValid());
        QCOMPARE(w->StringGrid_NeiRong->rowCount(), 1);
    }

    // In both commands Yes sets the state and No clears it, unlike a cancel, which writes nothing.
    // T1 starts preferred and T2 disabled, so making T2 preferred has to change both rows.
    void preferredAndEnabled()
    {
        const qint64 t1 = dm->DaYinMuBan_ZengJia(kAuthor, "T1", "出库单", "", kDoc, true, false);
        const qint64 t2 = dm->DaYinMuBan_ZengJia(kAuthor, "T2", "出库单", "", kDoc, false, false);
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = TRUE WHERE LIUSHUISN = :ID", {{"ID", t2}});
        auto w = open();
        select(*w, t2);
        boxes->queueConfirm(TzqkFunPack::mrNo); // No on a template that is not preferred: nothing
        w->SheZhiShouXuan();
        QVERIFY(!col(t2, "SHIFOUSHOUXUAN").toBool());
        boxes->queueConfirm(TzqkFunPack::mrYes);
        w->SheZhiShouXuan();
        QVERIFY(col(t2, "SHIFOUSHOUXUAN").toBool());
        QVERIFY(!col(t2, "ISLOCKED").toBool()); // preferred also enables
        // The category keeps a single preferred template, so T1 loses the mark although the
        // command ran on T2.
        QVERIFY(!col(t1, "SHIFOUSHOUXUAN").toBool());
        QCOMPARE(w->MuBan().value(w->CurrentRow(), "LIUSHUISN").toLongLong(), t2); // back on the row
        // disabling clears preferred; enabling again does not restore it
        boxes->queueConfirm(TzqkFunPack::mrNo);
        w->SheZhiKeYong();
        QVERIFY(col(t2, "ISLOCKED").toBool());
        QVERIFY(!col(t2, "SHIFOUSHOUXUAN").toBool());
        boxes->queueConfirm(TzqkFunPack::mrYes);
        w->SheZhiKeYong();
        QVERIFY(!col(t2, "ISLOCKED").toBool());
        QVERIFY(!col(t2, "SHIFOUSHOUXUAN").toBool());
    }

    void assignPrinter()
    {
        const qint64 t = dm->DaYinMuBan_ZengJia(kAuthor, "T", "出库单", "旧打印机", kDoc, false, false);
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = TRUE WHERE LIUSHUISN = :ID", {{"ID", t}});
        auto w = open();
        // The warning appears for an assigned printer the machine does not have, so the test needs
        // a machine without a printer called 旧打印机.
        QCOMPARE(w->StringGrid_NeiRong->item(0, 4)->text(), QString("打印机<旧打印机>无效,需要重新设置"));
        QMenu menu;
        w->JianLiDaYinJiCaiDan(&menu);
        QStringList texts;
        for (QAction *a : menu.actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts.mid(0, 2), QStringList({"T", "使用默认打印机"}));
        // An empty name means the default printer and is stored as empty text, which also clears
        // the warning in the grid. The only listed row is already current, so no select() is
        // needed.
        w->SheZhiDaYinJi(QString()); // "使用默认打印机"
        QCOMPARE(col(t, "ZHIDINGDAYINJI").toString(), QString());
        QVERIFY(!col(t, "ISLOCKED").toBool()); // assigning a printer enables
        QCOMPARE(w->StringGrid_NeiRong->item(0, 4)->text(), QString());
        w->SheZhiDaYinJi("办公室打印机");
        QCOMPARE(col(t, "ZHIDINGDAYINJI").toString(), QString("办公室打印机"));
    }
};

QTEST_MAIN(TestTemplateWindow)
#include "tst_template_window.moc"
