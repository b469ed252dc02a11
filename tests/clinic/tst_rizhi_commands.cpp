// The log writer's commands pressed as the doctor presses them: the template button's menu
// (keep the texts as a template, apply one, find one with the chooser, manage them), the ICD
// button with the insurance diagnosis chooser, and printing a log from the workbench's list
// and from the writing window, read back from the printed PDF.
#include "app/UMainFrm.h"
#include "clinic/UFrame_MenZhenRiZhi.h"
#include "clinic/UFrame_MenZhenRiZhi_ShuXie.h"
#include "clinic/UMenZhenRiZhiMuBanGuanHu.h"
#include "clinic/UMenZhenRiZhiMuBanXuanZeDlg.h"
#include "clinic/UMenZhenRiZhiShuXieFrm.h"
#include "clinic/UMenZhenRiZhiShuXieGuiZe.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "printing/UFRDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// The item of a menu or of one of its submenus.
QAction *findItem(QMenu *menu, const QString &text)
{
    // Searches depth first and returns the first match. An entry's own text is compared before its
    // submenu is entered, so a submenu titled like the wanted item would be returned itself. Null
    // means no match at any level.
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = findItem(a->menu(), text))
                return inner;
    }
    return nullptr;
}

// Chooses an item of an open menu as a click on it would: the menu closes, the item fires.
void choose(QMenu *menu, const QString &text)
{
    // The item is looked up while the menu is still open. A failed check here records the failure
    // and returns from this helper only; the calling test runs on.
    QAction *item = findItem(menu, text);
    QVERIFY2(item, qPrintable(QStringLiteral("no menu item \"%1\"").arg(text)));
    QVERIFY2(item->isEnabled(), qPrintable(text));
    // Hiding comes before the trigger, because an item may open a modal dialog and the menu must
    // no longer be up when that happens.
    menu->hide();
    item->trigger();
}
} // namespace

