// The back-office SQL tools. The console: its entry at the login window (name and password as a
// sign-in, and the console right), read-only queries, confirmed and audited changes, the index
// switch (unique, RDB and constraint indexes spared; quoted names), the structure tree and its
// double-click. The SQL command window: one SELECT as written, read-only, everything else
// refused without a change, and the export of its result.
#include "app/ULoginFrm.h"
#include "core/UExcelExport.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "tools/UHouTaiShuJuChaXunDaoChuFrm.h"
#include "tools/UHouTaiShuJuGuanHuFrm.h"
#include "tools/UHouTaiShuJu.h"
#include "tests/registers/ChaXunFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {
// Reads the first sheet of a workbook as an array of rows, letting Python's xlrd parse it and
// print JSON. The path goes in as an argument of the script, so it needs no quoting. Python must
// be at this path with xlrd installed; if it fails or prints no JSON, the array is empty and the
// caller's row count check fails.
QJsonArray readSheet(const QString &path)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json,sys,xlrd\n"
                             "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "print(json.dumps([s.row_values(r) for r in range(s.nrows)]))"),
              path});
    py.waitForFinished(30000);
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// Looks at direct children and compares the whole label, so a caller has to give any details that
// are part of it. Returns null when nothing matches; test that before using the item.
QTreeWidgetItem *find(QTreeWidgetItem *parent, const QString &text)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}
} // namespace

