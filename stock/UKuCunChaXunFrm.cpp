/*
 * Shows current stock in two tabs that share one set of filters. The constructor builds the bar
 * and both grids and wires the buttons; Button_ChaXunClick then gathers the filters into a GuoLv,
 * runs the TKuCunChaXun read for the tab in front, and fills that tab's grid and totals label.
 * Changing a filter or the tab does not query by itself, so each tab keeps its last result until
 * the button is pressed again. The supplier is held as an id in m_gongHuoShang, with its name
 * shown in a read-only box.
 */
#include "UKuCunChaXunFrm.h"
#include "core/UGloMessage.h"

#include "UKuCunChaXun.h"
#include "widgets/UPinMuGuoLv.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;

// Pairs of data set field and heading, in display order. The field names must match those selected
// by ZongLiang; the purchase value and average are added only when jinjia is set.
Columns zongLiangColumns(bool jinjia)
{
    Columns c{{"LB_3MDLB", "大类别"},   {"SCDWDZ", "生产单位"},   {"MLSN", "目录ID"},
              {"MC", "名称"},           {"GG", "规格"},           {"JX", "剂型"},
              {"SHENGYUSHULIANG", "库存量"}, {"DW", "单位"},      {"DJ_SJ", "当前售价"},
              {"SHENGYUSHOUJIAJINE", "库存售价余额"}, {"PINGJUNSHOUJIA", "平均售价"}};
    if (jinjia)
        c += Columns{{"SHENGYUJINJIAJINE", "库存进价余额"}, {"PINGJUNJINJIA", "平均进价"}};
    return c;
}

// As above for the fields of MingXi. The list is put together in pieces so that the purchase
// price, when allowed, stands right before the sale price.
Columns mingXiColumns(bool jinjia)
{
    Columns c{{"RUKUDANJUHAO", "入库单号"}, {"RUKUSHIJIAN", "入库时间"}, {"RUKUDANLEIXING", "入库类型"},
              {"LB_3MDLB", "大类别"},       {"SCDWDZ", "生产单位"},      {"MLSN", "目录ID"},
              {"MC", "名称"},               {"GG", "规格"},              {"JX", "剂型"},
              {"SHENGYUSHULIANG", "库存量"}, {"DW", "单位"}};
    if (jinjia)
        c += Columns{{"JJ", "进价"}};
    c += Columns{{"SJ", "售价"},          {"CHANPINPIHAO", "批号"},   {"SHENGCHANRIQI", "生产日期"},
                 {"YOUXIAORIQI", "有效日期"}, {"YBJKBM", "医保目录编码"}, {"RUKUYUAN", "入库员"},
                 {"GONGHUOSHANG", "供货商"}};
    return c;
}
} // namespace

TKuCunChaXunFrm::TKuCunChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("当前库存查询"));
    // Closing deletes the window, so it has to be created with new and not used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(200);
    ComboBox_DaLeiBie = new QComboBox(this);
    ComboBox_DaLeiBie->addItems({QStringLiteral("(全部)"), QStringLiteral("西药"), QStringLiteral("草药"),
                                 QStringLiteral("成药"), QStringLiteral("卫材")});
    Edit_GongHuoShang = new QLineEdit(QStringLiteral("(全部)"), this);
    Edit_GongHuoShang->setReadOnly(true);
    auto *chooseSupplier = new QPushButton(QStringLiteral("选择"), this);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(new QLabel(QStringLiteral("指定品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(new QLabel(QStringLiteral("大类别"), this));
    bar->addWidget(ComboBox_DaLeiBie);
    bar->addWidget(new QLabel(QStringLiteral("供货商"), this));
    bar->addWidget(Edit_GongHuoShang);
    bar->addWidget(chooseSupplier);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    root->addLayout(bar);

    Tabs = new QTabWidget(this);
    // Titles, grids and Label_HeJi share one index, and Button_ChaXunClick takes tab 0 as the
    // per-item list: reorder them together.
    const char *titles[2] = {"库存总量查询", "库存明细查询"};
    TFilteredGrid *grids[2] = {&m_zongliang, &m_mingxi};
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(Tabs);
        auto *v = new QVBoxLayout(page);
        // build comes first, since the filter box and the view used below are reached through the
        // grid it sets up.
        grids[i]->build(page, v);
        grids[i]->filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
        auto *bottom = new QHBoxLayout;
        Label_HeJi[i] = new QLabel(page);
        bottom->addWidget(Label_HeJi[i], 1);
        bottom->addWidget(CreateDaoChuExcelButton(page, &m_pUSD, grids[i]->view));
        v->addLayout(bottom);
        Tabs->addTab(page, QString::fromUtf8(titles[i]));
    }
    root->addWidget(Tabs, 1);

    // Item and category replace each other: choosing a category resets the item, and picking an
    // item puts the category back to "(全部)". The signal is activated, which Qt emits for a user's
    // choice only, so the setCurrentIndex(0) below does not come back here and undo the item just
    // picked.
    connect(ComboBox_DaLeiBie, &QComboBox::activated, this, [this] { PinMu->QuanBu(); });
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] { ComboBox_DaLeiBie->setCurrentIndex(0); });
    connect(chooseSupplier, &QPushButton::clicked, this, &TKuCunChaXunFrm::XuanGongHuoShang);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TKuCunChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1320, 660);
    // Sent once the window is built and sized; the destructor sends the matching message.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TKuCunChaXunFrm::~TKuCunChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// On result 1 the picker hands back the id in val1 and the name in val2. Any other result returns
