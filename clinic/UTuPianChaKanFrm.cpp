/*
 * Shows pictures in a zoomable, rotatable view, either one image handed in by the caller or the
 * stored attachments of one patient, chosen by whether the patient number is above zero. In
 * patient mode the list is read first without contents, a browse position picks the row, and
 * showRow then fetches that row's bytes and decodes them. Effect changes go from the buttons and
 * slider into the view, which recomputes the displayed image from the untouched original. Rotation
 * passes through one property setter, shared by the dial and the reset animation. The launcher has
 * to be installed before other code can open the dialog through the data module.
 */
#include "clinic/UTuPianChaKanFrm.h"

#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QDial>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

// ---------------------------------------------------------------- attachment list

QVector<TFuJianTuPianHang> TFuJianTuPianLieBiao::load(TMyDataModule &dm, qint64 bingrensn)
{
    // load reads the columns by position, so the select list and the indexes 0 to 3 below must
    // change together. The sort order matters too: TFuJianLiuLanWeiZhi takes row 0 as the newest
    // and the last row as the earliest.
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT LIUSHUISN, DAORUSHIJIAN, ZHAIYAO, BYTESIZE FROM G_FJ_A1 "
                                                   "WHERE BINGRENSN = :BINGRENSN "
                                                   "ORDER BY DAORUSHIJIAN DESC, LIUSHUISN DESC"),
                                    {{"BINGRENSN", bingrensn}});
    QVector<TFuJianTuPianHang> rows;
    rows.reserve(ds.rowCount());
    for (int i = 0; i < ds.rowCount(); ++i) {
        TFuJianTuPianHang r;
        r.liushuisn = ds.value(i, 0).toLongLong();
        r.daorushijian = ds.value(i, 1).toDateTime();
        r.zhaiyao = ds.value(i, 2).toString();
        // Bytes become megabytes in floating point, so fractions survive: 1572864 bytes gives 1.5.
        r.megasize = double(ds.value(i, 3).toLongLong()) / 1024.0 / 1024.0;
        rows.append(r);
    }
    return rows;
}

bool TFuJianTuPianLieBiao::readContent(TMyDataModule &dm, qint64 liushuisn, QByteArray &ms)
{
    return dm.BLOB_DuShuJu(QStringLiteral("SELECT FUJIANNEIRONG FROM G_FJ_A1 WHERE LIUSHUISN = :LIUSHUISN"), ms,
                           {{"LIUSHUISN", liushuisn}});
}

