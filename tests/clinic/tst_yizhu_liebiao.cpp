// The workbench's order list as a doctor meets it: the command rules, the list following the
// patient, pushing, changing, deleting, cloning, viewing, keeping an order as a proven recipe or
// a favourite, and the print-and-charge panel: its captions and designers, what the prescription
// holds, the decoction card and the refusals of an order waiting in the backlog.
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UFrame_YiZhuDaYinJiShouFei.h"
#include "clinic/UYiZhuLieBiaoGuiZe.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UGloMessage.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "printing/UFRDataModule.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Builds an order line in memory, to be stored through writeOrder. The item number picks the name:
// 1 is the herb, 5 the treatment and any other number the drug, matching the catalogue rows 1, 5
// and 4 of init. The kind is a separate argument, so a test can file an item under a kind of its
// choice.
_YiZhuMingXiRec line(qint64 id, qint64 mlsn, const QString &fenlei)
{
    _YiZhuMingXiRec l;
    l.MINGXIJILUSN = id;
    l.MLSN = mlsn;
    l.MC = mlsn == 1 ? QStringLiteral("当归") : mlsn == 5 ? QStringLiteral("针灸治疗") : QStringLiteral("阿莫西林");
    l.FENLEI = fenlei;
    // Each line starts with 10, 1 and 3 here. A test that needs something else changes the field
    // afterwards, as the decoction card test does with TIANSHU.
    l.YONGLIANG = 10;
    l.PINDU = 1;
    l.TIANSHU = 3;
    // The herb costs 0.6 and everything else 15.5, with both price fields equal. The clone test
    // relies on 15.5 being the price on the order while the catalogue says something newer.
    l.DANJIA_K1 = mlsn == 1 ? Decimal::of("0.6") : Decimal::of("15.5");
    l.DANJIA_K2 = l.DANJIA_K1;
    // The line number doubles as the place within the group, so lines created with rising numbers
    // keep that order. All lines share group 1.
    l.ZUNEIPAIXUHAO = id;
    l.FENZUDADANHAO = 1;
    // Only the herb carries a preparation note; the other items leave it empty.
    l.CAOYAOPAOZHI = mlsn == 1 ? QStringLiteral("先煎") : QString();
    return l;
}

} // namespace

