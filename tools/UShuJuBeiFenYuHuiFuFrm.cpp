/*
 * Shows the backups found in a folder and drives making a new one or restoring a chosen one, while
 * the copying itself is done by BackupDBToDiskFile and RestoreDiskFileToDB. Both buttons take the
 * same path: check folder or file, read from the open connection what is needed later, ask the
 * questions, drop the other attachments, disconnect, and run the copy under a progress box. A
 * backup, or a restore that fails, then reconnects; a restore that succeeds closes the dialog and
 * ends the program instead. The list in m_list backs the grid row for row, and the chosen folder
 * is kept in the settings.
 */
#include "UShuJuBeiFenYuHuiFuFrm.h"
#include "UBackupFileHeadBlock.h"
#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_BeiFen.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kPathError = QStringLiteral("备份路径错误");
const QString kNamePrompt = QStringLiteral("输入备份文件名(其他电脑都应退出本软件以确保备份正确)");
const QString kPasswordPrompt = QStringLiteral("保护密码(如设置密码,还原这个备份必须提供正确密码)");
const QString kDatabaseName = QStringLiteral("SELECT MON$DATABASE_NAME AS DBFULLNAME FROM MON$DATABASE");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The probe file that shows a folder takes new files.
const QString kProbeFile = QStringLiteral("nullfile.tag");

// The order is tied to the cells built in ShuaXinBeiFenLieBiao, which also treats columns 4, 5, 6
// and 10 by number. A column added or moved here has to be added or moved there too.
const QStringList kColumns{QStringLiteral("备份时间"),     QStringLiteral("程序版本"),
                           QStringLiteral("备份者ID"),     QStringLiteral("备份人"),
                           QStringLiteral("密码保护"),     QStringLiteral("备份文件名称及位置"),
                           QStringLiteral("文件大小(MB)"), QStringLiteral("数据库引擎版本"),
                           QStringLiteral("主ODS"),        QStringLiteral("次ODS"),
                           QStringLiteral("备份于OS平台版本")};

// Compares text only and resolves nothing: " LocalHost " counts, but this computer's own network
// name or LAN address does not, and neither does an empty host.
bool isLoopback(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1");
}
} // namespace

// The widgets must exist before the folder is settled, since its path goes into the edit field and
// the list is read back from that field at the end.
TShuJuBeiFenYuHuiFuFrm::TShuJuBeiFenYuHuiFuFrm(QWidget *Owner, TmyUserSecurityData &usd, int ver1, int ver2,
                                               std::function<void()> quitProgram)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_usd(usd), m_ver1(ver1), m_ver2(ver2), m_quitProgram(std::move(quitProgram))
{
    setWindowTitle(QStringLiteral("数据备份与还原"));
    buildLayout();
    QString folder = IniCfgDataModule
        ? IniCfgDataModule->ReadParamEntryString(KeyBeiFenWenJianJia).asString().trimmed()
        : QString();
    if (folder.isEmpty())
        folder = TIniCfgDataModule::ProgramFolder();
    // The fallback also overwrites the stored setting, so a folder that is merely out of reach
    // now, such as one on an unplugged drive, is forgotten and has to be chosen again.
    if (!WenJianJiaKeXie(folder)) {
        folder = TIniCfgDataModule::ProgramFolder();
        if (IniCfgDataModule)
            IniCfgDataModule->WriteParamEntryString(KeyBeiFenWenJianJia, folder);
    }
    Edit_BeiFenWenJianJia->setText(QDir::toNativeSeparators(folder));
    // a backup or restore killed half-way left its unfinished copy: a whole database, in plain
    QingLiCanLiuWenJian(folder);
    // Scratch copies of a restore lie beside the database, which may be a different folder from
    // the backups. The path is a file of this program only in embedded mode; otherwise the empty
    // QFileInfo fails isFile() and nothing more is cleaned.
    TMyDataModule *dm = MyDataModule();
    const QFileInfo database = dm && dm->mode() == TMyDataModule::ConnectMode::Embedded
        ? QFileInfo(dm->FDConnection_MainFireBird().params().database)
        : QFileInfo();
    if (database.isFile())
        QingLiCanLiuWenJian(database.absolutePath());
    ShuaXinBeiFenLieBiao();
}

