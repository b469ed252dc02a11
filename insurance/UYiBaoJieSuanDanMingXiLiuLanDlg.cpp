/*
 * Shows a list of fee details, already fetched by the caller, in a grid and repeats the current
 * row in a panel of read-only fields. TianChongMingXi turns the list into an in-memory table whose
 * columns come from kColumns. Grid cells and panel fields both take their text from XianShiWenBen,
 * so the two show a value alike. The constructor builds the widgets first, then loads the
 * dictionary, then fills the table, and a change of the current row refreshes the panel.
 */
#include "UYiBaoJieSuanDanMingXiLiuLanDlg.h"

#include "UYiBaoRenYuanChaXun.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using F = fb::FieldType;

namespace {

// One column of the in-memory table. The name is also the key for the label lookup, the header and
// the panel, and the type decides how XianShiWenBen formats the value.
struct Column {
    const char *name;
    F type;
    const char *caption;
};

// The 29 fields shown, in grid order.
const Column kColumns[] = {
    {"med_type", F::String, "医疗类别"},          {"fee_ocur_time", F::Timestamp, "费用发生时间"},
    {"cnt", F::Decimal, "数量"},                  {"pric", F::Decimal, "单价"},
    {"det_item_fee_sumamt", F::Decimal, "明细项目费用总额"}, {"pric_uplmt_amt", F::Decimal, "定价上限金额"},
    {"selfpay_prop", F::Decimal, "自付比例"},     {"fulamt_ownpay_amt", F::Decimal, "全自费金额"},
    {"overlmt_amt", F::Decimal, "超限价金额"},    {"preselfpay_amt", F::Decimal, "先行自付金额"},
    {"inscp_scp_amt", F::Decimal, "符合政策范围金额"}, {"chrgitm_lv", F::String, "收费项目等级"},
    {"hilist_code", F::String, "医保目录编码"},   {"hilist_name", F::String, "医保目录名称"},
    {"list_type", F::String, "目录类别"},         {"medins_list_codg", F::String, "医药机构目录编码"},
    {"medins_list_name", F::String, "医药机构目录名称"}, {"med_chrgitm_type", F::String, "医疗收费项目类别"},
    {"prodname", F::String, "商品名"},            {"spec", F::String, "规格"},
    {"dosform_name", F::String, "剂型名称"},      {"hosp_appr_flag", F::String, "医院审批标志"},
    {"tcmdrug_used_way", F::String, "中药使用方式"}, {"bas_medn_flag", F::String, "基本药物标志"},
    {"hi_nego_drug_flag", F::String, "医保谈判药品标志"}, {"chld_medc_flag", F::String, "儿童用药标志"},
    {"list_sp_item_flag", F::String, "目录特项标志"}, {"drt_reim_flag", F::String, "直报标志"},
    {"opter_name", F::String, "经办人姓名"},
};

// Fields whose stored code is shown as a dictionary label. A field not listed here, such as
// med_type, shows its stored text.
const char *const kLabelled[] = {"chrgitm_lv",        "list_type",      "med_chrgitm_type", "hosp_appr_flag",
                                 "tcmdrug_used_way",  "bas_medn_flag",  "hi_nego_drug_flag", "chld_medc_flag",
                                 "list_sp_item_flag", "drt_reim_flag"};

// The comparison is exact and case-sensitive, so names must be spelled as in kColumns.
bool labelled(const QString &field)
{
    for (const char *l : kLabelled)
        if (field == QLatin1String(l))
            return true;
    return false;
}

// The fields under the grid, in the order of the panel.
const std::pair<const char *, const char *> kPanel[] = {
    {"医保目录", "hilist_code"},       {"医保名称", "hilist_name"},     {"目录ID", "medins_list_codg"},
    {"本机构名称", "medins_list_name"}, {"数量", "cnt"},                 {"单价", "pric"},
    {"小计", "det_item_fee_sumamt"},   {"定价上限", "pric_uplmt_amt"},  {"自付比例", "selfpay_prop"},
    {"全自费金额", "fulamt_ownpay_amt"}, {"超限价金额", "overlmt_amt"},  {"先行自付金额", "preselfpay_amt"},
    {"符合政策范围金额", "inscp_scp_amt"}, {"项目等级", "chrgitm_lv"},   {"医院审批", "hosp_appr_flag"},
    {"中药使用", "tcmdrug_used_way"},  {"基药标志", "bas_medn_flag"},   {"医保谈判", "hi_nego_drug_flag"},
    {"目录特项", "list_sp_item_flag"}, {"直报标志", "drt_reim_flag"}};

// The zero date the platform's empty times read as.
QDateTime zeroTime()
{
    // TianChongMingXi stores this for an item without a valid fee time, and the cell then reads
    // "1899-12-30 00:00" instead of staying blank.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// Labels as the dictionary gives them; an empty code stays an empty cell.
class TMingXiBiaoQianModel : public TYiBaoZiDianLieModel {
public:
    using TYiBaoZiDianLieModel::TYiBaoZiDianLieModel;
    // Replaces the display text alone; the other roles keep the base model's answer. The model
    // column is used directly as the field index of the data set.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return TYiBaoJieSuanDanMingXiLiuLanDlg::XianShiWenBen(dataSet(), index.row(),
                                                                 dataSet().field(index.column()).name);
        return TYiBaoZiDianLieModel::data(index, role);
    }
};

