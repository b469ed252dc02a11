#pragma once
// The 8192-byte header at the start of every backup file: a format flag, the payload length
// and a tagged payload (who made the backup, the program and engine versions, the password
// field and the time), scrambled as a whole. The database file follows the header unchanged.
//
// Right behind the payload, outside its length, a newer backup records the length and the
// SHA-256 digest of the copy behind the header, and behind that the clinic the database belongs
// to (the database's own GUID and the clinic's name). Older programs read the payload only and
// so still read such a header. A backup of a program before digests has zeros behind the
// payload; anything else there that is not a whole digest record (and clinic record) is damage.

#include "core/UGlo_Object.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TBackupFileHeadBlock : public GLO_Object_JiLei {
public:
    static constexpr int BlockSize = 8192;
    static constexpr int MaxPayload = BlockSize - 8;
    // Marks a header of this program (little-endian "QHFK").
    static constexpr quint32 FormatFlag = 0x4B464851u;

    // Marks the copy's length and digest behind the payload (little-endian "QHSD").
    static constexpr quint32 DigestFlag = 0x44534851u;
    static constexpr int DigestSize = 32;
    static constexpr int DigestRecordSize = 4 + 8 + DigestSize;
    // Marks the clinic record behind the digest record (little-endian "QHCI"): two string
    // values, the GUID and the name.
    static constexpr quint32 ClinicFlag = 0x49434851u;

    // Tags of the payload's values.
    static constexpr quint8 TagShortAscii = 6;
    static constexpr quint8 TagLongAscii = 12;
    static constexpr quint8 TagUtf16 = 18;
    static constexpr quint8 TagUtf8 = 20;
    static constexpr quint8 TagDateTime = 17;
    static constexpr quint8 ByteTrue = 9;
    static constexpr quint8 ByteFalse = 8;

    TBackupFileHeadBlock();

    // Empties the block and resets every field (no user, versions 0, no password, now).
    void ClearContent();
    // Serialises the fields (and the digest record when m_bYouJiaoYan, followed by the clinic
    // record when the clinic's GUID is known) into the block and scrambles it; false when they
    // do not fit (the block is then left zeroed).
    bool PutObjectToBuffer();
    // Unscrambles the block, checks the flag and the length and reads the fields and the
    // records behind them; false when it is no header of this program or a damaged one (the
    // fields are then reset).
    bool GetObjectFromBuffer();

    // The same position-dependent mask scrambles and unscrambles.
    static void Scramble(QByteArray &block);
    // One string value: the tag chosen by the text's content, then the length and the bytes.
    static QByteArray EncodeString(const QString &text);
    // The tagged payload of the current fields (before scrambling).
    QByteArray Payload() const;

    // The block as written to or read from the file.
    QByteArray MsgGlobalBuffer;

    QString m_strUserName;
    qint64 m_nUserSN = -1;
    quint16 m_nVersion1 = 0;
    quint16 m_nVersion2 = 0;
    bool m_bNeedPassword = false;
    QString m_strPassword;
    QDateTime m_dDateTime;
    QString m_OSVersion;
    QString m_FireBirdVersion;
    QString m_FireBirdODS_V1;
    QString m_FireBirdODS_V2;

    // The copy behind the header: its length and SHA-256 digest, when the backup records them.
    bool m_bYouJiaoYan = false;
    qint64 m_nCopyLength = 0;
    QByteArray m_CopySha256;

    // The clinic whose database the backup holds: the database's own GUID (empty when the
    // backup does not record it) and the clinic's name.
    QString m_strClinicGuid;
    QString m_strClinicName;

    quint32 m_nFormatVerifyFlag = FormatFlag;
};

// The password field of a backup header. A new backup stores a salted PBKDF2-HMAC-SHA256 hash
// of the password (the operators' password form, always longer than 8 characters); a field of
// 1 to 8 characters is the older form, the password itself cut to 8 characters.
namespace BackupPassword {
// The field for a typed password: empty when the password is blanks only.
QString Field(const QString &typed);
// Does a typed password open a field? Blanks around the typed text do not count; an empty
// field opens with anything.
bool Matches(const QString &typed, const QString &field);
} // namespace BackupPassword
