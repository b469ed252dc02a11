/*
 * Lists the print templates of one category and lets the operator import, export, delete and mark
 * them or tie them to a printer. openQuery loads the rows into m_rows and fills the grid in the
 * same order, so the selected grid row is also the index from which cur() reads the stored values.
 * The actions on a template test haveRow first. Changes of flags and printer go through xiuGai,
 * which sends the whole record and then reloads the list on the same template. The template
 * content is not part of the list: it is checked on import and read from the database on export.
 */
#include "UDaYinMuBanGuanLiFrm.h"
#include "UFrame_PRN.h"

#include "core/UGridColumns.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "printing/report/ReportTemplate.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Grid positions. The header labels and the fields array in the constructor follow the same order,
// and the grid is created with six columns, so a new entry has to be added in all these places.
enum Col { cKeYong, cShouXuan, cFenLei, cMingCheng, cDaYinJi, cNeiZhi };
const char *kFilter = "打印样式模板文件 (*.fr3)";

// The window can be opened without a signed-in operator; its writes then go in as nobody
// (UserSN -1).
const TmyUserSecurityData &operatorOf(const TmyUserSecurityData *usd)
{
    // Static, so the returned reference stays valid after the call.
    static const TmyUserSecurityData nobody;
    return usd ? *usd : nobody;
}
} // namespace

TDaYinMuBanGuanLiFrm::TDaYinMuBanGuanLiFrm(QWidget *Owner, const TmyUserSecurityData *usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("打印样式模板管护"));
    resize(980, 600);
    Button_Exit = new QPushButton(QStringLiteral("退出"));
    Button_DaYin = new QPushButton(QStringLiteral("导入模板"));
    Button_DaYin->setToolTip(QStringLiteral("从磁盘文件导入一个样式模板到当前分类"));
    ComboBox_FenLei = new QComboBox(this);
    ComboBox_FenLei->setMaxVisibleItems(20);
    // These texts are more than labels: openQuery looks templates up by the chosen text and an
    // import stores it as the category. Changing an entry would hide the templates stored under
    // the old wording.
    ComboBox_FenLei->addItems({"门诊收费单", "门诊登记日志", "处方单", "输液单", "治疗单", "检查检验申请单",
                               "中药煎药卡", "进货入库单", "出库单", "医学证明文书", "药品养护登记表", "库存盘点表",
                               "药材调价单", "挂号单", "医保门诊结算单", "医保清算申请单及总对账单", "通用图片打印",
                               "门诊日志登记表"});
    StringGrid_NeiRong = new QTableWidget(0, 6);
    StringGrid_NeiRong->setObjectName(QStringLiteral("StringGrid_NeiRong"));
    StringGrid_NeiRong->setHorizontalHeaderLabels({"是否可用", "是否首选使用", "模板分类", "打印样式模板名称 ",
                                                   "使用指定打印机", "是否系统内置"});
    // the fields the columns show, so the export frame offers them
    const char *const fields[] = {"SHIFOUKEYONG", "SHIFOUSHOUXUAN", "MUBANFENLEI", "MUBANMINGCHENG",
                                  "ZHIDINGDAYINJI", "SHIFOUNEIZHI"};
    for (int c = 0; c < StringGrid_NeiRong->columnCount(); ++c)
        StringGrid_NeiRong->horizontalHeaderItem(c)->setData(GridMemberNameRole, QString::fromLatin1(fields[c]));
    StringGrid_NeiRong->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_NeiRong->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_NeiRong->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_NeiRong->horizontalHeader()->setStretchLastSection(true);
    TGridColumns::KeepFitted(StringGrid_NeiRong);
    StringGrid_NeiRong->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *help = new QLabel(QStringLiteral(
        "1.设置了首选使用后，该类单据打印将不再显示模板选择，而是直接使用你设置的首选使用样式模板。2.对于多台打印机配置的，"
        "如果模板指定了某个打印机，则使用指定的打印机打印。没有指定打印机或指定的打印机已不存在，仍然使用你系统默认的打印机。"
        "如果指定的打印机删除或重装打印机，原来的指定会失效，需要重新设置模板指定的打印机。"));
    help->setWordWrap(true);

    CornerButton_ExportToXls = CreateDaoChuExcelButton(this, m_pUSD, StringGrid_NeiRong);
    auto *top = new QHBoxLayout;
    top->addWidget(Button_Exit);
    top->addWidget(Button_DaYin);
    top->addWidget(CornerButton_ExportToXls);
    top->addWidget(new QLabel(QStringLiteral("打印样式模板分类:"), this));
    top->addWidget(ComboBox_FenLei, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(StringGrid_NeiRong, 1);
    lay->addWidget(help);

    // The first load is called by hand. The box was filled before its signal was connected, so
    // selecting its first entry triggered no query while the grid was still missing.
    openQuery();
    connect(ComboBox_FenLei, &QComboBox::currentIndexChanged, this, [this] { openQuery(); });
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(Button_DaYin, &QPushButton::clicked, this, [this] { onImport(); });
    connect(StringGrid_NeiRong, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { showMenu(p); });
}

