/*
 * Checks the local settings store, an SQLite file whose table AA10A1 keeps one row per numeric
 * key, with text, integer, double, date and blob values side by side. Each test gets fresh folders
 * for the settings and for the key file that seals protected strings, and calls open() repeatedly
 * to play several program starts. The raw helpers go round the store to the file itself, to see
 * what is really stored or to plant values. main() is written by hand because the render settings
 * must be applied before the application object exists.
 */
#include "core/UIniCfgDataModule.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// Set by main() before the application object exists.
bool g_softwareGlBeforeApp = false;

// Reads the stored text of one key straight from the file, bypassing the store.
QString rawString(const QString &file, int key, bool *isNull = nullptr)
{
    sqlite3 *db = nullptr;
    // Read-only, so looking never creates a missing file or changes an existing one.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT AAA103 FROM AA10A1 WHERE AAA102 = ?1", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, key);
    QString text;
    // Stays true for a missing row as well as for a NULL column; the caller cannot tell the two
    // apart.
    bool null = true;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        null = false;
        // The bytes belong to the statement and are gone once it is finalized, so they are copied
        // into a QString first.
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    // The order matters: sqlite3_close refuses to close a connection that still has an open
    // statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (isNull)
        *isNull = null;
    return text;
}

void rawExec(const QString &file, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    // Without the create flag the file must already exist, so a test has to open the store once
    // before calling this.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

qint64 rawCount(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // A query that gives no row returns -1, so a failure cannot pass for a count of 0.
    qint64 n = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Returns the file as it lies on disk, including text left in unused space that a query would not
// show. A file that cannot be read gives an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestIniCfgDataModule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartCreatesFileTableAndSeedRowOnly();
    void missingFolderIsAnError();
    void typedRoundTrip_data();
    void typedRoundTrip();
    void absentKeysReadEmpty();
    void blobRoundTrip();
    void stringsAreTrimmed();
    void typesLiveSideBySide();
    void protectedValuesNeverInTheFile_data();
    void protectedValuesNeverInTheFile();
    void clearLegacyValueIsResealedAtRead();
    void unopenableSealedValueReadsEmpty_data();
    void unopenableSealedValueReadsEmpty();
    void renderMapping_data();
    void renderMapping();
    void renderSettingsReadAtCreation();
    void renderAttributesSetBeforeApplication();

private:
    // Each call makes a new store on the same two folders, like another start on the same
    // workstation. In the form open()->..., the store is destroyed at the end of that statement.
    std::unique_ptr<TIniCfgDataModule> open() { return std::make_unique<TIniCfgDataModule>(nullptr, m_dir->path(), m_keys->path()); }
    QString dbFile() const { return QDir(m_dir->path()).filePath(QStringLiteral("dbqhen.db3")); }

    // Settings and key file lie in separate folders, so a test can replace or delete the key file
    // without touching the settings.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_keys;
};

// Runs before each test function, so no test sees the settings or the key of another.
void TestIniCfgDataModule::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_keys = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_keys->isValid());
}

// Destroying a QTemporaryDir deletes the folder with its files.
void TestIniCfgDataModule::cleanup()
{
    m_dir.reset();
    m_keys.reset();
}

