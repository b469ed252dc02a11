// The workbench's commands pressed as a doctor presses them: the queue's day buttons and popup
// menu under the right to accept tickets, the photo menu (view, camera, import, delete) and the
// attachment buttons (import under its right, camera, save-as), each checked in the database.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UFrame_FuJianZiLiao.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "clinic/UMenZhenJiuZhenGuiZe.h"
#include "clinic/UShiPinCaiJiFrm.h"
#include "clinic/UTuPianChaKanFrm.h"
#include "core/UMediaBackend.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

#include <cstring>

namespace {
// Encodes a one-colour picture in the named format. The buffer writes into bytes and must be
// opened first, and the size lets a test recognise its picture later, since a lossy format may
// change colours but not dimensions.
QByteArray encoded(const QColor &colour, const char *format, QSize size = QSize(40, 30))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// One camera frame of a plain picture, as the video sink hands it over.
QVideoFrame cameraFrame(QSize size)
{
    // On a little-endian machine ARGB32 lies in memory as blue, green, red, alpha, the same order
    // as the frame's BGRA8888, so the pixels can be copied without conversion.
    QImage src(size, QImage::Format_ARGB32);
    src.fill(QColor(20, 120, 220));
    QVideoFrame f(QVideoFrameFormat(src.size(), QVideoFrameFormat::Format_BGRA8888));
    // Without a mapping there is no memory to write to, so an invalid frame is returned.
    if (!f.map(QVideoFrame::WriteOnly))
        return {};
    // Copied row by row because a frame's rows may be padded. A row of 64 pixels has 256 bytes of
    // picture, while bytesPerLine() may be larger.
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(f.bits(0) + y * f.bytesPerLine(0), src.constScanLine(y), size_t(src.width()) * 4);
    // Writing must be finished before the frame is handed on, so that the receiver can map it for
    // reading.
    f.unmap();
    return f;
}

// Chooses the item of an open menu as a click on it would: the menu closes, the item fires.
void choose(QMenu *menu, const QString &text)
{
    // An item matches by its whole text or by the text followed by " - " and more, so a caller may
    // leave out such an addition. If several match, the last one is taken.
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == text || a->text().startsWith(text + QStringLiteral(" - ")))
            item = a;
    QVERIFY2(item, qPrintable(QStringLiteral("no menu item \"%1\"").arg(text)));
    QVERIFY2(item->isEnabled(), qPrintable(item->text()));
    // Hidden before the item fires, because the command may open a dialog and stay inside
    // trigger() until that closes. An open popup would keep hold of the mouse meanwhile.
    menu->hide();
    item->trigger();
}

// Answers the file dialog a command opens with one path.
void answerFile(QFileDialog *d, const QString &path)
{
    d->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. As it is virtual, the call
    // through the base class still reaches the file dialog's own version.
    static_cast<QDialog *>(d)->accept(); // QFileDialog::accept checks the chosen name
}

// The camera dialog with the stand-in's picture in its preview: "拍一张" takes it.
void takePicture(TShiPinCaiJiFrm *camera, QSize size)
{
    // The frame goes straight to the dialog's handler, so no real camera has to deliver it before
    // the button is pressed.
    camera->onVideoFrame(cameraFrame(size));
    QTest::mouseClick(camera->Button_PaiYiZhang, Qt::LeftButton);
}
} // namespace

