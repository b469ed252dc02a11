#pragma once
// The picture viewer: one picture (a patient photo, one attachment) or every attachment
// picture of a patient, with zoom, rotation, contrast, inversion and grey scale for looking at
// scans and films.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QDateTime>
#include <QGraphicsView>
#include <QImage>
#include <QVector>

class QDial;
class QGraphicsPixmapItem;
class QLabel;
class QPushButton;
class QSlider;
class TMyDataModule;
class TmyUserSecurityData;

// ---- the rules, without a screen ----

// One attachment of a patient, without its content.
struct TFuJianTuPianHang {
    qint64 liushuisn = 0;
    QDateTime daorushijian; // import time
    QString zhaiyao;        // summary
    double megasize = 0;    // size in MB
};

// The attachment pictures of a patient: the list newest first, the content one row at a time.
class TFuJianTuPianLieBiao {
public:
    // Every attachment of the patient, newest import first (the later one first within the same
    // instant). Database errors reach the caller.
    static QVector<TFuJianTuPianHang> load(TMyDataModule &dm, qint64 bingrensn);
    // The stored content of one attachment; false when it cannot be read.
    static bool readContent(TMyDataModule &dm, qint64 liushuisn, QByteArray &ms);
    // The line under the picture: import time, pixel size (0 x 0 when the picture is not
    // readable), size in MB and summary.
    static QString miaoShu(const TFuJianTuPianHang &row, QSize pictureSize);
};

// Where the browse buttons stand in a list ordered newest first. It opens on the last row (the
// earliest picture), so "下一张" does nothing until "上一张" has been used.
class TFuJianLiuLanWeiZhi {
public:
    void reset(int count);
    int current() const { return m_row; }
    // Each returns true when it moved to another row (which is then shown): "上一张" towards
    // the newest, "下一张" towards the earliest; neither moves past an end.
    bool prior();
    bool next();

private:
    int m_count = 0;
    int m_row = -1;
};

// The three picture effects of the viewer.
struct TTuPianXiaoGuo {
    bool duiBiDu = false;        // contrast on
    double duiBiDuZhi = 1.2;     // contrast, brightness staying 0
    bool fanSe = false;          // invert
    bool huiJie = false;         // monochrome (grey scale)
    bool operator==(const TTuPianXiaoGuo &o) const
    {
        return duiBiDu == o.duiBiDu && qFuzzyCompare(duiBiDuZhi, o.duiBiDuZhi) && fanSe == o.fanSe
               && huiJie == o.huiJie;
    }
};
// The picture with the effects that are on applied.
QImage ApplyTuPianXiaoGuo(const QImage &source, const TTuPianXiaoGuo &xiaoguo);

// ---- the widgets ----

// The picture area: the mouse wheel zooms, the picture turns around its centre, the effects
// apply to what is shown while the original stays untouched.
class TTuPianShiTu : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double StartScale = 0.39;
    explicit TTuPianShiTu(QWidget *parent = nullptr);

    void setPicture(const QImage &image);
    const QImage &picture() const { return m_original; }
    bool hasPicture() const { return !m_original.isNull(); }
    void setEffects(const TTuPianXiaoGuo &xiaoguo);
    const TTuPianXiaoGuo &effects() const { return m_effects; }
    void setRotationAngle(double degrees);
    double rotationAngle() const;
    void fitToView();
    double zoom() const;
    // the picture as it is shown now (effects applied), for tests and screenshots
    QImage shownPicture() const { return m_shown; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void refresh();
    QGraphicsPixmapItem *m_item = nullptr;
    QImage m_original;
    QImage m_shown;
    TTuPianXiaoGuo m_effects;
};

class TTuPianChaKanFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
    // the dial's angle as the animation of "恢复原图" drives it
    Q_PROPERTY(double xuanZhuanJiaoDu READ xuanZhuanJiaoDu WRITE setXuanZhuanJiaoDu)
public:
    TTuPianChaKanFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QImage &tupian, const QString &miaosu,
                     qint64 bingrensn);

    double xuanZhuanJiaoDu() const;
    void setXuanZhuanJiaoDu(double degrees);

    TTuPianShiTu *ImageViewer = nullptr;
    QLabel *Label_MiaoShu = nullptr;
    QPushButton *Button_ShangYiZhang = nullptr;
    QPushButton *Button_XiaYiZhang = nullptr;
    QDial *ArcDial_XuanZhuan = nullptr;
    QLabel *Label_XuanZhuanZhi = nullptr;
    QSlider *TrackBar_DuiBiDu = nullptr;
    QLabel *Label_DuiBiDuZhi = nullptr;
    QPushButton *Button_FanSe = nullptr;
    QPushButton *Button_HuiJie = nullptr;
    QPushButton *Button_HuiFuYuanTu = nullptr;
    QPushButton *Button_TuiChu = nullptr;

    // The attachment list of patient mode (empty in picture mode) and the row shown.
    const QVector<TFuJianTuPianHang> &fuJianLieBiao() const { return m_rows; }
    int dangQianHang() const { return m_weizhi.current(); }

    void Button_ShangYiZhangClick();
    void Button_XiaYiZhangClick();
    void Button_FanSeClick();
    void Button_HuiJieClick();
    void Button_HuiFuYuanTuClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void loadPatient();
    void showRow(int row);
    void onDialChanged(int value);
    void onContrastChanged(int value);

    const TmyUserSecurityData *m_pUSD;
    qint64 m_bingrensn;
    QVector<TFuJianTuPianHang> m_rows;
    TFuJianLiuLanWeiZhi m_weizhi;
    bool m_fitOnShow = false;
    double m_jiaodu = 0;
};

// Puts the viewer into the data module's launchers.
void InstallTuPianChaKanFrm();
