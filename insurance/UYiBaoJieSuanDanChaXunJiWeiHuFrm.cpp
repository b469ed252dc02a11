/*
 * Lets clinic staff look up medical insurance settlements in the local database, see their
 * uploaded fee lines, ask the insurer about a settlement, reprint it, and reverse or cancel it.
 * The condition boxes are packed into a TJieSuanDanTiaoJian, whose rows fill m_model; the grid
 * shows that model through a name filter, so a grid row has to be mapped back before the data is
 * read. The toolbar actions that work on a settlement start from that mapped row and stop when
 * there is none. Reversal and cancellation first pass a database check, an optional card check and
 * a confirmation. Afterwards they rerun the query, which replaces the result set, so both work
 * from a copy taken at the start.
 */
#include "UYiBaoJieSuanDanChaXunJiWeiHuFrm.h"

#include "UFrame_PRN_YBJK_JieSuanDan.h"
#include "UYiBaoJieSuanDanChaXun.h"
#include "UYiBaoJieSuanDanMingXiLiuLanDlg.h"
#include "UYiBaoJieSuanDanWeiHu.h"
#include "UYiBaoRenYuanChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matters as well as the text: Button_ChaXunClick moves these fields to the front of the
// grid in this sequence. Adding a pair in the middle therefore shifts the later columns one place
// to the right.
const QVector<QPair<QString, QString>> kCaptions = {
    {"SETL_TIME", "结算时间"},          {"SETL_ID", "结算ID"},           {"SHOUFEIDANJUHAO", "收费单据号"},
    {"XM", "病人姓名"},                 {"XB", "性别"},                  {"PSN_NAME", "刷卡人姓名"},
    {"CERTNO", "证件号码"},             {"INSUTYPE", "险种"},            {"MED_TYPE", "医疗类别"},
    {"MEDFEE_SUMAMT", "医疗费总额"},     {"FUND_PAY_SUMAMT", "基金支付总额"}, {"PSN_PART_AMT", "个人负担总额"},
    {"ACCT_PAY", "个人账户支付"},       {"PSN_CASH_PAY", "个人现金支付"},  {"HOSP_PART_AMT", "医院负担"},
    {"SHIFOUCHEXIAO", "已撤单"},        {"CHEXIAOSHIJIAN", "撤单时间"},   {"CHEXIAO_SETL_ID", "撤单结算ID"},
    {"CHONGZHENG_SHIFOUCHONGZHENG", "已冲正"}, {"CHONGZHENG_CHONGZHENGSHIJIAN", "冲正时间"},
    {"SHIFOUQINGSUAN", "已清算"},       {"INSUPLC_ADMDVS", "参保地区划"},  {"EMP_NAME", "单位名称"},
    {"MDTRT_ID", "就诊ID"},             {"PSN_NO", "人员编号"},           {"IPT_OTP_NO", "门诊号"},
    {"MSGID", "结算报文ID"}};

// Fields shown with two decimals. The list is independent of kCaptions: FULAMT_OWNPAY_AMT, for
// example, is formatted here but has no caption there, so it stays behind the named columns.
const char *const kAmounts[] = {"MEDFEE_SUMAMT", "FULAMT_OWNPAY_AMT", "OVERLMT_SELFPAY", "PRESELFPAY_AMT",
                                "INSCP_SCP_AMT", "ACT_PAY_DEDC",      "FUND_PAY_SUMAMT", "PSN_PART_AMT",
                                "ACCT_PAY",      "PSN_CASH_PAY",      "HOSP_PART_AMT",   "BALC",
                                "ACCT_MULAID_PAY", "HIFDM_PAY",       "QINGSUANJIJINKOUKUAN"};

// Captions for the uploaded fee lines. Unlike kCaptions, the order here has no effect, because the
// detail grid's columns are not moved.
const QVector<QPair<QString, QString>> kMingXiCaptions = {
    {"MC", "名称"},           {"GG", "规格"},        {"DW", "单位"},          {"CNT", "数量"},
    {"PRIC", "单价"},         {"DET_ITEM_FEE_SUMAMT", "金额"}, {"MED_LIST_CODG", "医保目录编码"},
    {"MEDINS_LIST_CODG", "本机构目录编码"}, {"HOSP_APPR_FLAG", "医院审批"}, {"FEEDETL_SN", "明细流水号"},
    {"CHRG_BCHNO", "收费批次号"}};

// Shown after both the insurer and the local database have accepted the reversal; a failure of
// either side leaves the method earlier with its own message.
const QString kChongZhengChengGong = QStringLiteral(
    "从医保局冲正结算单成功！对应的收费单第三方支付金额重置为0，全部修改为个人支付金额。根据需要，你可以撤销对应本机门诊"
    "收费单，保持数据和医保局一致");
const QString kCheXiaoChengGong = QStringLiteral(
    "从医保局撤销结算单成功！对应的收费单第三方支付金额重置为0，全部修改为个人支付金额。根据需要，你可以撤销对应本机门诊"
    "收费单，保持数据和医保局一致");

