/*
 * Shows the dictionary and each catalogue on a tab of its own and starts the runs of
 * TYiBaoMuLuXiaZai behind a progress box. The tabs are built from the catalogue table, with the
 * dictionary first; its list is loaded at start and the others when first shown. A button click
 * goes through runWithProgress, which connects the run's callbacks to the box and reloads the list
 * afterwards. Rows reach the grid through a search filter placed over the loaded data set, so grid
 * rows and data rows have different numbers and must be mapped.
 */
#include "UYiBaoMuLuXiaZaiFrm.h"

#include "UYiBaoMuLu.h"
#include "UYiBaoMuLuXiaZai.h"
#include "core/UGloMessage.h"
#include "core/UGridColumns.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/fb/DataSetModel.h"
#include "widgets/URiQiFanWei.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Sorted by type and value so that the entries of one type stand together in the grid and in the
// exported text.
const QString kDictionarySql = QStringLiteral(
    "SELECT MINGXIJILUSN, F_TYPE, F_LABEL, F_VALUE, F_PARENT_VALUE, F_SORT, F_VALI_FLAG, F_CREATE_USER, "
    "F_CREATE_DATE, F_VERSION, TEMP_FLAG FROM G_BA01_B1901 ORDER BY F_TYPE, F_VALUE");
// Columns shown and their order from the left. Fields of the query that are not listed here, such
// as F_PARENT_VALUE, stay hidden.
const QVector<QPair<QString, QString>> kDictionaryColumns = {
    {"F_TYPE", "字典类型"}, {"F_LABEL", "字典标签"}, {"F_VALUE", "字典键值"}, {"F_SORT", "序号"},
    {"F_VALI_FLAG", "权限标识"}, {"F_CREATE_DATE", "创建日期"}, {"F_VERSION", "版本号"}};

QLineEdit *readOnlyBox(QWidget *parent, int width)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    return e;
}

QString countText(qint64 n)
{
    return QStringLiteral("共 ") + QString::number(n) + QStringLiteral(" 条");
}

} // namespace

// ---------------------------------------------------------------- search

void TYiBaoMuLuJianSuoModel::setColumns(const QStringList &columns, const QStringList &upper)
{
    // Columns named in `upper` are searched with the upper-cased text, the rest with the text as
    // typed. Changing them filters the rows again.
    m_columns = columns;
    m_upper = upper;
    invalidateFilter();
}

void TYiBaoMuLuJianSuoModel::setText(const QString &text)
{
    m_text = text.trimmed();
    invalidateFilter();
}

