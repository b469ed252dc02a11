/*
 * Drives a Firebird console dialog whose database handlers, the pinyin one aside, work on the
 * single connection in m_connection. A query result passes through Model into Grid, and text that
 * has run is appended to Memo_History. Handlers that change the database share one order: build
 * the text, pass queRenBingJiLu, start a transaction, run, commit, and roll back in the catch
 * block. The pinyin handler passes the same gate but works through the data module. The structure
 * tree is filled from the system tables, and its items carry the names that a double-click inserts
 * into Memo_Command.
 */
#include "UHouTaiShuJuGuanHuFrm.h"

#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "core/UGridColumns.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "data/fb/ScriptRunner.h"
#include "tools/UHouTaiShuJu.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {
// The tree items a double-click may insert carry the object's name in this role.
constexpr int kNameRole = Qt::UserRole + 1;

// Maps the RDB$FIELD_TYPE codes read by ShuaXinJieGouShu to SQL names. columnText compares the
// returned text to choose its layout, so a name changed here must be changed there too. A code
// without a case yields UnknownFieldType and is then described by its byte length.
QString typeName(int type)
{
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 10: return QStringLiteral("FLOAT");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 14: return QStringLiteral("CHAR");
    case 16: return QStringLiteral("BIGINT");
    case 23: return QStringLiteral("BOOLEAN");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 35: return QStringLiteral("TIMESTAMP");
    case 37: return QStringLiteral("VARCHAR");
    case 261: return QStringLiteral("BLOB");
    default: return QStringLiteral("UnknownFieldType");
    }
}

// Only the six single-event codes have a case, so a trigger that fires on several events, such as
// 17 for before insert or update, is shown as Other Type.
QString triggerType(qint64 type)
{
    switch (type) {
    case 1: return QStringLiteral("before insert");
    case 2: return QStringLiteral("after insert");
    case 3: return QStringLiteral("before update");
    case 4: return QStringLiteral("after update");
    case 5: return QStringLiteral("before delete");
    case 6: return QStringLiteral("after delete");
    default: return QStringLiteral("Other Type");
    }
}

// Builds the tree label for row r of the column query and reads its fields by alias, so the
// aliases in that query must stay as they are. The size part depends on the type: characters and
// bytes for text, precision and scale for scaled integers, bytes for the rest.
QString columnText(const fb::DataSet &ds, int r)
{
    const QString type = typeName(ds.value(r, "FTYPE").toInt());
    const QString nulls = ds.value(r, "NFLAG").toInt() == 1 ? QStringLiteral("NotNULL") : QStringLiteral("Null");
    QString t = ds.value(r, "FNAME").toString() + QStringLiteral(" ( ") + type + QStringLiteral(" - ") + nulls +
                QStringLiteral(" )");
    const int sub = ds.value(r, "FSUB").toInt();
    // A VARCHAR with CLEN 20 and FLEN 80 ends in "20 char(s) occupy 80 bytes". A BIGINT with FSUB
    // 1, FPREC 18 and FSCALE -2 ends in "NUMERIC ( 18.2 )"; the scale is stored as a negative
    // number, hence the minus sign. With FSUB 0 or null it is a plain integer and gets the byte
    // count.
    if (type == QLatin1String("VARCHAR") || type == QLatin1String("CHAR"))
        t += QStringLiteral("  %1 char(s) occupy %2 bytes").arg(ds.value(r, "CLEN").toInt()).arg(ds.value(r, "FLEN").toInt());
    else if ((type == QLatin1String("INTEGER") || type == QLatin1String("BIGINT") || type == QLatin1String("SMALLINT")) &&
             sub > 0)
        t += QStringLiteral("  %1 ( %2.%3 )")
                 .arg(sub == 1 ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL"))
                 .arg(ds.value(r, "FPREC").toInt())
                 .arg(-ds.value(r, "FSCALE").toInt());
    else
        t += QStringLiteral("  %1 byte(s)").arg(ds.value(r, "FLEN").toInt());
    return t;
}

// Adds a child to parent, which then owns it. Passing name makes the item insertable by
// double-click; headings, indexes, triggers and parameters leave it empty and so insert nothing.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text, const QString &name = QString())
{
    auto *i = new QTreeWidgetItem(parent, {text});
    if (!name.isEmpty())
        i->setData(0, kNameRole, name);
    return i;
}
} // namespace

