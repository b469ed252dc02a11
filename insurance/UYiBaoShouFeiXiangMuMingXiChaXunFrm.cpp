/*
 * Lets the operator pick a period and optional conditions, runs two queries with them, and shows
 * one result per tab, each of which can be exported. The constructor builds the widgets first and
 * then fills the two combo boxes from the gateway configuration and the insurance dictionary. A
 * query reads the fields into one condition record, empties both grids and loads them one after
 * the other through m_query. Both grids swap their stock model for one that shows dictionary
 * labels, and formats and column lists are applied to that replacement. Errors from the database
 * or the gateway end in a message box, so the window stays open.
 */
#include "UYiBaoShouFeiXiangMuMingXiChaXunFrm.h"

#include "UYiBaoZiDianLieModel.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UPinMuGuoLv.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Columns = QVector<QPair<QString, QString>>;

// Pairs of field name and caption for the first tab. The field names must match those the local
// query returns; DJ_K2, XJJE and SHOUFEISHIJIAN are also named in buildUi for their formats, so a
// renamed field has to change in both places.
const Columns kMingXiColumns = {
    {"LB_3MDLB", "大类别"},         {"MLSN", "目录ID"},
    {"MC", "名称"},                 {"GG", "规格"},
    {"SL", "数量"},                 {"DW", "单位"},
    {"JX", "剂型"},                 {"DJ_K2", "单价"},
    {"XJJE", "小计"},               {"SCDWDZ", "生产单位"},
    {"PZWH", "批准文号"},           {"SHOUFEIDANJUHAO", "收费单据号"},
    {"SHOUFEISHIJIAN", "收费时间"}, {"XM", "姓名"},
    {"YISHENGMINGCHENG", "开单医生"}, {"DEPTNAME", "科室"},
    {"SHOUFEIYUANMINGCHENG", "收费员"}, {"YAOPINCAILIAOCHUKU", "药材出库"},
    {"SETL_TIME", "医保结算时间"},  {"SETL_ID", "医保结算ID"},
    {"MDTRT_ID", "医保就诊ID"},     {"INSUTYPE", "险种"},
    {"MED_TYPE", "医疗类别"},       {"CERTNO", "医保证件号"},
    {"PSN_NO", "医保编号"},         {"PSN_NAME", "医保姓名"}};

// The same kind of list for the second tab. The fields in k5204Amounts below are a subset of
// these.
const Columns k5204Columns = {
    {"MEDINS_LIST_CODG", "机构目录ID"}, {"MEDINS_LIST_NAME", "机构项目名"},
    {"HILIST_CODE", "医保目录编码"},    {"HILIST_NAME", "医保目录名称"},
    {"PRODNAME", "商品名"},             {"SPEC", "规格"},
    {"CNT", "数量"},                    {"PRIC", "单价"},
    {"DOSFORM_NAME", "剂型"},           {"SCDWDZ", "生产单位地址"},
    {"PZWH", "批准文号"},               {"BILG_DEPT_NAME", "开单科室"},
    {"BILG_DR_NAME", "开单医生"},       {"MDTRT_ID", "就诊ID"},
    {"INSUTYPE", "险种"},               {"MED_TYPE", "医疗类别"},
    {"SETL_TIME", "医保结算时间"},      {"SETL_ID", "医保结算ID"},
    {"CERTNO", "医保证件号"},           {"PSN_NO", "医保个人编号"},
    {"LIST_TYPE", "目录类别"},          {"CHRGITM_LV", "项目等级"},
    {"DET_ITEM_FEE_SUMAMT", "小计"},    {"PRIC_UPLMT_AMT", "定价上限"},
    {"SELFPAY_PROP", "自付比例"},       {"FULAMT_OWNPAY_AMT", "全自费"},
    {"OVERLMT_AMT", "超限价"},          {"PRESELFPAY_AMT", "先行自付"},
    {"INSCP_SCP_AMT", "符合政策金额"},  {"LMT_USED_FLAG", "限制使用"},
    {"HOSP_PREP_FLAG", "医院制剂"},     {"HOSP_APPR_FLAG", "医院审批"},
    {"TCMDRUG_USED_WAY", "中药使用方式"}, {"PRODPLAC_TYPE", "生产地类别"},
    {"BAS_MEDN_FLAG", "基药标志"},      {"HI_NEGO_DRUG_FLAG", "医保谈判标志"},
    {"CHLD_MEDC_FLAG", "儿童用药标志"}, {"ETIP_FLAG", "外检标志"},
    {"DSCG_TKDRUG_FLAG", "出院带药标志"}, {"LIST_SP_ITEM_FLAG", "目录特项标志"},
    {"MATN_FEE_FLAG", "生育费标志"},    {"DRT_REIM_FLAG", "直报标志"},
    {"PSN_NAME", "医保姓名"}};

