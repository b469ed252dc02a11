// Backup files without a window: the header codec byte for byte, the password field in both
// forms, and backups and restores of a real database file, including restores that fail or are
// cancelled half-way and must leave the database exactly as it was.
#include "tests/support/TestDatabase.h"
#include "tools/UBackupFileHeadBlock.h"
#include "tools/UShuJuBeiFenYuHuiFuFrm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The version pair that backup() writes into the header by default and that the restores pass
// again, so that the version check lets them through. The test of differing versions brings its
// own pair.
constexpr int kV1 = 3;
constexpr int kV2 = 21;

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// A file that cannot be opened gives an empty array, not a failure. The tests take one hash before
// a restore and one after it, so a database that vanished in between shows up as a difference.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure: the number of bytes taken must equal the number given.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A header block of the given fields, before scrambling: flag, length, payload.
QByteArray plainBlock(quint32 flag, quint32 length, const QByteArray &payload)
{
    // The block starts as zeros, so whatever the payload does not reach stays zero, as in a header
    // without a digest.
    QByteArray b(TBackupFileHeadBlock::BlockSize, '\0');
    qToLittleEndian(flag, b.data());
    qToLittleEndian(length, b.data() + 4);
    // The count of bytes replaced equals the count put in, so the block keeps its size: a payload
    // of 100 bytes covers offsets 8 to 107, and one too long is cut at the end of the block.
    b.replace(8, std::min<qsizetype>(payload.size(), b.size() - 8), payload.left(b.size() - 8));
    return b;
}

// Collects the many output arguments of ReadBackupFileInfo() so that a test can read a header in
// one call. `pwd` is the password field as stored, not a password someone typed, and `size` is
// that of the whole file, header included.
struct Info {
    QString user, os, fb, ods1, ods2, pwd;
    qint64 usersn = 0, size = 0;
    int v1 = 0, v2 = 0;
    QDateTime dt;
    bool need = false;
    bool read(const QString &path)
    {
        return TShuJuBeiFenYuHuiFuFrm::ReadBackupFileInfo(path, user, os, fb, ods1, ods2, usersn, v1, v2, dt, pwd,
                                                          need, size);
    }
};