// The name filter of the result grid, in code: the typed text is never part of a statement.
class TMingZiGuoLv : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Takes the text as typed; PiPei does the trimming and lets an empty text match every row, so
    // setting an empty string removes the filter.
    void setText(const QString &t)
    {
        m_text = t;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        // The cast is unchecked, so the source model set on this proxy has to be an
        // fb::DataSetModel. The row passed in is a source row, which is also the data set row, so
        // no mapping is needed here.
        const auto *m = static_cast<const fb::DataSetModel *>(sourceModel());
        return TYiBaoJieSuanDanChaXun::PiPei(m->dataSet(), row, m_text);
    }

private:
    QString m_text;
};

// Returns the code stored behind the selected entry, not its visible label. For "(全部)", or with
// nothing selected, the result is an empty string, which the query conditions read as "any".
QString tagOf(const QComboBox *c)
{
    return c->currentData().toString();
}

// Fills a box from a list of codes separated by '|'. With type "insutype" and codes "A||B", the
// empty part is dropped and the labels are looked up under "insutype|A" and "insutype|B"; each
// entry shows the label, two spaces and the code, and carries the bare code as its data. An empty
// list leaves just "(全部)".
void xianZhongXuanXiang(QComboBox *box, const QString &codes, const char *type)
{
    box->clear();
    box->addItem(QStringLiteral("(全部)"), QString());
    for (const QString &code : codes.split(u'|', Qt::SkipEmptyParts))
        box->addItem(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|' + code) +
                         QStringLiteral("  ") + code,
                     code);
    box->setCurrentIndex(0);
}

} // namespace