QString TFuJianTuPianLieBiao::miaoShu(const TFuJianTuPianHang &row, QSize pictureSize)
{
    // Chained arg calls fill the lowest marker left, so the free-text summary goes last; a "%1"
    // typed in it is then kept as text instead of being replaced. qMax turns the -1 of an invalid
    // QSize into 0, and "%8.2f" pads the size to eight characters.
    return QStringLiteral("导入时间:%1 (尺寸:%2 x %3,大小%4 Mb),摘要: %5")
        .arg(row.daorushijian.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(qMax(0, pictureSize.width()))
        .arg(qMax(0, pictureSize.height()))
        .arg(QString::asprintf("%8.2f", row.megasize))
        .arg(row.zhaiyao.trimmed());
}

// ---------------------------------------------------------------- browse position

void TFuJianLiuLanWeiZhi::reset(int count)
{
    // A negative count is treated as empty. With 5 rows the position starts at 4; with none it
    // becomes -1, which both prior and next refuse to leave.
    m_count = qMax(0, count);
    m_row = m_count - 1;
}

bool TFuJianLiuLanWeiZhi::prior()
{
    // Covers the newest row (0) and the empty list (-1) in one test.
    if (m_row <= 0)
        return false;
    --m_row;
    return true;
}

bool TFuJianLiuLanWeiZhi::next()
{
    // The first half is needed for an empty list, where the row is -1. With 5 rows, row 4 is the
    // end and the move is refused.
    if (m_row < 0 || m_row >= m_count - 1)
        return false;
    ++m_row;
    return true;
}

// ---------------------------------------------------------------- effects

QImage ApplyTuPianXiaoGuo(const QImage &source, const TTuPianXiaoGuo &xiaoguo)
{
    // With nothing to apply, the source is returned in its own pixel format, without a per-pixel
    // pass.
    if (source.isNull() || !(xiaoguo.duiBiDu || xiaoguo.fanSe || xiaoguo.huiJie))
        return source;
    // one table per channel value: big scans stay quick to redraw while the slider moves
    std::array<uchar, 256> lut;
    // Contrast stretches values around the midpoint 0.5, then inversion flips the result. At
    // contrast 1.5, 200 becomes 236, 220 is capped at 255 and 40 falls to 0. With grey scale alone
    // the table maps each value to itself.
    for (int v = 0; v < 256; ++v) {
        double x = v / 255.0;
        if (xiaoguo.duiBiDu)
            x = (x - 0.5) * xiaoguo.duiBiDuZhi + 0.5;
        if (xiaoguo.fanSe)
            x = 1.0 - x;
        // Contrast can push x outside 0 to 1; without the clamp the conversion to uchar would wrap
        // bright areas to dark.
        lut[v] = uchar(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
    }
    // ARGB32 stores each pixel as one QRgb, which the cast of scanLine below depends on. Writing
    // through scanLine detaches the image data, so the source stays unchanged.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            if (xiaoguo.huiJie) {
                // The weights add up to 100, so the index stays within 0 to 255. Red 200, green
                // 100, blue 50 gives 12450 / 100 = 124, which then goes through the table; alpha
                // is copied as it was.
                const uchar g = lut[(qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) / 100];
                line[x] = qRgba(g, g, g, qAlpha(p));
            } else {
                line[x] = qRgba(lut[qRed(p)], lut[qGreen(p)], lut[qBlue(p)], qAlpha(p));
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------- picture area

TTuPianShiTu::TTuPianShiTu(QWidget *parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    // The scene owns this one item. Later pictures only replace its pixmap, so the rotation set on
    // it carries over from picture to picture.
    m_item = scene()->addPixmap(QPixmap());
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setBackgroundBrush(QColor(0x8D, 0xA9, 0xC4));
    setToolTip(QStringLiteral("鼠标滚轮放大/缩小图片"));
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Makes scale() in wheelEvent hold the point under the cursor in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setTransform(QTransform::fromScale(StartScale, StartScale));
}

void TTuPianShiTu::setPicture(const QImage &image)
{
    // The pixmap has to be replaced first, because the rotation centre is taken from the item's
    // bounding rectangle, and the scene rectangle in turn from the item turned about that centre.
    m_original = image;
    refresh();
    m_item->setTransformOriginPoint(m_item->boundingRect().center());
    scene()->setSceneRect(m_item->sceneBoundingRect());
}

void TTuPianShiTu::setEffects(const TTuPianXiaoGuo &xiaoguo)
{
    // Avoids recomputing the whole image when the same effect button is pressed twice.
    if (xiaoguo == m_effects)
        return;
    m_effects = xiaoguo;
    refresh();
}

void TTuPianShiTu::refresh()
{
    // Starting from m_original each time keeps effects from piling up: contrast 1.5 followed by
    // 1.2 shows 1.2, not 1.8.
    m_shown = ApplyTuPianXiaoGuo(m_original, m_effects);
    m_item->setPixmap(QPixmap::fromImage(m_shown));
}

void TTuPianShiTu::setRotationAngle(double degrees)
{
    m_item->setRotation(degrees);
    // Turning changes the extent: a 1000 x 500 picture at 90 degrees needs 500 x 1000. Without
    // this the scrollable area would keep the old shape.
    scene()->setSceneRect(m_item->sceneBoundingRect());
}

double TTuPianShiTu::rotationAngle() const
{
    return m_item->rotation();
}

void TTuPianShiTu::fitToView()
{
    if (!hasPicture())
        return;
    scene()->setSceneRect(m_item->sceneBoundingRect());
    // Replaces the view's scale, including any wheel zoom. The rotation belongs to the item and is
    // not lost.
    fitInView(m_item, Qt::KeepAspectRatio);
}

double TTuPianShiTu::zoom() const
{
    return transform().m11(); // the view only scales: the picture itself turns
}

void TTuPianShiTu::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    // A purely horizontal wheel movement has no vertical delta. Ignoring the event leaves it for
    // the parent widget.
    if (steps == 0 || !hasPicture()) {
        event->ignore();
        return;
    }
    // An ordinary wheel notch reports 120, giving a factor of 1.15; two notches give 1.3225.
    // Because it is a power, one notch back exactly undoes one forward, and fine touchpad deltas
    // scale in proportion.
    const double factor = std::pow(1.15, steps / 120.0);
    const double next = zoom() * factor;
    if (next < 0.02 || next > 40.0) // neither a dot nor one pixel over the whole screen
        return;
    scale(factor, factor);
    event->accept();
}

// ---------------------------------------------------------------- dialog

TTuPianChaKanFrm::TTuPianChaKanFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QImage &tupian,
                                   const QString &miaosu, qint64 bingrensn)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd), m_bingrensn(bingrensn)
{
    // Both modes below write to the widgets, so these must exist first. A positive patient number
    // takes precedence, and tupian and miaosu are then not used.
    buildLayout();
    if (m_bingrensn > 0) {
        loadPatient();
    } else {
        if (!tupian.isNull() && !tupian.size().isEmpty()) {
            ImageViewer->setPicture(tupian);
            ImageViewer->fitToView();
            m_fitOnShow = true; // the view has its real size only once shown
            Label_MiaoShu->setText(miaosu);
        }
        // A single picture has nothing to browse to.
        for (QPushButton *b : {Button_ShangYiZhang, Button_XiaYiZhang}) {
            b->setVisible(false);
            b->setEnabled(false);
        }
    }
}

