// The universal query: how conditions, sort terms and their descriptions are built per kind of
// column, every subject opened on a fresh database, whole days as half-open ranges, statistics
// computed by the database, the fallback after a condition the database rejects, and the
// window used from the main window's action through its context menu.
#include "app/UMainFrm.h"
#include "core/UExcelExport.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "tools/UWanNengChaXunFrm.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using Cmd = TTiaoJianMingLing;
using Kind = TZiDuanZhongLei;
// QTest keeps a data table's cells as typed metatype values, so both enums need a registered type
// before addColumn<Kind>, the << of a row and QFETCH can carry them.
Q_DECLARE_METATYPE(TTiaoJianMingLing)
Q_DECLARE_METATYPE(TZiDuanZhongLei)

namespace {

// rejectedConditionFallsBack compares the message box text with this string in full, so a change
// of wording in the window has to be made here too.
const QString kFallback = QStringLiteral("建立的查询条件错误,本次查询无效,系统将打开全部资料表!建议取消全部条件重新开始查询.");

// A model with its columns alone, no window and no database. A column's position in the list is
// its slot number, which setCondition and setOrder take and which reappears in the parameter
// names: slot 4 binds WNCX4_1 and WNCX4_2.
TWanNengChaXunModel modelOf(std::initializer_list<TWanNengChaXunModel::Column> columns)
{
    TWanNengChaXunModel m;
    m.setColumns(QVector<TWanNengChaXunModel::Column>(columns));
    return m;
}

// One row per day stamp, charged on bills 1..n.
void chargeBillsAt(TMyDataModule &dm, const QList<QDateTime> &times)
{
    dm.FDConnection_MainFireBird().startTransaction();
    // The bill number is the position in `times` plus one, so the expected lists of
    // dateConditionsTakeWholeDays name bills by that position. The names 病人1, 病人2 and so on only
    // fill the column.
    for (int i = 0; i < times.size(); ++i)
        dm.Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, XM) VALUES (:N, :T, :X)",
                   {{"N", i + 1}, {"T", times.at(i)}, {"X", QStringLiteral("病人%1").arg(i + 1)}});
    dm.FDConnection_MainFireBird().commit();
}

// A few rows in every table the subjects read: one catalogue item and one patient of each
// kind (withdrawn or sealed, and not), two bills with lines, a log, an order with a line the
// patient brought and one he did not, a receipt and an issue.
void seedClinic(TMyDataModule &dm)
{
    dm.FDConnection_MainFireBird().startTransaction(); // one commit for all
    dm.Execute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (1, '抗生素')");
    // The prices have fewer decimals than the catalogue subject shows: 1.5 must come out as 1.500
    // and 2.25 as 2.250. The two TRUE flags give the check-box columns something to show as
    // ticked.
    dm.Execute("INSERT INTO G_3MMX (MLSN, LBSN, LB_3MDLB, MC, GG, DW, DJ_JJ, DJ_SJ, YPSFCFY, YPSFJY, KCSL) "
               "VALUES (11, 1, '西药', '阿莫西林胶囊', '0.25g', '盒', 1.5, 2.25, TRUE, TRUE, 30)");
    // Item 12 differs from item 11 in being locked. The catalogue subject must list 11 alone, so a
    // lost filter shows up as a second key.
    dm.Execute("INSERT INTO G_3MMX (MLSN, LBSN, LB_3MDLB, MC, ISLOCKED) VALUES (12, 1, '西药', '停用药', TRUE)");
    dm.Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (101, '张三', '男', '1980-05-06 00:00:00')");
    dm.Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ISLOCKED) VALUES (102, '封存者', '女', TRUE)");
    // The two totals give the discount that the bill subject works out: 12.50 - 10.05 = 2.45.
    // Doctor number 1 is the account whose name is shown as 系统管理员.
    dm.Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, BINGRENSN, XM, YISHENGSN, SHOUFEIYUANSN, "
               "XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3) "
               "VALUES (201, '2026-03-10 09:30:00', 101, '张三', 1, 1, 0, 0, 12.50, 10.05, 10.05)");
    // This bill belongs to the sealed patient and names neither doctor nor cashier. The bill
    // subject must still list it, so its query may not drop a bill for a missing or sealed person.
    dm.Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, BINGRENSN, XM, XJ_A2K1, XJ_A2K2) "
               "VALUES (202, '2026-03-11 10:00:00', 102, '封存者', 3.00, 3.00)");
    dm.Execute("INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL, DJ_K1, DJ_K2) "
               "VALUES (2011, 201, 11, '阿莫西林胶囊', 5, 2.50, 2.01)");
    dm.Execute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, ZHUSHU, SHIFOUZHONGYI) "
               "VALUES (301, 101, '2026-03-10 09:00:00', 1, '咳嗽三天', TRUE)");
    dm.Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUSHIJIAN, YIZHUZHESN, SHOUFEIBIAOZHI) "
               "VALUES (401, 101, '2026-03-10 09:10:00', 1, TRUE)");
    // Amount 1, three times a day, two days: 6 units, which makes 6 x 2.50 = 15.00 before the
    // discount and 6 x 2.00 = 12.00 after it.
    dm.Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, DANJIA_K1, "
               "DANJIA_K2, SHIFOUZIBEI) VALUES (401, 4011, 11, '阿莫西林胶囊', 1, 3, 2, 2.50, 2.00, FALSE)");
    // The line the patient brought has prices of 9 and a quantity of 1 x 1 x 1. Were it counted,
    // the order's totals would be 24.00 and 21.00 instead of 15.00 and 12.00.
    dm.Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, DANJIA_K1, "
               "DANJIA_K2, SHIFOUZIBEI) VALUES (401, 4012, 11, '自备药', 1, 1, 1, 9, 9, TRUE)");
    dm.Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (501, '医药公司')");
    dm.Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, GONGHUOSHANGSN, CAOZUOYUANSN) "
               "VALUES (601, '2026-03-01 08:00:00', 501, 1)");
    dm.Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ) "
               "VALUES (6011, 601, 11, '阿莫西林胶囊', 10, 10, 1.5, 2.25)");
    dm.Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, BINGRENSN, XM, CAOZUOYUANSN) "
               "VALUES (701, '2026-03-10 09:40:00', 101, '张三', 1)");
    // Five units at 2.25 give the subtotal 11.25 that subjectsShowWhatTheyMust expects of the
    // issue lines.
    dm.Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ, JJ) "
               "VALUES (7011, 701, 11, '阿莫西林胶囊', 5, 2.25, 1.5)");
    dm.FDConnection_MainFireBird().commit();
}