// Runs the order list first as bare rules and then as a frame on a real database. writeOrder
// stores orders for patient 1, a TFrame_YiZhu is attached to the doctor and the patient, and a
// command is called or a button clicked. The outcome is read from the recorded boxes, the captured
// print output, the open writing windows and the tables. The doctor is user 10 and holds 10900 and
// 10920 but not 10930, which the delete test depends on. Answers have to be queued before the
// command that asks for them.
class TestYiZhuLieBiao : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor;
    TmyUserSecurityData colleague;
    TPatientData patient;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    // No row and a NULL both give -999, so a failed lookup cannot pass as a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Adds to the rights already held and removes none, so it is called on a fresh object. The
    // number serves as the right's name too, and expected refusals are built from the same object
    // with NoPermitWarning, so the texts still match.
    static void grant(TmyUserSecurityData &u, std::initializer_list<int> rights)
    {
        for (int r : rights)
            u.AppendRightItem(r, {r, QString::number(r), true});
    }
    // Stores an order for patient 1 at 9:00 plus the given minutes. The doctor is the one who
    // saves, while writer says whose order it is, so a colleague's order can be set up without
    // another sign-in. The list sorts by time, so an order at minute 30 stands above one at minute
    // 0.
    void writeOrder(qint64 sn, qint64 writer, const TYiZhuMingXiList &lines, int minutes = 0)
    {
        QVERIFY2(dm->MenZhenYiZhu_ZengJiaHuoFuGai(doctor, sn, writer, 1,
                                                  QDateTime(QDate(2026, 3, 2), QTime(9, minutes)), "饭后",
                                                  " 感冒 ", "J00", "普通处方", false, lines),
                 qPrintable(dm->LastErrorText()));
    }
    // Removes writing windows left open by a test or opened earlier in the same one.
    static void cleanupWindows()
    {
        // The windows are gathered first and held by QPointer, because deleting one may take
        // another with it. Such a pointer is then null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TYiZhuShuXieFrm *>(w))
                windows.append(w);
        // Deleted directly instead of closed, so no closing question can come up for an order with
        // changes.
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }
    // The doctor clicks on what is on screen.
    static void showFrame(QWidget &w)
    {
        // Clicks need a window that is really on screen, and isVisible is true only when the
        // parents are shown too, so the frame has to be exposed before either is used.
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    // The order list on screen for the patient, with its print-and-charge panel open.
    TFrame_YiZhuDaYinJiShouFei *openPanel(TFrame_YiZhu &list)
    {
        // The frame is shown first, so the panel becomes truly visible when it opens. Attaching
        // selects the newest order, and the panel then opens on it; with a single order stored,
        // that is the one.
        showFrame(list);
        list.AttachToData(doctor, patient);
        list.DaYinJiShouFei(true);
        return list.DaYinJiShouFeiFrame();
    }
    static QMenu *PopupMenu(TFrame_YiZhuDaYinJiShouFei *panel) { return panel->PopupMenu_ChuFangDaYinXiangMuXuanZe; }
    // Lists the open writing windows. They are top-level windows and not children of the list, so
    // this is how a test finds out whether a command opened one and in which mode.
    static QList<TYiZhuShuXieFrm *> writers()
    {
        QList<TYiZhuShuXieFrm *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TYiZhuShuXieFrm *>(w))
                out << f;
        return out;
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        // The tables can be filled only after the database is open. The frame is created by each
        // test itself, after these rows and its own orders exist.
        openApp();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (2, '李四', '女', '1990-05-01')");
        // Names for users 10 and 11. Orders store only the writer's number, so the names shown in
        // the list and in the refusals come from these rows.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (10, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (11, '王医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        // Item numbers 1, 4 and 5 are the ones line() uses, one for each of herb, drug and
        // treatment.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (1, '草药', '当归', '片', 'g', 0.6, FALSE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (4, '西药', '阿莫西林', '0.25g*24', '盒', 15.5, FALSE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (5, '诊疗', '针灸治疗', '', '次', 30, FALSE)");
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        doctor = TmyUserSecurityData();
        // Set on the fresh object that is handed to the frame, so that a click on a print button
        // gives its output to capture at once.
        doctor.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        doctor.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        doctor.UserSN = 10;
        doctor.UserName = QStringLiteral("李医生");
        doctor.UserDeptSN = 1;
        // 10900 covers new, clone and change, and 10920 deleting one's own orders. 10930, for
        // deleting a colleague's order, is left out on purpose so that its refusal can be tested.
        grant(doctor, {10900, 10920});
        colleague = TmyUserSecurityData();
        colleague.UserSN = 11;
        colleague.UserDeptSN = 1;
        grant(colleague, {10900, 10920});
        patient = TPatientData();
        // Number 1 is the row inserted above and the patient writeOrder stores for. Patient 2 is
        // there for the message that must not reload the list.
        patient.aac001 = TValue(qint64(1));
        patient.aac003 = TValue(QStringLiteral("张三"));
        patient.xb = TValue(QStringLiteral("男"));
    }
    void cleanup()
    {
        // The writing windows go first, then those waiting for deferred deletion, while the report
        // module and the database still exist. closeApp has to be last.
        cleanupWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // ---- the command rules

    void commandRules_data()
    {
        // Each row is one decision: a command, the right held, the state of the order and the
        // expected refusal. The commands are cast to int so that they fit a plain test column.
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("right"); // the one right held besides none (0)
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<bool>("backlog");
        QTest::addColumn<QString>("refusal"); // "" = allowed; "right N" = the no-permission text
        const int xinKai = int(TYiZhuMingLing::XinKai), keLong = int(TYiZhuMingLing::KeLong),
                  xiuGai = int(TYiZhuMingLing::XiuGai), tuiSong = int(TYiZhuMingLing::TuiSong),
                  shanChu = int(TYiZhuMingLing::ShanChu);
        QTest::newRow("new with 10900") << xinKai << 10900 << true << false << false << "";
        QTest::newRow("new without 10900") << xinKai << 0 << true << false << false << "right 10900";
        QTest::newRow("clone without 10900") << keLong << 10920 << true << false << false << "right 10900";
        // Cloning looks at neither the writer nor the charge, since it makes a new order and
        // leaves the old one alone. Only 10900 matters.
        QTest::newRow("clone of a charged colleague's order") << keLong << 10900 << false << true << false << "";
        // The order waits in the backlog here and may still be changed. Being charged or belonging
        // to someone else stops a change; being pushed does not.
        QTest::newRow("change own uncharged") << xiuGai << 10900 << true << false << true << "";
        QTest::newRow("change without 10900") << xiuGai << 0 << true << false << false << "right 10900";
        QTest::newRow("change charged") << xiuGai << 10900 << true << true << false << "该医嘱已收费,不能更改!";
        QTest::newRow("change colleague's")
            << xiuGai << 10900 << false << false << false << "该医嘱是他人开具,你不能更改!\r\n\r\n医嘱者: 王医生";
        // The right column is 0 in the push rows, so pushing needs no right. Ownership, the charge
        // and an earlier push decide it.
        QTest::newRow("push own") << tuiSong << 0 << true << false << false << "";
        QTest::newRow("push charged") << tuiSong << 0 << true << true << false << "该医嘱已收费,不能推送待办!";
        QTest::newRow("push colleague's")
            << tuiSong << 0 << false << false << false << "禁止将他人写的门诊医嘱推送到待办!\r\n\r\n医嘱者: 王医生";
        QTest::newRow("push again")
            << tuiSong << 0 << true << false << true << "该门诊医嘱已推送待办,请不要重复推送!";
        QTest::newRow("delete own with 10920") << shanChu << 10920 << true << false << false << "";
        // 10920 and 10930 are separate: the first covers one's own orders and the second a
        // colleague's. Neither includes the other, as this row and the last one show.
        QTest::newRow("delete own with only 10930") << shanChu << 10930 << true << false << false << "right 10920";
        QTest::newRow("delete colleague's with 10930") << shanChu << 10930 << false << false << false << "";
        QTest::newRow("delete colleague's with only 10920")
            << shanChu << 10920 << false << false << false << "right 10930";
    }
    void commandRules()
    {
        QFETCH(int, command);
        QFETCH(int, right);
        QFETCH(bool, own);
        QFETCH(bool, charged);
        QFETCH(bool, backlog);
        QFETCH(QString, refusal);
        TmyUserSecurityData u;
        u.UserSN = 10;
        // 0 stands for no right at all, so nothing is appended and the user's right list stays
        // empty.
        if (right)
            grant(u, {right});
        TYiZhuLieBiaoHang row;
        row.sn = 5;
        // The user is number 10, so writer 10 makes the order the user's own and 11 a colleague's.
        // The name is needed for the refusals that quote the writer.
        row.yiZhuZheSN = own ? 10 : 11;
        row.yiZhuZhe = own ? QStringLiteral("李医生") : QStringLiteral("王医生");
        row.shouFei = charged;
        row.daiBan = backlog;
        // The rules work on a plain row and a user, without a frame or a database query, so the
        // combinations can be checked directly.
        const TYiZhuPanDing p = TYiZhuLieBiaoGuiZe(u).PanDing(TYiZhuMingLing(command), true, &row);
        // mid(6) drops "right ", so "right 10900" turns into the text this user would see for
        // 10900.
        if (refusal.startsWith(QStringLiteral("right ")))
            refusal = u.NoPermitWarning(refusal.mid(6).toInt());
        // Allowed and an empty refusal must go together: in these rows a refused command always
        // has a text to show.
        QCOMPARE(p.yunXu, refusal.isEmpty());
        QCOMPARE(p.juJue, refusal);
    }

    // With nothing to act on, the answer is "not allowed" with no text, so there is nothing to
    // show. This user holds no rights either, yet no missing right is reported, so the missing
    // target is decided before the rights are looked at.
    void nothingToActOnIsSilent()
    {
        TmyUserSecurityData u;
        const TYiZhuLieBiaoGuiZe g(u);
        TYiZhuLieBiaoHang row;
        // A new order needs no selected row, so it is stopped by the second argument being false.
        // Clone and delete get true there and are stopped by the null row.
        for (const TYiZhuPanDing &p : {g.PanDing(TYiZhuMingLing::XinKai, false, nullptr),
                                       g.PanDing(TYiZhuMingLing::KeLong, true, nullptr),
                                       g.PanDing(TYiZhuMingLing::ShanChu, true, nullptr)}) {
            QVERIFY(!p.yunXu);
            QVERIFY(p.juJue.isEmpty());
        }
        // The two questions are built from the texts in the row alone, so the row needs no order
        // number here.
        row.yiZhuZhe = QStringLiteral("李医生");
        row.yiZhuShiJian = QStringLiteral("2026-03-02 09:00");
        row.zhenDuan = QStringLiteral("感冒");
        QCOMPARE(TYiZhuLieBiaoGuiZe::TuiSongWenTi(row),
                 QStringLiteral("确认将该医嘱推送待办吗?\r\n\r\n医嘱者: 李医生   医嘱时间: 2026-03-02 09:00"));
        QCOMPARE(TYiZhuLieBiaoGuiZe::ShanChuWenTi(row),
                 QStringLiteral("确认删除该门诊医嘱吗?\r\n\r\n医嘱时间: 2026-03-02 09:00\r\n\r\n临床诊断: 感冒"));
    }

    // ---- the frame

    void listFollowsThePatientAndItsMessages()
    {
        writeOrder(50, 10, {line(1000, 4, "单药"), line(1001, 1, "草药")}, 0);
        // An order without lines, half an hour later than order 50. It must still be listed, and
        // as the newest it becomes the current one.
        writeOrder(51, 11, {}, 30);
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);
        QCOMPARE(list.RowCount(), 2);
        QCOMPARE(list.CurrentOrder(), 51); // newest first
        QCOMPARE(list.LineCount(), 0);
        QVERIFY(list.SelectOrder(50));
        // Selecting an order loads its lines: 2 for order 50, after 0 for the empty order 51.
        QCOMPARE(list.LineCount(), 2);
        const QAbstractItemModel *m = list.Grid()->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("待办"));
        QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("医嘱者"));
        // Row 1 is order 50, since the newer 51 takes row 0. The name comes from the user table,
        // as the order was stored with the number 10 only.
        QCOMPARE(m->index(1, 4).data().toString(), QStringLiteral("李医生"));
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("2026-03-02 09:00"));
        // lines sorted by kind: 单药 before 草药
        QCOMPARE(list.LinesGrid()->model()->index(0, 2).data().toString(), QStringLiteral("阿莫西林"));

        // a save for another patient leaves the list alone; one for this patient reloads it
        writeOrder(52, 10, {}, 45);
        // The first message names patient 2, so the list keeps its 2 rows although order 52 is
        // already stored. The second names patient 1, and the list reloads to 3 rows with 52 as
        // the current order.
        TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(nullptr, 2, 52);
        QCOMPARE(list.RowCount(), 2);
        TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(nullptr, 1, 52);
        QCOMPARE(list.RowCount(), 3);
        QCOMPARE(list.CurrentOrder(), 52);

        // no patient: an empty list
        list.AttachToData(doctor, TPatientData());
        // Attaching with an empty patient has to clear both grids, or the previous patient's
        // orders would stay on screen.
        QCOMPARE(list.RowCount(), 0);
        QCOMPARE(list.LineCount(), 0);
    }

    void pushOnceAndNeverAColleaguesOrder()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药")});
        writeOrder(51, 11, {}, 30);
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectOrder(51));
        // No confirmation is queued, because the refusal must come before the question is asked.
        list.TuiSongDaiBan();
        QCOMPARE(boxes.lastText(), QStringLiteral("禁止将他人写的门诊医嘱推送到待办!\r\n\r\n医嘱者: 王医生"));

        QVERIFY(list.SelectOrder(50));
        // The question appears and is answered no, so no order may be flagged. The same order is
        // then pushed with yes, which makes exactly one backlog item.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        list.TuiSongDaiBan();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认将该医嘱推送待办吗?\r\n\r\n医嘱者: 李医生   医嘱时间: 2026-03-02 09:00"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHIFOUDAIBAN"), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.TuiSongDaiBan();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHIFOUDAIBAN AND YIZHUJILUSN = 50"), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = 50 AND LEIXING = '门诊医嘱'"), 1);
        // Order 51 is newer, so a plain reload would jump to it. The pushed order has to stay
        // selected.
        QCOMPARE(list.CurrentOrder(), 50);
        // The second push is refused outright, again with no confirmation queued.
        list.TuiSongDaiBan();
        QCOMPARE(boxes.lastText(), QStringLiteral("该门诊医嘱已推送待办,请不要重复推送!"));

        // charged meanwhile at the cashier: read again before pushing
        dm->Execute("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = FALSE, SHOUFEIBIAOZHI = TRUE WHERE YIZHUJILUSN = 50");
        // The update changed the tables behind the list's back. It also took the backlog flag
        // away, so only the charge can cause this refusal, and the list can know of it only by
        // reading the order again.
        list.TuiSongDaiBan();
        QCOMPARE(boxes.lastText(), QStringLiteral("该医嘱已收费,不能推送待办!"));
    }

    void changeOpensTheWriterOnlyOnOwnUnchargedOrders()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药")});
        writeOrder(51, 11, {}, 30);
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectOrder(51));
        // The writer's window must not open for a colleague's order, so besides the message the
        // list of open windows has to stay empty.
        list.XiuGai();
        QCOMPARE(boxes.lastText(), QStringLiteral("该医嘱是他人开具,你不能更改!\r\n\r\n医嘱者: 王医生"));
        QVERIFY(writers().isEmpty());

        QVERIFY(list.SelectOrder(50));
        // Charged after the list was loaded, so the refusal shows that the order is read again
        // when the change is requested.
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE WHERE YIZHUJILUSN = 50");
        list.XiuGai();
        QCOMPARE(boxes.lastText(), QStringLiteral("该医嘱已收费,不能更改!"));
        QVERIFY(writers().isEmpty());
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = FALSE WHERE YIZHUJILUSN = 50");
        list.XiuGai();
        QCOMPARE(writers().size(), 1);
        // A change opens the window for writing, while viewing further down opens it read-only.
        QVERIFY(!writers().first()->Frame_YiZhuShuXie1->IsBrowseMode());

        // viewing an order without lines opens it read-only
        cleanupWindows();
        QVERIFY(list.SelectOrder(51));
        // Order 51 belongs to the colleague, so it cannot be changed but can be viewed. The
        // earlier window was removed first, so the one found here is the viewer.
        list.ChaKan();
        QCOMPARE(writers().size(), 1);
        QVERIFY(writers().first()->Frame_YiZhuShuXie1->IsBrowseMode());
        QCOMPARE(writers().first()->Frame_YiZhuShuXie1->Model().Lines().size(), 0);
    }

    void deleteNeedsTheRightForWhoseOrderItIs()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药")});
        writeOrder(51, 11, {}, 30);
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectOrder(51));
        list.ShanChu();
        // The doctor holds 10920 but not 10930. The refusal comes before the remark is asked for,
        // so no input is recorded.
        QCOMPARE(boxes.lastText(), doctor.NoPermitWarning(10930));
        QVERIFY(boxes.inputs.isEmpty());

        QVERIFY(list.SelectOrder(50));
        // Cancelling the remark cancels the whole deletion: both orders remain. Leaving the remark
        // empty is something else, since the prompt calls it optional.
        boxes.queueInput(TzqkFunPack::mrCancel);
        list.ShanChu();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1"), 2);
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("输入删除备注信息(可选)"));

        // The charge is set after the list was loaded. Here the remark and the confirmation are
        // still asked for, and the refusal arrives afterwards as an error, with both orders kept.
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE WHERE YIZHUJILUSN = 50");
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("x")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.ShanChu();
        QCOMPARE(boxes.lastText(), QStringLiteral("当前门诊医嘱已经收费，不能删除。如果需要删除，请先退费后再删除!"));
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1"), 2);

        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = FALSE WHERE YIZHUJILUSN = 50");
        // The blanks around the remark are there to show that it is stored trimmed, as "开错了".
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  开错了 ")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        list.ShanChu();
        // The last box is the confirmation itself, so a successful deletion shows no further
        // message.
        QCOMPARE(boxes.boxes.at(boxes.count() - 1).text,
                 QStringLiteral("确认删除该门诊医嘱吗?\r\n\r\n医嘱时间: 2026-03-02 09:00\r\n\r\n临床诊断: 感冒"));
        // The deletion leaves a record with its remark in G_YIZHU_A1T2, while the list goes from 2
        // orders to 1.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1T2 WHERE CHEXIAOBEIZHUXINXI = '开错了'"), 1);
        QCOMPARE(list.RowCount(), 1);
    }

    void cloneCopiesUnderANewNumberAndOpensIt()
    {
        TMessageBoxRecorder boxes;
        // The order is the colleague's, so the check on the clone's writer can tell a new owner
        // from a copied one.
        writeOrder(50, 11, {line(1000, 4, "单药"), line(1001, 1, "草药")});
        // The drug goes from 15.5 to 20 after the order was written. The clone must take today's
        // price of 20 and not copy the 15.5 stored with the original line.
        dm->Execute("UPDATE G_3MMX SET DJ_SJ = 20 WHERE MLSN = 4");
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);
        list.KeLong(false);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(list.RowCount(), 2);
        // After cloning, the list has moved to the copy, so its new number can be read here and
        // must differ from 50.
        const qint64 sn = list.CurrentOrder();
        QVERIFY(sn != 50);
        QCOMPARE(scalar("SELECT YIZHUZHESN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N", {{"N", sn}}), 10);
        QCOMPARE(dm->Query("SELECT DANJIA_K2 FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :N AND MLSN = 4", {{"N", sn}})
                     .tvalue(0, "DANJIA_K2")
                     .asDecimal(),
                 Decimal::of("20"));
        // The clone opens at once for writing, because it belongs to the doctor and is not
        // charged.
        QCOMPARE(writers().size(), 1);
        QVERIFY(!writers().first()->Frame_YiZhuShuXie1->IsBrowseMode());

        // A user with no rights at all. The clone is refused and the table still holds the
        // original and the first clone, 2 orders.
        TmyUserSecurityData nurse;
        nurse.UserSN = 12;
        list.AttachToData(nurse, patient);
        list.KeLong(true);
        QCOMPARE(boxes.lastText(), nurse.NoPermitWarning(10900));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1"), 2);
    }

    void keepAsRecipeOrFavourite()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药"), line(1001, 1, "草药")});
        writeOrder(51, 10, {line(1002, 4, "单药")}, 30);
        TFrame_YiZhu list;
        list.AttachToData(doctor, patient);

        // no name: refused, nothing made
        QVERIFY(list.SelectOrder(50));
        // The query box has two fields, name and category, answered in that order. A name made of
        // blanks counts as no name, and the category alone is not enough.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("  "), QStringLiteral("补益")});
        list.ShouCangYanFang();
        QCOMPARE(boxes.queries.last().caption, QStringLiteral("输入验方名称和自动分类"));
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入验方的名称"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1"), 0);

        // The blanks around the name are stored trimmed, and the recipe belongs to user 10, who
        // keeps it.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral(" 当归方 "), QStringLiteral("补益")});
        list.ShouCangYanFang();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1 WHERE MINGCHENG = '当归方' AND DALEI = '补益'"
                        " AND USERSN = 10"),
                 1);
        // The order has a drug and a herb, but a recipe takes only the herb, so there is 1 line
        // and not 2.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 1);

        // an order without herbs leaves no empty recipe behind
        QVERIFY(list.SelectOrder(51));
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("空方"), QString()});
        list.ShouCangYanFang();
        QCOMPARE(boxes.lastText(), QStringLiteral("你选择的医嘱处方不包含草药方剂，无法复制为验方方剂!"));
        // Still 1, the recipe saved above: the refused one left no header behind.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1"), 1);

        boxes.queueInputQuery(TzqkFunPack::mrOk, {QString(), QString()});
        list.ShouCangZhengDan();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入收藏的整单医嘱名称"));
        // The whole-order favourite takes the same order 51 that was refused as a recipe, so it
        // does not depend on herbs.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("感冒西药"), QStringLiteral("呼吸")});
        list.ShouCangZhengDan();
        QCOMPARE(boxes.queries.last().caption, QStringLiteral("输入收藏的整单医嘱名称和大类分类"));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A4_B1 WHERE MINGCHENG = '感冒西药' AND DALEI = '呼吸'"), 1);
    }

    // ---- the print-and-charge panel

    void prescriptionPrintsAtOnceOrAsks_data()
    {
        // Kinds fall into three groups: single and grouped drugs together, herbs, and treatments.
        // One group, or no line at all, prints at once; two or more groups mean the doctor has to
        // choose. So "组药" with "单药" is direct, and "单药" with "草药" is not.
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("no lines") << QStringList{} << true;
        QTest::newRow("herbs only") << QStringList{"草药"} << true;
        QTest::newRow("treatments only") << QStringList{"诊疗"} << true;
        QTest::newRow("single drugs and groups") << QStringList{"组药", "单药"} << true;
        QTest::newRow("single drugs and herbs") << QStringList{"单药", "草药"} << false;
        QTest::newRow("groups and treatments") << QStringList{"组药", "诊疗"} << false;
        QTest::newRow("three kinds") << QStringList{"单药", "组药", "草药"} << false;
        QTest::newRow("all four") << QStringList{"单药", "组药", "草药", "诊疗"} << false;
    }
    void prescriptionPrintsAtOnceOrAsks()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, atOnce);
        QCOMPARE(TYiZhuDaYinGuiZe::ZhiJieDaYin(kinds), atOnce);
    }

    void panelShowsTheOrderAndPrintsOrPreviews()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药")});
        writeOrder(51, 11, {line(1001, 4, "单药")}, 30);
        TFrame_YiZhu list;
        // Shown first, because the buttons are clicked with the mouse and the menu is checked with
        // isVisible.
        showFrame(list);
        list.AttachToData(doctor, patient);
        QVERIFY(list.SelectOrder(50));
        list.DaYinJiShouFei(true);
        TFrame_YiZhuDaYinJiShouFei *panel = list.DaYinJiShouFeiFrame();
        QCOMPARE(panel->Label_YiZhuShiJian->text(), QStringLiteral("2026-03-02 09:00"));
        QCOMPARE(panel->Label_YiZhuZhe->text(), QStringLiteral("李医生"));
        // writeOrder stored the diagnosis with blanks around it, and the label shows it without
        // them.
        QCOMPARE(panel->Label_LinChuangZhenDuan->text(), QStringLiteral("感冒"));
        // one kind of line: printed at once, everything in it; preview only when asked
        QTest::mouseClick(panel->Button_DaYinChuFang, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(int(capture.outputs.last()), int(TfrxReport::Output::Print));
        QVERIFY(testsupport::pdfText(capture.printed.last()).contains(QStringLiteral("阿莫西林")));
        // Both buttons end up in capture; what tells them apart is the output kind, Print for the
        // first and Preview for the second.
        QTest::mouseClick(panel->Button_YuLanChuFang, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 2);
        QCOMPARE(int(capture.outputs.last()), int(TfrxReport::Output::Preview));
        QVERIFY(!PopupMenu(panel)->isVisible());
        QCOMPARE(boxes.count(), 0);
        // another order: the panel follows it
        QVERIFY(list.SelectOrder(51));
        // The panel stays open while the selection moves, so it must switch its order and captions
        // along with the list. Otherwise a later click would print the order selected before.
        QCOMPARE(panel->YiZhuJiLuSN(), 51);
        QCOMPARE(panel->Label_YiZhuShiJian->text(), QStringLiteral("2026-03-02 09:30"));
        QCOMPARE(panel->Label_YiZhuZhe->text(), QStringLiteral("王医生"));
        // "关闭" hides it
        list.DaYinJiShouFei(true);
        QTest::mouseClick(panel->Button_GuanBi, Qt::LeftButton);
        // isVisibleTo asks whether the panel itself is hidden, leaving aside the state of the
        // window around it.
        QVERIFY(!panel->isVisibleTo(&list));
    }

    void contentMenuPicksWhatPrints_data()
    {
        // "shown" lists the names that must be in the printed text and "left" those that must not.
        // Together they cover all three items of the order, so each choice is checked for what it
        // adds and for what it leaves out.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("left");
        // The captions are matched exactly, including the two blanks after "只打印".
        QTest::newRow("drugs") << "只打印  单项药和液体组" << false << QStringList{"阿莫西林"} << QStringList{"当归", "针灸治疗"};
        QTest::newRow("herbs") << "只打印  草药" << false << QStringList{"当归"} << QStringList{"阿莫西林", "针灸治疗"};
        QTest::newRow("all drugs") << "打印所有药品 (包括单项药,液体组,草药)" << true << QStringList{"阿莫西林", "当归"}
                                   << QStringList{"针灸治疗"};
        QTest::newRow("treatments") << "只打印  诊疗" << false << QStringList{"针灸治疗"} << QStringList{"阿莫西林", "当归"};
        QTest::newRow("everything") << "打印所有药品和诊疗(不含检查检验)" << true
                                    << QStringList{"阿莫西林", "当归", "针灸治疗"} << QStringList{};
    }
    void contentMenuPicksWhatPrints()
    {
        QFETCH(QString, item);
        QFETCH(bool, preview);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, left);
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药"), line(1001, 1, "草药"), line(1002, 5, "诊疗")});
        TFrame_YiZhu list;
        // The order holds a drug, a herb and a treatment, so the panel cannot print at once and
        // has to bring up its menu.
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(list);
        // mixed kinds: the doctor is asked what to print, nothing prints yet
        QTest::mouseClick(preview ? panel->Button_YuLanChuFang : panel->Button_DaYinChuFang, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 0);
        QMenu *menu = PopupMenu(panel);
        // The menu may appear only once the event loop runs, so the check is repeated for up to 30
        // seconds instead of being made once.
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 30000);
        const QList<QAction *> items = menu->actions();
        // A heading and five choices, one for each data row. The heading is disabled, so it cannot
        // be picked as a print content.
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.first()->text(), QStringLiteral("----选择处方的打印内容----"));
        QVERIFY(!items.first()->isEnabled());
        QAction *chosen = nullptr;
        for (QAction *a : items)
            if (a->text() == item)
                chosen = a;
        QVERIFY(chosen);
        // The popup is hidden first so that it does not hold on to the mouse, and the action is
        // then triggered directly, which runs the same handler as a click on it.
        menu->hide();
        chosen->trigger();
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(int(capture.outputs.last()), int(preview ? TfrxReport::Output::Preview : TfrxReport::Output::Print));
        // The content is checked in the text of the captured PDF, so it is what reached the paper
        // and not what the menu promised.
        const QString text = testsupport::pdfText(capture.printed.last());
        for (const QString &name : shown)
            QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" not in ") + text));
        for (const QString &name : left)
            QVERIFY2(!text.contains(name), qPrintable(name + QStringLiteral(" in ") + text));
        QCOMPARE(boxes.count(), 0);
    }

    void decoctionCardAsksForTheBags_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("bags");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the usual three") << int(TzqkFunPack::mrOk) << 3 << "";
        QTest::newRow("five") << int(TzqkFunPack::mrOk) << 5 << "";
        // The box is cancelled but still carries a valid 5, so a print here would mean that the
        // cancel button was ignored.
        QTest::newRow("cancelled") << int(TzqkFunPack::mrCancel) << 5 << "";
        QTest::newRow("none") << int(TzqkFunPack::mrOk) << 0 << "煎药卡的总药液袋数输入错误";
        QTest::newRow("minus") << int(TzqkFunPack::mrOk) << -2 << "煎药卡的总药液袋数输入错误";
    }
    void decoctionCardAsksForTheBags()
    {
        QFETCH(int, answer);
        QFETCH(int, bags);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        // a 7-packet herbal prescription beside a treatment of 3 days: the card shows the packets
        _YiZhuMingXiRec herb1 = line(1001, 1, "草药"), herb2 = line(1002, 1, "草药");
        // Both herb lines get 7 days while the treatment keeps the 3 from line(). The card must
        // say 7: not 3 from the treatment, and not 14 from adding up the two herbs.
        herb1.TIANSHU = herb2.TIANSHU = 7;
        writeOrder(50, 10, {herb1, herb2, line(1003, 1, "诊疗")});
        TFrame_YiZhu list;
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(list);
        boxes.queueInput(answer, TValue(bags));
        QTest::mouseClick(panel->Button_JianYaoKa, Qt::LeftButton);
        QCOMPARE(boxes.inputs.size(), 1);
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("输入煎药卡的总药液袋数"));
        QCOMPARE(int(boxes.inputs.last().type), int(eIT_Integer));
        // The box starts at 3 while the herbs run for 7 days, so the proposed number is not taken
        // from the packets.
        QCOMPARE(boxes.inputs.last().inivalue.asInteger(), 3);
        // Printing needs both OK and a number above zero. A cancelled box prints nothing and shows
        // nothing, while 0 and -2 print nothing and bring one refusal.
        const bool prints = answer == TzqkFunPack::mrOk && refusal.isEmpty();
        QCOMPARE(capture.printed.size(), prints ? 1 : 0);
        QCOMPARE(boxes.count(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty())
            QCOMPARE(boxes.lastText(), refusal);
        if (!prints)
            return;
        // With the variable set, a path for a copy is passed along. Its value is joined to the
        // file name as it stands, so a folder has to end with its separator. Without it the path
        // is empty.
        const QString keep = qEnvironmentVariable("CLINIC_KEEP_PDF");
        const QString text =
            testsupport::pdfText(capture.printed.last(), keep.isEmpty() ? QString() : keep + QStringLiteral("jianyaoka_list.pdf"));
        QVERIFY2(text.contains(QStringLiteral("中药煎药卡")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("煎药袋数:%1袋").arg(bags)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("剂数:7剂")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
    }

    // The panel's two designers open the prescription's and the decoction card's templates, and
    // the panel shows which order it is bound to.
    void panelCaptionsAndDesigners()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1001, 1, "草药")});
        TFrame_YiZhu list;
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(list);
        // The labels are gathered from the whole panel and searched by text, so the check does not
        // depend on object names or positions. The blanks inside "医  嘱  者:" are part of the
        // caption.
        QStringList captions;
        for (QLabel *l : panel->findChildren<QLabel *>())
            captions << l->text();
        for (const char *c : {"医嘱时间:", "医  嘱  者:", "医嘱诊断:"})
            QVERIFY2(captions.contains(QString::fromUtf8(c)), c);
        const struct {
            const char *button;
            const char *caption;
            const char *templateName;
        } designers[] = {{"Button_SheJiChuFang", "设计处方打印样式", "内置处方单"},
                         {"Button_SheJiJianYaoKa", "设计煎药卡模板", "内置中药煎药卡"}};
        for (const auto &d : designers) {
            auto *b = panel->findChild<QPushButton *>(QString::fromLatin1(d.button));
            QVERIFY(b);
            QCOMPARE(b->text(), QString::fromUtf8(d.caption));
            // Cleared for each button, so the count of 1 belongs to this click and the template
            // read below is the one it opened.
            capture.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(capture.designed, 1);
            // Opening a designer must not print anything on the side.
            QVERIFY(capture.printed.isEmpty());
            QVERIFY2(QString::fromUtf8(capture.templates.last()).contains(QString::fromUtf8(d.templateName)),
                     d.templateName);
        }
        QCOMPARE(boxes.count(), 0);
    }

    void orderInTheBacklogDoesNotPrint()
    {
        TMessageBoxRecorder boxes;
        writeOrder(50, 10, {line(1000, 4, "单药"), line(1001, 1, "草药")});
        TFrame_YiZhu list;
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(list);
        // pushed after the panel was opened: read again at the click
        dm->Execute("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = TRUE WHERE YIZHUJILUSN = 50");
        // The order mixes a drug and a herb, so the prescription buttons would normally bring up
        // the menu and the card would ask for its bags. With the order in the backlog, neither may
        // appear.
        for (QPushButton *b : {panel->Button_DaYinChuFang, panel->Button_YuLanChuFang, panel->Button_JianYaoKa}) {
            boxes.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            // Comparing the whole list of texts, not just the last one, shows that a click brings
            // exactly one message.
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("该医嘱已推送待办,期间不能打印!")});
            QVERIFY(boxes.inputs.isEmpty());
            QVERIFY(!PopupMenu(panel)->isVisible());
        }
        QCOMPARE(capture.printed.size(), 0);
    }

    void printPanelAndTheWorkbench()
    {
        writeOrder(50, 10, {line(1000, 4, "单药")});
        TFrame_YiZhu list;
        // This list is never shown on screen, which is why the panel's state is read with
        // isVisibleTo here and not with isVisible.
        list.AttachToData(doctor, patient);
        QVERIFY(!list.DaYinJiShouFeiFrame()->isVisibleTo(&list));
        list.DaYinJiShouFei(true);
        QVERIFY(list.DaYinJiShouFeiFrame()->isVisibleTo(&list));
        // the charging buttons work once charging has installed its launcher
        auto *shouFei = list.DaYinJiShouFeiFrame()->findChild<QPushButton *>(QStringLiteral("Button_ShouFeiChuKu"));
        QVERIFY(shouFei);
        // The button's state has to match whether a launcher is installed, so the check holds in a
        // program with charging and in one without it.
        QCOMPARE(shouFei->isEnabled(), bool(TFrame_YiZhu::ShouFeiLauncher()));
        // moving to another order hides it again
        list.ShuaXin();
        QVERIFY(!list.DaYinJiShouFeiFrame()->isVisibleTo(&list));
        // the AI questions are offered (what they send is tested with the assistant)
        QMenu *ai = nullptr;
        // The submenu is found by its caption and counts only while it is enabled; a disabled
        // entry leaves ai null and fails the check below.
        for (QAction *a : list.GuanHuMenu()->actions())
            if (a->text() == QStringLiteral("人工智能(AI)助手") && a->isEnabled())
                ai = a->menu();
        QVERIFY(ai);
        QCOMPARE(ai->actions().size(), 3);
    }
};

// Runs the slots above in an application of its own. The moc output is included after it because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestYiZhuLieBiao)
#include "tst_yizhu_liebiao.moc"
