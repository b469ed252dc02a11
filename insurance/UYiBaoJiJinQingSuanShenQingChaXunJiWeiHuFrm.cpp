/*
 * Lists the clearing applications filed in a date range and lets the operator revoke or print the
 * selected one. A search fills the grid, and the grid's data set then supplies the application's
 * data to both actions, so they work on the row as last loaded and do nothing without a current
 * row. A revocation goes to the insurance platform first and to the local record second, then
 * reruns the search. The constructor loads the interface settings and the insurance dictionary
 * before a search can run, because the readable type names come from that dictionary.
 */
#include "UYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm.h"

#include "UYiBaoDuiZhangShuJu.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Field name and heading of each grid column. The two _MC fields are not in the SELECT; biaoQian
// adds them to the result. MINGXIJILUSN has no heading here but must stay in the SELECT, since the
// revocation reads it from the data set.
const QVector<QPair<QString, QString>> kColumns = {
    {"CLR_YM", "清算年月"},             {"INSUTYPE_MC", "清算险种"},          {"CLR_TYPE_MC", "清算类别"},
    {"CLR_OPTIONS", "清算分中心"},       {"BEGNTIME", "开始日期"},             {"ENDTIME", "结束日期"},
    {"CLR_CNT", "清算人次"},             {"MEDFEE_SUMAMT", "医疗费总额"},      {"OPTINS_PAY_SUMAMT", "经办机构支付总额"},
    {"FUND_PAY_SUMAMT", "基金支付总额"},  {"ACCT_PAY", "个人账户支付"},         {"CASH_PAYAMT", "个人现金支付"},
    {"CLR_APPY_EVT_ID", "清算申请事件ID"}, {"SHENQINGSHIJIAN", "申请时间"},     {"SHENQINGZHEXINGMING", "申请人"},
    {"SHIFOUCHEXIAO", "已撤销"},         {"CHEXIAOSHIJIAN", "撤销时间"},       {"CHEXIAOZHEXINGMING", "撤销人"}};

// Adds a text field named after `col` plus _MC and fills it row by row with the dictionary label
// of the code. The lookup key is type, bar and trimmed code: an INSUTYPE of 310 is looked up as
// "insutype|310". The code field itself is left unchanged because printing needs the code, not the
// label.
void biaoQian(fb::DataSet &ds, const char *col, const char *type)
{
    fb::Field f;
    f.name = QString::fromLatin1(col) + QStringLiteral("_MC");
    f.type = fb::FieldType::String;
    const int to = ds.addField(f);
    const int from = ds.fieldIndex(QString::fromLatin1(col));
    for (int r = 0; r < ds.rowCount(); ++r)
        ds.setValue(r, to,
                    TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QString::fromLatin1(type) + u'|'
                                                               + ds.value(r, from).toString().trimmed()));
}

// Reads a money field as Decimal, so the confirmation text formats it without passing through
// binary floating point here.
Decimal amount(const fb::DataSet &ds, int r, const char *col)
{
    return TValue::fromVariant(ds.value(r, QString::fromLatin1(col))).asDecimal();
}

} // namespace

// The filter is on the time of application, not on the period being cleared. Both user joins are
// LEFT joins, so an application that nobody has revoked still appears, with an empty revoker name.
fb::DataSet TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::ChaXun(const QDate &d1, const QDate &d2, int cheXiao)
{
    QString sql = QStringLiteral(
        "SELECT A.MINGXIJILUSN, A.R_GUID, A.R_LASTMODIFYTIME, A.SHENQINGZHESN, A.SHENQINGSHIJIAN, A.SHIFOUCHEXIAO, "
        "A.CHEXIAOZHESN, A.CHEXIAOSHIJIAN, A.BEGNTIME, A.ENDTIME, A.CLR_TYPE, A.CLR_OPTIONS, A.INSUTYPE, A.CLR_YM, "
        "A.CLR_CNT, A.MEDFEE_SUMAMT, A.OPTINS_PAY_SUMAMT, A.CLR_APPY_EVT_ID, A.FUND_PAY_SUMAMT, A.ACCT_PAY, "
        "A.CASH_PAYAMT, S.USERNAME AS SHENQINGZHEXINGMING, C.USERNAME AS CHEXIAOZHEXINGMING FROM "
        "G_BA02_QINGSUANSHENQING A LEFT JOIN G_AE01_A1 S ON A.SHENQINGZHESN = S.USERSN LEFT JOIN G_AE01_A1 C ON "
        "A.CHEXIAOZHESN = C.USERSN WHERE A.SHENQINGSHIJIAN BETWEEN :SQLDT1 AND :SQLDT2");
    // The values are the positions in the ComboBox_ShiFouCheDan list, so reordering its entries
    // would change what is filtered. Any value other than 1 or 2 adds no condition.
    if (cheXiao == 1)
        sql += QStringLiteral(" AND A.SHIFOUCHEXIAO = TRUE");
    else if (cheXiao == 2)
        sql += QStringLiteral(" AND A.SHIFOUCHEXIAO = FALSE");
    // The record number settles the order of applications made at the same moment.
    sql += QStringLiteral(" ORDER BY A.SHENQINGSHIJIAN DESC, A.MINGXIJILUSN DESC");
    // The upper bound is the last millisecond of d2, so with d1 equal to d2 the whole of that day
    // is covered.
    fb::DataSet ds = dataaccess::query(*MyDataModule(),
        sql, {{"SQLDT1", QDateTime(d1, QTime(0, 0))}, {"SQLDT2", QDateTime(d2, QTime(23, 59, 59, 999))}});
    biaoQian(ds, "INSUTYPE", "insutype");
    biaoQian(ds, "CLR_TYPE", "clr_type");
    return ds;
}

TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm(QWidget *Owner,
                                                                                         TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保基金清算申请查询及维护"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // A failed load is reported and the window still opens; an exception leaving the constructor
    // would abort its creation.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::~TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *filters = new QGroupBox(QStringLiteral("查询组合条件"), this);
    auto *bar = new QHBoxLayout(filters);
    const QDate today = QDate::currentDate();
    DateEdit_Dt1 = new QDateEdit(today, filters);
    DateEdit_Dt2 = new QDateEdit(today, filters);
    for (QDateEdit *e : {DateEdit_Dt1, DateEdit_Dt2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    ComboBox_ShiFouCheDan = new QComboBox(filters);
    // The order is a contract with ChaXun, which receives the index: 0 all, 1 revoked, 2 not
    // revoked.
    ComboBox_ShiFouCheDan->addItems({QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")});
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), filters);
    bar->addWidget(new QLabel(QStringLiteral("申请起始日期"), filters));
    bar->addWidget(DateEdit_Dt1);
    bar->addWidget(new QLabel(QStringLiteral("申请截至日期"), filters));
    bar->addWidget(DateEdit_Dt2);
    bar->addWidget(new QLabel(QStringLiteral("指定单据是否撤单"), filters));
    bar->addWidget(ComboBox_ShiFouCheDan);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addWidget(filters);

    auto *actions = new QHBoxLayout;
    Button_QuXiaoShenQing = new QPushButton(QStringLiteral("撤销清算申请"), this);
    Button_QuXiaoShenQing->setToolTip(QStringLiteral("只能撤销医保端尚未受理的清算申请单"));
    Button_DaYinShenQingDan = new QPushButton(QStringLiteral("打印清算单"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    actions->addWidget(Button_QuXiaoShenQing);
    actions->addWidget(Button_DaYinShenQingDan);
    actions->addStretch();
    actions->addWidget(Button_Exit);
    root->addLayout(actions);
    root->addWidget(
        new QLabel(QStringLiteral("本机构医保清算申请单查询结果:(部分省市只允许在两定平台申请清算,本软件无法查询)"), this));
    FDQuery_QingSuanShenQingDan.build(this, root);
    FDQuery_QingSuanShenQingDan.view->setObjectName(QStringLiteral("Grid_QingSuanShenQingDan"));

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_ChaXunClick);
    connect(Button_QuXiaoShenQing, &QPushButton::clicked, this,
            &TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_QuXiaoShenQingClick);
    connect(Button_DaYinShenQingDan, &QPushButton::clicked, this,
            &TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_DaYinShenQingDanClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    DateEdit_Dt1->setFocus();
    resize(1200, 640);
}

// Row of the data set behind the grid's current row, or -1 when there is none. The view shows a
// proxy, so its row number can differ from the data set's and has to be mapped back before any
// value is read.
int TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::currentRow() const
{
    if (FDQuery_QingSuanShenQingDan.model->rowCount() == 0)
        return -1;
    const QModelIndex i = FDQuery_QingSuanShenQingDan.view->currentIndex();
    return i.isValid() ? FDQuery_QingSuanShenQingDan.proxy->mapToSource(i).row() : -1;
}

void TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_ChaXunClick()
{
    auto &g = FDQuery_QingSuanShenQingDan;
    try {
        g.model->setDataSet(ChaXun(DateEdit_Dt1->date(), DateEdit_Dt2->date(), ComboBox_ShiFouCheDan->currentIndex()));
    } catch (const std::exception &e) {
        // Returning here leaves the previous result in the grid, since the model is only given a
        // data set once the query has succeeded.
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    for (const char *m : {"MEDFEE_SUMAMT", "OPTINS_PAY_SUMAMT", "FUND_PAY_SUMAMT", "ACCT_PAY", "CASH_PAYAMT"})
        g.model->setDecimals(QString::fromLatin1(m), 2);
    for (const char *t : {"SHENQINGSHIJIAN", "CHEXIAOSHIJIAN"})
        g.model->setDateTimeFormat(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const char *t : {"BEGNTIME", "ENDTIME"})
        g.model->setDateTimeFormat(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd"));
    g.showColumns(kColumns);
    // Gives the revoke and print buttons a current row at once; with an empty result currentRow
    // stays at -1 and both return silently.
    if (g.model->rowCount() > 0)
        g.view->selectRow(0);
}

void TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_QuXiaoShenQingClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const fb::DataSet &ds = FDQuery_QingSuanShenQingDan.model->dataSet();
    // Judged from the loaded row, so a revocation made elsewhere after the last search is not
    // noticed by this check.
    if (ds.value(r, QStringLiteral("SHIFOUCHEXIAO")).toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该清算申请单已经撤销,不能重复撤销!"));
        return;
    }
    const QString text =
        QStringLiteral("确认撤销这个清算申请单吗？\r\n\r\n清算年月:") + ds.value(r, QStringLiteral("CLR_YM")).toString().trimmed()
        + QStringLiteral("\r\n清算险种:") + ds.value(r, QStringLiteral("INSUTYPE_MC")).toString()
        + QStringLiteral("\r\n清算类别:") + ds.value(r, QStringLiteral("CLR_TYPE_MC")).toString()
        + QStringLiteral("\r\n清算分中心:") + ds.value(r, QStringLiteral("CLR_OPTIONS")).toString().trimmed()
        + QStringLiteral("\r\n医疗费总额:") + amount(ds, r, "MEDFEE_SUMAMT").toString(2)
        + QStringLiteral("\r\n经办机构支付总额:") + amount(ds, r, "OPTINS_PAY_SUMAMT").toString(2);
    if (TzqkFunPack::MessageBox_Confirm(text) != TzqkFunPack::mrYes)
        return;
    QString error;
    // The platform comes first: if it refuses, the local record is untouched and still agrees with
    // it. The event ID is the platform's key for the application, while MINGXIJILUSN is the key of
    // the local row.
    if (!m_YiBaoJieKou.QingSuanShenQingCheXiao(ds.value(r, QStringLiteral("CLR_APPY_EVT_ID")).toString().trimmed(),
                                               error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    // Copied out before the refresh below, which replaces the data set that `ds` refers to; `ds`
    // must not be read after that call.
    const qint64 id = ds.value(r, QStringLiteral("MINGXIJILUSN")).toLongLong();
    bool changed = false;
    if (!YiBaoQingSuan_CheXiao(*MyDataModule(), m_pUSD, id, changed, error)) {
        // By now the platform has revoked the application and only the local update failed, so the
        // message says both.
        TzqkFunPack::MessageBox_Error(QStringLiteral("【HIS】医保端已撤销该清算申请，但本地记录撤销失败，错误信息是:\r\n") + error);
        return;
    }
    Button_ChaXunClick();
    // Brings the selection back from the first row to the revoked application. When the filter is
    // set to 2 the row no longer matches and is gone from the new result, so there is nothing to
    // find.
    FDQuery_QingSuanShenQingDan.locate(QStringLiteral("MINGXIJILUSN"), id);
    TzqkFunPack::MessageBox_Information(QStringLiteral("撤销清算申请成功!"));
}

void TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm::Button_DaYinShenQingDanClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const fb::DataSet &ds = FDQuery_QingSuanShenQingDan.model->dataSet();
    if (ds.value(r, QStringLiteral("SHIFOUCHEXIAO")).toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该清算申请单已经撤销,不能打印!"));
        return;
    }
    // The print is requested with the raw type codes, trimmed, rather than the _MC labels,
    // together with the institution code from the interface settings.
    m_YiBaoJieKou.MenZhen_QingSuanShenQingDanDaYin(ds.value(r, QStringLiteral("CLR_APPY_EVT_ID")).toString().trimmed(),
                                                   THuNanYB::PeiZhi().YBJK_JIGOUBIANMA, ds.value(r, QStringLiteral("CLR_TYPE")).toString().trimmed(),
                                                   ds.value(r, QStringLiteral("INSUTYPE")).toString().trimmed(), m_pUSD);
}