// Returns a reference to a function-local static, so assigning to the result replaces the chooser
// for the whole process, not for one dialog. A replacement must return an empty string for a
// cancelled choice, because Button7Click stops on that.
std::function<QString(QWidget *)> &THouTaiShuJuGuanHuFrm::XuanZeJiaoBen()
{
    static std::function<QString(QWidget *)> f = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("选择脚本文件"), QString(),
                                            QStringLiteral("SQL脚本 (*.sql *.txt);;所有文件 (*)"));
    };
    return f;
}

THouTaiShuJuGuanHuFrm::THouTaiShuJuGuanHuFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_usd(usd)
{
    // The widgets must exist before the connection is tried, since the catch block disables
    // buttons that buildUi creates.
    buildUi();
    try {
        m_connection = HouTaiShuJu::DuLiLianJie();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        // Without a connection m_connection stays null, and the handlers that use it do not test
        // for that, so they must not be reachable. Clear, Paste, Copy, Gen Guid and Exit need no
        // database and stay enabled.
        for (QPushButton *b : {Button1, Button2, Button3, Button4, Button7, Button9, Button10, Button11, Button13,
                               Button_PinYinCode})
            b->setEnabled(false);
    }
}

THouTaiShuJuGuanHuFrm::~THouTaiShuJuGuanHuFrm()
{
    // Model is a child object that the QObject base deletes after the members of this class,
    // m_connection among them, are gone. Emptying it here drops the rows while the connection
    // still exists.
    Model->setDataSet(fb::DataSet());
    // m_connection is null when the constructor could not connect. A failed rollback is swallowed
    // because an exception that leaves a destructor ends the program.
    if (m_connection && m_connection->inTransaction()) {
        try {
            m_connection->rollback();
        } catch (const std::exception &) {
            // the connection closes right after; nothing to keep
        }
    }
}