void TestIniCfgDataModule::firstStartCreatesFileTableAndSeedRowOnly()
{
    QVERIFY(!QFile::exists(dbFile()));
    // The two seconds of slack on both sides allow for a stored time that is coarser than the
    // clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    {
        auto s = open();
        QCOMPARE(s->filePath(), dbFile());
        // Reading an absent key must not create it: the row count taken after this block is still
        // 1.
        for (int key : {10, 20, 21, 22, 34, 200, 205, 305}) {
            QVERIFY(s->ReadParamEntryInteger(key).isEmpty());
            QVERIFY(s->ReadParamEntryString(key).isEmpty());
        }
        // With nothing stored the defaults hold: renderer 0, no software rendering, multisampling
        // on.
        QCOMPARE(s->renderSettings().renderer, 0);
        QVERIFY(!s->renderSettings().softwareRendering);
        QVERIFY(s->renderSettings().multisample3D);
        // the 3D scale: absent reads as 0; the view maps anything below 0.05 to 1
        QVERIFY(s->ReadParamEntryDouble(305).isEmpty());
        QCOMPARE(s->ReadParamEntryDouble(305).asDouble(), 0.0);
        // Key 1 is the seed row; besides the integer 1 it carries the time at which the file was
        // made.
        QCOMPARE(s->ReadParamEntryInteger(1).asInteger(), 1);
        const QDateTime seeded = s->ReadParamEntryDateTime(1).asDateTime();
        QVERIFY(seeded >= before && seeded <= QDateTime::currentDateTime().addSecs(2));
    }
    QVERIFY(QFile::exists(dbFile()));
    QCOMPARE(rawCount(dbFile(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), qint64(1));
    QCOMPARE(rawCount(dbFile(), "SELECT COUNT(*) FROM AA10A1"), qint64(1));
    QCOMPARE(rawCount(dbFile(), "SELECT COUNT(*) FROM AA10A1 WHERE AAA102 = 1 AND AAE100 = 1 AND AAA103 IS NULL"),
             qint64(1));
    // a second start finds the table and adds nothing
    open();
    QCOMPARE(rawCount(dbFile(), "SELECT COUNT(*) FROM AA10A1"), qint64(1));
}

void TestIniCfgDataModule::missingFolderIsAnError()
{
    const QString missing = QDir(m_dir->path()).filePath(QStringLiteral("no/such/folder"));
    // The error comes from the constructor, so no store object ever exists for a folder that is
    // not there.
    QVERIFY_THROWS_EXCEPTION(TIniCfgError, TIniCfgDataModule(nullptr, missing, m_keys->path()));
}

void TestIniCfgDataModule::typedRoundTrip_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<TValue>("value");
    QTest::newRow("integer") << 34 << TValue(5);
    QTest::newRow("negative integer") << 401 << TValue(-120);
    QTest::newRow("string") << 200 << TValue("192.168.1.10");
    QTest::newRow("chinese string") << 32 << TValue("仅收费不出库");
    // -37.125 is exact in binary, while 0.01 in the next row is not and survives only if the full
    // double is stored.
    QTest::newRow("double") << 301 << TValue(-37.125);
    QTest::newRow("small double") << 305 << TValue(0.01);
    // The 123 milliseconds must survive too; a time stored in whole seconds would not compare
    // equal.
    QTest::newRow("date-time") << 1000 << TValue(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10, 123)));
}

void TestIniCfgDataModule::typedRoundTrip()
{
    QFETCH(int, key);
    QFETCH(TValue, value);
    {
        auto s = open();
        // The kind of the row's value picks the typed writer, and the same choice picks the reader
        // below.
        switch (value.kind()) {
        case TValue::Kind::Integer: s->WriteParamEntryInteger(key, value.asInteger()); break;
        case TValue::Kind::String: s->WriteParamEntryString(key, value.asString()); break;
        case TValue::Kind::Double: s->WriteParamEntryDouble(key, value.asDouble()); break;
        case TValue::Kind::DateTime: s->WriteParamEntryDateTime(key, value.asDateTime()); break;
        // A new table row of a kind without a case here fails loudly instead of passing untested.
        default: QFAIL("kind not stored here");
        }
        s->FlushAndClose();
    }
    auto s = open(); // read back from the file, not from memory
    // Stays empty when no case below matches, and the kind comparison then fails.
    TValue back;
    switch (value.kind()) {
    case TValue::Kind::Integer: back = s->ReadParamEntryInteger(key); break;
    case TValue::Kind::String: back = s->ReadParamEntryString(key); break;
    case TValue::Kind::Double: back = s->ReadParamEntryDouble(key); break;
    case TValue::Kind::DateTime: back = s->ReadParamEntryDateTime(key); break;
    default: break;
    }
    QCOMPARE(int(back.kind()), int(value.kind()));
    QVERIFY2(back == value, qPrintable(back.asString() + " != " + value.asString()));
}