// The fields are added from kColumns even for an empty list, so the grid has its columns and
// headers without rows.
fb::DataSet TYiBaoJieSuanDanMingXiLiuLanDlg::TianChongMingXi(const QList<_Rec5204Out_item> &list)
{
    fb::DataSet ds;
    for (const Column &c : kColumns) {
        fb::Field f;
        f.name = QString::fromLatin1(c.name);
        f.type = c.type;
        // Two decimals, the same number that XianShiWenBen prints.
        f.scale = c.type == F::Decimal ? 2 : 0;
        ds.addField(f);
    }
    auto dec = [](const Decimal &d) { return QVariant::fromValue(d); };
    for (const _Rec5204Out_item &i : list) {
        // The values are matched to the fields by position, so this list must keep the order of
        // kColumns. As they are passed as variants, a swapped pair would not stop the build but
        // would show a value under the wrong heading. A new column has to be added at the same
        // place in both.
        ds.appendRow({i.med_type,
                      i.fee_ocur_time.isValid() ? i.fee_ocur_time : zeroTime(),
                      dec(i.cnt),
                      dec(i.pric),
                      dec(i.det_item_fee_sumamt),
                      dec(i.pric_uplmt_amt),
                      dec(i.selfpay_prop),
                      dec(i.fulamt_ownpay_amt),
                      dec(i.overlmt_amt),
                      dec(i.preselfpay_amt),
                      dec(i.inscp_scp_amt),
                      i.chrgitm_lv,
                      i.hilist_code,
                      i.hilist_name,
                      i.list_type,
                      i.medins_list_codg,
                      i.medins_list_name,
                      i.med_chrgitm_type,
                      i.prodname,
                      i.spec,
                      i.dosform_name,
                      i.hosp_appr_flag,
                      i.tcmdrug_used_way,
                      i.bas_medn_flag,
                      i.hi_nego_drug_flag,
                      i.chld_medc_flag,
                      i.list_sp_item_flag,
                      i.drt_reim_flag,
                      i.opter_name});
    }
    return ds;
}

// An unknown field or a row outside the table gives an empty text. XianShiDangQianHang relies on
// this: it passes row -1 for an empty table to blank the panel.
QString TYiBaoJieSuanDanMingXiLiuLanDlg::XianShiWenBen(const fb::DataSet &ds, int row, const QString &field)
{
    const int col = ds.fieldIndex(field);
    if (col < 0 || row < 0 || row >= ds.rowCount())
        return QString();
    const QVariant v = ds.value(row, col);
    switch (ds.field(col).type) {
    case F::Decimal:
        // A missing amount stays blank and is not shown as 0.00; an amount of 12.5 reads "12.50".
        return v.isValid() ? ds.tvalue(row, field).asDecimal().toString(2) : QString();
    case F::Timestamp:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        break;
    }
    // The code is trimmed for the lookup only. A labelled field holding nothing but spaces skips
    // the lookup, and unlabelled text is returned as stored.
    const QString code = v.toString().trimmed();
    if (labelled(field) && !code.isEmpty())
        return TYiBaoChaXunWenBen::BiaoQian(field, code);
    return v.toString();
}

