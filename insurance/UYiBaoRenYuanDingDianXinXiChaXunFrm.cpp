/*
 * Lists a person's designated institutions, fetched with transaction 5302 for one business
 * application type. Answers collect in the in-memory table FDMT_RenYuanDingDianXinXI, and xianShi
 * puts that table into the grid after each change. The grid's stock model is replaced during
 * construction by one that shows the insurance type by its label, so this has to happen before the
 * first xianShi.
 */
#include "UYiBaoRenYuanDingDianXinXiChaXunFrm.h"

#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Field name and heading of each grid column; the names are those of the in-memory table, in upper
// case.
const QVector<QPair<QString, QString>> kColumns = {
    {"INSUTYPE", "险种"},         {"FIX_SRT_NO", "定点排序号"}, {"FIXMEDINS_CODE", "定点医药机构编号"},
    {"FIXMEDINS_NAME", "定点医药机构名称"}, {"BEGNDATE", "开始日期"}, {"ENDDATE", "结束日期"},
    {"MEMO", "备注信息"}};
} // namespace

TYiBaoRenYuanDingDianXinXiChaXunFrm::TYiBaoRenYuanDingDianXinXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TYiBaoRenYuanChaXunJiLei(Owner, usd, QStringLiteral("医保端-人员定点信息查询"), Right::InsurancePersonSiteQuery),
      FDMT_RenYuanDingDianXinXI(TYiBaoChaXunBiao::DingDianXinXi())
{
    ComboBox_biz_appy_type = new QComboBox(this);
    ComboBox_biz_appy_type->setMinimumWidth(200);
    Button_ChaXun = new QPushButton(QStringLiteral("3.医保查询"), this);
    Button_ChaXun->setMinimumWidth(130);
    m_anNiu->addWidget(new QLabel(QStringLiteral("2.指定业务申请类型"), this));
    m_anNiu->addWidget(ComboBox_biz_appy_type);
    m_anNiu->addWidget(Button_ChaXun);
    m_anNiu->addStretch();

    auto *result = new QVBoxLayout;
    m_grid.build(this, result);
    // the insurance type is kept as its code and shown by its label
    auto *model = new TYiBaoZiDianLieModel(this);
    model->setZiDianLie(QStringLiteral("INSUTYPE"));
    // The proxy is moved to the new model before the old one is deleted, and m_grid.model is then
    // repointed because xianShi works through it.
    m_grid.proxy->setSourceModel(model);
    delete m_grid.model;
    m_grid.model = model;
    m_grid.view->setObjectName(QStringLiteral("Grid_RenYuanDingDianXinXi"));
    m_root->addLayout(result, 1);
    JieShuBuJu();

    TYiBaoChaXunWenBen::TianChongXiaLa(ComboBox_biz_appy_type, QStringLiteral("biz_appy_type"), false);
    xianShi();
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoRenYuanDingDianXinXiChaXunFrm::Button_ChaXunClick);
    resize(1150, 620);
}

// The base class calls this once the interface is ready, so a failed initialisation leaves the
// earlier rows on screen.
void TYiBaoRenYuanDingDianXinXiChaXunFrm::QingKongBiao()
{
    FDMT_RenYuanDingDianXinXI.clearRows();
    xianShi();
}

void TYiBaoRenYuanDingDianXinXiChaXunFrm::xianShi()
{
    m_grid.model->setDataSet(FDMT_RenYuanDingDianXinXI);
    m_grid.showColumns(kColumns);
    // Selecting a row is skipped for an empty table, as at construction or after a clearing.
    if (m_grid.model->rowCount() > 0)
        m_grid.view->selectRow(0);
}

void TYiBaoRenYuanDingDianXinXiChaXunFrm::Button_ChaXunClick()
{
    // This window does not override KeYiDuKa, so a card can be read without any application type
    // and the lack is reported here.
    if (ComboBox_biz_appy_type->count() == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("没有业务申请类型参数!"));
        return;
    }
    const QString psn_no = RenYuanBianHao(QStringLiteral("请先刷卡鉴权，再进行人员定点信息查询!"));
    if (psn_no.isEmpty())
        return;
    const QString type = ComboBox_biz_appy_type->currentData().toString();
    const QString area = Edit_FenZhongXin->text();
    QList<_Rec5302_Out_item> list;
    const bool ok = ZhiXing(
        [&](const QString &msgid, const QString &inf_time) {
            return m_YiBaoJieKou.JSON_5302_InputMakeString(psn_no, type, msgid, area, inf_time);
        },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return m_YiBaoJieKou.JSON_5302_Output(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用5302 人员定点信息查询返回错误，接口返回的错误信息是:\r\n"));
    if (!ok)
        return;
    // Rows are added, not replaced: 2 institutions from one type and 3 from the next give 5 rows
    // until another card read.
    TYiBaoChaXunBiao::TianJiaDingDianXinXi(FDMT_RenYuanDingDianXinXI, list);
    xianShi();
}