void TestIniCfgDataModule::absentKeysReadEmpty()
{
    auto s = open();
    s->WriteParamEntryString(10, QStringLiteral("bk.jpg"));
    // key 10 has a row, but no integer, number or date in it
    for (int key : {10, 4242}) {
        QVERIFY(s->ReadParamEntryInteger(key).isEmpty());
        QVERIFY(s->ReadParamEntryDouble(key).isEmpty());
        QVERIFY(s->ReadParamEntryDateTime(key).isEmpty());
        QVERIFY(!s->ReadParamEntryBLOB(key).has_value());
    }
    QVERIFY(s->ReadParamEntryString(4242).isEmpty());
    // An absent integer converts to 0, so code that must tell a stored 0 from no entry has to ask
    // isEmpty().
    QCOMPARE(s->ReadParamEntryInteger(4242).asInteger(), 0);
    QCOMPARE(s->ReadParamEntryString(4242).asString(), QString());
}

void TestIniCfgDataModule::blobRoundTrip()
{
    // The length is given because the data contains zero bytes: 3 + 7 + 1 = 11. Without it the
    // array would end at the first byte, which is zero.
    const QByteArray bytes("\x00\x01\xffpicture\x00", 11);
    {
        auto s = open();
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        buf.seek(5); // loads from the start whatever the position
        s->WriteParamEntryBLOB(77, &buf);
    }
    auto s = open();
    QCOMPARE(s->ReadParamEntryBLOB(77).value_or(QByteArray()), bytes);
    // Writing an empty array clears the entry: it reads back as no value, so an empty blob and a
    // missing one are the same.
    s->WriteParamEntryBLOB(77, QByteArray());
    QVERIFY(!s->ReadParamEntryBLOB(77).has_value());
}

void TestIniCfgDataModule::stringsAreTrimmed()
{
    auto s = open();
    s->WriteParamEntryString(203, QStringLiteral("  /data/RIVU_DATA.FDB \t"));
    QCOMPARE(s->ReadParamEntryString(203).asString(), QStringLiteral("/data/RIVU_DATA.FDB"));
    // The raw read shows that trimming happens on writing; the check after it covers trimming on
    // reading.
    QCOMPARE(rawString(dbFile(), 203), QStringLiteral("/data/RIVU_DATA.FDB"));
    // text left padded in the file by another tool still reads trimmed
    rawExec(dbFile(), "UPDATE AA10A1 SET AAA103 = '  padded  ' WHERE AAA102 = 203");
    QCOMPARE(s->ReadParamEntryString(203).asString(), QStringLiteral("padded"));
}

void TestIniCfgDataModule::typesLiveSideBySide()
{
    auto s = open();
    s->WriteParamEntryString(50, QStringLiteral("http://10.0.0.5:8080"));
    s->WriteParamEntryInteger(50, 7);
    s->WriteParamEntryDouble(50, 2.5);
    QCOMPARE(s->ReadParamEntryString(50).asString(), QStringLiteral("http://10.0.0.5:8080"));
    QCOMPARE(s->ReadParamEntryInteger(50).asInteger(), 7);
    QCOMPARE(s->ReadParamEntryDouble(50).asDouble(), 2.5);
    // Rewriting one type must leave the key's other values alone, the text here.
    s->WriteParamEntryInteger(50, 8);
    QCOMPARE(s->ReadParamEntryString(50).asString(), QStringLiteral("http://10.0.0.5:8080"));
    // Three types written under one key share a single row instead of adding one each.
    QCOMPARE(rawCount(dbFile(), "SELECT COUNT(*) FROM AA10A1 WHERE AAA102 = 50"), qint64(1));
}

void TestIniCfgDataModule::protectedValuesNeverInTheFile_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("sealed");
    QTest::newRow("205 database password") << 205 << true;
    QTest::newRow("207 embedded administrator password") << 207 << true;
    QTest::newRow("58 dispensing database password") << 58 << true;
    QTest::newRow("611 AI key") << 611 << true;
    QTest::newRow("631 AI key") << 631 << true;
    QTest::newRow("651 AI key") << 651 << true;
    QTest::newRow("671 AI key") << 671 << true;
    // The counterexample: its text must be found in the file, which proves that the search used
    // for the sealed rows can find clear text.
    QTest::newRow("204 user name is plain") << 204 << false;
}

