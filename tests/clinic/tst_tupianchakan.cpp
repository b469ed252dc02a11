// The picture viewer: picture mode, browsing a patient's attachment pictures newest/oldest,
// an attachment that is no picture, the picture tools and the way back to the original.
#include "clinic/UClinicDialogs.h"
#include "clinic/UTuPianChaKanFrm.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QBuffer>
#include <QDial>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

namespace {
// Format_RGB32 carries no transparency, so pixel() reports full alpha and compares equal to a
// plain qRgb() value.
QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// PNG is lossless, so a picture stored as an attachment comes back with its exact size and
// colours.
QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}
} // namespace

// Each test runs between openApp() in init() and closeApp() in cleanup(). The attachment tests
// count on that: they share kPatient and expect exactly the rows they added themselves.
class TestTuPianChaKan : public QObject, public testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // Given this number the viewer lists the patient's attachments; the tests of a single picture
    // pass -1 instead.
    static constexpr qint64 kPatient = 501;

    // An attachment of kPatient imported at the given time.
    qint64 attach(const QByteArray &content, const QString &summary, const QString &importTime)
    {
        const qint64 sn = dm->FuJianTuPian_ZengJia(usd, kPatient, content, QStringLiteral("未关联"),
                                                   QStringLiteral("a.png"), summary);
        // A negative number is handed back before the update, so no import time is written for a
        // row that was not added.
        if (sn < 0)
            return sn;
        // Overwriting DAORUSHIJIAN gives the row a fixed time, so neither the sorting nor the
        // label text depends on when the test runs.
        dm->FDConnection_MainFireBird().execute(
            "UPDATE G_FJ_A1 SET DAORUSHIJIAN = :T WHERE LIUSHUISN = :S",
            {{"T", QDateTime::fromString(importTime, QStringLiteral("yyyy-MM-dd HH:mm"))}, {"S", sn}});
        return sn;
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so each row
    // starts with a newly opened application.
    void init()
    {
        openApp();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // the viewer needs no right
    }
    void cleanup() { closeApp(); }

    void pictureMode_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty bitmap") << QImage() << false;
        // An image of 0 x 0 is null just like a default QImage, although it names a format, so
        // both rows expect no picture.
        QTest::newRow("zero-sized bitmap") << QImage(0, 0, QImage::Format_RGB32) << false;
        QTest::newRow("a photo") << solid(64, 48, Qt::darkCyan) << true;
    }
    void pictureMode()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, shown);
        TTuPianChaKanFrm dlg(nullptr, &usd, picture, QStringLiteral("张三"), -1);
        dlg.show();
        QCOMPARE(dlg.ImageViewer->hasPicture(), shown);
        // The caption goes with the picture: the two null rows pass 张三 as well, yet the label has
        // to stay empty.
        QCOMPARE(dlg.Label_MiaoShu->text(), shown ? QStringLiteral("张三") : QString());
        // isVisible() is false for any child of a dialog that is not shown, so this check means
        // something only after dlg.show().
        for (QPushButton *b : {dlg.Button_ShangYiZhang, dlg.Button_XiaYiZhang}) {
            QVERIFY(!b->isVisible());
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(dlg.fuJianLieBiao().isEmpty());
        if (shown) { // fitted to the view: the whole picture in sight, not the starting 0.39
            QVERIFY(qAbs(dlg.ImageViewer->zoom() - TTuPianShiTu::StartScale) > 0.01);
            // The viewport is mapped back into picture coordinates and must cover (0, 0) to (64,
            // 48). The margin of 1 absorbs rounding: a visible area starting at 0.6 still passes.
            const QRectF seen = dlg.ImageViewer->mapToScene(dlg.ImageViewer->viewport()->rect()).boundingRect();
            QVERIFY(seen.adjusted(-1, -1, 1, 1).contains(QRectF(0, 0, 64, 48)));
        }
    }

    void patientModeBrowsesNewestToEarliest()
    {
        // inserted in another order than imported: the import time decides
        attach(png(solid(40, 20, Qt::red)), QStringLiteral(" 复查 "), QStringLiteral("2026-03-02 09:15"));
        // Sorted newest first, row 0 is 50 wide (May), row 1 is 40 wide (March) and row 2 is 30
        // wide (January). The widths differ so that picture().width() tells which row is on view.
        attach(png(solid(50, 20, Qt::green)), QStringLiteral("最新"), QStringLiteral("2026-05-10 16:40"));
        attach(png(solid(30, 20, Qt::blue)), QStringLiteral("初诊胸片"), QStringLiteral("2026-01-05 08:00"));
        attach(png(solid(70, 20, Qt::black)), QStringLiteral("别人的"), QStringLiteral("2026-02-01 08:00"));
        // The fourth row now belongs to patient 999. Its date lies between January and March, so
        // if it slipped into the list, the first step towards newer pictures would show width 70.
        dm->FDConnection_MainFireBird().execute("UPDATE G_FJ_A1 SET BINGRENSN = 999 WHERE ZHAIYAO = '别人的'");

        TTuPianChaKanFrm dlg(nullptr, &usd, QImage(), QString(), kPatient);
        dlg.show();
        QCOMPARE(dlg.fuJianLieBiao().size(), 3);
        QVERIFY(dlg.Button_ShangYiZhang->isVisible());
        // opens on the earliest
        QCOMPARE(dlg.ImageViewer->picture().width(), 30);
        const QString earliest = dlg.Label_MiaoShu->text();
        // A PNG of 30 x 20 takes so few bytes that its size in Mb rounds to 0.00.
        QVERIFY(earliest.startsWith(QStringLiteral("导入时间:2026-01-05 08:00 (尺寸:30 x 20,大小    0.00 Mb),摘要: 初诊胸片")));

        // just after opening "下一张" does nothing
        QTest::mouseClick(dlg.Button_XiaYiZhang, Qt::LeftButton);
        // The viewer opened on row 2, the last one, so there is no further row to move to.
        QCOMPARE(dlg.ImageViewer->picture().width(), 30);
        QCOMPARE(dlg.Label_MiaoShu->text(), earliest);

        // "上一张" lowers the row number and so leads to a newer picture: from row 2 to row 1, from
        // width 30 to 40.
        QTest::mouseClick(dlg.Button_ShangYiZhang, Qt::LeftButton);
        QCOMPARE(dlg.ImageViewer->picture().width(), 40);
        // The summary was passed with a blank on either side; the label shows it without them.
        QVERIFY(dlg.Label_MiaoShu->text().endsWith(QStringLiteral("),摘要: 复查")));
        QTest::mouseClick(dlg.Button_ShangYiZhang, Qt::LeftButton);
        QCOMPARE(dlg.ImageViewer->picture().width(), 50);
        QVERIFY(dlg.Label_MiaoShu->text().startsWith(QStringLiteral("导入时间:2026-05-10 16:40")));
        // at the start of the list "上一张" stays
        QTest::mouseClick(dlg.Button_ShangYiZhang, Qt::LeftButton);
        QCOMPARE(dlg.dangQianHang(), 0);
        QCOMPARE(dlg.ImageViewer->picture().width(), 50);

        // and back towards the earliest, which is the end
        QTest::mouseClick(dlg.Button_XiaYiZhang, Qt::LeftButton);
        // Two steps lead from row 0 over row 1 to row 2, where the third click below has no
        // effect.
        QTest::mouseClick(dlg.Button_XiaYiZhang, Qt::LeftButton);
        QCOMPARE(dlg.ImageViewer->picture().width(), 30);
        QTest::mouseClick(dlg.Button_XiaYiZhang, Qt::LeftButton);
        QCOMPARE(dlg.dangQianHang(), 2);
        QCOMPARE(dlg.Label_MiaoShu->text(), earliest);
    }

    void unreadableAttachmentKeepsThePicture()
    {
        QByteArray big(3 * 1024 * 1024 + 512 * 1024, 'x'); // 3.5 MB of no picture at all
        attach(big, QStringLiteral("病历扫描"), QStringLiteral("2026-02-01 10:30"));
        // The readable picture is the older one, so it opens first as row 1 and is on view when
        // the step to row 0 meets the unreadable content.
        attach(png(solid(30, 20, Qt::blue)), QStringLiteral("初诊"), QStringLiteral("2026-01-05 08:00"));

        TTuPianChaKanFrm dlg(nullptr, &usd, QImage(), QString(), kPatient);
        QCOMPARE(dlg.ImageViewer->picture().width(), 30);
        // QTest hands the click to the button itself, so it works although the dialog was never
        // shown.
        QTest::mouseClick(dlg.Button_ShangYiZhang, Qt::LeftButton);
        // The row moves on even though the content cannot be decoded, so row and picture no longer
        // match here.
        QCOMPARE(dlg.dangQianHang(), 0);
        QCOMPARE(dlg.ImageViewer->picture().width(), 30); // the previous picture stays
        // The label describes the current row, not the picture still on view: 0 x 0 instead of 30
        // x 20, and 3670016 bytes / 1048576 = 3.50 Mb.
        QCOMPARE(dlg.Label_MiaoShu->text(),
                 QStringLiteral("导入时间:2026-02-01 10:30 (尺寸:0 x 0,大小    3.50 Mb),摘要: 病历扫描"));
    }

    void patientWithoutAttachments()
    {
        // A patient number takes precedence: the red picture and its caption are passed too, but
        // neither may appear.
        TTuPianChaKanFrm dlg(nullptr, &usd, solid(10, 10, Qt::red), QStringLiteral("不显示"), kPatient);
        QVERIFY(!dlg.ImageViewer->hasPicture());
        QVERIFY(dlg.Label_MiaoShu->text().isEmpty());
        // With an empty list there is no row to step to, and both buttons must cope with that.
        QTest::mouseClick(dlg.Button_ShangYiZhang, Qt::LeftButton);
        QTest::mouseClick(dlg.Button_XiaYiZhang, Qt::LeftButton);
        QVERIFY(!dlg.ImageViewer->hasPicture());
    }

    void tools_data()
    {
        // steps: f = 反色, h = 灰阶, a number = the contrast slider in hundredths
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<double>("contrastValue");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QRgb>("pixel"); // what (200, 100, 50) is shown as
        // The contrast value is 1.2 while contrast is off, so the flag alone tells whether the
        // value is applied.
        QTest::newRow("untouched") << QStringList{} << false << 1.2 << false << false << qRgb(200, 100, 50);
        // Each channel becomes 255 minus itself: 255 - 200 = 55, 255 - 100 = 155, 255 - 50 = 205.
        QTest::newRow("invert") << QStringList{"f"} << false << 1.2 << true << false << qRgb(55, 155, 205);
        // The weights 0.299, 0.587 and 0.114 give 59.8 + 58.7 + 5.7 = 124.2, hence 124. qGray()
        // would give 126, so it is no substitute here.
        QTest::newRow("grey") << QStringList{"h"} << false << 1.2 << false << true << qRgb(124, 124, 124);
        // Contrast stretches the distance from 128: (200 - 128) * 1.5 + 128 = 236, and likewise
        // 100 becomes 86 and 50 becomes 11.
        QTest::newRow("contrast") << QStringList{"150"} << true << 1.5 << false << false << qRgb(236, 86, 11);
        // The result starts from the original colours, not the inverted ones: (200 - 128) * 0.5 +
        // 128 = 164, whereas the inverted 55 would lead to about 92.
        QTest::newRow("contrast ends invert") << QStringList{"f", "50"} << true << 0.5 << false << false
                                               << qRgb(164, 114, 89);
        // Only the flag is cleared; the value 1.5 set by the slider is kept.
        QTest::newRow("grey ends contrast") << QStringList{"150", "h"} << false << 1.5 << false << true
                                             << qRgb(124, 124, 124);
        QTest::newRow("invert ends grey") << QStringList{"h", "f"} << false << 1.2 << true << false
                                           << qRgb(55, 155, 205);
    }
    void tools()
    {
        QFETCH(QStringList, steps);
        TTuPianChaKanFrm dlg(nullptr, &usd, solid(8, 8, QColor(200, 100, 50)), QString(), -1);
        for (const QString &s : steps) {
            if (s == QLatin1String("f"))
                QTest::mouseClick(dlg.Button_FanSe, Qt::LeftButton);
            else if (s == QLatin1String("h"))
                QTest::mouseClick(dlg.Button_HuiJie, Qt::LeftButton);
            else
                dlg.TrackBar_DuiBiDu->setValue(s.toInt());
        }
        const TTuPianXiaoGuo &x = dlg.ImageViewer->effects();
        QTEST(x.duiBiDu, "contrast");
        QTEST(x.duiBiDuZhi, "contrastValue");
        QTEST(x.fanSe, "invert");
        QTEST(x.huiJie, "grey");
        QTEST(dlg.ImageViewer->shownPicture().pixel(3, 3), "pixel");
        QCOMPARE(dlg.ImageViewer->picture().pixel(3, 3), qRgb(200, 100, 50)); // the original is kept
    }

    void dialTurnsThePictureAndResetTurnsItBack()
    {
        TTuPianChaKanFrm dlg(nullptr, &usd, solid(60, 40, Qt::gray), QString(), -1);
        dlg.show();
        // 47 lies between two steps and the dial itself settles on 45, which the angle and the
        // label then follow.
        dlg.ArcDial_XuanZhuan->setValue(47); // steps of 5 degrees
        QCOMPARE(dlg.ArcDial_XuanZhuan->value(), 45);
        QCOMPARE(dlg.ImageViewer->rotationAngle(), 45.0);
        QCOMPARE(dlg.Label_XuanZhuanZhi->text(), QStringLiteral("45°"));
        QTest::mouseClick(dlg.Button_FanSe, Qt::LeftButton);

        QTest::mouseClick(dlg.Button_HuiFuYuanTu, Qt::LeftButton);
        // The effects are back to their defaults at once, while the turn back is left to an
        // animation.
        QCOMPARE(dlg.ImageViewer->effects(), TTuPianXiaoGuo());
        QCOMPARE(dlg.findChildren<QPropertyAnimation *>().size(), 1);
        // The count drops to 0 only when the animation object is deleted, so the dial, angle and
        // label are read after the turn has ended.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.findChildren<QPropertyAnimation *>().size(), 0, 3000);
        QCOMPARE(dlg.ArcDial_XuanZhuan->value(), 0);
        QCOMPARE(dlg.ImageViewer->rotationAngle(), 0.0);
        QCOMPARE(dlg.Label_XuanZhuanZhi->text(), QStringLiteral("0°"));
    }

    void resetWithDialAtZeroStartsNoAnimation()
    {
        TTuPianChaKanFrm dlg(nullptr, &usd, solid(60, 40, Qt::gray), QString(), -1);
        dlg.show();
        dlg.TrackBar_DuiBiDu->setValue(180);
        QTest::mouseClick(dlg.Button_HuiFuYuanTu, Qt::LeftButton);
        // Contrast was the only change and the dial stands at 0, so there is no angle to animate
        // back.
        QVERIFY(dlg.findChildren<QPropertyAnimation *>().isEmpty());
        QCOMPARE(dlg.ImageViewer->effects().duiBiDu, false);
        QCOMPARE(dlg.ImageViewer->shownPicture().pixel(1, 1), dlg.ImageViewer->picture().pixel(1, 1));
    }

    void wheelZooms()
    {
        TTuPianChaKanFrm dlg(nullptr, &usd, solid(600, 400, Qt::gray), QString(), -1);
        dlg.show();
        // Waiting for the window lets pending layout and resize events run before the starting
        // zoom is read.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const double before = dlg.ImageViewer->zoom();
        QWidget *vp = dlg.ImageViewer->viewport();
        const QPointF at = vp->rect().center();
        QWheelEvent up(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &up);
        QVERIFY(dlg.ImageViewer->zoom() > before * 1.1);
        // One wheel notch is 120, so -240 is two notches. A single one would only undo the zoom
        // in; the second takes it below the start.
        QWheelEvent down(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &down);
        QVERIFY(dlg.ImageViewer->zoom() < before);
    }

    void modalResults()
    {
        // through the launcher, as every window opens it: "退出" is 1, Esc is 2
        InstallClinicDialogs();
        {
            // The answer has to be in place before the launcher is called, because that call
            // returns only once the dialog is closed.
            testsupport::DialogAnswer<TTuPianChaKanFrm> viewer([](TTuPianChaKanFrm *dlg) {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("图片查看"));
                QTest::mouseClick(dlg->Button_TuiChu, Qt::LeftButton);
            });
            QCOMPARE(TMyDataModule::ShowTuPianChaKanFrm(&usd, solid(10, 10, Qt::red), QStringLiteral("照片"), -1), 1);
            QVERIFY(viewer.answered());
        }
        {
            testsupport::DialogAnswer<TTuPianChaKanFrm> viewer([](TTuPianChaKanFrm *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
            QCOMPARE(TMyDataModule::ShowTuPianChaKanFrm(&usd, QImage(), QString(), -1), 2);
            QVERIFY(viewer.answered());
        }
        // The launcher table is static and would keep this entry beyond the test.
        TMyDataModule::DialogLaunchers().tuPianChaKan = nullptr;
    }
};

QTEST_MAIN(TestTuPianChaKan)
#include "tst_tupianchakan.moc"
