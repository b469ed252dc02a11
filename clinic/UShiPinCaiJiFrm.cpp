/*
 * Shows a camera's live picture and copies one frame into the caller's image. The constructor
 * lists the cameras, the first showEvent starts the chosen one, and each frame then goes from the
 * sink through onVideoFrame into the preview box, which holds the only copy that
 * Button_PaiYiZhangClick can take. Choosing another camera builds a new QCamera, while choosing
 * another format restarts the existing one. m_formats and the format list must keep the same
 * order, because the list index selects the format.
 */
#include "clinic/UShiPinCaiJiFrm.h"

#include <QCamera>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

QString ShiPinGeShiMingCheng(const QCameraFormat &format)
{
    const QSize s = format.resolution();
    // The rate is cut to a whole number, so 1280 by 720 at 29.97 reads "1280 x 720  29FPS".
    // Different formats can end up with the same text, so a format is found by its index and not
    // by its name.
    return QStringLiteral("%1 x %2  %3FPS").arg(s.width()).arg(s.height()).arg(int(format.maxFrameRate()));
}

// ---------------------------------------------------------------- preview box

TShiPinYuLan::TShiPinYuLan(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background for this widget, so paintEvent has to cover the whole
    // area itself, which its fillRect does even when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

void TShiPinYuLan::setFrame(const QImage &image)
{
    m_image = image;
    // Only asks for a repaint. Frames that arrive faster than the box is painted replace each
    // other, and the newest is drawn.
    update();
}

void TShiPinYuLan::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    if (m_image.isNull())
        return;
    // A 1280 x 720 frame in a 640 x 640 box becomes 640 x 360, leaving grey bars of about 140
    // pixels above and below. m_image itself keeps its full size.
    QSize target = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), target);
    r.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, m_image);
}

// ---------------------------------------------------------------- dialog

TShiPinCaiJiFrm::TShiPinCaiJiFrm(QWidget *Owner, QImage &bm) : GLO_ChuangKou_DuiHuaKuang(Owner), m_bm(bm)
{
    // Creates the boxes and connects their signals, so it must come before they are filled below.
    buildLayout();

    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setVideoSink(m_sink);
    // The sink hands every frame over as a shared, reference-counted QVideoFrame; with the
    // receiver living on the GUI thread the preview is only ever touched there.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &TShiPinCaiJiFrm::onVideoFrame);

    m_devices = QMediaDevices::videoInputs();
    const QCameraDevice standard = QMediaDevices::defaultVideoInput();
    {
        // Filling the box would otherwise report each index change to onCameraChosen.
        const QSignalBlocker block(ComboBox_SheXiangTou);
        for (const QCameraDevice &d : m_devices)
            ComboBox_SheXiangTou->addItem(d.description());
        if (!m_devices.isEmpty()) {
            const int i = m_devices.indexOf(standard); // the system's default camera is used first
            ComboBox_SheXiangTou->setCurrentIndex(i >= 0 ? i : 0);
        }
    }
    if (m_devices.isEmpty()) {
        Label_TiShi->setText(QStringLiteral("未检测到摄像头。请连接摄像头后重新打开本窗口。"));
        ComboBox_SheXiangTou->setEnabled(false);
        ComboBox_CaiJiGeShi->setEnabled(false);
    }
}

TShiPinCaiJiFrm::~TShiPinCaiJiFrm()
{
    stopCamera();
}

void TShiPinCaiJiFrm::buildLayout()
{
    setWindowTitle(QStringLiteral("视频采集"));
    resize(900, 640);

    ComboBox_SheXiangTou = new QComboBox(this);
    ComboBox_SheXiangTou->setObjectName(QStringLiteral("ComboBox_SheXiangTou"));
    ComboBox_CaiJiGeShi = new QComboBox(this);
    ComboBox_CaiJiGeShi->setObjectName(QStringLiteral("ComboBox_CaiJiGeShi"));
    ComboBox_SheXiangTou->setMinimumWidth(260);
    ComboBox_CaiJiGeShi->setMinimumWidth(180);

    Image_YuLan = new TShiPinYuLan(this);
    Image_YuLan->setObjectName(QStringLiteral("Image_YuLan"));
    Label_TiShi = new QLabel(this);
    Label_TiShi->setObjectName(QStringLiteral("Label_TiShi"));
    Label_TiShi->setWordWrap(true);
    Label_TiShi->setStyleSheet(QStringLiteral("color: #b00000;"));

    Button_PaiYiZhang = new QPushButton(QStringLiteral("拍一张"), this);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_PaiYiZhang, Button_TuiChu}) {
        // Keeps Enter from pressing one of these buttons by default, which could take a picture or
        // close the dialog unasked.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("摄像头:"), this));
    top->addWidget(ComboBox_SheXiangTou, 2);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("采集格式:"), this));
    top->addWidget(ComboBox_CaiJiGeShi, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label_TiShi, 1);
    bottom->addWidget(Button_PaiYiZhang);
    bottom->addWidget(Button_TuiChu);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(Image_YuLan, 1);
    root->addLayout(bottom);

    connect(Button_PaiYiZhang, &QPushButton::clicked, this, &TShiPinCaiJiFrm::Button_PaiYiZhangClick);
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(ComboBox_SheXiangTou, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TShiPinCaiJiFrm::onCameraChosen);
    connect(ComboBox_CaiJiGeShi, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TShiPinCaiJiFrm::applyFormat);
}

