// The enquiry windows as the counter meets them, against the stand-in gateway and the stand-in
// card reader: the four insured-person enquiries and the institution lookups, each opened from
// its main-window action. What each request carried (its area, its members), what the window
// shows for two elements, for none and for a refusal, and the refusals before anything is sent.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule_YiBaoXuanZe.h"
#include "insurance/UYiBaoDingDianJiGouXinXiHuoQuFrm.h"
#include "insurance/UYiBaoDuKaJianQuanDlg.h"
#include "insurance/UYiBaoRenYuanDaiYuXiangShouJianChaFrm.h"
#include "insurance/UYiBaoRenYuanDingDianXinXiChaXunFrm.h"
#include "insurance/UYiBaoRenYuanManBingBeiAnChaXunFrm.h"
#include "insurance/UYiBaoRenYuanManBingYongYaoChaXunFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeDuKaQi.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

const QString kFailure = QStringLiteral("模拟的医保平台错误");
// The card the stand-in reader holds: insured in 430103 by the card; the platform's enrolment
// in status 1 is in 430102, which the card dialog hands back.
const QString kCard = QStringLiteral("430103|430105198005060012|C0001234|SN778|张三|1|2|3|4|5|6");

// Answers the card dialog when it appears: reads the card and confirms, or cancels.
testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg> answerCardDialog(bool read)
{
    // The flag is captured by value because the lambda runs later, when the dialog appears, and by
    // then this function has returned and its parameter is gone.
    return testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg>([read](TYiBaoDuKaJianQuanDlg *dlg) {
        if (read) {
            dlg->RadioButton_SheBaoKa->click();
            QTest::mouseClick(dlg->Button_QueDing, Qt::LeftButton);
        } else {
            QTest::mouseClick(dlg->Button_QuXiao, Qt::LeftButton);
        }
    });
}

// Reads one member of the request's "data" object as text. A request without input, without "data"
// or without the member gives "(missing)", so a comparison with an empty QString() passes only
// when the member was really sent and its text is empty.
QString memberOf(const FakeYiBaoGateway::Call &c, const char *name)
{
    const TYbJson *d = c.input() ? c.input()->find("data") : nullptr;
    const TYbJson *v = d ? d->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QStringLiteral("(missing)");
}

// Collects one column as the user sees it. The rows come from the view's own model, so sorting and
// filtering count, while the column number is looked up in the data set underneath; this holds
// only as long as both keep the same column order.
QStringList column(const TFilteredGrid &g, const char *field)
{
    QStringList out;
    const int col = g.model->dataSet().fieldIndex(QString::fromLatin1(field));
    for (int r = 0; r < g.view->model()->rowCount(); ++r)
        out << g.view->model()->index(r, col).data().toString();
    return out;
}

} // namespace

