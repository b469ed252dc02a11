// The two report-form windows as staff use them: a new report from the patient picker, the
// checks in their order, saving (twice, by another operator, after a change elsewhere), the
// list and its range, opening, deleting, the local filter, the catalogue pick of a drug line,
// the picture file and the print.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "registers/UBaoGaoBiaoDanLie.h"
#include "registers/UChuanRanBingBaoGaoKaFrm.h"
#include "registers/UYaoPinBuLiangFanYingJiShiJianBaoGaoFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DatabaseClock.h"
#include "tests/support/PrintCapture.h"
#include "data/UMainDataModule_Records_GongWeiBaoGao.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Action names double as window names: open() triggers the action and then asks the main window
// for the window under the same string.
const char *const kCard = "Action_ChuanRanBingBaoGaoKa";
const char *const kReaction = "Action_YaoPinBuLiangFanYingJiShiJianBaoGao";
} // namespace

// The tests drive the real forms through the main window and check both what the form shows and
// what its table holds. init builds a signed-in main window with two patients and replaces the two
// picker dialogs by lambdas, so a test chooses the picker's answer by setting pickedPatient or
// pickedItem before it clicks. Message boxes go to a TMessageBoxRecorder that each test creates
// before it clicks a button that may show one.
class TestBaoGaoWindows : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // Archive keys of the two patients, set anew by init before each test; a key from an earlier
    // test must not be kept.
    qint64 zhang = -1, li = -1;
    qint64 pickedPatient = -1; // what the patient picker answers; -1: cancelled
    qint64 pickedItem = -1;    // what the catalogue picker answers
    int patientPicks = 0;

    // Triggers the menu action and then looks the window up under the same name. qobject_cast
    // gives null when the window is of another class, so W has to match the action.
    template <class W>
    W *open(const char *action)
    {
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    // Reads the first column of the first row as a number. No row and NULL both give -999, which
    // cannot be mistaken for a count of 0 or for the key -1 of an unsaved report.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Table and column are pasted into the SQL because identifiers cannot be bound as parameters;
    // the key is bound. A NULL comes back as an invalid QVariant, while an absent row gives the
    // valid text "<no row>". A check with !isValid() therefore proves that the row exists and that
    // its column is NULL.
    QVariant field(const QString &table, qint64 key, const QString &column)
    {
        const fb::DataSet ds = dm->Query(QStringLiteral("SELECT %1 FROM %2 WHERE LIUSHUISN = :K").arg(column, table), {{"K", key}});
        return ds.rowCount() ? ds.value(0, 0) : QVariant(QStringLiteral("<no row>"));
    }
    static QLineEdit *edit(TBaoGaoBiaoDanFrm *w, const char *name)
    {
        auto *e = w->Kong<QLineEdit>(QLatin1String(name));
        // QVERIFY2 contains a plain return, which does not compile in a function that returns a
        // value. Inside the lambda it records the failure and leaves the lambda alone, so the
        // helper itself runs on.
        [&] { QVERIFY2(e, name); }();
        return e;
    }
    static void type(TBaoGaoBiaoDanFrm *w, const char *name, const QString &text)
    {
        QLineEdit *e = edit(w, name);
        // The old content goes first, because key clicks insert into what is there. An empty text
        // thus simply empties a prefilled field, which the check tables use for their blank
        // columns.
        e->clear();
        // typed key by key where the keyboard can (digits go through the edit's rules)
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        // Key clicks pass the edit's validator and length limit as a user's typing would. Chinese
        // text cannot be sent that way and is set directly, which a validator does not filter.
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->setText(text);
    }
    // Adds an archive through the data module and returns its key. The two patients differ in
    // name, sex and weight; the other values are shared, so tests tell them apart by name or key.
    qint64 addPatient(const QString &name, const QString &sex, double weight)
    {
        TPatientData pd;
        pd.aac003 = name;
        pd.xb = sex;
        pd.aac002 = QStringLiteral("430102198005061234");
        pd.csrq = QDateTime(QDate(1980, 5, 6), QTime(0, 0));
        pd.lxdh = QStringLiteral("13912345678");
        pd.WorkPlace = QStringLiteral("长沙市第一中学");
        pd.ContactPerson = QStringLiteral("张父");
        // The blanks around the value are deliberate: the reaction report is expected to show it
        // trimmed.
        pd.MinZu = QStringLiteral(" 汉族 ");
        // A weight of 0 leaves the field unset, so the archive has no weight at all; the reaction
        // report then has to show "0.00".
        if (weight > 0)
            pd.TiZhong = weight;
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, UserSecurityData(), Right::Registration);
        [&] { QVERIFY(id > 0); }();
        return id;
    }
    // A card ready to save for the picked patient.
    TChuanRanBingBaoGaoKaFrm *newCard(qint64 patient)
    {
        // The order matters. The picker lambda reads pickedPatient during the click, so it is set
        // first. Picking starts a blank report and wipes earlier input, so the dates are typed
        // afterwards. The fill date is left as the form prefilled it.
        auto *w = open<TChuanRanBingBaoGaoKaFrm>(kCard);
        pickedPatient = patient;
        w->Button_XuanBingRen->click();
        type(w, "Edit_FaBingRiQi", "20260101");
        type(w, "Edit_ZhenDuanRiQi", "20260102");
        return w;
    }
    // Takes the common base class, so it serves both forms. It returns the key the form holds
    // after saving; on a first save that key replaces the -1 of a new report, on a later one it
    // has to stay the same.
    qint64 saveCard(TBaoGaoBiaoDanFrm *w, TMessageBoxRecorder &boxes)
    {
        w->Button_Save->click();
        [&] { QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!")); }();
        return w->ZhuangTai().liushuisn;
    }
    // Both ends of the range count: with the same day as start and end, reports of that day are
    // listed.
    void listToday(TBaoGaoBiaoDanFrm *w)
    {
        w->DateEdit_Dt1->setDate(QDate::currentDate());
        w->DateEdit_Dt2->setDate(QDate::currentDate());
        w->Button_ChaXun->click();
    }
    // Counts the rows of the proxy, that is what remains after the local filter, and not all rows
    // the query brought.
    int visibleRows(TBaoGaoBiaoDanFrm *w) { return w->StringGrid_ChaXun.proxy->rowCount(); }

private slots:
    // The card's fill date comes from the database server's clock, and a card filled on the
    // server's today is accepted.
    void theFillDateIsTheServersToday()
    {
        TMessageBoxRecorder boxes;
        // A date in 2031 tells the two clocks apart: if the form took the workstation's date, the
        // comparison with 20310709 below would fail.
        dm->FDConnection_MainFireBird().executeImmediate(
            "CREATE OR ALTER PROCEDURE PROCE03 RETURNS (DBDATETIME TIMESTAMP) AS BEGIN "
            "DBDATETIME = TIMESTAMP '2031-07-09 10:20:00'; END");
        // statements prepared before the change keep the old procedure: connect anew
        dm->Disconnect();
        dm->Connect(db->params());
        TChuanRanBingBaoGaoKaFrm *w = newCard(zhang);
        QCOMPARE(edit(w, "Edit_TIANKARIQI")->text(), QStringLiteral("20310709"));
        // The save shows that the date check also goes by the server: measured against a
        // workstation clock still before 2031, this fill date would lie in the future.
        QVERIFY(saveCard(w, boxes) > 0);
        w->close();
    }

    // QtTest calls this once before the first test, wherever it is declared. init and cleanup run
    // around every test and also around every row of a data table.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // openApp comes first because the statements below need the data module. The user record
        // is then reset, so that nothing from the previous test remains when the main window signs
        // in. Several tests expect table counts of 0 or 1 and so depend on starting without
        // reports.
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        dm->Execute("UPDATE G_AC01 SET JIGOUMINGCHENG = '仁和诊所'");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        // Set after the reset above, which would blank them. The two numbers differ so that the
        // tests can tell the unit's phone from the operator's own in the reaction report.
        UserSecurityData().XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA = QStringLiteral("0731-8888888");
        UserSecurityData().UserTelNo = QStringLiteral("13800000001");
        zhang = addPatient(QStringLiteral("张三"), QStringLiteral("男"), 0);
        li = addPatient(QStringLiteral("李四"), QStringLiteral("女"), 55.5);
        patientPicks = 0;
        // Stands in for the patient dialog. Returning 1 means picked, with the key in val1 and the
        // name in val2; returning 0 means cancelled. The lambda holds this, and init installs it
        // again for every test.
        TMyDataModule::DialogLaunchers().bingRen = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) -> int {
            ++patientPicks;
            // val2 carries a flag on the way in and the name on the way out. The form has to pass
            // it explicitly as false; if it is empty or true the pick counts as cancelled, and the
            // tests that need a patient fail.
            if (ps.val2.isEmpty() || ps.val2.asBoolean()) // sealed archives are never offered
                return 0;
            if (pickedPatient < 0)
                return 0;
            ps.val1 = pickedPatient;
            // Any key other than zhang's gets the second name, also the key 9999 that stands for a
            // vanished archive.
            ps.val2 = pickedPatient == zhang ? QStringLiteral("张三") : QStringLiteral("李四");
            return 1;
        };
        // The catalogue picker works the same way, but hands back just the key; the form has to
        // read the item's texts from the catalogue itself.
        TMyDataModule::DialogLaunchers().sanDaMuLu = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) -> int {
            if (pickedItem < 0 || ps.val2.asBoolean()) // withdrawn items are never offered
                return 0;
            ps.val1 = pickedItem;
            return 1;
        };
    }
    void cleanup()
    {
        // The order is needed: the windows go first, then the objects waiting on deleteLater,
        // since no event loop runs here to delete them, and the application's data module last, so
        // that no window outlives it.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void cardNewReportFromThePicker()
    {
        TMessageBoxRecorder boxes;
        QPointer<TChuanRanBingBaoGaoKaFrm> w = open<TChuanRanBingBaoGaoKaFrm>(kCard);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("传染病报告卡管护"));
        // cancelled in the picker: the form stays as it was
        type(w, "Edit_BEIZHUXINXI", "未完成");
        pickedPatient = -1;
        // A cancelled pick still counts in patientPicks, which proves that the dialog was asked.
        // The note typed before must survive, and the patient key stays at -1.
        w->Button_XuanBingRen->click();
        QCOMPARE(patientPicks, 1);
        QCOMPARE(edit(w, "Edit_BEIZHUXINXI")->text(), QStringLiteral("未完成"));
        QCOMPARE(w->ZhuangTai().bingren, -1);

        pickedPatient = zhang;
        // A successful pick starts a new report: the note is wiped, the key is -1 for not yet
        // stored, and the signed-in operator becomes the author. The fields below are filled from
        // the archive, the operator and the unit's data.
        w->Button_XuanBingRen->click();
        QCOMPARE(w->ZhuangTai().bingren, zhang);
        QCOMPARE(w->ZhuangTai().liushuisn, -1);
        QCOMPARE(w->ZhuangTai().zuozhe, UserSecurityData().UserSN);
        QCOMPARE(edit(w, "Edit_BEIZHUXINXI")->text(), QString());
        QCOMPARE(edit(w, "Edit_BR_XingMing")->text(), QStringLiteral("张三"));
        QCOMPARE(edit(w, "Edit_BR_XingMing_JiaZhang")->text(), QStringLiteral("张父"));
        QCOMPARE(edit(w, "Edit_BR_ShenFenZhengHao")->text(), QStringLiteral("430102198005061234"));
        QCOMPARE(edit(w, "Edit_BR_ChuShengRiQi")->text(), QStringLiteral("1980-05-06"));
        QCOMPARE(edit(w, "Edit_BR_GongZuoDanWei")->text(), QStringLiteral("长沙市第一中学"));
        QCOMPARE(edit(w, "Edit_BR_LianXiDianHua")->text(), QStringLiteral("13912345678"));
        QVERIFY(w->Kong<QRadioButton>("RadioButton_BR_XingBie_Nan")->isChecked());
        QCOMPARE(edit(w, "Edit_TIANKARIQI")->text(), QDate::currentDate().toString("yyyyMMdd"));
        QCOMPARE(edit(w, "Edit_TianKaYiSheng")->text(), UserSecurityData().UserName);
        QCOMPARE(edit(w, "Edit_BAOGAODANWEI")->text(), QStringLiteral("仁和诊所"));
        QCOMPARE(edit(w, "Edit_DanWeiLianXiDianHua")->text(), QStringLiteral("0731-8888888"));
        QVERIFY(w->Kong<QRadioButton>("RadioButton_TianKaLeiBie_ChuCiBaoGao")->isChecked());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK"), 0); // nothing stored before saving
        QCOMPARE(boxes.count(), 0);
    }

    // The checks in their order; with several faults only the first text shows.
    void cardChecks_data()
    {
        QTest::addColumn<bool>("patient");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("onset");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("refusal");
        // A valid date for the columns that are not under test, so that a row fails for the fault
        // it names.
        const QString ok = QStringLiteral("20260105");
        // The rows follow the order of the checks: patient, onset, diagnosis, fill date. Where
        // several values are faulty, the expected text belongs to the earliest. With all three
        // dates blank, for example, the onset text is expected and the other two stay unmentioned.
        QTest::newRow("no patient") << false << "" << "" << "" << "" << TChuanRanBingBaoGaoKaFrm::BingRenText;
        QTest::newRow("name erased") << true << "" << ok << ok << ok << TChuanRanBingBaoGaoKaFrm::BingRenText;
        QTest::newRow("name blanks") << true << "   " << ok << ok << ok << TChuanRanBingBaoGaoKaFrm::BingRenText;
        QTest::newRow("all three dates missing") << true << "张三" << "" << "" << "" << TChuanRanBingBaoGaoKaFrm::FaBingRiQiText;
        // Eight digits are not enough: 30 February has the right shape but is no calendar day. The
        // rows below add a year before 1900 and a date one digit short.
        QTest::newRow("onset 30 February") << true << "张三" << "20260230" << ok << ok << TChuanRanBingBaoGaoKaFrm::FaBingRiQiText;
        QTest::newRow("diagnosis and filled missing") << true << "张三" << ok << "" << "" << TChuanRanBingBaoGaoKaFrm::ZhenDuanRiQiText;
        QTest::newRow("diagnosis 1899") << true << "张三" << ok << "18991231" << ok << TChuanRanBingBaoGaoKaFrm::ZhenDuanRiQiText;
        QTest::newRow("filled seven digits") << true << "张三" << ok << ok << "2026010" << TChuanRanBingBaoGaoKaFrm::TianKaRiQiText;
        // In this row the refusal column holds the success text, and cardChecks uses exactly that
        // to expect one stored card instead of none.
        QTest::newRow("all fine") << true << "张三" << ok << ok << ok << "操作成功!";
    }
    void cardChecks()
    {
        QFETCH(bool, patient);
        QFETCH(QString, name);
        QFETCH(QString, onset);
        QFETCH(QString, diagnosis);
        QFETCH(QString, filled);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        auto *w = open<TChuanRanBingBaoGaoKaFrm>(kCard);
        if (patient) {
            pickedPatient = zhang;
            w->Button_XuanBingRen->click();
        }
        // Typed after the pick, because the pick prefills the name and the fill date; the values
        // of the row must have the last word.
        type(w, "Edit_BR_XingMing", name);
        type(w, "Edit_FaBingRiQi", onset);
        type(w, "Edit_ZhenDuanRiQi", diagnosis);
        type(w, "Edit_TIANKARIQI", filled);
        w->Button_Save->click();
        // Compares the whole list of boxes, so a second message after the first refusal would also
        // fail the test.
        QCOMPARE(boxes.texts(), QStringList{refusal});
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK"), refusal == QStringLiteral("操作成功!") ? 1 : 0);
        QCOMPARE(edit(w, "Edit_FaBingRiQi")->text(), onset); // the input stays
    }

    void reactionChecks_data()
    {
        QTest::addColumn<bool>("patient");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("refusal");
        const QString ok = QStringLiteral("20260105");
        QTest::newRow("no patient") << false << "" << "" << TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::BingRenText;
        // "<prefilled>" tells reactionChecks to leave the report date as the form set it. Both
        // dates are valid here, so the refusal can come from the patient alone.
        QTest::newRow("archive gone") << true << "20260105" << "<prefilled>" << TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::BingRenText;
        QTest::newRow("both dates missing") << true << "" << "" << TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::FaShengShiJianText;
        // The fifth character is the letter O and not a zero; the text has the length of a date
        // but is not one.
        QTest::newRow("event letters") << true << "2026O105" << ok << TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::FaShengShiJianText;
        QTest::newRow("report 2101") << true << ok << "21010101" << TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::BaoGaoRiQiText;
        QTest::newRow("prefilled report date") << true << ok << "<prefilled>" << "操作成功!";
    }
    void reactionChecks()
    {
        QFETCH(bool, patient);
        QFETCH(QString, event);
        QFETCH(QString, reported);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        auto *w = open<TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm>(kReaction);
        if (patient) {
            // the archive row of the picked patient may be gone meanwhile: then no patient
            pickedPatient = QByteArray(QTest::currentDataTag()) == "archive gone" ? 9999 : li;
            w->Button_XuanBingRen->click();
            // When the archive row is gone the form ends with patient key 0, unlike the -1 of a
            // card for which nobody was picked. Saving has to refuse it with the same text as for
            // no patient.
            QCOMPARE(w->ZhuangTai().bingren, pickedPatient == li ? li : 0);
        }
        edit(w, "Edit_FaShengShiJian")->setValidator(nullptr); // so that letters reach the check
        type(w, "Edit_FaShengShiJian", event);
        if (reported != QLatin1String("<prefilled>"))
            type(w, "Edit_BaoGaoRiQi", reported);
        w->Button_Save->click();
        QCOMPARE(boxes.texts(), QStringList{refusal});
    }

    void cardSavedTwiceKeepsKeyAndGuidAndReopensItsBoxes()
    {
        TMessageBoxRecorder boxes;
        QPointer<TChuanRanBingBaoGaoKaFrm> w = newCard(zhang);
        // Two boxes of the same group with a gap between them: a mix-up of neighbouring columns
        // would show when the card is reopened.
        w->Kong<QCheckBox>("CheckBox_JB_B_BINGDUXINGGANYAN_A")->setChecked(true);
        w->Kong<QCheckBox>("CheckBox_JB_B_BINGDUXINGGANYAN_C")->setChecked(true);
        w->Kong<QRadioButton>("RadioButton_HuanZheZhiYe_17")->setChecked(true);
        type(w, "Edit_HuanZheZhiYe_QiTa", "快递员");
        type(w, "Edit_BR_ShiZuNianLing", "123");
        QCOMPARE(edit(w, "Edit_BR_ShiZuNianLing")->text(), QStringLiteral("12")); // two digits at most
        // The date of death is optional, so the form neither refuses 31 February nor stores it;
        // the column has to be NULL after the save.
        type(w, "Edit_SiWangRiQi", "20260231"); // optional, not a date: NULL
        const qint64 key = saveCard(w, boxes);
        QVERIFY(key > 0);
        const QString guid = w->ZhuangTai().guid;
        // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(guid.size(), 38);
        QVERIFY(guid.startsWith('{') && guid.endsWith('}') && guid == guid.toUpper());
        QCOMPARE(field("G_CRBBGK", key, "R_GUID").toString(), guid);
        QCOMPARE(field("G_CRBBGK", key, "USERSN").toLongLong(), UserSecurityData().UserSN);
        QCOMPARE(field("G_CRBBGK", key, "BINGRENSN").toLongLong(), zhang);
        // The first-report button, which a new card has preset, is stored as "1". The age unit,
        // where no button was chosen, is stored as "0" and must come back with its button still
        // unset.
        QCOMPARE(field("G_CRBBGK", key, "BAOKALEIBIE").toString(), QStringLiteral("1"));
        QCOMPARE(field("G_CRBBGK", key, "BINGRENSHIZUNIANLING_DANWEI").toString(), QStringLiteral("0"));
        QCOMPARE(field("G_CRBBGK", key, "HUANZHEZHIYE").toString(), QStringLiteral("17"));
        QVERIFY(!field("G_CRBBGK", key, "SIWANGRIQI").isValid());
        QCOMPARE(field("G_CRBBGK", key, "FABINGRIQI").toDateTime().date(), QDate(2026, 1, 1));
        const QDateTime first = field("G_CRBBGK", key, "R_LASTMODIFYTIME").toDateTime();

        // the version is the database's time of the save: wait until the next save gets a new one
        QVERIFY(testsupport::waitForDatabaseClockPast(*dm, first));
        type(w, "Edit_BEIZHUXINXI", "复查");
        // The second save has to update the same row: same key, same GUID, still one row, but a
        // later modification time.
        QCOMPARE(saveCard(w, boxes), key);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK"), 1);
        QCOMPARE(field("G_CRBBGK", key, "R_GUID").toString(), guid);
        QVERIFY(field("G_CRBBGK", key, "R_LASTMODIFYTIME").toDateTime() > first);
        QCOMPARE(field("G_CRBBGK", key, "BEIZHUXINXI").toString(), QStringLiteral("复查"));

        // reopened from the list: exactly the two hepatitis boxes
        w->Tabs->setCurrentWidget(w->TabItem_ChaXun);
        listToday(w);
        QCOMPARE(visibleRows(w), 1);
        QCOMPARE(w->StringGrid_ChaXun.text(0, "NIANLING").isEmpty(), false);
        // The new card blanks the form, so whatever is found after reopening must come from the
        // database and not from leftovers of the save.
        w->Button_XuanBingRen->click(); // another new card in between
        w->Button5->click();
        QCOMPARE(w->Tabs->currentWidget(), w->TabItem_BaoGao);
        QCOMPARE(w->ZhuangTai().liushuisn, key);
        QCOMPARE(w->ZhuangTai().guid, guid);
        QStringList ticked;
        // Goes through the whole disease table, not just the two boxes ticked above, so a box
        // ticked by mistake also shows up in the list.
        for (const TJiBingXiang &j : ChuanRanBingJiBingXiang())
            if (w->Kong<QCheckBox>(j.control)->isChecked())
                ticked << j.column;
        QCOMPARE(ticked, (QStringList{"JB_B_BINGDUXINGGANYAN_A", "JB_B_BINGDUXINGGANYAN_C"}));
        QVERIFY(w->Kong<QRadioButton>("RadioButton_HuanZheZhiYe_17")->isChecked());
        QCOMPARE(edit(w, "Edit_HuanZheZhiYe_QiTa")->text(), QStringLiteral("快递员"));
        QVERIFY(!w->Kong<QRadioButton>("RadioButton_BR_ShiZuNianLingDanWei_1")->isChecked());
        QCOMPARE(edit(w, "Edit_SiWangRiQi")->text(), QString());
        QCOMPARE(edit(w, "Edit_FaBingRiQi")->text(), QStringLiteral("20260101"));
        QCOMPARE(edit(w, "Edit_BR_ShenFenZhengHao")->text(), QStringLiteral("430102198005061234"));
        QCOMPARE(edit(w, "Edit_TianKaYiSheng")->text(), UserSecurityData().UserName);
    }

    void savedByAnotherOperatorKeepsItsAuthor()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        const qint64 key = saveCard(w, boxes);
        // the author left; another operator opens and saves the card
        dm->Execute("UPDATE G_CRBBGK SET USERSN = 77 WHERE LIUSHUISN = :K", {{"K", key}});
        w->Tabs->setCurrentWidget(w->TabItem_ChaXun);
        listToday(w);
        w->Button5->click();
        // The author comes from the stored row, not from the signed-in operator. Number 77 belongs
        // to no operator, so the doctor's name stays empty.
        QCOMPARE(w->ZhuangTai().zuozhe, qint64(77));
        QCOMPARE(edit(w, "Edit_TianKaYiSheng")->text(), QString()); // no such operator any more
        type(w, "Edit_DINGZHENGBINGMING", "乙肝");
        // A save by someone else must write the 77 back; if the form put in its own operator here,
        // the author of the card would change.
        saveCard(w, boxes);
        QCOMPARE(field("G_CRBBGK", key, "USERSN").toLongLong(), 77);
        QCOMPARE(field("G_CRBBGK", key, "DINGZHENGBINGMING").toString(), QStringLiteral("乙肝"));
    }

    void changedElsewhereIsRefusedAndTheFormKeepsItsInput()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        const qint64 key = saveCard(w, boxes);
        // another workstation saves the same card meanwhile, at a later time than this save
        QVERIFY(testsupport::waitForDatabaseClockPast(*dm, w->ZhuangTai().banben));
        // This record carries the key, GUID and version the form holds, so its save is accepted
        // and gives the row a new version. The form still has the old one, and its own save must
        // then be refused.
        _GongWeiBaoGaoRec other;
        other.LIUSHUISN = key;
        other.R_GUID = w->ZhuangTai().guid;
        other.R_LASTMODIFYTIME = w->ZhuangTai().banben;
        other.ZiDuan = {{"USERSN", UserSecurityData().UserSN}, {"BINGRENSN", zhang}, {"BEIZHUXINXI", QStringLiteral("另一台")}};
        QVERIFY(dm->GongWeiBaoGao_BaoCun(UserSecurityData(), "G_CRBBGK", other));
        type(w, "Edit_BEIZHUXINXI", "本机");
        w->Button_Save->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        QVERIFY(boxes.lastText().contains(TMyDataModule::GongWeiBaoGao_YiBianGengText));
        // The other workstation's text stays in the table and the operator's text stays in the
        // form, so neither input is lost through the refusal.
        QCOMPARE(field("G_CRBBGK", key, "BEIZHUXINXI").toString(), QStringLiteral("另一台"));
        QCOMPARE(edit(w, "Edit_BEIZHUXINXI")->text(), QStringLiteral("本机"));
        QCOMPARE(w->ZhuangTai().liushuisn, key);
    }

    void aFailedSaveKeepsTheNewReportNew()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        // the database refuses the row
        dm->Execute("ALTER TABLE G_CRBBGK ADD CONSTRAINT CK_TEST_REMARK CHECK (BEIZHUXINXI <> 'boom')");
        // This remark breaks the constraint just added, so the refusal comes from the database
        // after the form's own checks have passed.
        type(w, "Edit_BEIZHUXINXI", "boom");
        w->Button_Save->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        // A failed insert must leave neither key nor GUID in the form's state; with a key the
        // report would count as stored although the table has no row for it.
        QCOMPARE(w->ZhuangTai().liushuisn, -1);
        QVERIFY(w->ZhuangTai().guid.isEmpty());
        QCOMPARE(edit(w, "Edit_FaBingRiQi")->text(), QStringLiteral("20260101"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK"), 0);
    }

    void listRangeOpenDeletedAndDelete()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        type(w, "Edit_FaBingRiQi", "20200101"); // long ago: the range is on the fill-in date
        // Three cards are prepared: k1 for the first patient and k2 for the second, both filled
        // today, and a third filled three days ago. The third stays outside every range queried
        // below.
        const qint64 k1 = saveCard(w, boxes);
        pickedPatient = li;
        w->Button_XuanBingRen->click();
        type(w, "Edit_FaBingRiQi", "20260101");
        type(w, "Edit_ZhenDuanRiQi", "20260101");
        const qint64 k2 = saveCard(w, boxes);
        pickedPatient = zhang;
        w->Button_XuanBingRen->click();
        type(w, "Edit_FaBingRiQi", "20260101");
        type(w, "Edit_ZhenDuanRiQi", "20260101");
        type(w, "Edit_TIANKARIQI", QDate::currentDate().addDays(-3).toString("yyyyMMdd"));
        saveCard(w, boxes);

        w->Tabs->setCurrentWidget(w->TabItem_ChaXun);
        // From two days ago to yesterday lies between the fill dates: the third card is too old
        // and the other two are too new, so 0 rows. Moving the end to today brings in k1 and k2.
        w->DateEdit_Dt1->setDate(QDate::currentDate().addDays(-2));
        w->DateEdit_Dt2->setDate(QDate::currentDate().addDays(-1));
        w->Button_ChaXun->click();
        QCOMPARE(visibleRows(w), 0);
        w->DateEdit_Dt2->setDate(QDate::currentDate());
        w->Button_ChaXun->click();
        QCOMPARE(visibleRows(w), 2);
        // the patient filter: one patient's cards
        pickedPatient = li;
        w->CornerButton_ZhiDingJiaoFeiRen->click();
        QCOMPARE(w->Edit_ChaXunBingRenXingMing->text(), QStringLiteral("李四"));
        QCOMPARE(visibleRows(w), 2); // not requeried by choosing
        w->Button_ChaXun->click();
        QCOMPARE(visibleRows(w), 1);
        // Cancelling the picker here removes the patient filter, whereas a cancelled pick on the
        // form changes nothing. The next query therefore lists both patients again.
        pickedPatient = -1;
        w->CornerButton_ZhiDingJiaoFeiRen->click();
        QCOMPARE(w->Edit_ChaXunBingRenXingMing->text(), QStringLiteral("(无)"));
        w->Button_ChaXun->click();
        QCOMPARE(visibleRows(w), 2);

        // the local filter matches the name on the card; blanks show everything again
        w->StringGrid_ChaXun.filter->setText(QStringLiteral("李"));
        QCOMPARE(visibleRows(w), 1);
        w->StringGrid_ChaXun.filter->setText("   ");
        QCOMPARE(visibleRows(w), 2);
        w->StringGrid_ChaXun.filter->clear();

        // opening a card deleted meanwhile: told, and the form keeps what it shows
        QVERIFY(w->StringGrid_ChaXun.locate("LIUSHUISN", k1));
        QVERIFY(dm->GongWeiBaoGao_ShanChu(UserSecurityData(), "G_CRBBGK", k1));
        // The form still shows the third card, which was saved last; its key must survive the
        // attempt to open the deleted k1.
        const qint64 shown = w->ZhuangTai().liushuisn;
        w->Button5->click();
        QVERIFY(boxes.lastText().contains(QStringLiteral("已被删除")));
        QCOMPARE(w->ZhuangTai().liushuisn, shown);
        // k1 has gone and k2 is left.
        QCOMPARE(visibleRows(w), 1); // the list was read again

        // delete: No changes nothing, Yes removes the card
        QVERIFY(w->StringGrid_ChaXun.locate("LIUSHUISN", k2));
        // The answer is queued before the click, because the question is asked and answered while
        // the click is still running.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w->Button_WenShuGuanHu->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认删除该报告卡吗?\r\n\r\n填卡日期:%1\r\n病人姓名:李四")
                                       .arg(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK WHERE LIUSHUISN = :K", {{"K", k2}}), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->Button_WenShuGuanHu->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK WHERE LIUSHUISN = :K", {{"K", k2}}), 0);
        // The list is read again after the deletion; the third card still exists but is too old
        // for the range.
        QCOMPARE(visibleRows(w), 0);
    }

    // Deleting the report the form shows leaves the form as it is; saving it again writes it
    // back under its key.
    void deletedShownReportIsWrittenAgain()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        const qint64 key = saveCard(w, boxes);
        const QString guid = w->ZhuangTai().guid;
        w->Tabs->setCurrentWidget(w->TabItem_ChaXun);
        listToday(w);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // No row is located first: with a single card in the list, the freshly read list already
        // has it as the current one.
        w->Button_WenShuGuanHu->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_CRBBGK"), 0);
        // The form keeps key and GUID after the deletion. The next save then puts the row back
        // under both, instead of making a new report.
        QCOMPARE(w->ZhuangTai().liushuisn, key);
        QCOMPARE(edit(w, "Edit_BR_XingMing")->text(), QStringLiteral("张三"));
        QCOMPARE(saveCard(w, boxes), key);
        QCOMPARE(field("G_CRBBGK", key, "R_GUID").toString(), guid);
    }

    void reactionReportDrugLinesWeightAndReopen()
    {
        TMessageBoxRecorder boxes;
        // The name has blanks around it and the dosage form sits in its own column. The form must
        // trim the first and add the second in brackets, which gives 阿莫西林胶囊(胶囊剂).
        dm->Execute("INSERT INTO G_3MMX (MLSN, MC, PZWH, SCDWDZ, YPCFYF1, JX) VALUES (9001, ' 阿莫西林胶囊 ', 'H20003263', "
                    "'华北制药', '口服,一次0.5g', '胶囊剂')");
        auto *w = open<TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm>(kReaction);
        pickedPatient = zhang;
        w->Button_XuanBingRen->click();
        QCOMPARE(edit(w, "Edit_BR_XingMing")->text(), QStringLiteral("张三"));
        QCOMPARE(edit(w, "Edit_BR_MinZu")->text(), QStringLiteral("汉族"));
        QCOMPARE(edit(w, "Edit_BR_TiZhong")->text(), QStringLiteral("0.00")); // no weight recorded
        QCOMPARE(edit(w, "Edit_BR_YiYuanMingCheng")->text(), QStringLiteral("仁和诊所"));
        QCOMPARE(edit(w, "Edit_BaoGaoDanWei_MingCheng")->text(), QStringLiteral("仁和诊所"));
        QCOMPARE(edit(w, "Edit_BaoGaoRen_DianHua")->text(), QStringLiteral("13800000001"));
        QCOMPARE(edit(w, "Edit_BaoGaoDanWei_DianHua")->text(), QStringLiteral("0731-8888888"));
        QCOMPARE(edit(w, "Edit_BaoGaoDanWei_LianXiRen")->text(), UserSecurityData().UserName);
        // Compared with the database's clock, not with the workstation's date.
        QCOMPARE(edit(w, "Edit_BaoGaoRiQi")->text(),
                 dm->DBExecProc_GetDBServerDateTime().date().toString("yyyyMMdd"));
        QVERIFY(!w->Kong<QRadioButton>("RadioButton_ShouCiBaoGao")->isChecked()); // no answer preset

        // the catalogue pick for the second concomitant drug touches only that line's four fields
        type(w, "Edit_BY2_ShangPinMingCheng", "再林");
        // The fields a catalogue pick does not supply are filled beforehand, together with one
        // field of the next line, so that overwriting any of them would be noticed.
        type(w, "Edit_BY2_ShengChanPiHao", "B123");
        type(w, "Edit_BY2_YongYaoQiZhiShiJian", "1月1日-1月5日");
        type(w, "Edit_BY2_YongYaoYuanYin", "咽炎");
        type(w, "Edit_BY3_PiZhunWenHao", "不动");
        pickedItem = -1;
        w->XuanZeAnNiu("BY2")->click(); // cancelled: nothing changes
        QCOMPARE(edit(w, "Edit_BY2_PiZhunWenHao")->text(), QString());
        pickedItem = 9001;
        w->XuanZeAnNiu("BY2")->click();
        QCOMPARE(edit(w, "Edit_BY2_PiZhunWenHao")->text(), QStringLiteral("H20003263"));
        QCOMPARE(edit(w, "Edit_BY2_TongYongMingCheng")->text(), QStringLiteral("阿莫西林胶囊(胶囊剂)"));
        QCOMPARE(edit(w, "Edit_BY2_ShengChanChangJia")->text(), QStringLiteral("华北制药"));
        QCOMPARE(edit(w, "Edit_BY2_YongFaYongLiang")->text(), QStringLiteral("口服,一次0.5g"));
        QCOMPARE(edit(w, "Edit_BY2_ShangPinMingCheng")->text(), QStringLiteral("再林"));
        QCOMPARE(edit(w, "Edit_BY2_ShengChanPiHao")->text(), QStringLiteral("B123"));
        QCOMPARE(edit(w, "Edit_BY2_YongYaoQiZhiShiJian")->text(), QStringLiteral("1月1日-1月5日"));
        QCOMPARE(edit(w, "Edit_BY2_YongYaoYuanYin")->text(), QStringLiteral("咽炎"));
        QCOMPARE(edit(w, "Edit_BY3_PiZhunWenHao")->text(), QStringLiteral("不动"));
        // The remaining drug lines must be blank in every field. BY2 and BY3 are left out because
        // the test itself has put text into them.
        for (const QString &h : YaoPinHang())
            if (h != QLatin1String("BY2") && h != QLatin1String("BY3"))
                for (const TYaoPinZiDuan &f : YaoPinZiDuan())
                    QCOMPARE(edit(w, YaoPinBianJiKuang(h, f).toLatin1())->text(), QString());
        // an item gone from the catalogue meanwhile leaves the line alone
        pickedItem = 9999;
        // The picker answers with a key that the catalogue does not hold. The form must look the
        // item up, report that it is not there and leave the line empty.
        w->XuanZeAnNiu("HY1")->click();
        QVERIFY(boxes.lastText().contains(QStringLiteral("不在目录")));
        QCOMPARE(edit(w, "Edit_HY1_TongYongMingCheng")->text(), QString());

        type(w, "Edit_BR_TiZhong", "62.5");
        // Has no column of its own: after reopening, the field shows the archive's number ending
        // in 5678 and not this one.
        type(w, "Edit_BR_LianXiFangShi", "13700000000"); // shown, not stored
        type(w, "Edit_FaShengShiJian", "20260103");
        type(w, "Edit_ShiJianMingCheng", "皮疹");
        // The blanks at both ends are there to be cut off on saving; the stored text is compared
        // without them.
        w->Kong<QPlainTextEdit>("Memo_BuLiangFanYingGuoChengJiChuLi")->setPlainText("  服药后全身皮疹,停药好转。  ");
        w->Kong<QRadioButton>("RadioButton_BaoGaoLeiXing_YanZhong")->setChecked(true);
        w->Kong<QRadioButton>("RadioButton_BaoGaoRenPingJia_KeNengWuGuan")->setChecked(true);
        w->Kong<QCheckBox>("CheckBox_BR_GuoMinShi")->setChecked(true);
        const qint64 key = saveCard(w, boxes);
        QCOMPARE(field("G_YPBLFYBGB", key, "BR_TIZHONG").toDouble(), 62.5);
        // A group of radio buttons is stored as a single code: the buttons set above become "2"
        // and "4", and the result group without an answer becomes "0".
        QCOMPARE(field("G_YPBLFYBGB", key, "BAOGAOLEIXING").toString(), QStringLiteral("2"));
        QCOMPARE(field("G_YPBLFYBGB", key, "BAOGAORENPINGJIA").toString(), QStringLiteral("4"));
        QCOMPARE(field("G_YPBLFYBGB", key, "JIEGUO").toString(), QStringLiteral("0"));
        QCOMPARE(field("G_YPBLFYBGB", key, "BY2_SHANGPINMINGCHENG").toString(), QStringLiteral("再林"));
        QCOMPARE(field("G_YPBLFYBGB", key, "GUOCHENGJICHULI").toString(), QStringLiteral("服药后全身皮疹,停药好转。"));
        QVERIFY(!field("G_YPBLFYBGB", key, "JIEGUO_SIWANGSIJIAN").isValid());

        // the list reads the archive: age, ethnicity, the archive's phone
        w->Tabs->setCurrentWidget(w->TabItem_ChaXun);
        listToday(w);
        QCOMPARE(visibleRows(w), 1);
        QCOMPARE(w->StringGrid_ChaXun.text(0, "AAC003"), QStringLiteral("张三"));
        // Again a new report in between, so that the checks after Button5 see loaded values. The
        // weight typed as 62.5 comes back with two decimals as 62.50.
        w->Button_XuanBingRen->click();
        w->Button5->click();
        QCOMPARE(edit(w, "Edit_BR_TiZhong")->text(), QStringLiteral("62.50"));
        QCOMPARE(edit(w, "Edit_BR_LianXiFangShi")->text(), QStringLiteral("13912345678"));
        QCOMPARE(edit(w, "Edit_BaoGaoRenPingJia_QianMing")->text(), UserSecurityData().UserName);
        QCOMPARE(edit(w, "Edit_FaShengShiJian")->text(), QStringLiteral("20260103"));
        QCOMPARE(edit(w, "Edit_BY2_TongYongMingCheng")->text(), QStringLiteral("阿莫西林胶囊(胶囊剂)"));
        QVERIFY(w->Kong<QRadioButton>("RadioButton_BaoGaoRenPingJia_KeNengWuGuan")->isChecked());
        QVERIFY(!w->Kong<QRadioButton>("RadioButton_JieGuo_QuanYu")->isChecked());
        QVERIFY(w->Kong<QCheckBox>("CheckBox_BR_GuoMinShi")->isChecked());
        // saved again unchanged: the same dates and drug lines
        const QDateTime eventBefore = field("G_YPBLFYBGB", key, "FASHENGSHIJIAN").toDateTime();
        saveCard(w, boxes);
        // Loading turns the stored time into eight digits and saving turns them back into a date.
        // An unchanged save must not shift the day or lose a drug line.
        QCOMPARE(field("G_YPBLFYBGB", key, "FASHENGSHIJIAN").toDateTime().date(), eventBefore.date());
        QCOMPARE(field("G_YPBLFYBGB", key, "BY2_PIZHUNWENHAO").toString(), QStringLiteral("H20003263"));

        // the list's range is on the report date
        dm->Execute("UPDATE G_YPBLFYBGB SET BAOGAORIQI = :D WHERE LIUSHUISN = :K",
                    {{"D", QDateTime(QDate::currentDate().addDays(-10), QTime(9, 0))}, {"K", key}});
        // The report date now lies ten days back while the event date is untouched, so a query for
        // today must find nothing.
        listToday(w);
        QCOMPARE(visibleRows(w), 0);

        // delete text names the date, the archive name and the event
        w->DateEdit_Dt1->setDate(QDate::currentDate().addDays(-10));
        // The end of the range is still today, left by listToday. The row's time of nine o'clock
        // on the first day must count as inside the range.
        w->Button_ChaXun->click();
        QCOMPARE(visibleRows(w), 1);
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w->Button_WenShuGuanHu->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认删除该报告单吗?\r\n\r\n报告日期:%1\r\n病人姓名:张三\r\n不良反应事件名称:皮疹")
                                       .arg(QDate::currentDate().addDays(-10).toString("yyyy-MM-dd")));
    }

    void pictureFile()
    {
        TMessageBoxRecorder boxes;
        auto *w = newCard(zhang);
        // A card number may contain characters that mean something in a path. The suggested file
        // name must come out without dots or slashes in that part, so it cannot point to another
        // folder; the patient's name follows directly.
        type(w, "Edit_KaPianBianHao", "../2026/01");
        QCOMPARE(w->TuPianMoRenMing(), QStringLiteral("__2026_01张三.JPG"));
        QTemporaryDir dir;
        QVERIFY(w->BaoCunTuPian(dir.filePath("卡片"))); // no extension: ".JPG" added
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QImageReader jpg(dir.filePath("卡片.JPG"));
        // Asks the image reader for the format, so that it is not just the file name that says
        // JPEG; the .png name below must likewise lead to a real PNG.
        QCOMPARE(jpg.format(), QByteArray("jpeg"));
        const QImage img = jpg.read();
        QVERIFY(!img.isNull());
        // An A4 page is about 8.27 inches wide, so 2000 pixels across it give roughly 240 dots per
        // inch.
        QVERIFY2(img.width() >= 2000, "the picture stays legible on A4");
        QVERIFY(w->BaoCunTuPian(dir.filePath("卡片.png")));
        QImageReader png(dir.filePath("卡片.png"));
        QCOMPARE(png.format(), QByteArray("png"));
        // The folder does not exist, so writing fails: the method returns false and shows the
        // failure text instead of the success box.
        QVERIFY(!w->BaoCunTuPian(dir.filePath("没有/这个目录/卡片.JPG")));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!\r\n")));

        auto *r = open<TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm>(kReaction);
        pickedPatient = li;
        r->Button_XuanBingRen->click();
        type(r, "Edit_BaoGaoRiQi", "20260304");
        // The suggestion for this form starts with the report date, where the card uses its
        // number.
        QCOMPARE(r->TuPianMoRenMing(), QStringLiteral("20260304李四.JPG"));
        QVERIFY(r->BaoCunTuPian(dir.filePath("反应.jpeg")));
        QVERIFY(!QImage(dir.filePath("反应.jpeg")).isNull());
    }

    // Both reports print their form as a picture through "通用图片打印", saved or not.
    void printsThroughThePictureFrame_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("pdfName");
        QTest::newRow("card") << QString(kCard) << QStringLiteral("infectious_card.pdf");
        QTest::newRow("reaction report") << QString(kReaction) << QStringLiteral("reaction_report.pdf");
    }
    void printsThroughThePictureFrame()
    {
        QFETCH(QString, action);
        QFETCH(QString, pdfName);
        TMessageBoxRecorder boxes;
        main->Action(action)->trigger();
        // Fetched as the common base class, so the same test body serves both forms.
        auto *w = qobject_cast<TBaoGaoBiaoDanFrm *>(main->OpenWindow(action));
        QVERIFY(w);
        pickedPatient = li;
        w->Button_XuanBingRen->click();
        TFRDataModule reports;
        // Both settings are turned off before the click so that the print runs straight through to
        // the capture, which has to exist by then as well.
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        testsupport::PrintCapture capture;
        w->Button4->click();
        QCOMPARE(capture.printed.size(), 1);
        int pictures = 0;
        // The condition is added as 0 or 1, so this counts the items on the first page that are
        // pictures and really have content. Exactly one is expected: the whole form as a single
        // image.
        for (const report::PreparedItem &i : capture.printed.first().pages.first().items)
            pictures += i.kind == report::ObjectKind::Picture && !i.picture.isEmpty();
        QCOMPARE(pictures, 1);
        // kept beside the test run, to be looked at as a page
        const QString pdf = QDir(testsupport::workDir()).filePath(pdfName);
        report::exportPdf(capture.printed.first(), pdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(boxes.count(), 0);
        // Printing must not save: the sum over both report tables stays 0, although a patient was
        // picked and the form was filled.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_CRBBGK")) + scalar(QStringLiteral("SELECT COUNT(*) FROM G_YPBLFYBGB")), 0);
    }
};

// Creates the QApplication the widgets need and runs the tests. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestBaoGaoWindows)
#include "tst_baogao_windows.moc"