void TShiPinCaiJiFrm::showEvent(QShowEvent *event)
{
    GLO_ChuangKou_DuiHuaKuang::showEvent(event);
    // The camera starts with the first showing only. Later show events, such as after minimising,
    // leave it as it is. Until m_started is set, onCameraChosen ignores changes too.
    if (m_started || m_devices.isEmpty())
        return;
    m_started = true;
    startCamera(m_devices.value(ComboBox_SheXiangTou->currentIndex()));
}

void TShiPinCaiJiFrm::onCameraChosen(int index)
{
    if (m_started && index >= 0 && index < m_devices.size())
        startCamera(m_devices.at(index));
}

void TShiPinCaiJiFrm::startCamera(const QCameraDevice &device)
{
    stopCamera();
    if (m_camera) {
        // Detached before it is deleted, so the session never holds a pointer to a camera that is
        // gone.
        m_session->setCamera(nullptr);
        delete m_camera;
        m_camera = nullptr;
    }
    Label_TiShi->clear();
    m_camera = new QCamera(device, this);
    // Connected before start(), so an error while starting already reaches Label_TiShi.
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { onCameraError(text); });
    m_session->setCamera(m_camera);

    // resolution first: the largest picture at its fastest rate comes last and is chosen
    m_formats = device.videoFormats();
    // Sorts by pixel count, then by rate: 640 x 480 at 30 (307200 pixels), 1280 x 720 at 30
    // (921600), 1280 x 720 at 60. The last of these is chosen. The products are 64-bit so large
    // sizes can't overflow, and equal formats keep the camera's order.
    std::stable_sort(m_formats.begin(), m_formats.end(), [](const QCameraFormat &a, const QCameraFormat &b) {
        const qint64 pa = qint64(a.resolution().width()) * a.resolution().height();
        const qint64 pb = qint64(b.resolution().width()) * b.resolution().height();
        return pa != pb ? pa < pb : a.maxFrameRate() < b.maxFrameRate();
    });
    {
        // Without the block, clearing and filling the list would call applyFormat and restart the
        // camera; the format is set directly below instead.
        const QSignalBlocker block(ComboBox_CaiJiGeShi);
        ComboBox_CaiJiGeShi->clear();
        for (const QCameraFormat &f : m_formats)
            ComboBox_CaiJiGeShi->addItem(ShiPinGeShiMingCheng(f));
        // With no formats this is -1, meaning no selection, and the camera then starts with its
        // own default setting.
        ComboBox_CaiJiGeShi->setCurrentIndex(int(m_formats.size()) - 1);
    }
    if (!m_formats.isEmpty())
        m_camera->setCameraFormat(m_formats.last());
    m_camera->start();
}

void TShiPinCaiJiFrm::applyFormat(int index)
{
    // An index of -1 means nothing is selected. The upper bound guards the lookup in m_formats.
    if (!m_camera || index < 0 || index >= m_formats.size())
        return;
    Label_TiShi->clear();
    m_camera->stop();
    m_camera->setCameraFormat(m_formats.at(index));
    m_camera->start();
}

void TShiPinCaiJiFrm::stopCamera()
{
    // Stops the camera but keeps the object, so this can be called repeatedly and before a camera
    // exists.
    if (m_camera)
        m_camera->stop();
}

bool TShiPinCaiJiFrm::cameraActive() const
{
    return m_camera && m_camera->isActive();
}

// m_camera is kept after an error, so choosing another format clears the message and tries to
// start it again.
void TShiPinCaiJiFrm::onCameraError(const QString &text)
{
    // the camera is turned off; the preview keeps the last picture it had
    stopCamera();
    Label_TiShi->setText(text.isEmpty() ? QStringLiteral("摄像头无法启动,请检查摄像头是否被其他程序占用。")
                                        : QStringLiteral("摄像头无法启动: %1").arg(text));
}

void TShiPinCaiJiFrm::onVideoFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return; // this frame is skipped
    Image_YuLan->setFrame(image);
}

void TShiPinCaiJiFrm::Button_PaiYiZhangClick()
{
    // Before the first frame there is nothing to take, so the click does nothing and the dialog
    // stays open.
    if (Image_YuLan->frame().isNull())
        return;
    // Takes the frame last shown, at the camera's resolution and not the preview's. copy() gives
    // the caller pixels of their own, and this must happen before the result ends the dialog.
    m_bm = Image_YuLan->frame().copy();
    SetModalResult(mrOk);
}

void TShiPinCaiJiFrm::done(int r)
{
    stopCamera(); // the camera runs only while the dialog is shown
    GLO_ChuangKou_DuiHuaKuang::done(r);
}
