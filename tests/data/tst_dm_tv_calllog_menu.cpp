// TV display settings, its pictures and texts, the app flags; the insurance call log; the
// operators' own menu rows.
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_WoDeCaiDan.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QCryptographicHash>
#include <QtTest>

// Runs TMyDataModule's operations for the TV display settings, the call log and the operators'
// menus against a real test database, then reads the tables back with plain SQL to see what was
// stored. Each test function gets its own database and connected module from init(), so rows left
// by one test do not reach the next. Operations act for the user in usd, and tests switch users by
// changing usd.UserSN between calls. The settings operations report failure through
// LastErrorText(), so those tests check that text as well as the columns.
class TestDmTvCallLogMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Holds a connection to the database that db owns, so it must be closed first; cleanup()
    // resets the two in that order.
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd = testsupport::withEveryRight();

    // Gives the first column of the first row. An invalid QVariant can mean either that no row
    // matched or that the value is NULL, so a test for NULL needs to know by other means that the
    // row is there.
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->FDConnection_MainFireBird().query(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // An invalid QVariant converts to 0, so a query without a row counts as 0 here.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return one(sql, p).toLongLong(); }
    void exec(const QString &sql, const fb::Params &p = {}) { dm->FDConnection_MainFireBird().execute(sql, p); }

    // Builds one menu row. The caller picks id, and two rows with the same id in one save make the
    // whole save fail, as failedMenuSaveKeepsTheOldRows() shows. KAIFABAO is not set here, yet
    // saved rows are expected to carry 1 in it.
    static _WoDeCaiDanRec row(qint64 id, const QString &name, qint64 user, int pos, bool sep, bool shortcut)
    {
        _WoDeCaiDanRec r;
        r.MINGXIJILUSN = id;
        r.EXE_ACTIONNAME = name;
        r.USERSN = user;
        r.SHUNXUHAO = pos;
        r.SHIFOUFENGEFUHAO = sep;
        r.SHIFOUKUAIJIEFANGSHI = shortcut;
        return r;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // usd lives as long as the test object, and cleaningOutUnknownActions() leaves it at 8, so
        // the user is put back before each test.
        usd.UserSN = 7;
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void appFlags()
    {
        dm->TVAPP_PADAPP_BiaoZhiGengXin(usd);
        // The two counts agree only if both flags are true in all rows of G_AM01. A NULL flag does
        // not satisfy the WHERE and would show up as a difference.
        QCOMPARE(count("SELECT COUNT(*) FROM G_AM01 WHERE AM01A1_ZHANSHIPING AND AM01A1_SHOUJIDUAN"),
                 count("SELECT COUNT(*) FROM G_AM01"));
    }

    void savingSettingsTwiceKeepsTheSecond()
    {
        // The first save uses other values than the second, with the flags reversed, so a column
        // the second save leaves alone shows up in the comparisons.
        dm->TVZhanShiPingGuiZe_BaoCun(usd, "宣传文字", "请排队", "谢谢", "显示", 30, 0xFF112233u, 5, false, false, false,
                                      true, false, 40, 0xFF000000u, 0xFFFFFFFFu, 10, 12);
        QVERIFY(dm->LastErrorText().isEmpty());
        // Puts other numbers into the two columns so that the 523 expected below must come from
        // the second save and not from the first.
        exec("UPDATE G_AM01 SET AM01A2_1 = 1, AM01A2_2 = 2");
        // The padded texts show which values are trimmed: the display mode and the name style lose
        // their outer spaces, the notice keeps them.
        dm->TVZhanShiPingGuiZe_BaoCun(usd, " 排队叫号 ", " 请稍候 ", "", " 模糊 ", 28, 0xFFFFFFFFu, 0, true, true, true,
                                      false, true, 48, 0x80FF0000u, 0xFF00FF00u, 0, 4);
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT AM01A2_1, AM01A2_2, AM01A3_ZHANSHIPING_FANGSHI, AM01A3_ZHANSHIPING_JIAOHAO_1, "
            "AM01A3_ZHANSHIPING_JIAOHAO_XM, AM01A3_ZHANSHIPING_JIAOHAO_YS, AM01A3_ZHANSHIPING_WENZI_YANSE1, "
            "AM01A3_JIAOHAOBIAO_TOUXIANG, AM01A3_JIAOHAOBIAO_DISEJIAOTI, AM01A3_ZHANSHIPING_YOUKONGBAI FROM G_AM01");
        // Saving updates the settings row in place; a second row here would mean that it inserts.
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 523);
        QCOMPARE(r.value(0, 1).toInt(), 523);
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("排队叫号"));
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral(" 请稍候 ")); // notices untrimmed
        QCOMPARE(r.value(0, 4).toString(), QStringLiteral("模糊"));
        // 0xFFFFFFFF is 4294967295, which would read back as -1 from a signed 32-bit value.
        // 0x80FF0000 on the next line is 2164195328 and is also above the signed limit of
        // 2147483647.
        QCOMPARE(r.value(0, 5).toLongLong(), qint64(0xFFFFFFFFu)); // colours unsigned
        QCOMPARE(r.value(0, 6).toLongLong(), qint64(0x80FF0000u));
        // The first save stored true for this flag, so false proves that a flag can be switched
        // off again.
        QCOMPARE(r.value(0, 7).toBool(), false);
        QCOMPARE(r.value(0, 8).toBool(), true);
        QCOMPARE(r.value(0, 9).toInt(), 4);
    }

    void upgradePackage()
    {
        // 70000 is more than a 16-bit length can hold (65535). Cut or wrapped to 16 bits, the
        // package would come back shorter and fail the comparison.
        const QByteArray pkg(70000, 'z');
        dm->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(usd, &pkg);
        QVERIFY(dm->LastErrorText().isEmpty());
        QCOMPARE(one("SELECT AM01A2_3 FROM G_AM01").toByteArray(), pkg);
        // The digest is kept as lower-case hex text, 64 characters for SHA-256, and is taken over
        // the raw bytes of the package.
        QCOMPARE(one("SELECT AM01A2_3_SHA256 FROM G_AM01").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(pkg, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(one("SELECT AM01A2_3_DAXIAO FROM G_AM01").toLongLong(), qint64(70000));
        QCOMPARE(one("SELECT AM01A2_3_SHANGCHUANREN FROM G_AM01").toLongLong(), qint64(7));
        // An empty package is a valid request that removes the stored one. The digest and the
        // uploader must become NULL with it, so that they do not describe a package that is gone.
        const QByteArray empty;
        dm->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(usd, &empty);
        QVERIFY(dm->LastErrorText().isEmpty());
        QVERIFY(!one("SELECT AM01A2_3 FROM G_AM01").isValid());
        QVERIFY(!one("SELECT AM01A2_3_SHA256 FROM G_AM01").isValid());
        QVERIFY(!one("SELECT AM01A2_3_SHANGCHUANREN FROM G_AM01").isValid());
    }

    // Nothing written is a failure the window reports (through the operation's error text),
    // never a success.
    void writesWithoutTheSettingsRowFail()
    {
        // With the settings row gone, an UPDATE matches nothing. SQL does not count that as an
        // error, so the operations have to notice it themselves.
        exec("DELETE FROM G_AM01");
        dm->TVZhanShiPingGuiZe_BaoCun(usd, "宣传文字", "", "", "显示", 16, 0, 0, false, false, false, false, false, 16, 0,
                                      0, 0, 0);
        QVERIFY(dm->LastErrorText().contains(QStringLiteral("没有找到展示屏设置记录")));
        const QByteArray pkg(10, 'z');
        dm->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(usd, &pkg);
        QVERIFY(!dm->LastErrorText().isEmpty());
        dm->TVZhanShiPingGuiZe_ShangChuanTVAPPShengJiBao(usd, nullptr);
        QVERIFY(!dm->LastErrorText().isEmpty());
    }

    void picturesAndTexts()
    {
        // The bytes 0x89 and 0x07 and the CR LF pair make any character set or line-end conversion
        // on the way to the database visible.
        const QByteArray pic = QByteArray("\x89PNG\r\n", 6) + QByteArray(3000, '\x07');
        const qint64 p = dm->TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(usd, pic);
        QVERIFY(p >= 1);
        QCOMPARE(one("SELECT ZHANSHIPING_TUPIAN FROM G_AM01_A1 WHERE MINGXIJILUSN = :I", {{"I", p}}).toByteArray(), pic);
        QVERIFY(dm->TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(usd, p));
        QVERIFY(!dm->TVZhanShiPingGuiZe_ShanChuZhanShiTuPian(usd, p)); // removed meanwhile

        // Only the end of the text is trimmed, including CR, LF and tab; the two leading spaces
        // must survive, since they can be meant as indentation.
        const qint64 t = dm->TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(usd, QStringLiteral("  欢迎光临 \r\n\t "));
        QVERIFY(t >= 1);
        QCOMPARE(one("SELECT ZHANSHIPING_WENZI FROM G_AM01_A2 WHERE MINGXIJILUSN = :I", {{"I", t}}).toString(),
                 QStringLiteral("  欢迎光临"));
        QVERIFY(dm->TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(usd, t));
        QVERIFY(!dm->TVZhanShiPingGuiZe_ShanChuZhanShiWenZi(usd, t));
    }

    void callLog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("with an answer") << QStringLiteral("{\"infcode\":0}");
        // A null QString equals an empty one in Qt, so the comparison holds whether the column is
        // stored as NULL or as empty text.
        QTest::newRow("empty answer") << QString();
    }
    void callLog()
    {
        QFETCH(QString, answer);
        // 20000 of these characters take 40000 bytes in GBK and 60000 in UTF-8. Both are beyond
        // the 32765 bytes of a Firebird VARCHAR, so the request has to be stored as a blob and
        // come back whole.
        const QString request = QStringLiteral("{\"infno\":\"1101\",\"input\":\"") + QString(20000, QChar(u'患')) + "\"}";
        dm->YBJK_JiLuRiZhi("1101", "H43010000001202501011200001234", request, answer);
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT INFNO, MSGID, RUCAN, CHUCAN, DIAOYONGSHIJIAN, MINGXIJILUSN FROM G_BA01_JIEKOUDIAOYONGRIZHI");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("1101"));
        QCOMPARE(r.value(0, 2).toString(), request);
        QCOMPARE(r.value(0, 3).toString(), answer);
        // The caller passes neither a time nor a row number, so both have to be filled in while
        // the entry is written.
        QVERIFY(r.value(0, 4).toDateTime().isValid());
        QVERIFY(r.value(0, 5).toLongLong() >= 1);
    }

    void savingTheMenuReplacesTheUsersRows()
    {
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(1, "ActOld", 7, 0, false, false)});
        // The user in usd is changed together with the USERSN of the rows, so both name the same
        // operator in each save.
        usd.UserSN = 8;
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(2, "ActOther", 8, 0, false, false)});
        usd.UserSN = 7;
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(10, "ActGuaHao", 7, 0, false, false), row(11, "-", 7, 1, true, false),
                                            row(12, " /home/a/说明.pdf", 7, 2, false, true)});
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT MINGXIJILUSN, EXE_ACTIONNAME, SHIFOUFENGEFUHAO, SHIFOUKUAIJIEFANGSHI, KAIFABAO FROM G_GERENDINGZHI_A6 "
            "WHERE USERSN = 7 ORDER BY SHUNXUHAO");
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("ActGuaHao"));
        QCOMPARE(r.value(1, 2).toBool(), true);
        QCOMPARE(r.value(2, 1).toString(), QStringLiteral(" /home/a/说明.pdf")); // stored as given
        QCOMPARE(r.value(2, 3).toBool(), true);
        QCOMPARE(r.value(2, 4).toInt(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 WHERE USERSN = 8"), qint64(1)); // others untouched

        // An empty list is a real save: it leaves the user without rows.
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {});
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 WHERE USERSN = 7"), qint64(0));
    }

    void failedMenuSaveKeepsTheOldRows()
    {
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(1, "ActOld", 7, 0, false, false)});
        // two rows with one number: the second insert fails and everything goes back
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(5, "ActA", 7, 0, false, false), row(5, "ActB", 7, 1, false, false)});
        // The save removes the old rows before it inserts the new ones, so ActOld survives only if
        // both steps share one transaction. The count of 1 shows that ActA, whose insert came
        // before the failing one, is gone too.
        QCOMPARE(one("SELECT EXE_ACTIONNAME FROM G_GERENDINGZHI_A6 WHERE USERSN = 7").toString(), QStringLiteral("ActOld"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A6"), qint64(1));
    }

    void cleaningOutUnknownActions()
    {
        // One row of each sort: a known action, an unknown one, a separator and a shortcut. The
        // last two have names that are not in the list of actions either, but must be kept.
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(1, "ActGuaHao", 7, 0, false, false), row(2, "ActGone", 7, 1, false, false),
                                            row(3, "-", 7, 2, true, false), row(4, "/tmp/x.txt", 7, 3, false, true)});
        usd.UserSN = 8;
        dm->WoDeCaiDan_ChongXinBaoCun(usd, {row(5, "ActGone", 8, 0, false, false)});
        exec("INSERT INTO G_GERENDINGZHI_A6 (MINGXIJILUSN, USERSN, EXE_ACTIONNAME, KAIFABAO, R_GUID, R_LASTMODIFYTIME) "
             "VALUES (6, 8, 'ActGone', 0, 'g', CURRENT_TIMESTAMP)"); // not one of ours: never touched

        // Taken literally, an empty list would make all actions unknown and wipe the menus, so it
        // has to be a call without effect.
        dm->WoDeCaiDan_ShanChuWuXiaoXiangMu(usd, {});
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A6"), qint64(6)); // no names: nothing happens

        dm->WoDeCaiDan_ShanChuWuXiaoXiangMu(usd, {"ActGuaHao", "ActShouFei"});
        const fb::DataSet r =
            dm->FDConnection_MainFireBird().query("SELECT MINGXIJILUSN FROM G_GERENDINGZHI_A6 ORDER BY MINGXIJILUSN");
        QStringList left;
        for (int i = 0; i < r.rowCount(); ++i)
            left << r.value(i, 0).toString();
        // Rows 2 and 5 are gone although they belong to users 7 and 8, so the cleaning is not
        // limited to the user in usd. Row 6 has the same unknown name but KAIFABAO 0 and stays.
        QCOMPARE(left, QStringList({"1", "3", "4", "6"}));
    }
};

// QCoreApplication is enough here, so the test runs without a display. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDmTvCallLogMenu)
#include "tst_dm_tv_calllog_menu.moc"
