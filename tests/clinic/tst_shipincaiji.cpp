// The camera dialog without a camera (as on a build machine) and the path of one frame from
// the video sink to the preview and into the caller's picture.
#include "clinic/UShiPinCaiJiFrm.h"
#include "core/UMediaBackend.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QtTest>

#include <cstring>

namespace {
// A camera frame holding the picture, as the video sink hands it over.
QVideoFrame frameOf(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32); // B, G, R, A in memory
    QVideoFrame f(QVideoFrameFormat(src.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!f.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(f.bits(0) + y * f.bytesPerLine(0), src.constScanLine(y), size_t(src.width()) * 4);
    f.unmap();
    return f;
}

QImage testPicture()
{
    QImage img(64, 48, QImage::Format_ARGB32);
    img.fill(QColor(20, 120, 220));
    for (int x = 0; x < 64; ++x)
        img.setPixelColor(x, 10, QColor(250, 200, 0));
    return img;
}
} // namespace

class TestShiPinCaiJi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SelectMediaBackend();
        QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
    }

    void withoutCamera()
    {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        QImage bm;
        TShiPinCaiJiFrm dlg(nullptr, bm);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("视频采集"));
        QCOMPARE(dlg.ComboBox_SheXiangTou->count(), 0);
        QCOMPARE(dlg.ComboBox_CaiJiGeShi->count(), 0);
        QVERIFY(dlg.Label_TiShi->text().contains(QStringLiteral("未检测到摄像头")));
        QVERIFY(!dlg.cameraActive());
        QVERIFY(dlg.Image_YuLan->frame().isNull());

        QTest::mouseClick(dlg.Button_PaiYiZhang, Qt::LeftButton); // nothing to take
        QVERIFY(dlg.isVisible());
        QVERIFY(bm.isNull());

        QTest::mouseClick(dlg.Button_TuiChu, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(dlg.result()), 2);
    }

    void modalRunEndsWithExitAndEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("退出") << false;
        QTest::newRow("Esc") << true;
    }
    void modalRunEndsWithExitAndEscape()
    {
        QFETCH(bool, escape);
        QImage bm;
        TShiPinCaiJiFrm dlg(nullptr, bm);
        testsupport::DialogAnswer<TShiPinCaiJiFrm> answer([&](TShiPinCaiJiFrm *shown) {
            if (escape)
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                QTest::mouseClick(shown->Button_TuiChu, Qt::LeftButton);
        });
        QCOMPARE(dlg.ShowModal(), 2);
        QVERIFY(bm.isNull());
        QVERIFY(!dlg.cameraActive());
    }

    void frameReachesPreviewAndIsTaken()
    {
        QImage bm;
        TShiPinCaiJiFrm dlg(nullptr, bm);
        dlg.show();
        const QImage picture = testPicture();
        const QVideoFrame frame = frameOf(picture);
        QVERIFY(frame.isValid());
        dlg.onVideoFrame(frame);
        QCOMPARE(dlg.Image_YuLan->frame().size(), picture.size());
        QCOMPARE(dlg.Image_YuLan->frame().pixelColor(5, 10), QColor(250, 200, 0));

        // a frame that is no picture is skipped: the preview keeps the last one
        dlg.onVideoFrame(QVideoFrame());
        QCOMPARE(dlg.Image_YuLan->frame().size(), picture.size());

        QTest::mouseClick(dlg.Button_PaiYiZhang, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(dlg.result()), 1);
        QCOMPARE(bm.size(), picture.size());
        QCOMPARE(bm.pixelColor(5, 10), QColor(250, 200, 0));
        QCOMPARE(bm.pixelColor(5, 30), QColor(20, 120, 220));
        // the caller's picture is its own copy, not the preview's buffer
        dlg.onVideoFrame(frameOf(QImage(8, 8, QImage::Format_ARGB32)));
        QCOMPARE(bm.size(), picture.size());
    }

    void frameFromAnotherThreadIsShownOnTheGuiThread()
    {
        // the sink may be fed on the capture thread; the preview changes only on the GUI thread
        QImage bm;
        TShiPinCaiJiFrm dlg(nullptr, bm);
        auto *sink = dlg.findChild<QVideoSink *>();
        QVERIFY(sink);
        const QVideoFrame frame = frameOf(testPicture());
        QThread *worker = QThread::create([sink, frame] { sink->setVideoFrame(frame); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_COMPARE(dlg.Image_YuLan->frame().size(), QSize(64, 48));
    }
};

QTEST_MAIN(TestShiPinCaiJi)
#include "tst_shipincaiji.moc"