// QObject has to stay the first base class, as moc requires. The gateway, the database, the
// settings and the main window come from the fixture and are set up anew by init() before each
// test and each data row, so a test may change them freely.
class TestYbjkChaXunWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    std::unique_ptr<testsupport::FakeDuKaQi> reader;

    // Triggers the menu action as a user would, then asks the main window for the window under the
    // same action name. The result is null when the action is unknown or disabled, or when the
    // window is of another class, so callers check it before use.
    template <class W> W *open(const char *action)
    {
        QAction *a = main->Action(action);
        if (!a || !a->isEnabled())
            return nullptr;
        a->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    // Adds one dictionary entry. The type is stored in upper case, so "med_type" becomes MED_TYPE,
    // which is the spelling the DELETE statements in the tests below rely on.
    void ziDian(const char *type, const char *value, const QString &label, int sort, const char *valid = "1")
    {
        // The counter is static, so it runs on across the tests instead of starting again at 1,
        // and no two entries of one run share a record number.
        static int sn = 0;
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (:SN, :T, :V, :L, :S, :F)",
                  {{"SN", ++sn}, {"T", QString::fromLatin1(type).toUpper()}, {"V", value}, {"L", label}, {"S", sort},
                   {"F", valid}});
    }
    // Reads the stand-in card through the window's card button.
    void readCard(TYiBaoRenYuanChaXunJiLei *w, bool read = true)
    {
        // The answer has to be in place before the click, because the card dialog opens while the
        // click is being handled and the click comes back only when the dialog is closed.
        const auto card = answerCardDialog(read);
        QTest::mouseClick(w->Button_DuKa, Qt::LeftButton);
        // This fails when no dialog came up. A failing check inside a helper leaves only the
        // helper, so the calling test goes on with its next line although it is already marked as
        // failed.
        QVERIFY(card.answered());
    }
    void checkPerson(TYiBaoRenYuanChaXunJiLei *w)
    {
        // Name and certificate number are the fifth and second fields of kCard. The area is 430102
        // from the platform's enrolment and not the 430103 in the card's first field, so a window
        // that took the area from the card would fail here.
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("张三"));
        QCOMPARE(w->Edit_ZhengJianHaoMa->text(), QStringLiteral("430105198005060012"));
        QCOMPARE(w->Edit_FenZhongXin->text(), QStringLiteral("430102"));
        QCOMPARE(w->Edit_RenYuanBianHao->text(), gw->defaultPerson().psn_no);
    }
    // Before any card read the enquiry asks for one and sends nothing; a cancelled read is
    // silent and leaves no person.
    void refusesWithoutCard(TYiBaoRenYuanChaXunJiLei *w, QPushButton *query, const QString &infno,
                            const QString &prompt)
    {
        // Must run before any successful card read in the same test, because it ends by requiring
        // that no 1101 was sent at all. The recorder lives only inside this helper, so callers
        // start their own count from zero afterwards.
        TMessageBoxRecorder boxes;
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), prompt);
        readCard(w, false);
        // Still the one box from the first click, which shows that the cancelled read raised none.
        // The second click then brings the count to 2, so the cancelled read did not count as a
        // person.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(w->Edit_RenYuanBianHao->text().isEmpty());
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(gw->callsOf(infno).isEmpty());
        QVERIFY(gw->callsOf("1101").isEmpty());
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        // The dictionary is incomplete on purpose of the checks below: a code with an entry is
        // shown by its label, and a code without one as type|value. So trt_chk_type 01 appears as
        // its label, but 02 as "trt_chk_type|02".
        ziDian("insutype", "310", QStringLiteral("职工基本医疗保险"), 1);
        ziDian("insutype", "390", QStringLiteral("城乡居民基本医疗保险"), 2);
        ziDian("med_type", "11", QStringLiteral("普通门诊"), 1);
        ziDian("med_type", "14", QStringLiteral("门诊慢特病"), 2);
        ziDian("trt_chk_type", "01", QStringLiteral("门诊待遇"), 1);
        ziDian("fund_pay_type", "310100", QStringLiteral("统筹基金"), 1);
        ziDian("trt_enjymnt_flag", "1", QStringLiteral("享受"), 1);
        ziDian("trt_chk_rslt", "1", QStringLiteral("通过"), 1);
        // Code 03 is inserted ahead of 01 but carries the higher sort number. The
        // designated-institution test expects the label of 01 as the first item, which holds only
        // if the list follows F_SORT and not the order of insertion.
        ziDian("biz_appy_type", "03", QStringLiteral("门诊慢特病备案"), 2);
        ziDian("biz_appy_type", "01", QStringLiteral("定点医疗机构选点"), 1);
        ziDian("fixmedins_type", "1", QStringLiteral("定点医疗机构"), 1);
        ziDian("fixmedins_type", "2", QStringLiteral("定点零售药店"), 2);
        ziDian("prac_psn_type", "1", QStringLiteral("医师"), 1);
        ziDian("hosp_lv", "11", QStringLiteral("一级甲等"), 1);
        ziDian("caty", "A50", QStringLiteral("中医科"), 1);
        THuNanYB::XieZaiDongTaiKu();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        reader = std::make_unique<testsupport::FakeDuKaQi>();
        reader->duKaDaAn = kCard;
        ini->WriteParamEntryString(50013, "libreader.so");
        ini->WriteParamEntryInteger(TYiBaoDuKaJianQuanDlg::ZiDongQueRenPeiZhi, 0);
        // Comes last, so that the main window and whatever is opened from it find the dictionary,
        // the reader's answer and the parameters already in place.
        showMainWindow();
    }
    void cleanup()
    {
        reader.reset();
        THuNanYB::XieZaiDongTaiKu();
        QVERIFY2(!gw || gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        closeGatewayWindows();
    }

    // With the day's sign-in missing, an enquiry signs in by itself for the window's operator
    // under the window's right, the card dialog's 1101 as well: who holds that right alone gets
    // the enquiry; without it nothing leaves, nothing is stored, and the refusal names the right.
    void enquiriesSignInUnderTheirWindowsRight_data()
    {
        // "card" chooses between a person enquiry that starts with a card read and the institution
        // lookup; "granted" says whether the operator holds that window's right. The missing right
        // is tried on the institution lookup.
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("granted");
        QTest::newRow("institution lookup") << false << true;
        QTest::newRow("institution lookup without its right") << false << false;
        QTest::newRow("card read of a person enquiry") << true << true;
    }
    void enquiriesSignInUnderTheirWindowsRight()
    {
        QFETCH(bool, card);
        QFETCH(bool, granted);
        // The empty sign number stands for a day without sign-in, so the first enquiry has to
        // obtain one through 9001 before it can go out.
        gw->presetSignIn(*dm, QString());
        const int right = card ? Right::InsurancePersonSiteQuery : Right::InsuranceInstitutionInfo;
        QPointer<TYiBaoRenYuanDingDianXinXiChaXunFrm> person;
        QPointer<TYiBaoDingDianJiGouXinXiHuoQuFrm> institution;
        if (card)
            person = open<TYiBaoRenYuanDingDianXinXiChaXunFrm>("Action_YiBaoRenYuanDingDianXinXiChaXun");
        else
            institution = open<TYiBaoDingDianJiGouXinXiHuoQuFrm>("Action_YiBaoJiGouXinXiHuoQu");
        QVERIFY(person || institution);
        // Rights are taken away only after the window is open. Otherwise the action itself could
        // be disabled and open() would return null, and the refusal of the enquiry could not be
        // observed.
        TmyUserSecurityData &usd = UserSecurityData();
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        for (auto it = usd.RightsList.begin(); it != usd.RightsList.end(); ++it)
            it->SHIFOUSHOUQUAN = false;
        // One right is set back after all were cleared, so a success shows that this right alone
        // is enough for the sign-in, the card dialog's call and the enquiry.
        usd.RightsList[right].SHIFOUSHOUQUAN = granted;
        TMessageBoxRecorder boxes;
        if (person) {
            readCard(person);
        } else {
            institution->Edit_JiGouMingCheng->setText(QStringLiteral("青禾"));
            QTest::mouseClick(institution->Button_1201, Qt::LeftButton);
        }
        const fb::DataSet stored = dm->Query("SELECT YBJK_LAST_SIGN_NO FROM G_AC01_A2");
        if (!granted) {
            QVERIFY2(boxes.lastText().contains(usd.NoPermitWarning(right)), qPrintable(boxes.lastText()));
            // The whole journal is empty, so not even the 9001 sign-in went out, and the sign
            // number column is still null.
            QVERIFY(gw->journal().isEmpty());
            QVERIFY(stored.isNull(0, 0));
            return;
        }
        QCOMPARE(boxes.count(), 0);
        // The numbers of all calls are compared in order, so an extra call, or a sign-in that came
        // after the enquiry, fails just as a missing one does.
        QStringList sent;
        for (const FakeYiBaoGateway::Call &c : gw->journal())
            sent << c.infno;
        // the card dialog's 1101 signs in; the window then asks for the person number itself
        QCOMPARE(sent, card ? QStringList({"9001", "1101", "1101"}) : QStringList({"9001", "1201"}));
        QCOMPARE(stored.value(0, 0).toString(), gw->currentSignNo());
    }

    void entitlementCheck()
    {
        // A QPointer turns null by itself when the window is destroyed, which is what the last
        // check of this test looks at after closing it.
        QPointer<TYiBaoRenYuanDaiYuXiangShouJianChaFrm> w =
            open<TYiBaoRenYuanDaiYuXiangShouJianChaFrm>("Action_YiBaoDaiYuXiangShouJianCha");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-医保人员待遇享受检查"));
        // The insurance type items show the label, two spaces and the code. The business type
        // items of the designated-institution window show the label alone.
        QCOMPARE(w->ComboBox_INSUTYPE->itemText(0), QStringLiteral("职工基本医疗保险  310"));
        QCOMPARE(w->ComboBox_MED_TYPE->count(), 2);
        QCOMPARE(w->Edit_ManBing->text(), QStringLiteral("(无)"));
        QVERIFY(!w->Button_ManBing->isHidden());
        QVERIFY(w->Button_ManBing->isEnabled()); // the program installs its insurance pickers
        QCOMPARE(w->DateEdit_Dt1->date(), QDate::currentDate());
        refusesWithoutCard(w, w->Button_ChaXun, "2001", QStringLiteral("请先刷卡鉴权，再进行待遇享受检查!"));

        TMessageBoxRecorder boxes;
        readCard(w);
        QCOMPARE(boxes.count(), 0);
        checkPerson(w);
        // the window asks 1101 itself with the area the card dialog handed back
        QCOMPARE(gw->callsOf("1101").size(), 2);
        // The first 1101 belongs to the card dialog and the last one to the window, so it is the
        // last one whose area is examined.
        QCOMPARE(gw->callsOf("1101").last().head("insuplc_admdvs"), QStringLiteral("430102"));

        gw->setEnquiryElements("2001", 2);
        // Index 1 is the second entry by sort number, which makes the request carry 390 and 14.
        // Choosing something other than the preselected first items shows that the selection is
        // read when the button is pressed.
        w->ComboBox_INSUTYPE->setCurrentIndex(1);
        w->ComboBox_MED_TYPE->setCurrentIndex(1);
        w->DateEdit_Dt1->setDate(QDate(2026, 11, 3));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const FakeYiBaoGateway::Call call = gw->callsOf("2001").last();
        QCOMPARE(call.head("insuplc_admdvs"), QStringLiteral("430102")); // the person's area
        QCOMPARE(memberOf(call, "psn_no"), gw->defaultPerson().psn_no);
        QCOMPARE(memberOf(call, "insutype"), QStringLiteral("390"));
        QCOMPARE(memberOf(call, "med_type"), QStringLiteral("14"));
        QCOMPARE(memberOf(call, "fixmedins_code"), QStringLiteral("H43010500001"));
        QCOMPARE(memberOf(call, "begntime"), QStringLiteral("2026-11-03 00:00:00"));
        QCOMPARE(memberOf(call, "endtime"), QString());
        QCOMPARE(memberOf(call, "dise_codg"), QString());
        // Each element of the result begins with two line breaks and a rule of 46 equal signs. The
        // second element has no end date and codes without dictionary entries, so its end date
        // stays blank and its codes appear as type|value.
        const QString rule = QString(46, QChar(u'='));
        QCOMPARE(w->Memo_JieGuo->toPlainText(),
                 "\n\n" + rule
                     + QStringLiteral("\n待遇检查类型:门诊待遇\n基金支付类型:统筹基金\n基金款项待遇享受标志:享受\n"
                                      "开始日期:2026-01-01    截止日期:2026-12-31\n待遇检查结果:通过\n\n")
                     + rule
                     + QStringLiteral("\n待遇检查类型:trt_chk_type|02\n基金支付类型:fund_pay_type|390100\n"
                                      "基金款项待遇享受标志:trt_enjymnt_flag|0\n开始日期:2026-02-01    截止日期:\n"
                                      "待遇检查结果:trt_chk_rslt|0"));
        // a refusal keeps the result and says why
        gw->addFault("2001", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        // The number given with the fault is the position of the call among those of the same
        // interface. One 2001 has gone out so far, so fault 2 hits exactly this click and the next
        // 2001 is answered normally again.
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用2001人员待遇享受检查返回错误，接口返回的错误信息是:\r\n") + kFailure);
        QVERIFY(!w->Memo_JieGuo->toPlainText().isEmpty());
        // an empty answer shows nothing
        gw->setEnquiryElements("2001", 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QVERIFY(w->Memo_JieGuo->toPlainText().isEmpty());
        // The one box is still that of the refusal, so an empty answer clears the memo without any
        // message.
        QCOMPARE(boxes.count(), 1);
        // a chronic disease chosen in the picker goes with the check; a cancelled pick clears it
        TYiBaoXuanZeLaunchers::Picker kept = TYiBaoXuanZeLaunchers::instance().manTeBing;
        int pickResult = 1;
        // Stands in for the chronic disease picker: val1 carries the code, val2 the name, and the
        // result tells chosen (1) from cancelled (2). It fills both values even when cancelled, so
        // the window has to go by the result and not by what it finds in them.
        TYiBaoXuanZeLaunchers::instance().manTeBing = [&](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            ps.val1 = TValue(QStringLiteral("M03900"));
            ps.val2 = TValue(QStringLiteral("高血压"));
            return pickResult;
        };
        QTest::mouseClick(w->Button_ManBing, Qt::LeftButton);
        QCOMPARE(w->Edit_ManBing->text(), QStringLiteral("高血压"));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(memberOf(gw->callsOf("2001").last(), "dise_codg"), QStringLiteral("M03900"));
        QCOMPARE(memberOf(gw->callsOf("2001").last(), "dise_name"), QStringLiteral("高血压"));
        pickResult = 2;
        QTest::mouseClick(w->Button_ManBing, Qt::LeftButton);
        QCOMPARE(w->Edit_ManBing->text(), QStringLiteral("(无)"));
        TYiBaoXuanZeLaunchers::instance().manTeBing = kept;
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(memberOf(gw->callsOf("2001").last(), "dise_codg"), QString());

        QTest::mouseClick(w->Button_Close, Qt::LeftButton);
        // Closing only schedules the deletion, and no event loop is running here that would carry
        // it out. Sending the deferred deletions by hand destroys the window now, so that the
        // QPointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    void entitlementNeedsItsChoices()
    {
        // The entries go before the window is built, so its medical type list comes up empty. The
        // type name is in upper case because ziDian() stores it that way.
        dbExecute("DELETE FROM G_BA01_B1901 WHERE F_TYPE = 'MED_TYPE'");
        TYiBaoRenYuanDaiYuXiangShouJianChaFrm w(nullptr, UserSecurityData());
        // Old content is put in first, so that the empty fields after the click prove that the
        // button cleared them even though no card was read.
        w.Memo_JieGuo->setPlainText("old");
        w.Edit_RenYuanBianHao->setText("P-OLD");
        TMessageBoxRecorder boxes;
        QTest::mouseClick(w.Button_DuKa, Qt::LeftButton); // no card dialog: it would never close
        QVERIFY(w.Memo_JieGuo->toPlainText().isEmpty());
        QVERIFY(w.Edit_RenYuanBianHao->text().isEmpty());
        QCOMPARE(boxes.count(), 0);
        QVERIFY(gw->journal().isEmpty());
    }

    void medicationRecords()
    {
        QPointer<TYiBaoRenYuanManBingYongYaoChaXunFrm> w =
            open<TYiBaoRenYuanManBingYongYaoChaXunFrm>("Action_YiBaoRenYuanManBingYongYaoChaXun");
        QVERIFY(w);
        // The title ends with a space and the comparison is exact.
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-人员慢特病用药记录查询 "));
        refusesWithoutCard(w, w->Button_ChaXun, "5205", QStringLiteral("请先刷卡鉴权，再进行用药记录查询!"));
        TMessageBoxRecorder boxes;
        readCard(w);
        checkPerson(w);
        gw->setEnquiryElements("5205", 2);
        w->DateEdit_Dt1->setDate(QDate(2026, 10, 1));
        w->DateEdit_Dt2->setDate(QDate(2026, 11, 30));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const FakeYiBaoGateway::Call call = gw->callsOf("5205").last();
        // Here the request carries the clinic's area 430105, whereas the entitlement, registration
        // and designated-institution enquiries for the same person carry 430102.
        QCOMPARE(call.head("insuplc_admdvs"), QStringLiteral("430105")); // the clinic's own area
        QCOMPARE(memberOf(call, "psn_no"), gw->defaultPerson().psn_no);
        QCOMPARE(memberOf(call, "begntime"), QStringLiteral("2026-10-01 00:00:00"));
        QCOMPARE(memberOf(call, "endtime"), QStringLiteral("2026-11-30 23:59:59")); // the whole end day
        // listed by time, the codes by their labels
        QCOMPARE(column(w->m_grid, "FEE_OCUR_TIME"), QStringList({"2026-10-15 09:05", "2026-11-02 10:20"}));
        QCOMPARE(column(w->m_grid, "MED_TYPE"), QStringList({QStringLiteral("普通门诊"), QStringLiteral("门诊慢特病")}));
        // The dictionary has no list_type entries, so both codes appear in the type|value form.
        // Together with the times above, the columns also show that the cells of one record stay
        // in the same row.
        QCOMPARE(column(w->m_grid, "LIST_TYPE"), QStringList({"list_type|102", "list_type|101"}));
        QCOMPARE(column(w->m_grid, "PRIC"), QStringList({"3.25", "12.50"}));
        QCOMPARE(w->m_grid.model->headerData(w->m_grid.model->dataSet().fieldIndex("PRODNAME"), Qt::Horizontal),
                 QVariant(QStringLiteral("名称")));
        // a second enquiry adds its rows; an empty answer adds none
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // Two rows from the first enquiry and two from this one. The list is not emptied by an
        // enquiry and repeats the same records, so the count grows from 2 to 4.
        QCOMPARE(w->m_grid.model->rowCount(), 4);
        gw->setEnquiryElements("5205", 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_grid.model->rowCount(), 4);
        // Three 5205 calls have gone out by now: two with records and one with an empty answer.
        // The fault is therefore set on the fourth, which is the next click.
        gw->addFault("5205", 4, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用5205人员慢特病用药记录查询返回错误，接口返回的错误信息是:\r\n") + kFailure);
        QCOMPARE(w->m_grid.model->rowCount(), 4);
        // the next card read empties the list
        readCard(w);
        QCOMPARE(w->m_grid.model->rowCount(), 0);
    }

    void registrations()
    {
        QPointer<TYiBaoRenYuanManBingBeiAnChaXunFrm> w =
            open<TYiBaoRenYuanManBingBeiAnChaXunFrm>("Action_YiBaoRenYuanManBingBeiAnChaXun");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-人员慢特病备案查询"));
        refusesWithoutCard(w, w->Button_ChaXun, "5301", QStringLiteral("请先刷卡鉴权，再进行人员慢特病备案查询!"));
        TMessageBoxRecorder boxes;
        readCard(w);
        checkPerson(w);
        gw->setEnquiryElements("5301", 2);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const FakeYiBaoGateway::Call call = gw->callsOf("5301").last();
        QCOMPARE(call.head("insuplc_admdvs"), QStringLiteral("430102"));
        QCOMPARE(memberOf(call, "psn_no"), gw->defaultPerson().psn_no);
        const QString rule = QString(46, QChar(u'='));
        // The same layout as the entitlement result: two line breaks and a rule before each
        // element, and a blank after the label when the registration has no end date.
        QCOMPARE(w->Memo_JieGuo->toPlainText(),
                 "\n\n" + rule + QStringLiteral("\n门慢门特病种目录代码:M03900\n门慢门特病种名称:高血压\n开始日期:2025-01-01    结束日期:2027-12-31")
                     + "\n\n" + rule
                     + QStringLiteral("\n门慢门特病种目录代码:M07800\n门慢门特病种名称:糖尿病\n开始日期:2025-06-01    结束日期:"));
        // Call 1 was the successful enquiry, so the refusal falls on call 2. Setting zero elements
        // afterwards makes call 3 an accepted but empty answer.
        gw->addFault("5301", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用5301人员慢特病备案查询返回错误，接口返回的错误信息是:\r\n") + kFailure);
        gw->setEnquiryElements("5301", 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QVERIFY(w->Memo_JieGuo->toPlainText().isEmpty());
        // a new card read clears the result first
        gw->setEnquiryElements("5301", 1);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QVERIFY(!w->Memo_JieGuo->toPlainText().isEmpty());
        // The read is cancelled, and yet both the result and the person are gone. The window
        // clears them before the dialog opens, so one person's registrations cannot remain on
        // screen beside the next card.
        readCard(w, false);
        QVERIFY(w->Memo_JieGuo->toPlainText().isEmpty());
        QVERIFY(w->Edit_RenYuanBianHao->text().isEmpty());
    }

    void designatedInstitutions()
    {
        QPointer<TYiBaoRenYuanDingDianXinXiChaXunFrm> w =
            open<TYiBaoRenYuanDingDianXinXiChaXunFrm>("Action_YiBaoRenYuanDingDianXinXiChaXun");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-人员定点信息查询"));
        // Although 01 was inserted after 03, it is listed first because of its sort number; index
        // 1 further down is therefore 03.
        QCOMPARE(w->ComboBox_biz_appy_type->itemText(0), QStringLiteral("定点医疗机构选点"));
        refusesWithoutCard(w, w->Button_ChaXun, "5302", QStringLiteral("请先刷卡鉴权，再进行人员定点信息查询!"));
        TMessageBoxRecorder boxes;
        readCard(w);
        checkPerson(w);
        gw->setEnquiryElements("5302", 2, 300);
        w->ComboBox_biz_appy_type->setCurrentIndex(1);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const FakeYiBaoGateway::Call call = gw->callsOf("5302").last();
        QCOMPARE(call.head("insuplc_admdvs"), QStringLiteral("430102"));
        QCOMPARE(memberOf(call, "biz_appy_type"), QStringLiteral("03"));
        // by rank; the insurance type by its label; the memo cut to 200
        QCOMPARE(column(w->m_grid, "FIX_SRT_NO"), QStringList({"8", "9"}));
        QCOMPARE(column(w->m_grid, "INSUTYPE"), QStringList({QStringLiteral("城乡居民基本医疗保险"), QStringLiteral("职工基本医疗保险")}));
        // value(0) gives an empty string when the list has no rows, so a missing record shows up
        // as a length of 0 against 200 instead of an index out of range.
        QCOMPARE(column(w->m_grid, "MEMO").value(0).size(), 200);
        QCOMPARE(column(w->m_grid, "ENDDATE"), QStringList({"", "2026-12-31"}));
        gw->addFault("5302", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用5302 人员定点信息查询返回错误，接口返回的错误信息是:\r\n") + kFailure);
        gw->setEnquiryElements("5302", 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // Neither the refusal nor the empty answer touched the grid, so the two rows of the first
        // enquiry are still there.
        QCOMPARE(w->m_grid.model->rowCount(), 2);
    }

    void designatedInstitutionsNeedATypeList()
    {
        dbExecute("DELETE FROM G_BA01_B1901 WHERE F_TYPE = 'BIZ_APPY_TYPE'");
        TYiBaoRenYuanDingDianXinXiChaXunFrm w(nullptr, UserSecurityData());
        TMessageBoxRecorder boxes;
        QTest::mouseClick(w.Button_ChaXun, Qt::LeftButton);
        // No card was read either, but the message is about the type list, so the window checks
        // the type before it asks for a card.
        QCOMPARE(boxes.lastText(), QStringLiteral("没有业务申请类型参数!"));
    }

    void institutionLookups()
    {
        QPointer<TYiBaoDingDianJiGouXinXiHuoQuFrm> w =
            open<TYiBaoDingDianJiGouXinXiHuoQuFrm>("Action_YiBaoJiGouXinXiHuoQu");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-定点医药机构信息获取"));
        QCOMPARE(w->ComboBox_fixmedins_type->itemText(1), QStringLiteral("定点零售药店"));
        TMessageBoxRecorder boxes;
        // neither name nor code: nothing is sent
        w->Edit_JiGouMingCheng->setText("   ");
        // The name holds nothing but spaces, which counts as no name at all, and the code is empty
        // as well.
        QTest::mouseClick(w->Button_1201, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("机构编码和机构名称至少输入一个才能查询,机构名称可以输入关键字模糊查询!"));
        QVERIFY(gw->callsOf("1201").isEmpty());
        w->Edit_JiGouMingCheng->setText(QStringLiteral(" 青禾 "));
        w->ComboBox_fixmedins_type->setCurrentIndex(1);
        QTest::mouseClick(w->Button_1201, Qt::LeftButton);
        // The single box is the earlier refusal, so this lookup went through without a message.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(gw->callsOf("1201").size(), 1);
        const FakeYiBaoGateway::Call call = gw->callsOf("1201").last();
        QCOMPARE(call.head("insuplc_admdvs"), QStringLiteral("430105"));
        // The complete input is compared, which fixes the order of the members too. The name has
        // lost its surrounding spaces, the type is the 2 of the second item, and the empty code is
        // sent instead of being left out.
        QCOMPARE(call.input()->toJson(), QStringLiteral("{\"medinsinfo\":{\"fixmedins_type\":\"2\",\"fixmedins_name\":\"青禾\","
                                                        "\"fixmedins_code\":\"\"}}"));
        const QString text = w->Memo_1201_JieGuo->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("\n======本次共获取到 2 条机构信息======\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("定点机构类型:定点零售药店\n定点医药机构编号:H43010500001\n")));
        QVERIFY(text.contains(QStringLiteral("医院等级:一级甲等")));
        QVERIFY(text.endsWith(QStringLiteral("医院等级:hosp_lv|99")));
        // a refusal in its own words; the result stays
        gw->addFault("1201", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_1201, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用1201获取定点机构信息返回错误，接口返回的错误信息是:\r\n") + kFailure);
        QCOMPARE(w->Memo_1201_JieGuo->toPlainText(), text);
        gw->setEnquiryElements("1201", 0);
        QTest::mouseClick(w->Button_1201, Qt::LeftButton);
        // An empty answer replaces the old text by a heading with the count 0, unlike a refusal,
        // which leaves the text alone.
        QCOMPARE(w->Memo_1201_JieGuo->toPlainText(), QStringLiteral("\n======本次共获取到 0 条机构信息======"));

        w->PageControl->setCurrentIndex(1);
        QTest::mouseClick(w->Button_5101, Qt::LeftButton);
        QCOMPARE(gw->callsOf("5101").size(), 1);
        QCOMPARE(gw->callsOf("5101").last().head("insuplc_admdvs"), QStringLiteral("430105"));
        QVERIFY(w->Memo_5101_JieGuo->toPlainText().startsWith(QStringLiteral("\n======本次共获取到 2 条科室信息======\n")));
        QVERIFY(w->Memo_5101_JieGuo->toPlainText().contains(QStringLiteral("开始时间:2025-03-01\n科室负责人姓名:王医生\n")));
        QVERIFY(w->Memo_5101_JieGuo->toPlainText().contains(QStringLiteral("科别:中医科")));
        gw->addFault("5101", 2, FakeYiBaoGateway::Fault::NonJson);
        QTest::mouseClick(w->Button_5101, Qt::LeftButton);
        // The answer could not be read as JSON, so the message starts with 【HIS】 and speaks of
        // local parsing, where a refusal by the platform starts with 【医保接口】. The departments
        // fetched before stay on screen.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("【HIS】本地解析医保接口 5101 交易返回的JSON失败")));
        QVERIFY(w->Memo_5101_JieGuo->toPlainText().contains(QStringLiteral("2 条科室信息")));

        w->PageControl->setCurrentIndex(2);
        QTest::mouseClick(w->Button_5102, Qt::LeftButton);
        QCOMPARE(gw->callsOf("5102").size(), 1);
        const FakeYiBaoGateway::Call p = gw->callsOf("5102").last();
        // Nothing was chosen on this page, so the type is that of the first item. The empty
        // certificate number is still sent as a member.
        QCOMPARE(memberOf(p, "prac_psn_type"), QStringLiteral("1"));
        QCOMPARE(memberOf(p, "certno"), QString());
        const QString staff = w->Memo_5102_JieGuo->toPlainText();
        QVERIFY(staff.startsWith(QStringLiteral("\n======本次共获取到 2 名医执人员信息======\n")));
        QVERIFY(staff.contains(QStringLiteral("执业人员分类:医师\n")));
        QVERIFY(staff.contains(QStringLiteral("结束时间:2030-12-31\n")));
        QVERIFY(staff.contains(QStringLiteral("结束时间:\n变更原因:新注册")));
        gw->addFault("5102", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_5102, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用5102医执人员信息查询返回错误，接口返回的错误信息是:\r\n") + kFailure);
        QCOMPARE(w->Memo_5102_JieGuo->toPlainText(), staff);
    }

    void institutionLookupsNeedTheirTypes()
    {
        dbExecute("DELETE FROM G_BA01_B1901 WHERE F_TYPE IN ('FIXMEDINS_TYPE', 'PRAC_PSN_TYPE')");
        TYiBaoDingDianJiGouXinXiHuoQuFrm w(nullptr, UserSecurityData());
        w.show();
        TMessageBoxRecorder boxes;
        // A code is filled in, so the check for name or code is satisfied and the message that
        // follows can only be about the missing institution type.
        w.Edit_JiGouBianMa->setText("H43010500001");
        QTest::mouseClick(w.Button_1201, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("没有机构类型参数!"));
        w.PageControl->setCurrentIndex(2);
        QTest::mouseClick(w.Button_5102, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("没有人员类型参数!"));
        QVERIFY(gw->journal().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestYbjkChaXunWindow)
#include "tst_ybjk_chaxun_window.moc"
