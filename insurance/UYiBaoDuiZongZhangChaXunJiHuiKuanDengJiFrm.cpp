/*
 * Lists stored reconciliations by the time they were made, shows the settlements of the current
 * one, and registers the fund's payment against it. A query fills the upper grid, a change of its
 * current row reloads the detail grid and the read-only boxes of the payment panel, and the
 * payment handler reads that same row. Registering goes through validation, a confirmation and
 * YiBaoDuiZhang_HuiKuanDengJi, after which the list is queried again. Printing takes the current
 * reconciliation's number, while export takes whichever grid is on the open tab.
 */
#include "UYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm.h"

#include "UYiBaoDuiZhangShuJu.h"
#include "UYiBaoDuiZongZhangHeMingXiZhangFrm.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "widgets/UFormParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Passed for both printing and template design, so the two handlers address the same kind of
// document.
const QString kLeiBie = QStringLiteral("医保清算申请单及总对账单");

// Field name and heading of the columns shown. The two _MC fields are not in the SELECT; ChaXun
// adds them through biaoQian, so dropping those calls would leave these entries without data.
const QVector<QPair<QString, QString>> kColumns3201 = {
    {"ZONGZHANGDANJUHAO", "对账单据号"},  {"DUIZHANGCAOZUOSHIJIAN", "对账时间"}, {"CAOZUOYUANXINGMING", "对账人"},
    {"INSUTYPE_MC", "险种"},             {"CLR_TYPE_MC", "清算类别"},          {"SETL_OPTINS", "结算经办机构"},
    {"STMT_BEGNDATE", "对账开始日期"},    {"STMT_ENDDATE", "对账截至日期"},     {"MEDFEE_SUMAMT", "医疗费总额"},
    {"FUND_PAY_SUMAMT", "基金支付总额"},  {"ACCT_PAY", "个人账户支付"},         {"CASH_PAYAMT", "个人现金支付"},
    {"FIXMEDINS_SETL_CNT", "结算笔数"},   {"SHIFOUYIQINGSUAN", "已回款"},       {"QINGSUANHUIKUANSHIJIAN", "回款时间"},
    {"QINGSUANHUIKUANJINE", "回款金额"},  {"QINGSUANKOUKUANJINE", "扣款金额"},  {"QINGSUANKOUKUANBEIZHU", "回款备注"}};

// INSUTYPE_MC, MED_TYPE_MC and PSN_SETLWAY_MC likewise come from the biaoQian calls in JieSuanDan.
// The query returns more fields than are listed here.
const QVector<QPair<QString, QString>> kColumnsJieSuan = {
    {"SETL_ID", "结算ID"},          {"SETL_TIME", "结算时间"},        {"PSN_NAME", "姓名"},
    {"CERTNO", "证件号码"},          {"INSUTYPE_MC", "险种"},         {"MED_TYPE_MC", "医疗类别"},
    {"MEDFEE_SUMAMT", "医疗费总额"}, {"FUND_PAY_SUMAMT", "基金支付"}, {"ACCT_PAY", "个人账户支付"},
    {"PSN_CASH_PAY", "个人现金支付"}, {"PSN_SETLWAY_MC", "结算方式"}, {"SHIFOUCHEXIAO", "已撤销"},
    {"SHOUFEIDANJUHAO", "收费单号"}, {"MDTRT_ID", "就诊ID"},          {"PSN_NO", "人员编号"},
    {"CLR_OPTINS", "清算经办机构"},  {"EMP_NAME", "单位名称"}};

// A column with the dictionary label of each row's code.
void biaoQian(fb::DataSet &ds, const char *col, const char *type)
{
    // The label goes into a new string column named after the code column, so INSUTYPE gains
    // INSUTYPE_MC and the code itself stays available.
    fb::Field f;
    f.name = QString::fromLatin1(col) + QStringLiteral("_MC");
    f.type = fb::FieldType::String;
    const int to = ds.addField(f);
    const int from = ds.fieldIndex(QString::fromLatin1(col));
    // The dictionary key is the type, a bar and the code, as in "insutype|" plus the row's value.
    // The code is trimmed because padding would make a different key.
    for (int r = 0; r < ds.rowCount(); ++r)
        ds.setValue(r, to,
                    TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|'
                                                               + ds.value(r, from).toString().trimmed()));
}