// Gives the text for the grid: nothing when no printer is assigned, a warning when the assigned
// one is not among the available printers, otherwise the stored name. It is for display; the
// setters read the stored value through cur(), so the warning is not written back as a printer
// name.
QString TDaYinMuBanGuanLiFrm::DaYinJiXianShi(const QString &stored)
{
    const QString name = stored.trimmed();
    if (name.isEmpty())
        return QString();
    if (!TFrame_PRN::KeYongDaYinJiLieBiao().contains(name))
        return QStringLiteral("打印机<%1>无效,需要重新设置").arg(stored);
    return stored;
}

void TDaYinMuBanGuanLiFrm::openQuery(qint64 keepId)
{
    // ISLOCKED is turned round into SHIFOUKEYONG, so the list speaks of usable while xiuGai takes
    // locked; callers that pass the state on have to negate it.
    m_rows = MyDataModule()->Query(
        QStringLiteral("SELECT LIUSHUISN, R_GUID, R_LASTMODIFYTIME, MUBANFENLEI, MUBANMINGCHENG, SHIFOUNEIZHI, "
                       "SHIFOUSHOUXUAN, ZHIDINGDAYINJI, NOT ISLOCKED AS SHIFOUKEYONG FROM G_AC02 "
                       "WHERE MUBANFENLEI = :SQLMUBANFENLEI AND KAIFABAO = 1 ORDER BY MUBANMINGCHENG"),
        {{"SQLMUBANFENLEI", ComboBox_FenLei->currentText()}});
    // The flags leave out ItemIsUserCheckable, so the box shows the stored state but a click
    // cannot toggle it and make the grid differ from the database.
    auto check = [](bool on) {
        auto *i = new QTableWidgetItem;
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return i;
    };
    StringGrid_NeiRong->setRowCount(m_rows.rowCount());
    // Row 0 is the fallback when no row has keepId, as after a deletion or a change of category.
    // With keepId 42 found at r = 3 the selection returns to row 3.
    int keep = 0;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        StringGrid_NeiRong->setItem(r, cKeYong, check(m_rows.value(r, "SHIFOUKEYONG").toBool()));
        StringGrid_NeiRong->setItem(r, cShouXuan, check(m_rows.value(r, "SHIFOUSHOUXUAN").toBool()));
        StringGrid_NeiRong->setItem(r, cFenLei, new QTableWidgetItem(m_rows.value(r, "MUBANFENLEI").toString()));
        StringGrid_NeiRong->setItem(r, cMingCheng, new QTableWidgetItem(m_rows.value(r, "MUBANMINGCHENG").toString()));
        StringGrid_NeiRong->setItem(r, cDaYinJi, new QTableWidgetItem(DaYinJiXianShi(m_rows.value(r, "ZHIDINGDAYINJI").toString())));
        StringGrid_NeiRong->setItem(r, cNeiZhi, check(m_rows.value(r, "SHIFOUNEIZHI").toBool()));
        if (m_rows.value(r, "LIUSHUISN").toLongLong() == keepId)
            keep = r;
    }
    // An empty category gets no current cell, and haveRow() is then false because m_rows has no
    // rows.
    if (m_rows.rowCount() > 0)
        SetCurrentRow(keep);
}

