// The grid export frame used as an operator would: columns offered, ordered and ticked, the
// spreadsheet read back, layouts kept per operator, window and grid, and the refusals; and the
// list windows that offer it.
#include "app/UDeptManageFrm.h"
#include "app/UUserManageFrm.h"
#include "core/UExcelExport.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Templates.h"
#include "data/fb/DataSetModel.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "tests/support/AppFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// Two list windows and a frame of the program, to tell layouts of containers apart.
class TListWindowA : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
// Each of these classes has its own Q_OBJECT, since className() would otherwise report the base
// class and the containers could not be told apart by name.
class TListWindowB : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
// Placed inside a list window to show that the nearest frame around a grid, not the outer window,
// names the container of its layouts.
class TFrame_TestList : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// Builds an operator from nothing but a number, which layouts are stored under, and one right,
// 10080, which the export button checks.
TmyUserSecurityData operatorWith(qint64 usersn, bool mayExport)
{
    TmyUserSecurityData usd;
    usd.UserSN = usersn;
    // Set the same for operators with and without the right, so mayExport is the only difference
    // between an accepted and a refused export.
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
    usd.AppendRightItem(10080, {10080, QStringLiteral("导出Excel电子表"), mayExport});
    return usd;
}

// Patients' charges: name, age, amount, and a note the grid hides.
fb::DataSet chargeRows()
{
    // The scale matters only for the amount, which keeps two decimals; the other fields leave it
    // at 0.
    auto field = [](const char *name, fb::FieldType type, int scale = 0) {
        fb::Field f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.scale = scale;
        return f;
    };
    fb::DataSet ds({field("XINGMING", fb::FieldType::String), field("NIANLING", fb::FieldType::Integer),
                    field("JINE", fb::FieldType::Decimal, 2), field("BEIZHU", fb::FieldType::String)});
    // Values follow the order of the fields above. The amounts are built from text, so 12.50 and
    // 0.05 do not pass through a binary fraction.
    ds.appendRow({QStringLiteral("张三"), 42, QVariant::fromValue(Decimal::of("12.50")), QStringLiteral("甲")});
    ds.appendRow({QStringLiteral("李四"), 7, QVariant::fromValue(Decimal::of("0.05")), QStringLiteral("乙")});
    return ds;
}

// A grid named `name` showing the charge rows in `owner`.
QTableView *chargeGrid(QWidget *owner, const QString &name)
{
    // Model and view are both children of the owner, so they go with the window and need no
    // separate deletion.
    auto *model = new fb::DataSetModel(owner);
    model->setDataSet(chargeRows());
    model->setHeader("XINGMING", QStringLiteral("姓名"));
    model->setHeader("NIANLING", QStringLiteral("年龄"));
    model->setHeader("JINE", QStringLiteral("金额"));
    auto *view = new QTableView(owner);
    view->setObjectName(name);
    view->setModel(model);
    // Column 3 is the note, which also gets no header text. Being hidden, it must not appear in
    // the export frame's list.
    view->setColumnHidden(3, true);
    // A test may put two grids in one owner, so the layout is made only for the first and reused
    // for the next.
    if (!owner->layout())
        new QVBoxLayout(owner);
    owner->layout()->addWidget(view);
    return view;
}