// Each test opens the workbench in a main window, presses its buttons and menus and reads the
// result back from the database. Menus and dialogs appear while a click is still being handled, so
// the object that answers them is set up before the click and checked after it. Rights are
// switched on by setRight() only once the needed page or drawer is open, which leaves the steps
// before it outside the check. init() empties the shared user data again, so a right set in one
// test does not reach the next.
class TestJiuZhenCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // Shared by all tests and deleted with this object. A file written again under the same name
    // replaces the old one.
    QTemporaryDir files;

    // Returns -999 when there is no row or the value is NULL, which differs from a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        // The file is closed when f goes out of scope, so all bytes are on disk before the path is
        // used.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QByteArray storedPhoto(qint64 aac001)
    {
        // Stays empty when nothing is read, which is how the tests recognise a patient without a
        // photo.
        QByteArray photo;
        dm->RenYuan_TouXiangDuQu(UserSecurityData(), aac001, photo);
        return photo;
    }
    void book(qint64 djh, qint64 patient, int dayOffset)
    {
        _TGuaHaoDanDengJiRec r;
        // The day is counted from the server's time, just as the queue counts it, so both agree
        // whatever the local clock says.
        r.YUYUESHIJIAN = dm->DBExecProc_GetDBServerDateTime().addDays(dayOffset);
        r.YUYUEKESHISN = -1;
        // Doctor 1 is the user signed in here, the same number that is later found on the accepted
        // ticket.
        r.YUYUEYISHENGSN = 1;
        r.BINGRENSN = patient;
        r.JIUZHENYOUXIANJIBIE = QStringLiteral("B");
        r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
        QVERIFY(dm->GuaHaoDan_DengJi(djh, UserSecurityData(), r));
    }
    // Rights checked from here on, with `right` granted or not.
    static void setRight(int right, bool granted)
    {
        TmyUserSecurityData &usd = UserSecurityData();
        // Rights are ignored until this is on, so a refusal could not be tested without it.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // value() gives a copy, or an empty entry if the right is not listed yet. The changed
        // entry therefore has to be inserted again, with its number filled in for the second case.
        auto r = usd.RightsList.value(right);
        r.QUANXIANSN = right;
        r.SHIFOUSHOUQUAN = granted;
        usd.RightsList.insert(right, r);
    }
    // Opens the queue drawer and waits until it has slid in: its buttons take clicks only then.
    static void openDrawer(TMenZhenJiuZhenFrm *w)
    {
        QTest::mouseClick(w->Button_JieGuaHaoDan, Qt::LeftButton);
        QVERIFY(w->IsGuaHaoDrawerShown());
        // The drawer grows step by step, and a button without width cannot be hit by a click. Both
        // waits keep the event loop running until there is something to click on.
        QTRY_VERIFY(w->MultiView_GuaHaoJieZhen->minimumWidth() > 0);
        QTRY_VERIFY(w->m_dayButtons.first()->width() > 0);
    }
    TMenZhenJiuZhenFrm *openWindow()
    {
        main->Action("Action_MenZhenJiuZhen")->trigger();
        // Null is returned when the action opened no window. Otherwise the last child of this
        // class is taken and shown, as clicks and drawing positions need a visible window.
        const auto all = main->findChildren<TMenZhenJiuZhenFrm *>();
        if (all.isEmpty())
            return nullptr;
        TMenZhenJiuZhenFrm *w = all.last();
        w->show();
        return w;
    }
    // The queue's popup menu on the selected row, opened with the right mouse button.
    static void queueMenu(TMenZhenJiuZhenFrm *w, const QString &item)
    {
        // Set up before the event is sent, because the menu may hold the program inside
        // sendEvent() until an item is chosen.
        testsupport::DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, item); });
        QWidget *viewport = w->m_guahao.view->viewport();
        // The point is the middle of the current cell, so the caller has to select the ticket with
        // locate() first.
        const QPoint at = w->m_guahao.view->visualRect(w->m_guahao.view->currentIndex()).center();
        // The event goes to the viewport, which is the widget that receives mouse events in a
        // table view. Its position is in viewport coordinates, and the global one is worked out
        // from it.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &ev);
        // Fails if no menu appeared, which would otherwise look like a command without effect.
        QVERIFY(menu.wait());
    }
    // The photo's menu, opened by a click on the photo.
    static void photoMenu(TMenZhenJiuZhenFrm *w, const QString &item)
    {
        testsupport::DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, item); });
        QTest::mouseClick(w->Image_TouXiang, Qt::LeftButton);
        QVERIFY(menu.wait());
    }
    // Opens patient 1 from the old-patient list.
    static void openZhangSan(TMenZhenJiuZhenFrm *w)
    {
        // Patient 1 is looked up by his number, so the tests do not depend on the order of the
        // old-patient list.
        const fb::DataSet &ds = w->m_laobingren.model->dataSet();
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.value(r, QStringLiteral("AAC001")).toLongLong() == 1)
                w->OpenLaoBingRenRow(r);
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);
    }
    static TFrame_FuJianZiLiao *attachments(TMenZhenJiuZhenFrm *w)
    {
        QTest::mouseClick(w->Button_FuJianTuPian, Qt::LeftButton);
        // Null unless the attachment page really came to the front. Callers check this before
        // using the frame.
        return w->TabControl1->currentWidget() == w->Frame_FuJianZiLiao ? w->Frame_FuJianZiLiao : nullptr;
    }