// Fields of the second tab that buildUi sets to two decimals. Quantity and self-pay proportion are
// in the list next to the money amounts.
const char *const k5204Amounts[] = {"CNT", "PRIC", "DET_ITEM_FEE_SUMAMT", "PRIC_UPLMT_AMT", "SELFPAY_PROP",
                                    "FULAMT_OWNPAY_AMT", "OVERLMT_AMT", "PRESELFPAY_AMT", "INSCP_SCP_AMT"};

// Only for display. The combo boxes store an empty string behind this entry and the certificate
// field uses it as a placeholder, which text() does not return, so the words never become a query
// condition.
const QString kAll = QStringLiteral("(全部)");

// The grid's model becomes one that shows the coded columns by their dictionary labels.
void useDictionaryLabels(TFilteredGrid &g, const QStringList &coded, QWidget *parent)
{
    // The page widget becomes the owner of the new model, so the model goes away with its tab.
    auto *m = new TYiBaoZiDianLieModel(coded, parent);
    TCheckColumnModel *old = g.model;
    // The proxy must leave the old model before that one is deleted below, and g.model must follow
    // so that later calls such as setDecimals and setDataSet reach the model on screen. Anything
    // set on the old model earlier would be lost.
    g.proxy->setSourceModel(m);
    g.model = m;
    delete old;
}

} // namespace