// A text that is not a number counts as -1, as typed amounts always have.
Decimal amountOf(const QString &text)
{
    // The fallback lets HuiKuanJiaoYan refuse bad text with its range checks alone: "1.2.3"
    // becomes -1, which fails both "above 0" for the payment and "not below 0" for the deduction.
    return Decimal::parse(text.trimmed()).value_or(Decimal::fromInt(-1));
}

} // namespace

fb::DataSet TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::ChaXun(const QDate &d1, const QDate &d2,
                                                                const QString &insutype, const QString &clr_type,
                                                                const QString &setl_optins, int huikuan)
{
    // The date range applies to when the reconciliation was made, not to the period it covers. The
    // LEFT JOIN keeps reconciliations whose operator has no user row; their name is then empty.
    QString sql = QStringLiteral(
        "SELECT A.ZONGZHANGDANJUHAO, A.CAOZUOYUANSN, A.DUIZHANGCAOZUOSHIJIAN, A.R_GUID, A.R_LASTMODIFYTIME, "
        "A.DUIZHANGBEIZHUXINXI, A.SHIFOUYIQINGSUAN, A.QINGSUANHUIKUANSHIJIAN, A.QINGSUANHUIKUANJINE, "
        "A.QINGSUANKOUKUANJINE, A.QINGSUANKOUKUANBEIZHU, A.INSUTYPE, A.CLR_TYPE, A.SETL_OPTINS, A.STMT_BEGNDATE, "
        "A.STMT_ENDDATE, A.MEDFEE_SUMAMT, A.FUND_PAY_SUMAMT, A.ACCT_PAY, A.CASH_PAYAMT, A.FIXMEDINS_SETL_CNT, "
        "A.REFD_SETL_FLAG, U.USERNAME AS CAOZUOYUANXINGMING FROM G_BK02_3201 A LEFT JOIN G_AE01_A1 U ON "
        "A.CAOZUOYUANSN = U.USERSN WHERE A.DUIZHANGCAOZUOSHIJIAN BETWEEN :SQLDT1 AND :SQLDT2");
    // BETWEEN includes both ends, so d2 is stretched to its last millisecond; with plain midnight
    // the whole last day would be missing.
    fb::Params p{{"SQLDT1", QDateTime(d1, QTime(0, 0))}, {"SQLDT2", QDateTime(d2, QTime(23, 59, 59, 999))}};
    // An empty code adds neither the condition nor its parameter. The two must be added together,
    // or the statement and its bindings no longer fit.
    if (!insutype.isEmpty()) {
        sql += QStringLiteral(" AND A.INSUTYPE = :INSUTYPE");
        p.insert("INSUTYPE", insutype);
    }
    if (!clr_type.isEmpty()) {
        sql += QStringLiteral(" AND A.CLR_TYPE = :CLR_TYPE");
        p.insert("CLR_TYPE", clr_type);
    }
    // Trimmed for the test as well as for the value, so a box holding only blanks means no
    // restriction.
    if (!setl_optins.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND A.SETL_OPTINS = :SETL_OPTINS");
        p.insert("SETL_OPTINS", setl_optins.trimmed());
    }
    // The numbers are the positions in ComboBox_ShiFouHuiKuan: 0 all, 1 paid, 2 unpaid. Any other
    // value leaves the payment state unrestricted.
    if (huikuan == 1)
        sql += QStringLiteral(" AND A.SHIFOUYIQINGSUAN = TRUE");
    else if (huikuan == 2)
        sql += QStringLiteral(" AND A.SHIFOUYIQINGSUAN = FALSE");
    // Newest first; the number settles the order of reconciliations made at the same moment.
    sql += QStringLiteral(" ORDER BY A.DUIZHANGCAOZUOSHIJIAN DESC, A.ZONGZHANGDANJUHAO DESC");
    fb::DataSet ds = dataaccess::query(*MyDataModule(), sql, p);
    biaoQian(ds, "INSUTYPE", "insutype");
    biaoQian(ds, "CLR_TYPE", "clr_type");
    return ds;
}