// Keeps a row when at least one search column contains the text. It reads the data set directly,
// so hidden columns can be searched too. Without a text, or with another kind of source model,
// every row is kept.
bool TYiBaoMuLuJianSuoModel::filterAcceptsRow(int row, const QModelIndex &) const
{
    if (m_text.isEmpty())
        return true;
    const auto *m = qobject_cast<const fb::DataSetModel *>(sourceModel());
    if (!m)
        return true;
    const fb::DataSet &ds = m->dataSet();
    const QString upper = m_text.toUpper();
    for (const QString &c : m_columns) {
        const int col = ds.fieldIndex(c);
        // A column missing from the data set is skipped. Typing "psn" finds PSN_TYPE in an
        // upper-case column, because "PSN" is looked for there, while other columns are searched
        // for "psn" exactly.
        if (col >= 0 && ds.value(row, col).toString().contains(m_upper.contains(c) ? upper : m_text))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- window

TYiBaoMuLuXiaZaiFrm::TYiBaoMuLuXiaZaiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保端-目录下载管护"));
    // The window deletes itself when closed, so it has to be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // A failure here is shown and the window still opens. Only the dictionary list is loaded now;
    // TabControl1Change loads a catalogue when its tab is first chosen.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        Tab &d = tab(QStringLiteral("1901"));
        showTime(d);
        openList(d);
        showCount(d);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Sent after the try block, so it goes out even when loading failed and pairs with the message
    // from the destructor.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoMuLuXiaZaiFrm::~TYiBaoMuLuXiaZaiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// An unknown number falls back to the first tab, the dictionary, whose mulu is null. Callers that
// use t.mulu must therefore pass the number of a catalogue.
TYiBaoMuLuXiaZaiFrm::Tab &TYiBaoMuLuXiaZaiFrm::tab(const QString &infno)
{
    for (Tab &t : m_tabs)
        if (t.infno == infno)
            return t;
    return m_tabs.front();
}

void TYiBaoMuLuXiaZaiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *band = new QLabel(QStringLiteral("医保端-目录下载管护"), this);
    band->setObjectName(QStringLiteral("TitleBand"));
    band->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 4px 8px;"));
    root->addWidget(band);
    TabControl1 = new QTabWidget(this);
    TabControl1->setUsesScrollButtons(true);
    root->addWidget(TabControl1, 1);

    // The dictionary must stay at index 0: TabControl1Change skips that index, and tab() falls
    // back to it.
    Tab d;
    d.infno = QStringLiteral("1901");
    m_tabs.append(d);
    for (const TYiBaoMuLu &m : YiBaoMuLuBiao()) {
        Tab t;
        // Points into the shared catalogue table, which has to outlive the window.
        t.mulu = &m;
        t.infno = m.infno;
        m_tabs.append(t);
    }
    // The pages are built once the list is complete, so the references handed to buildTab are not
    // upset by further appends.
    for (Tab &t : m_tabs)
        buildTab(t);
    TabControl1->setCurrentIndex(0);
    // Connected last: adding the first page already changes the current index, and that must not
    // start a load while the window is still being built.
    connect(TabControl1, &QTabWidget::currentChanged, this, &TYiBaoMuLuXiaZaiFrm::TabControl1Change);
    resize(1280, 680);
}

// Builds one page: buttons, information line, search box and grid. A null mulu marks the
// dictionary page, which gets its own four buttons in place of the continue and restart pair.
void TYiBaoMuLuXiaZaiFrm::buildTab(Tab &t)
{
    t.page = new QWidget(TabControl1);
    t.page->setObjectName(QStringLiteral("TabItem") + t.infno);
    auto *lay = new QVBoxLayout(t.page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(t.mulu ? t.mulu->heading : QStringLiteral("已下载的医保字典表:"), t.page));
    bar->addStretch();
    if (t.mulu) {
        t.Button_XiaZai = new QPushButton(QStringLiteral("接续下载目录"), t.page);
        t.Button_ChongXinXiaZai = new QPushButton(QStringLiteral("重新开始下载"), t.page);
        bar->addWidget(t.Button_XiaZai);
        bar->addWidget(t.Button_ChongXinXiaZai);
        // The handlers keep a copy of the number and find the tab again through tab(), so they
        // hold no reference into m_tabs.
        const QString infno = t.infno;
        connect(t.Button_XiaZai, &QPushButton::clicked, this, [this, infno] { Button_XiaZaiClick(infno); });
        connect(t.Button_ChongXinXiaZai, &QPushButton::clicked, this,
                [this, infno] { Button_ChongXinXiaZaiClick(infno); });
    } else {
        Button_XiaZai_1901_QuanBu = new QPushButton(QStringLiteral("下载全部医保字典"), t.page);
        Button_XiaZai_1901_QuanBu->setToolTip(QStringLiteral("下载所有医保接口字典。需要医保接口支持下载所有字典"));
        Button_XiaZai_1901_BuFen = new QPushButton(QStringLiteral("下载门诊专用字典"), t.page);
        Button_XiaZai_1901_BuFen->setToolTip(QStringLiteral("下载医保门诊业务需要的字典。"));
        Button_1901_DanGeLurRu = new QPushButton(QStringLiteral("录入单个字典值"), t.page);
        Button_1901_DanGeLurRu->setToolTip(
            QStringLiteral("手工录入单个字典,格式  字典类型|字典键值|字典标签，形如:  psn_type|11|在职"));
        Button_1901_DaoChuText = new QPushButton(QStringLiteral("导出字典到Txt"), t.page);
        Button_1901_DaoChuText->setToolTip(QStringLiteral("采用UTF8编码方式导出本字典内容到Txt文件"));
        for (QPushButton *b : {Button_XiaZai_1901_QuanBu, Button_XiaZai_1901_BuFen, Button_1901_DanGeLurRu,
                               Button_1901_DaoChuText})
            bar->addWidget(b);
        connect(Button_XiaZai_1901_QuanBu, &QPushButton::clicked, this, [this] { XiaZaiZiDian(true); });
        connect(Button_XiaZai_1901_BuFen, &QPushButton::clicked, this, [this] { XiaZaiZiDian(false); });
        connect(Button_1901_DanGeLurRu, &QPushButton::clicked, this, &TYiBaoMuLuXiaZaiFrm::Button_1901_DanGeLurRuClick);
        connect(Button_1901_DaoChuText, &QPushButton::clicked, this, &TYiBaoMuLuXiaZaiFrm::Button_1901_DaoChuTextClick);
    }
    lay->addLayout(bar);

    auto *info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("最近下载时间:"), t.page));
    t.Edit_ZuiJinXiaZaiShiJian = readOnlyBox(t.page, 170);
    info->addWidget(t.Edit_ZuiJinXiaZaiShiJian);
    t.Edit_Count = readOnlyBox(t.page, 130);
    info->addWidget(t.Edit_Count);
    // Only the 1306 page can import a copied file, so Button1 exists once for the window.
    if (t.infno == QLatin1String("1306")) {
        auto *note = new QLabel(QStringLiteral("部分省市因该目录巨大,不提供下载.需要到医保机构拷贝."), t.page);
        note->setStyleSheet(QStringLiteral("color: #8a4b00;"));
        info->addWidget(note);
        Button1 = new QPushButton(QStringLiteral("导入医保拷贝文件"), t.page);
        Button1->setToolTip(QStringLiteral("从医保局拷贝的Txt数据文件导入耗材目录(UTF8编码,TAB分割符)"));
        info->addWidget(Button1);
        connect(Button1, &QPushButton::clicked, this, &TYiBaoMuLuXiaZaiFrm::Button1Click);
    }
    info->addStretch();
    info->addWidget(new QLabel(QStringLiteral("检索:"), t.page));
    t.Edit_JianSuo = new QLineEdit(t.page);
    t.Edit_JianSuo->setClearButtonEnabled(true);
    t.Edit_JianSuo->setFixedWidth(260);
    t.Edit_JianSuo->setObjectName(QStringLiteral("Edit_%1_JianSuo").arg(t.infno));
    info->addWidget(t.Edit_JianSuo);
    lay->addLayout(info);

    // The data flows from the data set model through the search filter to the grid. All three
    // belong to the page and are deleted with it.
    t.model = new fb::DataSetModel(t.page);
    t.proxy = new TYiBaoMuLuJianSuoModel(t.page);
    t.proxy->setSourceModel(t.model);
    // A catalogue brings its own search columns. For the dictionary, type and value are searched
    // in upper case, and types are stored that way by insertEntry.
    if (t.mulu)
        t.proxy->setColumns(t.mulu->searchColumns);
    else
        t.proxy->setColumns({"F_LABEL", "F_TYPE", "F_VALUE"}, {"F_TYPE", "F_VALUE"});
    t.StringGrid = new QTableView(t.page);
    t.StringGrid->setObjectName(QStringLiteral("StringGrid_") + t.infno);
    t.StringGrid->setModel(t.proxy);
    t.StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    t.StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    t.StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t.StringGrid->setAlternatingRowColors(true);
    t.StringGrid->verticalHeader()->setDefaultSectionSize(24);
    TGridColumns::KeepFitted(t.StringGrid);
    lay->addWidget(t.StringGrid, 1);
    // A local pointer for the connection, so that typing in the search box filters this page's
    // rows at each change.
    TYiBaoMuLuJianSuoModel *proxy = t.proxy;
    connect(t.Edit_JianSuo, &QLineEdit::textChanged, proxy, &TYiBaoMuLuJianSuoModel::setText);
    TabControl1->addTab(t.page, t.mulu ? t.mulu->tab : QStringLiteral("医保字典表"));
}

