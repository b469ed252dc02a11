/*
 * Lists the picture attachments of one patient, shows the selected one and lets the user import,
 * view, save, annotate, delete and print them. The list holds no picture data: each row change
 * reads the content of that row into m_bytes and decodes it into m_picture. Saving uses the bytes,
 * while viewing and printing use the decoded picture. A new patient only empties the frame; the
 * list is read on refresh or at the first import. Changes go through the data module, and the list
 * is then read again so that it shows what is stored.
 */
#include "UFrame_FuJianZiLiao.h"

#include "UShiPinCaiJiFrm.h"
#include "core/UTuPianGeShi.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"

#include <QBuffer>
#include <QDial>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTransform>
#include <QVBoxLayout>
#include <memory>

namespace {
// Only the columns to show. Code below also reads LIUSHUISN, USERSN and YUANSHIWENJIANMING from
// the same rows, so the statement must keep them.
const QVector<QPair<QString, QString>> kColumns = {{"DAORUSHIJIAN", "导入时间"}, {"USERNAME", "导入者"},
                                                   {"MEGASIZE", "大小MB"},       {"ZHAIYAO", "摘要信息"}};
const QString kFilter = QStringLiteral("JPEG或PNG图像 (*.JPG *.JPEG *.PNG *.jpg *.jpeg *.png)");
const QString kZhaiYaoTiShi = QStringLiteral("输入摘要信息便于查阅识别");

QString picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
} // namespace

fb::DataSet TFuJianZiLiaoChaXun::FuJian(qint64 bingrensn)
{
    return m_dm.Query(QStringLiteral("SELECT A.LIUSHUISN, A.R_GUID, A.R_LASTMODIFYTIME, A.USERSN, A.DAORUSHIJIAN,"
                                     " A.BINGRENSN, A.GUANLIANLEIXING, A.ZHAIYAO, A.GUANLIANDANJUHAO, A.YUANSHIWENJIANMING,"
                                     " CAST(A.BYTESIZE / 1024.0 / 1024.0 AS NUMERIC(18,2)) AS MEGASIZE, U.USERNAME"
                                     " FROM G_FJ_A1 A LEFT JOIN G_AE01_A1 U ON U.USERSN = A.USERSN"
                                     " WHERE A.BINGRENSN = :SQLBINGRENSN ORDER BY A.DAORUSHIJIAN DESC, A.LIUSHUISN DESC"),
                      {{"SQLBINGRENSN", bingrensn}});
}

bool TFuJianZiLiaoChaXun::NeiRong(qint64 liushuisn, QByteArray &bytes)
{
    return m_dm.BLOB_DuShuJu(QStringLiteral("SELECT FUJIANNEIRONG FROM G_FJ_A1 WHERE LIUSHUISN = :SQLLIUSHUISN"), bytes,
                             {{"SQLLIUSHUISN", liushuisn}});
}

// Cuts a stored name down to its last part, whichever slash it uses: "C:\pics\a.jpg" gives
// "a.jpg". Without a slash lastIndexOf is -1, so mid(0) keeps the whole name. "." and ".." name
// folders and become empty.
QString TFuJianZiLiaoChaXun::JiChuWenJianMing(const QString &yuanshiwenjianming)
{
    QString name = yuanshiwenjianming.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return name == QLatin1String("..") || name == QLatin1String(".") ? QString() : name;
}

// Adds the original file's suffix when the chosen name has none: "D:/x" with "a.JPG" gives
// "D:/x.jpg". A suffix the user typed stays, and an empty choice is returned as it is.
QString TFuJianZiLiaoChaXun::LingCunLuJing(const QString &chosen, const QString &yuanshiwenjianming)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    const QString suffix = QFileInfo(JiChuWenJianMing(yuanshiwenjianming)).suffix().toLower();
    return suffix.isEmpty() ? chosen : chosen + QLatin1Char('.') + suffix;
}

