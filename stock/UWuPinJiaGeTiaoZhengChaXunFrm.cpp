/*
 * Lists price-change lines for a date range, narrowed by either one item or one major category,
 * and prints the document behind a chosen line. The constructor builds the window by hand and
 * keeps the two narrowing filters exclusive. A run loads the whole result, then sets the formats
 * and columns on it; printing reads the document number back from that same data set.
 */
#include "UWuPinJiaGeTiaoZhengChaXunFrm.h"

#include "data/UF3MLBianJi.h"
#include "UKuCunDanJuDaYin.h"
#include "widgets/UPinMuGuoLv.h"
#include "UWuPinShouJiaTiaoZheng.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QVector<QPair<QString, QString>> kColumns = {
    {"TIAOJIADANJUHAO", "调价单据号"}, {"TIAOJIASHIJIAN", "调价时间"}, {"LB_3MDLB", "大类别"}, {"SCDWDZ", "生产单位"},
    {"MLSN", "目录ID"},                {"MC", "名称"},                 {"GG", "规格"},         {"JX", "剂型"},
    {"DW", "单位"},                    {"DJ1", "调价前"},              {"DJ2", "调价后"},      {"CAOZUOYUAN", "操作员"},
    {"BZXX", "项目调价备注"},          {"BEIZHUXINXI", "单据备注"}};
} // namespace

TWuPinJiaGeTiaoZhengChaXunFrm::TWuPinJiaGeTiaoZhengChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("调价查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Both ends start at the server's current date, so the window opens on a range of one day that
    // does not depend on the workstation's clock.
    const QDate today = dataaccess::serverNow(*MyDataModule()).date();
    DateEdit_1 = new QDateEdit(today, this);
    DateEdit_2 = new QDateEdit(today, this);
    for (QDateEdit *d : {DateEdit_1, DateEdit_2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_1, DateEdit_2);
    ComboBox_DaLeiBie = new QComboBox(this);
    ComboBox_DaLeiBie->addItem(QStringLiteral("(全部)"));
    ComboBox_DaLeiBie->addItems(TF3MLBianJi::DaLeiBie());
    PinMu = new TPinMuGuoLv(this, &m_pUSD, false);
    PinMu->setMinimumWidth(220);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(new QLabel(QStringLiteral("调价起始日期"), this));
    bar->addWidget(DateEdit_1);
    bar->addWidget(new QLabel(QStringLiteral("调价截至日期"), this));
    bar->addWidget(DateEdit_2);
    bar->addWidget(new QLabel(QStringLiteral("大类别"), this));
    bar->addWidget(ComboBox_DaLeiBie);
    bar->addWidget(new QLabel(QStringLiteral("指定调价品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(Button_ChaXun);
    root->addLayout(bar);
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    // The export button needs m_list.view, so it can be created only after m_list.build, although
    // it sits in the bar above the list.
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);

    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("打印当前调价单"), this, &TWuPinJiaGeTiaoZhengChaXunFrm::DaYinDangQian);
        // The document kind given here must be the same text that DaYinDangQian passes, otherwise
        // the operator would design a template for another kind than the one printed.
        menu.addAction(QStringLiteral("设计我的调价单打印格式模板"), this,
                       [this] { KuCunDanJuDaYin::SheJi(this, &m_pUSD, QStringLiteral("药材调价单")); });
        // Unlike popup, exec returns only after the menu is closed, so the menu can live on the
        // stack of this handler.
        menu.exec(m_list.view->viewport()->mapToGlobal(pos));
    });
    // an item and a category exclude each other
    connect(ComboBox_DaLeiBie, &QComboBox::activated, this, [this] { PinMu->QuanBu(); });
    // Setting the index in code does not emit activated, so this does not bounce back through the
    // handler above and clear the item again.
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] { ComboBox_DaLeiBie->setCurrentIndex(0); });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TWuPinJiaGeTiaoZhengChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1300, 640);
}

void TWuPinJiaGeTiaoZhengChaXunFrm::Button_ChaXunClick()
{
    // The first entry, "(全部)", becomes an empty category.
    const QString lb = ComboBox_DaLeiBie->currentIndex() > 0 ? ComboBox_DaLeiBie->currentText() : QString();
    m_list.model->setDataSet(
        TWuPinShouJiaTiaoZheng::ChaXun(*MyDataModule(), DateEdit_1->date(), DateEdit_2->date(), PinMu->MLSN(), lb));
    m_list.model->setDateTimeFormat(QStringLiteral("TIAOJIASHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // Prices before and after the change are shown with three decimals, so a change of 0.005
    // remains visible; with two it could disappear in rounding.
    m_list.model->setDecimals(QStringLiteral("DJ1"), 3);
    m_list.model->setDecimals(QStringLiteral("DJ2"), 3);
    m_list.showColumns(kColumns);
}

void TWuPinJiaGeTiaoZhengChaXunFrm::DaYinDangQian()
{
    // The context menu offers printing even over an empty list, so the missing row is caught here.
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // Several lines can share one document number; whichever of them is current, the whole
    // document is printed.
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, QStringLiteral("药材调价单"),
                           m_list.model->dataSet().value(row, QStringLiteral("TIAOJIADANJUHAO")).toLongLong());
}