void TestIniCfgDataModule::protectedValuesNeverInTheFile()
{
    QFETCH(int, key);
    QFETCH(bool, sealed);
    // Includes non-ASCII characters, so sealing and opening must preserve the UTF-8 text and not
    // just plain letters.
    const QString secret = QStringLiteral("Pa55-Geheim-口令");
    {
        auto s = open();
        // The added spaces show that protected strings are trimmed like the others: the read
        // returns the bare secret.
        s->WriteParamEntryString(key, QStringLiteral(" ") + secret + QStringLiteral(" "));
        QCOMPARE(s->ReadParamEntryString(key).asString(), secret);
        s->FlushAndClose();
    }
    // Searches the raw bytes, so a copy anywhere in the file counts, not just one in the key's
    // row.
    const bool inFile = fileBytes(dbFile()).contains(secret.toUtf8());
    QCOMPARE(inFile, !sealed);
    // The prefix enc1: marks sealed text; the plain key must be stored without it.
    QCOMPARE(rawString(dbFile(), key).startsWith(QStringLiteral("enc1:")), sealed);
    // a later run on the same workstation reads it back in the clear
    QCOMPARE(open()->ReadParamEntryString(key).asString(), secret);
    // Checked for sealed rows only, because writing a plain value gives no reason to expect a key
    // file.
    if (sealed) {
        const QFile::Permissions perms = QFile::permissions(QDir(m_keys->path()).filePath(QStringLiteral("dbqhen.key")));
        QVERIFY(perms & QFile::ReadOwner);
        // Group and others may neither read nor write the key file, since whoever has it can open
        // the sealed values.
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }
}

void TestIniCfgDataModule::clearLegacyValueIsResealedAtRead()
{
    open(); // creates the file
    rawExec(dbFile(), "INSERT INTO AA10A1 (AAA102, AAA103) VALUES (205, ' OldPlainMasterKey ')");
    // Makes sure the clear text is there to begin with, so that its absence later is the work of
    // the read.
    QVERIFY(fileBytes(dbFile()).contains("OldPlainMasterKey"));
    {
        auto s = open();
        // Reading does two things here: it returns the trimmed clear text and replaces the stored
        // text with a sealed one.
        QCOMPARE(s->ReadParamEntryString(205).asString(), QStringLiteral("OldPlainMasterKey"));
    }
    QVERIFY(rawString(dbFile(), 205).startsWith(QStringLiteral("enc1:")));
    // A sealed row alone would not prove this: SQLite can leave replaced content in freed space of
    // the file, so the whole file is searched.
    QVERIFY(!fileBytes(dbFile()).contains("OldPlainMasterKey"));
    QCOMPARE(open()->ReadParamEntryString(205).asString(), QStringLiteral("OldPlainMasterKey"));
}

void TestIniCfgDataModule::unopenableSealedValueReadsEmpty_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key file replaced") << "other key";
    QTest::newRow("key file lost") << "lost key";
    QTest::newRow("sealed text altered") << "altered";
    QTest::newRow("sealed text moved to another key") << "moved";
}

void TestIniCfgDataModule::unopenableSealedValueReadsEmpty()
{
    QFETCH(QString, how);
    // Writes the sealed value and leaves a key file behind; each case below then spoils one part
    // of that pair.
    open()->WriteParamEntryString(205, QStringLiteral("secret205"));
    const QString stored = rawString(dbFile(), 205);
    const QString keyFile = QDir(m_keys->path()).filePath(QStringLiteral("dbqhen.key"));
    // Changes only in the last case, where the sealed text is read under a different key.
    int readKey = 205;
    if (how == u"other key") {
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The stored text stays as it was, but the key file now holds other bytes than those it
        // was sealed with.
        f.write(QByteArray(32, 'k'));
    } else if (how == u"lost key") {
        QVERIFY(QFile::remove(keyFile));
    } else if (how == u"altered") {
        QString bad = stored;
        // The prefix enc1: takes positions 0 to 4, so position 10 lies in the sealed part and the
        // text is still recognised as sealed.
        const int i = 10; // inside the nonce, where every bit of the character counts
        // The swap always changes the character: an A becomes B and anything else becomes A.
        bad[i] = bad[i] == u'A' ? u'B' : u'A';
        rawExec(dbFile(), "UPDATE AA10A1 SET AAA103 = '" + bad.toLatin1() + "' WHERE AAA102 = 205");
    } else {
        // Key 611 is protected too and the key file is intact, so this fails only because sealed
        // text is bound to the key it was written under.
        rawExec(dbFile(), "INSERT INTO AA10A1 (AAA102, AAA103) VALUES (611, '" + stored.toLatin1() + "')");
        readKey = 611;
    }
    const TValue v = open()->ReadParamEntryString(readKey);
    // A value that cannot be opened reads as if absent; the sealed text must not reach a caller
    // who would use it as a password.
    QVERIFY(v.isEmpty());
    QVERIFY(!v.asString().startsWith(QStringLiteral("enc1:")));
    // the sealed text is left as it was, for a key file that may come back
    QVERIFY(rawString(dbFile(), readKey).startsWith(QStringLiteral("enc1:")));
}