// Each test drives real windows against a database filled by init(): it types into named fields,
// presses buttons by caption, answers menus and dialogs through DialogAnswer, and then reads the
// tables or the captured PDF. The doctor and the patient are shared members that init() rebuilds,
// so a test may change them freely, but only before it opens a window that should see the change.
class TestRiZhiCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor;
    TPatientData patient;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    // Returns -999 when there is no row or the value is null, so that a missing result cannot be
    // mistaken for a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    static void grant(TmyUserSecurityData &u, std::initializer_list<int> rights)
    {
        for (int r : rights)
            u.AppendRightItem(r, {r, QString::number(r), true});
    }
    static void cleanupWindows()
    {
        // The windows are gathered first and held by QPointer, because deleting one may destroy
        // another in the list. Its pointer then turns null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TMenZhenRiZhiShuXieFrm *>(w) || qobject_cast<TMenZhenRiZhiMuBanGuanHu *>(w))
                windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }
    // The default -1 opens the window for a log that has no number yet. Open may return null,
    // which is passed on for the caller to check.
    TMenZhenRiZhiShuXieFrm *writer(qint64 sn = -1)
    {
        TMenZhenRiZhiShuXieFrm *w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, sn, false);
        if (w)
            w->show();
        return w;
    }
    // Finds a child by object name and type. A renamed field or one of another class gives null,
    // so these names must be kept in step with the form.
    template <class T>
    static T *field(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    static QPushButton *button(QWidget *w, const QString &caption)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    // "模板管理" pressed, then `item` of the menu it opens.
    static void templateMenu(TMenZhenRiZhiShuXieFrm *w, const QString &item)
    {
        // The captions are matched exactly; null means that no button carries this text.
        QPushButton *b = button(w, QStringLiteral("模板管理"));
        QVERIFY(b);
        // The answer is set up before the click so that it is already waiting when the menu opens.
        // It runs choose() on that menu, and wait() confirms that this took place.
        testsupport::DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, item); });
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(menu.wait());
    }
    // Stores a log through the rules class without any window, for tests that only need one to
    // exist. It returns what CunPan returns, so callers must check for a number above 0; the error
    // text is dropped.
    qint64 writeLog(const QString &complaint)
    {
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        TMenZhenRiZhiBiaoDan f = g.MoRen(false);
        f.zhuSu = complaint;
        f.menZhenZhenDuan = QStringLiteral("上感");
        qint64 sn = -1;
        QString err;
        return g.CunPan(f, patient, sn, false, err);
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        // The application has to be open before the inserts below can run. They supply patient 1,
        // user 10 and the one diagnosis, J00, that the ICD test looks up; the members set further
        // down repeat the same numbers.
        openApp();
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        dbExecute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                  " VALUES (10, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        dbExecute("INSERT INTO G_BA01_B1307 (MINGXIJILUSN, MED_LIST_CODG, F011, F012)"
                  " VALUES (1, 'D1', 'J00', '急性鼻咽炎[感冒]')");
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        // Starting from a new object drops whatever an earlier test changed, such as the right
        // withdrawn in printFromTheWritingWindow().
        doctor = TmyUserSecurityData();
        doctor.UserSN = 10;
        doctor.UserName = QStringLiteral("李医生");
        doctor.UserDeptSN = 1;
        doctor.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        doctor.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        grant(doctor, {Right::LogWriting, Right::LogSigning});
        patient = TPatientData();
        patient.aac001 = TValue(qint64(1));
        patient.aac003 = TValue(QStringLiteral("张三"));
        patient.xb = TValue(QStringLiteral("男"));
    }
    void cleanup()
    {
        // Taken down in the reverse order of use: the windows first, as they hold a pointer to
        // `doctor` and work on the open application, then their deferred deletions, then the
        // printing module, and the application last.
        cleanupWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // The texts kept as a template come back through the submenu and through the chooser;
    // "管理我的门诊日志模板" opens the template window.
    void templateButtonMenu()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenRiZhiShuXieFrm> w = writer();
        QVERIFY(w);
        field<QLineEdit>(w, "Edit_ZhuSu")->setText(QStringLiteral("咽痛三天"));
        // The trailing blanks are deliberate: the stored template is expected without them.
        field<QPlainTextEdit>(w, "Memo_XianBingShi")->setPlainText(QStringLiteral("受凉后咽痛  "));
        // Queues the answer to the next input box, since nobody is there to type: OK, with the
        // template name first and its category second. The blanks around the name check that it is
        // trimmed before it is stored.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral(" 咽炎 "), QStringLiteral("呼吸")});
        templateMenu(w, QStringLiteral("将当前门诊日志内容收藏为模板"));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const fb::DataSet t = dbQuery("SELECT USERSN, MINGCHENG, DALEI, ZHUSHU, BINGSHI, SHIFOUZHONGYI FROM G_GERENDINGZHI_A3");
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.value(0, "USERSN").toLongLong(), qint64(10));
        QCOMPARE(t.value(0, "MINGCHENG").toString(), QStringLiteral("咽炎"));
        QCOMPARE(t.value(0, "DALEI").toString(), QStringLiteral("呼吸"));
        QCOMPARE(t.value(0, "ZHUSHU").toString(), QStringLiteral("咽痛三天"));
        QCOMPARE(t.value(0, "BINGSHI").toString(), QStringLiteral("受凉后咽痛"));
        QVERIFY(!t.value(0, "SHIFOUZHONGYI").toBool());
        // a template needs a name
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("  "), QString()});
        templateMenu(w, QStringLiteral("将当前门诊日志内容收藏为模板"));
        QCOMPARE(boxes.lastText(), QStringLiteral("必须给模板命名,才能收藏保存"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3"), 1);

        // applied through the submenu, over what the doctor typed
        QPointer<TMenZhenRiZhiShuXieFrm> other = writer();
        field<QLineEdit>(other, "Edit_ZhuSu")->setText(QStringLiteral("头痛"));
        // The template was filed under the category "呼吸", so its item sits in a submenu, which
        // findItem() searches too. Applying it replaces the "头痛" typed just before.
        templateMenu(other, QStringLiteral("咽炎"));
        QCOMPARE(field<QLineEdit>(other, "Edit_ZhuSu")->text(), QStringLiteral("咽痛三天"));
        QCOMPARE(field<QPlainTextEdit>(other, "Memo_XianBingShi")->toPlainText(), QStringLiteral("受凉后咽痛"));

        // found with the chooser
        QPointer<TMenZhenRiZhiShuXieFrm> third = writer();
        {
            // The chooser dialog opens from inside the menu choice, so its answer must be in place
            // before templateMenu() is called; the block ends its life before the next menu is
            // opened.
            testsupport::DialogAnswer<TMenZhenRiZhiMuBanXuanZeDlg> chooser([](TMenZhenRiZhiMuBanXuanZeDlg *d) {
                QCOMPARE(d->Grid()->model()->rowCount(), 1);
                d->Grid()->setCurrentIndex(d->Grid()->model()->index(0, 0));
                QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            });
            templateMenu(third, QStringLiteral("检索调用门诊日志模板"));
            // Without this check a dialog that never opened would go unnoticed, as the checks
            // inside the lambda would simply not run.
            QVERIFY(chooser.answered());
        }
        QCOMPARE(field<QLineEdit>(third, "Edit_ZhuSu")->text(), QStringLiteral("咽痛三天"));

        templateMenu(third, QStringLiteral("管理我的门诊日志模板"));
        bool shown = false;
        // The template window is not returned by anything, so it is looked for among the top-level
        // widgets. It must be visible, not merely created.
        for (QWidget *top : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<TMenZhenRiZhiMuBanGuanHu *>(top) && top->isVisible());
        QVERIFY(shown);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1"), 0); // templates write no log
    }

    // "提ICD": the chosen diagnosis and its code reach the saved log; a cancelled choice clears
    // both.
    void icdButton_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void icdButton()
    {
        QFETCH(bool, chosen);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenRiZhiShuXieFrm> w = writer();
        field<QLineEdit>(w, "Edit_ZhuSu")->setText(QStringLiteral("鼻塞"));
        auto *diagnosis = field<QPlainTextEdit>(w, "Memo_MenZhenZhenDuan");
        // Some text is put in beforehand so that the cancelled case proves something: the field
        // has to end up empty, not just stay as it was.
        diagnosis->setPlainText(QStringLiteral("待查"));
        {
            testsupport::DialogAnswer<TYiBaoJiBingXuanZeDlg> chooser([chosen](TYiBaoJiBingXuanZeDlg *d) {
                if (!chosen) {
                    QTest::mouseClick(d->Button_Cancel, Qt::LeftButton);
                    return;
                }
                // The query by code finds the row inserted in init(). OK is pressed without
                // selecting anything, so the test relies on the result being taken as the current
                // choice.
                d->Edit_Query->setText(QStringLiteral("J00"));
                QTest::mouseClick(d->Button_ChaXun, Qt::LeftButton);
                QTest::mouseClick(d->Button_OK, Qt::LeftButton);
            });
            QTest::mouseClick(field<QToolButton>(w, "CornerButton_ICD"), Qt::LeftButton);
            QVERIFY(chooser.answered());
        }
        QCOMPARE(diagnosis->toPlainText(), chosen ? QStringLiteral("急性鼻咽炎[感冒]") : QString());
        if (chosen) {
            // The code is not checked in the window but in the saved row, where it must arrive
            // together with the diagnosis text. It is trimmed before comparing, so padding in the
            // column does not matter.
            QTest::mouseClick(button(w, QStringLiteral("存盘返回")), Qt::LeftButton);
            const fb::DataSet r = dbQuery("SELECT MENZHENZHENDUAN, ICDBIANMA FROM G_MR_A1");
            QCOMPARE(r.rowCount(), 1);
            QCOMPARE(r.value(0, 0).toString(), QStringLiteral("急性鼻咽炎[感冒]"));
            QCOMPARE(r.value(0, 1).toString().trimmed(), QStringLiteral("J00"));
        }
        // Neither choosing, saving nor cancelling may raise a message box.
        QCOMPARE(boxes.count(), 0);
    }

    // "打印" of the writing window saves first, so it needs the right to write logs; what it
    // prints is the log just saved.
    void printFromTheWritingWindow_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void printFromTheWritingWindow()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        // Rights checking is switched on here for both cases, so the granted one passes because of
        // the right and not because nothing was checked. Both settings are made before the window
        // opens.
        doctor.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        if (!granted)
            doctor.RightsList[Right::LogWriting].SHIFOUSHOUQUAN = false;
        QPointer<TMenZhenRiZhiShuXieFrm> w = writer();
        field<QLineEdit>(w, "Edit_ZhuSu")->setText(QStringLiteral("咳嗽一周"));
        field<QPlainTextEdit>(w, "Memo_MenZhenZhenDuan")->setPlainText(QStringLiteral("支气管炎"));
        QTest::mouseClick(button(w, QStringLiteral("打印")), Qt::LeftButton);
        if (!granted) {
            // The refusal must contain the standard warning for this right; on failure all
            // recorded box texts are listed to help find the cause.
            QVERIFY2(boxes.lastText().contains(doctor.NoPermitWarning(Right::LogWriting)),
                     qPrintable(boxes.texts().join(QLatin1Char('|'))));
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1"), 0);
            QCOMPARE(capture.printed.size(), 0);
            // The QPointer is tested first, as it would be null had the refused print closed and
            // deleted the window.
            QVERIFY(w && w->isVisible()); // nothing typed is lost
            return;
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE ZHUSHU = '咳嗽一周'"), 1);
        QCOMPARE(capture.printed.size(), 1);
        // The text is taken from the captured PDF, so this covers the whole way from the typed
        // fields through the saved row to the printed page. The patient's name was not typed and
        // must come from the patient's data.
        const QString text = testsupport::pdfText(capture.printed.last());
        QVERIFY2(text.contains(QStringLiteral("咳嗽一周")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("支气管炎")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
    }

    // "打印日志" of the list's popup menu prints the selected log, not another one.
    void printFromTheList()
    {
        // Two logs with different complaints are needed: with a single one, printing the wrong row
        // could not be told from printing the right one.
        const qint64 first = writeLog(QStringLiteral("发热两天"));
        const qint64 second = writeLog(QStringLiteral("腹泻一天"));
        QVERIFY(first > 0 && second > 0);
        TFrame_MenZhenRiZhi list;
        list.resize(800, 600);
        list.show();
        list.AttachToData(doctor, patient);
        QCOMPARE(list.RowCount(), 2);
        QVERIFY(list.SelectLog(first));
        testsupport::DialogAnswer<QMenu> menu([](QMenu *m) { choose(m, QStringLiteral("打印日志")); });
        QWidget *viewport = list.Grid()->viewport();
        // The click position is the centre of the current cell, so the popup menu opens over the
        // log that SelectLog() picked and does not move the selection elsewhere.
        const QPoint at = list.Grid()->visualRect(list.Grid()->currentIndex()).center();
        // The context menu event is built and sent by hand, with the position both in the viewport
        // and on the screen, since the menu needs a place to open.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &ev);
        QVERIFY(menu.wait());
        QCOMPARE(capture.printed.size(), 1);
        const QString text = testsupport::pdfText(capture.printed.last());
        QVERIFY2(text.contains(QStringLiteral("发热两天")), qPrintable(text));
        // The absence of the other complaint shows that the print is limited to the selected log.
        QVERIFY2(!text.contains(QStringLiteral("腹泻一天")), qPrintable(text));
    }
};

QTEST_MAIN(TestRiZhiCommands)
#include "tst_rizhi_commands.moc"
