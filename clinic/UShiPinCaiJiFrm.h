#pragma once
// The camera dialog: the live picture of a camera and one still picture taken into the
// caller's image. Frames come from Qt's video sink, which hands each one to the GUI thread;
// nothing here shares a buffer with the capture thread.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QCameraDevice>
#include <QCameraFormat>
#include <QImage>
#include <QList>
#include <QWidget>

class QCamera;
class QComboBox;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoSink;

// A capture setting as the list shows it: "1280 x 720  30FPS".
QString ShiPinGeShiMingCheng(const QCameraFormat &format);

// The preview box: the latest frame scaled into the box, its proportions kept.
class TShiPinYuLan : public QWidget {
    Q_OBJECT
public:
    explicit TShiPinYuLan(QWidget *parent = nullptr);
    void setFrame(const QImage &image);
    const QImage &frame() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

class TShiPinCaiJiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // `bm` receives the still picture when the dialog ends with 1; it must outlive the dialog.
    TShiPinCaiJiFrm(QWidget *Owner, QImage &bm);
    ~TShiPinCaiJiFrm() override;

    QComboBox *ComboBox_SheXiangTou = nullptr;  // cameras
    QComboBox *ComboBox_CaiJiGeShi = nullptr;   // capture settings of the camera
    TShiPinYuLan *Image_YuLan = nullptr;        // preview
    QLabel *Label_TiShi = nullptr;              // note when there is no camera or it failed
    QPushButton *Button_PaiYiZhang = nullptr;
    QPushButton *Button_TuiChu = nullptr;

    // One frame of the camera, on the GUI thread: it becomes the preview. A frame that cannot
    // be turned into a picture is skipped.
    void onVideoFrame(const QVideoFrame &frame);
    void Button_PaiYiZhangClick();
    bool cameraActive() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void buildLayout();
    void startCamera(const QCameraDevice &device);
    void applyFormat(int index);
    void stopCamera();
    void onCameraChosen(int index);
    void onCameraError(const QString &text);

    QImage &m_bm;
    QList<QCameraDevice> m_devices;
    QList<QCameraFormat> m_formats; // kept for the setting list's change handler
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QVideoSink *m_sink = nullptr;
    bool m_started = false;
};