TShuJuBeiFenYuHuiFuFrm::~TShuJuBeiFenYuHuiFuFrm() = default;

// Only builds and connects. The widgets get this dialog as parent, directly or through the
// layouts, so Qt deletes them with it and the destructor has nothing to free.
void TShuJuBeiFenYuHuiFuFrm::buildLayout()
{
    resize(1100, 560);
    auto *root = new QVBoxLayout(this);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("指定备份数据存放文件夹"), this));
    Edit_BeiFenWenJianJia = new QLineEdit(this);
    Edit_BeiFenWenJianJia->setObjectName(QStringLiteral("Edit_BeiFenWenJianJia"));
    folderRow->addWidget(Edit_BeiFenWenJianJia, 1);
    Button_XuanWenJianJia = new QPushButton(QStringLiteral("选备份文件夹"), this);
    folderRow->addWidget(Button_XuanWenJianJia);
    root->addLayout(folderRow);

    root->addWidget(new QLabel(QStringLiteral("备份文件夹包含的备份文件列表:"), this));
    Grid_BeiFenLieBiao = new QTableWidget(0, int(kColumns.size()), this);
    Grid_BeiFenLieBiao->setObjectName(QStringLiteral("Grid_BeiFenLieBiao"));
    Grid_BeiFenLieBiao->setHorizontalHeaderLabels(kColumns);
    Grid_BeiFenLieBiao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BeiFenLieBiao->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Restore works on one current row, so more than one selected row would be misleading.
    Grid_BeiFenLieBiao->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_BeiFenLieBiao->verticalHeader()->hide();
    Grid_BeiFenLieBiao->setWordWrap(false);
    Grid_BeiFenLieBiao->setTextElideMode(Qt::ElideMiddle);
    Grid_BeiFenLieBiao->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(Grid_BeiFenLieBiao, 1);

    auto *note = new QLabel(QStringLiteral("提示: 备份时设置的保护密码只用于限制还原,不加密备份文件,"
                                           "请把备份文件存放在安全的位置。备份和还原前其他电脑都应退出本软件。"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_KaiShiBeiFen = new QPushButton(QStringLiteral("开始备份"), this);
    Button_HuanYuan = new QPushButton(QStringLiteral("还原备份"), this);
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_KaiShiBeiFen, Button_HuanYuan, Button_TuiChu}) {
        b->setMinimumWidth(110);
        // In a QDialog, Enter may press an auto-default button. Switching that off keeps Enter,
        // typed in the folder field for instance, from starting one of these three.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(Button_XuanWenJianJia, &QPushButton::clicked, this, &TShuJuBeiFenYuHuiFuFrm::Button_XuanWenJianJiaClick);
    connect(Button_KaiShiBeiFen, &QPushButton::clicked, this, &TShuJuBeiFenYuHuiFuFrm::Button_KaiShiBeiFenClick);
    connect(Button_HuanYuan, &QPushButton::clicked, this, &TShuJuBeiFenYuHuiFuFrm::Button_HuanYuanClick);
    connect(Button_TuiChu, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// The exit button and a successful restore both come through here, so the settings are written out
// before the dialog closes and, after a restore, before the program is told to quit.
void TShuJuBeiFenYuHuiFuFrm::done(int r)
{
    if (IniCfgDataModule)
        IniCfgDataModule->FlushAndClose();
    GLO_ChuangKou_DuiHuaKuang::done(r);
}

// ---------------------------------------------------------------- plain helpers

bool TShuJuBeiFenYuHuiFuFrm::WenJianJiaKeXie(const QString &folder)
{
    // The empty check matters because QDir reads an empty path as the current directory, and the
    // probe would then test the wrong folder.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Really creates and deletes a file, because permission flags alone do not tell reliably
    // whether a network share or a protected folder accepts one. A probe left from an earlier run
    // is removed first, and a folder that allows creating but not deleting counts as unusable.
    const QString probe = QDir(folder).filePath(kProbeFile);
    if (QFileInfo::exists(probe))
        QFile::remove(probe);
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    return QFile::remove(probe);
}

QString TShuJuBeiFenYuHuiFuFrm::TuiJianWenJianMing()
{
    // Id128 gives 32 hexadecimal digits without braces or dashes, of which the first 8 are kept. A
    // clash with an existing name is unlikely but is not checked here.
    return QStringLiteral("daro备份包_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

bool TShuJuBeiFenYuHuiFuFrm::WenJianMingKeYong(const QString &name)
{
    // Judges the trimmed name, and Button_KaiShiBeiFenClick trims it too before building the path,
    // so the name checked is the name used. ".." is refused anywhere, even in "a..b"; a colon
    // could name a drive or an NTFS stream.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n.contains(QLatin1String("..")) || n.contains(QLatin1Char('/'))
        || n.contains(QLatin1Char('\\')) || n.contains(QLatin1Char(':')))
        return false;
    for (QChar c : n)
        if (c.unicode() < 0x20 || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"')
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|'))
            return false;
    // Windows reserves these device names in any letter case and also with an extension: "con" and
    // "Com1.old" are refused, while "COM10" and "console" pass.
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return !reserved.match(n).hasMatch();
}

QString TShuJuBeiFenYuHuiFuFrm::DaXiaoMB(qint64 bytes)
{
    // Adding 0.005 before cutting rounds to the nearest hundredth. 6000 bytes are about 0.0057 MB,
    // which becomes 0.0107 and is cut to 0.01; 5000 bytes, about 0.0048 MB, end as 0.
    const double mb = std::trunc((double(bytes) / 1024.0 / 1024.0 + 0.005) * 100.0) / 100.0;
    // The 'g' format drops trailing zeros, so 1572864 bytes read "1.5" and not "1.50".
    return QString::number(mb, 'g', 15);
}

std::vector<TBeiFenLieBiaoHang> TShuJuBeiFenYuHuiFuFrm::BeiFenLieBiao(const QString &folder)
{
    std::vector<TBeiFenLieBiaoHang> rows;
    QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.") + QLatin1String(Extension)},
                                                  QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : files) {
        TBeiFenLieBiaoHang r;
        // A file that has the extension but no readable header is left out without a message, so
        // one damaged file does not hide the others.
        if (!ReadBackupFileInfo(fi.absoluteFilePath(), r.USERNAME, r.OSVER, r.FBVER, r.FBODSMAJOR, r.FBODSMINOR,
                                r.USERSN, r.VER1, r.VER2, r.BACKUPDATETIME, r.PASSWORDSTRING, r.NEEDPASSWORD,
                                r.FILEBYTESIZE))
            continue;
        r.VERSTRING = QStringLiteral("%1.%2").arg(r.VER1).arg(r.VER2);
        r.FULLPATHNAME = fi.absoluteFilePath();
        rows.push_back(r);
    }
    // The stable sort keeps backups of the same time in the name order in which QDir returned
    // them.
    std::stable_sort(rows.begin(), rows.end(), [](const TBeiFenLieBiaoHang &a, const TBeiFenLieBiaoHang &b) {
        return a.BACKUPDATETIME > b.BACKUPDATETIME;
    });
    return rows;
}

TShuJuBeiFenYuHuiFuFrm::TFolderChooser &TShuJuBeiFenYuHuiFuFrm::FolderChooser()
{
    // Created once and handed out by reference, so a replacement assigned by a test stays in force
    // for the rest of the process until it is set back.
    static TFolderChooser chooser = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("选备份文件夹"), start);
    };
    return chooser;
}

// ---------------------------------------------------------------- the dialog

void TShuJuBeiFenYuHuiFuFrm::ShuaXinBeiFenLieBiao()
{
    // Row i of the grid is m_list[i], and Button_HuanYuanClick relies on it to find the backup.
    // Sorting the grid by itself would make it restore a different backup from the one shown.
    m_list = BeiFenLieBiao(Edit_BeiFenWenJianJia->text().trimmed());
    // Going through zero rows discards the old items and the old selection before the new rows are
    // made.
    Grid_BeiFenLieBiao->setRowCount(0);
    Grid_BeiFenLieBiao->setRowCount(int(m_list.size()));
    for (int i = 0; i < int(m_list.size()); ++i) {
        const TBeiFenLieBiaoHang &r = m_list[size_t(i)];
        const QStringList cells{r.BACKUPDATETIME.toString(kTimeFormat),
                                r.VERSTRING,
                                QString::number(r.USERSN),
                                r.USERNAME,
                                QString(),
                                QDir::toNativeSeparators(r.FULLPATHNAME),
                                DaXiaoMB(r.FILEBYTESIZE),
                                r.FBVER,
                                r.FBODSMAJOR,
                                r.FBODSMINOR,
                                r.OSVER};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 4) {
                // A check state without the checkable flag draws the box but lets nobody toggle
                // it.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                item->setCheckState(r.NEEDPASSWORD ? Qt::Checked : Qt::Unchecked);
            }
            if (c == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 5 || c == 10)
                item->setToolTip(cells[c]);
            Grid_BeiFenLieBiao->setItem(i, c, item);
        }
    }
    Grid_BeiFenLieBiao->resizeColumnsToContents();
    // a long folder would push the versions out of sight: the full name is in the tooltip
    Grid_BeiFenLieBiao->setColumnWidth(5, std::min(Grid_BeiFenLieBiao->columnWidth(5), 360));
    // The first row is the newest backup, so a restore started without picking a row offers that
    // one.
    if (!m_list.empty())
        Grid_BeiFenLieBiao->selectRow(0);
}

