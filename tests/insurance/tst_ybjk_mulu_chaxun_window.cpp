// The online catalogue enquiry against the stand-in gateway: opened from its action, each tab's
// refusal without a condition, what each request carries (validity value, area), the first
// page of 100 rows, an empty answer, a platform refusal, and clearing one tab only.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/gateway/UYBJK_HuNan_FuMa.h"
#include "insurance/UYiBaoJu_YiBaoMuLuChaXun.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// The leading << belongs to the macro, so when a field-list macro expands several K(name) side by
// side they chain onto one stream expression that appends each name as text.
#define K(n) << QStringLiteral(#n)
// Builds the answer's field names from the program's own field-list macros, with K in all six
// parameter places, so the fake rows follow those lists without a second copy here. An infno other
// than 1304, 1312 or 1318 falls through to the 1319 list.
QStringList keys(const QString &infno)
{
    QStringList k;
    if (infno == "1304")
        k YBJK_1304OUT(K, K, K, K, K, K);
    else if (infno == "1312")
        k YBJK_1312OUT(K, K, K, K, K, K);
    else if (infno == "1318")
        k YBJK_1318OUT(K, K, K, K, K, K);
    else
        k YBJK_1319OUT(K, K, K, K, K, K);
    return k;
}
#undef K

// `n` answer rows of a query; names count down so that the window's sort shows.
QList<TYbJson> rows(const QString &infno, int n)
{
    QList<TYbJson> out;
    for (int i = 1; i <= n; ++i) {
        TYbJson r = TYbJson::object();
        for (const QString &k : keys(infno)) {
            // The value is picked by field name, so a row of any of the four queries can be built
            // by the same loop. Date and time fields need text that reads as a date; one full
            // timestamp is used for both kinds.
            if (k.endsWith("date") || k.endsWith("_time"))
                r.add(k, QStringLiteral("2026-01-02 03:04:05"));
            else if (k == "min_pac_cnt")
                r.add(k, QStringLiteral("10"));
            else if (k == "hilist_pric_uplmt_amt" || k == "selfpay_prop")
                r.add(k, TYbJson::numberText(QStringLiteral("12.50")));
            else if (k == "drug_genname" || k == "hilist_name")
                r.add(k, QStringLiteral("名称%1").arg(1000 - i));
            else
                r.add(k, QStringLiteral("%1-%2").arg(k).arg(i));
        }
        out << r;
    }
    return out;
}

// Reads one member of the request's "data" object as text. An absent input, data object or member
// gives "<missing>", which keeps it apart from a member sent empty; the checks against QString()
// below rely on that difference.
QString dataMember(const FakeYiBaoGateway::Call &c, const char *name)
{
    const TYbJson *d = c.input() ? c.input()->find("data") : nullptr;
    const TYbJson *v = d ? d->find(QString::fromLatin1(name)) : nullptr;
    return v ? v->textForm() : QStringLiteral("<missing>");
}

} // namespace