// The first sheet of an Excel file, read by python3-xlrd.
QJsonArray readSheet(const QString &path)
{
    // the system's python, where the Debian package installs xlrd
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess py;
    py.start(python,
             {QStringLiteral("-c"),
              QStringLiteral("import json,sys,xlrd\n"
                             "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "print(json.dumps([s.row_values(r) for r in range(s.nrows)]))"),
              path});
    // A script that fails or takes longer than 30 seconds only leaves a warning with its error
    // output. What was printed is then no valid JSON, the array is empty, and the caller's check
    // of the row count fails.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        qWarning() << py.readAllStandardError();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// The labels are read in the model's column order, leaving out hidden columns. A column the user
// cannot see therefore makes the comparison with the definitions fail.
QStringList headers(const TWanNengChaXunFrm &w)
{
    QStringList h;
    const QAbstractItemModel *m = w.StringGrid_JieGuo->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!w.StringGrid_JieGuo->isColumnHidden(c))
            h << m->headerData(c, Qt::Horizontal).toString();
    return h;
}

// The grid column headed `label`.
int columnOf(const TWanNengChaXunFrm &w, const QString &label)
{
    // Labels are searched because a column's place differs between subjects and need not follow
    // the definitions. The result is -1 when no visible column has the label; selectColumn checks
    // for that, while cell and keys use the number as it is.
    const QAbstractItemModel *m = w.StringGrid_JieGuo->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!w.StringGrid_JieGuo->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == label)
            return c;
    return -1;
}

// Makes the column current in the way a click on its first cell would. The window's commands take
// their column from this, so the tests call it before a condition, a sort or a statistic.
void selectColumn(TWanNengChaXunFrm &w, const QString &label)
{
    const int c = columnOf(w, label);
    QVERIFY2(c >= 0, qPrintable(label));
    w.StringGrid_JieGuo->setCurrentIndex(w.StringGrid_JieGuo->model()->index(0, c));
}

// This is the display text, with the decimals and date format the user sees. keys reads the edit
// role instead, to get the plain number.
QString cell(const TWanNengChaXunFrm &w, int row, const QString &label)
{
    return w.StringGrid_JieGuo->model()->index(row, columnOf(w, label)).data().toString();
}

} // namespace

// openApp, closeApp and `dm` come from the AppFixture base. QObject has to stay the first base
// class, as moc requires it. The temporary directory lives as long as the test object and takes
// the exported file with it when it goes.
class TestWanNengQuery : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The window on `subject`, opened straight away.
    std::unique_ptr<TWanNengChaXunFrm> window(const QString &subject)
    {
        auto w = std::make_unique<TWanNengChaXunFrm>(nullptr, UserSecurityData());
        // The unique_ptr owns the window. If closing it also deleted it, the pointer would later
        // delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Choosing the subject is what opens its query, so the window comes back with the grid
        // filled and no column selected.
        w->ComboBox_ChaXunKeMu->setCurrentText(subject);
        return w;
    }
    // The key column of every row the window's query gives, in grid order, all rows fetched.
    QList<qint64> keys(TWanNengChaXunFrm &w, const QString &label)
    {
        QAbstractItemModel *m = w.StringGrid_JieGuo->model();
        // rowCount covers only the rows fetched so far, so the rest is pulled in first. Calling
        // this changes the model: afterwards nothing is left to fetch, which
        // gridFetchesAsItScrolls relies on.
        while (m->canFetchMore({}))
            m->fetchMore({});
        QList<qint64> k;
        for (int r = 0; r < m->rowCount(); ++r)
            k << m->index(r, columnOf(w, label)).data(Qt::EditRole).toLongLong();
        return k;
    }

