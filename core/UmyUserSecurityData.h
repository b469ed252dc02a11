#pragma once
// The signed-in operator: identity, department, pictures, rights and the business rules. One
// instance lives for the whole run; the sign-in fills it and every window receives it. The
// class also owns how operator passwords are stored.

#include "UGlo_Object.h"
#include "UGlobalDefine.h"
#include "URightsCatalogue.h"

#include <QHash>
#include <QImage>
#include <QString>

class TmyUserSecurityData : public GLO_Object_JiLei {
public:
    using _TXiTongGuiZeCanShuRecord = ::_TXiTongGuiZeCanShuRecord;

    struct _TQuanXianRecord {
        int QUANXIANSN = 0;
        QString QUANXIANMINGCHENG;
        bool SHIFOUSHOUQUAN = false;
    };

    TmyUserSecurityData();

    QHash<int, _TQuanXianRecord> RightsList;
    QString UserName;
    qint64 UserSN = -1;
    QString PassWord; // the stored form, never the plain text
    qint64 UserDeptSN = -1;
    QString UserDeptName;
    QString UserTelNo;
    QString UserIDNo;
    QString UserSex;
    QImage UserPicture;
    QString ZhiWu;
    QString ZhiCheng;
    QString ZhenDuanShi;
    QImage QIANMINGTUPIAN;
    _TXiTongGuiZeCanShuRecord XiTongGuiZeCanShuRec;

    void AppendRightItem(int sn, const _TQuanXianRecord &rec);
    void ClearRightList();
    bool HasRight(int nRightSN) const;
    QString NoPermitWarning(int nRightSN) const;

    // Rounds of every new password hash (about half a second of work per guess).
    static constexpr int MiMaHashRounds = 600000;
    // The stored form of a new password: empty for an empty password, otherwise a salted
    // PBKDF2-HMAC-SHA256 hash as "$pbkdf2-sha256$<rounds>$<salt>$<hash>".
    static QString MiMa_BianMa(const QString &_mingwen);
    // Does a typed password match a stored value (hash form, or the older reversible form)?
    static bool MiMa_HeYan(const QString &_mingwen, const QString &_stored);
    // The older form needs replacing by the hash form at the next sign-in.
    static bool MiMa_ShiJiuGeShi(const QString &_stored);
    // The older form, or a hash of fewer rounds than new hashes get: the sign-in stores a
    // fresh hash of the typed password.
    static bool MiMa_XuYaoGengXin(const QString &_stored);

    // The byte mask of the older form: an installation setting (local setting 208), 0 when
    // the installation sets none.
    static int LegacyMask();
    static constexpr int LegacyMaskSetting = 208;
};

// The process-wide operator object.
TmyUserSecurityData &UserSecurityData();