// The widgets are built before anything is loaded, because filling the choices writes into the
// combo boxes. A failure while loading is reported but does not stop the window from opening; the
// boxes not yet filled then stay empty.
TYiBaoJieSuanDanChaXunJiWeiHuFrm::TYiBaoJieSuanDanChaXunJiWeiHuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("本机构-医保结算单查询及冲正"));
    // Closing the window also deletes it, so the owner must not keep using a pointer to it after
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    try {
        // The interface configuration and the dictionary come before TianChongXuanXiang, which
        // asks the interface object for the selectable codes and the dictionary for their labels.
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        TianChongXuanXiang();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Sent after a failed load too, so that it stays paired with the closing message in the
    // destructor.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJieSuanDanChaXunJiWeiHuFrm::~TYiBaoJieSuanDanChaXunJiWeiHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJieSuanDanChaXunJiWeiHuFrm::TianChongXuanXiang()
{
    xianZhongXuanXiang(ComboBox_XianZhong, m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanXianZhong(), "insutype");
    xianZhongXuanXiang(ComboBox_YiLiaoLeiBie, m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie(), "med_type");
    ComboBox_CanBaoDi->clear();
    ComboBox_CanBaoDi->addItems(TYiBaoJieSuanDanChaXun::CanBaoDiQuLieBiao());
    // Adding items to an empty combo box makes the first one current, which would silently limit
    // the query to that area. Clearing both the index and the edit text makes the starting
    // condition "any area".
    ComboBox_CanBaoDi->setCurrentIndex(-1);
    ComboBox_CanBaoDi->setEditText(QString());
}

// Creates the widgets, lays them out and connects them; it runs once, from the constructor. The
// models are attached to the grids before the connections are made, and the detail panel starts
// hidden.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("本机构-医保结算单查询及冲正"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    root->addWidget(title);

    auto *toggle = new QToolButton(this);
    toggle->setText(QStringLiteral("查询组合条件"));
    toggle->setCheckable(true);
    toggle->setChecked(true);
    toggle->setArrowType(Qt::DownArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    root->addWidget(toggle);
    auto *filters = new QGroupBox(this);
    auto *grid = new QGridLayout(filters);
    const QDate today = QDate::currentDate();
    auto dateEdit = [&] {
        auto *e = new QDateEdit(today, filters);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    DateEdit_Dt1 = dateEdit();
    DateEdit_Dt2 = dateEdit();
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    Edit_CertNo = new QLineEdit(filters);
    Edit_CertNo->setClearButtonEnabled(true);
    ComboBox_XianZhong = new QComboBox(filters);
    ComboBox_YiLiaoLeiBie = new QComboBox(filters);
    ComboBox_CheXiao = new QComboBox(filters);
    ComboBox_ChongZheng = new QComboBox(filters);
    for (QComboBox *c : {ComboBox_CheXiao, ComboBox_ChongZheng}) {
        // The entry order has to match the ShiFou enum, since TiaoJian casts the index directly: 0
        // all, 1 yes, 2 no. Index 2 is preselected, so a first query leaves out cancelled and
        // reversed settlements, as the defaults of the struct do.
        c->addItems({QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")});
        c->setCurrentIndex(2);
    }
    ComboBox_CanBaoDi = new QComboBox(filters);
    ComboBox_CanBaoDi->setEditable(true);
    // An area typed by hand is used for the query but not added to the list, which keeps holding
    // the areas read from the database.
    ComboBox_CanBaoDi->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_FanWei = new QComboBox(filters);
    // The order has to match the FanWei enum, because the index is cast to it in TiaoJian.
    ComboBox_FanWei->addItems({QStringLiteral("不限制地域"), QStringLiteral("地市统筹结算"),
                               QStringLiteral("省内异地结算"), QStringLiteral("跨省异地结算")});
    ComboBox_FanWei->setToolTip(QStringLiteral("根据行政区划前4位判断是否异地"));
    Button_ChaXun = new QPushButton(QStringLiteral("本地查询"), filters);
    const std::pair<const char *, QWidget *> cells[] = {
        {"结算起始日期", DateEdit_Dt1},      {"结算截至日期", DateEdit_Dt2},     {"指定刷卡人证件号", Edit_CertNo},
        {"指定医保险种", ComboBox_XianZhong}, {"指定医疗类别", ComboBox_YiLiaoLeiBie},
        {"指定单据是否撤单", ComboBox_CheXiao}, {"指定单据是否冲正", ComboBox_ChongZheng},
        {"指定参保地区划", ComboBox_CanBaoDi}, {"统筹地范围", ComboBox_FanWei}};
    int i = 0;
    // Five label and field pairs per row. The pair with i = 7, for instance, lands in row 1 with
    // its label in column 4 and its field in column 5. The nine pairs end at column 7 of row 1,
    // which leaves column 9 free for the query button; a tenth pair would collide with it.
    for (const auto &c : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(c.first), filters), i / 5, (i % 5) * 2);
        grid->addWidget(c.second, i / 5, (i % 5) * 2 + 1);
        ++i;
    }
    grid->addWidget(Button_ChaXun, 1, 9);
    // The odd columns hold the input fields and share the spare width, while the label columns
    // keep their natural size.
    for (int c = 1; c < 10; c += 2)
        grid->setColumnStretch(c, 1);
    root->addWidget(filters);
    connect(toggle, &QToolButton::toggled, this, [filters, toggle](bool on) {
        filters->setVisible(on);
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });

    auto *guide = new QLabel(QStringLiteral("尚未申请医保清算的单据如果有误，建议冲正。已经医保清算的单据需要退费，可以撤单退费，"
                                            "今后结算抵扣费用。"),
                             this);
    guide->setWordWrap(true);
    guide->setStyleSheet(QStringLiteral("color: #a04000;"));
    root->addWidget(guide);

    auto *actions = new QHBoxLayout;
    Button_ChongXinDaYin = new QPushButton(QStringLiteral("重打结算单"), this);
    Button_ChongXinDaYin->setToolTip(QStringLiteral("按医保格式重新打印结算单"));
    Button_SheJiDaYinGeShi = new QPushButton(QStringLiteral("设计打印格式"), this);
    Button_SheJiDaYinGeShi->setToolTip(QStringLiteral("设计结算单打印格式"));
    Button_ZhengCeChaXun = new QPushButton(QStringLiteral("单据政策查询"), this);
    Button_ChongZheng = new QPushButton(QStringLiteral("冲正结算单"), this);
    Button_ChongZheng->setToolTip(QStringLiteral("已上传医保但尚未清算资金的单据可以冲正。冲正后不再有单据报销记录"));
    Button_CheXiaoJieSuanDan = new QPushButton(QStringLiteral("医保撤单退费"), this);
    Button_CheXiaoJieSuanDan->setToolTip(QStringLiteral(
        "医保就诊报账结算退费，从医保局和本软件都撤销这张结算单(如果医保已拨付资金，则会从下批拨付中抵扣金额)"));
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_ChongXinDaYin, Button_SheJiDaYinGeShi, Button_ZhengCeChaXun, Button_ChongZheng,
                           Button_CheXiaoJieSuanDan})
        actions->addWidget(b);

    auto *caption = new QHBoxLayout;
    caption->addWidget(new QLabel(QStringLiteral("结算单查询结果(双击看明细):"), this));
    Edit_JieGuoZhongJianSuo = new QLineEdit(this);
    Edit_JieGuoZhongJianSuo->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    Edit_JieGuoZhongJianSuo->setClearButtonEnabled(true);
    caption->addWidget(Edit_JieGuoZhongJianSuo, 1);
    m_model = new TYiBaoZiDianLieModel(this);
    m_model->setZiDianLie(QStringLiteral("INSUTYPE"));
    m_model->setZiDianLie(QStringLiteral("MED_TYPE"));
    // From here on the grid's row numbers are proxy rows. While a filter is active they differ
    // from the data set rows, so reading data with a grid row number would pick another patient's
    // settlement; DangQianHang does the mapping.
    m_proxy = new TMingZiGuoLv(this);
    m_proxy->setSourceModel(m_model);
    StringGrid_JieSuanDan = new QTableView(this);
    StringGrid_JieSuanDan->setObjectName(QStringLiteral("StringGrid_JieSuanDan"));
    StringGrid_JieSuanDan->setModel(m_proxy);
    StringGrid_JieSuanDan->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_JieSuanDan->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid_JieSuanDan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_JieSuanDan->verticalHeader()->setDefaultSectionSize(24);
    // The export button needs the finished grid, which is why it is created here and added to the
    // action row late. That also puts it after the other actions and before the stretch that
    // pushes the exit button to the right.
    CornerButton_ExportToXls = CreateDaoChuExcelButton(this, &m_pUSD, StringGrid_JieSuanDan);
    actions->addWidget(CornerButton_ExportToXls);
    actions->addStretch();
    actions->addWidget(Button_Exit);
    root->addLayout(actions);
    root->addLayout(caption);
    root->addWidget(StringGrid_JieSuanDan, 3);
    Label_HeJi = new QLabel(this);
    Label_HeJi->setWordWrap(true);
    root->addWidget(Label_HeJi);

    Panel_MingXi = new QWidget(this);
    auto *panel = new QVBoxLayout(Panel_MingXi);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *panelHead = new QHBoxLayout;
    Label_MingXiTou = new QLabel(Panel_MingXi);
    panelHead->addWidget(Label_MingXiTou, 1);
    Button_5204 = new QPushButton(QStringLiteral("看医保端结算明细"), Panel_MingXi);
    Button2 = new QPushButton(QStringLiteral("关闭明细显示"), Panel_MingXi);
    panelHead->addWidget(Button_5204);
    panelHead->addWidget(Button2);
    panel->addLayout(panelHead);
    panel->addWidget(new QLabel(QStringLiteral("本机构上传的明细:"), Panel_MingXi));
    m_mingXiModel = new TYiBaoZiDianLieModel(Panel_MingXi);
    m_mingXiModel->setZiDianLie(QStringLiteral("HOSP_APPR_FLAG"));
    StringGrid_MingXi = new QTableView(Panel_MingXi);
    StringGrid_MingXi->setObjectName(QStringLiteral("StringGrid_MingXi"));
    StringGrid_MingXi->setModel(m_mingXiModel);
    StringGrid_MingXi->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_MingXi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_MingXi->verticalHeader()->setDefaultSectionSize(24);
    panel->addWidget(StringGrid_MingXi, 1);
    root->addWidget(Panel_MingXi, 2);
    // While the panel is hidden, moving through the settlements does not load fee lines; a double
    // click on a row opens it.
    Panel_MingXi->hide();

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChaXunClick);
    connect(Edit_JieGuoZhongJianSuo, &QLineEdit::textChanged, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Edit_JieGuoZhongJianSuoChangeTracking);
    connect(StringGrid_JieSuanDan, &QTableView::doubleClicked, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::StringGrid_JieSuanDanCellDblClick);
    // This must come after setModel, because a view gets a new selection model along with its
    // model and a connection to the earlier one would no longer report row changes.
    connect(StringGrid_JieSuanDan->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::BindSourceDB_JieSuanDanSubDataSourceDataChange);
    connect(Button2, &QPushButton::clicked, this, &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button2Click);
    connect(Button_5204, &QPushButton::clicked, this, &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_5204Click);
    connect(Button_ChongXinDaYin, &QPushButton::clicked, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChongXinDaYinClick);
    connect(Button_SheJiDaYinGeShi, &QPushButton::clicked, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_SheJiDaYinGeShiClick);
    connect(Button_ZhengCeChaXun, &QPushButton::clicked, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ZhengCeChaXunClick);
    connect(Button_ChongZheng, &QPushButton::clicked, this, &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChongZhengClick);
    connect(Button_CheXiaoJieSuanDan, &QPushButton::clicked, this,
            &TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_CheXiaoJieSuanDanClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    DateEdit_Dt1->setFocus();
    resize(1300, 700);
}

