/*
 * Shows the upload logs' reports and withdrawals for a date range, optionally for one item, in a
 * grid that can be exported. The constructor loads the configuration and the dictionary, builds
 * the condition bar and the grid, and runs no query. A click on the query button fetches the rows
 * through LiShiHenJi, replaces the sub-type codes by their labels in the fetched set, and hands
 * the set to the grid's model. The labels depend on the dictionary loaded at the start.
 */
#include "UYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm.h"

#include "UYiBaoJinXiaoCunChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UPinMuGuoLv.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Field names must match the column names of the history statement. CAOZUOYUANSN is fetched but
// has no entry here.
const QVector<QPair<QString, QString>> kColumns = {
    {"YIBAOLEIXING", "医保类型"},       {"YIBAOLEIXING_2", "子类型"},
    {"CHUANSHUSHIJIAN", "传输时间"},    {"MLSN", "目录ID"},
    {"FIXMEDINS_HILIST_NAME", "名称"},  {"SL", "数量"},
    {"DW", "单位"},                     {"GG", "规格"},
    {"JX", "剂型"},                     {"SCDWDZ", "生产单位地址"},
    {"CAOZUOYUANMINGCHENG", "操作员"},  {"MED_LIST_CODG", "医疗目录编码"},
    {"FIXMEDINS_BCHNO", "传输批次流水号"}, {"MSGID", "传输msgid"}};
} // namespace

TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm::TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm(QWidget *Owner,
                                                                                       TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("本机构-进销存数据医保传输历史痕迹查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A failure is reported but does not stop the constructor, so the window still opens and can
    // be queried.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    auto *root = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("查询组合条件"), this);
    auto *bar = new QHBoxLayout(box);
    // Makes a labelled date field, preset to today, and appends it to the bar, so the order of the
    // calls is the order on screen.
    auto dateEdit = [&](const QString &label) {
        auto *e = new QDateEdit(QDate::currentDate(), box);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        bar->addWidget(new QLabel(label, box));
        bar->addWidget(e);
        return e;
    };
    DateEdit_Dt1 = dateEdit(QStringLiteral("传输起始日期"));
    DateEdit_Dt2 = dateEdit(QStringLiteral("传输截至日期"));
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    bar->addWidget(new QLabel(QStringLiteral("指定传输品目"), box));
    Edit_3ML = new TPinMuGuoLv(box, &m_pUSD, true);
    Edit_3ML->setMinimumWidth(260);
    bar->addWidget(Edit_3ML);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), box);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addWidget(box);
    root->addWidget(new QLabel(QStringLiteral("进销存数据医保传输历史痕迹:"), this));
    FDQuery_LiShiHenJi.build(this, root);
    FDQuery_LiShiHenJi.view->setObjectName(QStringLiteral("Grid_LiShiHenJi"));
    // Created after build() because it takes the grid's view, and added to the bar only below, so
    // it lands to the right of the stretch.
    CornerButton_ExportToXls = CreateDaoChuExcelButton(box, &m_pUSD, FDQuery_LiShiHenJi.view);
    Button_Exit = new QPushButton(QStringLiteral("退出"), box);
    bar->addWidget(CornerButton_ExportToXls);
    bar->addWidget(Button_Exit);
    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm::Button_ChaXunClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    DateEdit_Dt1->setFocus();
    resize(1250, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm::~TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm()
{
    // Counterpart of the message at the end of the constructor; being in the destructor, it goes
    // out however the window comes to be destroyed.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm::Button_ChaXunClick()
{
    fb::DataSet ds;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ds = TYiBaoJinXiaoCunChaXun::LiShiHenJi(*MyDataModule(), DateEdit_Dt1->date(), DateEdit_Dt2->date(),
                                                Edit_3ML->MLSN());
    } catch (const std::exception &e) {
        // Restored before the message box, or the wait cursor would stay over it. Returning here
        // leaves the rows of the previous query in the grid.
        QApplication::restoreOverrideCursor();
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
    const int col = ds.fieldIndex(QStringLiteral("YIBAOLEIXING_2"));
    // Relabelled in the local set before it reaches the model, so grid and export work from the
    // readable text. The row order is not affected, since the statement does not sort by this
    // column.
    for (int r = 0; r < ds.rowCount(); ++r)
        ds.setValue(r, col, TYiBaoJinXiaoCunChaXun::ZiLeiXingWenBen(ds.value(r, col).toString()));
    FDQuery_LiShiHenJi.model->setDataSet(std::move(ds));
    FDQuery_LiShiHenJi.model->setDateTimeFormat(QStringLiteral("CHUANSHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    FDQuery_LiShiHenJi.model->setDecimals(QStringLiteral("SL"), 2);
    FDQuery_LiShiHenJi.showColumns(kColumns);
}
