// The signed-in operator object: rights and password storage.
#include "core/UIniCfgDataModule.h"
#include "core/USignInThrottle.h"
#include "core/UmyUserSecurityData.h"

#include <QTemporaryDir>
#include <QtTest>
#include <openssl/evp.h>

// Checks the operator object's rights and stored passwords, and the wait imposed after failed
// sign-ins. Qt Test calls a slot ending in _data first and then runs its partner once per row, so
// the rows carry the cases and the partner the steps. Three stored password forms recur: the
// $pbkdf2-sha256$ hash, the masked Base64 legacy form and the empty string, and the methods that
// check, renew and recognise passwords must agree on them. The legacy form also needs a mask,
// reached through the global IniCfgDataModule.
class TestUserSecurity : public QObject {
    Q_OBJECT
private slots:
    void freshObjectIsNobody()
    {
        TmyUserSecurityData usd;
        QCOMPARE(usd.UserSN, -1);
        QCOMPARE(usd.UserDeptSN, -1);
        QVERIFY(usd.RightsList.isEmpty());
    }

    // With control off, refused and unknown numbers pass alike. With it on, a right needs an entry
    // whose flag is true, so a missing entry counts as refused.
    void hasRight_data()
    {
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("expected");
        QTest::newRow("control off: unknown number granted") << false << 99999 << true;
        QTest::newRow("control off: refused right granted") << false << 10020 << true;
        QTest::newRow("control on: granted") << true << 10010 << true;
        QTest::newRow("control on: refused") << true << 10020 << false;
        QTest::newRow("control on: missing") << true << 99999 << false;
    }
    void hasRight()
    {
        QFETCH(bool, control);
        QFETCH(int, right);
        QFETCH(bool, expected);
        TmyUserSecurityData usd;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = control;
        usd.AppendRightItem(10010, {10010, QStringLiteral("三大目录管护"), true});
        usd.AppendRightItem(10020, {10020, QStringLiteral("操作员及授权管护"), false});
        QCOMPARE(usd.HasRight(right), expected);
    }

    // Entries are keyed by the right's number: the second append leaves one entry, and its granted
    // flag wins over the earlier refusal.
    void secondAppendReplacesTheFirst()
    {
        TmyUserSecurityData usd;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.AppendRightItem(10010, {10010, QStringLiteral("甲"), false});
        usd.AppendRightItem(10010, {10010, QStringLiteral("乙"), true});
        QCOMPARE(usd.RightsList.size(), 1);
        QVERIFY(usd.HasRight(10010));
    }