void TShuJuBeiFenYuHuiFuFrm::Button_XuanWenJianJiaClick()
{
    // An empty result means the chooser was cancelled; field, setting and list then stay as they
    // are.
    const QString folder = FolderChooser()(this, Edit_BeiFenWenJianJia->text().trimmed());
    if (folder.isEmpty())
        return;
    if (!WenJianJiaKeXie(folder)) {
        TzqkFunPack::MessageBox_Error(kPathError);
        return;
    }
    // Field, setting and list change together and only after the probe succeeded. A path typed
    // straight into the field is used by the next backup but is not stored.
    Edit_BeiFenWenJianJia->setText(QDir::toNativeSeparators(folder));
    if (IniCfgDataModule)
        IniCfgDataModule->WriteParamEntryString(KeyBeiFenWenJianJia, folder);
    ShuaXinBeiFenLieBiao();
}

QString TShuJuBeiFenYuHuiFuFrm::localDatabaseFile(bool forRestore)
{
    TMyDataModule *dm = MyDataModule();
    // This is the path as the server sees it. On a remote server it could match a file on this
    // computer by chance, so the file's existence alone is not enough and the mode and host are
    // checked below.
    const QString name = dm->DBExecProc_LookupSingleton(kDatabaseName, QStringLiteral("VARCHAR")).asString();
    const fb::ConnectParams &p = dm->FDConnection_MainFireBird().params();
    const bool embedded = dm->mode() == TMyDataModule::ConnectMode::Embedded;
    // a copy is a file copy: only of a file this workstation holds itself, and a restore only
    // over the file the embedded engine of this program owns
    const bool local = QFileInfo(name).isFile()
        && (embedded ? QFileInfo(name).canonicalFilePath() == QFileInfo(p.database).canonicalFilePath()
                     : !forRestore && isLoopback(p.host));
    if (!local) {
        TzqkFunPack::MessageBox_Error(
            (forRestore ? QStringLiteral("只能在单机版(数据库文件在本机)上还原备份,当前数据库不是本机的数据库文件:\r\n%1")
                        : QStringLiteral("只能在数据库所在的电脑上备份,当前数据库不是本机的数据库文件:\r\n%1"))
                .arg(name));
        return QString();
    }
    return name;
}