void THouTaiShuJuGuanHuFrm::buildUi()
{
    setWindowTitle(QStringLiteral("后台数据运维支持(仅限开发维护数据库使用,用户不当使用可能导致数据破坏)"));
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *tabs = new QTabWidget(this);
    Memo_Command = new QPlainTextEdit(tabs);
    Memo_Command->setObjectName(QStringLiteral("Memo_Command"));
    Memo_History = new QPlainTextEdit(tabs);
    Memo_History->setReadOnly(true);
    tabs->addTab(Memo_Command, QStringLiteral("SQL Code"));
    tabs->addTab(Memo_History, QStringLiteral("SQL History"));

    auto *bar = new QHBoxLayout;
    // Takes the member pointer by reference, so a call both creates the button and stores it in
    // the field that the connect calls below read.
    auto button = [this, bar](QPushButton *&b, const char *text) {
        b = new QPushButton(QString::fromUtf8(text), this);
        bar->addWidget(b);
    };
    button(Button1, "RunSelect");
    button(Button2, "Exe DDL/DML");
    button(Button3, "Commit");
    button(Button4, "Rollback");
    button(Button7, "RunScript(Ansi)");
    button(Button5, "Clear");
    button(Button6, "Paste");
    button(Button8, "Copy");
    bar->addStretch();
    Label_Result = new QLabel(QStringLiteral("Result"), this);

    Model = new fb::DataSetModel(this);
    Grid = new QTableView(this);
    Grid->setModel(Model);
    // Cells cannot be edited in place, so a change to the data has to go through a statement and
    // its audit entry.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    TGridColumns::KeepFitted(Grid);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(tabs);
    auto *lower = new QWidget(split);
    auto *lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(bar);
    lv->addWidget(Label_Result);
    lv->addWidget(Grid, 1);
    split->addWidget(lower);
    left->addWidget(split, 1);
    root->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    TreeView_Struct = new QTreeWidget(this);
    TreeView_Struct->setHeaderHidden(true);
    right->addWidget(TreeView_Struct, 1);
    auto *rb = new QHBoxLayout;
    Button9 = new QPushButton(QStringLiteral("Refresh DB Structure Tree"), this);
    rb->addWidget(Button9);
    right->addLayout(rb);
    auto *ib = new QHBoxLayout;
    Button10 = new QPushButton(QStringLiteral("Active All Index"), this);
    Button11 = new QPushButton(QStringLiteral("Inactive All Index"), this);
    ib->addWidget(Button10);
    ib->addWidget(Button11);
    right->addLayout(ib);
    auto *gb = new QHBoxLayout;
    Button12 = new QPushButton(QStringLiteral("Gen Guid"), this);
    Edit_GuidStr = new QLineEdit(this);
    gb->addWidget(Button12);
    gb->addWidget(Edit_GuidStr, 1);
    right->addLayout(gb);
    auto *nb = new QHBoxLayout;
    Button13 = new QPushButton(QStringLiteral("Gen Server Now()"), this);
    Edit_NowFloatString = new QLineEdit(this);
    nb->addWidget(Button13);
    nb->addWidget(Edit_NowFloatString, 1);
    right->addLayout(nb);
    auto *py = new QGroupBox(QStringLiteral("Create PinYin Code"), this);
    auto *pl = new QHBoxLayout(py);
    CheckBox_JCXXB = new QCheckBox(QStringLiteral("Include G_JCXXB"), py);
    CheckBox_3MXX = new QCheckBox(QStringLiteral("Include G_3MXX"), py);
    CheckBox_HuLue = new QCheckBox(QStringLiteral("Ignore Exists"), py);
    Button_PinYinCode = new QPushButton(QStringLiteral("Create"), py);
    // The element type is spelled out because a braced list that mixes QCheckBox and QPushButton
    // pointers gives no single type to deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox_JCXXB, CheckBox_3MXX, CheckBox_HuLue, Button_PinYinCode})
        pl->addWidget(w);
    right->addWidget(py);
    auto *eb = new QHBoxLayout;
    eb->addStretch();
    Button_Exit = new QPushButton(QStringLiteral("Exit"), this);
    eb->addWidget(Button_Exit);
    right->addLayout(eb);
    root->addLayout(right, 2);

    connect(Button1, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button7Click);
    connect(Button5, &QPushButton::clicked, Memo_Command, &QPlainTextEdit::clear);
    connect(Button6, &QPushButton::clicked, Memo_Command, &QPlainTextEdit::paste);
    // selectedText() marks line breaks with the Unicode paragraph separator, which is turned into
    // a newline so that the text pastes as separate lines. A blank selection leaves the clipboard
    // as it was.
    connect(Button8, &QPushButton::clicked, this, [this] {
        const QString s = Memo_History->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (!s.trimmed().isEmpty())
            QGuiApplication::clipboard()->setText(s);
    });
    connect(Button9, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::ShuaXinJieGouShu);
    connect(Button10, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button12Click);
    connect(Button13, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button13Click);
    connect(Button_PinYinCode, &QPushButton::clicked, this, &THouTaiShuJuGuanHuFrm::Button_PinYinCodeClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeView_Struct, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *i) { OnDbStructureItemDblClick(i); });
    resize(1340, 720);
}

const fb::DataSet &THouTaiShuJuGuanHuFrm::ShuJu() const
{
    return Model->dataSet();
}

QString THouTaiShuJuGuanHuFrm::yuJu() const
{
    return HouTaiShuJu::YaoZhiXingDeYuJu(Memo_Command);
}

void THouTaiShuJuGuanHuFrm::liShi(const QString &sql)
{
    // The added newline leaves an empty line between entries, which keeps a statement of several
    // lines apart from the next one.
    Memo_History->appendPlainText(sql + QStringLiteral("\n"));
}

// Shows an exception from console work. A JuJue is shown in its own words; another error goes
// through CuoWuWenBen first, with what() read as UTF-8 when it is not an fb::Error. The JuJue
// branch uses fe directly and so relies on JuJue deriving from fb::Error.
void THouTaiShuJuGuanHuFrm::cuoWu(const std::exception &e)
{
    const auto *fe = dynamic_cast<const fb::Error *>(&e);
    if (dynamic_cast<const HouTaiShuJu::JuJue *>(&e))
        TzqkFunPack::MessageBox_Error(fe->message());
    else
        TzqkFunPack::MessageBox_Error(HouTaiShuJu::CuoWuWenBen(fe ? fe->message() : QString::fromUtf8(e.what())));
}

