// The patient search: the term-table search lists the same patients as the plain LIKE query,
// cut by name; sealed patients stay hidden in every way in; the terms follow every write.
#include "core/UmyUserSecurityData.h"
#include "data/PatientSearch.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>
#include <algorithm>

namespace {
// Fills a test database with a few awkward patients and checks the term-table search against
// answers got another way: the plain LIKE query for the lists, and terms worked out here from the
// patient rows for the table. Rows go from kRows through insertRow into G_JCXXB and come back
// through idsOf, namesOf and storedTerms as string lists to compare. The cases share db, dm and
// idByName, which freshFile replaces together. Qt Test runs them in the order declared, so a
// reading case placed after a writing one sees what that one left behind.
struct Row {
    const char *name, *jsm, *id, *phone, *sbk, *hyk, *bm1, *bm2;
    bool sealed;
};
// A small file with the awkward values the search must treat as plain text.
const Row kRows[] = {
    {"王芳", "WF", "430102198506120011", "13800001111", "", "HY0001", "", "", false},
    {"王小明", "WXM", "43010219900101002X", "13912345678", "SB100200300", "HY0002", "A1", "", false},
    {"李四", "LS", "110101200001011234", "13700002222", "", "", "", "", false},
    {"张三", "ZS", "", "0731-8888", "", "HY0003", "B_1", "", false},
    {"王五", "ww", "", "15100003333", "", "", "", "", true},
    {"O'Brien", "OBRIEN", "", "", "", "", "", "", false},
    {"百分%之百", "BFZB", "", "", "", "", "", "", false},
    {"下划_线", "XHX", "", "", "", "", "", "", false},
    {"反斜\\杠", "FXG", "", "", "", "", "", "", false},
    {"欧阳娜娜", "OYNN", "", "18600001111", "", "CARD-12345678901234567", "", "", false},
    {"𠀀字", "ZZ", "", "", "", "", "", "", false},
    {"赵 六", "ZL", "", "", "", "", "", "HY0001X", false},
    {"龑龑", "龑Y", "", "", "", "", "", "", false}, // no pinyin known: the character stands in the code
    {"王王", "WW", "", "", "", "", "", "", false},
    // first by name among the patients with a 9, with many rows of it: more than a page of terms
    {"一一", "YY", "999999999999999999", "99999999999", "9999999999", "", "", "9999", false},
};

// Keeps the rows in the order of the data set, so comparing two of these lists checks the order as
// well as the patients. The numbers become text to compare with QString::number.
QStringList idsOf(const fb::DataSet &ds)
{
    QStringList ids;
    for (int r = 0; r < ds.rowCount(); ++r)
        ids << ds.value(r, QStringLiteral("AAC001")).toString();
    return ids;
}
QStringList namesOf(const fb::DataSet &ds)
{
    QStringList names;
    for (int r = 0; r < ds.rowCount(); ++r)
        names << ds.value(r, QStringLiteral("AAC003")).toString();
    return names;
}
} // namespace

class TestPatientSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so it is destroyed before the database it is connected to.
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd = testsupport::withEveryRight();
    QHash<QString, qint64> idByName;

    // Goes through dm on each call, so it follows freshFile to the new data module; it must not be
    // used before the first freshFile or after cleanupTestCase.
    fb::Connection &conn() { return dm->FDConnection_MainFireBird(); }

    // Writes one patient under the given number. The last-seen time is the number in minutes after
    // 2026-01-01 08:00, so 1001 gives 00:41 on the next day and a higher number was always seen
    // later; recentAreTheLastSeenShownByName depends on that.
    qint64 insertRow(const Row &r, qint64 id)
    {
        // An empty string in a Row is stored as NULL, so the patient has no value there rather
        // than an empty one.
        auto text = [](const char *s) { return *s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        conn().execute(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM, AAC002, LXDH, CARD_SBK, CARD_HYK, "
                                      "BM1, BM2, ISLOCKED, ZUIJINJIUZHENSHIJIAN) VALUES (:ID, :N, '男', :JSM, :SFZ, :DH, "
                                      ":SBK, :HYK, :BM1, :BM2, :S, :T)"),
                       {{"ID", id},
                        {"N", text(r.name)},
                        {"JSM", text(r.jsm)},
                        {"SFZ", text(r.id)},
                        {"DH", text(r.phone)},
                        {"SBK", text(r.sbk)},
                        {"HYK", text(r.hyk)},
                        {"BM1", text(r.bm1)},
                        {"BM2", text(r.bm2)},
                        {"S", r.sealed},
                        {"T", QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(id * 60)}});
        return id;
    }

    // The terms the table must hold for the patients now in the file, built here from scratch.
    QStringList expectedTerms()
    {
        // The order of the columns matters: a column's position, 1 to 8, is also the field number
        // written into the term and compared with ZD in storedTerms. The search code is taken in
        // upper case, so "ww" is expected as "WW".
        const fb::DataSet ds = conn().query(QStringLiteral(
            "SELECT AAC001, AAC002, AAC003, CARD_SBK, CARD_HYK, BM1, BM2, UPPER(JSM), LXDH FROM G_JCXXB"));
        // every term carries the patient's name, the order the lists are shown in
        QStringList terms;
        for (int r = 0; r < ds.rowCount(); ++r) {
            // Each character of a column starts a term that runs on from there. The phone
            // 13800001111 gives eleven, from the whole number down to "1"; the name 王小明 gives two,
            // "小明" and "明", as its start is left out.
            for (int c = 1; c <= 8; ++c) {
                // Splits by code point, so 𠀀, which takes two UTF-16 units, counts as one
                // character and is never cut in half.
                const QList<uint> chars = ds.value(r, c).toString().toUcs4();
                // the starts of the name (2) and the search code (7) have indexes of their own
                for (int i = (c == 2 || c == 7) ? 1 : 0; i < chars.size(); ++i) {
                    // No term begins with a blank, but one that begins earlier may contain it.
                    if (chars.at(i) == ' ')
                        continue;
                    // A term holds at most 16 characters. CARD-12345678901234567 has 22, so its
                    // first term is "CARD-12345678901"; near the end of a value mid() simply
                    // returns what is left.
                    const QList<uint> cut = chars.mid(i, 16);
                    terms << QStringLiteral("%1|%2|%3|%4")
                                 .arg(QString::fromUcs4(reinterpret_cast<const char32_t *>(cut.constData()), cut.size()))
                                 .arg(ds.value(r, 0).toLongLong())
                                 .arg(c)
                                 .arg(ds.value(r, 2).toString());
                }
            }
        }
        // Both lists are sorted the same way before they are compared, as neither query asks for
        // an order. Duplicates stay in, so a term stored twice shows up as a difference.
        terms.sort();
        return terms;
    }
    // Reads the term table as it stands, in the same "term|patient|field|name" form that
    // expectedTerms builds. The two formats must be changed together.
    QStringList storedTerms()
    {
        const fb::DataSet ds = conn().query(QStringLiteral("SELECT JSC, AAC001, ZD, AAC003 FROM G_JCXXB_JSC"));
        QStringList terms;
        for (int r = 0; r < ds.rowCount(); ++r)
            terms << QStringLiteral("%1|%2|%3|%4")
                         .arg(ds.value(r, 0).toString())
                         .arg(ds.value(r, 1).toLongLong())
                         .arg(ds.value(r, 2).toInt())
                         .arg(ds.value(r, 3).toString());
        terms.sort();
        return terms;
    }

    // A fresh file with the fixture's patients: once for the reading cases, anew for each case
    // that writes.
    void freshFile()
    {
        // The data module goes first, while the database it is connected to still exists. A
        // PatientSearch is made from *dm, so the cases create theirs after this call.
        dm.reset();
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd.UserSN = 1;
        idByName.clear();
        // Raised before each insert, so the fifteen patients get 1001 to 1015 in the order of
        // kRows; the sealed 王五 is 1005.
        qint64 id = 1000;
        conn().startTransaction();
        for (const Row &r : kRows)
            idByName.insert(QString::fromUtf8(r.name), insertRow(r, ++id));
        conn().commit();
    }