void TestIniCfgDataModule::renderMapping_data()
{
    QTest::addColumn<TValue>("s20");
    QTest::addColumn<TValue>("s22");
    QTest::addColumn<bool>("software");
    QTest::addColumn<bool>("desktopGl");
    QTest::addColumn<bool>("multisample");
    QTest::newRow("absent") << TValue() << TValue() << false << false << true;
    QTest::newRow("0 hardware") << TValue(0) << TValue(0) << false << false << true;
    // Renderer 1 turns software rendering on and multisampling off; the last row reaches software
    // rendering through setting 22 alone and keeps multisampling.
    QTest::newRow("1 software") << TValue(1) << TValue() << true << false << false;
    QTest::newRow("2 desktop GL") << TValue(2) << TValue() << false << true << false;
    // An unknown renderer number gives the same result as 0 or an absent entry.
    QTest::newRow("7 unknown: defaults") << TValue(7) << TValue() << false << false << true;
    QTest::newRow("22 software switch") << TValue() << TValue(1) << true << false << true;
}

void TestIniCfgDataModule::renderMapping()
{
    QFETCH(TValue, s20);
    QFETCH(TValue, s22);
    QFETCH(bool, software);
    QFETCH(bool, desktopGl);
    QFETCH(bool, multisample);
    // The mapping is a static function of the three values, so it needs no file. Setting 21 is
    // left empty here and is covered by the next test.
    const TRenderSettings r = TIniCfgDataModule::RenderSettingsFor(s20, TValue(), s22);
    QCOMPARE(r.softwareRendering, software);
    QCOMPARE(r.desktopOpenGL, desktopGl);
    QCOMPARE(r.multisample3D, multisample);
}

void TestIniCfgDataModule::renderSettingsReadAtCreation()
{
    {
        auto s = open();
        s->WriteParamEntryInteger(20, 2);
        s->WriteParamEntryInteger(21, 1);
    }
    // A new store on the same folder must find the values in the file when it is created.
    auto s = open();
    QCOMPARE(s->renderSettings().renderer, 2);
    QVERIFY(s->renderSettings().desktopOpenGL);
    // Setting 21 switches this on independently of the renderer; multisampling is off because
    // renderer 2 turns it off, as in the table above.
    QVERIFY(s->renderSettings().legacyMode);
    QVERIFY(!s->renderSettings().multisample3D);
}

void TestIniCfgDataModule::renderAttributesSetBeforeApplication()
{
    // Recorded by main() before the application object was made; checking the attribute only here
    // would not show when it was set.
    QVERIFY(g_softwareGlBeforeApp);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL));
}

int main(int argc, char **argv)
{
    {
        // the start-up order: settings file read and Qt told before the application exists
        QTemporaryDir dir;
        {
            TIniCfgDataModule s(nullptr, dir.path(), dir.path());
            // Renderer 1 asks for software rendering, which sets an attribute that can be checked
            // afterwards.
            s.WriteParamEntryInteger(20, 1);
        }
        // Qt requires this attribute to be set before the application object is constructed;
        // setting it later would be too late.
        const TRenderSettings r = TIniCfgDataModule::ApplyRenderSettings(dir.path());
        // Both must hold: the settings were read as software rendering and Qt was really told. The
        // result goes into a global because the test object does not exist yet.
        g_softwareGlBeforeApp = r.softwareRendering && QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL);
    }
    QApplication app(argc, argv);
    TestIniCfgDataModule t;
    // qExec returns the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_UIniCfgDataModule.moc"
