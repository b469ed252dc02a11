/*
 * Shows the stock lines waiting to be reported or withdrawn, with two notes explaining both kinds,
 * in a grid that can be exported. The constructor builds the window without querying. Each click
 * on the refresh button reloads the configuration, takes the reporting start from it, and replaces
 * the grid's rows with the result of DaiChuanShu.
 */
#include "UYiBaoJinXiaoCunDaiChuanShuChaXunFrm.h"

#include "UYiBaoJinXiaoCunChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Field names must match the aliases and columns of the waiting list statement; the order is the
// one passed to showColumns.
const QVector<QPair<QString, QString>> kColumns = {
    {"CHUANSHULEIXING", "传输类型"}, {"YEWULEIXING", "业务类型"}, {"YEWUDANJUHAO", "业务单据号"},
    {"YEWUSHIJIAN", "业务时间"},     {"MLSN", "目录ID"},          {"MC", "名称"},
    {"GG", "规格"},                  {"SL", "数量"},              {"DW", "单位"},
    {"JX", "剂型"},                  {"SCDWDZ", "生产单位地址"}};
} // namespace

TYiBaoJinXiaoCunDaiChuanShuChaXunFrm::TYiBaoJinXiaoCunDaiChuanShuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("本机构-等待传输的进销存数据查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An error here is shown and the window is built all the same; the refresh button loads the
    // configuration again.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    auto *root = new QVBoxLayout(this);
    for (const QString &t :
         {QStringLiteral("待上传的数据,新对照赋码投入使用的药品需要上传医保，新产生的入库、盘点、调拨、划价销售、退货等还未上传医保的，需要上传医保。"),
          QStringLiteral("待撤回的数据,是指进销存业务数据已经成功上传医保，但本地因各种原因订正了数据或撤销了入库单、出库单等，此时已上传医保的数据同本地不再一致，需要撤回后重新上传。建议按医保要求传输，待本地数据准确后定时传输，减少数据撤回，减少引起医保监管关注。")}) {
        auto *l = new QLabel(t, this);
        l->setWordWrap(true);
        root->addWidget(l);
    }
    // Put into the layout before the grid so that it sits above it, but given its buttons later:
    // the export button needs the view that build() creates.
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("等待传输的进销存数据:"), this));
    bar->addStretch();
    root->addLayout(bar);
    FDQuery_DaiChuanShu.build(this, root);
    FDQuery_DaiChuanShu.view->setObjectName(QStringLiteral("Grid_DaiChuanShu"));
    Button_ShuaXinShuJu = new QPushButton(QStringLiteral("刷新数据"), this);
    Button_DaoChu = CreateDaoChuExcelButton(this, &m_pUSD, FDQuery_DaiChuanShu.view);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(Button_ShuaXinShuJu);
    bar->addWidget(Button_DaoChu);
    bar->addWidget(Button_Exit);
    connect(Button_ShuaXinShuJu, &QPushButton::clicked, this,
            &TYiBaoJinXiaoCunDaiChuanShuChaXunFrm::Button_ShuaXinShuJuClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    Button_ShuaXinShuJu->setDefault(true);
    Button_ShuaXinShuJu->setFocus();
    resize(1200, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJinXiaoCunDaiChuanShuChaXunFrm::~TYiBaoJinXiaoCunDaiChuanShuChaXunFrm()
{
    // Pairs with the opening message sent as the constructor's last step.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJinXiaoCunDaiChuanShuChaXunFrm::Button_ShuaXinShuJuClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi(); // the start may have been set meanwhile
        // The query runs to its end before setDataSet is called, so if it throws the previous rows
        // stay in the grid.
        FDQuery_DaiChuanShu.model->setDataSet(
            TYiBaoJinXiaoCunChaXun::DaiChuanShu(*MyDataModule(), TYiBaoJiXianBan::PeiZhi().YBJK_KUCUN_QISHIRIQI));
    } catch (const std::exception &e) {
        // The cursor is restored on both ways out, here before the message box; a missed restore
        // would leave the whole application with the wait cursor.
        QApplication::restoreOverrideCursor();
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
    FDQuery_DaiChuanShu.model->setDateTimeFormat(QStringLiteral("YEWUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    FDQuery_DaiChuanShu.showColumns(kColumns);
}