// Collects the current state of the boxes into the query conditions. Nothing is checked or trimmed
// here, and an empty text or code means "no restriction" for that field.
TJieSuanDanTiaoJian TYiBaoJieSuanDanChaXunJiWeiHuFrm::TiaoJian() const
{
    TJieSuanDanTiaoJian t;
    t.d1 = DateEdit_Dt1->date();
    t.d2 = DateEdit_Dt2->date();
    t.certno = Edit_CertNo->text();
    t.insutype = tagOf(ComboBox_XianZhong);
    t.med_type = tagOf(ComboBox_YiLiaoLeiBie);
    t.chexiao = TJieSuanDanTiaoJian::ShiFou(ComboBox_CheXiao->currentIndex());
    t.chongzheng = TJieSuanDanTiaoJian::ShiFou(ComboBox_ChongZheng->currentIndex());
    // Reads the edit text rather than an entry's data, so an area typed by hand counts the same as
    // one picked from the list.
    t.insuplc_admdvs = ComboBox_CanBaoDi->currentText();
    // A combo box without a selection reports index -1; qMax turns that into 0, which is
    // BuXianZhi, instead of a value outside the enum.
    t.fanwei = TJieSuanDanTiaoJian::FanWei(qMax(0, ComboBox_FanWei->currentIndex()));
    t.benDiQuHua = TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    return t;
}

