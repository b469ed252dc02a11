// The print service: the template rule (preferred template or chooser), printer choice, the
// engine's error message, the factory.
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "printing/UDaYinMuBanXuanZeDlg.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"
#include "tests/support/PrintCapture.h"

#include <QTableWidget>
#include <QtTest>

namespace {

// Stores the fixture templates (operator 1).
const TmyUserSecurityData kAuthor = [] {
    // A lambda called on the spot lets the object be const although its UserSN is set after
    // construction.
    TmyUserSecurityData usd = testsupport::withEveryRight();
    usd.UserSN = 1;
    return usd;
}();

// A frame of the registration-ticket kind: one master row, key -1 means "no such document".
class TestFrame : public TFrame_PRN {
public:
    using TFrame_PRN::TFrame_PRN;
    // Rebuilds the master table, appends its single row, fills in the institution and the number,
    // and only then runs the print. The row must exist before setValue addresses row 0.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 key, const QList<TValue> &) override
    {
        // Leaves before any table is touched or the print is started, so a missing document gives
        // false without a message box.
        if (key < 0)
            return false;
        auto fields = JiGouZiDuan();
        fields.append({"DANJUHAO", fb::FieldType::BigInt});
        ChongJianBiao(FR_MT_A, fields);
        FR_MT_A.appendRow();
        TianJiGouXinXi(usd);
        FR_MT_A.setValue(0, "DANJUHAO", key);
        return YunXingDaYin(usd);
    }
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override { return YunXingSheJi(usd); }

protected:
    // The same category text is used to register the frame and to store its templates. If one of
    // them differed, the print would not find its template.
    QString DaYinLeiBie() const override { return QStringLiteral("挂号单"); }
    // The alias joins the field to the template: doc() refers to 单据号, which is DANJUHAO here.
    void BangDingShuJuJi() override { BangDing(JiGouBieMing() << QStringLiteral("DANJUHAO=单据号")); }
};

// A frame of an order document: the institution and the order header (a subset of its fields).
class OrderFrame : public TFrame_PRN {
public:
    using TFrame_PRN::TFrame_PRN;
    // Both overrides only report failure, because the tests use this class for its header block
    // and never print or design with it.
    bool DaYinShuJu(const TmyUserSecurityData *, qint64, const QList<TValue> &) override { return false; }
    bool SheJiDaYinMuBan(const TmyUserSecurityData *) override { return false; }
    using TFrame_PRN::YiZhuTouBieMing;
    using TFrame_PRN::YiZhuTouZiDuan;
    // Fills the master row as the order frames do; false when the order is not found.
    bool fillHeader(qint64 order, const QStringList &fields)
    {
        // Starts from the institution fields and adds the requested header fields in the order of
        // YiZhuTouZiDuan, not in the caller's order. Names are compared exactly, case included,
        // and an unknown one is silently left out.
        auto all = JiGouZiDuan();
        for (const auto &f : YiZhuTouZiDuan())
            if (fields.contains(f.first))
                all.append(f);
        ChongJianBiao(FR_MT_A, all);
        FR_MT_A.appendRow();
        // The table may lack many header fields at this point, so TianYiZhuTou has to cope with a
        // frame that prints only some of them.
        return TianYiZhuTou(order);
    }

protected:
    QString DaYinLeiBie() const override { return QStringLiteral("处方单"); }
    void BangDingShuJuJi() override { BangDing(JiGouBieMing() + YiZhuTouBieMing()); }
};

// Makes a template with a single text item, so the first item on the first page tells everything:
// label, institution name and document number. Label 甲 with key 7 and a named institution prints
// as "甲 长青社区卫生服务站 7".
QByteArray doc(const QString &label)
{
    return QStringLiteral("<report><band type=\"reportTitle\" height=\"10\"><text x=\"0\" y=\"0\" width=\"150\" height=\"8\">%1 [F_A.\"机构名称\"] [F_A.\"单据号\"]</text></band></report>")
        .arg(label)
        .toUtf8();
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // init() creates these afresh and cleanup() releases them, so no test sees rows written by
    // another.
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    TmyUserSecurityData usd;
    // Lives as long as the test object, unlike the database, which is why init() has to clear it.
    testsupport::PrintCapture capture;

    // The first text line of every printed document.
    QStringList printed() const
    {
        QStringList lines;
        // A report without pages or items adds an empty string instead of being skipped, so the
        // list length always equals the number of printed documents. Wrapped lines are joined
        // without a separator to read as one text.
        for (const report::PreparedReport &r : capture.printed)
            lines << (r.pages.isEmpty() || r.pages[0].items.isEmpty() ? QString() : r.pages[0].items[0].lines.join(""));
        return lines;
    }
    // The printer each one went to.
    QStringList printers() const
    {
        QStringList names;
        // Resolves each captured name against the installed printers, so the comparison is made on
        // the printer that would be used and not on the name stored in the template.
        for (const QString &n : capture.printerNames)
            names << report::installedPrinterOrDefault(n);
        return names;
    }
    // Created anew for each test, so its count starts at zero.
    std::unique_ptr<TMessageBoxRecorder> boxes;

private slots:
    void initTestCase()
    {
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        // Runs once for the whole program and registers this single category. The factory test
        // depends on that: 处方单 is a known category but has no frame here. The creator returns a
        // raw pointer that the caller must own.
        TFrame_PRN::ZhuCeDaYinLeiBie(QStringLiteral("挂号单"), [](QWidget *o) { return new TestFrame(o); });
    }
    // Qt Test calls this before every test function and again for every data row, so the rows of
    // templateRule do not see each other's templates.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        // Empties the template table, so that the number of preferred templates and the chooser's
        // list depend only on what a test stores.
        dm->Execute("DELETE FROM G_AC02");
        capture.clear();
        boxes = std::make_unique<TMessageBoxRecorder>();
    }
    void cleanup()
    {
        // Reverses init(). The global pointer is cleared while the data module still exists, so it
        // never points to a destroyed object.
        boxes.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void factory_data()
    {
        QTest::addColumn<QString>("leibie");
        QTest::addColumn<bool>("frame");
        QTest::newRow("registered") << "挂号单" << true;
        // A valid category without a registered creator gives null, the same as an unknown name,
        // so callers have to check the pointer.
        QTest::newRow("category without a frame yet") << "处方单" << false;
        QTest::newRow("not a category") << "挂号" << false;
        // The category is matched exactly: one leading blank is enough to find nothing.
        QTest::newRow("case and blanks count") << " 挂号单" << false;
    }
    void factory()
    {
        QFETCH(QString, leibie);
        QFETCH(bool, frame);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, leibie));
        QCOMPARE(f != nullptr, frame);
        // The list holds all 18 categories although only one frame is registered, so it does not
        // depend on registration.
        QCOMPARE(TFrame_PRN::DaYinLeiBieLieBiao().size(), 18);
    }

    void templateRule_data()
    {
        QTest::addColumn<QStringList>("preferred");  // names of preferred templates
        QTest::addColumn<QString>("chooserAnswer");  // "" = no chooser expected, name to pick, or "cancel"
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("printedName");
        // Exactly one preferred template is taken without asking. With none or with several the
        // choice is open, and the chooser decides.
        QTest::newRow("one preferred: no dialog") << QStringList{"乙"} << "" << true << "乙";
        QTest::newRow("none preferred: chooser") << QStringList{} << "甲" << true << "甲";
        QTest::newRow("two preferred: chooser") << QStringList{"甲", "乙"} << "乙" << true << "乙";
        QTest::newRow("chooser cancelled") << QStringList{} << "cancel" << false << "";
    }
    void templateRule()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, chooserAnswer);
        QFETCH(bool, result);
        QFETCH(QString, printedName);
        // 甲 is stored before 乙, so the expected list with 乙 first can't come from the order of
        // insertion.
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            const qint64 id = dm->DaYinMuBan_ZengJia(kAuthor, name, "挂号单", "", doc(name), false, false);
            if (preferred.contains(name)) // several preferred only through a direct write
                dm->Execute("UPDATE G_AC02 SET SHIFOUSHOUXUAN = TRUE WHERE LIUSHUISN = :ID", {{"ID", id}});
        }
        dm->DaYinMuBan_ZengJia(kAuthor, "停用", "挂号单", "", doc("停用"), false, false);
        // The template is stored normally and then disabled by a direct write, so its absence from
        // the chooser is due to ISLOCKED alone.
        dm->Execute("UPDATE G_AC02 SET ISLOCKED = TRUE WHERE MUBANMINGCHENG = '停用'");
        bool chooserShown = false;
        QStringList listed;
        // answered when asked for; a rule that takes a template itself must not ask
        testsupport::DialogAnswer<TDaYinMuBanXuanZeDlg> chooser(
            [&](TDaYinMuBanXuanZeDlg *dlg) {
                chooserShown = true;
                for (int r = 0; r < dlg->Grid()->rowCount(); ++r)
                    listed << dlg->Grid()->item(r, 2)->text();
                // An unexpected chooser is closed with Escape as well. The test then fails at the
                // chooserShown check instead of hanging in a modal dialog.
                if (chooserAnswer == "cancel" || chooserAnswer.isEmpty()) {
                    QTest::keyClick(dlg, Qt::Key_Escape);
                    return;
                }
                // The names were collected row by row, so an index in listed is also the grid row.
                dlg->Grid()->selectRow(listed.indexOf(chooserAnswer));
                QTest::keyClick(dlg, Qt::Key_Return);
            },
            chooserAnswer.isEmpty() ? testsupport::DialogExpected::Maybe : testsupport::DialogExpected::Shown);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QCOMPARE(f->DaYinShuJu(&usd, 42, {}), result);
        QCOMPARE(chooserShown, !chooserAnswer.isEmpty());
        if (chooserShown)
            QCOMPARE(listed, QStringList({"乙", "甲"})); // by name; the disabled one is not offered
        // With 乙 chosen and key 42 the text is "乙 (未设置诊所名称) 42", where the bracketed part stands
        // in for an institution name not yet set. A cancelled chooser prints nothing.
        QCOMPARE(printed(), result ? QStringList{printedName + " (未设置诊所名称) 42"} : QStringList{});
        // Cancelling is the user's decision and not an error, so it must not raise a message box
        // either.
        QCOMPARE(boxes->count(), 0);
    }

    void missingPrinterFallsBackToDefault()
    {
        // The template is not preferred, so the chooser opens and its printer column can be read
        // before the dialog is accepted.
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "挂号单", "没有这台打印机", doc("甲"), false, false);
        QString shown;
        testsupport::DialogAnswer<TDaYinMuBanXuanZeDlg> chooser([&](TDaYinMuBanXuanZeDlg *dlg) {
            shown = dlg->Grid()->item(0, 3)->text();
            dlg->QueDing();
        });
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QVERIFY(f->DaYinShuJu(&usd, 1, {}));
        QCOMPARE(shown, QString("打印机<没有这台打印机>无效,使用默认打印"));
        QCOMPARE(printers(), QStringList{QString()});
        // The fallback does not overwrite the name on the report object, which still holds what
        // the template asked for.
        QCOMPARE(FRDataModule()->frxReport1.PrinterName, QString("没有这台打印机"));
    }

    void missingDocumentAndEngineErrors()
    {
        // The template holds an element the engine refuses, so the failure comes from loading it
        // and not from the data.
        dm->DaYinMuBan_ZengJia(kAuthor, "坏", "挂号单", "", "<report><script/></report>", true, false);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        // The missing document is tried first, while the box count is still zero. This separates
        // the silent refusal from the engine error that follows with key 5.
        QVERIFY(!f->DaYinShuJu(&usd, -1, {}));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!f->DaYinShuJu(&usd, 5, {}));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->lastKind(), TMessageBoxKind::Error);
        // Only the beginning is compared, which leaves the engine free to add details after the
        // fixed prefix.
        QVERIFY2(boxes->lastText().startsWith("打印引擎出现错误,错误信息是:\r\n\r\n样式模板格式错误"), qPrintable(boxes->lastText()));
        QVERIFY(printed().isEmpty());
    }

    void orderHeaderBlock_data()
    {
        QTest::addColumn<QString>("birth");     // SQL of the patient's birth date
        QTest::addColumn<QString>("orderTime"); // SQL of the order's time
        QTest::addColumn<QString>("age");
        // The order falls on the 46th birthday, which already counts as a full year. The age is
        // taken at the time of the order, so the result does not change with the day the test
        // runs.
        QTest::newRow("born") << "TIMESTAMP '1980-03-04 08:00:00'" << "TIMESTAMP '2026-03-04 09:30:00'" << "46岁";
        QTest::newRow("no birth date, order of an earlier day") << "NULL" << "TIMESTAMP '2020-01-02 09:30:00'" << "";
        // Without a birth date the age depends on the day of the order: empty for an earlier day,
        // 0岁 for today. FUN_NOW() lets the database supply today, so no date has to be kept
        // current.
        QTest::newRow("no birth date, order of today") << "NULL" << "FUN_NOW()" << "0岁";
    }
    void orderHeaderBlock()
    {
        QFETCH(QString, birth);
        QFETCH(QString, orderTime);
        QFETCH(QString, age);
        // The rows form a chain: order 9104 points to patient 9103 and doctor 9102, and the doctor
        // to department 9101. The header has to follow it to find the names checked below.
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, R_GUID, R_LASTMODIFYTIME) "
                    "VALUES (9101, '中医内科', 'd9101', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME) "
                    "VALUES (9102, '李时珍', 9101, 'u9102', CURRENT_TIMESTAMP)");
        // The blanks around the patient's name are deliberate, as the header must print it
        // trimmed. The birth date is joined in as SQL text so that it can be NULL or a timestamp
        // literal.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, LXDZ_TXDZ, LXDH, PROFESSIONAL, CARD_SBK, ALLERGYDRUG, "
                    "PASTILLNESS, R_GUID, R_LASTMODIFYTIME) VALUES (9103, ' 张三丰 ', '男', " + birth +
                        ", '长沙市天心区', '13800000000', '教师', 'SB001', '青霉素', '高血压', 'p9103', CURRENT_TIMESTAMP)");
        // The diagnosis has 104 characters, 100 equal ones and 4 more, so the header must cut off
        // exactly the last four.
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, YONGYAOYIZHU, "
                    "LINCHUANGZHENDUAN, YONGYAOLEIXING, R_GUID, R_LASTMODIFYTIME) VALUES (9104, 9103, 9102, " + orderTime +
                        ", '饭后服用', :ZD, '普通处方', 'o9104', CURRENT_TIMESTAMP)",
                    {{"ZD", QString(100, QChar(0x611F)) + QStringLiteral("多出的字")}});
        OrderFrame f;
        QVERIFY(f.fillHeader(9104, {"BINGRENXINGMING", "BINGRENNIANLING", "BINGRENBIANHAO", "BINGRENDIZHI",
                                    "ALLERGYDRUG", "LinChuangZhenDuan", "YONGYAOLEIXING", "YISHENGXINGMING",
                                    "KESHIMINGCHENG", "YiZhuRiQi", "YiZhuHao", "DAYINRIQI"}));
        const fb::DataSet &a = f.FR_MT_A;
        QCOMPARE(a.rowCount(), 1);
        QCOMPARE(a.value(0, "BINGRENXINGMING").toString(), QString("张三丰"));
        QCOMPARE(a.value(0, "BINGRENNIANLING").toString(), age);
        QCOMPARE(a.value(0, "BINGRENBIANHAO").toLongLong(), 9103LL);
        QCOMPARE(a.value(0, "BINGRENDIZHI").toString(), QString("长沙市天心区"));
        QCOMPARE(a.value(0, "ALLERGYDRUG").toString(), QString("青霉素"));
        QCOMPARE(a.value(0, "LinChuangZhenDuan").toString(), QString(100, QChar(0x611F))); // cut to its width
        QCOMPARE(a.value(0, "YONGYAOLEIXING").toString(), QString("普通处方"));
        QCOMPARE(a.value(0, "YISHENGXINGMING").toString(), QString("李时珍"));
        QCOMPARE(a.value(0, "KESHIMINGCHENG").toString(), QString("中医内科"));
        QCOMPARE(a.value(0, "YiZhuHao").toLongLong(), 9104LL);
        QVERIFY(a.value(0, "YiZhuRiQi").toDateTime().isValid());
        // The print date is compared with the database server's clock and may differ by up to a
        // minute, since time passes between filling and checking.
        QVERIFY(qAbs(a.value(0, "DAYINRIQI").toDateTime().secsTo(dm->DBExecProc_GetDBServerDateTime())) < 60);
        QCOMPARE(a.fieldIndex("BINGRENDIANHUA"), -1); // only the fields the frame prints
        // the aliases the built-in templates use
        const QStringList aliases = OrderFrame::YiZhuTouBieMing();
        QVERIFY(aliases.contains("BINGRENXINGMING=病人姓名") && aliases.contains("YiZhuHao=处方医嘱号") &&
                aliases.contains("DAYINRIQI=打印日期") && aliases.contains("KESHIMINGCHENG=科室"));
        // Compares only the counts, which is enough to catch a header field added without its
        // alias.
        QCOMPARE(aliases.size(), OrderFrame::YiZhuTouZiDuan().size());
        // no such order
        OrderFrame none;
        // An order number that does not exist must be reported as false, so that a frame can stop
        // before printing an empty header.
        QVERIFY(!none.fillHeader(9999, {"BINGRENXINGMING"}));
    }

    void institutionNameComesFromRules()
    {
        // The name is changed after init() has connected the data module, so a copy remembered
        // from the connection would fail this test.
        dm->Execute("UPDATE G_AC01 SET JIGOUMINGCHENG = '长青社区卫生服务站'");
        // Stored with the first flag true, unlike the templates in templateRule, so the print goes
        // through without a chooser and no dialog answer is prepared.
        dm->DaYinMuBan_ZengJia(kAuthor, "甲", "挂号单", "", doc("甲"), true, false);
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, "挂号单"));
        QVERIFY(f->DaYinShuJu(&usd, 7, {}));
        QCOMPARE(printed(), QStringList{"甲 长青社区卫生服务站 7"});
    }
};

QTEST_MAIN(TestPrintService)
#include "tst_print_service.moc"
