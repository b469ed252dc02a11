// The outpatient log as a doctor meets it: the writing window in both forms, the workbench's
// log list with signing, removing a signature, pushing, deleting and cloning, and templates.
#include "app/UMainFrm.h"
#include "clinic/UFrame_MenZhenRiZhi.h"
#include "clinic/UFrame_MenZhenRiZhi_ShuXie.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "clinic/UMenZhenRiZhiShuXieFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The tests drive the real windows and frames and then check the tables, so both the message a
// doctor sees and the stored result are covered. Doctor and patient are set afresh by init and
// handed to the windows by pointer or reference, so a test can change a setting of the doctor
// while a list is open. Confirmations are queued in TMessageBoxRecorder before the call that asks.
class TestRiZhiWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor;
    TPatientData patient;

    // No row and NULL both give -999, so a missing log is not taken for a count of 0 or for the -1
    // of an unmeasured value.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Adds each right under its own number as an allowed one. A right that is not listed stays
    // missing, which the colleague test depends on.
    static void grant(TmyUserSecurityData &u, std::initializer_list<int> rights)
    {
        for (int r : rights)
            u.AppendRightItem(r, {r, QString::number(r), true});
    }
    // Saves a log through the same rules the writer uses, starting from their defaults, and
    // returns the number it got. sn begins at -1 for a new log. The error text is dropped, so a
    // failed save first shows up where the caller uses the number.
    qint64 writeLog(const QString &complaint, bool zhongyi = false)
    {
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        TMenZhenRiZhiBiaoDan f = g.MoRen(zhongyi);
        f.zhuSu = complaint;
        f.menZhenZhenDuan = QStringLiteral("上感");
        qint64 sn = -1;
        QString err;
        return g.CunPan(f, patient, sn, false, err);
    }
    // Collects the writers first and deletes them afterwards. The QPointers turn null if deleting
    // one window takes another with it, so nothing is deleted twice.
    static void cleanupWindows()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TMenZhenRiZhiShuXieFrm *>(w))
                windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        dbExecute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                  " VALUES (10, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        doctor = TmyUserSecurityData();
        doctor.UserSN = 10;
        doctor.UserDeptSN = 1;
        // Signatures may be removed for 1 day only; signUnsignDeleteAndClone counts on this value
        // and raises it later.
        doctor.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = 1;
        // 10890 is left out. The doctor works on his own logs here, and the colleague test shows
        // the refusal that names this right.
        grant(doctor, {10870, 10871, 10872, 10880});
        patient = TPatientData();
        patient.aac001 = TValue(qint64(1));
        patient.aac003 = TValue(QStringLiteral("张三"));
        patient.xb = TValue(QStringLiteral("男"));
    }
    void cleanup()
    {
        cleanupWindows();
        // Windows that asked for a later deletion are destroyed here, before closeApp takes the
        // database away from under them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void saveRefusesThenSavesAndTheListFollows()
    {
        TMessageBoxRecorder boxes;
        // The list is attached before the log exists. It can show the log at the end only if
        // saving in another window makes it reload.
        TFrame_MenZhenRiZhi list;
        list.AttachToData(doctor, patient);
        QCOMPARE(list.RowCount(), 0);

        // The arguments are -1 for a new log and false for the Western form. A QPointer is used
        // because the window may destroy itself after a successful save.
        QPointer<TMenZhenRiZhiShuXieFrm> w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, -1, false);
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("门诊日志--张三(男,")));
        // With an empty complaint the save is refused; the window has to stay open so that the
        // input is not lost, and no row may be written.
        w->CunPanFanHui(false);
        QCOMPARE(boxes.lastText(), QStringLiteral("至少需要录入主诉内容!"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1"), 0);

        auto *zhusu = w->findChild<QLineEdit *>(QStringLiteral("Edit_ZhuSu"));
        zhusu->setText(QStringLiteral("发热两天"));
        auto *tiwen = w->findChild<QLineEdit *>(QStringLiteral("Edit_TiWen"));
        // Typed key by key, not set as a text, so that the field's own key handling runs. At 38.5
        // the field marks itself with the warning property.
        QTest::keyClicks(tiwen, QStringLiteral("38.5"));
        QVERIFY(tiwen->property("jingGao").toBool());
        w->CunPanFanHui(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hidden and already destroyed both count as closed, so the check does not depend on how
        // the window goes away.
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE ZHUSHU = '发热两天' AND NOT SHIFOUZHONGYI"), 1);
        // the list of this patient reloaded and shows the saved log
        QCOMPARE(list.RowCount(), 1);
        QVERIFY(list.Memo()->toPlainText().contains(QStringLiteral("【体温】:38.5°C")));
        QVERIFY(list.Memo()->toPlainText().contains(QStringLiteral("【主诉】:发热两天")));
    }

    // A key a vital-sign field does not take is refused at the field, not dropped in silence:
    // "-3" typed into 体温 shows the refusal (and the field holds "3", which the doctor sees
    // with the balloon beside it).
    void vitalSignRefusesWhatItCannotTake_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refusal");
        // The minus is refused and the 3 after it is taken, so "3" is left.
        QTest::newRow("minus temperature") << "Edit_TiWen" << "-3" << "3" << "只能输入不小于0的数字，最多4位";
        QTest::newRow("letter in pressure") << "Edit_XueYa1" << "12a" << "12" << "只能输入不小于0的整数，最多3位";
        // The limit of four counts the decimal point: 36.5 uses all four places, and the second 5
        // is refused.
        QTest::newRow("digit too many") << "Edit_TiWen" << "36.55" << "36.5" << "只能输入不小于0的数字，最多4位";
        // Here no balloon may appear; the recorder then reports an empty text, which equals the
        // empty refusal.
        QTest::newRow("a usable figure") << "Edit_TiWen" << "36.5" << "36.5" << "";
    }
    void vitalSignRefusesWhatItCannotTake()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenRiZhiShuXieFrm> w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, -1, false);
        QVERIFY(w);
        auto *e = w->findChild<QLineEdit *>(field);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), kept);
        QCOMPARE(boxes.lastBalloon(), refusal);
        // The balloon has to point at the field that was typed into, not at some other one in the
        // window.
        if (!refusal.isEmpty())
            QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(e));
        delete w.data();
    }

    // Pushing uses the same call as saving but with true, and then the checks for a complete log
    // do not apply: there is no complaint and the temperature cannot be read, yet the log is
    // stored as pending, without any message.
    void pushParksAHalfWrittenLog()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenRiZhiShuXieFrm> w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, -1, true);
        // setText goes past the key check of the field, so a text that is not a number gets in. It
        // is stored as -1, not measured, rather than as 0.
        w->findChild<QLineEdit *>(QStringLiteral("Edit_TiWen"))->setText(QStringLiteral("."));
        w->CunPanFanHui(true);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE SHIFOUDAIBAN AND SHIFOUZHONGYI"), 1);
        QCOMPARE(scalar("SELECT CAST(TIWEN AS INTEGER) FROM G_MR_A1"), -1);
        // The push leaves two traces, the mark on the log and an entry in the list of pending work
        // whose type names the Chinese form.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE LEIXING = '中医门诊日志'"), 1);
    }

    void chineseFormShowsItsFieldsAndReloads()
    {
        const qint64 sn = writeLog(QStringLiteral("头痛"), true);
        // writeLog does not fill this field, so it is added in the table. There is just one log,
        // so no condition is needed.
        dbExecute("UPDATE G_MR_A1 SET BIANZHENGFENXI = '肝阳上亢'");
        QPointer<TMenZhenRiZhiShuXieFrm> w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, sn, true);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label_BiaoTi"))->text(), QStringLiteral("中医门诊日志"));
        bool caption = false;
        for (QLabel *l : w->findChildren<QLabel *>())
            caption = caption || l->text() == QStringLiteral("辨证分析");
        QVERIFY(caption);
        QCOMPARE(w->findChild<QPlainTextEdit *>(QStringLiteral("Memo_BianZhengFenXi"))->toPlainText(),
                 QStringLiteral("肝阳上亢"));
        // The two forms give their diagnosis field different object names. Finding one and not the
        // other shows that only the Chinese form was built.
        QVERIFY(w->findChild<QPlainTextEdit *>(QStringLiteral("Memo_ZhongYiZhenDuan")));
        QVERIFY(!w->findChild<QPlainTextEdit *>(QStringLiteral("Memo_MenZhenZhenDuan")));
    }

    // One log is taken through its whole life, and the order matters: the refusals need the
    // signature, cloning comes after its removal, and deleting needs an unsigned log.
    void signUnsignDeleteAndClone()
    {
        TMessageBoxRecorder boxes;
        const qint64 sn = writeLog(QStringLiteral("咳嗽"));
        TFrame_MenZhenRiZhi list;
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectLog(sn));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.ShenQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT SHENQIANZHESN FROM G_MR_A1"), 10);
        // No answer is queued for this call or for the changes that follow. They are refused
        // because of the signature before anything is asked.
        list.ShenQian();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("该门诊日志已经审签,不能重复审签")));
        list.XiuGai();
        QCOMPARE(boxes.lastText(), QStringLiteral("该门诊日志已经审签,不能修改"));
        list.ShanChu();
        QCOMPARE(boxes.lastText(), QStringLiteral("该门诊日志已经审签,不能删除"));

        // signed two days ago (3 days counted) with a limit of 1: refused with the limit
        dbExecute("UPDATE G_MR_A1 SET SHENQIANSHIJIAN = DATEADD(-2 DAY TO FUN_NOW())");
        list.CheXiaoShenQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("门诊日志审签已经超过 1 天,不允许撤销审签"));
        // The limit is raised on the doctor after the list was attached, so the list has to read
        // the current value. The 3 counted days are within a limit of 3.
        doctor.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = 3;
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.CheXiaoShenQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("门诊日志撤销审签成功,你可以修改或对门诊日志做其他处理!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE SHENQIANZHESN IS NULL"), 1);

        // clone opens a writer on the copy
        list.KeLong();
        // The copy is already in the table before its writer saves anything, marked as a follow-up
        // visit, and the list shows both logs.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE CHUZHENFUZHEN = '复诊'"), 1);
        QCOMPARE(list.RowCount(), 2);
        cleanupWindows();

        // delete with a remark archives the log
        QVERIFY(list.SelectLog(sn));
        // Deleting asks twice, for a remark and for a confirmation, and each answer has its own
        // queue. The remark is stored trimmed.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  重复录入 ")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.ShanChu();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1T2 WHERE MENZHENJILUSN = :N AND CHEXIAOBEIZHUXINXI = '重复录入'",
                        {{"N", sn}}),
                 1);
        // The one row left is the copy; deleting the original does not touch it.
        QCOMPARE(list.RowCount(), 1);
    }

    // User 11 may work with logs but lacks right 10890, which changing and deleting another
    // doctor's log require. Pushing such a log is refused by a message of its own that names no
    // right. In the end the log is still there.
    void aColleaguesLogNeedsTheOthersRight()
    {
        TMessageBoxRecorder boxes;
        const qint64 sn = writeLog(QStringLiteral("咳嗽"));
        TmyUserSecurityData colleague;
        colleague.UserSN = 11;
        grant(colleague, {10870, 10880});
        TFrame_MenZhenRiZhi list;
        list.AttachToData(colleague, patient);
        QVERIFY(list.SelectLog(sn));
        list.ShanChu();
        QCOMPARE(boxes.lastText(), colleague.NoPermitWarning(10890));
        list.XiuGai();
        QCOMPARE(boxes.lastText(), colleague.NoPermitWarning(10890));
        list.TuiSongDaiBan();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("禁止将他人写的门诊日志推送到待办!")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1"), 1);
    }

    void aBacklogLogCannotBeSigned()
    {
        TMessageBoxRecorder boxes;
        const qint64 sn = writeLog(QStringLiteral("咳嗽"));
        TFrame_MenZhenRiZhi list;
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectLog(sn));
        // Pushing asks for a confirmation, signing does not get that far: the pending state stops
        // it first, so one queued answer is enough.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.TuiSongDaiBan();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE LEIXING = '西医门诊日志'"), 1);
        list.ShenQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("该门诊日志正处于待办状态,不能审签。需要办结待办后才能审签"));
    }

    void templateFromTheWriterAppliesToANewLog()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenRiZhiShuXieFrm> w = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, -1, false);
        TFrame_MenZhenRiZhi_ShuXie *frame = w->Frame();
        TMenZhenRiZhiBiaoDan f = frame->BiaoDan();
        f.zhuSu = QStringLiteral("咽痛");
        // The trailing blanks go into the template on purpose; the applied text further down has
        // lost them.
        f.menZhenChuLi = QStringLiteral("多饮水  ");
        f.tiWen = QStringLiteral("37.0");
        frame->SetBiaoDan(f);
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        QString err;
        // The rules are called directly here, without the input dialog. A blank name is refused
        // before anything is stored, with the same text the template window shows.
        QVERIFY(!g.ShouCangMuBan(frame->BiaoDan(), QStringLiteral("   "), QString(), err));
        QCOMPARE(err, QStringLiteral("必须给模板命名,才能收藏保存"));
        QVERIFY(g.ShouCangMuBan(frame->BiaoDan(), QStringLiteral(" 咽炎 "), QStringLiteral("呼吸"), err));
        const qint64 n = scalar("SELECT LIUSHUISN FROM G_GERENDINGZHI_A3 WHERE MINGCHENG = '咽炎' AND NOT GONGXIANG");
        // Rules out the -999 of a failed lookup, which would otherwise be applied as a template
        // number below.
        QVERIFY(n > 0);
        QCOMPARE(g.MuBan(true).rowCount(), 0); // not offered to the Chinese form

        QPointer<TMenZhenRiZhiShuXieFrm> w2 = TMenZhenRiZhiShuXieFrm::Open(&doctor, patient, -1, false);
        TMenZhenRiZhiBiaoDan other = w2->Frame()->BiaoDan();
        other.tiWen = QStringLiteral("36.5");
        // The template has no history, so this text shows what an empty template field does to a
        // filled one. The temperature differs from the 37.0 entered when the template was made, so
        // the result tells which of the two survived.
        other.bingShi = QStringLiteral("原有内容");
        w2->Frame()->SetBiaoDan(other);
        w2->Frame()->ApplyMenZhenRiZhiMuBan(n);
        const TMenZhenRiZhiBiaoDan applied = w2->Frame()->BiaoDan();
        QCOMPARE(applied.zhuSu, QStringLiteral("咽痛"));
        QCOMPARE(applied.menZhenChuLi, QStringLiteral("多饮水"));
        QCOMPARE(applied.bingShi, QString()); // replaced, also with an empty text
        QCOMPARE(applied.tiWen, QStringLiteral("36.5")); // vital signs stay
    }

    // Goes through the main window's action and not through the frame's constructor, so it proves
    // that the workbench can be reached and brings its own log list. The frame is found by type,
    // whatever its object name.
    void theWorkbenchHostsTheLogList()
    {
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        main.Action("Action_MenZhenJiuZhen")->trigger();
        const auto all = main.findChildren<TMenZhenJiuZhenFrm *>();
        QVERIFY(!all.isEmpty());
        QVERIFY(all.last()->findChild<TFrame_MenZhenRiZhi *>());
    }
};

QTEST_MAIN(TestRiZhiWindow)
#include "tst_rizhi_window.moc"