int TDaYinMuBanGuanLiFrm::CurrentRow() const
{
    return StringGrid_NeiRong->currentRow();
}

void TDaYinMuBanGuanLiFrm::SetCurrentRow(int row)
{
    StringGrid_NeiRong->setCurrentCell(row, cMingCheng);
}

bool TDaYinMuBanGuanLiFrm::haveRow() const
{
    // The grid reports -1 when nothing is selected; the upper bound keeps the index inside m_rows.
    const int r = CurrentRow();
    return r >= 0 && r < m_rows.rowCount();
}

QVariant TDaYinMuBanGuanLiFrm::cur(const char *field) const
{
    // Reads the copy taken by the last openQuery, not the database, and needs haveRow() to be true
    // beforehand.
    return m_rows.value(CurrentRow(), QString::fromLatin1(field));
}

// The data module takes the complete record, so name, category and the built-in flag are passed
// along from the list, and the caller has to supply the printer and both other flags even when it
// changes just one of them.
bool TDaYinMuBanGuanLiFrm::xiuGai(const QString &printer, bool preferred, bool locked)
{
    // Taken before the reload, which replaces m_rows and could move the selection.
    const qint64 id = cur("LIUSHUISN").toLongLong();
    const bool ok = MyDataModule()->DaYinMuBan_XiuGai(operatorOf(m_pUSD), id,
                                                      cur("MUBANMINGCHENG").toString().trimmed(),
                                                      cur("MUBANFENLEI").toString().trimmed(), printer, preferred,
                                                      cur("SHIFOUNEIZHI").toBool(), locked);
    if (!ok)
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // Runs after a failure too, so the grid shows what is really stored and not what was asked
    // for.
    openQuery(id);
    return ok;
}

void TDaYinMuBanGuanLiFrm::onImport()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的模板文件"), QString(),
                                                      QString::fromUtf8(kFilter));
    if (file.isEmpty())
        return;
    // The file name without its last suffix is proposed as the template's name: receipt.a5.fr3
    // gives receipt.a5. Leaving either dialog without confirming imports nothing.
    TzqkParam answer;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QFileInfo(file).completeBaseName()), TValue(),
                                QStringLiteral("输入样式模板名称便于使用识别"), answer)
        == TzqkFunPack::mrOk)
        DaoRuMuBan(file, answer.val1.asString());
}

void TDaYinMuBanGuanLiFrm::DaoRuMuBan(const QString &fileName, const QString &name)
{
    // A file is checked before it is stored: a broken or foreign file would otherwise only
    // show up as an engine error at the next print of the category.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("模板文件无效,不能导入:\r\n\r\n%1").arg(f.errorString()));
        return;
    }
    // Reads at most one byte beyond the limit. An oversized file thus arrives longer than allowed
    // and can be recognised, without loading the whole of it into memory.
    const QByteArray bytes = f.read(report::MaxTemplateBytes + 1);
    f.close();
    QString error;
    if (!report::checkTemplate(bytes, &error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("模板文件无效,不能导入:\r\n\r\n%1").arg(error));
        return;
    }
    const qint64 id = MyDataModule()->DaYinMuBan_ZengJia(operatorOf(m_pUSD), name.trimmed(),
                                                         ComboBox_FenLei->currentText(), QString(), bytes, false, false);
    // A serial below 1 stands for a failed insert. A valid one is handed to openQuery so that the
    // new template ends up selected.
    if (id < 1) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    openQuery(id);
    TzqkFunPack::MessageBox_Information(QStringLiteral("打印样式模板成功导入,下次打印可以选择使用!"));
}