TYiBaoJieSuanDanMingXiLiuLanDlg::TYiBaoJieSuanDanMingXiLiuLanDlg(QWidget *Owner, const QString &_psn_name,
                                                                 const QString &_setl_id, const Decimal &_medfee_sumamt,
                                                                 const QDateTime &_setl_time,
                                                                 const QList<_Rec5204Out_item> &_list5204,
                                                                 const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保端-结算单明细项目浏览"));
    // Must come before the texts are set, since the edit, grid and model pointers are null until
    // then.
    buildUi();
    // The details are already in memory, so a failed load is reported and the dialog still opens.
    // The dictionary is loaded before the table is filled because the column widths below are
    // measured on the displayed labels.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    Edit_setl_id->setText(_setl_id);
    Edit_psn_name->setText(_psn_name);
    Edit_setl_time->setText(_setl_time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    Edit_medfee_sumamt->setText(_medfee_sumamt.toString(2));
    m_model->setDataSet(TianChongMingXi(_list5204));
    // Headers are set by field name. The captions are UTF-8 text, while the names are plain ASCII.
    for (const Column &c : kColumns)
        m_model->setHeader(QString::fromLatin1(c.name), QString::fromUtf8(c.caption));
    // Runs after data and headers are in place, as it measures both.
    Grid_5204->resizeColumnsToContents();
    if (m_model->rowCount() > 0)
        Grid_5204->selectRow(0);
    // Selecting a row already refreshes the panel through the signal, but an empty table selects
    // nothing, so this call covers that case.
    XianShiDangQianHang();
}

TYiBaoJieSuanDanMingXiLiuLanDlg::~TYiBaoJieSuanDanMingXiLiuLanDlg() = default;

void TYiBaoJieSuanDanMingXiLiuLanDlg::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    // Takes the member pointer by reference, so the editor created here is also the one the
    // constructor fills later.
    auto field = [&](const QString &caption, QLineEdit *&edit) {
        edit = new QLineEdit(this);
        edit->setReadOnly(true);
        head->addWidget(new QLabel(caption, this));
        head->addWidget(edit, 1);
    };
    field(QStringLiteral("结算时间"), Edit_setl_time);
    field(QStringLiteral("结算单号"), Edit_setl_id);
    field(QStringLiteral("刷卡人名"), Edit_psn_name);
    field(QStringLiteral("费用总额"), Edit_medfee_sumamt);
    Edit_medfee_sumamt->setAlignment(Qt::AlignRight);
    Button_GuanBi = new QPushButton(QStringLiteral("关闭窗口"), this);
    head->addWidget(Button_GuanBi);
    root->addLayout(head);

    m_model = new TMingXiBiaoQianModel(this);
    Grid_5204 = new QTableView(this);
    Grid_5204->setObjectName(QStringLiteral("Grid_5204"));
    Grid_5204->setModel(m_model);
    Grid_5204->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_5204->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_5204->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_5204->verticalHeader()->setDefaultSectionSize(24);
    root->addWidget(Grid_5204, 1);

    auto *panel = new QGridLayout;
    int i = 0;
    // Five caption and editor pairs per row. Entry 7, counted from 0, lands in row 7 / 5 = 1 with
    // its caption in column (7 % 5) * 2 = 4 and its editor in column 5. The 20 entries fill four
    // rows.
    for (const auto &p : kPanel) {
        auto *e = new QLineEdit(this);
        e->setReadOnly(true);
        // The field name is the key by which XianShiDangQianHang finds the value; a name that
        // kColumns lacks would leave its editor blank.
        m_dangQianHang.insert(QString::fromLatin1(p.second), e);
        panel->addWidget(new QLabel(QString::fromUtf8(p.first), this), i / 5, (i % 5) * 2);
        panel->addWidget(e, i / 5, (i % 5) * 2 + 1);
        ++i;
    }
    // The odd columns 1 to 9 hold the editors, so these share the spare width and the captions
    // keep their size.
    for (int c = 1; c < 10; c += 2)
        panel->setColumnStretch(c, 1);
    root->addLayout(panel);

    connect(Button_GuanBi, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Connected after setModel, because the view gets its selection model from that call.
    connect(Grid_5204->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { XianShiDangQianHang(); });
    resize(1280, 680);
}

// The grid shows m_model without a proxy, so the view row is the data set row. With no current row
// the first one is shown, and with no rows -1 blanks the fields.
void TYiBaoJieSuanDanMingXiLiuLanDlg::XianShiDangQianHang()
{
    const QModelIndex i = Grid_5204->currentIndex();
    const int row = i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
    for (auto it = m_dangQianHang.begin(); it != m_dangQianHang.end(); ++it)
        it.value()->setText(XianShiWenBen(m_model->dataSet(), row, it.key()));
}
