// The interface setup dialog: opened from its action, every field written to the shared row
// and this workstation's settings and shown again, the secrets never shown nor kept in the
// clear, the SM2 key check, medical types (a duplicate refused), staff and department codes,
// and the department upload and revocation against the stand-in gateway.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/fb/DataSetModel.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "insurance/UGlobal_CnSM234.h"
#include "insurance/gateway/UYBJK_HangMiWen.h"
#include "insurance/UYiBaoDingDianJiGouFuMa.h"
#include "insurance/UYiBaoMenZhenJieSuan.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Each test builds the real dialog and works its controls directly, then checks the result in the
// database, in the loaded configuration or in the gateway's record of calls. The dictionary picker
// is replaced for the duration of a test, because nobody is there to choose from it.
class TestYbjkPeiZhiWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    TYiBaoXuanZeLaunchers::Picker savedZiDian;
    QList<QStringList> picks; // (label, value) the stub dictionary picker answers, in turn

    // Returns the first column of the first row, or an invalid QVariant if there is no row. That
    // converts to 0, false or an empty text, so a missing row looks the same as an empty value to
    // the callers.
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // every file of the local settings folder, as bytes
    QByteArray settingsBytes()
    {
        QByteArray all;
        // Walks the subfolders too and looks at raw bytes, so a secret would be found whichever
        // file it was written to.
        QDirIterator it(settingsDir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

private slots:
    // Runs once before the first test, whereas init() below runs before each one.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        showMainWindow();
        // The launchers are one shared object for the whole program. The original picker is kept
        // so that cleanup() can put it back; the replacement captures this test object and must
        // not stay installed beyond it.
        savedZiDian = TYiBaoXuanZeLaunchers::instance().ziDian;
        TYiBaoXuanZeLaunchers::instance().ziDian = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            // The result 1 means that an entry was chosen and 2 that none was. With no picks left,
            // ps stays untouched, so an unexpected opening of the picker acts like a cancelled
            // one.
            if (picks.isEmpty())
                return 2;
            const QStringList p = picks.takeFirst();
            ps.val1 = TValue(p.value(0));
            ps.val2 = TValue(p.value(1));
            return 1;
        };
    }
    void cleanup()
    {
        TYiBaoXuanZeLaunchers::instance().ziDian = savedZiDian;
        closeGatewayWindows();
    }

    void opensFromAction()
    {
        bool opened = false;
        bool tested = false;
        // The answer has to be in place before the action is triggered. The flags are read
        // straight after trigger(), so the dialog must open, be worked and close within that call.
        // Without the flags, a dialog that never opened would let the test pass with none of the
        // inner checks run.
        testsupport::DialogAnswer<TYiBaoDingDianJiGouFuMa> settings([&](TYiBaoDingDianJiGouFuMa *w) {
            opened = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("医保接口参数及机构和科室人员赋码配置"));
            QCOMPARE(w->JiGouEdits.value("YBJK_JIGOUBIANMA")->text(), QStringLiteral("H43010500001"));
            // "接口测试" opens the settlement window, with the bill chosen inside it
            testsupport::DialogAnswer<TYiBaoMenZhenJieSuan> test([&](TYiBaoMenZhenJieSuan *t) {
                tested = true;
                t->close();
            });
            // The inner answer closes the settlement window, and only then is the setup dialog's
            // own exit button clicked.
            w->Button_CeShi->click();
            w->Button_TuiChu->click();
        });
        main->Action("Action_YiBaoJiKouFuMa")->trigger();
        QVERIFY(opened);
        QVERIFY(tested);
    }

    void fieldsRoundTrip()
    {
        TMessageBoxRecorder boxes;
        QString priv, pub;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        {
            TYiBaoDingDianJiGouFuMa dlg(nullptr, UserSecurityData());
            QVERIFY(dlg.BenJiEdits.value(50011)->text().isEmpty()); // the SK is never put into a control
            // Each text field gets its own value, 值1, 值2 and so on, so that two mixed-up columns
            // could be noticed. The public key field needs a real key for the pair check and does
            // not advance the counter.
            int n = 0;
            for (auto it = dlg.JiGouEdits.begin(); it != dlg.JiGouEdits.end(); ++it)
                it.value()->setText(it.key() == "YBJK_SM2_PUBLICKEY_HEX" ? pub : QStringLiteral("值%1").arg(++n));
            dlg.CheckBox_SM2->setChecked(true);
            dlg.CheckBox_MoHu->setChecked(true);
            dlg.Edit_KuCunQiShiRiQi->setText("2026-07-01");
            dlg.Edit_SM2PrivateKey->setText(priv);
            dlg.Edit_SM4Password->setText(QStringLiteral("sm4-口令"));
            QCOMPARE(dlg.Edit_SM2PrivateKey->echoMode(), QLineEdit::Password);
            dlg.BenJiEdits.value(50010)->setText("AK-NEW");
            dlg.BenJiEdits.value(50011)->setText(QStringLiteral("SK-新的-秘密"));
            dlg.BenJiEdits.value(50012)->setText("2.0");
            dlg.BenJiEdits.value(50013)->setText("libcardreader.so");
            dlg.BenJiEdits.value(50014)->setText("http://init");
            dlg.BenJiEdits.value(50015)->setText("430100");
            dlg.BenJiEdits.value(50016)->setText("http://ec");
            // The check is made before saving, so it has to work on the keys as typed into the
            // dialog.
            dlg.Button_JiaoYanMiYao->click();
            QCOMPARE(boxes.lastText(), QStringLiteral("输入的私匙、公匙匹配正确!"));
            QVERIFY(dlg.BaoCunPeiZhi());
        }
        QCOMPARE(one("SELECT YBJK_SM2_VALID FROM G_AC01_A2").toBool(), true);
        QCOMPARE(one("SELECT YBJK_DAYIN_MOHUZHENGJIANHAO FROM G_AC01_A2").toBool(), true);
        QCOMPARE(one("SELECT YBJK_KUCUN_QISHIRIQI FROM G_AC01_A2").toDateTime().date(), QDate(2026, 7, 1));
        QCOMPARE(one("SELECT YBJK_SM2_PUBLICKEY_HEX FROM G_AC01_A2").toString(), pub);
        // The private key must be stored in sealed form, and the key itself must not appear
        // anywhere inside the stored text.
        const QString storedPriv = one("SELECT YBJK_SM2_PRIVATEKEY_HEX FROM G_AC01_A2").toString();
        QVERIFY(YBJK_HangMiWen::ShiMiWen(storedPriv));
        QVERIFY(!storedPriv.contains(priv));
        QVERIFY(YBJK_HangMiWen::ShiMiWen(one("SELECT YBJK_SM4_PASSWORD FROM G_AC01_A2").toString()));
        // the loader reads back what was written
        THuNanYB yb;
        // Reading through the loader proves that sealing can be undone: the configuration holds
        // the plain key and password again, although the database row does not.
        yb.JiaZaiJieKouPeiZhi();
        const _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
        QCOMPARE(c.YBJK_SM2_PRIVATEKEY_HEX, priv);
        QCOMPARE(c.YBJK_SM4_PASSWORD, QStringLiteral("sm4-口令"));
        QCOMPARE(c.HuNan_AK, QStringLiteral("AK-NEW"));
        QCOMPARE(c.HuNan_SK, QStringLiteral("SK-新的-秘密"));
        QCOMPARE(c.HuNan_GateWay_API_VERSION, QStringLiteral("2.0"));
        // Only a bare file name was typed. It comes back joined to the program's folder, so the
        // library found does not depend on the current directory.
        QCOMPARE(c.HuNan_DuKA_DLLFullPathName,
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + "/libcardreader.so")); // absolute
        QCOMPARE(c.HuNan_DuKA_ShiYongDiQu, QStringLiteral("430100"));
        QCOMPARE(c.HuNan_DuKA_DianZiPingZhengJieMa, QStringLiteral("http://ec"));
        QVERIFY(!settingsBytes().contains(QStringLiteral("SK-新的-秘密").toUtf8())); // sealed on disk
        // shown again: every text, the secrets still not
        TYiBaoDingDianJiGouFuMa again(nullptr, UserSecurityData());
        QCOMPARE(again.JiGouEdits.value("YBJK_SM2_PUBLICKEY_HEX")->text(), pub);
        int texts = 0;
        for (auto it = again.JiGouEdits.begin(); it != again.JiGouEdits.end(); ++it)
            texts += it.value()->text().startsWith(QStringLiteral("值")) ? 1 : 0;
        // Counts the fields that show one of the texts written above. The public key field is the
        // one exception, hence the size minus one.
        QCOMPARE(texts, again.JiGouEdits.size() - 1);
        QVERIFY(again.CheckBox_SM2->isChecked());
        QVERIFY(!again.CheckBox_SM4->isChecked());
        QCOMPARE(again.Edit_KuCunQiShiRiQi->text(), QStringLiteral("2026-07-01"));
        // The secrets come back as empty fields. An empty field therefore has to mean "unchanged"
        // when saving, which the second save below relies on: it must not wipe the stored keys.
        QVERIFY(again.Edit_SM2PrivateKey->text().isEmpty());
        QVERIFY(again.Edit_SM4Password->text().isEmpty());
        QVERIFY(again.BenJiEdits.value(50011)->text().isEmpty());
        QCOMPARE(again.BenJiEdits.value(50010)->text(), QStringLiteral("AK-NEW"));
        // an empty secret field keeps the stored secret
        QVERIFY(again.BaoCunPeiZhi());
        // Loads again before comparing, so the check sees what the second save left in storage and
        // not the configuration held from before.
        yb.JiaZaiJieKouPeiZhi();
        QCOMPARE(TYiBaoJiXianBan::PeiZhi().YBJK_SM2_PRIVATEKEY_HEX, priv);
        QCOMPARE(TYiBaoJiXianBan::PeiZhi().HuNan_SK, QStringLiteral("SK-新的-秘密"));
        // nothing shown contained a secret
        for (const QString &t : boxes.texts())
            QVERIFY(!t.contains(priv) && !t.contains(QStringLiteral("SK-新的-秘密")));
        // a foreign pair does not match (the stored private key against another public key)
        QString priv2, pub2;
        QVERIFY(SM2_ShengChengMiYaoDui(priv2, pub2));
        // Only the public key is changed. The private key field is still empty, so the check falls
        // back to the stored private key, which belongs to the first pair.
        again.JiGouEdits.value("YBJK_SM2_PUBLICKEY_HEX")->setText(pub2);
        again.Button_JiaoYanMiYao->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("输入的私匙、公匙不匹配")));
    }

    void codesAndMedicalTypes()
    {
        // Two departments that differ in ISLOCKED: 9001 is open and can be uploaded, 9002 is
        // closed and must be refused. Both start as not uploaded.
        dbExecute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, DEPTKIND, ISLOCKED, YBJK_SHIFOUSHANGCHUAN) "
                  "VALUES (9001, '中医科', '临床', FALSE, FALSE)");
        dbExecute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, DEPTKIND, ISLOCKED, YBJK_SHIFOUSHANGCHUAN) "
                  "VALUES (9002, '旧科室', '临床', TRUE, FALSE)");
        // A default Answer counts as success, so the upload and the revocation are both accepted
        // without any further content.
        gw->setHandler("3401A", [](const FakeYiBaoGateway::Call &) { return FakeYiBaoGateway::Answer(); });
        gw->setHandler("3403", [](const FakeYiBaoGateway::Call &) { return FakeYiBaoGateway::Answer(); });
        TMessageBoxRecorder boxes;
        TYiBaoDingDianJiGouFuMa dlg(nullptr, UserSecurityData());

        // staff codes and a title through the dictionary picker
        QVERIFY(dlg.m_userModel->rowCount() >= 1);
        // The edits that follow are made without choosing a staff row, so they belong to the first
        // one. Its number is kept for the database check at the end.
        const qint64 usersn = dlg.m_userModel->dataSet().value(0, "USERSN").toLongLong();
        dlg.UserEdits.value("YBJK_YISHIBIANMA")->setText("D430100001");
        dlg.UserEdits.value("YISHIZHENGJIANHAO")->setText("ZG-1");
        picks << QStringList{QStringLiteral("主任医师"), "231"};
        dlg.Button_YiShiZhiCheng->click();
        // medical types: opened once, a duplicate refused, stopped
        picks << QStringList{QStringLiteral("普通门诊"), "11"} << QStringList{QStringLiteral("普通门诊"), "11"};
        dlg.Button_KaiTong->click();
        // The first click opens the type. The second picks the same one and is refused with a
        // message, leaving one row in the table.
        QCOMPARE(dlg.m_medTypeModel->rowCount(), 1);
        dlg.Button_KaiTong->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个医疗类别 [普通门诊] 已经开通,不能重复开通!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_BA02_USED_MED_TYPE").toInt(), 1);

        // departments: the closed one is refused before anything is sent
        const fb::DataSet &depts = dlg.m_deptModel->dataSet();
        // Finds the row by department number, because the position in the grid depends on how the
        // list is sorted. If the number is not found, the earlier selection stays.
        auto selectDept = [&](qint64 sn) {
            for (int r = 0; r < depts.rowCount(); ++r)
                if (depts.value(r, "DEPTSN").toLongLong() == sn)
                    dlg.Grid_Dept->setCurrentIndex(dlg.m_deptModel->index(r, depts.fieldIndex("DEPTNAME")));
        };
        selectDept(9002);
        dlg.Button_KeShiShangChuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个科室已经关闭，不能上传医保!"));
        // The message alone would not show when the refusal happened; the empty call list proves
        // that it came before sending.
        QVERIFY(gw->callsOf("3401A").isEmpty());
        selectDept(9001);
        dlg.Edit_DeptYiBaoBianMa->setText("KS01");
        picks << QStringList{QStringLiteral("中医科"), "A50"};
        dlg.Button_KeShiKeBie->click();
        // The upload asks for a date and time, and the queued answer is returned for it. It
        // appears in the message as begntime "2026-01-01 00:00:00".
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0))));
        dlg.Button_KeShiShangChuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("科室信息上传成功!"));
        QCOMPARE(gw->callsOf("3401A").size(), 1);
        // "deptinfo" is an array even for a single department. Its caty is A50, the value chosen
        // in the picker a moment ago, not the label.
        const TYbJson *sent = gw->callsOf("3401A").first().input()->find("deptinfo");
        QCOMPARE(sent->size(), 1);
        QCOMPARE(sent->elements().first().find("caty")->textForm(), QStringLiteral("A50"));
        QCOMPARE(sent->elements().first().find("begntime")->textForm(), QStringLiteral("2026-01-01 00:00:00"));
        QCOMPARE(one("SELECT YBJK_SHIFOUSHANGCHUAN FROM G_AE02_A1 WHERE DEPTSN = 9001").toBool(), true);
        // uploaded already: refused before sending
        selectDept(9001);
        dlg.Button_KeShiShangChuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个科室已经上传医保，无需重复上传!"));
        QCOMPARE(gw->callsOf("3401A").size(), 1);
        // revoked
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QDateTime(QDate(2026, 1, 1), QTime(0, 0))));
        dlg.Button_KeShiCheXiao->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("科室信息撤销上传医保成功!"));
        // The platform is given the department's own number, 9001, and not the code KS01 that was
        // typed into the insurance code field.
        QCOMPARE(gw->callsOf("3403").first().input()->find("data")->find("hosp_dept_codg")->textForm(),
                 QStringLiteral("9001"));
        QCOMPARE(one("SELECT YBJK_SHIFOUSHANGCHUAN FROM G_AE02_A1 WHERE DEPTSN = 9001").toBool(), false);
        // The first revocation cleared the upload flag, so a second one is refused. No date is
        // queued, as the refusal comes without asking for one.
        dlg.Button_KeShiCheXiao->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个科室还没有上传医保，无需撤销上传操作!"));

        QVERIFY(dlg.BaoCunPeiZhi());
        // In SQL, joining with a NULL gives NULL, so one unsaved column would empty the whole
        // result. A single comparison therefore covers the three codes, including the title value
        // 231 from the picker.
        QCOMPARE(one("SELECT YBJK_YISHIBIANMA || '/' || YISHIZHENGJIANHAO || '/' || YBJK_YISHIZHICHENGBIANMA "
                     "FROM G_AE01_A1 WHERE USERSN = :U", {{"U", usersn}}).toString(),
                 QStringLiteral("D430100001/ZG-1/231"));
        QCOMPARE(one("SELECT YBJK_YIBAOBIANMA || '/' || YBJK_CATY_VALUE || '/' || YBJK_CATY_LABEL FROM G_AE02_A1 "
                     "WHERE DEPTSN = 9001").toString(),
                 QStringLiteral("KS01/A50/中医科"));

        // Stopping a medical type asks for confirmation, so a Yes is queued before the click.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        dlg.Button_TingZhi->click();
        QCOMPARE(one("SELECT COUNT(*) FROM G_BA02_USED_MED_TYPE").toInt(), 0);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString app = QCoreApplication::applicationDirPath();
        // Blanks alone count as no path. They must not turn into the program's folder, which
        // joining an empty name to it would give.
        QTest::newRow("empty stays empty") << "  " << "";
        QTest::newRow("bare name in the program's folder") << "libsscard.so" << QDir::cleanPath(app + "/libsscard.so");
        // The ".." is resolved as text: lib/../x/libc.so becomes x/libc.so below the program's
        // folder. The files do not have to exist.
        QTest::newRow("relative folder") << "lib/../x/libc.so" << QDir::cleanPath(app + "/x/libc.so");
        QTest::newRow("absolute kept") << "/opt/card/libcard.so" << "/opt/card/libcard.so";
    }
    void absolutePaths()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(TYiBaoDingDianJiGouFuMa::DuKaKuLuJing(typed), stored);
    }
};

// These tests create real widgets and therefore need the full QApplication that this macro sets
// up.
QTEST_MAIN(TestYbjkPeiZhiWindow)
#include "tst_ybjk_peizhi_window.moc"
