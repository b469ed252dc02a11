// The work notes: each operator lists only his own notes, newest first; add, save and delete
// (with its confirmation) write through the data module; the search takes the cleaned text as
// data; a failed add, save or delete says "操作失败!" and keeps what was typed.
#include "data/UMainDataModule.h"
#include "tools/UWoDeGongZuoBiJiFrm.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UCheckColumnModel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

// Drives the work notes window through its own widgets and then checks both the window and the
// table. init stores four notes, three for operator 1 and one for operator 2, so the row counts
// start from 4 and the ages 10, 30 and 60 minutes give the order 12, 11, 13. The helpers read the
// table through dm and not through the window, so they show what was really stored. Message boxes
// are answered from a queue that has to be filled before the click that opens them.
class TestGongZuoBiJi : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    void note(qint64 sn, qint64 user, const QString &title, const QString &text, int minutesAgo)
    {
        dm->Execute("INSERT INTO G_GERENDINGZHI_BIJI (LIUSHUISN, USERSN, ZHAIYAO, NEIRONG, TIANJIASHIJIAN) VALUES "
                    "(:S, :U, :Z, :N, :T)",
                    {{"S", sn}, {"U", user}, {"Z", title}, {"N", text},
                     {"T", QDateTime::currentDateTime().addSecs(-60 * minutesAgo)}});
    }
    QString titleOf(qint64 sn)
    {
        return dm->DBExecProc_LookupSingleton("SELECT ZHAIYAO FROM G_GERENDINGZHI_BIJI WHERE LIUSHUISN = :S", "VARCHAR",
                                              {{"S", sn}})
            .asString();
    }
    // Counts the notes of all operators, so the starting 4 includes the one that belongs to
    // operator 2.
    qint64 count()
    {
        return dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_GERENDINGZHI_BIJI", "INTEGER").asInteger();
    }
    TWoDeGongZuoBiJiFrm *openNotes()
    {
        main->Action("Action_WoDeGongZuoBiJi")->trigger();
        // The cast gives null when the window is of another class.
        return qobject_cast<TWoDeGongZuoBiJiFrm *>(main->OpenWindow("Action_WoDeGongZuoBiJi"));
    }
    // A database that refuses the next write of that kind to the notes.
    void refuse(const char *event)
    {
        fb::Connection &c = dm->FDConnection_MainFireBird();
        c.executeImmediate("CREATE EXCEPTION E_NO_NOTES 'notes refused'");
        c.executeImmediate(QStringLiteral("CREATE TRIGGER T_NO_NOTES FOR G_GERENDINGZHI_BIJI BEFORE %1 AS BEGIN "
                                          "EXCEPTION E_NO_NOTES; END")
                               .arg(QLatin1String(event)));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // Qt Test runs this before each test function and again for each data row, so rows don't see
    // each other's notes.
    void init()
    {
        openProgram();
        note(11, 1, "周一计划", "查房 plan", 30);
        note(12, 1, "O'Neil", "电话回访", 10);
        note(13, 1, "旧笔记", "update plan 已完成", 60);
        // Newest of the four, so it would head operator 1's list if the filter by operator were
        // lost.
        note(21, 2, "王医生的笔记", "别人的", 1);
    }
    void cleanup() { closeProgram(); }

    void eachOperatorSeesOnlyHisOwnNewestFirst()
    {
        TWoDeGongZuoBiJiFrm *w = openNotes();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("我的工作笔记"));
        QCOMPARE(column(w->ShuJu(), "LIUSHUISN"), (QStringList{"12", "11", "13"}));
        QCOMPARE(w->Edit_ZhaiYao->text(), QStringLiteral("O'Neil")); // the first note shows
        QCOMPARE(w->Model->headerData(w->ShuJu().fieldIndex("TIANJIASHIJIAN"), Qt::Horizontal).toString(),
                 QStringLiteral("添加时间"));

        TmyUserSecurityData other;
        other.UserSN = 2;
        // Built directly for operator 2 while operator 1 is signed in: the list follows the
        // operator given to the constructor.
        TWoDeGongZuoBiJiFrm theirs(nullptr, other);
        QCOMPARE(column(theirs.ShuJu(), "LIUSHUISN"), QStringList{"21"});
        w->close();
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("title") << "计划" << QStringList{"11"};
        QTest::newRow("text") << "回访" << QStringList{"12"};
        // Removing the word, whatever its case, leaves nothing to search for, and then the full
        // list shows.
        QTest::newRow("a command word alone lists all") << "SeLeCt" << QStringList{"12", "11", "13"};
        // Notes 11 and 13 both contain " plan"; had "update" stayed in the search, 13 alone would
        // match.
        QTest::newRow("trimmed before the word goes") << "update plan" << QStringList{"11", "13"}; // " plan"
        QTest::newRow("quote is data") << "'" << QStringList{"12"};
        // As a wildcard the sign would match all three notes; as plain data it occurs in none.
        QTest::newRow("percent is data") << "%" << QStringList{};
        QTest::newRow("not another operator's") << "别人" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, notes);
        TWoDeGongZuoBiJiFrm *w = openNotes();
        // Setting the text is enough to refresh the list; no button is pressed.
        w->Edit_Query->setText(typed);
        QCOMPARE(column(w->ShuJu(), "LIUSHUISN"), notes);
        w->close();
    }

    void addSaveDelete()
    {
        TMessageBoxRecorder boxes;
        TWoDeGongZuoBiJiFrm *w = openNotes();
        QTest::mouseClick(w->Button_TianJia, Qt::LeftButton);
        // The row is written by the click itself, before a title or text is typed.
        QCOMPARE(count(), 5);
        const qint64 added = w->DangQianBiJi();
        QCOMPARE(w->ShuJu().value(0, "LIUSHUISN").toLongLong(), added); // the new note is first and chosen
        QCOMPARE(w->Edit_ZhaiYao->text(), QString());

        w->Edit_ZhaiYao->setText(QStringLiteral("  新标题  "));
        w->Memo_NeiRong->setPlainText(QStringLiteral("  第一行\n第二行  \n\n"));
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(titleOf(added), QStringLiteral("新标题"));
        QCOMPARE(dm->Query("SELECT NEIRONG FROM G_GERENDINGZHI_BIJI WHERE LIUSHUISN = :S", {{"S", added}})
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("  第一行\n第二行")); // only trailing blanks go
        QCOMPARE(w->DangQianBiJi(), added);
        QCOMPARE(boxes.count(), 0); // saving says nothing

        // The answer is queued first because the box opens and closes inside the click.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_ShanChu, Qt::LeftButton);
        QCOMPARE(count(), 5);
        // The time in the middle depends on the clock, so the parts before and after it are
        // compared.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要删除这条笔记吗?\r\n\r\n添加时间: ")));
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("\r\n\r\n笔记摘要:新标题")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_ShanChu, Qt::LeftButton);
        QCOMPARE(count(), 4);
        QCOMPARE(column(w->ShuJu(), "LIUSHUISN"), (QStringList{"12", "11", "13"}));
        w->close();
    }

    void failedWritesKeepTheText_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("button");
        QTest::newRow("save") << "UPDATE" << "Button_CunPan";
        QTest::newRow("add") << "INSERT" << "Button_TianJia";
        QTest::newRow("delete") << "DELETE" << "Button_ShanChu";
    }
    void failedWritesKeepTheText()
    {
        QFETCH(QString, event);
        QFETCH(QString, button);
        TMessageBoxRecorder boxes;
        TWoDeGongZuoBiJiFrm *w = openNotes();
        // Comes after init has stored its notes, as the INSERT trigger would refuse those too.
        refuse(event.toLatin1().constData());
        w->Edit_ZhaiYao->setText(QStringLiteral("改了的标题"));
        w->Memo_NeiRong->setPlainText(QStringLiteral("改了的内容"));
        // Used by the delete row; adding and saving ask nothing.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QPushButton *b = button == "Button_CunPan" ? w->Button_CunPan
                         : button == "Button_TianJia" ? w->Button_TianJia : w->Button_ShanChu;
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("操作失败!")), qPrintable(boxes.lastText()));
        QCOMPARE(w->Edit_ZhaiYao->text(), QStringLiteral("改了的标题"));
        QCOMPARE(w->Memo_NeiRong->toPlainText(), QStringLiteral("改了的内容"));
        // Holds for all three rows: the refused insert added nothing and the refused delete
        // removed nothing.
        QCOMPARE(count(), 4);
        // Note 12 is the one selected on opening, so its stored title shows that the edited text
        // stayed in the window.
        QCOMPARE(titleOf(12), QStringLiteral("O'Neil"));
        w->close();
    }
};

QTEST_MAIN(TestGongZuoBiJi)
#include "tst_gongzuobiji.moc"