TFrame_FuJianZiLiao::TFrame_FuJianZiLiao(QWidget *parent) : TFrame_BingRen(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    Button_ShuaXin = new QPushButton(QStringLiteral("刷新显示"), this);
    Button_DaoRu = new QPushButton(QStringLiteral("导入图片文件"), this);
    Button_Camera = new QPushButton(QStringLiteral("摄像头采集"), this);
    Button_FullViewImage = new QPushButton(QStringLiteral("查看大图"), this);
    Button_LingCunWei = new QPushButton(QStringLiteral("另存为文件"), this);
    for (QPushButton *b : {Button_ShuaXin, Button_DaoRu, Button_Camera, Button_FullViewImage, Button_LingCunWei})
        bar->addWidget(b);
    bar->addStretch();
    ArcDial_RotateImage = new QDial(this);
    ArcDial_RotateImage->setRange(0, 360);
    // With wrapping the dial turns on past its end, so 0 and 360 meet.
    ArcDial_RotateImage->setWrapping(true);
    ArcDial_RotateImage->setNotchesVisible(true);
    ArcDial_RotateImage->setFixedSize(44, 44);
    ArcDial_RotateImage->setToolTip(QStringLiteral("对当前图片旋转不同角度展示"));
    bar->addWidget(ArcDial_RotateImage);
    v->addLayout(bar);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *tv = new QVBoxLayout(top);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->addWidget(new QLabel(QStringLiteral("当前人员已导入附件图片资料列表:"), top));
    m_list.build(top, tv);
    m_list.filter->hide();
    m_list.view->setObjectName(QStringLiteral("Grid_FuJian"));
    ImageControl_NeiRong = new QLabel(split);
    ImageControl_NeiRong->setAlignment(Qt::AlignCenter);
    ImageControl_NeiRong->setMinimumHeight(120);
    ImageControl_NeiRong->setStyleSheet(QStringLiteral("background-color: #8DA9C4;"));
    split->addWidget(top);
    split->addWidget(ImageControl_NeiRong);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    v->addWidget(split, 1);

    PopupMenu_FuJian = new QMenu(this);
    PopupMenu_FuJian->addAction(QStringLiteral("查看本条资料大图"), this, &TFrame_FuJianZiLiao::Button_FullViewImageClick);
    PopupMenu_FuJian->addSeparator();
    PopupMenu_FuJian->addAction(QStringLiteral("修订本条资料摘要信息"), this,
                                &TFrame_FuJianZiLiao::MenuItem_XiuDingZhaiYaoClick);
    PopupMenu_FuJian->addSeparator();
    PopupMenu_FuJian->addAction(QStringLiteral("本条资料另存为图片文件"), this, &TFrame_FuJianZiLiao::Button_LingCunWeiClick);
    PopupMenu_FuJian->addSeparator();
    PopupMenu_FuJian->addAction(QStringLiteral("删除本条附件资料"), this, &TFrame_FuJianZiLiao::MenuItem_ShanChuClick);
    PopupMenu_FuJian->addSeparator();
    PopupMenu_FuJian->addAction(QStringLiteral("打印本条图片"), this, &TFrame_FuJianZiLiao::MenuItem8Click);
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu_FuJian->popup(m_list.view->viewport()->mapToGlobal(at)); });

    // Qt ties a selection model to the view's model, so these connections come after m_list.build.
    // Both signals may fire for one click; onRowChanged reads the current row afresh, so a second
    // call gives the same result.
    connect(m_list.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrame_FuJianZiLiao::onRowChanged);
    connect(m_list.view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrame_FuJianZiLiao::onRowChanged);
    // Turning the dial draws the decoded picture again and reads nothing from the database.
    connect(ArcDial_RotateImage, &QDial::valueChanged, this, &TFrame_FuJianZiLiao::showPicture);
    connect(Button_ShuaXin, &QPushButton::clicked, this, &TFrame_FuJianZiLiao::Button_ShuaXinClick);
    connect(Button_DaoRu, &QPushButton::clicked, this, &TFrame_FuJianZiLiao::Button_DaoRuClick);
    connect(Button_Camera, &QPushButton::clicked, this, &TFrame_FuJianZiLiao::Button_CameraClick);
    connect(Button_FullViewImage, &QPushButton::clicked, this, &TFrame_FuJianZiLiao::Button_FullViewImageClick);
    connect(Button_LingCunWei, &QPushButton::clicked, this, &TFrame_FuJianZiLiao::Button_LingCunWeiClick);
}