// Callers must run nothing on false, which covers both a refusal and a failed audit write. A
// refusal leaves no audit entry. The entry is written before the work starts, so it shows what was
// attempted, not whether it succeeded.
bool THouTaiShuJuGuanHuFrm::queRenBingJiLu(const QString &question, const QString &leixing, const QString &yuju)
{
    if (TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return false;
    TMyDataModule *dm = MyDataModule();
    if (!dm->HouTai_ShenJiJiLu(m_usd, leixing, yuju)) {
        // nothing runs unrecorded, nor without the console's right
        TzqkFunPack::MessageBox_Error(dm->LastFailureFromDatabase() ? dm->FailureMessage() : dm->LastErrorText());
        return false;
    }
    return true;
}

void THouTaiShuJuGuanHuFrm::Button1Click()
{
    const QString sql = yuJu();
    // The result goes into a local set first, so a failing query leaves the grid, the result line
    // and the history as they were.
    fb::DataSet rows;
    bool cut = false;
    try {
        rows = HouTaiShuJu::ZhiDuChaXun(*m_connection, sql, &cut);
    } catch (const std::exception &e) {
        cuoWu(e);
        return;
    }
    Model->setDataSet(std::move(rows));
    TGridColumns::Fit(Grid);
    liShi(sql);
    // The count is that of the rows now held by the model; when ZhiDuChaXun has set cut, the
    // CutText note follows it in brackets.
    Label_Result->setText(QStringLiteral("Result: %1 record(s) fetched !").arg(Model->rowCount())
                          + (cut ? QStringLiteral(" (%1)").arg(HouTaiShuJu::CutText()) : QString()));
}

void THouTaiShuJuGuanHuFrm::Button2Click()
{
    const QString sql = yuJu();
    if (sql.isEmpty())
        return;
    // The question shows at most the first 800 characters, so a long statement cannot overgrow the
    // box, while the audit entry receives the whole text.
    if (!queRenBingJiLu(QStringLiteral("确认要在数据库中执行以下语句吗?\r\n\r\n%1").arg(sql.left(800)),
                        QStringLiteral("DDL/DML"), sql))
        return;
    // The earlier result is removed before the statement runs, so the grid does not go on showing
    // rows that the change may have made stale. It stays empty if the statement fails.
    Model->setDataSet(fb::DataSet());
    fb::Connection &c = *m_connection;
    try {
        c.startTransaction();
        std::unique_ptr<fb::Statement> s = c.prepareAsWritten(sql);
        const qint64 n = s->execute();
        // Releases the prepared statement before the commit, so that it is no longer open when its
        // transaction ends.
        s.reset();
        liShi(sql);
        Label_Result->setText(QStringLiteral("Result: %1 record(s) affected!").arg(n));
        c.commit();
    } catch (const std::exception &e) {
        try {
            // startTransaction itself may have failed, and then there is nothing to roll back. The
            // inner try keeps a rollback error from escaping before cuoWu has shown e.
            if (c.inTransaction())
                c.rollback();
        } catch (const std::exception &) {
            // the error below is the one that matters
        }
        cuoWu(e);
    }
}

// Commits a transaction that is still open on the console's connection. Button2Click, Button7Click
// and suoYinKaiGuan end their own with a commit or a rollback, so when nothing is left open a
// click does nothing and gives no message.
void THouTaiShuJuGuanHuFrm::Button3Click()
{
    try {
        if (m_connection->inTransaction())
            m_connection->commit();
    } catch (const std::exception &e) {
        cuoWu(e);
    }
}

// Without an open transaction this is a silent no-op too; work that another handler has already
// committed cannot be undone here.
void THouTaiShuJuGuanHuFrm::Button4Click()
{
    try {
        if (m_connection->inTransaction())
            m_connection->rollback();
    } catch (const std::exception &e) {
        cuoWu(e);
    }
}

// Runs a whole file as a script. The file is read and decoded before the question is asked, so the
// audit entry holds the very text that runs, even if the file changes on disk meanwhile.
void THouTaiShuJuGuanHuFrm::Button7Click()
{
    const QString path = XuanZeJiaoBen()(this);
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("无法读取脚本文件 %1").arg(path));
        return;
    }
    // scripts of this kind are written in the workstation's ANSI code page
    const QString script = TzqkFunPack_Text::_AnsiBytesToStr(f.readAll());
    // The audit text is the path as a comment line, then the full script. The two-argument arg()
    // fills both markers in one pass, so a %1 or %2 inside the script or the path is left as it
    // is.
    if (!queRenBingJiLu(QStringLiteral("确认要在数据库中运行脚本文件吗?\r\n\r\n%1").arg(path), QStringLiteral("脚本"),
                        QStringLiteral("-- %1\n%2").arg(path, script)))
        return;
    fb::Connection &c = *m_connection;
    // A range of 0 to 0 shows a busy bar until the runner reports a total. The null cancel text
    // leaves out the cancel button, as nothing here stops a run part-way.
    QProgressDialog progress(QStringLiteral("正在运行脚本..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("脚本运行"));
    progress.setMinimumDuration(500);
    fb::ScriptRunner runner(c);
    runner.progress = [&progress](int done, int total) {
        // The maximum is set first because done would be out of range while the range is still 0
        // to 0.
        progress.setMaximum(total);
        progress.setValue(done);
    };
    try {
        c.startTransaction();
        runner.run(script, path);
        c.commit();
        // Added after the commit, so the history names only scripts that went through, by path and
        // without their text.
        liShi(QStringLiteral("-- RunScript: %1").arg(path));
    } catch (const std::exception &e) {
        try {
            if (c.inTransaction())
                c.rollback();
        } catch (const std::exception &) {
        }
        // The message is shown as thrown; unlike in cuoWu, it does not pass through CuoWuWenBen.
        const auto *fe = dynamic_cast<const fb::Error *>(&e);
        TzqkFunPack::MessageBox_Error(fe ? fe->message() : QString::fromUtf8(e.what()));
    }
}

QString THouTaiShuJuGuanHuFrm::YinHao(const QString &name)
{
    // Works on a copy because replace() changes the string in place. Firebird treats a quoted
    // identifier as case-sensitive, so name must be spelled exactly as the system tables store it.
    QString n = name;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The aliases IDXNAME and IDXSTATUS must stay, because suoYinKaiGuan reads them by name. TRIM
// removes the padding of the system names, which would otherwise end up inside the quotes added by
// YinHao. COALESCE counts a null flag as 0, which here means active, not unique and not a system
// index.
fb::DataSet THouTaiShuJuGuanHuFrm::YongHuSuoYin(fb::Connection &c)
{
    // an index a primary, unique or foreign key uses cannot be switched off: it is left alone
    // like the unique ones
    return c.query(QStringLiteral(
        "SELECT TRIM(I.RDB$INDEX_NAME) AS IDXNAME, COALESCE(I.RDB$INDEX_INACTIVE, 0) AS IDXSTATUS FROM RDB$INDICES I "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$UNIQUE_FLAG, 0) = 0 "
        "AND I.RDB$INDEX_NAME NOT LIKE 'RDB%' AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS RC "
        "WHERE RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME) ORDER BY I.RDB$INDEX_NAME"));
}

// Switches the indexes from YongHuSuoYin on or off. The statements are built first, so the
// question, the audit entry, the run and the history share one list.
void THouTaiShuJuGuanHuFrm::suoYinKaiGuan(bool active)
{
    fb::Connection &c = *m_connection;
    QStringList statements;
    try {
        const fb::DataSet idx = YongHuSuoYin(c);
        for (int r = 0; r < idx.rowCount(); ++r) {
            const bool inactive = idx.value(r, "IDXSTATUS").toInt() == 1;
            // Equal flags mean the index is in the opposite state to the one wanted. With active
            // true, IDXSTATUS 1 gives true == true and an ACTIVE statement, while IDXSTATUS 0
            // gives true == false and is skipped.
            if (active == inactive)
                statements << QStringLiteral("ALTER INDEX %1 %2")
                                  .arg(YinHao(idx.value(r, "IDXNAME").toString()),
                                       active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
        }
    } catch (const std::exception &e) {
        cuoWu(e);
        return;
    }
    if (statements.isEmpty())
        return; // nothing to switch
    // The question gives the full count but lists only the first 20 statements: for 35 it says 35
    // and shows 20. The audit entry holds them all.
    if (!queRenBingJiLu(QStringLiteral("确认要%1以下 %2 个索引吗?\r\n\r\n%3")
                            .arg(active ? QStringLiteral("启用") : QStringLiteral("停用"))
                            .arg(statements.size())
                            .arg(statements.mid(0, 20).join(QStringLiteral("\r\n"))),
                        active ? QStringLiteral("Active All Index") : QStringLiteral("Inactive All Index"),
                        statements.join(QStringLiteral(";\n"))))
        return;
    try {
        // One transaction covers the whole list, so a failure part-way rolls back the statements
        // before it instead of leaving some indexes switched.
        c.startTransaction();
        for (const QString &s : statements)
            c.executeImmediate(s);
        c.commit();
        // A second loop after the commit fills the history, so statements that were rolled back do
        // not appear in it.
        for (const QString &s : statements)
            liShi(s);
    } catch (const std::exception &e) {
        try {
            if (c.inTransaction())
                c.rollback();
        } catch (const std::exception &) {
        }
        cuoWu(e);
    }
}

void THouTaiShuJuGuanHuFrm::Button10Click()
{
    suoYinKaiGuan(true);
}

void THouTaiShuJuGuanHuFrm::Button11Click()
{
    suoYinKaiGuan(false);
}

void THouTaiShuJuGuanHuFrm::Button12Click()
{
    // WithBraces gives 38 characters, braces and hyphens included; Qt writes the hex digits in
    // lower case, hence toUpper().
    Edit_GuidStr->setText(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

void THouTaiShuJuGuanHuFrm::Button13Click()
{
    try {
        // RDB$DATABASE holds exactly one row, so the query yields one value and value(0, 0)
        // exists.
        const fb::DataSet ds = m_connection->query(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
        // The text stops at the minute: 14:07:59 is shown as 14:07, cut and not rounded. Despite
        // the field's name it is a date and time, not a floating-point number.
        Edit_NowFloatString->setText(ds.value(0, 0).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    } catch (const std::exception &e) {
        cuoWu(e);
    }
}

// Works through the data module and not m_connection, so the console's Commit and Rollback buttons
// have no hold on what it writes. With neither table ticked it ends before asking.
void THouTaiShuJuGuanHuFrm::Button_PinYinCodeClick()
{
    const bool patients = CheckBox_JCXXB->isChecked();
    const bool catalogue = CheckBox_3MXX->isChecked();
    const bool all = CheckBox_HuLue->isChecked();
    if (!patients && !catalogue)
        return;
    // One text serves the question, the audit entry and the history. With only the first box
    // ticked it ends in "G_JCXXB=1 G_3MXX=0 Ignore Exists=0".
    const QString what = QStringLiteral("Create PinYin Code: G_JCXXB=%1 G_3MXX=%2 Ignore Exists=%3")
                             .arg(patients ? 1 : 0)
                             .arg(catalogue ? 1 : 0)
                             .arg(all ? 1 : 0);
    if (!queRenBingJiLu(QStringLiteral("确认要重新生成拼音检索码吗?\r\n\r\n%1").arg(what), QStringLiteral("拼音检索码"),
                        what))
        return;
    try {
        MyDataModule()->PiLiangDaoRu_ShengChengJianSuoMa(
            m_usd, patients, catalogue, all, [](const QString &name) { return TzqkFunPack_Text::zqkGetHZPinYin(name); });
        liShi(what);
    } catch (const std::exception &e) {
        // codes written before the failure stay
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void THouTaiShuJuGuanHuFrm::ShuaXinJieGouShu()
{
    // The old tree goes first and the six queries all run before an item is built, so a failing
    // query leaves an empty tree rather than a partial one.
    TreeView_Struct->clear();
    fb::Connection &c = *m_connection;
    fb::DataSet cols, idx, trg, seq, proc, fun;
    try {
        // The sort by relation name is required by the loop below, which starts a new table node
        // whenever the name changes. RDB$RELATIONS holds views too, so they are listed among the
        // tables. NFLAG takes the column's own null flag, then that of its domain, then 0.
        cols = c.query(QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) AS RNAME, TRIM(RF.RDB$FIELD_NAME) AS FNAME, F.RDB$FIELD_TYPE AS FTYPE, "
            "F.RDB$FIELD_SUB_TYPE AS FSUB, F.RDB$FIELD_LENGTH AS FLEN, F.RDB$CHARACTER_LENGTH AS CLEN, "
            "F.RDB$FIELD_PRECISION AS FPREC, F.RDB$FIELD_SCALE AS FSCALE, "
            "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NFLAG "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
        // RNAME is upper-cased here and compared with rel.toUpper() below, so the two must change
        // together. The trigger query follows the same rule.
        idx = c.query(QStringLiteral(
            "SELECT UPPER(TRIM(RDB$RELATION_NAME)) AS RNAME, TRIM(RDB$INDEX_NAME) AS INAME, RDB$INDEX_INACTIVE AS ST "
            "FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT LIKE 'RDB%' "
            "ORDER BY RDB$INDEX_ID"));
        // Database-level triggers have no relation name and could not be placed under a table, so
        // they are filtered out.
        trg = c.query(QStringLiteral(
            "SELECT UPPER(TRIM(RDB$RELATION_NAME)) AS RNAME, TRIM(RDB$TRIGGER_NAME) AS TNAME, RDB$TRIGGER_TYPE AS TT, "
            "RDB$TRIGGER_SEQUENCE AS TS, RDB$TRIGGER_INACTIVE AS TI FROM RDB$TRIGGERS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IS NOT NULL ORDER BY RDB$TRIGGER_SEQUENCE"));
        seq = c.query(QStringLiteral(
            "SELECT TRIM(RDB$GENERATOR_NAME) AS GNAME, RDB$INITIAL_VALUE AS IV, RDB$GENERATOR_INCREMENT AS INC "
            "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$GENERATOR_NAME"));
        // The left join keeps a procedure without parameters as one row whose PARNAME is null. IS
        // NOT DISTINCT FROM is needed because the package name is null for stand-alone procedures,
        // and null = null is not true in SQL. The order keeps a procedure's rows together, with
        // inputs (type 0) before outputs.
        proc = c.query(QStringLiteral(
            "SELECT TRIM(P.RDB$PROCEDURE_NAME) AS PNAME, TRIM(PP.RDB$PARAMETER_NAME) AS PARNAME, "
            "PP.RDB$PARAMETER_TYPE AS PT FROM RDB$PROCEDURES P LEFT JOIN RDB$PROCEDURE_PARAMETERS PP "
            "ON PP.RDB$PROCEDURE_NAME = P.RDB$PROCEDURE_NAME AND PP.RDB$PACKAGE_NAME IS NOT DISTINCT FROM "
            "P.RDB$PACKAGE_NAME WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 AND P.RDB$PACKAGE_NAME IS NULL "
            "ORDER BY P.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER"));
        fun = c.query(QStringLiteral(
            "SELECT TRIM(RDB$FUNCTION_NAME) AS FNAME, COALESCE(RDB$LEGACY_FLAG, 0) AS LF FROM RDB$FUNCTIONS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL ORDER BY RDB$FUNCTION_NAME"));
    } catch (const std::exception &e) {
        cuoWu(e);
        return;
    }

    auto *tables = new QTreeWidgetItem(TreeView_Struct);
    QTreeWidgetItem *table = nullptr;
    QString current;
    int tableCount = 0;
    // current starts empty, so the first row opens a table node and table is set before a column
    // is added to it. For rows A.X, A.Y and B.Z the name changes twice, which gives two nodes and
    // a tableCount of 2.
    for (int r = 0; r < cols.rowCount(); ++r) {
        const QString rel = cols.value(r, "RNAME").toString();
        if (rel != current) {
            current = rel;
            ++tableCount;
            table = node(tables, rel, rel);
            // Created with an empty text because the heading shows the child count, which is known
            // only after the loop. The other headings are filled in late for the same reason.
            auto *ix = node(table, QString());
            for (int i = 0; i < idx.rowCount(); ++i) {
                if (idx.value(i, "RNAME").toString() != rel.toUpper())
                    continue;
                // Null and 0 both count as active, so the null test must stay beside the
                // comparison with 0.
                const QVariant st = idx.value(i, "ST");
                const QString status = st.isNull() || st.toInt() == 0 ? QStringLiteral("ACTIVE")
                                       : st.toInt() == 1             ? QStringLiteral("INACTIVE")
                                                                     : QStringLiteral("Unknow");
                node(ix, idx.value(i, "INAME").toString() + QStringLiteral("  (") + status + QStringLiteral(" )"));
            }
            ix->setText(0, QStringLiteral("Index(s)-UserDefine ( %1 )").arg(ix->childCount()));
            auto *tg = node(table, QString());
            for (int i = 0; i < trg.rowCount(); ++i) {
                if (trg.value(i, "RNAME").toString() != rel.toUpper())
                    continue;
                const QVariant ti = trg.value(i, "TI");
                const QString active = ti.isNull() || ti.toInt() == 0 ? QStringLiteral("Active")
                                       : ti.toInt() == 1             ? QStringLiteral("Inactive")
                                                                     : QStringLiteral("Unknown");
                // The first arg() fills %1 and %2 together, and the next two take the lowest
                // marker left, %3 and then %4. Type 1, sequence 0 and a null inactive flag give
                // "(before insert NAME 0 Active)".
                node(tg, QStringLiteral("  (%1 %2 %3 %4) ")
                             .arg(triggerType(trg.value(i, "TT").toLongLong()), trg.value(i, "TNAME").toString())
                             .arg(trg.value(i, "TS").toInt())
                             .arg(active));
            }
            tg->setText(0, QStringLiteral("Tirgger(s)-UserDefine ( %1 )").arg(tg->childCount()));
        }
        // The item shows the full description but carries only the column's name, so a
        // double-click inserts FNAME alone.
        node(table, columnText(cols, r), cols.value(r, "FNAME").toString());
    }
    tables->setText(0, QStringLiteral("Table/View-UserDefine ( %1 )").arg(tableCount));

    auto *sequences = new QTreeWidgetItem(TreeView_Struct);
    // The bare name goes into the role here as well, which keeps the start and step values out of
    // an inserted text.
    for (int r = 0; r < seq.rowCount(); ++r)
        node(sequences,
             QStringLiteral("%1 (Start With %2 Step %3 )")
                 .arg(seq.value(r, "GNAME").toString())
                 .arg(seq.value(r, "IV").toLongLong())
                 .arg(seq.value(r, "INC").toLongLong()),
             seq.value(r, "GNAME").toString());
    sequences->setText(0, QStringLiteral("Sequencs(s) ( %1 )").arg(sequences->childCount()));

    auto *procedures = new QTreeWidgetItem(TreeView_Struct);
    QTreeWidgetItem *p = nullptr;
    // current still holds the last table's name. Without the clear, a first procedure of the same
    // name would open no node and p would stay null for its parameters.
    current.clear();
    for (int r = 0; r < proc.rowCount(); ++r) {
        const QString name = proc.value(r, "PNAME").toString();
        if (name != current) {
            current = name;
            p = node(procedures, name, name);
        }
        // A null PARNAME comes from the left join and means the procedure has no parameters; its
        // node then stays without children.
        if (!proc.isNull(r, proc.fieldIndex("PARNAME")))
            node(p, QStringLiteral("%1 ( %2 )")
                        .arg(proc.value(r, "PARNAME").toString(),
                             proc.value(r, "PT").toInt() == 0 ? QStringLiteral("INPUT") : QStringLiteral("OUTPUT")));
    }
    procedures->setText(0, QStringLiteral("Procedure(s)-UserDefine ( %1 ) ").arg(procedures->childCount()));

    auto *functions = new QTreeWidgetItem(TreeView_Struct);
    // LF 1 marks a function declared external; a null flag was turned into 0 by the query and is
    // shown as Create Function.
    for (int r = 0; r < fun.rowCount(); ++r)
        node(functions,
             QStringLiteral("%1 ( %2 )")
                 .arg(fun.value(r, "FNAME").toString(), fun.value(r, "LF").toInt() == 1 ? QStringLiteral("Declare External")
                                                                                       : QStringLiteral("Create Function")),
             fun.value(r, "FNAME").toString());
    functions->setText(0, QStringLiteral("Stored Function(s) ( %1 )").arg(functions->childCount()));
}

void THouTaiShuJuGuanHuFrm::OnDbStructureItemDblClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // An item without this role, such as a heading or an index, yields an empty string and is
    // ignored.
    const QString name = item->data(0, kNameRole).toString();
    if (name.isEmpty())
        return;
    // The insert replaces a selection if there is one, otherwise it goes in at the caret, with
    // spaces that keep the name apart from its neighbours. textCursor() returns a copy, so it is
    // set back to place the caret after the name.
    QTextCursor cur = Memo_Command->textCursor();
    cur.insertText(QLatin1Char(' ') + name + QLatin1Char(' '));
    Memo_Command->setTextCursor(cur);
}
