#pragma once
// "数据备份与还原": copies the clinic database file into a backup file behind an 8192-byte header,
// lists the backups of a folder and restores the database from one of them.
//
// The copy needs the database file at rest: the connection is closed and the file held
// exclusively (the embedded engine then cannot attach it, neither from this program nor from
// another) for the whole copy. The header records the copy's length and SHA-256 digest. A
// backup is verified by restoring it to a scratch file and attaching that before success is
// told. A restore writes a scratch file beside the database, checks it (length and digest as
// it is written, then attached and read) and only then renames it over the database file in
// one step, so a restore that fails, is cancelled half-way or meets a damaged backup leaves
// the database as it was. The header also records the clinic the database belongs to; a
// backup of another clinic's database, or one too old to say (an older version's backup has
// no digest and no clinic), restores only after a yes to a question asked before anything is
// replaced.
//
// Backups and scratch files are readable by their owner only from the moment they are
// created; what a killed backup or restore left behind is removed when the dialog opens.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UmyUserSecurityData.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace fb {
class Connection;
}
class QFileDevice;
class TBackupFileHeadBlock;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The clinic a database belongs to: the database's own GUID (the first row of the system
// table gets it when the database is created) and the clinic's name.
struct TBackupClinic {
    QString guid;
    QString name;
    // false when the database could not be read
    bool readable = true;
};

// How a backup or a restore reports and may be steered.
struct TBeiFenCaoZuo {
    // Called after every chunk with the bytes done and the bytes in all; false cancels.
    std::function<bool(qint64 done, qint64 total)> progress;
    // Why the operation failed (or that it was cancelled), as a person is told it.
    QString *reason = nullptr;
    // What a person should know of an operation that went ahead all the same (a backup without
    // a digest could not be verified); left as it is otherwise.
    QString *warning = nullptr;
    // A backup is read back and restored to a scratch file and attached; a restore attaches
    // its scratch file before it replaces the database. Off only for measuring the copy.
    bool verify = true;
    // Bytes read and written per step.
    qint64 chunkSize = 1024 * 1024;
    // Asks a person a question that must be answered yes before a restore replaces anything
    // (the backup is another clinic's, or too old to say whose it is); unset answers no.
    std::function<bool(const QString &question)> confirm;
    // The clinic of the database a restore replaces, as the program's connection read it;
    // unset, the restore attaches the database file to read it.
    const TBackupClinic *current = nullptr;
};

// One row of the list of backups.
struct TBeiFenLieBiaoHang {
    int VER1 = 0;
    int VER2 = 0;
    QString VERSTRING;
    QDateTime BACKUPDATETIME;
    QString USERNAME;
    qint64 USERSN = -1;
    bool NEEDPASSWORD = false;
    QString PASSWORDSTRING;
    QString FULLPATHNAME;
    QString OSVER;
    QString FBVER;
    QString FBODSMAJOR;
    QString FBODSMINOR;
    qint64 FILEBYTESIZE = 0;
};

class TShuJuBeiFenYuHuiFuFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    static constexpr int KeyBeiFenWenJianJia = 100;
    static constexpr const char *Extension = "qhfdk";

    // `ver1`.`ver2` is the program's version; `quitProgram` ends the program after a restore.
    TShuJuBeiFenYuHuiFuFrm(QWidget *Owner, TmyUserSecurityData &usd, int ver1, int ver2,
                           std::function<void()> quitProgram);
    ~TShuJuBeiFenYuHuiFuFrm() override;

    // ---- usable without a window ----
    // Writes the header and then the database file into the backup file, and verifies it.
    static bool BackupDBToDiskFile(const QString &username, const QString &dbfullfilename,
                                   const QString &backupfullfilename, const QString &pwd, const QString &osver,
                                   const QString &fbver, const QString &fbodsv1, const QString &fbodsv2,
                                   qint64 usersn, int ver1, int ver2, const TBeiFenCaoZuo &op = {});
    // Replaces the database file by the backup's copy (versions and password checked first).
    static bool RestoreDiskFileToDB(const QString &dbfullfilename, const QString &backupfullfilename,
                                    const QString &pwd, int ver1, int ver2, const TBeiFenCaoZuo &op = {});
    // Reads a backup's header; false when the file is missing, unreadable, not longer than
    // the header, or its header is not one of this program. `pwdvalid`: password-protected.
    static bool ReadBackupFileInfo(const QString &filename, QString &username, QString &osver, QString &fbver,
                                   QString &fbodsv1, QString &fbodsv2, qint64 &usersn, int &ver1, int &ver2,
                                   QDateTime &dt, QString &pwd, bool &pwdvalid, qint64 &filebytesize);
    // The header of a backup file; false as ReadBackupFileInfo. `filebytesize` is the file's.
    static bool ReadBackupHead(const QString &filename, TBackupFileHeadBlock &head, qint64 &filebytesize);
    // The clinic of an open database.
    static TBackupClinic ClinicOf(fb::Connection &connection);
    // The question a restore of the backup with `head` over the database of `current` must
    // have answered yes first; empty when none is needed.
    static QString RestoreQuestion(const TBackupFileHeadBlock &head, const TBackupClinic &current);
    // The readable backups of a folder, newest first.
    static std::vector<TBeiFenLieBiaoHang> BeiFenLieBiao(const QString &folder);
    // A backup's size as listed: megabytes cut to two decimals after adding 0.005.
    static QString DaXiaoMB(qint64 bytes);
    // A typed backup name is a plain name: no separators, no "..", no reserved device names.
    static bool WenJianMingKeYong(const QString &name);
    // Can this program create and delete a file in the folder?
    static bool WenJianJiaKeXie(const QString &folder);
    // The proposed name: "daro备份包_" and 8 upper-case hexadecimal characters.
    static QString TuiJianWenJianMing();
    // Removes what a killed backup or restore left in a folder (unfinished backups, scratch
    // copies), except files another program still holds; returns how many were removed.
    static int QingLiCanLiuWenJian(const QString &folder);

    // Writes one chunk; tests replace it to make a write fail part-way.
    using TChunkWriter = std::function<qint64(QFileDevice &file, const char *data, qint64 size)>;
    static TChunkWriter &ChunkWriter();
    // Where the folder is chosen; tests answer in place of the folder dialog (empty = cancel).
    using TFolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    static TFolderChooser &FolderChooser();

    void ShuaXinBeiFenLieBiao();
    void Button_XuanWenJianJiaClick();
    void Button_KaiShiBeiFenClick();
    void Button_HuanYuanClick();
    const std::vector<TBeiFenLieBiaoHang> &LieBiao() const { return m_list; }

    QLineEdit *Edit_BeiFenWenJianJia = nullptr;
    QPushButton *Button_XuanWenJianJia = nullptr;
    QTableWidget *Grid_BeiFenLieBiao = nullptr;
    QPushButton *Button_KaiShiBeiFen = nullptr;
    QPushButton *Button_HuanYuan = nullptr;
    QPushButton *Button_TuiChu = nullptr;

public slots:
    void done(int r) override;

private:
    void buildLayout();
    // Runs a copy with a cancellable progress box showing megabytes.
    bool runWithProgress(const QString &title, const std::function<bool(const TBeiFenCaoZuo &)> &work,
                         QString &reason);
    // Opens the connection again after the copy; tells the person when that fails.
    void reconnect();
    // The database file as the server names it, when this workstation can copy it; otherwise
    // empty after telling why.
    QString localDatabaseFile(bool forRestore);

    TmyUserSecurityData &m_usd;
    int m_ver1;
    int m_ver2;
    std::function<void()> m_quitProgram;
    std::vector<TBeiFenLieBiaoHang> m_list;
};