// Gives -1 without a patient. Callers test for a value above 0, so a number of 0 counts as no
// patient too.
qint64 TFrame_FuJianZiLiao::patientSN() const
{
    return m_pd.aac001.isEmpty() ? -1 : m_pd.aac001.asInt64();
}

QString TFrame_FuJianZiLiao::field(const char *name) const
{
    const int row = m_list.currentRow();
    return row < 0 ? QString() : m_list.text(row, name);
}

void TFrame_FuJianZiLiao::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    TFrame_BingRen::AttachToData(usd, pd);
    // Picture and bytes go first, so that nothing of the former patient can be seen or saved under
    // the new one. No database read happens here; m_loaded = false makes the first import fetch
    // the list.
    m_picture = QImage();
    m_bytes.clear();
    showPicture();
    m_list.model->setDataSet(fb::DataSet());
    m_loaded = false;
}

// Reads the list again and, for a positive `select`, moves to the attachment with that LIUSHUISN.
// When the query throws, the old rows and m_loaded stay as they were.
void TFrame_FuJianZiLiao::loadList(qint64 select)
{
    if (patientSN() <= 0)
        return;
    try {
        m_list.model->setDataSet(TFuJianZiLiaoChaXun(*MyDataModule()).FuJian(patientSN()));
        m_list.model->setDateTimeFormat(QStringLiteral("DAORUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
        m_list.model->setDecimals(QStringLiteral("MEGASIZE"), 2);
        m_list.showColumns(kColumns);
        m_loaded = true;
        if (select > 0)
            m_list.locate(QStringLiteral("LIUSHUISN"), select);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Called directly because new rows may arrive without a signal for a changed row, and the
    // picture has to match the list after a failure as well.
    onRowChanged();
}

void TFrame_FuJianZiLiao::onRowChanged()
{
    // Cleared before the read, so a row whose content cannot be read shows no picture rather than
    // the previous one. If the bytes arrive but do not decode, m_bytes stays filled: the row can
    // still be saved to a file, but not viewed large or printed.
    m_picture = QImage();
    m_bytes.clear();
    const int row = m_list.currentRow();
    if (row >= 0) {
        const qint64 id = m_list.model->dataSet().value(row, QStringLiteral("LIUSHUISN")).toLongLong();
        if (TFuJianZiLiaoChaXun(*MyDataModule()).NeiRong(id, m_bytes))
            m_picture.loadFromData(m_bytes);
    }
    showPicture();
}

void TFrame_FuJianZiLiao::showPicture()
{
    if (m_picture.isNull()) {
        ImageControl_NeiRong->clear();
        return;
    }
    // turning is for looking only: the stored picture stays as it is
    const QImage turned = m_picture.transformed(QTransform().rotate(ArcDial_RotateImage->value()));
    // Scaling comes after turning, because a quarter turn swaps the sides: 400 x 300 becomes 300 x
    // 400 and needs another factor. The 4 pixels less keep the pixmap smaller than the label,
    // whose size hint follows it.
    ImageControl_NeiRong->setPixmap(QPixmap::fromImage(turned).scaled(ImageControl_NeiRong->size() - QSize(4, 4),
                                                                       Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrame_FuJianZiLiao::resizeEvent(QResizeEvent *event)
{
    TFrame_BingRen::resizeEvent(event);
    // The shown pixmap was scaled for the old size, so it is made again from m_picture.
    showPicture();
}

void TFrame_FuJianZiLiao::Button_ShuaXinClick()
{
    if (patientSN() > 0)
        loadList();
}

// The gate in front of each import. Without a patient or user it refuses silently; without the
// right it says why.
bool TFrame_FuJianZiLiao::checkImportRight()
{
    if (patientSN() <= 0 || !m_pUSD)
        return false;
    if (!m_pUSD->HasRight(Right::AttachmentImport)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(Right::AttachmentImport));
        return false;
    }
    // After a change of patient the list is still empty, so it is filled before the import goes
    // on. The result does not depend on whether that worked.
    if (!m_loaded)
        loadList();
    return true;
}

// Last step of both imports: asks for the summary, stores the bytes and reloads with the new row
// selected. Cancelling the input box stores nothing.
bool TFrame_FuJianZiLiao::store(const QByteArray &bytes, const QString &filename)
{
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()), kZhaiYaoTiShi, ps) != TzqkFunPack::mrOk)
        return false;
    TMyDataModule &dm = *MyDataModule();
    const qint64 id = dm.FuJianTuPian_ZengJia(*m_pUSD, patientSN(), bytes, QStringLiteral("未关联"), filename,
                                              ps.val1.asString().trimmed());
    if (id <= 0) {
        TzqkFunPack::MessageBox_Error(dm.FailureMessage());
        return false;
    }
    loadList(id);
    return true;
}

void TFrame_FuJianZiLiao::Button_DaoRuClick()
{
    // Asked before the file dialog opens, so that nobody picks a file in vain. DaoRuTuPianWenJian
    // asks again because it can be called on its own.
    if (!checkImportRight())
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的图片文件"), picturesFolder(), kFilter);
    if (!path.isEmpty())
        DaoRuTuPianWenJian(path);
}

bool TFrame_FuJianZiLiao::DaoRuTuPianWenJian(const QString &path)
{
    if (!checkImportRight())
        return false;
    QByteArray bytes;
    QImage img;
    if (!TuPianWenJian_DuQu(path, bytes, img)) // the content decides, not the name
        return false;
    // Only the file's name is kept, not the folder it came from.
    return store(bytes, QFileInfo(path).fileName());
}

void TFrame_FuJianZiLiao::Button_CameraClick()
{
    if (!checkImportRight())
        return;
    QImage img;
    // The window works on img, which is declared first and so outlives it. Result 1 alone is not
    // enough: a null image is not imported.
    TShiPinCaiJiFrm camera(this, img);
    if (camera.ShowModal() == 1 && !img.isNull())
        DaoRuSheXiangTouTuPian(img);
}

bool TFrame_FuJianZiLiao::DaoRuSheXiangTouTuPian(const QImage &img)
{
    if (img.isNull() || !checkImportRight())
        return false;
    // The picture is encoded as JPG in memory, since store takes file bytes, as from an imported
    // file. QBuffer writes straight into `bytes`.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    // The time for the name comes from the database server, and that call can throw.
    try {
        // the name carries the clinic's time, the same on every workstation
        const QString name = QStringLiteral("摄像头_%1.JPG")
                                 .arg(MyDataModule()->DBExecProc_GetDBServerDateTime().toString(
                                     QStringLiteral("yyyy_MM_dd_HH_mm")));
        return store(bytes, name);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return false;
    }
}

void TFrame_FuJianZiLiao::Button_FullViewImageClick()
{
    if (m_list.currentRow() < 0 || m_picture.isNull())
        return;
    // The viewer gets the picture as decoded, not as turned by the dial.
    TMyDataModule::ShowTuPianChaKanFrm(m_pUSD, m_picture, field("ZHAIYAO"), -1);
}

QString TFrame_FuJianZiLiao::LingCunJianYiMing() const
{
    return TFuJianZiLiaoChaXun::JiChuWenJianMing(field("YUANSHIWENJIANMING"));
}

void TFrame_FuJianZiLiao::Button_LingCunWeiClick()
{
    if (m_bytes.isEmpty())
        return;
    // The suggestion must be a bare file name: filePath returns an absolute path unchanged, which
    // would lead away from the pictures folder.
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("输入要另存的图片文件名"),
                                                        QDir(picturesFolder()).filePath(LingCunJianYiMing()), kFilter);
    if (!chosen.isEmpty())
        LingCunWeiWenJian(chosen);
}

// Writes the stored bytes as they are, so the file equals the attachment, without a new encoding
// and without the dial's turn. The suffix does not convert anything.
bool TFrame_FuJianZiLiao::LingCunWeiWenJian(const QString &chosen)
{
    if (m_bytes.isEmpty() || chosen.isEmpty())
        return false;
    QFile file(TFuJianZiLiaoChaXun::LingCunLuJing(chosen, field("YUANSHIWENJIANMING")));
    // QFile buffers what is written, so a full disk may show only at the flush. Leaving the flush
    // to the destructor would lose that error.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.flush()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("另存到磁盘文件发生错误,错误信息是\r\n%1").arg(file.errorString()));
        return false;
    }
    return true;
}