private slots:
    void initTestCase()
    {
        // The media backend is chosen before the program starts, ahead of any camera dialog that
        // would use it.
        SelectMediaBackend();
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ZUIJINJIUZHENSHIJIAN) VALUES (1, '张三', '男', '2026-01-02')");
        // the portrait row a new patient gets with his record
        dm->Execute("INSERT INTO G_JCXXB_A1 (AAC001, R_GUID, R_LASTMODIFYTIME) VALUES (1, FUN_GENUUID_D(), FUN_NOW())");
        // Patients 2 to 6 are enough for one ticket on each of the five days in
        // dayButtonsShowTheirDay().
        for (int p = 2; p <= 6; ++p)
            dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (:N, :M, '女')",
                        {{"N", p}, {"M", QStringLiteral("病人%1").arg(p)}});
        dm->Execute("UPDATE G_AE01_A1 SET GUAHAODANQIANZHUI = 'Z' WHERE USERSN = 1");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    void cleanup()
    {
        // The windows are destroyed while the application is still open. Objects waiting in
        // deleteLater() follow, and closing comes last.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // Each day button shows the tickets booked for its day, counted from the server's date.
    void dayButtonsShowTheirDay()
    {
        const QStringList captions = {"前日", "昨日", "今日", "明日", "后日"};
        // Offsets -2 to 2 give tickets 398 to 402 for patients 2 to 6, one a day, so the ticket
        // number alone tells which day is shown.
        for (int offset = -2; offset <= 2; ++offset)
            book(400 + offset, 4 + offset, offset);
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        QVERIFY(w);
        openDrawer(w);
        const QDate today = dm->DBExecProc_GetDBServerDateTime().date();
        // The days are pressed out of order, so a button that merely moved one day on from the
        // last would be noticed.
        for (int offset : {2, -2, 1, -1, 0}) {
            // The buttons are stored from the earliest day on: offset -2 is at position 0, today
            // at 2 and offset 2 at 4.
            QPushButton *day = w->m_dayButtons.at(offset + 2);
            QCOMPARE(day->text(), captions.at(offset + 2));
            QTest::mouseClick(day, Qt::LeftButton);
            QVERIFY(day->isChecked());
            QCOMPARE(w->QueueDay(), today.addDays(offset));
            QCOMPARE(w->Label_GuaHaoDanRiQi->text(), today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(w->m_guahao.model->rowCount(), 1);
            QCOMPARE(w->m_guahao.text(0, "DANJUHAO"), QString::number(400 + offset));
        }
    }

    // Accepting and giving back from the queue's menu need the right to accept tickets; opening
    // the record alone needs none and leaves the ticket in the queue.
    void queueMenuUnderTheAcceptRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void queueMenuUnderTheAcceptRight()
    {
        QFETCH(bool, granted);
        // Two tickets for today: 502 is only opened as a record, while 501 is accepted and given
        // back.
        book(501, 1, 0);
        book(502, 2, 0);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        QTest::mouseClick(w->Button_JieGuaHaoDan, Qt::LeftButton);
        // Set after the window and the drawer are open, so it governs only the menu commands
        // below.
        setRight(Right::AcceptTicket, granted);

        QVERIFY(w->m_guahao.locate(QStringLiteral("DANJUHAO"), 502));
        queueMenu(w, QStringLiteral("不接诊,只打开档案"));
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 2);
        QVERIFY(!w->IsGuaHaoDrawerShown());
        // The ticket is still in the table of waiting tickets. Accepting would have moved it to
        // G_GUAHAO_A2.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE DANJUHAO = 502"), 1);
        QCOMPARE(boxes.count(), 0);

        QTest::mouseClick(w->Button_JieGuaHaoDan, Qt::LeftButton);
        QVERIFY(w->m_guahao.locate(QStringLiteral("DANJUHAO"), 501));
        // Queued in the refused run as well, where the warning must be the last box and no ticket
        // may be accepted.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        queueMenu(w, QStringLiteral("确认接诊挂号单"));
        if (!granted) {
            QCOMPARE(boxes.lastText(), UserSecurityData().NoPermitWarning(Right::AcceptTicket));
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2"), 0);
            // The refusal also leaves the open record alone: patient 2 stays, and 1 is not opened.
            QCOMPARE(w->CurrentPatient().aac001.asInt64(), 2);
            return;
        }
        QCOMPARE(scalar("SELECT JIEZHENYISHENGSN FROM G_GUAHAO_A2 WHERE DANJUHAO = 501"), 1);
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);

        QTest::mouseClick(w->Button_JieGuaHaoDan, Qt::LeftButton);
        // Ticket 501 is accepted by now and no longer among the waiting ones, so the switch is
        // turned on before it is looked up.
        w->Switch_XianShiYiJie->setChecked(true);
        QVERIFY(w->m_guahao.locate(QStringLiteral("DANJUHAO"), 501));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        queueMenu(w, QStringLiteral("接诊号错误,退号给病人"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2 WHERE DANJUHAO = 501"), 0);
        // Giving back moves the ticket to the waiting table again, so no booking is lost.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE DANJUHAO = 501"), 1);
    }

    // The photo menu: a file imported, viewed large, replaced by a camera picture, deleted; each
    // stored at once for the open patient.
    void photoMenuStoresAtOnce()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        openZhangSan(w);
        QVERIFY(storedPhoto(1).isEmpty());

        // 60 by 80 is unlike the camera's 64 by 48 used later, so the stored size shows which
        // picture is in place.
        const QString png = file(QStringLiteral("face.png"), encoded(Qt::darkGreen, "PNG", QSize(60, 80)));
        {
            // The block limits how long the answer is armed, so it cannot catch a dialog opened by
            // a later step. It must exist before the menu is used, as the file dialog opens within
            // that call.
            testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) { answerFile(d, png); });
            photoMenu(w, QStringLiteral("导入图片文件作为头像"));
            QVERIFY(dialog.answered());
        }
        QByteArray photo = storedPhoto(1);
        // FF D8 FF are the first bytes of a JPEG file. A PNG went in, so the picture was encoded
        // anew.
        QVERIFY2(photo.startsWith("\xFF\xD8\xFF"), "the imported picture is kept as JPEG");
        QCOMPARE(QImage::fromData(photo).size(), QSize(60, 80));

        QSize viewed;
        QString caption;
        {
            // Size and caption are copied out while the viewer is open and compared after it has
            // closed. A failing check inside the lambda would return from the lambda only.
            testsupport::DialogAnswer<TTuPianChaKanFrm> viewer([&](TTuPianChaKanFrm *v) {
                viewed = v->ImageViewer->picture().size();
                caption = v->Label_MiaoShu->text();
                QTest::mouseClick(v->Button_TuiChu, Qt::LeftButton);
            });
            photoMenu(w, QStringLiteral("查看头像大图"));
            QVERIFY(viewer.wait());
        }
        QCOMPARE(viewed, QSize(60, 80));
        QVERIFY2(caption.contains(QStringLiteral("张三")), qPrintable(caption));

        {
            testsupport::DialogAnswer<TShiPinCaiJiFrm> camera([](TShiPinCaiJiFrm *c) { takePicture(c, QSize(64, 48)); });
            photoMenu(w, QStringLiteral("连接摄像头采集头像"));
            QVERIFY(camera.answered());
        }
        photo = storedPhoto(1);
        QVERIFY(photo.startsWith("\xFF\xD8\xFF"));
        // The camera picture has taken the place of the imported one, whose size was 60 by 80.
        QCOMPARE(QImage::fromData(photo).size(), QSize(64, 48));

        photoMenu(w, QStringLiteral("删除该头像"));
        QVERIFY(storedPhoto(1).isEmpty());
        // None of the four commands showed a message box, so even deleting is done without a
        // question.
        QCOMPARE(boxes.count(), 0);
    }

    // Importing an attachment from a file needs the right to collect attachments: refused, no
    // file is asked for and nothing is stored.
    void attachmentImportUnderItsRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void attachmentImportUnderItsRight()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        openZhangSan(w);
        TFrame_FuJianZiLiao *f = attachments(w);
        QVERIFY(f);
        // Set after the patient and the attachment page are open, so only the import itself is
        // judged.
        setRight(Right::AttachmentImport, granted);
        const QByteArray png = encoded(Qt::darkCyan, "PNG");
        const QString path = file(QStringLiteral("report.png"), png);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 化验单 ")));
        // Marked as Maybe because the refused run must open no file dialog, and a missing one is
        // then not a failure in itself. The check after the click demands a dialog exactly when
        // the right is granted.
        testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) { answerFile(d, path); },
                                                      testsupport::DialogExpected::Maybe);
        QTest::mouseClick(f->Button_DaoRu, Qt::LeftButton);
        QCOMPARE(dialog.answered(), granted);
        if (!granted) {
            QCOMPARE(boxes.lastText(), UserSecurityData().NoPermitWarning(Right::AttachmentImport));
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_FJ_A1"), 0);
            return;
        }
        const fb::DataSet r = dm->Query("SELECT BINGRENSN, ZHAIYAO, YUANSHIWENJIANMING, USERSN FROM G_FJ_A1");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toLongLong(), qint64(1));
        // The summary was entered with a blank on each side and is stored without them.
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("化验单"));
        // Only the file's name is kept, without the folder it came from.
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("report.png"));
        QCOMPARE(r.value(0, 3).toLongLong(), qint64(1));
        QByteArray stored;
        QVERIFY(dm->BLOB_DuShuJu("SELECT FUJIANNEIRONG FROM G_FJ_A1", stored));
        // An attachment is stored byte for byte, unlike the photo, which is turned into JPEG.
        QCOMPARE(stored, png);
        QCOMPARE(f->m_list.model->rowCount(), 1);
    }

    // The camera's picture becomes an attachment; "另存为文件" writes the stored bytes where the
    // doctor chose.
    void attachmentCameraAndSaveAs()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        openZhangSan(w);
        TFrame_FuJianZiLiao *f = attachments(w);
        QVERIFY(f);
        // The answer for the summary prompt is queued before the camera opens, since both appear
        // within the same click.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("伤口")));
        {
            testsupport::DialogAnswer<TShiPinCaiJiFrm> camera([](TShiPinCaiJiFrm *c) { takePicture(c, QSize(32, 24)); });
            QTest::mouseClick(f->Button_Camera, Qt::LeftButton);
            QVERIFY(camera.answered());
        }
        const fb::DataSet r = dm->Query("SELECT ZHAIYAO, YUANSHIWENJIANMING FROM G_FJ_A1 WHERE BINGRENSN = 1");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("伤口"));
        // A camera picture has no file of its own, so a name is made up for it. Only its fixed
        // beginning is checked.
        QVERIFY(r.value(0, 1).toString().startsWith(QStringLiteral("摄像头_")));
        QByteArray stored;
        QVERIFY(dm->BLOB_DuShuJu("SELECT FUJIANNEIRONG FROM G_FJ_A1", stored));
        QCOMPARE(QImage::fromData(stored).size(), QSize(32, 24));

        // The new attachment is the current row, which is the one that saving acts on.
        QCOMPARE(f->m_list.currentRow(), 0);
        // Chosen without an ending, so the check below shows that .jpg is added to it.
        const QString target = files.filePath(QStringLiteral("copy"));
        {
            testsupport::DialogAnswer<QFileDialog> dialog([&](QFileDialog *d) { answerFile(d, target); });
            QTest::mouseClick(f->Button_LingCunWei, Qt::LeftButton);
            QVERIFY(dialog.answered());
        }
        QFile saved(target + QStringLiteral(".jpg"));
        // If the file is missing, the message lists what the folder holds, which shows a wrong
        // name or ending at once.
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(QDir(files.path()).entryList().join(QLatin1Char(' '))));
        // The saved copy must equal the stored bytes exactly, so the picture is not encoded again
        // on the way out.
        QCOMPARE(saved.readAll(), stored);
        QCOMPARE(boxes.inputs.size(), 1); // the summary asked
        QCOMPARE(boxes.count(), 0);       // nothing refused
    }
};

QTEST_MAIN(TestJiuZhenCommands)
#include "tst_jiuzhen_commands.moc"
