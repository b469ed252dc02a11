// The registration desk as its user meets it: opened from the main window under its right,
// filled and saved, an old patient loaded through the patient chooser and changed, refusals
// shown at their fields.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UGuaHaoDengJiGuanLiFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"

#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>
#include <tuple>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Chinese text arrives the way an input method commits it
void typeChinese(QWidget *w, const QString &text)
{
    // sendEvent delivers the commit before it returns, so callers can check the field on the next
    // line. The text arrives in one piece, not as single key presses.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}
} // namespace

// Each test starts from a newly opened fixture and a signed-in main window, drives the desk's own
// widgets, then checks both the fields and the rows left in the database. Message boxes, the
// patient chooser and the printer are replaced by recorders or launchers, so their answers must be
// set up before the click that needs them. Patients are kept in G_JCXXB, pictures in G_JCXXB_A1,
// membership in G_JCXXB_A3 and tickets in G_GUAHAO_A1.
class TestGuaHaoWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Returns the first column of the first row as a number. No row and a NULL both give -999,
    // which differs from a count of 0 and from a stored -1, so a missing value cannot pass for
    // either.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Goes through the menu action as a user would, then takes the window from the main window.
    // The cast gives null when no desk is open, and callers keep the result in a QPointer, which
    // also turns null if the window is deleted.
    TGuaHaoDengJiGuanLiFrm *openDesk()
    {
        main->Action("Action_GuaHaoDengJi")->trigger();
        return qobject_cast<TGuaHaoDengJiGuanLiFrm *>(main->OpenWindow("Action_GuaHaoDengJi"));
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    // The fixture has to be open before the first dm call, and the fee item and doctor rows are in
    // place before the main window is built.
    void init()
    {
        openApp();
        // The security data outlives a single test. Without this reset, the rights control and
        // print settings changed by one test would carry over into the next.
        UserSecurityData() = TmyUserSecurityData();
        // Fee item 501 costs 5.5 and is linked to user 1 as his registration fee just below. That
        // link is what lets a test choose the doctor and expect "(5.50) 普通门诊".
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, DW, DJ_SJ, ISLOCKED, KCSL) "
                    "VALUES (501, '挂号', -1, '普通门诊', '次', 5.5, FALSE, 0)");
        dm->Execute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE, GUAHAOFEISN = 501 WHERE USERSN = 1");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    // The launcher goes first because the tests install lambdas that refer to their own local
    // variables, which are gone by now. Then the main window is destroyed and pending deleteLater
    // calls are carried out, so that no window outlives the application state closed last.
    void cleanup()
    {
        TMyDataModule::DialogLaunchers().bingRen = nullptr;
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // Rights control is switched on and the list holds just the desk's right, marked as not
    // granted. Triggering the action must leave no window behind and must name the refused right
    // in the message.
    void refusedWithoutTheRight()
    {
        TMessageBoxRecorder boxes;
        UserSecurityData().XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        UserSecurityData().ClearRightList();
        UserSecurityData().AppendRightItem(10810, {10810, QStringLiteral("挂号登记"), false});
        main->Action("Action_GuaHaoDengJi")->trigger();
        QVERIFY(!main->OpenWindow("Action_GuaHaoDengJi"));
        QVERIFY(boxes.lastText().contains(QStringLiteral("挂号登记")));
    }

    // Follows one registration from typing to the printed ticket: derived fields, the save with
    // its ticket, two print attempts, and the emptied form afterwards.
    void newPatientWithTicket()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("个人信息登记及挂号"));
        // The search code is built from the initials of the name's pinyin: 孙八 is Sun Ba, so SB.
        typeChinese(w->Edit_XingMing, QStringLiteral("孙八"));
        QCOMPARE(w->Edit_JianSuoMa->text(), QStringLiteral("SB"));
        // Birth date and sex both come from the identity number. Digits 7 to 14 are 19900101, and
        // the 17th digit is 1, an odd number, which means male.
        QTest::keyClicks(w->Edit_ShenFenZheng, QStringLiteral("110105199001010010"));
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19900101"));
        QCOMPARE(w->ComboBox_XingBie->currentText(), QStringLiteral("男"));
        // A weight of 300 is not kept as typed: the save still succeeds, and the record is
        // expected to hold -1.
        QTest::keyClicks(w->Edit_TiZhong, QStringLiteral("300"));
        w->Switch_TongBuGuaHao->setChecked(true);
        w->ComboBox_MuBiao->setCurrentIndex(1); // the doctor: his fee item follows
        QCOMPARE(w->ComboBox_FeiXiang->currentText(), QStringLiteral("(5.50) 普通门诊"));
        // The answer is queued before the click because the save asks its question while the click
        // is still being handled. Queued afterwards, it would come too late.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const qint64 id = scalar("SELECT AAC001 FROM G_JCXXB WHERE AAC003 = '孙八'");
        QVERIFY(id > 0);
        // The -1 is a value really stored, since a NULL or a missing row would come back as -999.
        QCOMPARE(scalar("SELECT CAST(TIZHONG AS INTEGER) FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}), -1);
        // After a save with a ticket, m_dayinTag holds that ticket's number. The print button
        // works from it even though the form has already been emptied, and the query below ties
        // the ticket to the new patient.
        QVERIFY(w->m_dayinTag > 0);
        QCOMPARE(scalar("SELECT BINGRENSN FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", w->m_dayinTag}}), id);
        // the ticket prints; a print that was not sent is not counted
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        // With both preview and printer choice off, the print goes straight to the capture and no
        // dialog waits for a user.
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        TFRDataModule reports; // the program makes it at start
        testsupport::PrintCapture capture;
        // The capture still records the job but reports it as not delivered. So two jobs are
        // captured in the end, while DAYINCISHU goes from 0 to just 1.
        capture.delivers = false;
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(scalar("SELECT DAYINCISHU FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", w->m_dayinTag}}), 0);
        capture.delivers = true;
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 2);
        QCOMPARE(scalar("SELECT DAYINCISHU FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", w->m_dayinTag}}), 1);
        // back in new mode and empty; the switch keeps its state
        QVERIFY(w->Edit_XingMing->text().isEmpty());
        QCOMPARE(w->m_bingrenTag, -1);
        QVERIFY(w->Switch_TongBuGuaHao->isChecked());
        // a second save with an empty name is refused at the name
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("至少需要输入人员的姓名、性别才能建立新档案!"));
        // The one row is 孙八 from the first save; the refused save added nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), 1);
    }

    // Works through the refusals in the order a user could meet them: printing with no ticket,
    // saving without a fee item, and saying no to the confirmation.
    void refusalsAtTheirFields()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        // Nothing has been saved in this window yet, so there is no ticket number to print.
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("最近病人登记没有同步进行挂号,没有可打印的挂号单"));
        typeChinese(w->Edit_XingMing, QStringLiteral("周九"));
        w->ComboBox_XingBie->setCurrentIndex(1);
        // Name and sex are filled in by now, so the missing fee item is the one thing left to
        // refuse.
        w->Switch_TongBuGuaHao->setChecked(true);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("你选择同步挂号,必须要选择挂号收费项目!"));
        // a department resets the fee item to "(无)"
        w->ComboBox_MuBiao->setCurrentIndex(1);
        QVERIFY(w->ComboBox_FeiXiang->currentIndex() > 0);
        // Choosing the doctor set a fee item, and going back to the first target must clear it
        // again. Otherwise the ticket could be saved with a fee that belongs to the earlier
        // choice.
        w->ComboBox_MuBiao->setCurrentIndex(0);
        QCOMPARE(w->ComboBox_FeiXiang->currentIndex(), 0);
        // declining the confirmation stores nothing and keeps what was typed
        w->Switch_TongBuGuaHao->setChecked(false);
        // With the ticket switch off, the fee item is no longer required, so the save gets as far
        // as the confirmation, which is answered with no.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), 0);
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("周九"));
    }

    // A birth date the desk cannot use is refused at its field before anything is asked or
    // stored, and what was typed stays; a usable one is stored.
    void birthDateRefusedAtItsField_data()
    {
        // The sign picks how the date is made: above 0 adds that many days to today, 0 uses the
        // typed text, and below 0 types today itself. The -1 in the last row is therefore a marker
        // and does not mean yesterday.
        QTest::addColumn<int>("daysFromToday"); // the date typed, from the server's today
        QTest::addColumn<QString>("typed");      // typed as is when daysFromToday is 0
        QTest::addColumn<QString>("refusal");
        QTest::newRow("tomorrow") << 1 << "" << "出生日期不能晚于今天";
        QTest::newRow("far ahead") << 0 << "20301231" << "出生日期不能晚于今天";
        // Eight digits, but month 13 and day 41 do not exist, so this row gets the format message
        // and not the one about future dates.
        QTest::newRow("no date") << 0 << "19901341" << "出生日期错误，请按年月日输入8位数字，例如19800506";
        // Today is the latest date accepted. An empty refusal tells the test to expect a
        // successful save.
        QTest::newRow("today") << -1 << "" << "";
    }
    void birthDateRefusedAtItsField()
    {
        QFETCH(int, daysFromToday);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        typeChinese(w->Edit_XingMing, QStringLiteral("赵六"));
        w->ComboBox_XingBie->setCurrentIndex(1);
        // Today is read from the database server, so the limit is tested against the server's date
        // even when this computer's clock differs.
        const QDate today = dm->DBExecProc_GetDBServerDateTime().date();
        if (daysFromToday > 0)
            typed = today.addDays(daysFromToday).toString(QStringLiteral("yyyyMMdd"));
        else if (daysFromToday < 0)
            typed = today.toString(QStringLiteral("yyyyMMdd"));
        w->Edit_ChuShengRiQi->setText(typed);
        // A yes is queued for the refused rows too. If the date check failed to stop the save, the
        // patient would be stored and the count of 0 below would catch it.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes.lastBalloon(), refusal);
            // Checks that the balloon points at the birth date box itself, not just that its text
            // is right. The cast gives both sides of QCOMPARE the same type.
            QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(w->Edit_ChuShengRiQi));
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), 0);
            QCOMPARE(w->Edit_ChuShengRiQi->text(), typed);
            QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("赵六"));
            // Rows with a refusal end here; the checks below belong to the row that is saved.
            return;
        }
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Comparing only the date part keeps a time of day in CSRQ from mattering.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE CAST(CSRQ AS DATE) = CURRENT_DATE"), 1);
    }

    // A name pasted longer than the box takes is cut to it, and the desk says so at the field.
    void longNamePasteIsSaid()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        // All 300 characters arrive in one commit, so the box has to cut the text itself: 50 stay
        // and 250 are dropped.
        typeChinese(w->Edit_XingMing, QString(300, QChar(0x5F20)));
        QCOMPARE(w->Edit_XingMing->text().size(), 50);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("最多只能输入50个字，多出的部分没有录入"));
    }

    // A picture taken in or deleted at the desk stays in the window until the save. The test reads
    // the stored picture before and after each save to show this for both directions.
    void photoTakesEffectOnSave()
    {
        TMessageBoxRecorder boxes;
        TPatientData pd;
        pd.aac003 = TValue(QStringLiteral("郑十一"));
        pd.xb = TValue(QStringLiteral("男"));
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, UserSecurityData(), Right::Registration);
        QTemporaryDir dir;
        // a PNG picture named .jpg is taken (content decides); a BMP named .png is refused
        QImage picture(40, 50, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString png = dir.filePath(QStringLiteral("photo.jpg"));
        const QString bmp = dir.filePath(QStringLiteral("photo.png"));
        // The format is given explicitly because save would otherwise go by the file suffix, and
        // the point here is that suffix and content disagree.
        QVERIFY(picture.save(png, "PNG"));
        QVERIFY(picture.save(bmp, "BMP"));
        // Stands in for the patient chooser: it hands back the patient's number in val1 and
        // returns 1 for a choice made. It refers to the local id, so it must not be called after
        // this test ends.
        TMyDataModule::DialogLaunchers().bingRen = [&](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            ps.val1 = TValue(id);
            return 1;
        };
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        QTest::mouseClick(w->Button_DiaoDang, Qt::LeftButton);
        QVERIFY(!w->DaoRuTouXiang(bmp));
        QCOMPARE(boxes.lastText(), QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!"));
        // A refused picture leaves the tag at 0, while an accepted one sets it to 1.
        QCOMPARE(w->m_touxiangTag, 0);
        QVERIFY(w->DaoRuTouXiang(png));
        QCOMPARE(w->m_touxiangTag, 1);
        QByteArray stored;
        dm->RenYuan_TouXiangDuQu(UserSecurityData(), id, stored);
        QVERIFY(stored.isEmpty()); // nothing before the save
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QVERIFY(dm->RenYuan_TouXiangDuQu(UserSecurityData(), id, stored));
        // FF D8 FF are the opening bytes of a JPEG. The file taken in was a PNG, so the picture
        // was converted on its way to the database. The length is passed so that exactly three
        // bytes are compared.
        QVERIFY(stored.startsWith(QByteArray("\xFF\xD8\xFF", 3))); // stored as JPEG
        // deleting the photo of a loaded patient takes effect only with the save
        QTest::mouseClick(w->Button_DiaoDang, Qt::LeftButton);
        QVERIFY(!w->m_touxiang.isNull());
        w->ShanChuTouXiang();
        QVERIFY(dm->RenYuan_TouXiangDuQu(UserSecurityData(), id, stored));
        QVERIFY(!stored.isEmpty());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        // Deleting the photo empties the picture column and leaves the patient's row in place.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A1 WHERE AAC001 = :A AND TOUXIANG IS NULL", {{"A", id}}), 1);
    }

    // Three presets cover the cases: the user's own private one, another user's shared one, and
    // another user's private one. The first two must be offered and the third must not.
    void addressPresets()
    {
        TMessageBoxRecorder boxes;
        for (const auto &[user, shared, text] : {std::tuple{1, false, "长沙市岳麓区麓山路1号"},
                                                  std::tuple{9, true, "长沙市芙蓉区五一大道"},
                                                  std::tuple{9, false, "别人的私有地址"}})
            dm->Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A1 (USERSN, GONGXIANG, DALEI, DINGZHIKEMU, NEIRONG, "
                                       "R_GUID, R_LASTMODIFYTIME) VALUES (:U, :G, '长沙', '人员地址', :T, "
                                       "FUN_GENUUID_D(), FUN_NOW())"),
                        {{"U", user}, {"G", shared}, {"T", QString::fromUtf8(text)}});
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        QMenu *menu = w->DiZhiYuSheCaiDan(w->Edit_TongXunDiZhi);
        QStringList leaves;
        QAction *pick = nullptr;
        // findChildren also searches the submenus, so the presets are found at whatever depth they
        // sit. Submenu titles, separators and disabled entries are skipped because none of them
        // can be picked.
        for (QAction *a : menu->findChildren<QAction *>()) {
            if (a->menu() || a->text().isEmpty() || !a->isEnabled())
                continue;
            leaves << a->text();
            if (a->text() == QStringLiteral("长沙市芙蓉区五一大道"))
                pick = a;
        }
        QVERIFY(leaves.contains(QStringLiteral("长沙市岳麓区麓山路1号")));
        QVERIFY(!leaves.contains(QStringLiteral("别人的私有地址")));
        QVERIFY(pick);
        pick->trigger();
        QCOMPARE(w->Edit_TongXunDiZhi->text(), QStringLiteral("长沙市芙蓉区五一大道"));
        // The menu was made for the contact address, so picking from it must leave the other
        // address box alone.
        QVERIFY(w->Edit_HuJiDiZhi->text().isEmpty());
    }

    // Loads a stored patient, changes the phone and membership, empties the birth date, and checks
    // that the save updates that patient without booking a ticket.
    void oldPatientLoadedChangedAndSaved()
    {
        TMessageBoxRecorder boxes;
        TPatientData pd;
        pd.aac003 = TValue(QStringLiteral("吴十"));
        pd.xb = TValue(QStringLiteral("女"));
        pd.csrq = TValue(QDateTime(QDate(1975, 3, 4), QTime(0, 0)));
        pd.TiZhong = TValue(55.0);
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, UserSecurityData(), Right::Registration);
        QVERIFY(id > 0);
        // Starts as true so that the later check for false also proves the chooser was called and
        // that the desk passed false in val2.
        bool sealedOffered = true;
        TMyDataModule::DialogLaunchers().bingRen = [&](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            sealedOffered = ps.val2.asBoolean();
            ps.val1 = TValue(id);
            return 1;
        };
        QPointer<TGuaHaoDengJiGuanLiFrm> w = openDesk();
        QTest::mouseClick(w->Button_DiaoDang, Qt::LeftButton);
        QVERIFY(!sealedOffered);
        QCOMPARE(w->m_bingrenTag, id);
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("吴十"));
        QCOMPARE(w->ComboBox_XingBie->currentText(), QStringLiteral("女"));
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19750304"));
        QCOMPARE(w->Edit_TiZhong->text(), QStringLiteral("55.00"));
        // the birth date emptied: the stored one stays
        w->Edit_ChuShengRiQi->clear();
        w->Edit_LianXiDianHua->setText(QStringLiteral("13800138000"));
        // The level is looked up by its stored code 02, so the test does not depend on the order
        // or wording of the list.
        w->ComboBox_HuiYuan->setCurrentIndex(w->ComboBox_HuiYuan->findData(QStringLiteral("02")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const TPatientData after = dm->RenYuan_DuQuDangAn(id, UserSecurityData());
        QCOMPARE(after.lxdh.asString(), QStringLiteral("13800138000"));
        // An emptied birth date box means no change, so the date from 1975 is still there after
        // the save.
        QCOMPARE(after.csrq.asDateTime().date(), QDate(1975, 3, 4));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A3 WHERE AAC001 = :A AND HUIYUANLEIXINGHAO = '02' "
                        "AND HUIYUANZHUANGTAI", {{"A", id}}),
                 1);
        QCOMPARE(w->m_bingrenTag, -1);
        // The ticket switch was not touched in this window, so the save books nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1"), 0);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGuaHaoWindow)
#include "tst_guahao_window.moc"