bool TShuJuBeiFenYuHuiFuFrm::runWithProgress(const QString &title,
                                             const std::function<bool(const TBeiFenCaoZuo &)> &work, QString &reason)
{
    // The range is thousandths of the whole, which keeps the value well inside an int however
    // large the database is: 512 MB of 2048 MB gives 250.
    QProgressDialog box(title, QStringLiteral("取消"), 0, 1000, this);
    box.setWindowTitle(windowTitle());
    // While events are processed below, the window-modal box blocks this dialog, so its buttons
    // cannot start a second copy during the first.
    box.setWindowModality(Qt::WindowModal);
    box.setMinimumDuration(0);
    // Without these two settings the box would reset and hide itself on reaching 1000, though the
    // work may still be running.
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setValue(0);
    TBeiFenCaoZuo op;
    op.reason = &reason;
    // The copy runs on the GUI thread, so this callback is what keeps the box painted and lets a
    // click on cancel arrive. It captures locals by reference and must not be called after work
    // has returned. A total of zero shows 0 instead of dividing by it.
    op.progress = [&](qint64 done, qint64 total) {
        box.setValue(total > 0 ? int(done * 1000 / total) : 0);
        box.setLabelText(QStringLiteral("%1\r\n%2 / %3 MB")
                             .arg(title, QString::number(double(done) / 1048576.0, 'f', 0),
                                  QString::number(double(total) / 1048576.0, 'f', 0)));
        QCoreApplication::processEvents();
        return !box.wasCanceled();
    };
    // The result of work decides, not the state of the box: a cancel counts only if the operation
    // saw the false from progress and gave up.
    const bool ok = work(op);
    box.close();
    return ok;
}

