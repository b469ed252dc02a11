/*
 * Lists low-stock items on request. The constructor lays out an item filter, a category box and
 * one grid; Button_TiXingClick passes the two filters to TKuCunChaXun::DiLiangTiXing and puts the
 * result into the grid. The list starts empty and does not follow later stock changes until the
 * button is pressed again.
 */
#include "UKuCunDiLiangTiXingFrm.h"

#include "UKuCunChaXun.h"
#include "widgets/UPinMuGuoLv.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QVector<QPair<QString, QString>> kColumns = {
    {"MLSN", "目录ID"}, {"LB_3MDLB", "大类别"},    {"MC", "名称"},             {"JX", "剂型"},
    {"GG", "规格"},     {"DW", "单位"},            {"KCSL", "库存余量"},       {"YPSLBJ", "库存低量提醒"},
    {"SCDWDZ", "厂家产地"}, {"PZWH", "批准文号"}, {"YBLB", "医保类别"},       {"YPSFJY", "是否基药"},
    {"SHIFOUOTC", "是否OTC"}};
} // namespace

TKuCunDiLiangTiXingFrm::TKuCunDiLiangTiXingFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("库存低量提醒"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(200);
    ComboBox_DaLeiBie = new QComboBox(this);
    ComboBox_DaLeiBie->addItems({QStringLiteral("(全部)"), QStringLiteral("西药"), QStringLiteral("草药"),
                                 QStringLiteral("成药"), QStringLiteral("卫材")});
    Button_TiXing = new QPushButton(QStringLiteral("显示提醒"), this);
    bar->addWidget(new QLabel(QStringLiteral("指定品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(new QLabel(QStringLiteral("指定大类别"), this));
    bar->addWidget(ComboBox_DaLeiBie);
    bar->addWidget(Button_TiXing);
    root->addLayout(bar);
    root->addWidget(new QLabel(QStringLiteral("本批库存低量提醒列表:"), this));
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    // The export button needs the grid's view, so it joins the bar only after build, although the
    // bar stands above the grid.
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    // Only one of the two filters is in force at a time. Qt emits activated for a user's choice,
    // not for setCurrentIndex, so the reset after an item pick does not clear that item again.
    connect(ComboBox_DaLeiBie, &QComboBox::activated, this, [this] { PinMu->QuanBu(); });
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] { ComboBox_DaLeiBie->setCurrentIndex(0); });
    connect(Button_TiXing, &QPushButton::clicked, this, &TKuCunDiLiangTiXingFrm::Button_TiXingClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1240, 620);
}

void TKuCunDiLiangTiXingFrm::Button_TiXingClick()
{
    // The first entry, "(全部)", is sent as an empty string, which adds no category clause.
    const QString lb = ComboBox_DaLeiBie->currentIndex() > 0 ? ComboBox_DaLeiBie->currentText() : QString();
    m_list.model->setDataSet(TKuCunChaXun::DiLiangTiXing(*MyDataModule(), PinMu->MLSN(), lb));
    m_list.showColumns(kColumns);
}