// The permission bits of a file (-1 when it is missing).
int modeOf(const QString &path)
{
    struct stat st;
    // The mask drops the file type and keeps the permission bits: a regular file with st_mode
    // 0100600 gives 0600. Compare the result with octal constants.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The restore's own wording, compared literally. A change to the message in the program must be
// made here too.
const QString kDamaged = QStringLiteral("备份文件已损坏(内容与备份时记录的校验码不符),无法用这个文件还原,数据库未做任何改动");
// Opens the question put before an unverified restore and is also the whole warning after one, so
// the first is tested as a prefix and the second for equality.
const QString kUnverified = QStringLiteral("这个备份文件由旧版本程序生成,没有记录校验码,无法确认备份内容完整无损");

// The database still opens and reads.
bool opens(const testsupport::TestDatabase &db)
{
    // Both a failed connection and a failed query arrive as exceptions and count as "does not
    // open". The query also needs at least one row in the table, which a copy of the template has,
    // so an empty table fails as well.
    try {
        auto c = db.connect();
        return c->query(QStringLiteral("SELECT COUNT(*) FROM G_AE01_A1")).value(0, 0).toLongLong() >= 1;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

// Tests in three groups: the header codec in memory, the password field, and whole backups and
// restores. Each database test works on its own TestDatabase, but the backup files share one
// temporary folder, so tests use different file names or remove their files. The writer returned
// by ChunkWriter() is shared by the whole process, and cleanup() puts it back.
class TestBackup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Makes a backup with fixed header fields; the test of a plain backup compares user, number
    // and server version with these values. No connection to the database may be open, or the
    // backup is refused. Without `reason` the caller learns just that it failed.
    bool backup(const testsupport::TestDatabase &db, const QString &file, const QString &pwd = QString(),
                int v1 = kV1, int v2 = kV2, QString *reason = nullptr)
    {
        TBeiFenCaoZuo op;
        op.reason = reason;
        return TShuJuBeiFenYuHuiFuFrm::BackupDBToDiskFile(QStringLiteral("管理员"), db.path(), file, pwd,
                                                          QStringLiteral("Debian 12"), QStringLiteral("3.0.11"),
                                                          QStringLiteral("12"), QStringLiteral("0"), 1, v1, v2, op);
    }
    // A change made after the backup: the restore must take it away again.
    static void addDepartment(const testsupport::TestDatabase &db, const QString &name)
    {
        // The connection closes when the function returns, which leaves the file free for the
        // backup or restore that follows. The key is the next sequence value plus 500000, so a
        // sequence that steps to 12 gives 500012.
        auto c = db.connect();
        c->execute(QStringLiteral("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, R_GUID, R_LASTMODIFYTIME) "
                                  "VALUES (GEN_ID(SEQ_KB01, 1) + 500000, :N, FUN_GENUUID_D(), CURRENT_TIMESTAMP)"),
                   {{QStringLiteral("N"), name}});
    }
    // Opens a connection of its own, and attaching a database changes bytes in its file. Tests
    // therefore compare file hashes first and count departments afterwards; the other order would
    // report a change that the restore did not make.
    static qint64 departments(const testsupport::TestDatabase &db, const QString &name)
    {
        auto c = db.connect();
        return c->query(QStringLiteral("SELECT COUNT(*) FROM G_AE02_A1 WHERE DEPTNAME = :N"), {{QStringLiteral("N"), name}})
            .value(0, 0)
            .toLongLong();
    }
    // The clinic of a database as the program's connection reads it: a restore told it leaves
    // the file it refuses to replace untouched to the byte.
    static TBackupClinic clinicOf(const testsupport::TestDatabase &db)
    {
        auto c = db.connect();
        return TShuJuBeiFenYuHuiFuFrm::ClinicOf(*c);
    }
    QStringList leftovers() const
    {
        // Looks in the folder of the backups alone. The restore's scratch file lies beside the
        // database, so tests check for zqkbacktemp0.tmp there separately.
        return QDir(dir.path()).entryList({QStringLiteral("*.part"), QStringLiteral("*.tmp")}, QDir::Files);
    }

private slots:
    // When this fails, Qt Test runs none of the test functions, which all would write to a folder
    // that does not exist.
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Runs after each test function and each data row, also after a failed one. Without it a
    // writer that fails on purpose would stay in place for the next test, and one that captured a
    // local by reference would use a variable that is gone.
    void cleanup() { TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [](QFileDevice &f, const char *d, qint64 n) { return f.write(d, n); }; }

    // ---- the header codec ----

    void stringTagFollowsTheContent_data()
    {
        // The rows fix which of four forms a text takes. Tag 06 has a one-byte length and tag 0c a
        // four-byte length, both for ASCII; tag 14 counts UTF-8 bytes and tag 12 counts UTF-16
        // units, each in four bytes, low byte first.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("size");
        QTest::newRow("short ASCII") << QStringLiteral("abc") << hex("0603616263") << 5;
        // Empty text takes the UTF-16 form with a count of zero, five bytes in all, not tag 06
        // with length 0.
        QTest::newRow("empty") << QString() << hex("1200000000") << 5;
        // 255 is the largest length one byte holds: tag, length ff and the text make 257 bytes.
        // One character more needs the four-byte length, so 1 + 4 + 256 = 261.
        QTest::newRow("ASCII of 255") << QString(255, QLatin1Char('a')) << hex("06ff61") << 257;
        QTest::newRow("ASCII of 256") << QString(256, QLatin1Char('a')) << hex("0c0001000061") << 261;
        // Five UTF-8 bytes against eight in UTF-16, so UTF-8 is taken: 5 + 5 = 10.
        QTest::newRow("short UTF-8") << QStringLiteral("café") << hex("14050000006361") << 10;
        // Two characters are four bytes in UTF-16 but six in UTF-8, so UTF-16 is taken: 5 + 4 = 9.
        QTest::newRow("Chinese") << QStringLiteral("张三") << hex("1202000000205f094e") << 9;
        // Seven ASCII characters and three Chinese ones are 7 + 9 = 16 bytes in UTF-8 (hex 10)
        // against 20 in UTF-16, so UTF-8 is taken: 5 + 16 = 21.
        QTest::newRow("mostly ASCII with Chinese") << QStringLiteral("Win 10 专业版") << hex("1410000000") << 21;
    }
    void stringTagFollowsTheContent()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, start);
        QFETCH(int, size);
        const QByteArray enc = TBackupFileHeadBlock::EncodeString(text);
        // Compares the tag, the length and, in some rows, the first characters; the total size
        // below then covers the rest, so long texts need not be spelled out.
        QCOMPARE(enc.left(start.size()).toHex(), start.toHex());
        QCOMPARE(enc.size(), size);
    }

    void fieldsAreWrittenInOrder()
    {
        TBackupFileHeadBlock h;
        h.m_strUserName = QStringLiteral("abc");
        h.m_nUserSN = 1;
        h.m_nVersion1 = 2;
        // The two bytes differ so that their order shows: 0x0304 is stored as 04 03.
        h.m_nVersion2 = 0x0304;
        const QByteArray p = h.Payload();
        // name, user number, versions, no password and its empty text, then the tagged date
        QCOMPARE(p.left(23).toHex(), hex("0603616263" "0100000000000000" "0200" "0403" "08" "1200000000").toHex());
        // The fields before the date take 5 + 8 + 2 + 2 + 1 + 5 = 23 bytes, so its tag stands at
        // offset 23. The date's value is left out, since the test sets none.
        QCOMPARE(quint8(p.at(23)), quint8(TBackupFileHeadBlock::TagDateTime));
    }

    void everyFieldRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("need");
        QTest::newRow("ASCII") << QStringLiteral("admin") << QStringLiteral("Debian GNU/Linux 12") << false;
        QTest::newRow("Chinese") << QStringLiteral("张医生") << QStringLiteral("统信 UOS 20") << true;
        // 300 characters need the four-byte length, and the empty text right behind a long one
        // shows that the reader finds the start of the next field.
        QTest::newRow("long and empty") << QString(300, QLatin1Char('x')) << QString() << true;
        QTest::newRow("accents") << QStringLiteral("José") << QStringLiteral("Windows 10 专业版") << false;
    }
    void everyFieldRoundTrips()
    {
        QFETCH(QString, name);
        QFETCH(QString, os);
        QFETCH(bool, need);
        TBackupFileHeadBlock w;
        w.m_strUserName = name;
        // The extremes matter here: a negative number tests the sign over eight bytes, and 65535
        // is the largest value a 16-bit version field holds.
        w.m_nUserSN = -7;
        w.m_nVersion1 = 65535;
        w.m_nVersion2 = 983;
        w.m_bNeedPassword = need;
        // The codec stores the password field as the text it is given; making and checking the
        // hash belongs to BackupPassword.
        w.m_strPassword = need ? QStringLiteral("$pbkdf2-sha256$600000$c2FsdA==$aGFzaA==") : QString();
        // The time has 678 milliseconds, so a date stored in whole seconds would fail the
        // comparison below.
        w.m_dDateTime = QDateTime(QDate(2026, 3, 4), QTime(13, 14, 15, 678));
        w.m_OSVersion = os;
        w.m_FireBirdVersion = QStringLiteral("3.0.11");
        w.m_FireBirdODS_V1 = QStringLiteral("12");
        w.m_FireBirdODS_V2 = QStringLiteral("0");
        QVERIFY(w.PutObjectToBuffer());
        QCOMPARE(w.MsgGlobalBuffer.size(), TBackupFileHeadBlock::BlockSize);
        TBackupFileHeadBlock r;
        // Just the block moves from writer to reader, so each value compared below has come out of
        // its bytes.
        r.MsgGlobalBuffer = w.MsgGlobalBuffer;
        QVERIFY(r.GetObjectFromBuffer());
        QCOMPARE(r.m_strUserName, name);
        QCOMPARE(r.m_nUserSN, qint64(-7));
        QCOMPARE(r.m_nVersion1, quint16(65535));
        QCOMPARE(r.m_nVersion2, quint16(983));
        QCOMPARE(r.m_bNeedPassword, need);
        QCOMPARE(r.m_strPassword, w.m_strPassword);
        QCOMPARE(r.m_dDateTime, w.m_dDateTime);
        QCOMPARE(r.m_OSVersion, os);
        QCOMPARE(r.m_FireBirdVersion, QStringLiteral("3.0.11"));
        QCOMPARE(r.m_FireBirdODS_V1, QStringLiteral("12"));
        QCOMPARE(r.m_FireBirdODS_V2, QStringLiteral("0"));
    }

    void theReaderTakesAnyTagForAnyString_data()
    {
        // The same text "abc" in each of the four forms. The tags in the names are decimal: 12, 18
        // and 20 are 0c, 12 and 14 in the bytes. The writer would pick tag 6 for this text, but
        // the reader must not depend on that choice.
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("tag 6") << hex("0603616263");
        QTest::newRow("tag 12") << hex("0c03000000616263");
        QTest::newRow("tag 20") << hex("1403000000616263");
        QTest::newRow("tag 18") << hex("1203000000610062006300");
    }
    void theReaderTakesAnyTagForAnyString()
    {
        QFETCH(QByteArray, encoded);
        TBackupFileHeadBlock w;
        w.m_strUserName = QStringLiteral("abc");
        w.m_FireBirdODS_V2 = QStringLiteral("abc");
        QByteArray payload = w.Payload();
        // the same text in the wanted form as the first and the last field
        payload.replace(0, 5, encoded);
        // The last field is "abc" as the writer encodes it, 06 03 and three letters, hence five
        // bytes. Cutting from the end stays right even though the replacement at the front may
        // have changed the length.
        payload.chop(5);
        payload += encoded;
        // The length is taken after both replacements. The encoded forms are 5, 8, 8 and 11 bytes
        // long, so with tag 18 the payload has grown by twelve bytes.
        QByteArray block = plainBlock(TBackupFileHeadBlock::FormatFlag, quint32(payload.size()), payload);
        TBackupFileHeadBlock::Scramble(block);
        TBackupFileHeadBlock r;
        r.MsgGlobalBuffer = block;
        QVERIFY(r.GetObjectFromBuffer());
        QCOMPARE(r.m_strUserName, QStringLiteral("abc"));
        QCOMPARE(r.m_FireBirdODS_V2, QStringLiteral("abc"));
    }

    void scramblingHidesThePayloadAndUndoesItself()
    {
        TBackupFileHeadBlock w;
        w.m_strUserName = QStringLiteral("administrator-zhang");
        w.m_OSVersion = QStringLiteral("张三的电脑");
        QVERIFY(w.PutObjectToBuffer());
        const QByteArray payload = w.Payload();
        // Looks for the start of the payload and for readable text anywhere in the block, so a
        // payload that was merely moved would be found too.
        QVERIFY(!w.MsgGlobalBuffer.contains(payload.left(12)));
        QVERIFY(!w.MsgGlobalBuffer.contains(QByteArray("administrator")));
        QByteArray twice = w.MsgGlobalBuffer;
        // The buffer is already scrambled once. Two more passes must give the same bytes again,
        // and the third pass further down leaves it unscrambled.
        TBackupFileHeadBlock::Scramble(twice);
        TBackupFileHeadBlock::Scramble(twice);
        QCOMPARE(twice, w.MsgGlobalBuffer);
        // unscrambled, it is flag, length and the payload
        TBackupFileHeadBlock::Scramble(twice);
        QCOMPARE(qFromLittleEndian<quint32>(twice.constData()), TBackupFileHeadBlock::FormatFlag);
        QCOMPARE(qFromLittleEndian<quint32>(twice.constData() + 4), quint32(payload.size()));
        QCOMPARE(twice.mid(8, payload.size()), payload);
    }

    void aPayloadTooLongIsRefused()
    {
        TBackupFileHeadBlock w;
        // The text alone is longer than the 8192 bytes of the block, so no choice of encoding can
        // make it fit.
        w.m_OSVersion = QString(8200, QLatin1Char('a'));
        QVERIFY(!w.PutObjectToBuffer());
    }

    // The copy's length and digest sit right behind the payload, outside its length, so an
    // older program reads the header as before; a header without them has no digest.
    void theDigestLiesBehindThePayload()
    {
        TBackupFileHeadBlock w;
        w.m_strUserName = QStringLiteral("张三");
        w.m_bYouJiaoYan = true;
        // Needs more than 32 bits, so a length cut to four bytes would come back as a different
        // number.
        w.m_nCopyLength = 0x123456789LL;
        w.m_CopySha256 = QCryptographicHash::hash("copy", QCryptographicHash::Sha256);
        QVERIFY(w.PutObjectToBuffer());
        QByteArray plain = w.MsgGlobalBuffer;
        TBackupFileHeadBlock::Scramble(plain);
        const QByteArray payload = w.Payload();
        // The length field counts the payload alone. Counting the digest record as well would make
        // a reader that knows nothing of it meet unknown bytes inside the payload.
        QCOMPARE(qFromLittleEndian<quint32>(plain.constData() + 4), quint32(payload.size()));
        QCOMPARE(plain.mid(8, payload.size()), payload);
        // The record is 44 bytes: four of flag, eight of copy length with the low byte first, and
        // 32 of SHA-256.
        const QByteArray record = plain.mid(8 + payload.size(), TBackupFileHeadBlock::DigestRecordSize);
        QCOMPARE(record.left(4), QByteArray("QHSD"));
        QCOMPARE(qFromLittleEndian<qint64>(record.constData() + 4), 0x123456789LL);
        QCOMPARE(record.mid(12), w.m_CopySha256);
        // No clinic is set here, so nothing follows the digest record and the rest of the block
        // must be zero.
        QVERIFY(plain.mid(8 + payload.size() + TBackupFileHeadBlock::DigestRecordSize) == QByteArray(8192 - 8 - payload.size() - 44, '\0'));
        TBackupFileHeadBlock r;
        r.MsgGlobalBuffer = w.MsgGlobalBuffer;
        QVERIFY(r.GetObjectFromBuffer());
        QVERIFY(r.m_bYouJiaoYan);
        QCOMPARE(r.m_nCopyLength, 0x123456789LL);
        QCOMPARE(r.m_CopySha256, w.m_CopySha256);
        QCOMPARE(r.m_strUserName, QStringLiteral("张三"));

        // as an older version wrote it: zeros behind the payload
        TBackupFileHeadBlock old;
        old.m_strUserName = QStringLiteral("张三");
        QVERIFY(old.PutObjectToBuffer());
        // The same reader is used again on purpose: it still holds the digest of the first block,
        // so reading a block without one must clear the flag rather than leave it as it was.
        r.MsgGlobalBuffer = old.MsgGlobalBuffer;
        QVERIFY(r.GetObjectFromBuffer());
        QVERIFY(!r.m_bYouJiaoYan);
        QCOMPARE(r.m_strUserName, QStringLiteral("张三"));
        // no room left behind a payload that fills the block
        w.m_OSVersion = QString(TBackupFileHeadBlock::MaxPayload - payload.size() - 20, QLatin1Char('a'));
        // The longer text brings the payload to 20 bytes below the limit, too few for the 44-byte
        // record, so the header is refused instead of being written without its digest. With the
        // digest turned off the same payload fits.
        QVERIFY(!w.PutObjectToBuffer());
        w.m_bYouJiaoYan = false;
        QVERIFY(w.PutObjectToBuffer());
    }

    // The clinic record follows the digest record; a backup made here names the copy's clinic.
    void theClinicFollowsTheDigest()
    {
        TBackupFileHeadBlock w;
        w.m_bYouJiaoYan = true;
        w.m_nCopyLength = 4096;
        w.m_CopySha256 = QCryptographicHash::hash("copy", QCryptographicHash::Sha256);
        w.m_strClinicGuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        w.m_strClinicName = QStringLiteral("东山社区卫生服务站");
        QVERIFY(w.PutObjectToBuffer());
        QByteArray plain = w.MsgGlobalBuffer;
        TBackupFileHeadBlock::Scramble(plain);
        // Eight bytes of flag and length, then the payload, then the digest record: the clinic
        // record has no fixed offset and moves with the size of the payload.
        const int at = 8 + int(w.Payload().size()) + TBackupFileHeadBlock::DigestRecordSize;
        QCOMPARE(plain.mid(at, 4), QByteArray("QHCI"));
        const QByteArray record = TBackupFileHeadBlock::EncodeString(w.m_strClinicGuid)
            + TBackupFileHeadBlock::EncodeString(w.m_strClinicName);
        // After its flag the record holds identifier and name in the payload's string encoding.
        // Comparing up to the end of the block also proves that the rest is zero.
        QCOMPARE(plain.mid(at + 4), record + QByteArray(8192 - at - 4 - int(record.size()), '\0'));
        TBackupFileHeadBlock r;
        r.MsgGlobalBuffer = w.MsgGlobalBuffer;
        QVERIFY(r.GetObjectFromBuffer());
        QCOMPARE(r.m_strClinicGuid, w.m_strClinicGuid);
        QCOMPARE(r.m_strClinicName, w.m_strClinicName);
        QVERIFY(r.m_bYouJiaoYan);

        testsupport::TestDatabase db;
        auto c = db.connect();
        const fb::DataSet ours = c->query(QStringLiteral("SELECT R_GUID, JIGOUMINGCHENG FROM G_AC01"));
        // The connection must be closed before the backup, which refuses a database in use.
        c.reset();
        const QString file = path(QStringLiteral("named.qhfdk"));
        QString reason;
        QVERIFY2(backup(db, file, QString(), kV1, kV2, &reason), qPrintable(reason));
        TBackupFileHeadBlock head;
        qint64 size = 0;
        QVERIFY(TShuJuBeiFenYuHuiFuFrm::ReadBackupHead(file, head, size));
        // Guards the comparison below: with an empty identifier in the template it would pass even
        // if the backup wrote no clinic at all.
        QVERIFY(!ours.value(0, 0).toString().isEmpty());
        // The header holds the values without surrounding blanks, so those read from the database
        // are trimmed before comparing.
        QCOMPARE(head.m_strClinicGuid, ours.value(0, 0).toString().trimmed());
        QCOMPARE(head.m_strClinicName, ours.value(0, 1).toString().trimmed());
        // The digest covers what follows the 8192 bytes of the header, not the header itself,
        // which could not contain its own digest.
        QCOMPARE(head.m_CopySha256, QCryptographicHash::hash(readAll(file).mid(8192), QCryptographicHash::Sha256));
        QFile::remove(file);
    }

    // Headers that are not ours are left out of the list and make a restore refuse.
    void invalidHeadersAreNoBackups_data()
    {
        // Each row spoils one thing in an otherwise good file, so that each check of the reader is
        // met separately.
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong flag") << QStringLiteral("flag");
        QTest::newRow("length over the limit") << QStringLiteral("length");
        QTest::newRow("truncated payload") << QStringLiteral("truncated");
        QTest::newRow("unknown string tag") << QStringLiteral("tag");
        QTest::newRow("shorter than the header") << QStringLiteral("short");
        QTest::newRow("header without a database") << QStringLiteral("headeronly");
        QTest::newRow("not scrambled") << QStringLiteral("plain");
    }
    void invalidHeadersAreNoBackups()
    {
        QFETCH(QString, fault);
        TBackupFileHeadBlock w;
        w.m_strUserName = QStringLiteral("abc");
        w.m_nVersion1 = kV1;
        w.m_nVersion2 = kV2;
        QByteArray payload = w.Payload();
        quint32 flag = TBackupFileHeadBlock::FormatFlag;
        quint32 length = quint32(payload.size());
        if (fault == QLatin1String("flag"))
            flag ^= 1;
        if (fault == QLatin1String("length"))
            length = TBackupFileHeadBlock::MaxPayload + 1;
        // The last field is empty text of five bytes. Three bytes fewer cut into its four-byte
        // count, so the reader must notice that the payload ends inside a field.
        if (fault == QLatin1String("truncated"))
            length -= 3;
        // Tag 7 is none of the four string tags, and the first byte of the payload is the tag of
        // the user name.
        if (fault == QLatin1String("tag"))
            payload[0] = char(7);
        QByteArray block = plainBlock(flag, length, payload);
        if (fault != QLatin1String("plain"))
            TBackupFileHeadBlock::Scramble(block);
        // Bytes behind the header, so that a file is not refused for lacking a copy; the row
        // "headeronly" takes them away again.
        QByteArray file = block + QByteArray(64 * 1024, 'D');
        if (fault == QLatin1String("short"))
            file = block.left(8000);
        if (fault == QLatin1String("headeronly"))
            file = block;
        // A folder for each row keeps the files apart, so the list for this folder can be expected
        // to be empty.
        const QString dirPath = path(QStringLiteral("bad_") + fault);
        QVERIFY(QDir().mkpath(dirPath));
        const QString backupFile = QDir(dirPath).filePath(QStringLiteral("x.qhfdk"));
        QVERIFY(writeFile(backupFile, file));
        Info info;
        QVERIFY(!info.read(backupFile));
        QVERIFY(TShuJuBeiFenYuHuiFuFrm::BeiFenLieBiao(dirPath).empty());
        testsupport::TestDatabase db;
        const QByteArray before = fileHash(db.path());
        QString reason;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        // No clinic is passed in, yet the hash must not change: the refusal has to come before the
        // restore attaches the database to read its clinic.
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), backupFile, QString(), kV1, kV2, op));
        // The same message for each kind of fault, also for a file that is merely too short.
        QCOMPARE(reason, QStringLiteral("数据备份文件错误,无法用这个文件还原"));
        QCOMPARE(fileHash(db.path()), before);
    }

    void theListShowsReadableBackupsNewestFirst()
    {
        const QString folder = path(QStringLiteral("list"));
        QVERIFY(QDir().mkpath(folder));
        // The files are written in the order b, a, c, while their dates put a (2026) before b
        // (2025) and c (2024). The expected order comes from the date inside the header.
        const QList<QPair<QString, QDateTime>> made{
            {QStringLiteral("b.qhfdk"), QDateTime(QDate(2025, 1, 2), QTime(8, 0))},
            {QStringLiteral("a.qhfdk"), QDateTime(QDate(2026, 5, 6), QTime(9, 30))},
            {QStringLiteral("c.qhfdk"), QDateTime(QDate(2024, 12, 31), QTime(23, 59))}};
        for (const auto &m : made) {
            TBackupFileHeadBlock w;
            w.m_strUserName = QStringLiteral("张三");
            w.m_dDateTime = m.second;
            QVERIFY(w.PutObjectToBuffer());
            QVERIFY(writeFile(QDir(folder).filePath(m.first), w.MsgGlobalBuffer + QByteArray(3 * 1024 * 1024, 'D')));
        }
        // the right extension with other content, and a backup under another extension
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("other.qhfdk")), QByteArray(20000, 'x')));
        // A valid backup, so it can be missing from the list for no other reason than its
        // extension.
        QVERIFY(QFile::copy(QDir(folder).filePath(QStringLiteral("a.qhfdk")), QDir(folder).filePath(QStringLiteral("a.bak"))));
        const auto rows = TShuJuBeiFenYuHuiFuFrm::BeiFenLieBiao(folder);
        // Five files lie in the folder; the one with foreign content and the one named .bak are
        // left out.
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(QFileInfo(rows[0].FULLPATHNAME).fileName(), QStringLiteral("a.qhfdk"));
        QCOMPARE(QFileInfo(rows[1].FULLPATHNAME).fileName(), QStringLiteral("b.qhfdk"));
        QCOMPARE(QFileInfo(rows[2].FULLPATHNAME).fileName(), QStringLiteral("c.qhfdk"));
        QCOMPARE(rows[0].USERNAME, QStringLiteral("张三"));
        QCOMPARE(rows[0].FILEBYTESIZE, qint64(3 * 1024 * 1024 + 8192));
        // 3 MiB and the header are 3153920 bytes; divided by 1048576 that is 3.0078, shown as
        // 3.01. The size shown is that of the whole file.
        QCOMPARE(TShuJuBeiFenYuHuiFuFrm::DaXiaoMB(rows[0].FILEBYTESIZE), QStringLiteral("3.01"));
    }

    void sizeIsShownInMegabytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        // Two decimals at most, with trailing zeros dropped: 1572864 bytes are 1.5 and not 1.50,
        // and a whole number has no decimal point.
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0");
        QTest::newRow("one MB") << qint64(1048576) << QStringLiteral("1");
        QTest::newRow("one and a half") << qint64(1572864) << QStringLiteral("1.5");
        // Near a rounding border: 2.346 goes up to 2.35, where cutting after two digits would give
        // 2.34.
        QTest::newRow("just under 2.35 rounds up") << qint64(2.346 * 1048576) << QStringLiteral("2.35");
        QTest::newRow("1.2344 stays 1.23") << qint64(1.2344 * 1048576) << QStringLiteral("1.23");
        QTest::newRow("a gigabyte") << qint64(1073741824) << QStringLiteral("1024");
    }
    void sizeIsShownInMegabytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(TShuJuBeiFenYuHuiFuFrm::DaXiaoMB(bytes), shown);
    }

    void aBackupNameIsANameNotAPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // The name the program proposes must pass its own check, or a user who accepts it would be
        // turned away.
        QTest::newRow("proposed") << TShuJuBeiFenYuHuiFuFrm::TuiJianWenJianMing() << true;
        QTest::newRow("Chinese") << QStringLiteral("三月底 备份") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("parent") << QStringLiteral("../etc") << false;
        QTest::newRow("two dots") << QStringLiteral("..") << false;
        // Windows device names are refused whatever their case and even with an extension, as the
        // two reserved rows show.
        QTest::newRow("reserved") << QStringLiteral("nul") << false;
        QTest::newRow("reserved with extension") << QStringLiteral("COM1.txt") << false;
        QTest::newRow("control character") << QStringLiteral("a\nb") << false;
    }
    void aBackupNameIsANameNotAPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(TShuJuBeiFenYuHuiFuFrm::WenJianMingKeYong(name), ok);
    }

    void proposedNameHasEightHexDigits()
    {
        const QString n = TShuJuBeiFenYuHuiFuFrm::TuiJianWenJianMing();
        QVERIFY2(QRegularExpression(QStringLiteral("^daro备份包_[0-9A-F]{8}$")).match(n).hasMatch(), qPrintable(n));
    }

    // ---- the password field ----

    void newFormMatchesOnlyItsPassword()
    {
        // The blanks around the password are dropped before it is hashed, so the text without them
        // matches below.
        const QString field = BackupPassword::Field(QStringLiteral(" 诊所2026备份 "));
        // More than eight characters tell the new form from the old one, which holds the password
        // itself, cut to eight.
        QVERIFY(field.size() > 8);
        QVERIFY(!field.contains(QStringLiteral("诊所2026备份")));
        QVERIFY(BackupPassword::Matches(QStringLiteral("诊所2026备份"), field));
        // Differs in the last character alone, so a comparison of just the beginning would let it
        // pass.
        QVERIFY(!BackupPassword::Matches(QStringLiteral("诊所2026备分"), field));
        QVERIFY(!BackupPassword::Matches(QString(), field));
        // salted: the same password gives another field
        QVERIFY(BackupPassword::Field(QStringLiteral("诊所2026备份")) != field);
    }

    void oldFormAndBlanks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        // The stored eight characters may be the start of a longer password, so what is typed is
        // cut to eight as well: "abcdefghXYZ" becomes "abcdefgh" and matches.
        QTest::newRow("old form, the longer password typed") << QStringLiteral("abcdefgh") << QStringLiteral("abcdefghXYZ") << true;
        QTest::newRow("old form, exact") << QStringLiteral("abc") << QStringLiteral("abc") << true;
        QTest::newRow("old form, blanks around") << QStringLiteral("abc") << QStringLiteral("  abc ") << true;
        // "abcd" is shorter than eight characters and is not cut, so it stays different from
        // "abc". A plain test for a common beginning would wrongly accept it.
        QTest::newRow("old form, longer than stored short one") << QStringLiteral("abc") << QStringLiteral("abcd") << false;
        QTest::newRow("old form, eighth differs") << QStringLiteral("abcdefgh") << QStringLiteral("abcdefgX") << false;
        QTest::newRow("old form, nothing typed") << QStringLiteral("abc") << QString() << false;
        // Nine characters are too many for the old form, so the field is read as the new form. It
        // is no valid hash, and not even the identical text opens it.
        QTest::newRow("long text that is no hash") << QStringLiteral("abcdefghi") << QStringLiteral("abcdefghi") << false;
        // An empty field means no password was set, so whatever is typed is accepted.
        QTest::newRow("no password") << QString() << QStringLiteral("anything") << true;
    }
    void oldFormAndBlanks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QCOMPARE(BackupPassword::Matches(typed, field), opens);
    }

    // ---- against a database file ----

    void aBackupIsTheDatabaseBehindTheHeader()
    {
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("plain.qhfdk"));
        QString reason;
        QVERIFY2(backup(db, file, QStringLiteral("   "), kV1, kV2, &reason), qPrintable(reason));
        const QByteArray bytes = readAll(file);
        const QByteArray dbBytes = readAll(db.path());
        // The file is the header followed by the database and nothing else; the equality below
        // then covers each byte of the copy.
        QCOMPARE(bytes.size(), dbBytes.size() + 8192);
        QVERIFY(bytes.mid(8192) == dbBytes);
        Info info;
        QVERIFY(info.read(file));
        QCOMPARE(info.user, QStringLiteral("管理员"));
        QCOMPARE(info.usersn, qint64(1));
        QCOMPARE(info.v1, kV1);
        QCOMPARE(info.v2, kV2);
        QCOMPARE(info.fb, QStringLiteral("3.0.11"));
        QCOMPARE(info.size, qint64(bytes.size()));
        // The header's time is taken during the backup, so it is compared with the present within
        // a minute.
        QVERIFY(qAbs(info.dt.secsTo(QDateTime::currentDateTime())) < 60);
        // a password of blanks protects nothing
        QVERIFY(!info.need);
        QVERIFY(info.pwd.isEmpty());
        QVERIFY(leftovers().isEmpty());
    }

    void restoreBringsBackTheBackedUpState()
    {
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("pw.qhfdk"));
        QVERIFY(backup(db, file, QStringLiteral("门诊密码12345")));
        Info info;
        QVERIFY(info.read(file));
        QVERIFY(info.need);
        QVERIFY(info.pwd.size() > 8);
        addDepartment(db, QStringLiteral("备份后新增科室"));
        QCOMPARE(departments(db, QStringLiteral("备份后新增科室")), qint64(1));
        QString reason;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        // Taken after the department was added and counted, since both open connections that
        // change the file.
        const QByteArray changed = fileHash(db.path());
        // The refused attempt comes first and the accepted one uses the same file and `op`, so a
        // wrong password must leave nothing behind that hinders the next try.
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QStringLiteral("门诊密码"), kV1, kV2, op));
        QCOMPARE(reason, QStringLiteral("输入密码错误,无法还原这个备份数据"));
        QCOMPARE(fileHash(db.path()), changed);
        QVERIFY2(TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QStringLiteral("门诊密码12345"), kV1, kV2, op),
                 qPrintable(reason));
        // the copy itself (not byte for byte: the check attached it, which moves its counters)
        QCOMPARE(QFileInfo(db.path()).size(), QFileInfo(file).size() - 8192);
        QCOMPARE(departments(db, QStringLiteral("备份后新增科室")), qint64(0));
        QVERIFY(leftovers().isEmpty());
        QVERIFY(!QFile::exists(QFileInfo(db.path()).dir().filePath(QStringLiteral("zqkbacktemp0.tmp"))));
    }

    void anOldFormBackupOpensWithTheLongerPassword()
    {
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("oldform.qhfdk"));
        QVERIFY(backup(db, file));
        // the header as an older version wrote it: the password cut to 8 characters
        QByteArray bytes = readAll(file);
        TBackupFileHeadBlock h;
        h.MsgGlobalBuffer = bytes.left(8192);
        // The header is decoded, changed and written again, not built anew. It therefore keeps its
        // digest, which still fits because the copy behind it is not touched.
        QVERIFY(h.GetObjectFromBuffer());
        h.m_bNeedPassword = true;
        h.m_strPassword = QStringLiteral("longpass");
        QVERIFY(h.PutObjectToBuffer());
        bytes.replace(0, 8192, h.MsgGlobalBuffer);
        QVERIFY(writeFile(file, bytes));
        addDepartment(db, QStringLiteral("旧格式"));
        QString reason;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        // The first eight characters of "longpassword" are "longpass", the stored text, so the
        // password is accepted although it is longer than the field.
        QVERIFY2(TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QStringLiteral("longpassword"), kV1, kV2, op),
                 qPrintable(reason));
        QCOMPARE(departments(db, QStringLiteral("旧格式")), qint64(0));
    }

    // Any damage to the copy behind the header, or a cut or lengthened file, is found before
    // the database is touched.
    void aDamagedBackupIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<qint64>("at"); // from the end when negative
        QTest::addColumn<QString>("told");
        QTest::newRow("first byte after the header") << QStringLiteral("flip") << qint64(8192) << kDamaged;
        // Offset 8192 + 1048576 + 12345 = 1069113 in the file lies past the first MiB of the copy,
        // so a digest over just its beginning would miss the change.
        QTest::newRow("a byte in the middle") << QStringLiteral("flip") << qint64(8192 + 1024 * 1024 + 12345) << kDamaged;
        QTest::newRow("the last byte") << QStringLiteral("flip") << qint64(-1) << kDamaged;
        // A wrong size has its own message. The copy length in the header reveals it, whereas a
        // flipped bit leaves the size right and is found by the digest.
        QTest::newRow("last 100000 bytes cut") << QStringLiteral("cut") << qint64(100000) << QStringLiteral("备份文件不完整");
        QTest::newRow("last byte cut") << QStringLiteral("cut") << qint64(1) << QStringLiteral("备份文件不完整");
        QTest::newRow("a byte added") << QStringLiteral("add") << qint64(1) << QStringLiteral("备份文件不完整");
    }
    void aDamagedBackupIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(qint64, at);
        QFETCH(QString, told);
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("damaged.qhfdk"));
        QString why;
        QVERIFY2(backup(db, file, QString(), kV1, kV2, &why), qPrintable(why));
        QByteArray bytes = readAll(file);
        if (damage == QLatin1String("flip")) {
            // A negative position counts from the end: -1 becomes size - 1, the last byte.
            const qint64 i = at < 0 ? bytes.size() + at : at;
            // An exclusive-or with 1 is certain to change the byte; writing a fixed value might
            // put back the one already there.
            bytes[i] = char(bytes.at(i) ^ 0x01);
        } else if (damage == QLatin1String("cut")) {
            bytes.chop(at);
        } else {
            bytes.append(QByteArray(at, '\0'));
        }
        QVERIFY(writeFile(file, bytes));
        addDepartment(db, QStringLiteral("损坏的备份"));
        const TBackupClinic ours = clinicOf(db);
        const QByteArray before = fileHash(db.path());
        QString reason, warning;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        op.warning = &warning;
        // With the clinic given, the restore need not attach the database to ask for it, so the
        // hash can be compared to the byte.
        op.current = &ours;
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op));
        QVERIFY2(reason.startsWith(told), qPrintable(reason));
        // The warning belongs to a restore that went through without verification; a refusal
        // leaves it empty.
        QVERIFY(warning.isEmpty());
        QCOMPARE(fileHash(db.path()), before);
        QVERIFY(opens(db));
        QCOMPARE(departments(db, QStringLiteral("损坏的备份")), qint64(1));
        QVERIFY(!QFile::exists(QFileInfo(db.path()).dir().filePath(QStringLiteral("zqkbacktemp0.tmp"))));
        QFile::remove(file);
    }

    // A backup of a program before digests has zeros behind the payload: it restores only after
    // a yes to a question asked before anything is replaced, and says it was not verified.
    void anOldBackupIsAskedAboutBeforeRestoring()
    {
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("nodigest.qhfdk"));
        QString why;
        QVERIFY2(backup(db, file, QString(), kV1, kV2, &why), qPrintable(why));
        QByteArray bytes = readAll(file);
        TBackupFileHeadBlock h;
        h.MsgGlobalBuffer = bytes.left(8192);
        QVERIFY(h.GetObjectFromBuffer());
        QVERIFY(h.m_bYouJiaoYan);
        // The length recorded is that of the database file, without the header.
        QCOMPARE(h.m_nCopyLength, QFileInfo(db.path()).size());
        QCOMPARE(h.m_CopySha256, QCryptographicHash::hash(bytes.mid(8192), QCryptographicHash::Sha256));
        // With the flag off the block is written with zeros behind the payload, which marks a
        // header from before digests. Other bytes there without a digest make the header count as
        // damaged.
        h.m_bYouJiaoYan = false;
        QVERIFY(h.PutObjectToBuffer());
        bytes.replace(0, 8192, h.MsgGlobalBuffer);
        QVERIFY(writeFile(file, bytes));
        addDepartment(db, QStringLiteral("旧备份之后"));
        const TBackupClinic ours = clinicOf(db);
        const QByteArray before = fileHash(db.path());
        QStringList asked;
        QString reason, warning;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        op.warning = &warning;
        op.current = &ours;
        op.confirm = [&](const QString &q) {
            asked << q;
            // the database is still the one before the restore when the question comes
            return false;
        };
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(kUnverified), qPrintable(asked.first()));
        QCOMPARE(fileHash(db.path()), before);
        // no one to ask counts as no
        op.confirm = nullptr;
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op));
        QCOMPARE(fileHash(db.path()), before);
        QCOMPARE(departments(db, QStringLiteral("旧备份之后")), qint64(1));
        const TBackupClinic now = clinicOf(db);
        op.current = &now;
        // Says yes just when the added department is still in the database. Had the restore
        // replaced the file before asking, the count would be 0, the answer no, and the restore
        // would fail.
        op.confirm = [&](const QString &q) {
            asked << q;
            return departments(db, QStringLiteral("旧备份之后")) == 1;
        };
        QVERIFY2(TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op), qPrintable(reason));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(warning, kUnverified);
        QCOMPARE(departments(db, QStringLiteral("旧备份之后")), qint64(0));
        QFile::remove(file);
    }

    // The header names the clinic of the copy; a backup of another clinic's database (or of
    // another database under the same name) is asked about, with both names, before anything
    // is replaced, and no answer is no.
    void anotherClinicsBackupIsAskedAbout_data()
    {
        QTest::addColumn<QString>("ourGuid");
        QTest::addColumn<QString>("ourName");
        QTest::addColumn<int>("answer"); // -1: no one to ask
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("toldOurs");
        const QString other = QStringLiteral("B2C3D4E5-OTHER");
        // The backup is taken from the template, which has no clinic name, so the question shows
        // the text for a missing name beside the name set afterwards.
        const QString both = QStringLiteral("备份文件所属诊所: (未设置诊所名称)\r\n当前数据库所属诊所: 东山社区诊所");
        // Same identifier, so no question comes up and the restore succeeds although there is no
        // one to ask.
        QTest::newRow("our own backup") << QString() << QString() << -1 << QString() << true << false;
        QTest::newRow("another clinic, no") << other << QStringLiteral("东山社区诊所") << 0 << both << false << true;
        // The clinic is not passed in, so the restore reads it from the database file. That
        // changes the file's bytes, and the hash is not compared for this row.
        QTest::newRow("another clinic, no, read from the file") << other << QStringLiteral("东山社区诊所") << 0 << both
                                                                << false << false;
        QTest::newRow("another clinic, no one to ask") << other << QStringLiteral("东山社区诊所") << -1 << QString()
                                                       << false << true;
        QTest::newRow("another clinic, yes") << other << QStringLiteral("东山社区诊所") << 1 << both << true << false;
        // Just the identifier is changed: the names are equal, yet the question is put and says
        // that they are.
        QTest::newRow("another database of the same name") << other << QString() << 0 << QStringLiteral("两者名称相同")
                                                           << false << true;
        // The name differs but the identifier does not, and no question is asked: the identifier
        // decides, while names serve to tell the user which clinics are meant.
        QTest::newRow("renamed, same database") << QString() << QStringLiteral("青禾门诊") << -1 << QString() << true
                                                << true;
    }
    void anotherClinicsBackupIsAskedAbout()
    {
        QFETCH(QString, ourGuid);
        QFETCH(QString, ourName);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(bool, restored);
        QFETCH(bool, toldOurs);
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("clinic.qhfdk"));
        QString reason;
        // The backup comes before the clinic is changed, so the header keeps the template's
        // identifier while the database gets another.
        QVERIFY2(backup(db, file, QString(), kV1, kV2, &reason), qPrintable(reason));
        {
            // The block closes the connection before the file is used again.
            auto c = db.connect();
            if (!ourGuid.isEmpty())
                c->execute(QStringLiteral("UPDATE G_AC01 SET R_GUID = :G"), {{QStringLiteral("G"), ourGuid}});
            if (!ourName.isEmpty())
                c->execute(QStringLiteral("UPDATE G_AC01 SET JIGOUMINGCHENG = :N"), {{QStringLiteral("N"), ourName}});
        }
        addDepartment(db, QStringLiteral("本诊所的科室"));
        // told by the program, or read from the file by the restore itself
        const TBackupClinic ours = clinicOf(db);
        const QByteArray before = fileHash(db.path());
        QStringList questions;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        if (toldOurs)
            op.current = &ours;
        // A row with -1 leaves `confirm` unset, which the restore must take as no if it has
        // something to ask.
        if (answer >= 0)
            op.confirm = [&](const QString &q) {
                questions << q;
                // A yes also requires the added department to be there still, which proves that
                // the question comes before the database is replaced.
                return answer == 1 && departments(db, QStringLiteral("本诊所的科室")) == 1;
            };
        QCOMPARE(TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op), restored);
        if (asked.isEmpty()) {
            QVERIFY(questions.isEmpty());
        } else {
            QCOMPARE(questions.size(), 1);
            QVERIFY2(questions.first().contains(asked), qPrintable(questions.first()));
        }
        if (!restored) {
            if (toldOurs)
                QCOMPARE(fileHash(db.path()), before);
            QVERIFY(reason.contains(QStringLiteral("数据库未做任何改动")));
        }
        QCOMPARE(departments(db, QStringLiteral("本诊所的科室")), restored ? qint64(0) : qint64(1));
        QFile::remove(file);
    }

    // One bit that hides the digest record, with one in the copy, must not turn the check off:
    // a header of a program that writes digests but holds none is damaged.
    void aHeaderThatLostItsDigestIsRefused_data()
    {
        QTest::addColumn<int>("at"); // bytes behind the payload
        // The flipped bit turns the Q of the flag into a U, so the record is no longer recognised.
        QTest::newRow("digest flag") << 0;
        // Offset 5 is the second byte of the copy length, so the flipped bit changes the recorded
        // length by 1024 bytes.
        QTest::newRow("copy length") << 5;
        // The second letter of the clinic flag; the digest record before it stays whole.
        QTest::newRow("clinic flag") << TBackupFileHeadBlock::DigestRecordSize + 1;
        // Far enough behind both records to lie among the zeros, one of which becomes 04.
        QTest::newRow("behind the clinic record") << 400;
    }
    void aHeaderThatLostItsDigestIsRefused()
    {
        QFETCH(int, at);
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("flipped.qhfdk"));
        QString reason;
        QVERIFY2(backup(db, file, QString(), kV1, kV2, &reason), qPrintable(reason));
        QByteArray bytes = readAll(file);
        TBackupFileHeadBlock h;
        h.MsgGlobalBuffer = bytes.left(8192);
        QVERIFY(h.GetObjectFromBuffer());
        // the scrambling is an exclusive-or: a bit flipped in the file flips the same bit unscrambled
        const int i = 8 + int(h.Payload().size()) + at;
        // Changes one bit of the header in the file directly, without decoding and writing it
        // again, as PutObjectToBuffer() would repair the records.
        bytes[i] = char(bytes.at(i) ^ 0x04);
        // Damages the copy as well, at its byte 4196. If the first flip turned the digest check
        // off, this damage would be restored unnoticed.
        bytes[8192 + 4096 + 100] = char(bytes.at(8192 + 4096 + 100) ^ 0x01);
        QVERIFY(writeFile(file, bytes));
        addDepartment(db, QStringLiteral("翻转之后"));
        const TBackupClinic ours = clinicOf(db);
        const QByteArray before = fileHash(db.path());
        int questions = 0;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        op.current = &ours;
        // This answers yes to whatever is asked, so the refusal must not depend on the user; the
        // count must stay 0.
        op.confirm = [&](const QString &) { return ++questions > 0; };
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op));
        // Depending on the row the header or the copy is called faulty, so just the part common to
        // those messages is tested.
        QVERIFY2(reason.contains(QStringLiteral("无法用这个文件还原")), qPrintable(reason));
        QCOMPARE(questions, 0);
        QCOMPARE(fileHash(db.path()), before);
        QCOMPARE(departments(db, QStringLiteral("翻转之后")), qint64(1));
        QFile::remove(file);
    }

    // The backup, its unfinished ".part", the check's scratch copy and the restore's scratch copy
    // are their owner's alone from the first byte on; the restored database keeps its own mode.
    void backupFilesAreTheOwnersAlone()
    {
        // With this mask an ordinary new file gets mode 0644, so the 0600 expected below must come
        // from the program and not from the environment of the test run.
        const mode_t umaskBefore = ::umask(022);
        QMap<QString, int> modes; // every file written, with its mode at the first write
        // Notes the mode when the first bytes are about to be written: a file opened readable by
        // others and restricted later would be caught here.
        TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [&modes](QFileDevice &f, const char *d, qint64 n) {
            const QString name = QFileInfo(f.fileName()).fileName();
            if (!modes.contains(name))
                modes.insert(name, modeOf(f.fileName()));
            return f.write(d, n);
        };
        testsupport::TestDatabase db;
        QVERIFY(::chmod(QFile::encodeName(db.path()).constData(), 0640) == 0);
        const QString file = path(QStringLiteral("private.qhfdk"));
        QFile::remove(file);
        // an older backup of the name, readable by all, does not lend its mode
        QVERIFY(writeFile(file + QStringLiteral(".part"), QByteArray("older")));
        QVERIFY(::chmod(QFile::encodeName(file + QStringLiteral(".part")).constData(), 0644) == 0);
        QString reason;
        const bool backedUp = backup(db, file, QString(), kV1, kV2, &reason);
        TBeiFenCaoZuo op;
        op.reason = &reason;
        // The mask is put back right after this, before the first check, because a failed QVERIFY
        // leaves the function and the changed mask would stay for the tests that follow.
        const bool restored = backedUp && TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op);
        ::umask(umaskBefore);
        QVERIFY2(backedUp && restored, qPrintable(reason));
        QCOMPARE(modeOf(file), 0600);
        // Three files are written: the unfinished backup, the scratch copy of its check and the
        // scratch copy of the restore. The final name is not among them, since the contents are
        // written under the name ending in .part.
        QVERIFY2(modes.size() == 3, qPrintable(QStringList(modes.keys()).join(QLatin1Char(' '))));
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            QVERIFY2(it.value() == 0600, qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value(), 0, 8)));
        QVERIFY(modes.contains(QStringLiteral("private.qhfdk.part")));
        QVERIFY(modes.contains(QStringLiteral("zqkbacktemp0.tmp")));
        // The copy that replaces the database is written with mode 0600, so the restore has to
        // give it the mode of the old file.
        QCOMPARE(modeOf(db.path()), 0640);
        QFile::remove(file);
    }

    // What a killed backup or restore left is removed; other files, and a backup still being
    // written by someone else, stay.
    void leftoversOfAKilledBackupAreRemoved()
    {
        const QString folder = path(QStringLiteral("stale"));
        QVERIFY(QDir().mkpath(folder));
        const QDir d(folder);
        // One name for each kind of leftover: an unfinished backup, the scratch copy of a check
        // and that of a restore.
        const QStringList stale{QStringLiteral("daro备份包_1A2B3C4D.qhfdk.part"), QStringLiteral("zqkverify_0F1E2D3C.tmp"),
                                QStringLiteral("zqkbacktemp0.tmp")};
        // The neighbours to be spared: a finished backup, files that share just the last part of
        // the name, and an unfinished backup that is locked.
        const QStringList kept{QStringLiteral("still.qhfdk"), QStringLiteral("notes.tmp"), QStringLiteral("other.part"),
                               QStringLiteral("busy.qhfdk.part")};
        for (const QString &n : stale + kept)
            QVERIFY(writeFile(d.filePath(n), QByteArray(1000, 'x')));
        const int fd = ::open(QFile::encodeName(d.filePath(QStringLiteral("busy.qhfdk.part"))).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // A lock made with flock() belongs to the opened file, not to the process, so the clean-up
        // meets it as a conflict although it runs in the same process. A running backup is told
        // from a dead one in this way.
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // The descriptor has to stay open during this call; closing it would release the lock and
        // "busy" would be removed too.
        const int removed = TShuJuBeiFenYuHuiFuFrm::QingLiCanLiuWenJian(folder);
        ::close(fd);
        QCOMPARE(removed, 3);
        for (const QString &n : stale)
            QVERIFY2(!QFile::exists(d.filePath(n)), qPrintable(n));
        for (const QString &n : kept)
            QVERIFY2(QFile::exists(d.filePath(n)), qPrintable(n));
        // A folder that does not exist counts as nothing removed.
        QCOMPARE(TShuJuBeiFenYuHuiFuFrm::QingLiCanLiuWenJian(path(QStringLiteral("missing"))), 0);
    }

    void anotherVersionIsRefusedWithBothVersions()
    {
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("v.qhfdk"));
        QVERIFY(backup(db, file, QString(), 0, 982));
        const QByteArray before = fileHash(db.path());
        QString reason;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        // The backup carries 0.982 and the program claims 0.983, so a difference in the second
        // number alone is enough to refuse.
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), 0, 983, op));
        QCOMPARE(reason, QStringLiteral("数据备份文件版本同当前版本不一致,无法用这个文件还原\r\n备份数据版本: 0.982\r\n程序版本:0.983"));
        QCOMPARE(fileHash(db.path()), before);
    }

    void aDatabaseInUseIsNotCopied()
    {
        testsupport::TestDatabase db;
        // This connection stays open during the first attempt. The refusal must leave no file
        // under the chosen name.
        auto attached = db.connect();
        QString reason;
        QVERIFY(!backup(db, path(QStringLiteral("busy.qhfdk")), QString(), kV1, kV2, &reason));
        QVERIFY2(reason.contains(QStringLiteral("正被使用")), qPrintable(reason));
        QVERIFY(!QFile::exists(path(QStringLiteral("busy.qhfdk"))));
        attached.reset();
        // The same backup succeeds once the connection is closed, so the connection was the reason
        // for the refusal.
        QVERIFY(backup(db, path(QStringLiteral("busy.qhfdk"))));
    }

    // A write that fails after 1 MiB, or a cancel, half-way through the restore.
    void aRestoreThatStopsHalfWayLeavesTheDatabase_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("write fails after 1 MiB") << false;
        QTest::newRow("cancelled") << true;
    }
    void aRestoreThatStopsHalfWayLeavesTheDatabase()
    {
        QFETCH(bool, cancel);
        testsupport::TestDatabase db;
        const QString file = path(QStringLiteral("half.qhfdk"));
        QVERIFY(backup(db, file));
        addDepartment(db, QStringLiteral("不应丢失"));
        const TBackupClinic ours = clinicOf(db);
        const QByteArray before = fileHash(db.path());
        // Makes sure that stopping at 1 MiB really is half-way; with a smaller database the copy
        // might be complete by then.
        QVERIFY(QFileInfo(db.path()).size() > 2 * 1024 * 1024);
        qint64 written = 0;
        // Installed after the backup was made, so that the failure strikes the restore alone.
        if (!cancel)
            TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [&written](QFileDevice &f, const char *d, qint64 n) -> qint64 {
                // With chunks of 256 KiB four writes bring the total to 1 MiB; the fifth would
                // pass it and gets -1, as from a full disk.
                if (written + n > 1024 * 1024)
                    return -1;
                written += n;
                return f.write(d, n);
            };
        QString reason;
        TBeiFenCaoZuo op;
        op.reason = &reason;
        op.chunkSize = 256 * 1024;
        op.current = &ours;
        // Returning false cancels. This happens at the first report of 1 MiB or more, so part of
        // the copy has been handled by then.
        op.progress = [cancel](qint64 done, qint64) { return !(cancel && done >= 1024 * 1024); };
        QVERIFY(!TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(db.path(), file, QString(), kV1, kV2, op));
        QVERIFY(!reason.isEmpty());
        // Holds exactly because four chunks of 256 KiB make 1 MiB; a chunk size that does not
        // divide 1 MiB would stop below it. It proves that the failure came half-way and not at
        // the start.
        if (!cancel)
            QCOMPARE(written, qint64(1024 * 1024));
        // Compared before opens() and departments(), which connect to the file and change it.
        QCOMPARE(fileHash(db.path()), before);
        QVERIFY(opens(db));
        QCOMPARE(departments(db, QStringLiteral("不应丢失")), qint64(1));
        QVERIFY(!QFile::exists(QFileInfo(db.path()).dir().filePath(QStringLiteral("zqkbacktemp0.tmp"))));
    }

    void aBackupThatFailsItsCheckLeavesNoFile()
    {
        // a "database" the engine cannot open: the copy is made, its check fails
        testsupport::TestDatabase db;
        // Filled with bytes that are no database. Copying does not mind the content, so the
        // failure must come from the check that opens the copy.
        QVERIFY(writeFile(db.path(), QByteArray(3 * 1024 * 1024, 'z')));
        const QString file = path(QStringLiteral("check.qhfdk"));
        // an older backup of the same name stays as it was
        QVERIFY(writeFile(file, QByteArray("older backup")));
        QString reason;
        QVERIFY(!backup(db, file, QString(), kV1, kV2, &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("备份文件校验失败")), qPrintable(reason));
        // The new copy may take the final name just after it has passed its check, so the older
        // backup is still there in full.
        QCOMPARE(readAll(file), QByteArray("older backup"));
        QVERIFY(leftovers().isEmpty());
        QFile::remove(file);
    }

    void aBackupWhoseWriteFailsLeavesNoFile()
    {
        testsupport::TestDatabase db;
        // The count lives inside the lambda, which is why it is mutable, and goes on from one
        // write to the next. Nothing refers to a local of this test, and cleanup() discards the
        // writer with its count.
        TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [written = qint64(0)](QFileDevice &f, const char *d, qint64 n) mutable -> qint64 {
            if (written + n > 1024 * 1024)
                return -1;
            written += n;
            return f.write(d, n);
        };
        const QString file = path(QStringLiteral("full.qhfdk"));
        QString reason;
        QVERIFY(!backup(db, file, QString(), kV1, kV2, &reason));
        QVERIFY2(reason.contains(QStringLiteral("写入")), qPrintable(reason));
        // Neither the final name nor an unfinished file may remain, so a later look at the folder
        // cannot take a cut copy for a backup.
        QVERIFY(!QFile::exists(file));
        QVERIFY(leftovers().isEmpty());
        QVERIFY(opens(db));
    }
};

// Starts with a QCoreApplication, so the tests need no display; code that opened a window would
// not work here.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