void TTuPianChaKanFrm::buildLayout()
{
    setWindowTitle(QStringLiteral("图片查看"));
    resize(1100, 700);

    ImageViewer = new TTuPianShiTu(this);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    Label_MiaoShu = new QLabel(this);
    Label_MiaoShu->setObjectName(QStringLiteral("Label_MiaoShu"));
    Label_MiaoShu->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label_MiaoShu->setMinimumWidth(200);
    // With the Ignored policy a long description does not force the dialog wider; the label takes
    // the space the layout gives it.
    Label_MiaoShu->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Button_ShangYiZhang = new QPushButton(QStringLiteral("上一张"), this);
    Button_XiaYiZhang = new QPushButton(QStringLiteral("下一张"), this);

    auto *below = new QHBoxLayout;
    below->addWidget(Label_MiaoShu, 1);
    below->addWidget(Button_ShangYiZhang);
    below->addWidget(Button_XiaYiZhang);
    auto *left = new QVBoxLayout;
    left->addWidget(ImageViewer, 1);
    left->addLayout(below);

    auto *dialCaption = new QLabel(QStringLiteral("旋转图片"), this);
    ArcDial_XuanZhuan = new QDial(this);
    ArcDial_XuanZhuan->setObjectName(QStringLiteral("ArcDial_XuanZhuan"));
    ArcDial_XuanZhuan->setToolTip(QStringLiteral("对当前图片旋转不同角度展示"));
    ArcDial_XuanZhuan->setRange(-180, 180);
    ArcDial_XuanZhuan->setSingleStep(5);
    ArcDial_XuanZhuan->setPageStep(15);
    ArcDial_XuanZhuan->setNotchTarget(15);
    ArcDial_XuanZhuan->setNotchesVisible(true);
    // Lets the dial run through the joint where -180 and 180 are the same direction.
    ArcDial_XuanZhuan->setWrapping(true);
    ArcDial_XuanZhuan->setValue(0);
    ArcDial_XuanZhuan->setFixedSize(140, 140);
    Label_XuanZhuanZhi = new QLabel(QStringLiteral("0°"), this);
    Label_XuanZhuanZhi->setAlignment(Qt::AlignCenter);

    auto *contrastCaption = new QLabel(QStringLiteral("对比度"), this);
    TrackBar_DuiBiDu = new QSlider(Qt::Horizontal, this);
    TrackBar_DuiBiDu->setObjectName(QStringLiteral("TrackBar_DuiBiDu"));
    TrackBar_DuiBiDu->setRange(50, 200); // hundredths: 0.5 to 2.0
    TrackBar_DuiBiDu->setSingleStep(5);
    TrackBar_DuiBiDu->setPageStep(10);
    // Set before the signals are connected, so contrast stays off until the slider is moved. 120
    // agrees with the 1.20 label and the default in TTuPianXiaoGuo.
    TrackBar_DuiBiDu->setValue(120);
    Label_DuiBiDuZhi = new QLabel(QStringLiteral("1.20"), this);
    Label_DuiBiDuZhi->setAlignment(Qt::AlignCenter);

    Button_FanSe = new QPushButton(QStringLiteral("反色(影像片)"), this);
    Button_HuiJie = new QPushButton(QStringLiteral("灰阶(扫描件)"), this);
    Button_HuiFuYuanTu = new QPushButton(QStringLiteral("恢复原图"), this);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);

    auto *side = new QVBoxLayout;
    side->addWidget(dialCaption);
    side->addWidget(ArcDial_XuanZhuan, 0, Qt::AlignHCenter);
    side->addWidget(Label_XuanZhuanZhi);
    side->addSpacing(12);
    side->addWidget(contrastCaption);
    side->addWidget(TrackBar_DuiBiDu);
    side->addWidget(Label_DuiBiDuZhi);
    side->addSpacing(12);
    side->addWidget(Button_FanSe);
    side->addWidget(Button_HuiJie);
    side->addWidget(Button_HuiFuYuanTu);
    side->addStretch(1);
    side->addWidget(Button_TuiChu);

    auto *sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    sidePanel->setFixedWidth(180);

    auto *root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addWidget(sidePanel);

    // Auto-default buttons in a dialog react to Enter; switching that off stops Enter from paging
    // or changing the effect.
    for (QPushButton *b : {Button_ShangYiZhang, Button_XiaYiZhang, Button_FanSe, Button_HuiJie, Button_HuiFuYuanTu,
                           Button_TuiChu})
        b->setAutoDefault(false);

    connect(Button_ShangYiZhang, &QPushButton::clicked, this, &TTuPianChaKanFrm::Button_ShangYiZhangClick);
    connect(Button_XiaYiZhang, &QPushButton::clicked, this, &TTuPianChaKanFrm::Button_XiaYiZhangClick);
    connect(Button_FanSe, &QPushButton::clicked, this, &TTuPianChaKanFrm::Button_FanSeClick);
    connect(Button_HuiJie, &QPushButton::clicked, this, &TTuPianChaKanFrm::Button_HuiJieClick);
    connect(Button_HuiFuYuanTu, &QPushButton::clicked, this, &TTuPianChaKanFrm::Button_HuiFuYuanTuClick);
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(ArcDial_XuanZhuan, &QDial::valueChanged, this, &TTuPianChaKanFrm::onDialChanged);
    connect(TrackBar_DuiBiDu, &QSlider::valueChanged, this, &TTuPianChaKanFrm::onContrastChanged);
}

