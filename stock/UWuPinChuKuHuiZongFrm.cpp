/*
 * Runs one grouped issue query for the dates and filters in the bar and shows the result as a grid
 * with a totals text. The constructor lets the shared filter bar build the whole window and only
 * adds its own label to the bottom bar it gets back. Each run replaces the data set first;
 * decimals, visible columns, the filter column and the totals are then set from that new data set.
 */
#include "UWuPinChuKuHuiZongFrm.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QVector<QPair<QString, QString>> kHuiZong = {
    {"LB_3MDLB", "大类别"},      {"YPSFJY", "基药"},        {"SCDWDZ", "生产单位"},   {"MLSN", "目录ID"},
    {"MC", "名称"},              {"GG", "规格"},            {"JX", "剂型"},           {"DW", "单位"},
    {"ZONGSHULIANG", "总出库量"}, {"MIN_SJ", "最低售价"},    {"MAX_SJ", "最高售价"},   {"CHUKUHEJIJINE", "出库金额"},
    {"XIAOSHOULIRUN", "预计利润"}, {"YBLB", "医保类别"}};
} // namespace

TWuPinChuKuHuiZongFrm::TWuPinChuKuHuiZongFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("出库汇总统计"));
    setAttribute(Qt::WA_DeleteOnClose);
    QHBoxLayout *bottom = m_guoLv.buildWindow(this, &m_pUSD, QStringLiteral("汇总统计条件"),
                                              QStringLiteral("执行统计"), m_riqi, m_list, Button_TongJi);
    DateEdit_Dt1 = m_riqi.DateEdit1;
    DateEdit_Dt2 = m_riqi.DateEdit2;
    Label_ZongJi = new QLabel(QStringLiteral("总计:"), this);
    // The returned bar begins with a stretch, so index 0 puts the totals at the left edge and
    // leaves export and exit at the right.
    bottom->insertWidget(0, Label_ZongJi);
    connect(Button_TongJi, &QPushButton::clicked, this, &TWuPinChuKuHuiZongFrm::Button_TongJiClick);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinChuKuHuiZongFrm::~TWuPinChuKuHuiZongFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TWuPinChuKuHuiZongFrm::Button_TongJiClick()
{
    m_list.filter->clear();
    try {
        // If the query throws, the model is not touched: the previous result and its totals stay
        // on screen.
        m_list.model->setDataSet(
            TWuPinChuKuChaXun::HuiZong(*MyDataModule(), m_guoLv.guoLv(DateEdit_Dt1->date(), DateEdit_Dt2->date())));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    for (const char *f : {"MIN_SJ", "MAX_SJ", "CHUKUHEJIJINE", "XIAOSHOULIRUN"})
        m_list.model->setDecimals(QLatin1String(f), 2);
    m_list.showColumns(kHuiZong);
    // the local filter looks at the name only
    m_list.proxy->setFilterKeyColumn(m_list.model->dataSet().fieldIndex(QStringLiteral("MC")));
    // Computed once from the whole data set, not from the proxy, so typing in the local filter
    // does not change the totals.
    Label_ZongJi->setText(TWuPinChuKuChaXun::HuiZongHeJi(m_list.model->dataSet()));
}