// Runs one window through its four query tabs in a single test. GatewayWindowFixture supplies the
// main window, the database helpers and the fake gateway `gw`; answers are queued on `gw` before a
// button is clicked, and afterwards the test compares both the grid and the recorded request.
// Later steps lean on results left by earlier ones, so their order matters.
class TestYbjkMuLuChaXunWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        // The two validity entries are stored before the main window is shown, so they are in
        // place when the query window fills its validity boxes.
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (1, 'VALI_FLAG', '1', '有效', 1, '1')");
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (2, 'VALI_FLAG', '0', '无效', 2, '1')");
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void queries()
    {
        TMessageBoxRecorder boxes;
        main->Action("Action_YiBaoJuMuLuChaXun")->trigger();
        // The action opens the window, and OpenWindow with the same action name hands it back. The
        // cast gives null for another window class, which QVERIFY(w) catches before w is used.
        QPointer<TYiBaoJu_YiBaoMuLuChaXun> w =
            qobject_cast<TYiBaoJu_YiBaoMuLuChaXun *>(main->OpenWindow("Action_YiBaoJuMuLuChaXun"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-医保目录查询"));
        QCOMPARE(w->TabControl1->count(), 4);
        auto &t1304 = w->tab("1304");
        // Two dictionary rows plus the leading "(全部)" entry make three, so index 1 is the first
        // dictionary row, shown as label, two spaces and value.
        QCOMPARE(t1304.ComboBox_vali_flag->count(), 3);
        QCOMPARE(t1304.ComboBox_vali_flag->itemText(1), QStringLiteral("有效  1"));

        // blanks only count as no condition
        t1304.edits[1]->setText("   ");
        t1304.Button_ChaXun->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("至少输入一个条件才能开始查询!"));
        // This tab refuses with its own wording, so the two messages cannot be checked with one
        // shared text.
        auto &t1318 = w->tab("1318");
        t1318.Button_ChaXun->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入查询条件!"));
        // Both refusals must come before any request is sent, hence the empty journal.
        QVERIFY(gw->journal().isEmpty());

        // 1304: 150 matches, the first page of 100 shown sorted by generic name
        gw->setQueryRows("1304", rows("1304", 150));
        // The blanks around the name must be gone from the request, which is checked below as
        // "阿莫".
        t1304.edits[1]->setText(QStringLiteral(" 阿莫 "));
        t1304.ComboBox_vali_flag->setCurrentIndex(1);
        t1304.Button_ChaXun->click();
        QCOMPARE(t1304.model->rowCount(), 100);
        // The first 100 rows carry 999 down to 900, so an ascending sort puts 900 on top. Sorting
        // all 150 before cutting the page would show 850 here.
        QCOMPARE(t1304.model->item(0, 3)->text(), QStringLiteral("名称900"));
        const auto c1304 = gw->callsOf("1304").last();
        QCOMPARE(dataMember(c1304, "drug_genname"), QStringLiteral("阿莫"));
        QCOMPARE(dataMember(c1304, "vali_flag"), QStringLiteral("1"));
        // The test never touches the date on this tab, so this is the window's preset. It goes out
        // with a time part, unlike the 1318 date further down.
        QCOMPARE(dataMember(c1304, "updt_time"), QStringLiteral("2019-01-01 00:00:00"));
        QCOMPARE(dataMember(c1304, "page_size"), QStringLiteral("100"));
        QCOMPARE(c1304.head("insuplc_admdvs"), QStringLiteral("430105"));

        // 1312 restricts to the clinic's own area; "(全部)" sends an empty validity
        auto &t1312 = w->tab("1312");
        gw->setQueryRows("1312", rows("1312", 3));
        t1312.edits[0]->setText("XA01");
        t1312.Button_ChaXun->click();
        QCOMPARE(t1312.model->rowCount(), 3);
        // Three rows carry 999, 998 and 997; the ascending sort brings 997 to the top.
        QCOMPARE(t1312.model->item(0, 1)->text(), QStringLiteral("名称997"));
        QCOMPARE(dataMember(gw->callsOf("1312").last(), "insu_admdvs"), QStringLiteral("430105"));
        // The validity box was left at its first entry. The member must still be present but
        // empty, since an absent one would read "<missing>".
        QCOMPARE(dataMember(gw->callsOf("1312").last(), "vali_flag"), QString());

        // 1318 sends an empty area and the chosen update date; the amount shows as received
        gw->setQueryRows("1318", rows("1318", 2));
        t1318.edits[0]->setText("XA01");
        t1318.DateEdit_updt_time->setDate(QDate(2024, 5, 6));
        t1318.Button_ChaXun->click();
        QCOMPARE(t1318.model->rowCount(), 2);
        // Only the start is compared, so the check holds with or without the trailing zero of
        // 12.50.
        QVERIFY(t1318.model->item(0, 4)->text().startsWith(QStringLiteral("12.5")));
        QCOMPARE(dataMember(gw->callsOf("1318").last(), "insu_admdvs"), QString());
        QCOMPARE(dataMember(gw->callsOf("1318").last(), "updt_time"), QStringLiteral("2024-05-06"));

        // 1319: an empty answer empties the grid without a message
        auto &t1319 = w->tab("1319");
        gw->setQueryRows("1319", rows("1319", 1));
        t1319.edits[0]->setText("XA01");
        t1319.Button_ChaXun->click();
        QCOMPARE(t1319.model->rowCount(), 1);
        // The message count is taken after the successful query, so the comparison below isolates
        // the empty answer. The grid holds one row first, which makes its emptying visible.
        const int shown = boxes.count();
        gw->setQueryRows("1319", {});
        t1319.Button_ChaXun->click();
        QCOMPARE(t1319.model->rowCount(), 0);
        QCOMPARE(boxes.count(), shown);

        // a refusal without "output" is shown and leaves the previous result
        gw->setHandler("1312", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("查询条件有误");
            return a;
        });
        t1312.Button_ChaXun->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("【HIS】本地解析医保接口 1312 交易返回的JSON失败")));
        QVERIFY(boxes.lastText().contains(QStringLiteral("查询条件有误")));
        // These are the three rows of the earlier successful 1312 query.
        QCOMPARE(t1312.model->rowCount(), 3);

        // clearing one tab leaves the others
        t1318.Button_QingKongTiaoJian->click();
        QCOMPARE(t1318.model->rowCount(), 0);
        QVERIFY(t1318.edits[0]->text().isEmpty());
        // Clearing puts the date back to this tab's own preset, replacing the 2024-05-06 chosen
        // above.
        QCOMPARE(t1318.DateEdit_updt_time->date(), QDate(2021, 1, 1));
        // The 1304 and 1312 grids still hold their earlier results, which shows that the button
        // works on its own tab alone.
        QCOMPARE(t1304.model->rowCount(), 100);
        QCOMPARE(t1312.model->rowCount(), 3);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        w->close();
    }
};

QTEST_MAIN(TestYbjkMuLuChaXunWindow)
#include "tst_ybjk_mulu_chaxun_window.moc"