// Loads or reloads a tab's rows and sets up the grid columns again. Exceptions go to the caller.
void TYiBaoMuLuXiaZaiFrm::openList(Tab &t)
{
    t.model->setDataSet(dataaccess::query(*MyDataModule(), t.mulu ? t.mulu->listSql() : kDictionarySql));
    // Set only after the query succeeded, so a tab whose load failed is tried again the next time
    // it is chosen.
    t.opened = true;
    const QVector<QPair<QString, QString>> &cols = t.mulu ? t.mulu->gridColumns : kDictionaryColumns;
    const fb::DataSet &ds = t.model->dataSet();
    // Hides everything first and then reveals the listed columns, so a field added to the query
    // stays out of sight until it is given a caption.
    for (int c = 0; c < ds.fieldCount(); ++c)
        t.StringGrid->setColumnHidden(c, true);
    for (int i = 0; i < cols.size(); ++i) {
        const int c = ds.fieldIndex(cols[i].first);
        // A listed column that the query does not return is passed over.
        if (c < 0)
            continue;
        t.model->setHeader(cols[i].first, cols[i].second);
        t.StringGrid->setColumnHidden(c, false);
        // moveSection counts by position on screen, while c is the field's number, hence
        // visualIndex. In the dictionary F_TYPE is field 1 and moves to place 0; F_SORT is field 5
        // and, after the three moves before it, goes from place 5 to place 3.
        t.StringGrid->horizontalHeader()->moveSection(t.StringGrid->horizontalHeader()->visualIndex(c), i);
    }
    if (!t.mulu)
        t.model->setDateTimeFormat(QStringLiteral("F_CREATE_DATE"), QStringLiteral("yyyy-MM-dd"));
    TGridColumns::Fit(t.StringGrid);
}