// Hands out a reference to the data set inside the model. The next query replaces its contents, so
// code that reads a row after a refresh has to hold its own copy.
const fb::DataSet &TYiBaoJieSuanDanChaXunJiWeiHuFrm::JieGuo() const
{
    return m_model->dataSet();
}

// Gives the data set row of the current settlement, or -1 when there is none, which callers must
// test before reading. If the filter leaves data set rows 4 and 9, the second grid row yields 9.
int TYiBaoJieSuanDanChaXunJiWeiHuFrm::DangQianHang() const
{
    const QModelIndex i = StringGrid_JieSuanDan->currentIndex();
    if (!i.isValid() || m_model->rowCount() == 0)
        return -1;
    return m_proxy->mapToSource(i).row();
}

// Runs a new query and rebuilds all that depends on it: filter, column formats, captions, column
// order, totals, selection and fee lines. ShuaXin calls it too, so changes here also affect what
// follows a reversal or cancellation.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChaXunClick()
{
    // With its signals on, clearing the box would run the change handler against the old result,
    // which could select a row there and load its fee lines. The signals are blocked for that
    // reason, and the filter text is emptied directly afterwards.
    Edit_JieGuoZhongJianSuo->blockSignals(true);
    Edit_JieGuoZhongJianSuo->clear();
    Edit_JieGuoZhongJianSuo->blockSignals(false);
    static_cast<TMingZiGuoLv *>(m_proxy)->setText(QString());
    try {
        m_model->setDataSet(TYiBaoJieSuanDanChaXun::ChaXun(TiaoJian()));
    } catch (const std::exception &e) {
        // A failed query empties the grid and the totals, so that the previous result is not taken
        // for the answer to the new conditions.
        m_model->setDataSet(fb::DataSet());
        Label_HeJi->clear();
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    // Decimals, date formats and captions are set before the columns are sized, since the widths
    // are measured from the displayed text.
    for (const char *a : kAmounts)
        m_model->setDecimals(QString::fromLatin1(a), 2);
    for (const char *d : {"SETL_TIME", "CHEXIAOSHIJIAN", "CHONGZHENG_CHONGZHENGSHIJIAN", "QINGSUANSHIJIAN"})
        m_model->setDateTimeFormat(QString::fromLatin1(d), QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const auto &c : kCaptions)
        m_model->setHeader(c.first, c.second);
    // the named columns first, in this order; the rest of the record after them
    QHeaderView *h = StringGrid_JieSuanDan->horizontalHeader();
    // Position k is filled from the left, so columns already placed are not disturbed. If SETL_ID
    // (k = 1) stands at visual position 7, it moves to 1 and the columns at 1 to 6 each shift one
    // to the right. The current visual index has to be looked up each time because earlier moves
    // change it. A field absent from the result is passed over.
    for (int k = 0; k < kCaptions.size(); ++k) {
        const int col = JieGuo().fieldIndex(kCaptions[k].first);
        if (col >= 0)
            h->moveSection(h->visualIndex(col), k);
    }
    StringGrid_JieSuanDan->resizeColumnsToContents();
    // The totals cover the whole result set. Typing in the name filter afterwards hides rows but
    // does not change this line.
    Label_HeJi->setText(TYiBaoJieSuanDanChaXun::HeJiWenBen(JieGuo()));
    if (m_proxy->rowCount() > 0)
        StringGrid_JieSuanDan->selectRow(0);
    // Called explicitly because an empty result selects no row; the open detail panel is then
    // cleared instead of showing the fee lines of an earlier settlement.
    BindSourceDB_JieSuanDanSubDataSourceDataChange();
}

void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Edit_JieGuoZhongJianSuoChangeTracking()
{
    static_cast<TMingZiGuoLv *>(m_proxy)->setText(Edit_JieGuoZhongJianSuo->text());
    // A row that is still current after filtering is kept. The first row is selected when no
    // current one is left, and nothing is selected if the filter matches no row.
    if (m_proxy->rowCount() > 0 && !StringGrid_JieSuanDan->currentIndex().isValid())
        StringGrid_JieSuanDan->selectRow(0);
}

// Opens or closes the detail panel. The handler is called in both cases: after closing it returns
// at once, after opening it loads the fee lines of the current row, since row changes made while
// the panel was hidden were not followed.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::StringGrid_JieSuanDanCellDblClick()
{
    Panel_MingXi->setVisible(!Panel_MingXi->isVisible());
    BindSourceDB_JieSuanDanSubDataSourceDataChange();
}

// Brings the detail panel in line with the current settlement. It is reached from row changes,
// from a new query and from opening the panel, so it has to cope with having no current row.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::BindSourceDB_JieSuanDanSubDataSourceDataChange()
{
    // isHidden looks at whether the panel itself was hidden, not at whether it can be seen at the
    // moment, so a panel left open still counts as open while its window is not on screen.
    if (Panel_MingXi->isHidden())
        return;
    const int row = DangQianHang();
    if (row < 0) {
        m_mingXiModel->setDataSet(fb::DataSet());
        Label_MingXiTou->clear();
        return;
    }
    const fb::DataSet &ds = JieGuo();
    Label_MingXiTou->setText(
        QStringLiteral("结算时间: %1    结算单号: %2    刷卡人名: %3    费用总额: %4")
            .arg(ds.value(row, QStringLiteral("SETL_TIME")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                 ds.value(row, QStringLiteral("SETL_ID")).toString().trimmed(),
                 ds.value(row, QStringLiteral("PSN_NAME")).toString().trimmed(),
                 ds.tvalue(row, QStringLiteral("MEDFEE_SUMAMT")).asDecimal().toString(2)));
    try {
        // The settlement ID goes to the query as stored in the row; the trimming above is for the
        // label text.
        m_mingXiModel->setDataSet(
            TYiBaoJieSuanDanChaXun::ShangChuanMingXi(ds.value(row, QStringLiteral("SETL_ID")).toString()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    m_mingXiModel->setDecimals(QStringLiteral("DET_ITEM_FEE_SUMAMT"), 2);
    for (const auto &c : kMingXiCaptions)
        m_mingXiModel->setHeader(c.first, c.second);
    StringGrid_MingXi->resizeColumnsToContents();
}

void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button2Click()
{
    Panel_MingXi->hide();
}

// Asks the insurer for the fee lines it holds for the current settlement and shows them in a modal
// dialog. Unlike the detail panel, which reads the clinic's own database, this needs the insurance
// interface to answer.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_5204Click()
{
    const int row = DangQianHang();
    if (row < 0)
        return;
    const fb::DataSet &ds = JieGuo();
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    QList<_Rec5204Out_item> list;
    try {
        // The time comes from the database server, so it does not depend on the workstation's
        // clock. The same moment is used for the message ID and for the request's time text, which
        // keeps the two consistent.
        const QDateTime t = dataaccess::serverNow(*MyDataModule());
        const QString request = m_YiBaoJieKou.JSON_5204_InputMakeString(
            text("PSN_NO"), text("SETL_ID"), text("MDTRT_ID"), m_YiBaoJieKou.Create_msgid(false, t),
            text("INSUPLC_ADMDVS"), TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, error;
        // Three separate failures are told apart: the call itself fails, the answer cannot be
        // parsed, or a well-formed answer carries a non-zero infcode from the insurer. The list is
        // used after all three have been ruled out.
        if (m_YiBaoJieKou.Call_InterfaceService(request, answer, error) != 0) {
            TzqkFunPack::MessageBox_Error(error);
            return;
        }
        _Rec_Output_Head head;
        if (!m_YiBaoJieKou.JSON_5204_Output(answer, head, list, error)) {
            TzqkFunPack::MessageBox_Error(error);
            return;
        }
        if (head.infcode != 0) {
            TzqkFunPack::MessageBox_Error(
                QStringLiteral("【医保接口】调用5204 费用明细查询返回错误，接口返回的错误信息是:\r\n") + head.err_msg);
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    // A successful answer may still hold no lines; that gets its own message instead of an empty
    // dialog.
    if (list.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个结算单医保端没有明细内容"));
        return;
    }
    TYiBaoJieSuanDanMingXiLiuLanDlg dlg(this, text("PSN_NAME"), text("SETL_ID"),
                                        ds.tvalue(row, QStringLiteral("MEDFEE_SUMAMT")).asDecimal(),
                                        ds.value(row, QStringLiteral("SETL_TIME")).toDateTime(), list, m_pUSD);
    dlg.ShowModal();
}

// Prints the current settlement again. A reversed one is refused, going by the row in the grid; a
// cancelled one can be printed.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChongXinDaYinClick()
{
    const int row = DangQianHang();
    if (row < 0)
        return;
    const fb::DataSet &ds = JieGuo();
    if (ds.value(row, QStringLiteral("CHONGZHENG_SHIFOUCHONGZHENG")).toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该单据已经冲正，无法再次打印!"));
        return;
    }
    const bool cancelled = ds.value(row, QStringLiteral("SHIFOUCHEXIAO")).toBool();
    // For a cancelled settlement the printout is requested with the ID of the cancellation, and
    // the flag passed along tells the print routine which of the two kinds it is getting.
    const QString id = ds.value(row, cancelled ? QStringLiteral("CHEXIAO_SETL_ID") : QStringLiteral("SETL_ID"))
                           .toString()
                           .trimmed();
    try {
        m_YiBaoJieKou.MenZhen_JieSuanDanDaYin(ds.value(row, QStringLiteral("PSN_NO")).toString().trimmed(), id,
                                              ds.value(row, QStringLiteral("MDTRT_ID")).toString().trimmed(),
                                              cancelled, m_pUSD);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// Opens the designer for the settlement print template. It needs no selected row, because the
// template is shared by all settlements.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_SheJiDaYinGeShiClick()
{
    ZhuCeYiBaoDaYinKuangJia();
    // Created without a parent, so the unique_ptr is the sole owner and frees the frame on every
    // way out. The lookup by name can return null, in which case the action ends without a
    // message.
    std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保门诊结算单")));
    if (!f)
        return;
    f->hide();
    try {
        f->SheJiDaYinMuBan(&m_pUSD);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
}

// Asks the insurer for the policy items of the current settlement and lists them in a message box.
// The request follows the same steps as Button_5204Click but takes no insured area.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ZhengCeChaXunClick()
{
    const int row = DangQianHang();
    if (row < 0)
        return;
    const fb::DataSet &ds = JieGuo();
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    QList<_Rec_100001Out_item> list;
    try {
        const QDateTime t = dataaccess::serverNow(*MyDataModule());
        const QString request = m_YiBaoJieKou.JSON_100001_InputMakeString(
            text("PSN_NO"), text("SETL_ID"), text("MDTRT_ID"), m_YiBaoJieKou.Create_msgid(false, t),
            TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, error;
        if (m_YiBaoJieKou.Call_InterfaceService(request, answer, error) != 0) {
            TzqkFunPack::MessageBox_Error(error);
            return;
        }
        // The raw answer is appended to the parse error, so that an unexpected reply can be read
        // in the message itself.
        if (!m_YiBaoJieKou.JSON_100001_Output(answer, list, error)) {
            TzqkFunPack::MessageBox_Error(
                QStringLiteral("【医保接口】调用100001政策项查询返回错误，接口返回的错误信息是:\r\n") + error +
                QStringLiteral("\r\n") + answer);
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    QList<TYiBaoJieSuanDanChaXun::ZhengCeXiang> items;
    // Amounts are turned into text with two decimals here, because ZhengCeWenBen takes them as
    // ready strings; the proportions are passed on as received.
    for (const _Rec_100001Out_item &i : list)
        items.append({i.polItemCode, i.polItemName, i.selfPayProp, i.fundPayProp, i.selfPayAmt.toString(2),
                      i.fundPayAmt.toString(2), i.polItemPaySum.toString(2)});
    TzqkFunPack::MessageBox_Information(TYiBaoJieSuanDanChaXun::ZhengCeWenBen(items));
}

// Decides whether the person at the desk may go on with a reversal or cancellation. It returns
// true when the configuration asks for no card, or when the card's certificate number equals the
// one on the settlement after trimming. Exceptions are not caught here, so callers have to run it
// inside their own try block.
bool TYiBaoJieSuanDanChaXunJiWeiHuFrm::DuKaJianCha(int row, const QString &lead)
{
    if (!TYiBaoJiXianBan::PeiZhi().YBJK_CHONGZHENG_DUKAJIANQUAN)
        return true;
    _Rec_DuKaXinXi card;
    QString error;
    if (!m_YiBaoJieKou.JieKou_DuKaJianQuan(dataaccess::serverNow(*MyDataModule()), &card, error))
        return false; // no card read: the action ends without a word
    const fb::DataSet &ds = JieGuo();
    const QString certno = ds.value(row, QStringLiteral("CERTNO")).toString().trimmed();
    if (card.certNo.trimmed() == certno)
        return true;
    // The message shows number and name from both the card and the settlement, so the operator can
    // see whose card was read. The lead says which action was refused.
    TzqkFunPack::MessageBox_Error(lead + QStringLiteral("刷卡人证件号:") + card.certNo.trimmed() +
                                  QStringLiteral("  刷卡人姓名:") + card.psn_name.trimmed() + QStringLiteral("\r\n\r\n") +
                                  QStringLiteral("结算单证件号:") + certno + QStringLiteral("  结算单姓名:") +
                                  ds.value(row, QStringLiteral("PSN_NAME")).toString().trimmed());
    return false;
}

// Runs the query again with the conditions now in the boxes and reselects the settlement whose
// keyField equals key. The comparison is on the stored value, so callers pass the field as read
// from the row and not the trimmed text. The key must come from a copy of the old result, as the
// query replaces the original.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::ShuaXin(const char *keyField, const QVariant &key)
{
    Button_ChaXunClick();
    const int col = JieGuo().fieldIndex(QString::fromLatin1(keyField));
    // The settlement may be gone from the result: with the reversed box at "否", one just reversed
    // no longer matches. The selection then stays on the first row, as the query left it. After a
    // failed query there are no rows and nothing is selected.
    for (int r = 0; col >= 0 && r < JieGuo().rowCount(); ++r)
        if (JieGuo().value(r, col) == key) {
            const QModelIndex i = m_proxy->mapFromSource(m_model->index(r, 0));
            if (i.isValid())
                StringGrid_JieSuanDan->selectRow(i.row());
            return;
        }
}

// Reverses a settlement at the insurer first and in the local database second. Up to the insurer's
// call each exit leaves both sides unchanged; after it the insurer no longer has the settlement,
// so a later failure has to be reported as a half-finished state.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_ChongZhengClick()
{
    const int row = DangQianHang();
    if (row < 0)
        return;
    const fb::DataSet ds = JieGuo(); // a copy: the refresh below replaces the result
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    const QString setl_id = text("SETL_ID");
    TMyDataModule &dm = *MyDataModule();
    try {
        // from the database, not the grid: another workstation may have acted meanwhile
        const QString refusal = YiBaoJieSuanDan_ChongZhengJuJue(dm, setl_id);
        if (!refusal.isEmpty()) {
            TzqkFunPack::MessageBox_Error(refusal);
            return;
        }
        if (!DuKaJianCha(row, QStringLiteral("当前结算单，同刷卡人不是同一个人，不能进行结算单冲正！\r\n\r\n")))
            return;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    const QString question = TYiBaoJieSuanDanChaXun::QueRenWenBen(
        QStringLiteral("确认冲正这个结算单吗？\r\n冲正后，医保局端不再有该结算单据信息,下一批资金清算不会清算该单据.\r\n\r\n"), ds,
        row);
    if (TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    const QString area = text("INSUPLC_ADMDVS");
    const QString msgid = text("MSGID");
    QString error;
    // The transaction to reverse is identified by the message ID saved with the settlement, not by
    // a newly created one as in the queries. If the insurer refuses, the method returns before
    // anything local is touched.
    if (m_YiBaoJieKou.ChongZhengJiaoYi(area, text("PSN_NO"), msgid, QStringLiteral("2207"), error) != 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("医保端冲正失败!,返回错误信息是:\r\n") + error);
        return;
    }
    const qint64 bill = ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    m_YiBaoJieKou.MenZhen_CheXiaoZuiJinYuJieSuan(int(bill), area,
                                                 _Rec_2201Out{text("MDTRT_ID"), text("PSN_NO"), text("IPT_OTP_NO"), {}});
    // Must follow the insurer's success; done earlier, a refusal there would leave the bill
    // changed locally while the insurer still counts the settlement. When this step fails, the
    // message says that the insurer's side is already reversed, and the grid is reloaded to show
    // the actual local state.
    if (!YiBaoJieSuanDan_ChongZheng(dm, m_pUSD, setl_id, error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("【HIS】医保端已冲正该结算单，但本地结算单和收费单修改失败，"
                                                     "请重新查询后处理。错误信息是:\r\n") +
                                      error);
        ShuaXin("SETL_ID", ds.value(row, QStringLiteral("SETL_ID")));
        return;
    }
    // The grid is refreshed before the success box opens, so the window behind it already shows
    // the new state.
    ShuaXin("MSGID", ds.value(row, QStringLiteral("MSGID")));
    TzqkFunPack::MessageBox_Information(kChongZhengChengGong);
}

// Cancels a settlement with the same checks and confirmation as a reversal. Here a single call
// receives the interface, the database and the user, so there is one failure message, and the
// error text it returns is shown as it is.
void TYiBaoJieSuanDanChaXunJiWeiHuFrm::Button_CheXiaoJieSuanDanClick()
{
    const int row = DangQianHang();
    if (row < 0)
        return;
    // A copy, as in the reversal: ShuaXin replaces the result set, while the row's fields are
    // still read for its key and for the pre-settlement call.
    const fb::DataSet ds = JieGuo();
    auto text = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString().trimmed(); };
    const QString setl_id = text("SETL_ID");
    TMyDataModule &dm = *MyDataModule();
    try {
        // Asked of the database at the moment of the click, because the row in the grid may be
        // older than the last change to the settlement. A non-empty text is the reason for
        // refusing.
        const QString refusal = YiBaoJieSuanDan_CheXiaoJuJue(dm, setl_id);
        if (!refusal.isEmpty()) {
            TzqkFunPack::MessageBox_Error(refusal);
            return;
        }
        if (!DuKaJianCha(row, QStringLiteral("当前结算单，同刷卡人不是同一个人，不能进行撤销结算单！\r\n\r\n")))
            return;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    const QString question = TYiBaoJieSuanDanChaXun::QueRenWenBen(
        QStringLiteral("确认撤销这个结算单吗？\r\n如果该单据对应的医保基金已同你机构清算，则会在下一次基金清算时进行抵扣\r\n\r\n"),
        ds, row);
    if (TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    QString error;
    if (!YiBaoJieSuanDan_CheXiaoJieSuan(m_YiBaoJieKou, dm, m_pUSD, setl_id, error)) {
        TzqkFunPack::MessageBox_Error(error);
        // Reloaded after a failure as well, so the grid shows what the database holds now and not
        // what it held before the attempt.
        ShuaXin("SETL_ID", ds.value(row, QStringLiteral("SETL_ID")));
        return;
    }
    const qint64 bill = ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    m_YiBaoJieKou.MenZhen_CheXiaoZuiJinYuJieSuan(int(bill), text("INSUPLC_ADMDVS"),
                                                 _Rec_2201Out{text("MDTRT_ID"), text("PSN_NO"), text("IPT_OTP_NO"), {}});
    TzqkFunPack::MessageBox_Information(kCheXiaoChengGong);
    // The settlement is looked up again by its bill number. If several rows carry the same number,
    // the first one in the result is selected, which is the newest because the query sorts by
    // settlement time in descending order.
    ShuaXin("SHOUFEIDANJUHAO", ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")));
}
