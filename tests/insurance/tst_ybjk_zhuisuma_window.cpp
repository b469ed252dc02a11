// The trace-code enquiry window against the stand-in gateway: opened from its action, each tab's
// condition rule, the request its fields make (whole days, full-length ids, codes as typed),
// the grid filled with labels, and a failed query leaving the previous result in place.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoYiChuanShuZhuiSuMaChaXunFrm.h"
#include "widgets/UPinMuGuoLv.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// Builds one 3512 element. codg is chosen by the test so that a query by national code can match
// some elements and not others. Only n = 1 gets the flag value that init gives a label; other
// numbers get 9, which has none.
TYbJson received(int n, const QString &codg)
{
    TYbJson o = TYbJson::object();
    for (const char *k : {"fixmedinsCode", "medinsListCodg", "fixmedinsBchno", "medListCodg", "medinsListName",
                          "drugTracCodg", "valiFlag", "opterId", "crterName", "crterId", "optinsNo"}) {
        const QString key = QString::fromLatin1(k);
        QString v = QStringLiteral("%1-%2").arg(key).arg(n);
        if (key == "medListCodg")
            v = codg;
        else if (key == "medinsListCodg")
            v = "1007";
        else if (key == "valiFlag")
            v = n == 1 ? "1" : "9";
        o.add(key, v);
    }
    return o;
}

// Builds one 3513 element, with the visit id and certificate given so that a query can select by
// them. psnCertType and trdnFlag take values labelled in init, while mdtrtSetlType keeps its
// made-up value to show the unlabelled form. updtTime is the text NULL, so each query with these
// elements also covers a time that cannot be read.
TYbJson sold(int n, const QString &mdtrtId, const QString &certno)
{
    TYbJson o = TYbJson::object();
    for (const char *k : {"fixmedinsCode", "medListCodg", "medinsListCodg", "medinsListName", "fixmedinsBchno",
                          "mdtrtId", "mdtrtSetlType", "bkkpSn", "drugTracCodg", "psnNo", "psnCertType", "certno",
                          "psnName", "memo", "trdnFlag", "updtTime", "opterName", "rid", "crteTime", "optTime",
                          "opterId", "crterName", "crterId", "optinsNo"}) {
        const QString key = QString::fromLatin1(k);
        QString v = QStringLiteral("%1-%2").arg(key).arg(n);
        if (key == "mdtrtId")
            v = mdtrtId;
        else if (key == "certno")
            v = certno;
        else if (key == "psnCertType")
            v = "01";
        else if (key == "trdnFlag")
            v = "0";
        else if (key.endsWith("Time"))
            v = key == "updtTime" ? QStringLiteral("NULL") : QStringLiteral("2026-12-10 08:09:10");
        o.add(key, v);
    }
    return o;
}

// Looks the column up by its heading, so the tests do not depend on column order. An unknown
// heading returns a text that names it, which makes the comparison fail with a readable message.
// The row must exist, since its item is dereferenced; check rowCount first.
QString cell(const QStandardItemModel *m, int row, const QString &header)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == header)
            return m->item(row, c)->text();
    return QStringLiteral("<no column %1>").arg(header);
}

} // namespace

class TestYbjkZhuiSuMaWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    TYiBaoYiChuanShuZhuiSuMaChaXunFrm *open()
    {
        // Triggers the action as the menu would, then asks OpenWindow for the same name to get the
        // window itself. The cast gives null if that is another type of window.
        main->Action("Action_YiBaoYiChuanShuZhuiSuMaChaXun")->trigger();
        return qobject_cast<TYiBaoYiChuanShuZhuiSuMaChaXunFrm *>(
            main->OpenWindow("Action_YiBaoYiChuanShuZhuiSuMaChaXun"));
    }
    // Gives the data object of the newest request for infno, or null if there was none or it has
    // no such member. The pointer leads into m_last, so it is valid only until the next call that
    // finds a request.
    const TYbJson *lastData(const QString &infno)
    {
        const auto calls = gw->callsOf(infno);
        if (calls.isEmpty())
            return nullptr;
        // Copied into a member because calls is local and ends with this function.
        m_last = calls.last().request;
        const TYbJson *in = m_last.find(QStringLiteral("input"));
        return in ? in->find(QStringLiteral("data")) : nullptr;
    }
    // Keeps the request behind lastData's pointer alive; tests also read its head members, such as
    // infno, from here.
    TYbJson m_last;

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // The order matters: the label rows need the database the fixture sets up, and they are in
        // place before the main window is shown.
        openGatewayWindows();
        int sn = 0;
        // The label rows the grid checks rely on. A value missing here is shown as field name and
        // value, as in vali_flag|9.
        for (const auto &e : QList<QStringList>{{"VALI_FLAG", "1", "有效"},
                                                {"TRDN_FLAG", "0", "否"},
                                                {"PSN_CERT_TYPE", "01", "居民身份证"}})
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++sn}, {"T", e[0]}, {"V", e[1]}, {"L", e[2]}});
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    // What the receipt tab refuses before anything is sent.
    void receiptConditions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("trace");
        QTest::newRow("nothing") << "" << "";
        // Blanks must count as empty, so the rule works on the trimmed text.
        QTest::newRow("a code of blanks") << "   " << "";
        // A trace code may narrow a query but does not satisfy the rule, which asks for a local
        // item or a national code.
        QTest::newRow("a trace code alone") << "" << "81234567890123456789";
    }
    void receiptConditions()
    {
        QFETCH(QString, code);
        QFETCH(QString, trace);
        // Created before the window is used, so that lastText can report the message raised by the
        // click.
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoYiChuanShuZhuiSuMaChaXunFrm> w = open();
        QVERIFY(w);
        w->Edit_3512_med_list_codg->setText(code);
        w->Edit_3512_drug_trac_codg->setText(trace);
        QTest::mouseClick(w->Button_3512_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("本机构药品信息、医疗目录编码必须二者选择一个!"));
        // The message alone would not prove that the query stopped; the gateway must have received
        // no 3512 call either.
        QVERIFY(gw->callsOf("3512").isEmpty());
        QCOMPARE(w->Edit_3512_med_list_codg->text(), code); // nothing typed is lost
        w->close();
    }

    void receiptQuery()
    {
        // Two of the three elements carry XA01, the code queried below, so two rows are expected
        // and the third must not appear.
        gw->setTraceCodes("3512", {received(1, "XA01"), received(2, "XA01"), received(3, "XB02")});
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoYiChuanShuZhuiSuMaChaXunFrm> w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("医保端-已上传进销存追溯码信息查询"));
        QCOMPARE(w->TabControl1->count(), 2);
        QCOMPARE(w->TabControl1->tabText(0), QStringLiteral("入库商品追溯信息查询"));
        QCOMPARE(w->TabControl1->tabText(1), QStringLiteral("商品销售追溯信息查询"));
        // The item box starts without a choice, so an empty medins_list_codg is what a user sends
        // who picks nothing.
        QVERIFY(w->Edit_3512_medins_list_codg->Edit->text().isEmpty());

        // Dates are set explicitly to keep the expected request independent of the day the test
        // runs.
        w->DateEdit_3512_Dt1->setDate(QDate(2026, 11, 1));
        w->DateEdit_3512_Dt2->setDate(QDate(2026, 11, 30));
        w->Edit_3512_med_list_codg->setText("XA01");
        // The number given here is what the request carries, as the text "1007"; the name is not
        // sent.
        w->Edit_3512_medins_list_codg->SheZhi(1007, QStringLiteral("阿莫西林胶囊"));
        // Two blanks must arrive as an empty text. The builder leaves texts as they stand, so the
        // trimming has to happen in the window.
        w->Edit_3512_drug_trac_codg->setText("  ");
        QTest::mouseClick(w->Button_3512_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("查询成功!"));
        const TYbJson *data = lastData("3512");
        QVERIFY(data);
        QCOMPARE(data->toJson(),
                 QStringLiteral("{\"fixmedins_code\":\"H43010500001\",\"medins_list_codg\":\"1007\","
                                "\"fixmedins_bchno\":\"\",\"begndate\":\"2026-11-01\",\"enddate\":\"2026-11-30\","
                                "\"med_list_codg\":\"XA01\",\"drug_trac_codg\":\"\"}"));
        QCOMPARE(m_last.find("infno")->textForm(), QStringLiteral("3512"));
        QCOMPARE(w->FDMemTable_3512->rowCount(), 2);
        QCOMPARE(cell(w->FDMemTable_3512, 0, "批次流水号"), QStringLiteral("fixmedinsBchno-1"));
        QCOMPARE(cell(w->FDMemTable_3512, 0, "有效标志"), QStringLiteral("有效"));
        QCOMPARE(cell(w->FDMemTable_3512, 1, "有效标志"), QStringLiteral("vali_flag|9")); // no label
        QCOMPARE(cell(w->FDMemTable_3512, 1, "药品追溯码"), QStringLiteral("drugTracCodg-2"));
        QCOMPARE(cell(w->FDMemTable_3512, 1, "经办机构编号"), QStringLiteral("optinsNo-2"));

        // a refusal and an unreadable answer leave the result in place
        gw->setHandler("3512", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("查询过于频繁");
            return a;
        });
        // The two rows of the first query are still in the grid, so a refusal that cleared it
        // would show in the row count below.
        QTest::mouseClick(w->Button_3512_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用3512入库商品追溯信息返回错误，接口返回的错误信息是:\r\n查询过于频繁"));
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QCOMPARE(w->FDMemTable_3512->rowCount(), 2);
        gw->setTraceCodes("3512", {received(1, "XA01")});
        // Two queries have been made so far, so the fault is set for call 3, the next one. Taking
        // the number from the calls received keeps it right if a query is added above.
        gw->addFault("3512", gw->callsOf("3512").size() + 1, FakeYiBaoGateway::Fault::RemoveMember,
                     "output.0.valiFlag");
        QTest::mouseClick(w->Button_3512_ChaXun, Qt::LeftButton);
        QVERIFY(boxes.lastText().contains(QStringLiteral("不存在名为 valiFlag 的节点")));
        // The parser may already have emptied its list when it fails, so the grid must be refilled
        // only after it returns true. One row or none here would mean it was touched too early.
        QCOMPARE(w->FDMemTable_3512->rowCount(), 2);

        // an answer without codes empties the grid and is a success
        gw->setTraceCodes("3512", {});
        // In contrast to the two failures above, an empty array is a valid result and has to
        // replace the old rows.
        QTest::mouseClick(w->Button_3512_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("查询成功!"));
        QCOMPARE(w->FDMemTable_3512->rowCount(), 0);
        QVERIFY(gw->violations().isEmpty());
        w->close();
    }

    void salesConditions_data()
    {
        // Exactly one condition is filled per row, which proves that each of the four accepted
        // ones is sufficient without the others.
        QTest::addColumn<QString>("field"); // the one condition filled
        QTest::addColumn<bool>("accepted");
        QTest::newRow("visit id alone") << "mdtrt_id" << true;
        QTest::newRow("certificate alone") << "certno" << true;
        QTest::newRow("national code alone") << "med_list_codg" << true;
        QTest::newRow("local item alone") << "item" << true;
        QTest::newRow("trace code alone") << "drug_trac_codg" << false;
        QTest::newRow("blanks only") << "blanks" << false;
    }
    void salesConditions()
    {
        QFETCH(QString, field);
        QFETCH(bool, accepted);
        // With no codes to return, an accepted query still ends in the success message, so the
        // rows differ only in whether the condition rule lets them through.
        gw->setTraceCodes("3513", {});
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoYiChuanShuZhuiSuMaChaXunFrm> w = open();
        w->TabControl1->setCurrentIndex(1);
        if (field == "mdtrt_id")
            w->Edit_3513_mdtrt_id->setText("M1");
        else if (field == "certno")
            w->Edit_3513_certno->setText("C1");
        else if (field == "med_list_codg")
            w->Edit_3513_med_list_codg->setText("XA01");
        else if (field == "item")
            w->Edit_3513_medins_list_codg->SheZhi(1007, QStringLiteral("阿莫西林胶囊"));
        else if (field == "drug_trac_codg")
            w->Edit_3513_drug_trac_codg->setText("81234567890123456789");
        else
            for (QLineEdit *e : {w->Edit_3513_mdtrt_id, w->Edit_3513_certno, w->Edit_3513_med_list_codg})
                e->setText("  ");
        // The dates stay as the window set them, since only the condition rule is under test.
        QTest::mouseClick(w->Button_3513_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), accepted ? QStringLiteral("查询成功!")
                                            : QStringLiteral("本机构药品信息、医疗目录编码、就诊ID、人员证件号码中必须四者选择一个!"));
        // An accepted query sends exactly one request and a refused one sends none.
        QCOMPARE(gw->callsOf("3513").size(), accepted ? 1 : 0);
        w->close();
    }

    // Visit ids and certificate numbers are sent whole, trimmed; the grid shows labels and times.
    void salesQuery()
    {
        const QString visit = QStringLiteral("430100G0000000000000000000001234"); // 32 characters
        const QString cert = QStringLiteral("43010219800101123X");
        // Both elements share the certificate and differ in the visit id, so the single row
        // expected below shows that the visit id narrows the result as well.
        gw->setTraceCodes("3513", {sold(1, visit, cert), sold(2, "OTHER", cert)});
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoYiChuanShuZhuiSuMaChaXunFrm> w = open();
        w->TabControl1->setCurrentIndex(1);
        w->DateEdit_3513_Dt1->setDate(QDate(2026, 12, 1));
        w->DateEdit_3513_Dt2->setDate(QDate(2026, 12, 17));
        // Typed key by key, so a length limit on the field would cut the id as it would for a
        // user. With the two blanks 34 characters go in, and the 32 of the id must be sent.
        QTest::keyClicks(w->Edit_3513_mdtrt_id, " " + visit + " ");
        QTest::keyClicks(w->Edit_3513_certno, cert);
        // Return in the certificate field starts the query; the button is not clicked in this
        // test.
        QTest::keyClick(w->Edit_3513_certno, Qt::Key_Return);
        QCOMPARE(boxes.lastText(), QStringLiteral("查询成功!"));
        const TYbJson *data = lastData("3513");
        QVERIFY(data);
        // The visit id appears without its blanks and with no character lost. The certificate type
        // was not chosen, so it goes out empty although the answer contains one.
        QCOMPARE(data->toJson(),
                 QStringLiteral("{\"fixmedins_code\":\"H43010500001\",\"medins_list_codg\":\"\",\"fixmedins_bchno\":"
                                "\"\",\"begndate\":\"2026-12-01\",\"enddate\":\"2026-12-17\",\"med_list_codg\":\"\","
                                "\"mdtrt_id\":\"%1\",\"psn_no\":\"\",\"psn_cert_type\":\"\",\"certno\":\"%2\","
                                "\"psn_name\":\"\",\"drug_trac_codg\":\"\"}")
                     .arg(visit, cert));
        QCOMPARE(w->FDMemTable_3513->rowCount(), 1);
        QCOMPARE(cell(w->FDMemTable_3513, 0, "就诊ID"), visit);
        QCOMPARE(cell(w->FDMemTable_3513, 0, "证件类型"), QStringLiteral("居民身份证"));
        QCOMPARE(cell(w->FDMemTable_3513, 0, "拆零"), QStringLiteral("否"));
        // No label row exists for this value, so the grid shows the field name and the raw value
        // instead of leaving the cell blank.
        QCOMPARE(cell(w->FDMemTable_3513, 0, "就诊结算类型"), QStringLiteral("mdtrt_setl_type|mdtrtSetlType-1"));
        // This time is filled although updtTime in the same element is the text NULL, so one
        // unreadable time neither fails the query nor empties its neighbours.
        QCOMPARE(cell(w->FDMemTable_3513, 0, "经办时间"), QStringLiteral("2026-12-10 08:09:10"));
        QCOMPARE(cell(w->FDMemTable_3513, 0, "数据唯一记录号"), QStringLiteral("rid-1"));
        QCOMPARE(cell(w->FDMemTable_3513, 0, "备注信息"), QStringLiteral("memo-1"));
        QVERIFY(gw->violations().isEmpty());
        w->close();
    }
};

// As in the other test program, main is generated here and the moc include below it belongs to the
// Q_OBJECT class in this .cpp.
QTEST_MAIN(TestYbjkZhuiSuMaWindow)
#include "tst_ybjk_zhuisuma_window.moc"
