/*
 * Shows the stock batches whose expiry date is near or past. The constructor lays out a day count,
 * an item choice and a grid, but reads no batches; that waits for the button. Each press passes
 * the server's date, the day count and the chosen item to TKuCunChaXun::DaoQi and puts the result
 * into m_list, the grid that the filter and the export button also work on.
 */
#include "UKuCunYouXiaoQiDaoQiTiXingFrm.h"
#include "core/UGloMessage.h"

#include "UKuCunChaXun.h"
#include "widgets/UPinMuGuoLv.h"
#include "core/UGlobalDefine.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QVector<QPair<QString, QString>> kColumns = {
    {"RUKUSHIJIAN", "入库时间"}, {"LB_3MDLB", "大类"},   {"SCDWDZ", "生产单位"},   {"MLSN", "目录ID"},
    {"MC", "名称"},              {"GG", "规格"},         {"SHENGYUSHULIANG", "库存量"}, {"DW", "单位"},
    {"DAOQITIANSHU", "到期天数"}, {"YOUXIAORIQI", "有效日期"}, {"CHANPINPIHAO", "批号"},
    {"SHENGCHANRIQI", "生产日期"}, {"GONGHUOSHANG", "供货商"}, {"JX", "剂型"}};
} // namespace

// usd is kept by reference and its address goes to child widgets, so it must outlive this window,
// which deletes itself when closed.
TKuCunYouXiaoQiDaoQiTiXingFrm::TKuCunYouXiaoQiDaoQiTiXingFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("库存有效期到期提醒"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    SpinBox_TianShu = new QSpinBox(this);
    SpinBox_TianShu->setRange(1, 365);
    SpinBox_TianShu->setValue(30);
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(200);
    Button_TiXing = new QPushButton(QStringLiteral("显示提醒"), this);
    bar->addWidget(new QLabel(QStringLiteral("提醒近"), this));
    bar->addWidget(SpinBox_TianShu);
    bar->addWidget(new QLabel(QStringLiteral("天内即将到期的品目"), this));
    bar->addWidget(new QLabel(QStringLiteral("提醒指定品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(Button_TiXing);
    root->addLayout(bar);
    root->addWidget(new QLabel(QStringLiteral("库存品目有效期到期及过期提醒"), this));
    // The grid is built before its filter and view are used below. bar already sits above it in
    // root, so the buttons added to bar later still land in the top row.
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    connect(Button_TiXing, &QPushButton::clicked, this, &TKuCunYouXiaoQiDaoQiTiXingFrm::Button_TiXingClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1280, 640);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TKuCunYouXiaoQiDaoQiTiXingFrm::~TKuCunYouXiaoQiDaoQiTiXingFrm()
{
    // Pairs with the opening message sent at the end of the constructor.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TKuCunYouXiaoQiDaoQiTiXingFrm::Button_TiXingClick()
{
    TMyDataModule &dm = *MyDataModule();
    // The day is taken from the server, so a wrong clock on the workstation does not shift which
    // batches count as due.
    const QDate today = dataaccess::serverNow(dm).date();
    m_list.model->setDataSet(TKuCunChaXun::DaoQi(dm, today, SpinBox_TianShu->value(), PinMu->MLSN()));
    m_list.model->setDateTimeFormat(QStringLiteral("RUKUSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    m_list.showColumns(kColumns);
}