// Relies on the connection object still holding its parameters after Disconnect. They are passed
// as a copy, so Connect does not work from a reference into the very object it is opening. A
// failure is only told, not thrown, so the caller still reports how the copy went.
void TShuJuBeiFenYuHuiFuFrm::reconnect()
{
    TMyDataModule *dm = MyDataModule();
    if (dm->IsConnected())
        return;
    try {
        dm->Connect(fb::ConnectParams(dm->FDConnection_MainFireBird().params()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("重新连接数据库失败,请退出软件后重新启动:\r\n%1")
                                          .arg(TMyDataModule::UserErrorText(e)));
    }
}

void TShuJuBeiFenYuHuiFuFrm::Button_KaiShiBeiFenClick()
{
    const QString folder = Edit_BeiFenWenJianJia->text().trimmed();
    // Probed again because the field can be edited by hand and the folder may have changed since
    // the dialog opened.
    if (!WenJianJiaKeXie(folder)) {
        TzqkFunPack::MessageBox_Error(kPathError);
        return;
    }
    TMyDataModule *dm = MyDataModule();
    const QString dbname = localDatabaseFile(false);
    if (dbname.isEmpty())
        return;
    // These values go into the backup's header and can only be queried while the connection is
    // open, so they are collected before Disconnect.
    const QString odsV1 = dm->DBExecProc_LookupSingleton(
        QStringLiteral("SELECT MON$ODS_MAJOR AS ODS_V1 FROM MON$DATABASE"), QStringLiteral("VARCHAR")).asString();
    const QString odsV2 = dm->DBExecProc_LookupSingleton(
        QStringLiteral("SELECT MON$ODS_MINOR AS ODS_V2 FROM MON$DATABASE"), QStringLiteral("VARCHAR")).asString();
    const QString engine = dm->DBExecProc_LookupSingleton(
        QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') AS FBVER FROM RDB$DATABASE"),
        QStringLiteral("VARCHAR")).asString();
    const QString os = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType()
        + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');

    // the questions come before anyone is dropped: a cancel drops no one
    QStringList values;
    const int mr = TzqkFunPack::InputQuery_Multi(kNamePrompt, {kNamePrompt, QStringLiteral("\x01") + kPasswordPrompt},
                                                 {TuiJianWenJianMing(), QString()},
                                                 [&](int, const QStringList &v) { values = v; });
    // value(0) yields an empty string when the list has no entries, so a cancel that never filled
    // it is handled as well.
    if (mr != TzqkFunPack::mrOk || values.value(0).trimmed().isEmpty())
        return;
    const QString name = values.value(0).trimmed();
    if (!WenJianMingKeYong(name)) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("备份文件名无效: 只能是一个文件名,不能含有路径分隔符、\"..\"、特殊符号或系统保留名称"));
        return;
    }
    // The extension is added whatever was typed, so "a.b" becomes "a.b.qhfdk"; BeiFenLieBiao finds
    // files only by this extension.
    const QString full = QDir(folder).filePath(name + QLatin1Char('.') + QLatin1String(Extension));

    // the other workstations are dropped as far as the server lets us; the backup goes on
    DropOtherAttachments(*dm, m_usd);
    // From here to reconnect() no query is possible, and everything the copy needs is already in
    // locals. An early return added in between would leave the program without its database.
    dm->Disconnect();
    QString reason;
    const bool ok = runWithProgress(QStringLiteral("正在备份数据..."), [&](const TBeiFenCaoZuo &op) {
        return BackupDBToDiskFile(m_usd.UserName, dbname, full, values.value(1).trimmed(), os, engine, odsV1, odsV2,
                                  m_usd.UserSN, m_ver1, m_ver2, op);
    }, reason);
    // Done whether or not the backup worked, and before the messages, so the program has its
    // connection back while a message box waits.
    reconnect();
    if (ok) {
        TzqkFunPack::MessageBox_Information(
            QStringLiteral("本次备份成功!\r\n\r\n该备份文件名及所在位置: %1").arg(QDir::toNativeSeparators(full)));
        ShuaXinBeiFenLieBiao();
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("数据备份失败,请检查设置的备份文件存放文件夹是否可用")
                                      + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
    }
}