void TTuPianChaKanFrm::showEvent(QShowEvent *event)
{
    GLO_ChuangKou_DuiHuaKuang::showEvent(event);
    if (m_fitOnShow) {
        // Cleared so that showing the dialog again keeps the zoom the user has chosen.
        m_fitOnShow = false;
        ImageViewer->fitToView();
    }
}

void TTuPianChaKanFrm::loadPatient()
{
    TMyDataModule *dm = MyDataModule();
    if (!dm)
        return;
    try {
        m_rows = TFuJianTuPianLieBiao::load(*dm, m_bingrensn);
    } catch (const std::exception &e) {
        // Execution continues with an empty list: reset sets the position to -1 and showRow is not
        // called, so the error text stays in the label.
        m_rows.clear();
        Label_MiaoShu->setText(QStringLiteral("读取附件列表失败: %1").arg(TMyDataModule::UserErrorText(e)));
    }
    m_weizhi.reset(m_rows.size());
    if (!m_rows.isEmpty())
        showRow(m_weizhi.current());
}

void TTuPianChaKanFrm::showRow(int row)
{
    // The row must be a valid index. Only the picture and the text are replaced here; zoom,
    // rotation and effects stay as set for the previous row.
    const TFuJianTuPianHang &r = m_rows.at(row);
    QByteArray ms;
    QImage picture;
    TMyDataModule *dm = MyDataModule();
    if (dm && TFuJianTuPianLieBiao::readContent(*dm, r.liushuisn, ms))
        picture = QImage::fromData(ms);
    // an attachment that is no readable picture leaves the one shown before in place
    if (!picture.isNull())
        ImageViewer->setPicture(picture);
    Label_MiaoShu->setText(TFuJianTuPianLieBiao::miaoShu(r, picture.size()));
}

