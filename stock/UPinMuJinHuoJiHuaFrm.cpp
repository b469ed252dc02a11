/*
 * Builds a suggested purchase plan from stock levels and recent movements. The constructor sets
 * out two month counts beside the rules they belong to, and a grid for the result. Pressing the
 * button passes the server's time and both counts to TKuCunChaXun::JinHuoJiHua, which does the
 * selection; this window only shows the rows, lets them be filtered and offers them for export.
 */
#include "UPinMuJinHuoJiHuaFrm.h"

#include "UKuCunChaXun.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Pairs of field name and heading for showColumns; the first part must match a field of the plan's
// data set.
const QVector<QPair<QString, QString>> kColumns = {
    {"YPSFJY", "基药"},          {"LB_3MDLB", "大类别"},        {"MLSN", "目录ID"},       {"MC", "品目名称"},
    {"GG", "规格"},              {"JX", "剂型"},                {"DW", "单位"},           {"SCDWDZ", "生产单位地址"},
    {"SHENGYUSHULIANG", "当前库存量"}, {"DJ_SJ", "当前售价"},   {"JJ_MAX", "最高进价"},   {"JJ_MIN", "最低进价"},
    {"JJ_AVG", "平均进价"},      {"HeJiJinHuoLiang", "期间进货量"}, {"HeJiChuKuLiang", "期间出库量"}};

// Both month counts share the range 1 to 36, so the query is never asked for zero or negative
// months.
QSpinBox *months(QWidget *parent, int value)
{
    auto *b = new QSpinBox(parent);
    b->setRange(1, 36);
    b->setValue(value);
    return b;
}
} // namespace

TPinMuJinHuoJiHuaFrm::TPinMuJinHuoJiHuaFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("品目进货计划生成"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *rules = new QGridLayout;
    SpinBox_N1 = months(this, 12);
    SpinBox_N2 = months(this, 6);
    rules->addWidget(new QLabel(QStringLiteral("1.最近"), this), 0, 0);
    rules->addWidget(SpinBox_N1, 0, 1);
    rules->addWidget(new QLabel(QStringLiteral("个月内无进销记录的品目，不生成进货计划"), this), 0, 2);
    rules->addWidget(new QLabel(QStringLiteral("2.低于库存最低量报警的品目，生成进货计划(不含已下架品目)"), this), 1, 0, 1, 3);
    rules->addWidget(new QLabel(QStringLiteral("3.参考品目最近"), this), 2, 0);
    rules->addWidget(SpinBox_N2, 2, 1);
    rules->addWidget(new QLabel(QStringLiteral("个月进销情况，生成建议进货计划"), this), 2, 2);
    // The empty fourth column takes the spare width, which keeps the numbers close to the words of
    // their sentence.
    rules->setColumnStretch(3, 1);
    auto *bar = new QHBoxLayout;
    Button_ShengCheng = new QPushButton(QStringLiteral("生成计划"), this);
    bar->addLayout(rules, 1);
    bar->addWidget(Button_ShengCheng);
    root->addLayout(bar);
    root->addWidget(new QLabel(QStringLiteral("参考最近进销数据生成的进货计划建议表:"), this));
    // Built before the filter and the view are used; the export button made below works on this
    // view.
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在表格内筛选"));
    bar->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(exit);
    connect(Button_ShengCheng, &QPushButton::clicked, this, &TPinMuJinHuoJiHuaFrm::Button_ShengChengClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1300, 640);
}

void TPinMuJinHuoJiHuaFrm::Button_ShengChengClick()
{
    TMyDataModule &dm = *MyDataModule();
    // Reading the server's time is inside the try as well. On an error the message is shown and
    // the method ends before the grid is touched, so an earlier plan stays on screen.
    try {
        m_list.model->setDataSet(
            TKuCunChaXun::JinHuoJiHua(dm, dataaccess::serverNow(dm), SpinBox_N1->value(), SpinBox_N2->value()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // The selling price and the highest, lowest and average purchase prices are shown with three
    // decimals.
    for (const char *c : {"DJ_SJ", "JJ_MAX", "JJ_MIN", "JJ_AVG"})
        m_list.model->setDecimals(QLatin1String(c), 3);
    m_list.showColumns(kColumns);
}