fb::DataSet TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::JieSuanDan(qint64 zongzhangdanjuhao)
{
    // Starts from the stored rows and joins the settlements to the left, so an id whose settlement
    // row is not found still appears, with its other fields empty. SETL_ID is therefore taken from
    // D and not from B.
    fb::DataSet ds = dataaccess::query(*MyDataModule(),
        QStringLiteral(
            "SELECT B.SHOUFEIDANJUHAO, B.JIESUANZHESN, B.SHIFOUCHEXIAO, B.CHEXIAOSHIJIAN, B.BINGRENSN, B.XM, B.XB, "
            "B.DISE_CODG, B.DISE_NAME, B.IPT_OTP_NO, B.PSN_NO, B.PSN_NAME, B.PSN_CERT_TYPE, B.CERTNO, B.GEND, B.NATY, "
            "B.BRDY, B.PSN_TYPE, B.CVLSERV_FLAG, B.MDTRT_CERT_TYPE, B.MDTRT_CERT_NO, B.MED_TYPE, B.PSN_SETLWAY, "
            "B.MDTRT_ID, B.CHRG_BCHNO, B.INSUTYPE, B.ACCT_USED_FLAG, B.SETL_TIME, D.SETL_ID, B.MEDFEE_SUMAMT, "
            "B.FULAMT_OWNPAY_AMT, B.OVERLMT_SELFPAY, B.PRESELFPAY_AMT, B.INSCP_SCP_AMT, B.ACT_PAY_DEDC, "
            "B.FUND_PAY_SUMAMT, B.PSN_PART_AMT, B.ACCT_PAY, B.PSN_CASH_PAY, B.HOSP_PART_AMT, B.BALC, "
            "B.ACCT_MULAID_PAY, B.MEDINS_SETL_ID, B.CLR_OPTINS, B.CLR_WAY, B.CLR_TYPE, B.HIFDM_PAY, B.EXP_CONTENT, "
            "B.INSUPLC_ADMDVS, B.EMP_NAME, D.ZONGZHANGDANJUHAO FROM G_BK02_3202 D LEFT JOIN G_BA02_A2207A B ON "
            "B.SETL_ID = D.SETL_ID WHERE D.ZONGZHANGDANJUHAO = :ZONGZHANGDANJUHAO ORDER BY B.SETL_TIME DESC"),
        {{"ZONGZHANGDANJUHAO", zongzhangdanjuhao}});
    biaoQian(ds, "INSUTYPE", "insutype");
    biaoQian(ds, "MED_TYPE", "med_type");
    biaoQian(ds, "PSN_SETLWAY", "psn_setlway");
    return ds;
}

QString TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::HuiKuanJiaoYan(bool paid, const QDate &reconciled,
                                                                    const QDate &paidOn, const QString &amount,
                                                                    const QString &deduction, int &field)
{
    // `field` tells the caller which input to focus: 1 the payment date, 2 the amount, 3 the
    // deduction. It stays 0 for a reconciliation already paid, where no input could help.
    field = 0;
    if (paid)
        return QStringLiteral("该笔对总账已经回款登记，不能重复登记!");
    // Both are plain dates, so a payment on the day of the reconciliation passes and one dated the
    // day before does not.
    if (reconciled > paidOn) {
        field = 1;
        return QStringLiteral("回款的时间，不能早于对账的操作时间!");
    }
    // The payment must be above zero, while the deduction below may be exactly 0.
    if (amountOf(amount) <= Decimal::fromInt(0)) {
        field = 2;
        return QStringLiteral("回款总金额输入错误!");
    }
    if (amountOf(deduction) < Decimal::fromInt(0)) {
        field = 3;
        return QStringLiteral("扣款总金额输入错误!");
    }
    // An empty text means that the entry may be registered; the tests run in order and report the
    // first failure.
    return QString();
}

TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm(QWidget *Owner,
                                                                                       TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保对总账历史查询及医保回款登记"));
    // Closing deletes the window, which is what makes the destructor send its closing message.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before the block below, which fills combo boxes that buildUi creates.
    buildUi();
    try {
        // If the settings or the dictionary cannot be loaded, the error is shown and the window
        // still opens, with the combo boxes filled as far as the block got.
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        TianChongBianMaXiaLa(ComboBox_ZongZhang_INSUTYPE, QStringLiteral("(全部)"), QStringLiteral("insutype"),
                             m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanXianZhong());
        TianChongBianMaXiaLa(ComboBox_ZongZhang_CLR_TYPE, QStringLiteral("(全部)"), QStringLiteral("clr_type"),
                             m_YiBaoJieKou.HuoQuMenZhenQingSuanKeXuanLeiBie());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Paired with the cSuoLueTu_GuanBi message in the destructor; it is sent even when loading
    // failed above, so the two stay balanced.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::~TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *filters = new QGroupBox(QStringLiteral("查询组合条件"), this);
    auto *g = new QGridLayout(filters);
    const QDate today = QDate::currentDate();
    DateEdit_ZongZhang_Dt1 = new QDateEdit(today, filters);
    DateEdit_ZongZhang_Dt2 = new QDateEdit(today, filters);
    for (QDateEdit *e : {DateEdit_ZongZhang_Dt1, DateEdit_ZongZhang_Dt2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        e->setToolTip(QStringLiteral("以医保系统发生时间为准"));
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_ZongZhang_Dt1, DateEdit_ZongZhang_Dt2);
    ComboBox_ZongZhang_INSUTYPE = new QComboBox(filters);
    ComboBox_ZongZhang_CLR_TYPE = new QComboBox(filters);
    Edit_ZongZhang_setl_optins = new QLineEdit(filters);
    ComboBox_ShiFouHuiKuan = new QComboBox(filters);
    // The order matters: ChaXun receives the index, not the text, so a new entry may only go at
    // the end and needs its own branch there.
    ComboBox_ShiFouHuiKuan->addItems({QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")});
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), filters);
    const QList<QPair<QString, QWidget *>> row = {{QStringLiteral("操作起始日期"), DateEdit_ZongZhang_Dt1},
                                                  {QStringLiteral("操作截至日期"), DateEdit_ZongZhang_Dt2},
                                                  {QStringLiteral("指定医保险种"), ComboBox_ZongZhang_INSUTYPE},
                                                  {QStringLiteral("指定清算类别"), ComboBox_ZongZhang_CLR_TYPE},
                                                  {QStringLiteral("结算经办机构"), Edit_ZongZhang_setl_optins},
                                                  {QStringLiteral("指定是否回款"), ComboBox_ShiFouHuiKuan}};
    // Three label and editor pairs to a row: item 4 goes to row 1 with its label in column 2 and
    // its editor in column 3. Columns 0 to 5 are thus taken and the query button uses column 6.
    for (int i = 0; i < row.size(); ++i) {
        g->addWidget(new QLabel(row[i].first, filters), i / 3, (i % 3) * 2);
        g->addWidget(row[i].second, i / 3, (i % 3) * 2 + 1);
    }
    g->addWidget(Button_ChaXun, 1, 6);
    g->setColumnStretch(7, 1);
    root->addWidget(filters);

    auto *bar = new QHBoxLayout;
    CornerButton_ExportToXls = new QPushButton(QStringLiteral("导出Excel表"), this);
    CornerButton_ExportToXls->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    Button1 = new QPushButton(QStringLiteral("医保回款登记"), this);
    Button_DaYinZongZhangDan = new QPushButton(QStringLiteral("打印总对账单"), this);
    Button_SheJiZongZhangDan = new QPushButton(QStringLiteral("设计打印模板"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {CornerButton_ExportToXls, Button1, Button_DaYinZongZhangDan, Button_SheJiZongZhangDan})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(Button_Exit);
    root->addLayout(bar);

    Panel_HuiKuan = new QGroupBox(QStringLiteral("医保清算回款登记"), this);
    auto *p = new QGridLayout(Panel_HuiKuan);
    auto *note = new QLabel(QStringLiteral("回款登记后,即锁定该笔总账"), Panel_HuiKuan);
    note->setStyleSheet(QStringLiteral("color:#c00000;"));
    Edit_DuiZhangKaiShi = readOnly(Panel_HuiKuan);
    Edit_DuiZhangJieZhi = readOnly(Panel_HuiKuan);
    Edit_YiLiaoFeiZongE = readOnly(Panel_HuiKuan);
    DateEdit_HuiKuanRiQi = new QDateEdit(today, Panel_HuiKuan);
    DateEdit_HuiKuanRiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_HuiKuanRiQi->setCalendarPopup(true);
    Edit_HuiKuan_ZongJinE = new QLineEdit(Panel_HuiKuan);
    Edit_HuiKuan_KouKuanJinE = new QLineEdit(Panel_HuiKuan);
    // Nine characters hold 999999.99 at most when two decimals are typed. The validator admits
    // digits and points, so no minus sign can be entered, but a text such as "1.2.3" gets through
    // and is left to HuiKuanJiaoYan.
    for (QLineEdit *e : {Edit_HuiKuan_ZongJinE, Edit_HuiKuan_KouKuanJinE}) {
        e->setMaxLength(9);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    }
    Edit_HuiKuan_BZXX = new QLineEdit(Panel_HuiKuan);
    Edit_HuiKuan_BZXX->setMaxLength(9);
    Edit_HuiKuan_BZXX->setPlaceholderText(QStringLiteral("选填备注"));
    Button_HuiKuanLuRu = new QPushButton(QStringLiteral("确认录入"), Panel_HuiKuan);
    Button_ShouRuLuRu_GuanBi = new QPushButton(QStringLiteral("关闭登记"), Panel_HuiKuan);
    p->addWidget(note, 0, 0, 1, 2);
    const QList<QPair<QString, QWidget *>> fields = {{QStringLiteral("对账开始日期"), Edit_DuiZhangKaiShi},
                                                     {QStringLiteral("对账截至日期"), Edit_DuiZhangJieZhi},
                                                     {QStringLiteral("医疗费总额"), Edit_YiLiaoFeiZongE},
                                                     {QStringLiteral("回款时间"), DateEdit_HuiKuanRiQi},
                                                     {QStringLiteral("回款金额"), Edit_HuiKuan_ZongJinE},
                                                     {QStringLiteral("扣款金额"), Edit_HuiKuan_KouKuanJinE},
                                                     {QStringLiteral("回款备注"), Edit_HuiKuan_BZXX}};
    // Four pairs to a row, below the note in row 0. The seventh field ends at row 2, column 5, and
    // the two buttons take columns 6 and 7, where an eighth pair would go.
    for (int i = 0; i < fields.size(); ++i) {
        p->addWidget(new QLabel(fields[i].first, Panel_HuiKuan), 1 + i / 4, (i % 4) * 2);
        p->addWidget(fields[i].second, 1 + i / 4, (i % 4) * 2 + 1);
    }
    p->addWidget(Button_HuiKuanLuRu, 2, 6);
    p->addWidget(Button_ShouRuLuRu_GuanBi, 2, 7);
    // The panel starts hidden and is opened by Button1Click once there is a current row.
    Panel_HuiKuan->hide();
    root->addWidget(Panel_HuiKuan);

    TabControl = new QTabWidget(this);
    auto *t1 = new QWidget(TabControl);
    auto *l1 = new QVBoxLayout(t1);
    Grid_3201.build(t1, l1);
    Grid_3201.view->setObjectName(QStringLiteral("Grid_3201"));
    auto *t2 = new QWidget(TabControl);
    auto *l2 = new QVBoxLayout(t2);
    Grid_JieSuanDan.build(t2, l2);
    Grid_JieSuanDan.view->setObjectName(QStringLiteral("Grid_JieSuanDan"));
    TabControl->addTab(t1, QStringLiteral("对总账历史查询结果"));
    TabControl->addTab(t2, QStringLiteral("当前对总账单据包含明细"));
    root->addWidget(TabControl, 1);

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_ChaXunClick);
    connect(Button1, &QPushButton::clicked, this, &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button1Click);
    connect(Button_ShouRuLuRu_GuanBi, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_ShouRuLuRu_GuanBiClick);
    connect(Button_HuiKuanLuRu, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_HuiKuanLuRuClick);
    connect(Button_DaYinZongZhangDan, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_DaYinZongZhangDanClick);
    connect(Button_SheJiZongZhangDan, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_SheJiZongZhangDanClick);
    connect(CornerButton_ExportToXls, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::CornerButton_ExportToXlsClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    DateEdit_ZongZhang_Dt1->setFocus();
    resize(1240, 680);
}

int TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::currentRow() const
{
    // Gives the row in the data set, not on screen: the view works on the proxy, whose order may
    // differ, so the index is mapped back before anyone reads a value with it. -1 means no rows or
    // no current one.
    if (Grid_3201.model->rowCount() == 0)
        return -1;
    const QModelIndex i = Grid_3201.view->currentIndex();
    return i.isValid() ? Grid_3201.proxy->mapToSource(i).row() : -1;
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_ChaXunClick()
{
    // Closes an entry in progress before the rows beneath it are replaced, so the panel does not
    // stay open on a different reconciliation.
    Panel_HuiKuan->hide();
    try {
        Grid_3201.model->setDataSet(ChaXun(DateEdit_ZongZhang_Dt1->date(), DateEdit_ZongZhang_Dt2->date(),
                                           ComboBox_ZongZhang_INSUTYPE->currentData().toString(),
                                           ComboBox_ZongZhang_CLR_TYPE->currentData().toString(),
                                           Edit_ZongZhang_setl_optins->text(), ComboBox_ShiFouHuiKuan->currentIndex()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        // A failed query leaves the previous rows in the grid.
        return;
    }
    for (const char *m : {"MEDFEE_SUMAMT", "FUND_PAY_SUMAMT", "ACCT_PAY", "CASH_PAYAMT", "QINGSUANHUIKUANJINE",
                          "QINGSUANKOUKUANJINE"})
        Grid_3201.model->setDecimals(QString::fromLatin1(m), 2);
    for (const char *t : {"DUIZHANGCAOZUOSHIJIAN", "QINGSUANHUIKUANSHIJIAN"})
        Grid_3201.model->setDateTimeFormat(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const char *t : {"STMT_BEGNDATE", "STMT_ENDDATE"})
        Grid_3201.model->setDateTimeFormat(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd"));
    Grid_3201.showColumns(kColumns3201);
    // This runs after each successful query; UniqueConnection keeps repeated queries from stacking
    // up connections, which would load the details several times for one row change.
    connect(Grid_3201.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::currentChanged, Qt::UniqueConnection);
    if (Grid_3201.model->rowCount() > 0)
        Grid_3201.view->selectRow(0);
    // Called directly as well, because with an empty result no row is selected and the details of
    // the former list would otherwise remain.
    currentChanged();
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::currentChanged()
{
    const int r = currentRow();
    // Stays empty when there is no current row or the query fails, so setting it below clears the
    // detail grid instead of leaving another reconciliation's settlements there.
    fb::DataSet ds;
    try {
        if (r >= 0)
            ds = JieSuanDan(Grid_3201.model->dataSet().value(r, QStringLiteral("ZONGZHANGDANJUHAO")).toLongLong());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    Grid_JieSuanDan.model->setDataSet(ds);
    for (const char *m : {"MEDFEE_SUMAMT", "FUND_PAY_SUMAMT", "ACCT_PAY", "PSN_CASH_PAY"})
        Grid_JieSuanDan.model->setDecimals(QString::fromLatin1(m), 2);
    Grid_JieSuanDan.model->setDateTimeFormat(QStringLiteral("SETL_TIME"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_JieSuanDan.showColumns(kColumnsJieSuan);
    // These boxes follow the current row even while the panel is hidden. The confirmation in
    // Button_HuiKuanLuRuClick takes the period from them, so they must match that row.
    if (r >= 0) {
        const fb::DataSet &a = Grid_3201.model->dataSet();
        Edit_DuiZhangKaiShi->setText(a.value(r, QStringLiteral("STMT_BEGNDATE")).toDate().toString("yyyy-MM-dd"));
        Edit_DuiZhangJieZhi->setText(a.value(r, QStringLiteral("STMT_ENDDATE")).toDate().toString("yyyy-MM-dd"));
        Edit_YiLiaoFeiZongE->setText(
            TValue::fromVariant(a.value(r, QStringLiteral("MEDFEE_SUMAMT"))).asDecimal().toString(2));
    }
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button1Click()
{
    // Without a current row there is nothing to pay, and the panel stays closed.
    if (currentRow() < 0)
        return;
    // a deduction is rare: the box starts at none
    if (Edit_HuiKuan_KouKuanJinE->text().isEmpty())
        Edit_HuiKuan_KouKuanJinE->setText(QStringLiteral("0"));
    Panel_HuiKuan->show();
    DateEdit_HuiKuanRiQi->setFocus();
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_ShouRuLuRu_GuanBiClick()
{
    Panel_HuiKuan->hide();
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_HuiKuanLuRuClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const fb::DataSet &a = Grid_3201.model->dataSet();
    int field = 0;
    // Judges the row as it was loaded, which may be out of date; the condition in the UPDATE of
    // YiBaoDuiZhang_HuiKuanDengJi has the final word. The reconciliation time is cut to its date
    // for the comparison.
    const QString refusal = HuiKuanJiaoYan(a.value(r, QStringLiteral("SHIFOUYIQINGSUAN")).toBool(),
                                           a.value(r, QStringLiteral("DUIZHANGCAOZUOSHIJIAN")).toDateTime().date(),
                                           DateEdit_HuiKuanRiQi->date(), Edit_HuiKuan_ZongJinE->text(),
                                           Edit_HuiKuan_KouKuanJinE->text(), field);
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        // Indexed by `field`, so the order must follow the numbers HuiKuanJiaoYan returns. Entry 0
        // is null because a paid reconciliation has no input to correct.
        QWidget *focus[] = {nullptr, DateEdit_HuiKuanRiQi, Edit_HuiKuan_ZongJinE, Edit_HuiKuan_KouKuanJinE};
        if (focus[field])
            focus[field]->setFocus();
        return;
    }
    // The same texts have just passed validation, so the fallback of -1 cannot occur here.
    const Decimal jine = amountOf(Edit_HuiKuan_ZongJinE->text());
    const Decimal koukuan = amountOf(Edit_HuiKuan_KouKuanJinE->text());
    const QString text =
        QStringLiteral("确认该笔回款录入吗？回款登记后，该笔对账不能再发起对账，只能查询对账历史数据!\r\n对账开始日期:")
        + Edit_DuiZhangKaiShi->text() + QStringLiteral("\r\n对账截至日期:") + Edit_DuiZhangJieZhi->text()
        + QStringLiteral("\r\n对账险种:") + a.value(r, QStringLiteral("INSUTYPE_MC")).toString()
        + QStringLiteral("\r\n清算类型:") + a.value(r, QStringLiteral("CLR_TYPE_MC")).toString()
        + QStringLiteral("\r\n\r\n----------------------------\r\n回款时间:")
        + DateEdit_HuiKuanRiQi->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("\r\n回款金额:")
        + jine.toString(2) + QStringLiteral("\r\n扣款金额:") + koukuan.toString(2);
    // Anything but yes leaves the database unchanged and the panel open with what was typed.
    if (TzqkFunPack::MessageBox_Confirm(text) != TzqkFunPack::mrYes)
        return;
    // Copied out now, because the query after a success replaces the data set that `a` refers to,
    // and the number is still needed to find the row again.
    const qint64 no = a.value(r, QStringLiteral("ZONGZHANGDANJUHAO")).toLongLong();
    QString error;
    if (!YiBaoDuiZhang_HuiKuanDengJi(*MyDataModule(), m_pUSD, no, DateEdit_HuiKuanRiQi->date(), jine, koukuan,
                                     Edit_HuiKuan_BZXX->text(), error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // Reloads the row with its paid flag, so another attempt on it is refused by HuiKuanJiaoYan.
    // With the filter on "否" the row no longer matches and leaves the list.
    Button_ChaXunClick();
    Grid_3201.locate(QStringLiteral("ZONGZHANGDANJUHAO"), no);
    Panel_HuiKuan->hide();
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_DaYinZongZhangDanClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // The pointer owns the frame and deletes it on leaving the handler, so DaYinShuJu must be
    // finished with it when it returns. If no frame is created, nothing is printed.
    std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, kLeiBie));
    if (!f)
        return;
    f->setVisible(false);
    // Only the number is handed over from the grid, not the displayed values.
    f->DaYinShuJu(&m_pUSD, Grid_3201.model->dataSet().value(r, QStringLiteral("ZONGZHANGDANJUHAO")).toLongLong(),
                  {TValue(QString())});
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::Button_SheJiZongZhangDanClick()
{
    // This window is the parent here, but the pointer still deletes the frame first, which also
    // removes it from the parent's children.
    std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(this, kLeiBie));
    if (!f)
        return;
    f->setVisible(false);
    f->SheJiDaYinMuBan(&m_pUSD);
}

void TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm::CornerButton_ExportToXlsClick()
{
    // Picks the grid of the open tab by position, so the order of the addTab calls in buildUi
    // matters. With no such tab there is no grid and nothing is offered for export.
    QTableView *grid = TabControl->currentIndex() == 0 ? Grid_3201.view
                       : TabControl->currentIndex() == 1 ? Grid_JieSuanDan.view
                                                         : nullptr;
    if (grid)
        ShowShuJuDaoChuPopup(CornerButton_ExportToXls, &m_pUSD, grid);
}