// to all suppliers, even if one was chosen before. The grids do not change until the next query.
void TKuCunChaXunFrm::XuanGongHuoShang()
{
    TzqkParam ps;
    if (TMyDataModule::ShowGongHuoShangXuanZeFrm(&m_pUSD, ps) == 1) {
        m_gongHuoShang = ps.val1.asInt64();
        Edit_GongHuoShang->setText(ps.val2.asString().trimmed());
    } else {
        m_gongHuoShang = -1;
        Edit_GongHuoShang->setText(QStringLiteral("(全部)"));
    }
}

void TKuCunChaXunFrm::Button_ChaXunClick()
{
    TKuCunChaXun::GuoLv f;
    f.mlsn = PinMu->MLSN();
    // Index 0 is "(全部)" and becomes an empty string, which the reads take as no category filter.
    f.daLeiBie = ComboBox_DaLeiBie->currentIndex() > 0 ? ComboBox_DaLeiBie->currentText() : QString();
    f.gongHuoShang = m_gongHuoShang;
    // Read again on each query and used for both the columns and the totals text, so the two
    // agree.
    const bool jinjia = m_pUSD.HasRight(Right::StockShowPurchasePrice);
    TMyDataModule &dm = *MyDataModule();
    if (Tabs->currentIndex() == 0) {
        const fb::DataSet ds = TKuCunChaXun::ZongLiang(dm, f);
        m_zongliang.model->setDataSet(ds);
        for (const char *c : {"DJ_SJ", "PINGJUNSHOUJIA", "PINGJUNJINJIA"})
            m_zongliang.model->setDecimals(QLatin1String(c), 3);
        for (const char *c : {"SHENGYUSHOUJIAJINE", "SHENGYUJINJIAJINE"})
            m_zongliang.model->setDecimals(QLatin1String(c), 2);
        m_zongliang.showColumns(zongLiangColumns(jinjia));
        // Totals come from the query's rows, not from the grid, so text typed in the filter box
        // does not change them.
        const Decimal sj = TKuCunChaXun::HeJi(ds, QStringLiteral("SHENGYUSHOUJIAJINE"));
        const Decimal jj = TKuCunChaXun::HeJi(ds, QStringLiteral("SHENGYUJINJIAJINE"));
        // The count takes %1 first; the two-argument arg then fills %2 and %3 in a single pass.
        Label_HeJi[0]->setText(jinjia ? QStringLiteral("库存共 %1 个品目，合计售价余额 %2元 进价余额 %3元")
                                            .arg(ds.rowCount())
                                            .arg(moneyText(sj), moneyText(jj))
                                      : QStringLiteral("库存共 %1 个品目，合计售价余额 %2元")
                                            .arg(ds.rowCount())
                                            .arg(moneyText(sj)));
        return;
    }
    const fb::DataSet ds = TKuCunChaXun::MingXi(dm, f);
    m_mingxi.model->setDataSet(ds);
    // The receipt time is cut to its day for display.
    m_mingxi.model->setDateTimeFormat(QStringLiteral("RUKUSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    for (const char *c : {"JJ", "SJ"})
        m_mingxi.model->setDecimals(QLatin1String(c), 3);
    m_mingxi.showColumns(mingXiColumns(jinjia));
    // The batch read returns no value column, so price times remaining quantity is worked out here
    // for each row.
    const Decimal sj = TKuCunChaXun::HeJi(ds, QStringLiteral("SJ"), QStringLiteral("SHENGYUSHULIANG"));
    const Decimal jj = TKuCunChaXun::HeJi(ds, QStringLiteral("JJ"), QStringLiteral("SHENGYUSHULIANG"));
    Label_HeJi[1]->setText(jinjia ? QStringLiteral("库存共 %1 个批次，合计售价余额 %2元 进价余额 %3元")
                                        .arg(ds.rowCount())
                                        .arg(moneyText(sj), moneyText(jj))
                                  : QStringLiteral("库存共 %1 个批次，合计售价余额 %2元")
                                        .arg(ds.rowCount())
                                        .arg(moneyText(sj)));
}
