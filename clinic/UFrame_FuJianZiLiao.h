#pragma once
// The attachments of the workbench: pictures kept with the current patient (scanned reports,
// photographs), imported from a JPEG or PNG file or taken with the camera, viewed large or
// turned, saved as a file, their summary corrected, deleted and printed.

#include "UFrame_BingRen.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/DataSet.h"

#include <QImage>

class QDial;
class QLabel;
class QMenu;
class QPushButton;
class TMyDataModule;

// The reads of the frame, and the file name a saved copy is offered under.
class TFuJianZiLiaoChaXun {
public:
    explicit TFuJianZiLiaoChaXun(TMyDataModule &dm) : m_dm(dm) {}
    // The patient's attachments without their pictures, with MEGASIZE and the importer's name.
    fb::DataSet FuJian(qint64 bingrensn);
    // The stored bytes of one attachment; false when there are none.
    bool NeiRong(qint64 liushuisn, QByteArray &bytes);
    // The stored source name reduced to its last part: whatever folders it carries (either
    // slash) never reach the save dialog.
    static QString JiChuWenJianMing(const QString &yuanshiwenjianming);
    // The chosen save path; without an extension it gets the source name's, in lower case.
    static QString LingCunLuJing(const QString &chosen, const QString &yuanshiwenjianming);

private:
    TMyDataModule &m_dm;
};

class TFrame_FuJianZiLiao : public TFrame_BingRen {
    Q_OBJECT
public:
    explicit TFrame_FuJianZiLiao(QWidget *parent = nullptr);

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;
    void Button_ShuaXinClick();          // "刷新显示"
    void Button_DaoRuClick();            // "导入图片文件": asks for the file
    void Button_CameraClick();           // "摄像头采集"
    void Button_FullViewImageClick();    // "查看大图"
    void Button_LingCunWeiClick();       // "另存为文件": asks for the name
    void MenuItem_XiuDingZhaiYaoClick(); // "修订本条资料摘要信息"
    void MenuItem_ShanChuClick();        // "删除本条附件资料"
    void MenuItem8Click();               // "打印本条图片"
    // The steps after the file dialogs and the camera, so that they can be driven directly.
    bool DaoRuTuPianWenJian(const QString &path);
    bool DaoRuSheXiangTouTuPian(const QImage &img);
    bool LingCunWeiWenJian(const QString &chosen);
    // The proposed name of the save dialog for the selected row.
    QString LingCunJianYiMing() const;
    const QImage &CurrentPicture() const { return m_picture; }
    bool IsListLoaded() const { return m_loaded; }

    TFilteredGrid m_list;
    QLabel *ImageControl_NeiRong = nullptr;
    QDial *ArcDial_RotateImage = nullptr;
    QMenu *PopupMenu_FuJian = nullptr;
    QPushButton *Button_ShuaXin = nullptr;
    QPushButton *Button_DaoRu = nullptr;
    QPushButton *Button_Camera = nullptr;
    QPushButton *Button_FullViewImage = nullptr;
    QPushButton *Button_LingCunWei = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 patientSN() const;
    void loadList(qint64 select = -1);
    void onRowChanged();
    void showPicture();
    bool checkImportRight();
    bool store(const QByteArray &bytes, const QString &filename);
    QString field(const char *name) const;
    bool m_loaded = false;
    QImage m_picture;
    QByteArray m_bytes;
};