void TFrame_FuJianZiLiao::MenuItem_XiuDingZhaiYaoClick()
{
    const int row = m_list.currentRow();
    if (row < 0 || !m_pUSD)
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    // Only the importer may change the summary. The user numbers are compared, since names can be
    // the same.
    if (ds.value(row, QStringLiteral("USERSN")).toLongLong() != m_pUSD->UserSN) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("这是  %1  导入的资料，不是你导入的不能修改").arg(m_list.text(row, "USERNAME")));
        return;
    }
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(m_list.text(row, "ZHAIYAO")), TValue(QString()), kZhaiYaoTiShi, ps) !=
        TzqkFunPack::mrOk)
        return;
    // ds refers to the model's own rows, which loadList replaces, so the number is copied out
    // before.
    const qint64 id = ds.value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    if (!MyDataModule()->FuJianTuPian_XiuGai(*m_pUSD, id, ps.val1.asString().trimmed()))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // Runs after a failure too, so the row shows the summary that is really stored.
    loadList(id);
}

void TFrame_FuJianZiLiao::MenuItem_ShanChuClick()
{
    const int row = m_list.currentRow();
    if (row < 0 || !m_pUSD)
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    const bool own = ds.value(row, QStringLiteral("USERSN")).toLongLong() == m_pUSD->UserSN;
    // Deleting one's own attachment and another person's need different rights, and the refusal
    // names the one that applies.
    const int right = own ? Right::OwnAttachmentDelete : Right::OtherAttachmentDelete;
    if (!m_pUSD->HasRight(right)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(right));
        return;
    }
    // An answer other than Yes, closing the box included, keeps the attachment.
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要删除该附件资料吗?\r\n摘要信息:%1\r\n导入时间:%2")
                                            .arg(m_list.text(row, "ZHAIYAO"),
                                                 m_list.model->displayText(row, ds.fieldIndex(QStringLiteral("DAORUSHIJIAN"))))) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->FuJianTuPian_ShanChu(*m_pUSD, ds.value(row, QStringLiteral("LIUSHUISN")).toLongLong()))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // No row to select, as the deleted one is gone; the reload also replaces its picture.
    loadList();
}

void TFrame_FuJianZiLiao::MenuItem8Click()
{
    const int row = m_list.currentRow();
    if (row < 0 || m_picture.isNull())
        return;
    // The frame has this widget as its parent, yet unique_ptr deletes it on return. That is no
    // double delete, because a QObject leaves its parent when destroyed.
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("通用图片打印")));
    if (!frame)
        return;
    // The frame is only a tool for printing here, so it is kept off the screen.
    frame->hide();
    const fb::DataSet &ds = m_list.model->dataSet();
    // The values are passed by position: summary, import time as the grid shows it, picture. Their
    // order has to match what the "通用图片打印" frame reads.
    frame->DaYinShuJu(m_pUSD, -1,
                      {TValue(m_list.text(row, "ZHAIYAO")),
                       TValue(m_list.model->displayText(row, ds.fieldIndex(QStringLiteral("DAORUSHIJIAN")))),
                       TValue::fromRecord(m_picture)});
}