// Reads the captions from top to bottom, which is the order in which the columns would be
// exported.
QStringList texts(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

// Goes by position like texts(), so the two results can be read side by side.
QList<bool> ticks(const QListWidget *list)
{
    QList<bool> t;
    for (int i = 0; i < list->count(); ++i)
        t << (list->item(i)->checkState() == Qt::Checked);
    return t;
}

// The first sheet of an Excel file as rows of cell values, read by python3-xlrd.
QJsonArray readSheet(const QString &path)
{
    // the system's python, where the Debian package installs xlrd
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QProcess py;
    // The script and the path go as separate arguments, so no shell is involved and a path with
    // spaces needs no quoting.
    py.start(python,
             {QStringLiteral("-c"),
              QStringLiteral("import json,sys,xlrd\n"
                             "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "print(json.dumps([s.row_values(r) for r in range(s.nrows)]))"),
              path});
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        qWarning() << py.readAllStandardError();
    // If the script failed, its output does not parse and the result is an empty array. The
    // caller's check of the row count then fails, and the warning above tells why.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

} // namespace

// Each test builds a window with a grid, attaches a frame to it and works the frame through its
// buttons. Message boxes are caught by a recorder and the save dialog by the hook set in init(),
// so nothing waits for a person. The program is opened and closed around every single test.
class TestExportFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The path the replaced save dialog returns, and so where the exported file is looked for.
    QString m_answer;
    // Titles of the save dialogs asked for during the current test. An empty list proves that an
    // export was refused before any dialog.
    QStringList m_asked;

    // Saves the frame's list as a layout named `name`.
    void saveLayout(TFrame_ShuJuDaoChu &frame, const QString &name)
    {
        TMessageBoxRecorder boxes;
        // The answer has to be queued before the click, because the name box is asked for and
        // answered while the click is being handled.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(name));
        frame.Button_CunGeShi->click();
        QCOMPARE(boxes.inputs.size(), 1);
        QCOMPARE(boxes.inputs.first().prompt, QStringLiteral("输入存盘的导出格式名称"));
        QCOMPARE(boxes.count(), 0); // saving tells nothing
    }
    // The layout entries of the frame's menu after a click on `button` (empty when it stays shut);
    // they live until the menu is built again.
    QList<QAction *> layoutMenu(TFrame_ShuJuDaoChu &frame, QPushButton *button, const QString &title)
    {
        // Emptied first, so entries left from an earlier click cannot be mistaken for the result
        // of this one.
        frame.PopupMenu1->clear();
        button->click();
        if (!frame.PopupMenu1->isVisible())
            return {};
        frame.PopupMenu1->hide();
        QList<QAction *> actions = frame.PopupMenu1->actions();
        // A menu that opens must hold a disabled title, a separator and at least one layout. A
        // mismatch only warns here, and the callers' checks of the entries decide the test.
        if (actions.size() < 3 || actions.at(0)->text() != title || actions.at(0)->isEnabled()
            || !actions.at(1)->isSeparator())
            qWarning() << "unexpected layout menu";
        // Drops the title and the separator, so the size of the result is the number of layouts
        // offered.
        return actions.mid(2);
    }
    qint64 layoutCount(qint64 usersn)
    {
        // Distinct numbers are counted, so a layout stored as several rows sharing one DANJUHAO
        // counts once.
        return dm->DBExecProc_LookupSingleton("SELECT COUNT(DISTINCT DANJUHAO) FROM G_GERENDINGZHI_A5 WHERE USERSN = :U",
                                              "INTEGER", {{"U", usersn}})
            .asInt64();
    }

private slots:
    void init()
    {
        openApp();
        m_asked.clear();
        m_answer = m_dir.filePath(QStringLiteral("收费名单.XLS"));
        // The temporary directory lasts for the whole class, so a file exported by an earlier test
        // is removed. Otherwise a later check for the file's absence or contents could see the old
        // one.
        QFile::remove(m_answer);
        TExcelExportUi ui;
        // Stands in for the save dialog: it notes the title, ignores the suggested name and other
        // arguments, and answers at once.
        ui.askSaveFileName = [this](const QString &title, const QString &, const QString &, const QString &) {
            m_asked << title;
            return m_answer;
        };
        TExcelExport::SetUi(ui);
    }
    void cleanup()
    {
        // The hook holds a pointer to this object, so it is taken out after each test and set anew
        // by init().
        TExcelExport::SetUi({});
        closeApp();
    }

    // The list starts with the grid's shown columns in the order shown; hidden columns and
    // columns without a member name are never offered, not even after "重置".
    void offersShownNamedColumns()
    {
        TListWindowA window;
        QStandardItemModel model(1, 5);
        model.setHorizontalHeaderLabels({"甲", "乙", "丙", "丁", "戊"});
        const QStringList members = {"A", "", "C", "D", " "};
        // Column 1 has an empty member name and column 4 only a space; both count as unnamed and
        // must be left out.
        for (int c = 0; c < 5; ++c)
            model.setHeaderData(c, Qt::Horizontal, members.at(c), GridMemberNameRole);
        QTableView view(&window);
        view.setObjectName("Grid");
        view.setModel(&model);
        view.setColumnHidden(3, true);
        // Moves the third column to the front. With the hidden and unnamed columns gone, the third
        // and then the first column remain.
        view.horizontalHeader()->moveSection(2, 0);
        const TmyUserSecurityData usd = operatorWith(7, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, &view);
        // The first round checks the list as attached, then unticks an item and clicks reset. The
        // second round expects the same list again, which shows that reset restores ticks and
        // brings back no hidden or unnamed column.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(texts(frame.ListBox1), QStringList({"丙", "甲"}));
            // The tag is the column's index in the model, 2, and not its place on screen, 0, so
            // moving sections does not change which data it refers to.
            QCOMPARE(frame.ListBox1->item(0)->data(TFrame_ShuJuDaoChu::TagRole).toInt(), 2);
            QCOMPARE(frame.ListBox1->item(0)->data(TFrame_ShuJuDaoChu::TagStringRole).toString(), QStringLiteral("C"));
            QCOMPARE(ticks(frame.ListBox1), QList<bool>({true, true}));
            QCOMPARE(frame.XuanZeLie(), QList<int>({2, 0}));
            frame.ListBox1->item(0)->setCheckState(Qt::Unchecked);
            frame.Button_ChongZhi->click();
        }
        QCOMPARE(frame.Label_Title->text(), QStringLiteral("勾选需导出的栏目和设置顺序:"));
    }

    // Ordered and ticked in the frame, the spreadsheet reads back in that order.
    void exportReadsBackInChosenOrder()
    {
        TListWindowA window;
        QTableView *grid = chargeGrid(&window, "StringGrid_ShouFei");
        const TmyUserSecurityData usd = operatorWith(7, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        QCOMPARE(texts(frame.ListBox1), QStringList({"姓名", "年龄", "金额"}));
        // Raises the amount from row 2 to row 0. The selection has to move along with the item, or
        // the second click would move a different one.
        frame.ListBox1->setCurrentRow(2);
        frame.Button_Up->click();
        frame.Button_Up->click();
        frame.Button_Up->click(); // already first: stays
        QCOMPARE(frame.ListBox1->currentRow(), 0);
        frame.ListBox1->item(2)->setCheckState(Qt::Unchecked); // 年龄
        // After the moves the name stands at row 1 and the unticked age at row 2. One step down
        // swaps them, giving amount, age, name.
        frame.ListBox1->setCurrentRow(1);
        frame.Button_Down->click();
        frame.Button_Down->click(); // already last: stays
        QCOMPARE(texts(frame.ListBox1), QStringList({"金额", "年龄", "姓名"}));

        TMessageBoxRecorder boxes;
        frame.Button_DaoChu->click();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("导出电子表成功!\r\n\r\n导出文件名是:收费名单.XLS\r\n\r\n"
                                                          "保存于文件夹:%1")
                                                .arg(QDir::toNativeSeparators(QFileInfo(m_answer).absolutePath()))});
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Information);
        const QJsonArray sheet = readSheet(m_answer);
        // One header row and two data rows. The unticked age is missing from all of them, although
        // it stands between the two exported columns.
        QCOMPARE(sheet.size(), 3);
        QCOMPARE(sheet.at(0).toArray(), QJsonArray({"金额", "姓名"}));
        // The amount comes back as the number 12.5, so the cell was written as a number; a text
        // cell would read back as a string.
        QCOMPARE(sheet.at(1).toArray(), QJsonArray({12.5, "张三"}));
        QCOMPARE(sheet.at(2).toArray(), QJsonArray({0.05, "李四"}));
    }

    // Refused before any file dialog: without right 10080, and with nothing ticked.
    void exportRefusals_data()
    {
        QTest::addColumn<bool>("mayExport");
        QTest::addColumn<bool>("tickNone");
        QTest::addColumn<QString>("message");
        QTest::newRow("no right") << false << false
                                  << QStringLiteral("你没有执行 < 导出Excel电子表 > 的授权,请联系管理员获取该操作权限");
        // This operator has the right, so the refusal can only come from the empty selection.
        QTest::newRow("nothing ticked") << true << true << QStringLiteral("你至少需要选择一个列才能导出数据!");
    }
    void exportRefusals()
    {
        QFETCH(bool, mayExport);
        QFETCH(bool, tickNone);
        QFETCH(QString, message);
        TListWindowA window;
        QTableView *grid = chargeGrid(&window, "StringGrid_ShouFei");
        const TmyUserSecurityData usd = operatorWith(7, mayExport);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        // The loop runs only when tickNone is set; in the other case the ticks stay as they were
        // attached.
        for (int i = 0; tickNone && i < frame.ListBox1->count(); ++i)
            frame.ListBox1->item(i)->setCheckState(Qt::Unchecked);
        TMessageBoxRecorder boxes;
        frame.Button_DaoChu->click();
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY(m_asked.isEmpty());
        QVERIFY(!QFile::exists(m_answer));
    }

    // Re-attaching the grid keeps what the operator set; another grid starts afresh.
    void reattachKeepsOtherGridResets()
    {
        TListWindowA window;
        QTableView *first = chargeGrid(&window, "Grid1");
        QTableView *second = chargeGrid(&window, "Grid2");
        const TmyUserSecurityData usd = operatorWith(7, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, first);
        // Moves the second column to the top and unticks the third, so both order and ticks differ
        // from a fresh list. Attaching the same grid again must keep both.
        frame.ListBox1->setCurrentRow(1);
        frame.Button_Up->click();
        frame.ListBox1->item(2)->setCheckState(Qt::Unchecked);
        const QStringList set = {"年龄", "姓名", "金额"};
        QCOMPARE(texts(frame.ListBox1), set);
        frame.AttachToTLinkGridToDataSource(&usd, first);
        QCOMPARE(texts(frame.ListBox1), set);
        QCOMPARE(ticks(frame.ListBox1), QList<bool>({true, true, false}));
        // The second grid has the same columns, so only the fresh order and ticks show that the
        // list was rebuilt for it.
        frame.AttachToTLinkGridToDataSource(&usd, second);
        QCOMPARE(texts(frame.ListBox1), QStringList({"姓名", "年龄", "金额"}));
        QCOMPARE(ticks(frame.ListBox1), QList<bool>({true, true, true}));
        QCOMPARE(frame.Linker(), second);
        // Attaching no grid empties the list instead of keeping the previous grid's columns.
        frame.AttachToTLinkGridToDataSource(&usd, nullptr);
        QCOMPARE(frame.ListBox1->count(), 0);
    }

    // A layout is found again for the same operator, window class and grid only.
    void layoutsKeptPerOperatorWindowAndGrid_data()
    {
        QTest::addColumn<qint64>("usersn");
        // Every row after the first changes just one thing against the saved layout, so a wrong
        // match points to the part of the key that was ignored.
        QTest::addColumn<int>("container"); // 0 window A, 1 window B, 2 a frame inside window A
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<bool>("found");
        QTest::newRow("same operator, window and grid") << qint64(7) << 0 << "Grid1" << true;
        QTest::newRow("another operator") << qint64(8) << 0 << "Grid1" << false;
        QTest::newRow("another window class") << qint64(7) << 1 << "Grid1" << false;
        QTest::newRow("a frame inside the window") << qint64(7) << 2 << "Grid1" << false;
        QTest::newRow("another grid of the window") << qint64(7) << 0 << "Grid2" << false;
    }
    void layoutsKeptPerOperatorWindowAndGrid()
    {
        QFETCH(qint64, usersn);
        QFETCH(int, container);
        QFETCH(QString, gridName);
        QFETCH(bool, found);
        const TmyUserSecurityData owner = operatorWith(7, true);
        {
            // Window and frame are gone before the search below, so a layout can only be found
            // again through the database.
            TListWindowA window;
            QTableView *grid = chargeGrid(&window, "Grid1");
            TFrame_ShuJuDaoChu frame;
            frame.AttachToTLinkGridToDataSource(&owner, grid);
            // Saves the order name, amount, age with the name unticked, which differs from the
            // grid's own order and ticks. The spaces around the layout's name must be gone when it
            // is offered later.
            frame.ListBox1->setCurrentRow(2);
            frame.Button_Up->click();
            frame.ListBox1->item(0)->setCheckState(Qt::Unchecked);
            saveLayout(frame, QStringLiteral(" 我的格式 "));
        }
        QCOMPARE(layoutCount(7), 1);

        TListWindowA windowA;
        TListWindowB windowB;
        QWidget *host = container == 1 ? static_cast<QWidget *>(&windowB) : &windowA;
        if (container == 2) {
            auto *inner = new TFrame_TestList(&windowA);
            new QVBoxLayout(&windowA);
            windowA.layout()->addWidget(inner);
            host = inner;
        }
        QTableView *grid = chargeGrid(host, gridName);
        // Checks the container's class name directly, so a failed search can be told apart from a
        // wrongly named container.
        QCOMPARE(TFrame_ShuJuDaoChu::RongQiLeiXingMing(grid),
                 QString::fromLatin1(container == 0 ? "TListWindowA" : container == 1 ? "TListWindowB" : "TFrame_TestList"));
        const TmyUserSecurityData usd = operatorWith(usersn, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        TMessageBoxRecorder boxes;
        // The delete menu is built first and only counted, because building the next menu ends the
        // life of its entries. Both menus must agree on whether a layout exists.
        QCOMPARE(layoutMenu(frame, frame.Button_ShanGeShi, QStringLiteral("删除以下表格导出格式")).size(), found ? 1 : 0);
        const QList<QAction *> entries = layoutMenu(frame, frame.Button_TaoGeShi, QStringLiteral("套用以下表格导出格式"));
        QCOMPARE(entries.size(), found ? 1 : 0);
        if (found) {
            QCOMPARE(entries.first()->text(), QStringLiteral("我的格式"));
            entries.first()->trigger();
            // Order and ticks both come from the stored layout, as this frame was freshly attached
            // in grid order with everything ticked.
            QCOMPARE(texts(frame.ListBox1), QStringList({"姓名", "金额", "年龄"}));
            QCOMPARE(ticks(frame.ListBox1), QList<bool>({false, true, true}));
            QCOMPARE(frame.ListBox1->item(2)->data(TFrame_ShuJuDaoChu::TagStringRole).toString(),
                     QStringLiteral("NIANLING"));
        }
        // Finding no layout must pass silently, without a message.
        QCOMPARE(boxes.count(), 0);
    }

    // Saving twice under one name leaves the newer layout only; a blank name is refused; a
    // cancelled name box saves nothing.
    void savingUnderOneNameReplaces()
    {
        TListWindowA window;
        QTableView *grid = chargeGrid(&window, "Grid1");
        const TmyUserSecurityData usd = operatorWith(7, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        saveLayout(frame, QStringLiteral("甲"));
        frame.ListBox1->setCurrentRow(0);
        frame.Button_Down->click();
        // The trailing space is trimmed, so this is the same name and the count stays at 1. The
        // first save had the grid's order, this one has the first two columns swapped.
        saveLayout(frame, QStringLiteral("甲 "));
        QCOMPARE(layoutCount(7), 1);
        {
            TMessageBoxRecorder boxes;
            boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("   ")));
            frame.Button_CunGeShi->click();
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("输入错误,必须输入名称,才能保存导出格式")});
            boxes.clear();
            // A valid name is given along with the cancel, so the test shows that the button
            // pressed decides and not the text.
            boxes.queueInput(TzqkFunPack::mrCancel, TValue(QStringLiteral("乙")));
            frame.Button_CunGeShi->click();
            QCOMPARE(boxes.count(), 0);
        }
        QCOMPARE(layoutCount(7), 1);
        // Puts the list back in grid order first; without it the swapped order checked below would
        // be there even if applying the layout did nothing.
        frame.Button_ChongZhi->click();
        const QList<QAction *> entries = layoutMenu(frame, frame.Button_TaoGeShi, QStringLiteral("套用以下表格导出格式"));
        QCOMPARE(entries.size(), 1);
        entries.first()->trigger();
        QCOMPARE(texts(frame.ListBox1), QStringList({"年龄", "姓名", "金额"}));
    }

    // A stored position the grid no longer has is skipped; the rest apply in their order.
    void positionBeyondLastColumnSkipped()
    {
        TListWindowA window;
        QTableView *grid = chargeGrid(&window, "Grid1");
        const TmyUserSecurityData usd = operatorWith(7, true);
        // Each entry gives the column, its place in the order and its tick. It is stored directly,
        // as the frame could not produce column 9 from a grid with only four columns.
        QVERIFY(dm->BiaoGeDaoChuGeShi_BaoCun(usd, "旧格式", "TListWindowA", "Grid1",
                                             {{2, 0, true}, {9, 1, true}, {0, 2, false}})
                > 0);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        const QList<QAction *> entries = layoutMenu(frame, frame.Button_TaoGeShi, QStringLiteral("套用以下表格导出格式"));
        QCOMPARE(entries.size(), 1);
        entries.first()->trigger();
        QCOMPARE(texts(frame.ListBox1), QStringList({"金额", "姓名"}));
        // The first column is in the list but was stored unticked, so only column 2 is chosen for
        // export.
        QCOMPARE(frame.XuanZeLie(), QList<int>({2}));
    }

    // "删格式" deletes the picked layout at once, without a question, and leaves the list alone.
    void deletingALayout()
    {
        TListWindowA window;
        QTableView *grid = chargeGrid(&window, "Grid1");
        const TmyUserSecurityData usd = operatorWith(7, true);
        TFrame_ShuJuDaoChu frame;
        frame.AttachToTLinkGridToDataSource(&usd, grid);
        saveLayout(frame, QStringLiteral("甲"));
        saveLayout(frame, QStringLiteral("乙"));
        // Makes the list differ from both saved layouts, so the check after the deletion would
        // notice a layout being applied or the list being reset.
        frame.ListBox1->item(0)->setCheckState(Qt::Unchecked);
        TMessageBoxRecorder boxes;
        QList<QAction *> entries = layoutMenu(frame, frame.Button_ShanGeShi, QStringLiteral("删除以下表格导出格式"));
        QCOMPARE(entries.size(), 2);
        // The text is copied before the trigger because the entry lives only until the menu is
        // built again.
        const QString gone = entries.first()->text();
        entries.first()->trigger();
        QCOMPARE(layoutCount(7), 1);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(ticks(frame.ListBox1), QList<bool>({false, true, true}));
        entries = layoutMenu(frame, frame.Button_TaoGeShi, QStringLiteral("套用以下表格导出格式"));
        QCOMPARE(entries.size(), 1);
        // Compares with the deleted name and does not name the survivor, so the test does not
        // depend on the order in which layouts are offered.
        QVERIFY(entries.first()->text() != gone);
    }

    // The list windows offer the export of their list from a "导出Excel表" button.
    void listWindowsOfferIt_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("firstColumn");
        QTest::newRow("staff") << 0 << "StringGrid_User" << QStringLiteral("员工ID");
        QTest::newRow("departments") << 1 << "StringGrid_Dept" << QStringLiteral("科室ID");
        QTest::newRow("print templates") << 2 << "StringGrid_NeiRong" << QStringLiteral("是否可用");
    }
    void listWindowsOfferIt()
    {
        QFETCH(int, which);
        QFETCH(QString, gridName);
        QFETCH(QString, firstColumn);
        // Declared before the window so that it outlives it; the print template window is given a
        // pointer to it.
        TmyUserSecurityData usd = operatorWith(1, true);
        std::unique_ptr<QWidget> window;
        if (which == 0)
            window = std::make_unique<TUserManageFrm>(nullptr, usd);
        else if (which == 1)
            window = std::make_unique<TDeptManageFrm>(nullptr, usd);
        else
            window = std::make_unique<TDaYinMuBanGuanLiFrm>(nullptr, &usd);
        // The popup's visibility is checked below, and a child widget cannot be visible while its
        // window is not shown.
        window->show();
        QPushButton *button = nullptr;
        // Found by its caption, so the same code serves all three windows whatever the button is
        // called in each.
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("导出Excel表"))
                button = b;
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
        button->click();
        auto *popup = window->findChild<QWidget *>("Popup_DaoChuShuJu");
        QVERIFY(popup && popup->isVisible());
        auto *frame = popup->findChild<TFrame_ShuJuDaoChu *>("Frame_ShuJuDaoChu1");
        QVERIFY(frame);
        // Shows that the frame was attached to the window's own list, and not just placed in the
        // popup.
        QCOMPARE(frame->Linker()->objectName(), gridName);
        QVERIFY(frame->ListBox1->count() > 1);
        QCOMPARE(frame->ListBox1->item(0)->text().trimmed(), firstColumn);

        TMessageBoxRecorder boxes;
        frame->Button_DaoChu->click();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("导出电子表成功!")));
        const QJsonArray sheet = readSheet(m_answer);
        // At least one data row is needed besides the header, so each of these windows must have
        // something listed in the opened program.
        QVERIFY(sheet.size() >= 2);
        QCOMPARE(sheet.at(0).toArray().at(0).toString().trimmed(), firstColumn);
        if (which == 2) // check boxes read as 是/否
            QVERIFY(QStringList({"是", "否"}).contains(sheet.at(1).toArray().at(0).toString()));
        popup->hide();
    }
};

QTEST_MAIN(TestExportFrame)
#include "tst_export_frame.moc"