void TDaYinMuBanGuanLiFrm::onExport()
{
    if (!haveRow())
        return;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("输入模板l导出保存的文件名"),
                                                cur("MUBANMINGCHENG").toString().trimmed(), QString::fromUtf8(kFilter));
    if (!file.isEmpty())
        DaoChuMuBan(file);
}

bool TDaYinMuBanGuanLiFrm::DaoChuMuBan(const QString &fileName)
{
    if (!haveRow())
        return false;
    QString file = fileName;
    // A name typed without a suffix gets the template's one: receipt becomes receipt.fr3, while
    // receipt.txt is left as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fr3");
    // Shows the reason and returns false, so that each failing step can simply return its result.
    const auto fail = [](const QString &reason) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("导出样式模板到文件发生错误,错误信息是:\r\n\r\n%1").arg(reason));
        return false;
    };
    // An unreadable template (deleted meanwhile, empty, database gone) must not become an
    // empty file reported as exported.
    QByteArray bytes;
    // The content is fetched here by serial because openQuery does not select MUBANNEIRONG.
    if (!MyDataModule()->BLOB_DuShuJu(QStringLiteral("SELECT MUBANNEIRONG FROM G_AC02 WHERE LIUSHUISN = :ID"), bytes,
                                      {{"ID", cur("LIUSHUISN").toLongLong()}})
        || bytes.isEmpty())
        return fail(QStringLiteral("无法从数据库读取该样式模板的内容(可能已被删除或数据库无法访问),没有写入文件"));
    // written aside and moved into place: a failed write leaves no half file
    QSaveFile f(file);
    // The conditions run in order, so commit() is reached only after every byte was accepted.
    // Without it QSaveFile throws its temporary file away and a file already under that name stays
    // as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return fail(f.errorString());
    return true;
}

void TDaYinMuBanGuanLiFrm::SheZhiShouXuan()
{
    if (!haveRow())
        return;
    // The box has three outcomes: yes, no, or closed without an answer. The last must not be
    // treated as no, which would take the preferred mark away.
    const int answer = TzqkFunPack::MessageBox_ConfirmOrClose(
        QStringLiteral("每个打印样式模板分类只能有一个首选样式模板,设置了首选模板后打印时将直接选用,不再显示模板选择窗口.\r\n"
                       "确认要将该模板设为首选模板吗?\r\n\r\n模板类别:%1\r\n模板名称:%2")
            .arg(cur("MUBANFENLEI").toString().trimmed(), cur("MUBANMINGCHENG").toString().trimmed()));
    // The stored state decides whether there is anything to write: yes on a template already
    // preferred, or no on one that is not, just reloads the list. Making a template preferred also
    // passes locked = false, so it becomes usable; removing the mark keeps the lock as it was, for
    // example usable gives locked = false.
    const bool preferred = cur("SHIFOUSHOUXUAN").toBool();
    const QString printer = cur("ZHIDINGDAYINJI").toString();
    if (answer == TzqkFunPack::mrYes && !preferred)
        xiuGai(printer, true, false);
    else if (answer == TzqkFunPack::mrNo && preferred)
        xiuGai(printer, false, !cur("SHIFOUKEYONG").toBool());
    else
        openQuery(cur("LIUSHUISN").toLongLong());
}

// Enabling keeps the preferred mark as stored, while disabling clears it as well, since a
// preferred template is taken for printing without asking and so must be usable.
void TDaYinMuBanGuanLiFrm::SheZhiKeYong()
{
    if (!haveRow())
        return;
    const int answer = TzqkFunPack::MessageBox_ConfirmOrClose(
        QStringLiteral("设置该打印模板打印时，可以选择使用，或者不可选择使用\r\n\r\n模板类别:%1\r\n模板名称:%2\r\n\r\n"
                       "选择<是>  设置为可以选择使用  选择<否> 设置为不可以选择使用")
            .arg(cur("MUBANFENLEI").toString(), cur("MUBANMINGCHENG").toString()));
    const QString printer = cur("ZHIDINGDAYINJI").toString();
    // Yes enables, No disables; a box closed without an answer writes nothing
    if (answer == TzqkFunPack::mrYes)
        xiuGai(printer, cur("SHIFOUSHOUXUAN").toBool(), false);
    else if (answer == TzqkFunPack::mrNo)
        xiuGai(printer, false, true);
    else
        openQuery(cur("LIUSHUISN").toLongLong());
}