private slots:
    // Runs once, before the first case; the database is opened per case in init.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // the model's own cases need no database
        static const QSet<QByteArray> plain = {"conditions", "commandsPerKind", "slotsCombineInColumnOrder",
                                               "statisticTexts", "definitionsFoundWithoutRegardToCase"};
        // init runs before each data row as well, so each row of a database case starts on its own
        // database. A case named in `plain` gets no application and must not touch `dm`; a model
        // case left out of the list still works but pays for opening one.
        if (plain.contains(QTest::currentTestFunction()))
            return;
        openApp();
        // The security record is shared by the whole program. Resetting it keeps one case's user
        // data from reaching the next.
        UserSecurityData() = TmyUserSecurityData();
    }
    void cleanup()
    {
        // The cases that need no database leave nothing open, so there is nothing to close after
        // them.
        if (dm)
            closeApp();
    }

    // ---- the model ----

    void conditions_data()
    {
        // The order of these columns is the order of the << values in each row below. `where` is
        // the text between the brackets of the WHERE clause, and `values` holds the bound values
        // in the order of their parameter numbers.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Cmd>("cmd");
        QTest::addColumn<TValue>("v1");
        QTest::addColumn<TValue>("v2");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("description");
        const TValue none;
        const TValue day(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        const QVariant start = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        const QVariant next = QDateTime(QDate(2026, 3, 11), QTime(0, 0));
        // The value is trimmed and bound with its single quote as typed. Doubling the quote is for
        // the description alone, where the text stands between quotes.
        QTest::newRow("text greater, quotes doubled") << Kind::Text << Cmd::DaYu << TValue(QStringLiteral(" O'Neil ")) << none
            << "F > :WNCX1_1" << QVariantList{QStringLiteral("O'Neil")} << "标题 大于 'O''Neil'";
        QTest::newRow("text equal, spaces only") << Kind::Text << Cmd::DengYu << TValue(QStringLiteral("   ")) << none
            << "F = :WNCX1_1" << QVariantList{QString()} << "标题 = ''";
        // The trimmed text is wrapped in % on both sides, and a % or _ typed by the user stays a
        // wildcard: 5%_ is bound as %5%_%. The description shows the text without the wrapping.
        QTest::newRow("text contains keeps wildcards") << Kind::Text << Cmd::BaoHan << TValue(QStringLiteral(" 5%_ ")) << none
            << "F LIKE :WNCX1_1" << QVariantList{QStringLiteral("%5%_%")} << "标题 包含 '5%_'";
        QTest::newRow("integer less") << Kind::Integer << Cmd::XiaoYu << TValue(42) << none
            << "F < :WNCX1_1" << QVariantList{qlonglong(42)} << "标题 小于 42";
        // Both ends belong to the range, so it takes two parameters, _1 for the left and _2 for
        // the right. The description ends in a space of its own, which the full comparison needs.
        QTest::newRow("integer between") << Kind::Integer << Cmd::JieYu << TValue(-3) << TValue(7)
            << " ( F >= :WNCX1_1 AND F <= :WNCX1_2 ) " << QVariantList{qlonglong(-3), qlonglong(7)}
            << "标题 介于 -3 至 7 之间 ";
        // Contains compares text even on a number column: the value is bound as the string %12%
        // and quoted in the description, unlike the 42 of the row above.
        QTest::newRow("integer contains as text") << Kind::Integer << Cmd::BaoHan << TValue(QStringLiteral("12")) << none
            << "F LIKE :WNCX1_1" << QVariantList{QStringLiteral("%12%")} << "标题 包含 '12'";
        // Trailing zeros go: 12.500 is described as 12.5, and 3.00 in the next row as 3.
        QTest::newRow("decimal not equal, shortest form") << Kind::Decimal << Cmd::BuDengYu << TValue(Decimal::of("12.500")) << none
            << "F <> :WNCX1_1" << QVariantList{QVariant::fromValue(Decimal::of("12.5"))} << "标题 不等于 12.5";
        QTest::newRow("decimal equal whole") << Kind::Decimal << Cmd::DengYu << TValue(Decimal::of("3.00")) << none
            << "F = :WNCX1_1" << QVariantList{QVariant::fromValue(Decimal::of("3"))} << "标题 = 3";
        // A Boolean is written into the SQL as a literal, so no parameter is bound and the list of
        // values is empty. The space after TRUE is part of the text compared.
        QTest::newRow("boolean equal true") << Kind::Boolean << Cmd::DengYu << TValue(true) << none
            << "F = TRUE " << QVariantList{} << "标题 = 是";
        QTest::newRow("boolean not equal false") << Kind::Boolean << Cmd::BuDengYu << TValue(false) << none
            << "F <> FALSE " << QVariantList{} << "标题 不等于 否";
        // Later than a day means from the next midnight on. With F > 2026-03-10 00:00 the rest of
        // the 10th would count as later than the 10th.
        QTest::newRow("date greater: from the next day") << Kind::DateTime << Cmd::DaYu << day << none
            << "F >= :WNCX1_1" << QVariantList{next} << "标题 大于 '2026-03-10'";
        QTest::newRow("date less: before the day") << Kind::DateTime << Cmd::XiaoYu << day << none
            << "F < :WNCX1_1" << QVariantList{start} << "标题 小于 '2026-03-10'";
        // One typed day becomes two bounds: from 03-10 00:00, included, to 03-11 00:00, excluded.
        // No last second of the day has to be named, so fractions of a second cannot fall through.
        QTest::newRow("date equal: the whole day") << Kind::DateTime << Cmd::DengYu << day << none
            << " ( F >= :WNCX1_1 AND F < :WNCX1_2 ) " << QVariantList{start, next} << "标题 = '2026-03-10'";
        QTest::newRow("date not equal: outside the day") << Kind::DateTime << Cmd::BuDengYu << day << none
            << " ( F < :WNCX1_1 OR F >= :WNCX1_2 ) " << QVariantList{start, next} << "标题 不等于 '2026-03-10'";
        // The left value carries 15:20 to show that the time of day is dropped: the range starts
        // at 03-01 00:00. The right day counts in full, so its bound is 03-11 00:00.
        QTest::newRow("date between: to the end of the right day") << Kind::DateTime << Cmd::JieYu
            << TValue(QDateTime(QDate(2026, 3, 1), QTime(15, 20))) << day << " ( F >= :WNCX1_1 AND F < :WNCX1_2 ) "
            << QVariantList{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), next}
            << "标题 介于 '2026-03-01' 至 '2026-03-10' 之间 ";
    }
    void conditions()
    {
        QFETCH(Kind, kind);
        QFETCH(Cmd, cmd);
        QFETCH(TValue, v1);
        QFETCH(TValue, v2);
        QFETCH(QString, where);
        QFETCH(QVariantList, values);
        QFETCH(QString, description);
        // The column under test sits in slot 1, which is why the parameters are named WNCX1_.
        // Column A in slot 0 has no condition and must leave no trace in the SQL or the
        // description.
        TWanNengChaXunModel m = modelOf({{"A", "甲", Kind::Text}, {"F", "标题", kind}});
        QVERIFY(TWanNengChaXunModel::accepts(kind, cmd));
        QVERIFY(m.setCondition(1, cmd, v1, v2));
        const TWanNengChaXunModel::Query q = m.build("BASE");
        QCOMPARE(q.sql, "BASE\r\n WHERE ( " + where + " ) ");
        // filteredSql is the query without its sort terms. With no sort set the two texts are the
        // same; slotsCombineInColumnOrder shows them differ.
        QCOMPARE(q.filteredSql, q.sql);
        QCOMPARE(q.description, "查询条件: [" + description + " ]");
        QCOMPARE(q.params.size(), values.size());
        // Parameter numbers start at 1, so values[0] is looked up as WNCX1_1. The size check
        // before the loop catches a parameter bound beyond the expected ones.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant got = q.params.value(QStringLiteral("WNCX1_%1").arg(i + 1));
            if (values[i].metaType() == QMetaType::fromType<Decimal>())
                QCOMPARE(got.value<Decimal>(), values[i].value<Decimal>());
            else
                QCOMPARE(got, values[i]);
        }
    }

    // Which commands a kind takes, and the box each asks with.
    void commandsPerKind_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("taken"); // one letter per command: > < B = ! C
        QTest::addColumn<int>("box");
        QTest::newRow("text") << Kind::Text << "><B=!C" << int(eIT_Text);
        QTest::newRow("integer") << Kind::Integer << "><B=!C" << int(eIT_Integer);
        QTest::newRow("decimal") << Kind::Decimal << "><B=!C" << int(eIT_Float);
        QTest::newRow("boolean") << Kind::Boolean << "=!" << int(eIT_Boolean);
        QTest::newRow("date") << Kind::DateTime << "><B=!" << int(eIT_Date);
        // A column of any other kind takes no command at all. Its box is checked only by the last
        // line of commandsPerKind.
        QTest::newRow("other") << Kind::Other << "" << int(eIT_Text);
    }
    void commandsPerKind()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, taken);
        QFETCH(int, box);
        const QList<QPair<Cmd, QChar>> all = {{Cmd::DaYu, '>'}, {Cmd::XiaoYu, '<'}, {Cmd::JieYu, 'B'},
                                              {Cmd::DengYu, '='}, {Cmd::BuDengYu, '!'}, {Cmd::BaoHan, 'C'}};
        for (const auto &[cmd, letter] : all) {
            // A new model for each command, so that a condition accepted in one round cannot hide
            // a refused one in the next.
            TWanNengChaXunModel m = modelOf({{"F", "标题", kind}});
            QCOMPARE(TWanNengChaXunModel::accepts(kind, cmd), taken.contains(letter));
            // a command the kind does not take changes nothing
            QCOMPARE(m.setCondition(0, cmd, TValue(1), TValue(2)), taken.contains(letter));
            if (!taken.contains(letter))
                QCOMPARE(m.build("B").sql, QStringLiteral("B"));
            // Contains asks for text whatever the column holds, so it is left out here and checked
            // once after the loop, also for Boolean and date columns, which do not take it.
            if (taken.contains(letter) && cmd != Cmd::BaoHan)
                QCOMPARE(int(TWanNengChaXunModel::inputKind(kind, cmd)), box);
        }
        QCOMPARE(int(TWanNengChaXunModel::inputKind(kind, Cmd::BaoHan)), int(eIT_Text));
    }

    // A second command on a column replaces the first; conditions and sort terms come out in
    // column order whatever the order they were set in; a change of linking waits for the next
    // build; cancelling drops a slot and its values.
    void slotsCombineInColumnOrder()
    {
        // The slots are A 0, B 1, C 2, D 3, E 4 and G 5. A and D are never given anything, so the
        // texts below also prove that unused slots between used ones are skipped.
        TWanNengChaXunModel m = modelOf({{"A", "甲", Kind::Integer}, {"B", "乙", Kind::Text}, {"C", "丙", Kind::Integer},
                                         {"D", "丁", Kind::Text}, {"E", "戊", Kind::Integer}, {"G", "己", Kind::Integer}});
        QVERIFY(m.setCondition(4, Cmd::DaYu, TValue(5)));
        QVERIFY(m.setCondition(1, Cmd::DengYu, TValue(QStringLiteral("x"))));
        QVERIFY(m.setCondition(4, Cmd::XiaoYu, TValue(9))); // replaces the first on E
        // G is set before C, ascending (true) and descending (false). The ORDER BY must still name
        // C first, because terms follow the columns and not the order of the calls.
        m.setOrder(5, true);
        m.setOrder(2, false);
        TWanNengChaXunModel::Query q = m.build("S");
        QCOMPARE(q.sql, QStringLiteral("S\r\n WHERE ( B = :WNCX1_1 ) \r\n AND ( E < :WNCX4_1 ) \r\n ORDER BY C DESC \r\n , G ASC "));
        QCOMPARE(q.filteredSql, QStringLiteral("S\r\n WHERE ( B = :WNCX1_1 ) \r\n AND ( E < :WNCX4_1 ) "));
        // In the description only the first term has a space before its closing bracket. The texts
        // expected from the window keep the same form.
        QCOMPARE(q.description, QStringLiteral("查询条件: [乙 = 'x' ] 并且 [戊 小于 9]"));
        // The value is 9 and not 5: the second command on E replaced the first one's value as well
        // as its operator.
        QCOMPARE(q.params.value("WNCX4_1").toLongLong(), 9);
        QCOMPARE(m.m_ConditionDescription.at(4), QStringLiteral("戊 小于 9"));

        m.setLinkAnd(false);
        q = m.build("S");
        QVERIFY(q.sql.contains(" OR ( E < :WNCX4_1 ) "));
        QCOMPARE(q.description, QStringLiteral("查询条件: [乙 = 'x' ] 或者 [戊 小于 9]"));

        // With B and C cancelled, E becomes the first condition and so gets WHERE instead of OR.
        // Its parameter keeps the name WNCX4_1, since names follow the column and are not
        // renumbered.
        m.cancelCondition(1);
        m.cancelOrder(2);
        q = m.build("S");
        QCOMPARE(q.sql, QStringLiteral("S\r\n WHERE ( E < :WNCX4_1 ) \r\n ORDER BY G ASC "));
        QCOMPARE(q.params.keys(), QStringList{"WNCX4_1"});
        QCOMPARE(m.m_ConditionStrings.at(1), TWanNengChaXunModel::None);
        m.cancelAllConditions();
        m.cancelAllOrders();
        QCOMPARE(m.build("S").sql, QStringLiteral("S"));
        // An unused slot holds None and the list keeps its length, one entry per column, so slot
        // numbers stay valid after everything is cancelled.
        QCOMPARE(m.m_OrderStrings, QStringList(6, TWanNengChaXunModel::None));
    }

    void statisticTexts()
    {
        // The figure is rounded to three decimals and padded on the left to eight characters after
        // one space: 12.3456 gives two spaces of padding and 12.346. A longer figure, as in the
        // next check, is shown whole and not cut.
        QCOMPARE(TWanNengChaXunModel::statisticText(TTongJiMingLing::LeiJia, "金额", Decimal::of("12.3456")),
                 QStringLiteral(" [金额] 累加值   12.346"));
        QCOMPARE(TWanNengChaXunModel::statisticText(TTongJiMingLing::PingJun, "数量", Decimal::of("-1234567.5")),
                 QStringLiteral(" [数量] 平均值 -1234567.500"));
        QCOMPARE(TWanNengChaXunModel::statisticText(TTongJiMingLing::ZuiXiao, "数量", Decimal::fromInt(0)),
                 QStringLiteral(" [数量] 最小值    0.000"));
    }

    void definitionsFoundWithoutRegardToCase()
    {
        _TZiDuanDingYi d;
        const TWanNengKeMu *patients = WanNengChaXunKeMu(QStringLiteral("病人基础信息万能查询"));
        QVERIFY(patients);
        QVERIFY(ChaZhaoZiDuanDingYi(patients->ZiDuan, "aac003", d));
        QCOMPARE(d.DisplayLabel, QStringLiteral("姓名"));
        // ISLOCKED is a column the subject filters by but does not show, so it has no definition.
        // The lookup reports that by returning false.
        QVERIFY(!ChaZhaoZiDuanDingYi(patients->ZiDuan, "ISLOCKED", d));
        QCOMPARE(WanNengChaXunKeMu().size(), 9);
        // build appends its WHERE straight after the subject's SQL. Wrapping each subject as a
        // derived table lets a condition name any result column, computed ones included, and keeps
        // it apart from a WHERE inside.
        for (const TWanNengKeMu &s : WanNengChaXunKeMu()) {
            QVERIFY(s.SQL.startsWith("SELECT * FROM ("));
            QVERIFY(s.SQL.endsWith(") AS TempLib"));
            QVERIFY(s.SQL.contains("\r\n"));
        }
    }

    // ---- the subjects on a database ----

    void subjectsOpen_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("check");    // label of a check-box column
        QTest::addColumn<QString>("formatted"); // label=text of row 0
        // The rows come from the program's own list, so a new subject is tested without a change
        // here. It does need rows in seedClinic, as subjectsOpen expects at least one result.
        for (const TWanNengKeMu &s : WanNengChaXunKeMu())
            QTest::newRow(qPrintable(s.MingCheng)) << s.MingCheng;
    }
    void subjectsOpen()
    {
        QFETCH(QString, subject);
        seedClinic(*dm);
        TMessageBoxRecorder boxes;
        auto w = window(subject);
        QVERIFY(w->IsQueryOpen());
        QCOMPARE(w->windowTitle(), subject);
        QCOMPARE(w->Label_BiaoTi->text(), subject);
        const TWanNengKeMu *s = WanNengChaXunKeMu(subject);
        // every result column has its definition, in the query's order
        QStringList expected;
        for (const _TZiDuanDingYi &d : s->ZiDuan)
            expected << d.DisplayLabel;
        // This subject's definitions end with 优惠前, 优惠后, while its query returns the two the other
        // way round. The last label is taken off, checked and put back, then the pair is swapped
        // to match the grid.
        if (subject == QStringLiteral("门诊处方用药明细万能查询")) {
            QCOMPARE(expected.takeLast(), QStringLiteral("优惠后"));
            expected << QStringLiteral("优惠后"); // the result ends with JINE_K2 before JINE_K1
            expected.swapItemsAt(expected.size() - 1, expected.size() - 2);
            QCOMPARE(expected.mid(expected.size() - 2), (QStringList{"优惠后", "优惠前"}));
        }
        QCOMPARE(headers(*w), expected);
        // The headers above leave out hidden columns. An equal count here and there means the grid
        // hides none, and that the condition model has exactly one slot per grid column.
        QCOMPARE(w->m_Model->columnCount(), s->ZiDuan.size());
        QCOMPARE(w->TiaoJian().columnCount(), s->ZiDuan.size());
        QCOMPARE(w->TiaoJian().m_ConditionStrings, QStringList(s->ZiDuan.size(), TWanNengChaXunModel::None));
        const int rows = w->m_Model->rowCount();
        // The count may reach the label a little after the grid is filled, so the check waits for
        // it. The seed is small enough for rowCount to be the whole result here.
        QTRY_COMPARE(w->m_Label_ResultCount->text(), QStringLiteral("数据结果:满足查询条件共 %1 条资料").arg(rows));
        QVERIFY(rows >= 1);
        // check boxes where the definitions say so, and only on Boolean columns
        for (const _TZiDuanDingYi &d : s->ZiDuan) {
            // The column is looked up by label and not by loop position, because one subject
            // returns its last two columns in a different order from its definitions.
            const QModelIndex i = w->m_Model->index(0, columnOf(*w, d.DisplayLabel));
            QCOMPARE(i.data(Qt::CheckStateRole).isValid(), d.bUseCheckBox);
            const int width = w->StringGrid_JieGuo->columnWidth(i.column());
            // DisplayWidth counts characters. Five pixels for each is a lower bound that leaves
            // room for different fonts.
            QVERIFY2(width >= d.DisplayWidth * 5, qPrintable(d.FieldName));
        }
        QCOMPARE(boxes.count(), 0);
    }

    void subjectsShowWhatTheyMust()
    {
        seedClinic(*dm);
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("三大目录万能查询"));
        QCOMPARE(keys(*w, "目录ID"), QList<qint64>{11}); // the withdrawn item is left out
        QCOMPARE(cell(*w, 0, "进价"), QStringLiteral("1.500"));
        QCOMPARE(cell(*w, 0, "售价"), QStringLiteral("2.250"));
        QCOMPARE(cell(*w, 0, "小类别"), QStringLiteral("抗生素"));
        QCOMPARE(w->m_Model->index(0, columnOf(*w, "处方药")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The seed sets no TRUE flag for this column. It must still show an empty check box, not a
        // blank cell or a word.
        QCOMPARE(w->m_Model->index(0, columnOf(*w, "进口")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // From here on the same window is switched from subject to subject, so each check also
        // proves that the previous query and its columns were replaced.
        w->ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("病人基础信息万能查询"));
        QCOMPARE(keys(*w, "人员ID"), QList<qint64>{101}); // the sealed patient is left out
        QCOMPARE(cell(*w, 0, "出生日期"), QStringLiteral("1980-05-06"));

        w->ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("收费单万能查询"));
        // Bill 202 belongs to the sealed patient and stays in the list: sealing hides the person
        // from the patient subject, not the money from the bills.
        QCOMPARE(keys(*w, "收费单号"), (QList<qint64>{201, 202}));
        QCOMPARE(cell(*w, 0, "收费时间"), QStringLiteral("2026-03-10 09:30"));
        QCOMPARE(cell(*w, 0, "已优惠额"), QStringLiteral("2.45"));
        QCOMPARE(cell(*w, 0, "开单医生"), QStringLiteral("系统管理员"));

        w->ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("门诊处方医嘱单万能查询"));
        // only the lines not brought by the patient: 1 x 3 x 2 x price
        QCOMPARE(cell(*w, 0, "优惠前"), QStringLiteral("15.00"));
        QCOMPARE(cell(*w, 0, "优惠后"), QStringLiteral("12.00"));

        w->ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("药材出库明细万能查询"));
        // The same kind of price is shown with two decimals here and with three in the catalogue
        // subject. The format belongs to each subject's definition, not to the column type.
        QCOMPARE(cell(*w, 0, "售价"), QStringLiteral("2.25"));
        QCOMPARE(cell(*w, 0, "进价"), QStringLiteral("1.500"));
        QCOMPARE(cell(*w, 0, "小计"), QStringLiteral("11.25"));

        // "(无)" closes the query and empties the grid
        w->ComboBox_ChaXunKeMu->setCurrentIndex(0);
        QVERIFY(!w->IsQueryOpen());
        QCOMPARE(w->m_Model->columnCount(), 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("万能查询"));
        QCOMPARE(w->TiaoJian().columnCount(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    // Whole days: rows at the day's first second, noon and its last minute belong to it; the
    // next day's midnight and the day before's last second do not.
    void dateConditionsTakeWholeDays_data()
    {
        QTest::addColumn<Cmd>("cmd");
        QTest::addColumn<QDate>("left");
        QTest::addColumn<QDate>("right");
        QTest::addColumn<QList<qint64>>("bills");
        const QDate d(2026, 3, 10);
        // The bills are 1 at 03-09 23:59:59, 2 at 03-10 00:00, 3 at noon, 4 at 23:59:30 and 5 at
        // 03-11 00:00. Bills 2, 3 and 4 make up the day asked for.
        QTest::newRow("equal") << Cmd::DengYu << d << QDate() << QList<qint64>{2, 3, 4};
        QTest::newRow("not equal") << Cmd::BuDengYu << d << QDate() << QList<qint64>{1, 5};
        // Bills 3 and 4 are later than the midnight typed in but belong to the same day, so
        // greater must give bill 5 alone.
        QTest::newRow("greater") << Cmd::DaYu << d << QDate() << QList<qint64>{5};
        QTest::newRow("less") << Cmd::XiaoYu << d << QDate() << QList<qint64>{1};
        QTest::newRow("between one day") << Cmd::JieYu << d << d << QList<qint64>{2, 3, 4};
        QTest::newRow("between two days") << Cmd::JieYu << d.addDays(-1) << d << QList<qint64>{1, 2, 3, 4};
    }
    void dateConditionsTakeWholeDays()
    {
        QFETCH(Cmd, cmd);
        QFETCH(QDate, left);
        QFETCH(QDate, right);
        QFETCH(QList<qint64>, bills);
        const QDate d(2026, 3, 10);
        chargeBillsAt(*dm, {QDateTime(d.addDays(-1), QTime(23, 59, 59)), QDateTime(d, QTime(0, 0)),
                            QDateTime(d, QTime(12, 0)), QDateTime(d, QTime(23, 59, 30)), QDateTime(d.addDays(1), QTime(0, 0))});
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "收费时间");
        // Answers are queued before the click, since the command asks for its value while it runs.
        // Between takes them in order, the left bound first and the right one second.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(left.startOfDay()));
        if (right.isValid())
            boxes.queueInput(TzqkFunPack::mrOk, TValue(right.startOfDay()));
        // Each command has its own menu handler. Contains has none to call here because date
        // columns do not take it; the empty case keeps the switch complete.
        switch (cmd) {
        case Cmd::DaYu: w->MenuItem6Click(); break;
        case Cmd::XiaoYu: w->MenuItem7Click(); break;
        case Cmd::JieYu: w->MenuItem8Click(); break;
        case Cmd::DengYu: w->MenuItem9Click(); break;
        case Cmd::BuDengYu: w->MenuItem10Click(); break;
        case Cmd::BaoHan: break;
        }
        QCOMPARE(boxes.inputs.size(), right.isValid() ? 2 : 1);
        QCOMPARE(boxes.inputs.first().type, eIT_Date);
        QCOMPARE(keys(*w, "收费单号"), bills);
        QTRY_COMPARE(w->m_Label_ResultCount->text(), QStringLiteral("数据结果:满足查询条件共 %1 条资料").arg(bills.size()));
        // `inputs` records the value boxes and count() the message boxes, so zero here means that
        // no error or warning came up.
        QCOMPARE(boxes.count(), 0);
    }

    // Typed text reaches the database bound, wildcards and all; numbers are matched in their
    // text form.
    void containsOnTextAndNumbers()
    {
        seedClinic(*dm);
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XM) VALUES (203, 'O''Brien 100%')");
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "姓名");
        // Were this text pasted into the SQL, it would end the literal and drop the table. Bound,
        // it is only a name that no bill has, and the count of three bills at the end shows the
        // table still there.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" '; DROP TABLE G_AE23_A1; -- ")));
        w->MenuItem11Click();
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{});
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("o'b%0_%")));
        w->MenuItem11Click();
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{}); // LIKE is case-sensitive
        // The grid is empty after the last search, yet the window still knows the column, so no
        // new selection is needed. In O'Brien 100% the first typed % covers "rien 1", then 0
        // matches and _ takes the second 0.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("O'B%0_%")));
        w->MenuItem11Click();
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{203});
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件: [姓名 包含 'O''B%0_%' ]"));
        // Without this the condition on the name would still hold and be joined with the next one
        // by AND, and bill 202 could not be found.
        w->m_Menu_CancelAllQueryClick();
        selectColumn(*w, "收费单号");
        // The bill number is searched as text: 202 contains 02, while 201 and 203 do not.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("02")));
        w->MenuItem11Click();
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{202});
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dm->Query("SELECT COUNT(*) FROM G_AE23_A1").value(0, 0).toInt(), 3);
    }

    // Statistics come from the database: an empty result gives 0 (no average), a NULL counts
    // as 0 and as a row, money adds up exactly.
    void statistics()
    {
        seedClinic(*dm);
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XM, XJ_A2K2) VALUES (204, '空值', NULL)");
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XM, XJ_A2K2) VALUES (205, '分', 0.10)");
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "个人应付额");
        // Called directly, this does what opening the context menu does: it writes the column's
        // name into the items and switches them on or off for the column's kind.
        w->PopupMenu1Popup();
        QVERIFY(w->m_Menu_CaculSum->isEnabled());
        QCOMPARE(w->m_Menu_CaculSum->text(), QStringLiteral("计算 <个人应付额> 栏目的累加值"));
        // Each statistic is added to the end of the label, so the four clicks give one line in the
        // order they were made.
        w->m_Menu_CaculSumClick();
        w->m_Menu_CaculAvgClick();
        w->m_Menu_CaculMinClick();
        w->m_Menu_CaculMaxClick();
        // 10.05 + 3.00 + 0 + 0.10 over four rows
        QCOMPARE(w->m_Label_CalcResult->text(),
                 QStringLiteral("统计结果: [个人应付额] 累加值   13.150 [个人应付额] 平均值    3.288"
                                " [个人应付额] 最小值    0.000 [个人应付额] 最大值   10.050"));
        w->MenuItem_ClearAllTotalClick();
        QCOMPARE(w->m_Label_CalcResult->text(), QStringLiteral("统计结果:"));

        // nothing left: sums and extremes are 0, the average is left out; the column stays
        // selected though the grid has no cell
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("1000")));
        w->MenuItem6Click();
        QCOMPARE(w->m_Model->rowCount(), 0);
        QTRY_COMPARE(w->m_Label_ResultCount->text(), QStringLiteral("数据结果:满足查询条件共 0 条资料"));
        w->m_Menu_CaculSumClick();
        w->m_Menu_CaculAvgClick();
        w->m_Menu_CaculMaxClick();
        QCOMPARE(w->m_Label_CalcResult->text(),
                 QStringLiteral("统计结果: [个人应付额] 累加值    0.000 [个人应付额] 最大值    0.000"));
        QCOMPARE(boxes.count(), 0);

        // the statistics items stay off for a text column
        w->m_Menu_CancelAllQueryClick();
        selectColumn(*w, "姓名");
        w->PopupMenu1Popup();
        QVERIFY(w->m_Menu_QueryItem->menuAction()->isEnabled());
        QVERIFY(!w->m_Menu_CaculSum->isEnabled());
        QVERIFY(!w->m_Menu_CaculAvg->isEnabled());
    }

    // A statistic the database cannot compute is an error, never a figure.
    void statisticThatFailsIsAnError()
    {
        // In hundredths this is 9223372036854775800, just below the largest signed 64-bit integer,
        // 9223372036854775807. One such amount can be stored, but the sum of two goes far beyond
        // that limit.
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XJ_A2K2) VALUES (1, 92233720368547758.00)");
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XJ_A2K2) VALUES (2, 92233720368547758.00)");
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "个人应付额");
        w->m_Menu_CaculSumClick();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        // Only the start of the message is compared; what follows it is left open.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("统计 [个人应付额] 栏目失败")));
        QCOMPARE(w->m_Label_CalcResult->text(), QStringLiteral("统计结果:"));
    }

    // A condition the database rejects reopens the bare subject with the message, clears the
    // slots, and the next command works.
    void rejectedConditionFallsBack()
    {
        seedClinic(*dm);
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "收费单号");
        // A sort is set first so that the fallback has more than the bad condition to clear. The
        // bills must go from 202, 201 back to 201, 202.
        w->MenuItem_OrderByDESCClick();
        QCOMPARE(keys(*w, "收费单号"), (QList<qint64>{202, 201}));
        selectColumn(*w, "姓名");
        // longer than any text Firebird can compare with the column
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString(40000, QLatin1Char('x'))));
        w->MenuItem9Click();
        // Comparing the whole list also proves that the rejected query raised a single message and
        // that reopening the subject raised none.
        QCOMPARE(boxes.texts(), QStringList{kFallback});
        QVERIFY(w->IsQueryOpen());
        QCOMPARE(keys(*w, "收费单号"), (QList<qint64>{201, 202}));
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件:"));
        QVERIFY(!w->TiaoJian().hasConditionsOrOrders());
        boxes.clear();
        selectColumn(*w, "姓名");
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("张三")));
        w->MenuItem9Click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{201});
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件: [姓名 = '张三' ]"));
    }

    // Choosing OR changes nothing until the next command rebuilds the query; the choice
    // belongs to the window and outlives a change of subject.
    void linkingWaitsForTheNextRebuild()
    {
        seedClinic(*dm);
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        selectColumn(*w, "姓名");
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("张三")));
        w->MenuItem9Click();
        selectColumn(*w, "收费单号");
        boxes.queueInput(TzqkFunPack::mrOk, TValue(202));
        w->MenuItem9Click();
        // 张三 is on bill 201 and the other condition asks for 202, so joined by AND they leave
        // nothing. The same pair joined by OR gives both bills, which tells the two links apart.
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{});
        w->m_Menu_ConditionLink_OrClick();
        QVERIFY(w->m_Menu_ConditionLink_Or->isChecked());
        QVERIFY(!w->m_Menu_ConditionLink_And->isChecked());
        // The bill number comes first although the name was set first, because terms follow the
        // columns. The text still says 并且: the menu has changed, the query has not.
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件: [收费单号 = 202 ] 并且 [姓名 = '张三']"));
        QCOMPARE(keys(*w, "收费单号"), QList<qint64>{});
        selectColumn(*w, "收费单号");
        // A sort command is enough to rebuild the query, and the rebuild picks up the OR chosen
        // earlier.
        w->MenuItem_OrderByASCClick();
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件: [收费单号 = 202 ] 或者 [姓名 = '张三']"));
        QCOMPARE(keys(*w, "收费单号"), (QList<qint64>{201, 202}));
        w->ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("收费项目明细万能查询"));
        QVERIFY(w->m_Menu_ConditionLink_Or->isChecked());
        QVERIFY(!w->TiaoJian().hasConditionsOrOrders());
        QCOMPARE(w->m_Label_ConditionDescription->text(), QStringLiteral("查询条件:"));
        QCOMPARE(boxes.count(), 0);
    }

    // Commands without a selected column say so; cancelled boxes change nothing; a kind that
    // takes no such command only rebuilds.
    void refusalsAndCancels()
    {
        seedClinic(*dm);
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询")); // no column chosen yet
        // The window has a subject open but no column chosen. Each of the four commands must stop
        // with its own message before asking for a value.
        w->MenuItem6Click();
        w->MenuItem_OrderByASCClick();
        w->m_Menu_CancelQueryItemClick();
        w->m_Menu_CancelOrderItemClick();
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("请先选中一个栏目，再按该列开始查询!"),
                                             QStringLiteral("请先选择某栏目，再按该栏目排序!"),
                                             QStringLiteral("请先选择某栏目，再取消该栏目的查询条件!"),
                                             QStringLiteral("请先选择某栏目，再取消该栏目的排序条件!")}));
        boxes.clear();
        selectColumn(*w, "总金额");
        // Two answers are needed because between asks twice. The left bound is accepted and the
        // right one cancelled, and the accepted one must then leave no half-set condition behind.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("1")));
        boxes.queueInput(TzqkFunPack::mrCancel);
        w->MenuItem8Click(); // the right bound cancelled
        QCOMPARE(boxes.inputs.size(), 2);
        QCOMPARE(boxes.inputs.at(0).prompt, QStringLiteral("查询 [总金额] 栏目左边界值"));
        QCOMPARE(boxes.inputs.at(1).prompt, QStringLiteral("查询 [总金额] 栏目右边界值"));
        QCOMPARE(boxes.inputs.at(0).type, eIT_Float);
        QVERIFY(!w->TiaoJian().hasConditionsOrOrders());
        QCOMPARE(w->m_Model->rowCount(), 2);
        // the greater command on a date column asks for a day; contains on it asks nothing
        selectColumn(*w, "收费时间");
        boxes.inputs.clear();
        w->MenuItem11Click();
        QCOMPARE(boxes.inputs.size(), 0);
        QCOMPARE(w->m_Model->rowCount(), 2);
        QCOMPARE(boxes.count(), 0);
        // the menu with no subject: everything column-bound is off, the rest on
        w->ComboBox_ChaXunKeMu->setCurrentIndex(0);
        w->PopupMenu1Popup();
        QVERIFY(!w->m_Menu_QueryItem->menuAction()->isEnabled());
        QVERIFY(!w->m_Menu_OrderItem->menuAction()->isEnabled());
        QVERIFY(!w->m_Menu_CaculSum->isEnabled());
        QVERIFY(w->m_Menu_CancelAllQuery->isEnabled());
        QVERIFY(w->MenuItem_ExportToExcel->isEnabled());
        // With no subject open the command does nothing and says nothing, unlike at the start of
        // this case, where a subject was open and it asked for a column.
        w->MenuItem6Click();
        QCOMPARE(boxes.count(), 0);
    }

    // The grid never reads a big result whole to show it: it fetches as it scrolls, while the
    // count is the database's.
    void gridFetchesAsItScrolls()
    {
        fb::Connection &conn = dm->FDConnection_MainFireBird();
        conn.startTransaction();
        auto ins = conn.prepare("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, XM) VALUES (:N, 'x')");
        // The number has to be above the model's batch size, or the first fetch would read
        // everything and canFetchMore would be false. One prepared statement in one transaction
        // keeps the 450 inserts quick.
        for (int i = 1; i <= 450; ++i) {
            ins->setParam("N", i);
            ins->execute();
        }
        conn.commit();
        TMessageBoxRecorder boxes;
        auto w = window(QStringLiteral("收费单万能查询"));
        QCOMPARE(w->m_Model->rowCount(), fb::DataSetModel::DefaultBatch);
        // The label says 450 while the grid holds a single batch, so the count cannot come from
        // the model's rowCount.
        QTRY_COMPARE(w->m_Label_ResultCount->text(), QStringLiteral("数据结果:满足查询条件共 450 条资料"));
        QVERIFY(w->m_Model->canFetchMore({}));
        QCOMPARE(keys(*w, "收费单号").size(), 450);
        QVERIFY(!w->m_Model->canFetchMore({}));
        QCOMPARE(boxes.count(), 0);
    }

    // From the main window's action: a new window per use; a subject, two conditions and a sort
    // from the context menu, a sum, and the export read back.
    void fromTheActionThroughTheMenu()
    {
        seedClinic(*dm);
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEISHIJIAN, XM, XJ_A2K2) "
                    "VALUES (203, '2026-03-12 08:00:00', '张三丰', 7.25)");
        const QString file = m_dir.filePath(QStringLiteral("万能查询.XLS"));
        TExcelExportUi ui;
        // The export asks this hook for a file name instead of opening a dialog, so the case runs
        // unattended. The four texts passed in are ignored and the path in the temporary directory
        // is returned.
        ui.askSaveFileName = [file](const QString &, const QString &, const QString &, const QString &) { return file; };
        TExcelExport::SetUi(ui);
        TMessageBoxRecorder boxes;
        {
            // The main window lives in a block of its own. It and its query windows are gone
            // before the export hook is reset and before cleanup closes the application.
            TMainFrm main(UserSecurityData());
            QVERIFY(main.IsSignedIn());
            main.Action("Action_WanNengChaXun")->trigger();
            // The second trigger must open another window and not bring the first one forward,
            // hence the count of two direct children.
            main.Action("Action_WanNengChaXun")->trigger();
            const auto windows = main.findChildren<TWanNengChaXunFrm *>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(windows.size(), 2);
            TWanNengChaXunFrm &w = *windows.first();
            QVERIFY(w.isVisible());
            QCOMPARE(w.windowTitle(), QStringLiteral("万能查询"));
            QCOMPARE(w.ComboBox_ChaXunKeMu->currentText(), QStringLiteral("(无)"));
            QCOMPARE(w.m_Label_ConditionDescription->text(), QStringLiteral("查询条件:"));
            QCOMPARE(w.m_Label_CalcResult->text(), QStringLiteral("统计结果:"));
            QVERIFY(w.m_Label_ResultCount->text().startsWith(QStringLiteral("数据结果:")));
            QVERIFY(w.m_Menu_ConditionLink_And->isChecked());

            w.ComboBox_ChaXunKeMu->setCurrentText(QStringLiteral("收费单万能查询"));
            QCOMPARE(w.m_Model->rowCount(), 3);
            // the menu opened on a cell of the name column
            selectColumn(w, "姓名");
            // popup shows the menu and returns at once, where exec would wait for a choice.
            // Showing it is what puts the column's name into the title checked next.
            w.PopupMenu1->popup(QPoint(0, 0));
            QCOMPARE(w.m_Menu_QueryItem->title(), QStringLiteral("按 <姓名> 栏目查询"));
            w.PopupMenu1->hide();
            boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("张三")));
            // Here the action itself is triggered, so the link from menu item to handler is tested
            // too. The cases above call the handlers directly.
            w.MenuItem11->trigger();
            QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("查询 [姓名] 栏目包含指定值"));
            selectColumn(w, "个人应付额");
            boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("5")));
            w.MenuItem6->trigger();
            QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("查询 [个人应付额] 栏目大于的指定值"));
            selectColumn(w, "收费时间");
            w.MenuItem_OrderByDESC->trigger();
            // 张三 is also part of 张三丰, so bills 201 and 203 match, and their 10.05 and 7.25 are
            // both above 5. By time, latest first, 203 of 12 March comes before 201 of 10 March.
            QCOMPARE(keys(w, "收费单号"), (QList<qint64>{203, 201}));
            QCOMPARE(w.m_Label_ConditionDescription->text(),
                     QStringLiteral("查询条件: [姓名 包含 '张三' ] 并且 [个人应付额 大于 5]"));
            QTRY_COMPARE(w.m_Label_ResultCount->text(), QStringLiteral("数据结果:满足查询条件共 2 条资料"));
            selectColumn(w, "个人应付额");
            w.PopupMenu1->popup(QPoint(0, 0));
            QVERIFY(w.m_Menu_CaculSum->isEnabled());
            w.PopupMenu1->hide();
            w.m_Menu_CaculSum->trigger();
            // 10.05 + 7.25 = 17.30: the sum covers the two bills left by the conditions, without
            // the 3.00 of bill 202.
            QCOMPARE(w.m_Label_CalcResult->text(), QStringLiteral("统计结果: [个人应付额] 累加值   17.300"));

            w.MenuItem_ExportToExcel->trigger();
            auto *frame = w.findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
            QVERIFY(frame);
            QCOMPARE(frame->ListBox1->count(), 19);
            QCOMPARE(TFrame_ShuJuDaoChu::RongQiLeiXingMing(w.StringGrid_JieGuo), QStringLiteral("TWanNengChaXunFrm"));
            frame->Button_DaoChuClick();
            QCOMPARE(boxes.lastKind(), TMessageBoxKind::Information);
            const QJsonArray sheet = readSheet(file);
            // One heading row and the two bills that match. The file follows the grid as it
            // stands, with conditions and sort, so 203 is in the first data row and 201 in the
            // second.
            QCOMPARE(sheet.size(), 3);
            QCOMPARE(sheet.at(0).toArray().at(0).toString(), QStringLiteral("收费单号"));
            QCOMPARE(sheet.at(1).toArray().at(0).toDouble(), 203.0);
            QCOMPARE(sheet.at(2).toArray().at(3).toString(), QStringLiteral("张三"));
            w.Button_Exit->click();
        }
        // The hook is shared by the whole program, so it is set back to an empty one for whatever
        // exports next.
        TExcelExport::SetUi({});
    }
};

QTEST_MAIN(TestWanNengQuery)
#include "tst_wanneng_query.moc"