TYiBaoShouFeiXiangMuMingXiChaXunFrm::TYiBaoShouFeiXiangMuMingXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    // m_flow is declared after m_YiBaoJieKou and m_pUSD, so the operator scope is already in place
    // when the gateway object is used below. The security data is held by reference and has to
    // outlive the window.
    setWindowTitle(QStringLiteral("医保结算单收费项目明细查询"));
    // Closing the window deletes it, so it must be created with new, and the caller must not use
    // its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    try {
        // The interface settings are loaded before the code lists are asked for, and the
        // dictionary before tianChongXuanXiang looks up labels. If a step throws, a combo box may
        // stay empty; its currentData() then reads as an empty string, which the query takes as
        // "all".
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        tianChongXuanXiang(ComboBox_INSUTYPE, m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanXianZhong(),
                           QStringLiteral("insutype"));
        tianChongXuanXiang(ComboBox_YiLiaoLeiBie, m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie(),
                           QStringLiteral("med_type"));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoShouFeiXiangMuMingXiChaXunFrm::~TYiBaoShouFeiXiangMuMingXiChaXunFrm()
{
    // Counterpart of the message sent at the end of the constructor; the two must stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoShouFeiXiangMuMingXiChaXunFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *filters = new QGroupBox(QStringLiteral("查询医保结算单收费项目明细数据组合条件"), this);
    auto *grid = new QGridLayout(filters);
    // Both date fields start on this day, so the first query covers today alone unless the
    // operator changes it.
    QDate today = QDate::currentDate();
    try {
        today = dataaccess::serverNow(*MyDataModule()).date();
    } catch (const std::exception &) {
        // the workstation's date will do for the first query
    }
    auto dateEdit = [&] {
        auto *e = new QDateEdit(today, filters);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    DateEdit_Dt1 = dateEdit();
    DateEdit_Dt2 = dateEdit();
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    Edit_certno = new QLineEdit(filters);
    Edit_certno->setPlaceholderText(kAll);
    Edit_certno->setClearButtonEnabled(true);
    Edit_certno->setMaxLength(50); // any certificate the platform gives, ID numbers in full
    PinMu = new TPinMuGuoLv(filters, &m_pUSD, false);
    // These two pointers are shortcuts into PinMu, not widgets of their own; PinMu stays their
    // source.
    Edit_3ML = PinMu->Edit;
    Button_XuanZe = PinMu->Button;
    Button_XuanZe->setAutoDefault(false);
    ComboBox_INSUTYPE = new QComboBox(filters);
    ComboBox_YiLiaoLeiBie = new QComboBox(filters);
    for (QComboBox *c : {ComboBox_INSUTYPE, ComboBox_YiLiaoLeiBie})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    grid->addWidget(new QLabel(QStringLiteral("医保起始日期"), filters), 0, 0);
    grid->addWidget(DateEdit_Dt1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("医保截至日期"), filters), 0, 2);
    grid->addWidget(DateEdit_Dt2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("指定医保人员证件号"), filters), 0, 4);
    grid->addWidget(Edit_certno, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("指定收费项目"), filters), 1, 0);
    grid->addWidget(PinMu, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("指定医保险种"), filters), 1, 4);
    grid->addWidget(ComboBox_INSUTYPE, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("指定医疗类别"), filters), 1, 6);
    grid->addWidget(ComboBox_YiLiaoLeiBie, 1, 7);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(8, 1);

    auto *buttons = new QHBoxLayout;
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    Button_DaoChuBenDi = new QPushButton(QStringLiteral("本地明细导出Excel表"), this);
    Button_DaoChu5204 = new QPushButton(QStringLiteral("医保端明细导出Excel表"), this);
    Button_Close = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_DaoChuBenDi, Button_DaoChu5204, Button_Close})
        b->setAutoDefault(false);
    buttons->addWidget(Button_ChaXun);
    buttons->addWidget(Button_DaoChuBenDi);
    buttons->addWidget(Button_DaoChu5204);
    buttons->addStretch();
    buttons->addWidget(Button_Close);
    grid->addLayout(buttons, 2, 0, 1, 9);
    root->addWidget(filters);

    PageControl = new QTabWidget(this);
    // Builds one tab. g.build has to run first because it supplies the view, proxy and model that
    // the next two calls use; the label model then replaces the stock one.
    auto page = [&](TFilteredGrid &g, const QString &caption, const QString &gridName, const QStringList &coded) {
        auto *w = new QWidget(PageControl);
        auto *l = new QVBoxLayout(w);
        g.build(w, l);
        g.view->setObjectName(gridName);
        useDictionaryLabels(g, coded, w);
        PageControl->addTab(w, caption);
    };
    page(m_gridMingXi, QStringLiteral("医保结算单本地上传明细查询结果"), QStringLiteral("Grid_MingXi"),
         TYiBaoShouFeiXiangMuMingXiChaXun::DaiMaLie_BenDi());
    page(m_grid5204, QStringLiteral("医保结算单医保端实际结算查询结果"), QStringLiteral("Grid_5204"),
         TYiBaoShouFeiXiangMuMingXiChaXun::DaiMaLie_YiBaoDuan());
    // Formats are set only after page() has run, since page() exchanges the model and a format
    // given to the earlier one would vanish with it.
    m_gridMingXi.model->setDateTimeFormat(QStringLiteral("SHOUFEISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_gridMingXi.model->setDecimals(QStringLiteral("DJ_K2"), 2);
    m_gridMingXi.model->setDecimals(QStringLiteral("XJJE"), 2);
    for (const char *f : k5204Amounts)
        m_grid5204.model->setDecimals(QString::fromLatin1(f), 2);
    root->addWidget(PageControl, 1);

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_ChaXunClick);
    connect(Edit_certno, &QLineEdit::returnPressed, this, &TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_ChaXunClick);
    connect(Button_DaoChuBenDi, &QPushButton::clicked, this,
            &TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_DaoChuBenDiClick);
    connect(Button_DaoChu5204, &QPushButton::clicked, this,
            &TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_DaoChu5204Click);
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    DateEdit_Dt1->setFocus();
    resize(1280, 680);
}

