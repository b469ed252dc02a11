/*
 * Shows the recorded drug maintenance lines between two dates, for one drug or for all, and lets
 * the operator reprint a document or withdraw a single line. The constructor builds the window;
 * Button_ChaXunClick reads the dates and the drug filter and hands the result to m_list.model. The
 * menu actions take their keys from the current row of that result, so they do nothing while no
 * row is current. Withdrawing a line runs the query again, so the table follows the database.
 */
#include "UYaoPinYangHuDengJiChaXunFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "widgets/UPinMuGuoLv.h"
#include "UYaoPinYangHuDengJi.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Field and heading pairs in the order the table shows them. MINGXIJILUHAO is not among them, yet
// the withdrawal reads it from the data set, so the query has to keep returning it.
const QVector<QPair<QString, QString>> kColumns = {
    {"YANGHUDANJUHAO", "养护单据号"}, {"YANGHUSHIJIAN", "养护时间"}, {"SCDWDZ", "生产单位"}, {"MLSN", "目录ID"},
    {"MC", "名称"},                   {"GG", "规格"},                 {"JX", "剂型"},         {"DW", "单位"},
    {"CUNFANGWEIZHI", "存放位置"},    {"WAIGUAN", "外观"},            {"BAOZHUANG", "包装"},  {"CHUCUNQINGKUANG", "储存情况"},
    {"WENDU", "温度"},                {"SHIDU", "湿度"},              {"YANGHUJIELUN", "养护结论"},
    {"CAOZUOYUANMINGCHENG", "操作员"}};
// The register window prints under the same text, so change both together or a reprint will no
// longer ask for the same kind of form.
const QString kDaYinLeiBie = QStringLiteral("药品养护登记表");
} // namespace

// Builds the window without running a query: the table stays empty until the button is pressed.
// usd is kept by reference, so it must outlive the window, which deletes itself on closing.
TYaoPinYangHuDengJiChaXunFrm::TYaoPinYangHuDengJiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("药品养护查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    QDate today = QDate::currentDate();
    try {
        today = MyDataModule()->DBExecProc_GetDBServerDateTime().date();
    } catch (const std::exception &) {
        // no server time: the workstation's date, visible and editable in the fields
    }
    DateEdit_1 = new QDateEdit(today, this);
    DateEdit_2 = new QDateEdit(today, this);
    for (QDateEdit *d : {DateEdit_1, DateEdit_2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_1, DateEdit_2);
    PinMu = new TPinMuGuoLv(this, &m_pUSD, false);
    PinMu->setMinimumWidth(200);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    Button_GuanHu = new QPushButton(QStringLiteral("养护单管护"), this);
    bar->addWidget(new QLabel(QStringLiteral("养护起始日期"), this));
    bar->addWidget(DateEdit_1);
    bar->addWidget(new QLabel(QStringLiteral("养护截至日期"), this));
    bar->addWidget(DateEdit_2);
    bar->addWidget(new QLabel(QStringLiteral("指定药品"), this));
    bar->addWidget(PinMu);
    bar->addWidget(Button_ChaXun);
    root->addLayout(bar);
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    bar->addWidget(Button_GuanHu);
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);

    // only drugs are inspected
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] {
        // lb stays empty when the lookup throws, so a failed lookup ends like an item that is not
        // a drug: the message appears and the filter is reset.
        QString lb;
        try {
            lb = MyDataModule()
                     ->DBExecProc_LookupSingleton(QStringLiteral("SELECT LB_3MDLB FROM G_3MMX WHERE MLSN = :MLSN"),
                                                  QStringLiteral("VARCHAR"), {{"MLSN", PinMu->MLSN()}})
                     .asString()
                     .trimmed();
        } catch (const std::exception &) {
        }
        if (lb != QStringLiteral("草药") && lb != QStringLiteral("西药") && lb != QStringLiteral("成药")) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("只能选择药品查询!"));
            PinMu->QuanBu();
        }
    });
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showMenu(m_list.view->viewport()->mapToGlobal(pos)); });
    connect(Button_GuanHu, &QPushButton::clicked, this,
            [this] { showMenu(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_GuanHu)); });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYaoPinYangHuDengJiChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1300, 640);
}

// Serves both the right click on the table and the button, so the two offer the same actions. The
// position must be in screen coordinates, which is why the table's handler maps it from the
// viewport first.
void TYaoPinYangHuDengJiChaXunFrm::showMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("重打养护登记表"), this, &TYaoPinYangHuDengJiChaXunFrm::MenuItem_ChongDaDanJuClick);
    menu.addAction(QStringLiteral("设计养护登记表打印样式模板"), this,
                   [this] { KuCunDanJuDaYin::SheJi(this, &m_pUSD, kDaYinLeiBie); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("单个撤销养护数据"), this,
                   &TYaoPinYangHuDengJiChaXunFrm::MenuItem_DanGeCheXiaoYangHuShuJuClick);
    menu.exec(globalPos);
}

// Also called after a withdrawal, so it has to work from the filter fields alone. If the query
// throws, the model is not touched and the earlier result stays on screen.
void TYaoPinYangHuDengJiChaXunFrm::Button_ChaXunClick()
{
    try {
        m_list.model->setDataSet(
            TYaoPinYangHuDan::ChaXun(*MyDataModule(), DateEdit_1->date(), DateEdit_2->date(), PinMu->MLSN()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // The maintenance time is shown as a date only, and both room readings with one decimal, so
    // 21.5 appears as 21.5 and 21 as 21.0.
    m_list.model->setDateTimeFormat(QStringLiteral("YANGHUSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    m_list.model->setDecimals(QStringLiteral("WENDU"), 1);
    m_list.model->setDecimals(QStringLiteral("SHIDU"), 1);
    m_list.showColumns(kColumns);
}

// Reprints the whole document the current line belongs to, not just that line, because only
// YANGHUDANJUHAO is passed on.
void TYaoPinYangHuDengJiChaXunFrm::MenuItem_ChongDaDanJuClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, kDaYinLeiBie,
                           m_list.model->dataSet().value(row, QStringLiteral("YANGHUDANJUHAO")).toLongLong());
}

void TYaoPinYangHuDengJiChaXunFrm::MenuItem_DanGeCheXiaoYangHuShuJuClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // The row is used directly as an index into the data set, so currentRow() must mean the data
    // set's row and not the position in the filtered view.
    const fb::DataSet &ds = m_list.model->dataSet();
    const QString when = ds.value(row, QStringLiteral("YANGHUSHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // All three values go into one arg() call, which fills the places in a single pass. A drug
    // name that itself contains something like %2 is therefore shown as it is and not replaced.
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销这条养护记录吗?\r\n\r\n养护时间:%1\r\n药品名称:%2\r\n养护结论:%3")
                .arg(when, ds.value(row, QStringLiteral("MC")).toString().trimmed(),
                     ds.value(row, QStringLiteral("YANGHUJIELUN")).toString().trimmed())) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    // Document number and line number go together to name the record. On failure the table is left
    // as it was.
    if (!dm.YaoPinYangHu_ShanChuMingXi(m_pUSD, ds.value(row, QStringLiteral("YANGHUDANJUHAO")).toLongLong(),
                                       ds.value(row, QStringLiteral("MINGXIJILUHAO")).toLongLong()))
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage()); // the right missing, or the database's reason
    // Reads the period again so the withdrawn line disappears. This replaces the model's data, so
    // ds must not be read after this call.
    Button_ChaXunClick();
}