private slots:
    void initTestCase() { freshFile(); }
    void cleanupTestCase()
    {
        // The same order as in freshFile: the connection's owner before the database.
        dm.reset();
        db.reset();
    }

    void sameAsPlainContains_data()
    {
        QTest::addColumn<QString>("text");
        // A lower bound on the plain query's answer. Where it is 0 the case asks only that the two
        // searches agree.
        QTest::addColumn<int>("minRows"); // with sealed patients, so a wrong empty answer shows
        QTest::newRow("common surname") << QStringLiteral("王") << 3;
        QTest::newRow("two characters") << QStringLiteral("小明") << 1;
        // One character to the user but two UTF-16 units in the QString, so lengths taken with
        // size() would be wrong here.
        QTest::newRow("character outside the BMP") << QStringLiteral("𠀀") << 1;
        QTest::newRow("pinyin mixed case") << QStringLiteral("wX") << 1;
        QTest::newRow("pinyin stored lower case") << QStringLiteral("WW") << 1;
        QTest::newRow("pinyin infix") << QStringLiteral("yn") << 1;
        QTest::newRow("one letter") << QStringLiteral("w") << 4;
        QTest::newRow("two letters") << QStringLiteral("Wx") << 1;
        QTest::newRow("three letters") << QStringLiteral("wxM") << 1;
        QTest::newRow("character starting a code") << QStringLiteral("龑") << 1;
        QTest::newRow("name start and inside") << QStringLiteral("王王") << 1;
        QTest::newRow("phone tail") << QStringLiteral("1111") << 2;
        QTest::newRow("ID digits") << QStringLiteral("19850612") << 1;
        QTest::newRow("ID with X") << QStringLiteral("002x") << 0;
        // 18 characters, so no stored term can hold it: the longest one from its start is
        // "4301021990010100". The answer must still be exact to the last character.
        QTest::newRow("whole ID, longer than a term") << QStringLiteral("43010219900101002X") << 1;
        QTest::newRow("card longer than a term") << QStringLiteral("CARD-12345678901234567") << 1;
        QTest::newRow("card infix") << QStringLiteral("2345678901") << 1;
        // Found in two different columns: the member card of 王芳 and, as the start of HY0001X, the
        // BM2 of 赵 六.
        QTest::newRow("member card") << QStringLiteral("HY0001") << 2;
        QTest::newRow("quote") << QStringLiteral("O'B") << 1;
        QTest::newRow("percent") << QStringLiteral("%") << 1;
        QTest::newRow("percent inside") << QStringLiteral("分%之") << 1;
        // As a LIKE wildcard this would match any character; taken as plain text it is in the name
        // 下划_线 and in the code B_1.
        QTest::newRow("underscore") << QStringLiteral("_") << 2;
        QTest::newRow("backslash") << QStringLiteral("\\") << 1;
        QTest::newRow("inner blank") << QStringLiteral("赵 六") << 1;
        QTest::newRow("given-name character") << QStringLiteral("芳") << 1;
        QTest::newRow("second character of a code") << QStringLiteral("s") << 2;
        // The phone of 王芳 alone has five terms that start with 1, yet the patient must be listed
        // once, as in the plain query.
        QTest::newRow("one digit, many places in one patient") << QStringLiteral("1") << 6;
        // 一一 has a term for each 9 in four columns and comes first by name, so these rows must not
        // crowd the other patients off the page.
        QTest::newRow("one digit, more places than a page") << QStringLiteral("9") << 2;
        QTest::newRow("two digits") << QStringLiteral("00") << 4;
        QTest::newRow("three digits") << QStringLiteral("800") << 1;
        QTest::newRow("four ID digits") << QStringLiteral("1985") << 1;
        QTest::newRow("four characters of a longer card") << QStringLiteral("ARD-") << 1;
        QTest::newRow("five digits, many places in one patient") << QStringLiteral("99999") << 1;
        QTest::newRow("five characters, lower case code") << QStringLiteral("oynn") << 1;
        // An empty text lists the whole file: all fifteen patients, the sealed one included.
        QTest::newRow("empty") << QString() << 15;
        QTest::newRow("no match") << QStringLiteral("没有这个人") << 0;
        QTest::newRow("longer than any column") << QString(120, QLatin1Char('1')) << 0;
    }
    // Both ways of the fast search for a longer text (terms, terms of its first characters in
    // list order) against the plain LIKE query, whole and cut to a page of one or two.
    void sameAsPlainContains()
    {
        QFETCH(QString, text);
        QFETCH(int, minRows);
        PatientSearch search(*dm);
        for (bool withSealed : {true, false}) {
            // The reference for both ways and all caps below; sealed patients are left out of it
            // before it is cut.
            const QStringList plain = idsOf(search.plainContains(text, withSealed));
            if (withSealed)
                QVERIFY2(plain.size() >= minRows, qPrintable(plain.join(',')));
            // For "王" the order is 王五, 王小明, 王王, 王芳. Without the sealed 王五 a page of two must hold
            // 王小明 and 王王; a search that cut first and hid him afterwards would return 王小明 alone.
            for (int limit : {PatientSearch::kTermPathLimit, 0}) {
                search.setTermPathLimit(limit);
                for (int cap : {PatientSearch::kPageRows, 1, 2})
                    QCOMPARE(idsOf(search.contains(text, withSealed, cap)), plain.mid(0, cap));
            }
        }
    }

    // The condition lists with their own columns use: the plain search's meaning, the phone
    // column only when asked for.
    void containsConditionOfOwnLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("namesWithoutPhone");
        // Two patients have a phone ending in 1111 and no other column contains it, so leaving the
        // phone out must empty the list.
        QTest::newRow("phone only") << QStringLiteral("1111") << QStringList{};
        QTest::newRow("member card and own code") << QStringLiteral("HY0001")
                                                  << QStringList{QStringLiteral("王芳"), QStringLiteral("赵 六")};
        QTest::newRow("search code any case") << QStringLiteral("wX") << QStringList{QStringLiteral("王小明")};
        QTest::newRow("percent is plain text") << QStringLiteral("%") << QStringList{QStringLiteral("百分%之百")};
        QTest::newRow("longer than any column") << QString(120, QLatin1Char('1')) << QStringList{};
    }
    void containsConditionOfOwnLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, namesWithoutPhone);
        // The condition's text and its parameters belong together, so each run starts with an
        // empty p and hands both to the same query.
        auto run = [&](bool withPhone) {
            fb::Params p;
            const QString where = PatientSearch::containsCondition(text, withPhone, p);
            return dm->Query(QStringLiteral("SELECT P.AAC001, P.AAC003 FROM G_JCXXB P WHERE %1 ORDER BY P.AAC003, P.AAC001")
                                 .arg(where),
                             p);
        };
        QCOMPARE(namesOf(run(false)), namesWithoutPhone);
        // The condition takes no sealed flag, so it is compared with the plain list that includes
        // sealed patients. 1000 is far above the fifteen rows, so nothing is cut.
        QCOMPARE(idsOf(run(true)), idsOf(PatientSearch(*dm).plainContains(text, true, 1000)));
    }

    void cappedListIsTheFirstByName()
    {
        PatientSearch search(*dm);
        const QStringList all = namesOf(search.plainContains(QString(), true, 1000));
        QStringList sorted = all;
        // Comparing UTF-8 bytes gives code point order. QString's own < compares UTF-16 units and
        // would put characters outside the BMP before those from U+E000 to U+FFFF.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(all, sorted);
        for (int limit : {PatientSearch::kTermPathLimit, 0}) {
            search.setTermPathLimit(limit);
            // Both ways must return the head of the full list, not just any three patients.
            QCOMPARE(namesOf(search.contains(QString(), true, 3)), all.mid(0, 3));
            QCOMPARE(namesOf(search.contains(QStringLiteral("王"), true, 2)), (QStringList{QStringLiteral("王五"), QStringLiteral("王小明")}));
        }
    }

    void sealedPatientsStayHidden()
    {
        // This case changes a member card, so it starts from a file of its own.
        freshFile();
        PatientSearch search(*dm);
        const QString sealed = QString::number(idByName.value(QStringLiteral("王五")));
        // First shows that he is found when sealed patients are asked for; otherwise the checks
        // below would also pass if he were simply missing.
        QVERIFY(idsOf(search.contains(QStringLiteral("王五"), true)).contains(sealed));
        QVERIFY(idsOf(search.recent(true)).contains(sealed));
        for (int limit : {PatientSearch::kTermPathLimit, 0}) {
            search.setTermPathLimit(limit);
            QVERIFY(!idsOf(search.contains(QStringLiteral("王五"), false)).contains(sealed));
            QVERIFY(!idsOf(search.contains(QString(), false)).contains(sealed));
        }
        QVERIFY(!idsOf(search.recent(false)).contains(sealed));
        // not by a scan of his exact member card either
        conn().execute(QStringLiteral("UPDATE G_JCXXB SET CARD_HYK = 'HY9999' WHERE AAC001 = :A"), {{"A", sealed}});
        // The scan with sealed patients proves that the new card is stored and matches, so the
        // empty answer on the next line comes from the seal.
        QCOMPARE(idsOf(search.scan(QStringLiteral("HY9999"), true)), QStringList{sealed});
        QVERIFY(search.scan(QStringLiteral("HY9999"), false).isEmpty());
    }

    void scanIsExactOnCardOrOwnCode_data()
    {
        // Runs on the file that sealedPatientsStayHidden left, where 王五 has the card HY9999; none
        // of the codes here touches it.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("member card") << QStringLiteral("HY0001") << QStringList{QStringLiteral("王芳")};
        QTest::newRow("own code") << QStringLiteral("B_1") << QStringList{QStringLiteral("张三")};
        QTest::newRow("part of a card") << QStringLiteral("HY000") << QStringList{};
        // HY0001X stands in the BM2 of 赵 六, and a scan does not look there; B_1 above is found
        // because it stands in BM1.
        QTest::newRow("other code column") << QStringLiteral("HY0001X") << QStringList{};
        QTest::newRow("phone") << QStringLiteral("13800001111") << QStringList{};
        // Must find nobody, not the patients who have no card or code.
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void scanIsExactOnCardOrOwnCode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, names);
        PatientSearch search(*dm);
        QCOMPARE(namesOf(search.scan(code, false)), names);
    }

    void recentAreTheLastSeenShownByName()
    {
        freshFile();
        // 120 more patients, seen after the fixture's; the first list takes the last 100 of them
        conn().startTransaction();
        // Names count down while the numbers, and with them the times, go up: 病人119 is seen first
        // and 病人000 last. The last 100 are i = 20 to 119, that is 病人099 down to 病人000, so sorting
        // by name reverses the order they were seen in.
        for (int i = 0; i < 120; ++i) {
            const QString name = QStringLiteral("病人%1").arg(119 - i, 3, 10, QLatin1Char('0'));
            // Row keeps bare pointers, so the bytes must live in a named variable until insertRow
            // has read them.
            const QByteArray n = name.toUtf8();
            insertRow(Row{n.constData(), "", "", "", "", "", "", "", false}, 5000 + i);
        }
        conn().commit();
        PatientSearch search(*dm);
        const fb::DataSet ds = search.recent(true);
        QStringList expected;
        for (int i = 0; i < 100; ++i)
            expected << QStringLiteral("病人%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(namesOf(ds), expected);
        QCOMPARE(ds.value(0, QStringLiteral("HUIYUANZHUANGTAI")).toBool(), false);
    }

    // The term table follows every kind of patient write, from the operations and from plain SQL.
    void termsFollowEveryWrite()
    {
        freshFile();
        // The starting point must already agree, or the comparisons after each write would say
        // nothing about that write.
        QCOMPARE(storedTerms(), expectedTerms());
        PatientSearch search(*dm);

        TPatientData pd;
        pd.aac003 = QStringLiteral("新病人");
        pd.xb = QStringLiteral("女");
        pd.lxdh = QStringLiteral("13655556666");
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, usd, Right::Registration);
        QVERIFY(id > 0);
        // "5556" lies inside 13655556666, so this finds the new patient by a term from the middle
        // of the phone.
        QCOMPARE(idsOf(search.contains(QStringLiteral("5556"), false)), QStringList{QString::number(id)});

        TPatientData change;
        change.aac001 = id;
        change.aac003 = QStringLiteral("改名人");
        change.lxdh = QStringLiteral("13677778888");
        QVERIFY(dm->RenYuan_XiuGaiDangAn(change, usd, Right::Registration));
        // The old phone and the old name must be gone from the search, not just joined by the new
        // ones.
        QVERIFY(search.contains(QStringLiteral("5556"), false).isEmpty());
        QVERIFY(search.contains(QStringLiteral("新病"), false).isEmpty());
        QCOMPARE(idsOf(search.contains(QStringLiteral("改名"), false)), QStringList{QString::number(id)});
        QCOMPARE(storedTerms(), expectedTerms());

        // the bulk search-code refresh rewrites every JSM
        dm->PiLiangDaoRu_ShengChengJianSuoMa(usd, true, false, true,
                                             [](const QString &name) { return QStringLiteral("Q%1").arg(name.size()); });
        QCOMPARE(storedTerms(), expectedTerms());
        // The new code is Q and the length of the name in UTF-16 units, so Q3 goes to names such
        // as 王小明, 赵 六 and 𠀀字, where the first character counts as two. The small q also checks
        // that case is ignored.
        const QStringList q3 = idsOf(search.plainContains(QStringLiteral("q3"), true));
        // Makes sure there is something to compare: two empty lists would agree as well.
        QVERIFY(q3.size() > 2);
        QCOMPARE(idsOf(search.contains(QStringLiteral("q3"), true)), q3);

        // sealing changes no term, only what is listed
        QVERIFY(dm->RenYuan_FengCunHuoJieFengCunDangAn(id, true, usd));
        // The patient stays sealed from here on, so the later searches that look for this patient
        // pass true.
        QVERIFY(search.contains(QStringLiteral("改名"), false).isEmpty());
        QCOMPARE(storedTerms(), expectedTerms());

        // a rename alone: every term of the patient carries the new name
        conn().execute(QStringLiteral("UPDATE G_JCXXB SET AAC003 = '再改名' WHERE AAC001 = :A"), {{"A", id}});
        QCOMPARE(storedTerms(), expectedTerms());
        // The phone did not change, but its terms carry the name too and have to be rewritten with
        // it.
        QCOMPARE(idsOf(search.contains(QStringLiteral("778"), true)), QStringList{QString::number(id)});
        // "改名" now stands inside 再改名 instead of at its start, so it must be found through a term
        // of the name.
        QCOMPARE(idsOf(search.contains(QStringLiteral("改名"), true)), QStringList{QString::number(id)});

        // a column emptied, a patient renumbered, a patient deleted
        conn().execute(QStringLiteral("UPDATE G_JCXXB SET LXDH = NULL WHERE AAC001 = :A"), {{"A", id}});
        QVERIFY(search.contains(QStringLiteral("7778"), true).isEmpty());
        conn().execute(QStringLiteral("UPDATE G_JCXXB SET AAC001 = 99 WHERE AAC001 = :A"), {{"A", id}});
        // The terms must move to the new number; any left under the old one would show up in the
        // comparison below.
        QCOMPARE(idsOf(search.contains(QStringLiteral("改名"), true)), QStringList{QStringLiteral("99")});
        QCOMPARE(storedTerms(), expectedTerms());
        conn().execute(QStringLiteral("DELETE FROM G_JCXXB WHERE AAC001 = 99"));
        // The search could come back empty just because the patient row is gone; the comparison
        // after it shows that no terms stay behind.
        QVERIFY(search.contains(QStringLiteral("改名"), true).isEmpty());
        QCOMPARE(storedTerms(), expectedTerms());
    }

    // A write that is rolled back takes its terms with it.
    void termsRollBackWithTheWrite()
    {
        freshFile();
        // Taken before the write and compared at the end, so the check is against the very terms
        // that were there, not a list worked out anew.
        const QStringList before = storedTerms();
        const bool ok = dm->RunOperation([&] {
            conn().execute(QStringLiteral("UPDATE G_JCXXB SET AAC003 = '临时名字' WHERE AAC001 = :A"),
                           {{"A", idByName.value(QStringLiteral("李四"))}});
            // Thrown after the update has run, so there is a real change to undo. RunOperation
            // catches it and returns false.
            throw OperationError(QStringLiteral("不保存"));
        });
        QVERIFY(!ok);
        QCOMPARE(storedTerms(), before);
    }
};

QTEST_GUILESS_MAIN(TestPatientSearch)
#include "tst_patient_search.moc"