    void noPermitWarning()
    {
        TmyUserSecurityData usd;
        usd.AppendRightItem(10020, {10020, QStringLiteral("操作员及授权管护"), false});
        QCOMPARE(usd.NoPermitWarning(10020),
                 QStringLiteral("你没有执行 < 操作员及授权管护 > 的授权,请联系管理员获取该操作权限"));
        // A number without an entry still gives the whole sentence; the name is empty, which
        // leaves two blanks between the brackets.
        QCOMPARE(usd.NoPermitWarning(1), QStringLiteral("你没有执行 <  > 的授权,请联系管理员获取该操作权限"));
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // The salt differs on each call, so the stored text cannot be a literal; it is made once
        // here and shared by three rows.
        const QString h = TmyUserSecurityData::MiMa_BianMa(QStringLiteral("12ab中"));
        QTest::newRow("hash, right") << h << QStringLiteral("12ab中") << true;
        QTest::newRow("hash, wrong") << h << QStringLiteral("12ab") << false;
        QTest::newRow("hash, empty typed") << h << QString() << false;
        QTest::newRow("empty stored, empty typed") << QString() << QString() << true;
        QTest::newRow("empty stored, typed") << QString() << QStringLiteral("x") << false;
        // the older form with the mask the installation sets (0x5A below)
        QByteArray legacy = QByteArray("pw88");
        // Each byte is XORed with the mask before Base64: 'p' 0x70 becomes 0x2A, 'w' 0x77 becomes
        // 0x2D and '8' 0x38 becomes 0x62. Applying the same mask again restores the text.
        for (char &c : legacy)
            c = static_cast<char>(c ^ 0x5A);
        QTest::newRow("legacy, right") << QString::fromLatin1(legacy.toBase64()) << QStringLiteral("pw88") << true;
        QTest::newRow("legacy, wrong") << QString::fromLatin1(legacy.toBase64()) << QStringLiteral("pw89") << false;
        // The prefix marks a hash but the rounds field is no number; the check has to answer
        // false.
        QTest::newRow("damaged hash") << QStringLiteral("$pbkdf2-sha256$x$y") << QStringLiteral("pw") << false;
    }
    void passwords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
        // The mask must be stored and the global pointer set before the check runs, as the legacy
        // row matches only under the mask it was built with.
        ini.WriteParamEntryInteger(TmyUserSecurityData::LegacyMaskSetting, 0x5A);
        IniCfgDataModule = &ini;
        QCOMPARE(TmyUserSecurityData::MiMa_HeYan(typed, stored), matches);
        IniCfgDataModule = nullptr;
    }

    // The stored form of a password hashed with the given rounds, as an earlier release made it.
    static QString hashWithRounds(const QString &plain, int rounds)
    {
        // A fixed salt makes the result repeatable; 32 output bytes are the full length of a
        // SHA-256 digest.
        QByteArray salt(16, 's');
        QByteArray out(32, '\0');
        const QByteArray pw = plain.toUtf8();
        PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), rounds, EVP_sha256(), out.size(), reinterpret_cast<unsigned char *>(out.data()));
        // Base64 has no '$' in its alphabet, so the separators split the text cleanly into rounds,
        // salt and hash.
        return QStringLiteral("$pbkdf2-sha256$%1$%2$%3")
            .arg(rounds)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(out.toBase64()));
    }

    void newHashesUseTheFullRounds()
    {
        const QString h = TmyUserSecurityData::MiMa_BianMa("pw");
        // The text starts with '$', so section 0 is empty, section 1 is the scheme name and
        // section 2 holds the rounds.
        QCOMPARE(h.section(QLatin1Char('$'), 2, 2), QStringLiteral("600000"));
        QVERIFY(!TmyUserSecurityData::MiMa_XuYaoGengXin(h));
    }

    // Renewal goes by the rounds: 599999 is renewed and 700000 is left alone, so a stronger hash
    // is not weakened. The legacy form is renewed too, while an empty password has nothing to
    // renew.
    void whichStoredFormsAreRenewed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("renew");
        QTest::newRow("earlier 60000 rounds") << hashWithRounds("pw", 60000) << true;
        QTest::newRow("one round short") << QStringLiteral("$pbkdf2-sha256$599999$c2FsdA==$aGFzaA==") << true;
        QTest::newRow("legacy form") << QStringLiteral("cHc=") << true;
        QTest::newRow("empty password") << QString() << false;
        QTest::newRow("more rounds than today") << QStringLiteral("$pbkdf2-sha256$700000$c2FsdA==$aGFzaA==") << false;
    }
    void whichStoredFormsAreRenewed()
    {
        QFETCH(QString, stored);
        QFETCH(bool, renew);
        QCOMPARE(TmyUserSecurityData::MiMa_XuYaoGengXin(stored), renew);
    }

    // Checking must use the rounds written in the stored text: recomputing with today's 600000
    // would reject this hash of 60000.
    void earlierHashStillSignsIn()
    {
        const QString old = hashWithRounds("pw", 60000);
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("pw", old));
        QVERIFY(!TmyUserSecurityData::MiMa_HeYan("pw2", old));
    }

    // From the third failure the wait doubles, 2, 4, 8, 16, and the seventh would give 32 but
    // stops at 30. The hundredth shows that the cap holds where plain doubling would have left the
    // integer range.
    void throttleWaits_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("first slip") << 1 << 0;
        QTest::newRow("second slip") << 2 << 0;
        QTest::newRow("third") << 3 << 2;
        QTest::newRow("fourth") << 4 << 4;
        QTest::newRow("fifth") << 5 << 8;
        QTest::newRow("sixth") << 6 << 16;
        QTest::newRow("seventh, capped") << 7 << 30;
        QTest::newRow("hundredth") << 100 << 30;
    }
    void throttleWaits()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        // A clock in milliseconds that the test moves by hand. The lambda holds a reference to it,
        // so it is declared before the throttle.
        qint64 now = 1000;
        TSignInThrottle t;
        t.SetClock([&now] { return now; });
        int wait = -1;
        // The clock stands still during the loop, so the last returned wait is also the full
        // remaining wait checked below.
        for (int i = 0; i < failures; ++i)
            wait = t.RecordFailure(7);
        QCOMPARE(wait, seconds);
        QCOMPARE(t.SecondsToWait(7), seconds);
        QCOMPARE(t.SecondsToWait(8), 0); // another operator is not slowed
        if (seconds > 0) {
            // With three failures the wait is 2 s: at 2999 one millisecond is left, which reports
            // as 1, and at 3000 the operator is free.
            now += seconds * 1000 - 1;
            QCOMPARE(t.SecondsToWait(7), 1); // rounded up
            now += 1;
            QCOMPARE(t.SecondsToWait(7), 0);
        }
        t.RecordSuccess(7);
        QCOMPARE(t.RecordFailure(7), 0); // a success starts the count again
    }

    // Equal passwords give different texts, so stored forms cannot be compared with each other;
    // only MiMa_HeYan can tell a match.
    void hashesAreSaltedAndRecognised()
    {
        const QString a = TmyUserSecurityData::MiMa_BianMa("same");
        const QString b = TmyUserSecurityData::MiMa_BianMa("same");
        QVERIFY(a != b);
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("same", a));
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("same", b));
        QVERIFY(!a.contains("same"));
        QVERIFY(a.size() <= 200); // fits the password column
        // An empty password is stored as an empty string, not as a hash, which agrees with the
        // matching row in passwords_data.
        QVERIFY(TmyUserSecurityData::MiMa_BianMa(QString()).isEmpty());
        QVERIFY(!TmyUserSecurityData::MiMa_ShiJiuGeShi(a));
        QVERIFY(TmyUserSecurityData::MiMa_ShiJiuGeShi(QStringLiteral("cHc=")));
        QVERIFY(!TmyUserSecurityData::MiMa_ShiJiuGeShi(QString()));
    }
};

QTEST_GUILESS_MAIN(TestUserSecurity)
#include "tst_usersecurity.moc"