// Tests the database console and the SQL command window by pressing their buttons, then checks the
// outcome through dm. The console works on a connection of its own, so a change that dm can see
// has been committed. Statements meant to be refused try to set XB to 'x', and a count of such
// rows must stay 0. The two windows treat a refusal differently: the console keeps its last result
// label, while the command window sets its label to 0.
class TestHouTai : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    qint64 scalar(const QString &sql)
    {
        return dm->DBExecProc_LookupSingleton(sql, "INTEGER").asInteger();
    }
    void ddl(const QString &sql) { dm->FDConnection_MainFireBird().executeImmediate(sql); }
    // Gives "1" for an inactive index and "0" for an active one, where a null flag counts as
    // active. TRIM is there because the system table pads its names. The comparison is exact, so a
    // quoted lower-case name must be passed as it was created.
    QString indexStatus(const QString &name)
    {
        return dm->DBExecProc_LookupSingleton(
                   "SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE TRIM(RDB$INDEX_NAME) = :N", "INTEGER",
                   {{"N", name}})
                   .asString();
    }
    // The console as the entry opens it for the administrator.
    std::unique_ptr<THouTaiShuJuGuanHuFrm> console()
    {
        TmyUserSecurityData admin;
        // Fills the user data of operator 1 from the database, so init must have opened the
        // program first.
        dm->CaoZuoYuan_TiQuXinXi(1, admin);
        return std::make_unique<THouTaiShuJuGuanHuFrm>(nullptr, admin);
    }
    // Selectable procedure that writes.
    void writingProcedure()
    {
        ddl("CREATE PROCEDURE P_WRITES RETURNS (N INTEGER) AS BEGIN UPDATE G_JCXXB SET XB = 'x'; N = 1; SUSPEND; END");
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // The two patients are the rows that later checks count on, such as "2" in the result labels
    // and three rows in the exported sheet.
    void init()
    {
        openProgram();
        patient(1, QStringLiteral("张三"), QDate(1980, 1, 1));
        patient(2, QStringLiteral("李四"), QDate(1981, 1, 1));
        dm->Execute("UPDATE G_JCXXB SET CREATEDATE = '2024-03-01 10:00:00'");
    }
    void cleanup() { closeProgram(); }

    // ---- the entry ----

    void entryNeedsSignInAndRight()
    {
        TMessageBoxRecorder boxes;
        // The password is stored in its encoded form, while the sign-in below types the plain one.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERPASSWORD, DEPTSN, ISOPERATORROLE) VALUES "
                    "(9, '维护员', :P, 20, TRUE)",
                    {{"P", TmyUserSecurityData::MiMa_BianMa(QStringLiteral("pw9"))}});
        // The row for the right exists but says FALSE, so the mere presence of a row must not
        // count as a grant.
        dm->Execute("INSERT INTO G_AC03_A2 (USERSN, QUANXIANSN, SHIFOUSHOUQUAN) VALUES (9, 10084, FALSE)");
        QList<qint64> opened;
        // Replaces the hook that opens the console with one that notes who got through, so no
        // window appears. The lambda holds a reference to the local list and must not outlive this
        // test; registering the module windows at the end puts the normal hook back.
        TLoginFrm::DatabaseConsole() = [&](QWidget *, const TmyUserSecurityData &usd) { opened << usd.UserSN; };
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);

        // Cancelling ends the attempt without a message. The input query itself is not part of
        // boxes.count() but is kept in boxes.queries.
        boxes.queueInputQuery(TzqkFunPack::mrCancel);
        dlg.openConsole();
        QCOMPARE(boxes.count(), 0);
        boxes.queueInputQuery(TzqkFunPack::mrOk, {"维护员", "wrong"});
        dlg.openConsole();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("后台数据运维登录失败")));
        // An unknown name gets the same opening words as a wrong password.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {"无此人", ""});
        dlg.openConsole();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("后台数据运维登录失败")));
        boxes.queueInputQuery(TzqkFunPack::mrOk, {"维护员", "pw9"}); // signed in, but no right
        dlg.openConsole();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作员 <维护员> 没有后台数据库运维控制台的权限,不能打开!"));
        QVERIFY(opened.isEmpty());
        // The hex escape ends by itself at the first character that is no hex digit, so the
        // control character and the prompt can share one literal.
        QCOMPARE(boxes.queries.last().prompts.value(1), QStringLiteral("\x01登录密码")); // masked

        boxes.queueInputQuery(TzqkFunPack::mrOk, {"系统管理员", ""}); // the administrator holds it
        dlg.openConsole();
        // A single entry also proves that none of the four attempts before it reached the hook.
        QCOMPARE(opened, QList<qint64>{1});
        RegisterAllModuleWindows();
    }

    // ---- the console ----

    void consoleSelectRunsReadOnly()
    {
        TMessageBoxRecorder boxes;
        auto c = console();
        QVERIFY(c->LianJie() != &dm->FDConnection_MainFireBird());
        // Two statements stand in the box and the second is selected. Names coming back in AAC003
        // show that the selection was run and not the whole text; its closing semicolon does no
        // harm.
        c->Memo_Command->setPlainText("SELECT 1 AS A FROM RDB$DATABASE\nSELECT AAC003 FROM G_JCXXB ORDER BY AAC001;");
        QTextCursor cur = c->Memo_Command->textCursor();
        // After setPlainText the cursor is at the start, so one step down reaches the second line,
        // and KeepAnchor then selects to its end.
        cur.movePosition(QTextCursor::Down);
        cur.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        c->Memo_Command->setTextCursor(cur);
        c->Button1->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(column(c->ShuJu(), "AAC003"), (QStringList{"张三", "李四"}));
        QCOMPARE(c->Label_Result->text(), QStringLiteral("Result: 2 record(s) fetched !"));
        QVERIFY(c->Memo_History->toPlainText().contains("SELECT AAC003 FROM G_JCXXB"));

        writingProcedure();
        // Setting new text drops the selection, so from here on the whole box is run.
        c->Memo_Command->setPlainText("SELECT N FROM P_WRITES");
        c->Button1->click();
        QCOMPARE(boxes.lastText(), HouTaiShuJu::GaiBianZhuangTaiWenBen(QStringLiteral("存储过程或函数 P_WRITES")));
        c->Memo_Command->setPlainText("SELECT NO_SUCH_COLUMN FROM G_JCXXB");
        c->Button1->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("SQL Exception occured!\r\n")));
        // The query button takes no change, even from an administrator; changes go through
        // Button2.
        c->Memo_Command->setPlainText("UPDATE G_JCXXB SET XB = 'x'");
        c->Button1->click();
        QCOMPARE(boxes.lastText(), HouTaiShuJu::FeiChaXunWenBen());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE XB = 'x'"), 0);
        // Three statements have failed or been refused since, and the label still shows the first
        // result.
        QCOMPARE(c->Label_Result->text(), QStringLiteral("Result: 2 record(s) fetched !")); // unchanged
        QVERIFY(!c->Memo_History->toPlainText().contains("UPDATE"));
    }

    void consoleUpdateAsksRunsCommitsAudits()
    {
        TMessageBoxRecorder boxes;
        auto c = console();
        const QString sql = QStringLiteral("UPDATE G_JCXXB SET XB = '女' WHERE AAC001 = 1");
        c->Memo_Command->setPlainText(sql);
        // Answering No must leave neither a change nor an audit row. The question quotes the
        // statement, so the operator sees what he confirms.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        c->Button2->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE XB = '女'"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_HOUTAI_SHENJI"), 0);
        QVERIFY(boxes.lastText().contains(sql));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        c->Button2->click();
        QCOMPARE(c->Label_Result->text(), QStringLiteral("Result: 1 record(s) affected!"));
        // The transaction has ended by the time the click returns, and dm can read the change from
        // its own connection.
        QVERIFY(!c->LianJie()->inTransaction());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE XB = '女'"), 1); // committed: seen elsewhere
        const fb::DataSet audit = dm->Query("SELECT USERSN, USERNAME, LEIXING, YUJU, ZHIXINGSHIJIAN FROM G_HOUTAI_SHENJI");
        QCOMPARE(audit.rowCount(), 1);
        QCOMPARE(audit.value(0, "USERSN").toLongLong(), 1);
        QCOMPARE(audit.value(0, "YUJU").toString(), sql);
        QCOMPARE(audit.value(0, "LEIXING").toString(), QStringLiteral("DDL/DML"));
        QVERIFY(!audit.isNull(0, audit.fieldIndex("ZHIXINGSHIJIAN")));

        // a failing statement is rolled back, shown, and still audited as tried
        c->Memo_Command->setPlainText("UPDATE G_JCXXB SET AAC003 = NULL");
        // The statement relies on AAC003 refusing null. Its audit row has to survive the rollback,
        // which brings the total from 1 to 2.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        c->Button2->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("SQL Exception occured!\r\n")));
        QVERIFY(!c->LianJie()->inTransaction());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_HOUTAI_SHENJI"), 2);
    }

    void consoleIndexSwitch()
    {
        TMessageBoxRecorder boxes;
        // The primary key gives the table a constraint index with an RDB name, next to two plain
        // indexes and a unique one. Only the two plain ones may change state.
        ddl("CREATE TABLE T_IDX (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER, C INTEGER)");
        ddl("CREATE INDEX IX_T_IDX_A ON T_IDX (A)");
        ddl("CREATE INDEX \"ix t idx\" ON T_IDX (B)"); // a name that needs quotes
        ddl("CREATE UNIQUE INDEX UX_T_IDX_C ON T_IDX (C)");
        auto c = console();
        // Later audit counts are taken relative to this.
        const qint64 before = scalar("SELECT COUNT(*) FROM G_HOUTAI_SHENJI");

        boxes.queueConfirm(TzqkFunPack::mrYes);
        c->Button11->click(); // Inactive All Index
        QVERIFY2(!boxes.lastText().startsWith("SQL"), qPrintable(boxes.lastText()));
        QCOMPARE(indexStatus("IX_T_IDX_A"), QStringLiteral("1"));
        QCOMPARE(indexStatus("ix t idx"), QStringLiteral("1"));
        QCOMPARE(indexStatus("UX_T_IDX_C"), QStringLiteral("0")); // unique: spared
        // The pattern covers indexes whose names begin with RDB, among them the one behind the
        // primary key of T_IDX.
        QCOMPARE(scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME LIKE 'RDB%' AND RDB$INDEX_INACTIVE = 1"), 0);
        // The whole switch makes one audit row, although it turned off at least two indexes.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_HOUTAI_SHENJI"), before + 1);

        boxes.queueConfirm(TzqkFunPack::mrYes);
        c->Button10->click(); // Active All Index
        QCOMPARE(indexStatus("IX_T_IDX_A"), QStringLiteral("0"));
        QCOMPARE(indexStatus("ix t idx"), QStringLiteral("0"));
        const int boxesNow = boxes.count();
        c->Button10->click(); // again: nothing to switch, nothing asked or written
        QCOMPARE(boxes.count(), boxesNow);
        // One row for switching off and one for switching on; the repeated click added none.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_HOUTAI_SHENJI"), before + 2);
        // No user index is left inactive, including those of the program's own tables that the
        // first click switched off.
        QCOMPARE(scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_INACTIVE = 1"), 0);
        // A quote inside a name is doubled and the whole is wrapped in quotes, so a"b becomes
        // "a""b".
        QCOMPARE(THouTaiShuJuGuanHuFrm::YinHao("a\"b"), QStringLiteral("\"a\"\"b\""));
    }

    void consoleStructureTree()
    {
        // The objects are made before the tree is filled, one for each kind of label checked
        // below.
        ddl("CREATE TABLE T_TREE (ID INTEGER NOT NULL, MC VARCHAR(20), JE NUMERIC(18,2))");
        ddl("CREATE INDEX IX_T_TREE_MC ON T_TREE (MC)");
        ddl("CREATE TRIGGER T_TREE_BI FOR T_TREE BEFORE INSERT POSITION 3 AS BEGIN NEW.MC = UPPER(NEW.MC); END");
        ddl("CREATE SEQUENCE SEQ_T_TREE START WITH 5 INCREMENT BY 2");
        ddl("CREATE PROCEDURE P_TREE (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END");
        auto c = console();
        c->Button9->click();
        QTreeWidget *t = c->TreeView_Struct;
        QCOMPARE(t->topLevelItemCount(), 4);
        // The number in this label depends on how many tables the database has, so the fixed
        // beginning is compared.
        QVERIFY(t->topLevelItem(0)->text(0).startsWith("Table/View-UserDefine ( "));
        QTreeWidgetItem *table = find(t->topLevelItem(0), "T_TREE");
        QVERIFY(table);
        // Under a table the first child groups the indexes, the second the triggers, and the
        // columns start at the third. T_TREE has no key constraint, so its index count is exactly
        // 1.
        QCOMPARE(table->child(0)->text(0), QStringLiteral("Index(s)-UserDefine ( 1 )"));
        QCOMPARE(table->child(0)->child(0)->text(0), QStringLiteral("IX_T_TREE_MC  (ACTIVE )"));
        QCOMPARE(table->child(1)->text(0), QStringLiteral("Tirgger(s)-UserDefine ( 1 )"));
        // The 3 is the POSITION given when the trigger was created.
        QCOMPARE(table->child(1)->child(0)->text(0), QStringLiteral("  (before insert T_TREE_BI 3 Active) "));
        QCOMPARE(table->child(2)->text(0), QStringLiteral("ID ( INTEGER - NotNULL )  4 byte(s)"));
        // 20 characters at four bytes each make the 80 bytes.
        QCOMPARE(table->child(3)->text(0), QStringLiteral("MC ( VARCHAR - Null )  20 char(s) occupy 80 bytes"));
        // Firebird keeps NUMERIC(18,2) in a BIGINT, so the label shows the storage type first and
        // then the precision and scale as 18.2.
        QCOMPARE(table->child(4)->text(0), QStringLiteral("JE ( BIGINT - Null )  NUMERIC ( 18.2 )"));
        // The start value and step belong to the label, so find has to be given them along with
        // the name.
        QVERIFY(find(t->topLevelItem(1), "SEQ_T_TREE (Start With 5 Step 2 )"));
        QTreeWidgetItem *proc = find(t->topLevelItem(2), "P_TREE");
        QVERIFY(proc);
        QCOMPARE(proc->childCount(), 2);
        QCOMPARE(proc->child(0)->text(0), QStringLiteral("A ( INPUT )"));
        QCOMPARE(proc->child(1)->text(0), QStringLiteral("B ( OUTPUT )"));
        QVERIFY(t->topLevelItem(2)->text(0).startsWith("Procedure(s)-UserDefine ( "));
        QVERIFY(t->topLevelItem(3)->text(0).startsWith("Stored Function(s) ( "));

        c->Memo_Command->setPlainText("SELECT * FROM");
        c->Memo_Command->moveCursor(QTextCursor::End);
        // The handler is called directly. It puts the table name in at the cursor with a blank on
        // both sides, turning "SELECT * FROM" into "SELECT * FROM T_TREE ".
        c->OnDbStructureItemDblClick(table);
        c->OnDbStructureItemDblClick(table->child(0)->child(0)); // an index: nothing
        c->OnDbStructureItemDblClick(t->topLevelItem(0));        // a top node: nothing
        QCOMPARE(c->Memo_Command->toPlainText(), QStringLiteral("SELECT * FROM T_TREE "));
        // The cursor ends behind the inserted name, ready for typing to go on.
        QCOMPARE(c->Memo_Command->textCursor().position(), c->Memo_Command->toPlainText().size());

        c->Button12->click();
        // 36 upper-case hex digits and hyphens between braces.
        QVERIFY(QRegularExpression("^\\{[0-9A-F-]{36}\\}$").match(c->Edit_GuidStr->text()).hasMatch());
        c->Button13->click();
        QVERIFY(QDateTime::fromString(c->Edit_NowFloatString->text(), "yyyy-MM-dd HH:mm").isValid());
    }

    // ---- the SQL command window ----

    void sqlWindowRunsOneSelectAsWritten()
    {
        TMessageBoxRecorder boxes;
        auto *w = open<THouTaiShuJuChaXunDaoChuFrm>("Action_HouTaiShuJuChaXunDaoChu", 10081);
        QVERIFY(w);
        w->Memo_Command->setPlainText("select AAC001, CreateDate FROM G_JCXXB ORDER BY AAC001");
        w->Button_ChaXun->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w->Label_Result->text(), QStringLiteral("2"));
        // The second column of the SELECT has index 1. Its mixed-case name is found in capitals
        // because Firebird folds unquoted names to upper case.
        QCOMPARE(w->ShuJu().fieldIndex("CREATEDATE"), 1);

        // the result exports and reads back
        QTemporaryDir dir;
        const QString file = dir.filePath("result.xls");
        TExcelExportUi ui;
        // Answers the save dialog with the prepared path, so the export runs without a user.
        ui.askSaveFileName = [&](const QString &, const QString &, const QString &, const QString &) { return file; };
        TExcelExport::SetUi(ui);
        TFrame_ShuJuDaoChu *frame = ShowShuJuDaoChuPopup(w->CornerButton2, &UserSecurityData(), w->StringGrid1);
        frame->Button_DaoChuClick();
        // The replaced dialog holds a reference to the local path, so it is taken out before that
        // goes out of scope.
        TExcelExport::SetUi({});
        const QJsonArray sheet = readSheet(file);
        // One heading row and two patients.
        QCOMPARE(sheet.size(), 3);
        QCOMPARE(sheet.at(0).toArray().at(0).toString(), QStringLiteral("AAC001"));
        // xlrd gives numeric cells as floating-point values, hence the way round through a variant
        // to an integer.
        QCOMPARE(sheet.at(2).toArray().at(0).toVariant().toInt(), 2);
        w->close();
    }

    // A careless join stops at the row cap, and both windows say so.
    void aQueryStopsAtTheRowCap()
    {
        TMessageBoxRecorder boxes;
        // The join multiplies the rows of two system tables, which gets past the cap without
        // filling a table first.
        const QString join = QStringLiteral("SELECT A.RDB$RELATION_ID FROM RDB$RELATIONS A CROSS JOIN RDB$FIELDS B");
        const QString cut = QStringLiteral("只列出前 %1 行,请缩小查询范围").arg(HouTaiShuJu::MaxRows);
        auto *w = open<THouTaiShuJuChaXunDaoChuFrm>("Action_HouTaiShuJuChaXunDaoChu", 10081);
        QVERIFY(w);
        w->Memo_Command->setPlainText(join);
        w->Button_ChaXun->click();
        QCOMPARE(boxes.count(), 0);
        // The list holds exactly the cap, and the label adds the notice in brackets so that a cut
        // result isn't taken for a full one.
        QCOMPARE(w->ShuJu().rowCount(), HouTaiShuJu::MaxRows);
        QCOMPARE(w->Label_Result->text(), QStringLiteral("%1 (%2)").arg(HouTaiShuJu::MaxRows).arg(cut));
        // a result within the cap says nothing of it
        w->Memo_Command->setPlainText("SELECT AAC001 FROM G_JCXXB");
        w->Button_ChaXun->click();
        QCOMPARE(w->Label_Result->text(), QStringLiteral("2"));
        w->close();
        auto c = console();
        c->Memo_Command->setPlainText(join);
        c->Button1->click();
        QCOMPARE(c->Label_Result->text(),
                 QStringLiteral("Result: %1 record(s) fetched ! (%2)").arg(HouTaiShuJu::MaxRows).arg(cut));
    }

    void sqlWindowRefusesEverythingElse_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("update") << "UPDATE G_JCXXB SET XB = 'x'";
        // Starts with a valid SELECT, so a check of the first word alone would let the UPDATE
        // through.
        QTest::newRow("two statements") << "SELECT 1 FROM RDB$DATABASE; UPDATE G_JCXXB SET XB = 'x'";
        QTest::newRow("execute block") << "EXECUTE BLOCK AS BEGIN UPDATE G_JCXXB SET XB = 'x'; END";
        // Returns rows just as a query does, so having a result set is no proof of a SELECT.
        QTest::newRow("execute block with rows")
            << "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN UPDATE G_JCXXB SET XB = 'x'; N = 1; SUSPEND; END";
        QTest::newRow("selectable procedure that writes") << "SELECT N FROM P_WRITES";
        QTest::newRow("empty") << "   ";
    }
    void sqlWindowRefusesEverythingElse()
    {
        QFETCH(QString, sql);
        // One data row needs the procedure; it is created for all of them to keep the body the
        // same.
        writingProcedure();
        TMessageBoxRecorder boxes;
        THouTaiShuJuChaXunDaoChuFrm w(nullptr, UserSecurityData());
        // A good query first sets the label to 1, so the 0 after the refusal shows that the old
        // result was cleared.
        w.Memo_Command->setPlainText("SELECT 1 AS A FROM RDB$DATABASE");
        w.Button_ChaXun->click();
        QCOMPARE(w.Label_Result->text(), QStringLiteral("1"));
        w.Memo_Command->setPlainText(sql);
        w.Button_ChaXun->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(w.Label_Result->text(), QStringLiteral("0"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE XB = 'x'"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), 2);
    }

    // Sequences and context variables ignore the read-only transaction, and a procedure may take
    // sequence values: whatever can change state is refused before it runs; the same words in a
    // string or a comment, and functions whose text shows they only read, are not.
    void sqlWindowRunsNothingThatChangesState_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusedFor"); // empty: the query runs
        const QString routine = QStringLiteral("存储过程或函数 %1");
        // The negative step would move the sequence back, and numbers already given out could come
        // again.
        QTest::newRow("sequence rewound") << "SELECT GEN_ID(SEQ_G_JCXXBAAC001, -5) FROM RDB$DATABASE" << "GEN_ID";
        QTest::newRow("sequence, lower case") << "select gen_id(seq_kb01, 1) from rdb$database" << "GEN_ID";
        QTest::newRow("next value") << "SELECT NEXT VALUE FOR SEQ_G_JCXXBAAC001 FROM RDB$DATABASE"
                                    << "NEXT VALUE FOR";
        // The three words must be recognised with a comment and a line break between them, so a
        // plain text search is not enough.
        QTest::newRow("next value across lines and a comment")
            << "SELECT NEXT /* x */ VALUE\n  FOR SEQ_KB01 FROM RDB$DATABASE" << "NEXT VALUE FOR";
        QTest::newRow("context variable") << "SELECT RDB$SET_CONTEXT('USER_SESSION', 'A', '1') FROM RDB$DATABASE"
                                          << "RDB$SET_CONTEXT";
        QTest::newRow("selectable procedure taking sequence values")
            << "SELECT NEXTVALUE FROM PROCE01('SEQ_G_JCXXBAAC001', 5)" << routine.arg("PROCE01");
        QTest::newRow("procedure quoted") << "SELECT * FROM \"PROCE01\"('SEQ_KB01')" << routine.arg("PROCE01");
        // Without brackets a procedure looks just like a table in the FROM list, so the name has
        // to be looked up.
        QTest::newRow("procedure without arguments in a join")
            << "SELECT A.AAC001 FROM G_JCXXB A CROSS JOIN PROCE03 P" << routine.arg("PROCE03");
        // The GEN_ID stands inside a string and isn't what gets reported; the refusal names
        // PROCE02, which would run that string.
        QTest::newRow("procedure running a text")
            << "SELECT OUTINTEGER FROM PROCE02('SELECT GEN_ID(SEQ_KB01, 1) FROM RDB$DATABASE', 'INTEGER')"
            << routine.arg("PROCE02");
        QTest::newRow("function taking a sequence value") << "SELECT F_NEXT() FROM RDB$DATABASE"
                                                          << routine.arg("F_NEXT");
        QTest::newRow("function that only reads") << "SELECT FUN_NOW() AS T FROM RDB$DATABASE" << "";
        QTest::newRow("words in a string") << "SELECT 'GEN_ID(SEQ_KB01, -5) EXECUTE PROCE01' AS T FROM RDB$DATABASE"
                                           << "";
        // The doubled quote is part of the string. Taken as its end, it would leave the words
        // behind it looking like code.
        QTest::newRow("quote inside a string") << "SELECT 'it''s NEXT VALUE FOR SEQ_KB01' AS T FROM RDB$DATABASE"
                                               << "";
        // In a q-string the single quote in "it's" ends nothing; the string runs to the closing
        // brace and quote.
        QTest::newRow("q-string") << "SELECT q'{it's GEN_ID(SEQ_KB01, 1)}' AS T FROM RDB$DATABASE" << "";
        QTest::newRow("line comment") << "SELECT 1 AS A FROM RDB$DATABASE -- NEXT VALUE FOR SEQ_KB01" << "";
        QTest::newRow("block comment") << "/* EXECUTE PROCEDURE PROCE04 */ SELECT 1 AS A FROM RDB$DATABASE" << "";
        QTest::newRow("system tables about sequences")
            << "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME <> 'GEN_ID'" << "";
    }
    void sqlWindowRunsNothingThatChangesState()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusedFor);
        // Needed by the F_NEXT row and created before the sequences are read for the first time.
        ddl("CREATE FUNCTION F_NEXT RETURNS BIGINT AS BEGIN RETURN GEN_ID(SEQ_KB01, 1); END");
        // A step of 0 returns the current value without moving it. The reading goes through dm
        // because the window under test refuses GEN_ID.
        const auto sequences = [&] {
            return dm->Query("SELECT GEN_ID(SEQ_G_JCXXBAAC001, 0), GEN_ID(SEQ_KB01, 0) FROM RDB$DATABASE");
        };
        const fb::DataSet before = sequences();
        TMessageBoxRecorder boxes;
        THouTaiShuJuChaXunDaoChuFrm w(nullptr, UserSecurityData());
        w.Memo_Command->setPlainText(sql);
        w.Button_ChaXun->click();
        // The queries that may run each return a single row, so the label must be 1. A refusal
        // gives one box naming the exact cause and sets the label to 0.
        if (refusedFor.isEmpty()) {
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(w.Label_Result->text(), QStringLiteral("1"));
        } else {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.lastText(), HouTaiShuJu::GaiBianZhuangTaiWenBen(refusedFor));
            QCOMPARE(w.Label_Result->text(), QStringLiteral("0"));
        }
        const fb::DataSet after = sequences();
        // Compared for accepted and refused queries alike: neither kind may move either sequence.
        QCOMPARE(after.value(0, 0), before.value(0, 0));
        QCOMPARE(after.value(0, 1), before.value(0, 1));
    }
};

QTEST_MAIN(TestHouTai)
#include "tst_houtai.moc"