void TShuJuBeiFenYuHuiFuFrm::Button_HuanYuanClick()
{
    if (m_list.empty())
        return;
    const int row = Grid_BeiFenLieBiao->currentRow();
    if (row < 0 || row >= int(m_list.size()))
        return;
    // A copy, not a reference: refreshing the list replaces m_list, and this entry is needed until
    // the end of the restore.
    const TBeiFenLieBiaoHang r = m_list[size_t(row)];
    TMyDataModule *dm = MyDataModule();
    // The list is a snapshot, and the file may have been deleted or its drive removed since.
    if (!QFileInfo(r.FULLPATHNAME).isFile()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("数据备份文件错误,无法用这个文件还原"));
        return;
    }
    // Both numbers must be equal, so a backup of 3.1 is refused by 3.2 as well as by 3.0.
    if (r.VER1 != m_ver1 || r.VER2 != m_ver2) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("数据备份文件版本同当前版本不一致,无法用这个文件还原\r\n备份数据版本: %1\r\n程序版本:%2")
                .arg(r.VERSTRING, QStringLiteral("%1.%2").arg(m_ver1).arg(m_ver2)));
        return;
    }
    const QString dbname = localDatabaseFile(true);
    if (dbname.isEmpty())
        return;
    QString pwd;
    if (r.NEEDPASSWORD) {
        QStringList values;
        const int mr = TzqkFunPack::InputQuery_Multi(QStringLiteral("输入"), {QStringLiteral("\x01") + kPasswordPrompt},
                                                     {QString()}, [&](int, const QStringList &v) { values = v; });
        if (mr != TzqkFunPack::mrOk)
            return;
        // Trimmed just as the password was when the backup was made, so a stray blank around it
        // does not matter. For a backup without a password pwd stays empty.
        pwd = values.value(0).trimmed();
        if (!BackupPassword::Matches(pwd, r.PASSWORDSTRING)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("输入密码错误,无法还原这个备份数据"));
            return;
        }
    }
    // another clinic's backup, or one too old to say: asked before anyone is dropped
    TBackupFileHeadBlock head;
    qint64 size = 0;
    // Reads the header afresh, because the list entry does not carry the clinic that
    // RestoreQuestion compares.
    if (!ReadBackupHead(r.FULLPATHNAME, head, size)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("数据备份文件错误,无法用这个文件还原"));
        return;
    }
    TBackupClinic current;
    // Has to happen while the connection is open. A database that cannot be read does not stop the
    // restore, since a damaged one may be the very reason for it; the readable flag passes the
    // fact on to RestoreQuestion.
    try {
        current = ClinicOf(dm->FDConnection_MainFireBird());
    } catch (const std::exception &) {
        current.readable = false;
    }
    const QString question = RestoreQuestion(head, current);
    if (!question.isEmpty() && TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    // Asked for every restore, also after a yes to the clinic question, and it is the last point
    // at which declining leaves all workstations connected.
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("还原前其他电脑都强制断开同数据库连接,其他电脑应当退出软件.\r\n\r\n"
                           "确认要将软件数据还原到该备份时间状态吗?\r\n\r\n备份时间点: %1")
                .arg(r.BACKUPDATETIME.toString(kTimeFormat)))
        != TzqkFunPack::mrYes)
        return;

    // the other workstations are dropped as far as the server lets us; the backup goes on
    DropOtherAttachments(*dm, m_usd);
    dm->Disconnect();
    QString reason, warning;
    const bool ok = runWithProgress(QStringLiteral("正在还原数据..."), [&](const TBeiFenCaoZuo &op) {
        // Copies the progress and reason links set up by runWithProgress and adds what only a
        // restore uses. The pointers lead to locals of this method, which outlive the call.
        TBeiFenCaoZuo withWarning = op;
        withWarning.warning = &warning;
        withWarning.current = &current;
        // the restore asks again what it finds; what was answered here is not asked twice
        withWarning.confirm = [&question](const QString &q) {
            // Only the exact text already answered passes unasked. If the file now leads to
            // another question, for example because it was exchanged meanwhile, the person is
            // asked again.
            return q == question || TzqkFunPack::MessageBox_Confirm(q) == TzqkFunPack::mrYes;
        };
        return RestoreDiskFileToDB(dbname, r.FULLPATHNAME, pwd, m_ver1, m_ver2, withWarning);
    }, reason);
    // There is no reconnect on success: the file under the program is now another database, so the
    // program ends rather than go on with data loaded from the old one.
    if (ok) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("软件数据还原成功,软件将退出,请重新启动软件")
                                            + (warning.isEmpty() ? QString() : QStringLiteral("\r\n\r\n注意: ") + warning));
        // Closing first writes the settings out. The member m_quitProgram is read after that, so
        // the dialog object has to survive done().
        done(mrOk);
        if (m_quitProgram)
            m_quitProgram();
        return;
    }
    // Reached after a failure or a cancel; the program goes on with the database, so the
    // connection is opened before the reason is shown.
    reconnect();
    TzqkFunPack::MessageBox_Error(QStringLiteral("软件数据还原失败")
                                  + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
}