// Fills a combo box from a list of codes separated by "|". The visible text is the dictionary
// label followed by the code, while the item data holds the bare code that goes into the query.
// The label is looked up under "type|code", so `type` must be the dictionary's own type name.
void TYiBaoShouFeiXiangMuMingXiChaXunFrm::tianChongXuanXiang(QComboBox *c, const QString &codes, const QString &type)
{
    c->clear();
    c->addItem(kAll, QString());
    // For "11| 12 ||" the split drops the empty parts and leaves "11" and " 12 ", which is trimmed
    // to "12". A part made of blanks survives the split and is dropped by the check below.
    for (const QString &code : codes.split(u'|', Qt::SkipEmptyParts)) {
        const QString v = code.trimmed();
        if (!v.isEmpty())
            c->addItem(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(type + u'|' + v) + QStringLiteral("  ") + v, v);
    }
    c->setCurrentIndex(0);
}

qint64 TYiBaoShouFeiXiangMuMingXiChaXunFrm::XuanZeMLSN() const
{
    return PinMu->MLSN();
}

TYiBaoShouFeiXiangMuMingXiChaXun::TiaoJian TYiBaoShouFeiXiangMuMingXiChaXunFrm::TiaoJian() const
{
    // The type is written in full because this method has the same name as the struct and hides it
    // here.
    TYiBaoShouFeiXiangMuMingXiChaXun::TiaoJian t;
    t.dt1 = DateEdit_Dt1->date();
    t.dt2 = DateEdit_Dt2->date();
    t.certno = Edit_certno->text().trimmed();
    t.mlsn = PinMu->MLSN();
    // Item data, not the shown text: the first entry carries an empty string, which means no
    // restriction.
    t.insutype = ComboBox_INSUTYPE->currentData().toString();
    t.med_type = ComboBox_YiLiaoLeiBie->currentData().toString();
    return t;
}

void TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_ChaXunClick()
{
    // Read once, so both tabs answer the same conditions.
    const auto t = TiaoJian();
    // Both grids lose their filter and rows before the first query runs. A failure therefore
    // cannot leave rows of earlier conditions on screen, and an old filter cannot hide new rows.
    for (TFilteredGrid *g : {&m_gridMingXi, &m_grid5204}) {
        g->filter->clear();
        g->model->setDataSet(fb::DataSet());
    }
    // The queries run in turn under one try. If the first one throws, both tabs stay empty; if
    // only the second does, the first tab keeps its new rows and the second stays empty.
    try {
        m_gridMingXi.model->setDataSet(m_query.BenDiMingXi(t));
        m_gridMingXi.showColumns(kMingXiColumns);
        m_grid5204.model->setDataSet(m_query.YiBaoDuanMingXi(t));
        m_grid5204.showColumns(k5204Columns);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

void TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_DaoChuBenDiClick()
{
    // Passes on the view as the last query left it; no query is run for the export.
    ShowShuJuDaoChuPopup(Button_DaoChuBenDi, &m_pUSD, m_gridMingXi.view);
}

void TYiBaoShouFeiXiangMuMingXiChaXunFrm::Button_DaoChu5204Click()
{
    ShowShuJuDaoChuPopup(Button_DaoChu5204, &m_pUSD, m_grid5204.view);
}