// The dictionary figure is the number of loaded rows, whatever the search filter hides. A
// catalogue is counted in its table, so the figure does not depend on what its list query
// returned.
void TYiBaoMuLuXiaZaiFrm::showCount(Tab &t)
{
    if (!t.mulu) {
        t.Edit_Count->setText(countText(t.model->rowCount()));
        return;
    }
    t.Edit_Count->setText(countText(
        dataaccess::lookupSingleton(*MyDataModule(), QStringLiteral("SELECT COUNT(*) AS SL FROM ") + t.mulu->table,
                                                   QStringLiteral("INTEGER"))
            .asInteger()));
}

// Shows the registered time of the last download. A tab without a registry row shows 未下载 instead
// of a time that was never recorded.
void TYiBaoMuLuXiaZaiFrm::showTime(Tab &t)
{
    QString ver;
    QDateTime last, end;
    m_YiBaoJieKou.XiaZaiDengJi_DuQu(t.infno, ver, last, end);
    const bool has = TYiBaoJiXianBan::XiaZaiDengJi_CunZai(t.infno);
    t.Edit_ZuiJinXiaZaiShiJian->setText(has ? TYiBaoJiXianBan::_DateTimeToStr_1(last) : QStringLiteral("未下载"));
}

void TYiBaoMuLuXiaZaiFrm::TabControl1Change()
{
    const int i = TabControl1->currentIndex();
    // Index 0 was handled by the constructor, and -1 means no tab at all. Both are left alone.
    if (i <= 0 || i >= m_tabs.size())
        return;
    Tab &t = m_tabs[i];
    // A loaded tab is not queried again on a mere switch; runWithProgress reloads it after a run.
    if (t.opened)
        return;
    try {
        openList(t);
        showCount(t);
        showTime(t);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// Runs `body` with a TYiBaoMuLuXiaZai whose callbacks feed the progress box, then reloads the tab.
// The run works on the calling thread, so the box is redrawn and its cancel button noticed only
// when a callback processes events.
void TYiBaoMuLuXiaZaiFrm::runWithProgress(Tab &t, const QString &title,
                                          const std::function<void(TYiBaoMuLuXiaZai &)> &body)
{
    // A range of 0 to 0 gives a moving bar without a percentage, which suits catalogue runs whose
    // number of files is not known.
    QProgressDialog box(title, QStringLiteral("取消"), 0, 0, this);
    box.setWindowTitle(windowTitle());
    box.setWindowModality(Qt::WindowModal);
    box.setMinimumDuration(0);
    // The box must stay up until the run returns, so it is closed below and not by its own count.
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.show();
    TYiBaoMuLuXiaZai x(m_YiBaoJieKou, m_pUSD);
    // The callbacks refer to the local box and to t. That holds because x is a local too and ends
    // with this method.
    x.onVersion = [&](const QString &ver) {
        t.Edit_ZuiJinXiaZaiShiJian->setText(ver);
        box.setLabelText(title + QStringLiteral("\r\n正在导入版本 %1 之后的数据").arg(ver));
        QApplication::processEvents();
    };
    // The count box shows the lines read while the import runs; showCount puts the number of
    // stored rows back afterwards. Returning false after a click on cancel makes the import stop.
    x.onProgress = [&](int lines) {
        t.Edit_Count->setText(QString::number(lines));
        box.setLabelText(title + QStringLiteral("\r\n已读取 %1 行").arg(lines));
        QApplication::processEvents();
        return !box.wasCanceled();
    };
    x.onStep = [&](int done, int total, const QString &what) {
        // Catalogue passes report a total of 0 and leave the bar and the text alone. Dictionary
        // calls report a zero-based number, so done 0 of 1 is shown as 1/1.
        if (total > 0) {
            box.setMaximum(total);
            box.setValue(done);
            box.setLabelText(title + QStringLiteral("\r\n%1 (%2/%3)").arg(what).arg(done + 1).arg(total));
        }
        QApplication::processEvents();
        return !box.wasCanceled();
    };
    body(x);
    box.close();
    // Reloads whatever the outcome, since a run that was cancelled or failed may already have
    // stored rows.
    try {
        openList(t);
        showCount(t);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TYiBaoMuLuXiaZaiFrm::Button_XiaZaiClick(const QString &infno)
{
    Tab &t = tab(infno);
    // t.mulu is set here because this button is created on catalogue pages only. The result is not
    // needed: the run shows its own messages.
    runWithProgress(t, QStringLiteral("正在下载") + t.mulu->tab, [&](TYiBaoMuLuXiaZai &x) { x.JieXuXiaZai(*t.mulu); });
}

void TYiBaoMuLuXiaZaiFrm::Button_ChongXinXiaZaiClick(const QString &infno)
{
    Tab &t = tab(infno);
    runWithProgress(t, QStringLiteral("正在下载") + t.mulu->tab,
                    [&](TYiBaoMuLuXiaZai &x) { x.ChongXinXiaZai(*t.mulu); });
}

void TYiBaoMuLuXiaZaiFrm::Button1Click()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择一张UTF-8编码格式Txt码表文件"), QString(),
                                                      QStringLiteral("码表文件 (*.txt)"));
    if (!path.isEmpty())
        DaoRuKaoBeiWenJian(path);
}

// Takes the path without a dialog, so the import can also be started by code that already has a
// file name.
void TYiBaoMuLuXiaZaiFrm::DaoRuKaoBeiWenJian(const QString &path)
{
    Tab &t = tab(QStringLiteral("1306"));
    runWithProgress(t, QStringLiteral("正在导入医保拷贝的耗材目录"), [&](TYiBaoMuLuXiaZai &x) { x.DaoRuKaoBeiWenJian(path); });
}

void TYiBaoMuLuXiaZaiFrm::XiaZaiZiDian(bool bAll)
{
    Tab &t = tab(QStringLiteral("1901"));
    // Clears the search first, so the reloaded grid shows the whole dictionary and not the part
    // matching an old text.
    t.Edit_JianSuo->clear();
    runWithProgress(t, QStringLiteral("正在下载医保字典"), [&](TYiBaoMuLuXiaZai &x) { x.XiaZaiZiDian(bAll); });
    try {
        // A dictionary run does not call onVersion, so the time box is filled here. It changes
        // only if every type was fetched, because the registry is updated only then.
        showTime(t);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// Asks for one entry, stores it, reloads the list and then selects the new row, so the user sees
// what was saved.
void TYiBaoMuLuXiaZaiFrm::Button_1901_DanGeLurRuClick()
{
    TzqkParam p;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("录入单个字典值,形如:psn_type|11|在职"), p)
        != TzqkFunPack::mrOk)
        return;
    const QString input = p.val1.asString();
    // Both the format error and the result message have been shown by then, so a failure just ends
    // here.
    if (!TYiBaoMuLuXiaZai::LuRuDanGeZiDian(m_pUSD, input))
        return;
    Tab &t = tab(QStringLiteral("1901"));
    // Without this an old search could filter out the new row, and there would be nothing to
    // select.
    t.Edit_JianSuo->clear();
    try {
        openList(t);
        showCount(t);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    // The stored entry passed the three-part check, so parts[0] and parts[1] exist.
    const QStringList parts = input.trimmed().split(u'|');
    const fb::DataSet &ds = t.model->dataSet();
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Case is ignored because the type was stored in upper case: a typed psn_type has to find
        // PSN_TYPE.
        if (ds.value(r, QStringLiteral("F_TYPE")).toString().compare(parts[0].trimmed(), Qt::CaseInsensitive) == 0
            && ds.value(r, QStringLiteral("F_VALUE")).toString().compare(parts[1].trimmed(), Qt::CaseInsensitive) == 0) {
            // r counts rows of the data set, while the grid shows the filter's rows, so the index
            // is mapped before selecting and scrolling.
            const QModelIndex i = t.proxy->mapFromSource(t.model->index(r, 0));
            t.StringGrid->selectRow(i.row());
            t.StringGrid->scrollTo(i);
            break;
        }
    }
}

void TYiBaoMuLuXiaZaiFrm::Button_1901_DaoChuTextClick()
{
    // With no visible rows there is nothing to export, so no file name is asked for.
    if (tab(QStringLiteral("1901")).proxy->rowCount() == 0)
        return;
    // Uses the server's date in the proposed name; on 9 March 2024 it would be 医保字典表20240309.txt
    // in the documents folder.
    const QDate today = TRiQiFanWei::serverToday();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(docs).filePath(QStringLiteral("医保字典表")
                                                 + today.toString(QStringLiteral("yyyyMMdd"))
                                                 + QStringLiteral(".txt"));
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("输入要导出字典的Txt文件名"), proposed,
                                                        QStringLiteral("码表文件 (*.txt *.TXT)"));
    if (!chosen.isEmpty())
        DaoChuZiDian(chosen);
}

// Exports what the grid holds: rows hidden by the search are left out, and the rest keep the order
// of the filter model. The empty check is repeated because this method can be called with a path
// directly, without the button's check.
bool TYiBaoMuLuXiaZaiFrm::DaoChuZiDian(const QString &chosen)
{
    Tab &t = tab(QStringLiteral("1901"));
    if (t.proxy->rowCount() == 0)
        return false;
    const QString path = TYiBaoMuLuXiaZai::DaoChuWenJianMing(chosen);
    const fb::DataSet &ds = t.model->dataSet();
    QList<QStringList> rows;
    for (int r = 0; r < t.proxy->rowCount(); ++r) {
        // Turns the visible row number into the row of the data set. With a search active the two
        // differ, and reading by r would export other entries.
        const int s = t.proxy->mapToSource(t.proxy->index(r, 0)).row();
        // The order type, value, label matches what the single entry expects; the validity flag
        // follows as a fourth field.
        rows << QStringList{ds.value(s, QStringLiteral("F_TYPE")).toString(), ds.value(s, QStringLiteral("F_VALUE")).toString(),
                            ds.value(s, QStringLiteral("F_LABEL")).toString(),
                            ds.value(s, QStringLiteral("F_VALI_FLAG")).toString()};
    }
    QString error;
    if (!TYiBaoMuLuXiaZai::DaoChuZiDian(path, rows, error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("导出字典失败: %1\r\n%2").arg(path, error));
        return false;
    }
    if (t.proxy->rowCount() > 0)
        t.StringGrid->selectRow(0);
    // the name always ends in .txt, so the desktop opens it as text and never runs it
    TzqkFunPack::Desktop_ShellExecute(QStringLiteral("open"), path, QString(), QFileInfo(path).absolutePath());
    return true;
}