void TTuPianChaKanFrm::Button_ShangYiZhangClick()
{
    // The row is reloaded only when the position really moved, so a click at the end of the list
    // costs no database read.
    if (m_bingrensn > 0 && m_weizhi.prior())
        showRow(m_weizhi.current());
}

void TTuPianChaKanFrm::Button_XiaYiZhangClick()
{
    if (m_bingrensn > 0 && m_weizhi.next())
        showRow(m_weizhi.current());
}

void TTuPianChaKanFrm::Button_FanSeClick()
{
    // Starting from the current effects preserves the contrast value, while the flags make the
    // three effects exclusive: switching one on switches the other two off.
    TTuPianXiaoGuo x = ImageViewer->effects();
    x.fanSe = true;
    x.duiBiDu = false;
    x.huiJie = false;
    ImageViewer->setEffects(x);
}

void TTuPianChaKanFrm::Button_HuiJieClick()
{
    TTuPianXiaoGuo x = ImageViewer->effects();
    x.huiJie = true;
    x.duiBiDu = false;
    x.fanSe = false;
    ImageViewer->setEffects(x);
}

void TTuPianChaKanFrm::onContrastChanged(int value)
{
    // A slider value of 150 becomes 1.5 and is shown as "1.50". Moving the slider also leaves
    // inversion or grey scale.
    TTuPianXiaoGuo x = ImageViewer->effects();
    x.duiBiDu = true;
    x.duiBiDuZhi = value / 100.0;
    x.fanSe = false;
    x.huiJie = false;
    Label_DuiBiDuZhi->setText(QString::number(x.duiBiDuZhi, 'f', 2));
    ImageViewer->setEffects(x);
}

void TTuPianChaKanFrm::onDialChanged(int value)
{
    // the dial turns in steps of 5 degrees
    const int snapped = int(std::lround(value / 5.0)) * 5;
    // 37 snaps to 35 and 38 to 40. setValue emits valueChanged again, so this method is re-entered
    // with a multiple of 5 and rotates the picture there; the return keeps the raw angle from
    // being applied.
    if (snapped != value) {
        ArcDial_XuanZhuan->setValue(snapped);
        return;
    }
    setXuanZhuanJiaoDu(value);
}

double TTuPianChaKanFrm::xuanZhuanJiaoDu() const
{
    return m_jiaodu;
}

void TTuPianChaKanFrm::setXuanZhuanJiaoDu(double degrees)
{
    const int shown = int(std::lround(degrees));
    if (ArcDial_XuanZhuan->value() != shown) {
        // The animation passes in-between angles such as 12.4. Unblocked, moving the dial to 12
        // would call onDialChanged, which would snap to 10 and overwrite the animated angle.
        const QSignalBlocker block(ArcDial_XuanZhuan);
        ArcDial_XuanZhuan->setValue(shown);
    }
    Label_XuanZhuanZhi->setText(QStringLiteral("%1°").arg(shown));
    m_jiaodu = degrees;
    ImageViewer->setRotationAngle(degrees); // kept for a picture shown later as well
}

void TTuPianChaKanFrm::Button_HuiFuYuanTuClick()
{
    // Effects and zoom are reset at once, the rotation by animation. The contrast value and the
    // slider position remain, so only the flags go off.
    TTuPianXiaoGuo x = ImageViewer->effects();
    x.duiBiDu = false;
    x.fanSe = false;
    x.huiJie = false;
    ImageViewer->setEffects(x);
    ImageViewer->fitToView();
    // The animation finds the setter by property name, so the string must match the Q_PROPERTY in
    // the header. At angle 0 there is nothing to turn.
    if (ArcDial_XuanZhuan->value() != 0)
        TzqkFunPack::AnimateFloat(this, "xuanZhuanJiaoDu", 0.0, 0.5, TAnimationType::InOut, TInterpolationType::Back);
}

void InstallTuPianChaKanFrm()
{
    // The dialog lives on the stack for the length of the modal call, so the user data pointer it
    // keeps is needed only until ShowModal returns.
    TMyDataModule::DialogLaunchers().tuPianChaKan = [](QWidget *owner, const TmyUserSecurityData *usd,
                                                       const QImage &tupian, const QString &miaosu, qint64 bingrensn) {
        TTuPianChaKanFrm dlg(owner, usd, tupian, miaosu, bingrensn);
        return dlg.ShowModal();
    };
}