void TDaYinMuBanGuanLiFrm::ShanChuMuBan()
{
    if (!haveRow())
        return;
    // Refused before the question is asked, so the operator does not confirm a deletion that
    // cannot happen.
    if (cur("SHIFOUNEIZHI").toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个样式模板是内置模板,你不能删除"));
        return;
    }
    const int answer = TzqkFunPack::MessageBox_Confirm(
        QStringLiteral("确认从系统里删除该打印样式模板吗?\r\n\r\n样式模板类别:%1\r\n样式模板名称:%2")
            .arg(cur("MUBANFENLEI").toString(), cur("MUBANMINGCHENG").toString()));
    if (answer != TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->DaYinMuBan_ShanChu(operatorOf(m_pUSD), cur("LIUSHUISN").toLongLong(), false)) {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        return;
    }
    // Called without a serial because the template is gone; the selection moves to the first row
    // of what is left.
    openQuery();
}

// An empty printerName removes the assignment, and printing then uses the system's default
// printer. The preferred mark is passed on as stored.
void TDaYinMuBanGuanLiFrm::SheZhiDaYinJi(const QString &printerName)
{
    if (!haveRow())
        return;
    xiuGai(printerName, cur("SHIFOUSHOUXUAN").toBool(), false);
}

void TDaYinMuBanGuanLiFrm::JianLiDaYinJiCaiDan(QMenu *submenu)
{
    submenu->clear();
    // A heading that names the template concerned; it is disabled further down so that it cannot
    // be chosen.
    QAction *title = submenu->addAction(haveRow() ? cur("MUBANMINGCHENG").toString() : QString());
    title->setCheckable(true);
    title->setChecked(true);
    title->setEnabled(false);
    submenu->addSeparator();
    // The inner lambda copies the printer name, because the action fires long after the loop
    // variable it came from has gone.
    auto add = [&](const QString &text, const QString &printer) {
        QAction *a = submenu->addAction(text);
        a->setData(printer);
        connect(a, &QAction::triggered, this, [this, printer] { SheZhiDaYinJi(printer); });
    };
    // The empty name is the stored form of "no printer assigned", the same value that
    // DaYinJiXianShi shows as a blank cell.
    add(QStringLiteral("使用默认打印机"), QString());
    for (const QString &p : TFrame_PRN::KeYongDaYinJiLieBiao()) {
        submenu->addSeparator();
        add(p, p);
    }
}

void TDaYinMuBanGuanLiFrm::showMenu(const QPoint &pos)
{
    // Built anew for each request, so the heading fits the current row and the submenu lists the
    // printers present at that moment. On an empty list the menu still opens, and the actions
    // return at their own haveRow() test.
    QMenu menu(this);
    QAction *name = menu.addAction(haveRow() ? cur("MUBANMINGCHENG").toString() : QString());
    name->setCheckable(true);
    name->setChecked(true);
    name->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("导出当前样式模板到磁盘文件"), this, [this] { onExport(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置该样式模板为当前分类单据打印时是否首选使用"), this, [this] { SheZhiShouXuan(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置该样式模板可用或者不可用"), this, [this] { SheZhiKeYong(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("删除当前打印样式模板"), this, [this] { ShanChuMuBan(); });
    menu.addSeparator();
    QMenu *printers = menu.addMenu(QStringLiteral("该模板使用指定打印机 ( 适用于多台打印机分开打印 )"));
    JianLiDaYinJiCaiDan(printers);
    // A table reports the menu position in the coordinates of its viewport, so it is mapped from
    // there; mapping from the grid itself would shift the menu by the size of the headers. exec()
    // returns once the menu is closed, so the local menu lives long enough.
    menu.exec(StringGrid_NeiRong->viewport()->mapToGlobal(pos));
}
