/*
 * Lists the settlement messages of type 2207 kept in G_BA02_A2207A_2601 and reverses the one the
 * operator selects. A query fills m_grid, and the reversal reads its identifiers from the grid's
 * current row, asks the platform, then marks the stored row and queries again. A refusal by the
 * platform leaves the row unmarked and leads to the offer to clear it, which needs a further right
 * and a confirmation. The gateway object is shared by these steps and has its configuration loaded
 * once, in the constructor.
 */
#include "UYiBaoJieSuanDanChongZhengFrm.h"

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

// Field names paired with their headings, as handed to showColumns. Each name has to match a
// column or alias selected in ChaXun; the two operator names, for instance, exist only as aliases
// of the joined USERNAME columns.
const QVector<QPair<QString, QString>> kColumns = {
    {"SHOUFEIDANJUHAO", "收费单号"},      {"XM", "姓名"},
    {"XB", "性别"},                      {"PSN_NO", "医保人员编号"},
    {"INSUTYPE", "险种"},                {"MED_TYPE", "医疗类别"},
    {"MEDFEE_SUMAMT", "医疗费总额"},      {"SETL_TIME", "结算时间"},
    {"JIESUANZHEXINGMING", "结算人"},     {"CHONGZHENG_SHIFOUCHONGZHENG", "已冲正"},
    {"CHONGZHENG_CHONGZHENGSHIJIAN", "冲正时间"}, {"CHONGZHENGZHEXINGMING", "冲正人"},
    {"MDTRT_ID", "就诊ID"},              {"OMSGID", "结算报文ID"},
    {"INSUPLC_ADMDVS", "参保地区"}};

} // namespace

// The filter is appended to one fixed statement, and the codes are replaced by labels after the
// rows have been read. A database error is not caught here; the calling button handler reports it.
fb::DataSet TYiBaoJieSuanDanChongZhengFrm::ChaXun(const QDate &d1, const QDate &d2, int reversed)
{
    // The same table also holds the type 2208 rows that a cancellation writes while it waits for
    // its answer, so the OINFNO condition keeps those out of this list. Both user joins are LEFT
    // joins because a row not yet reversed has no reversing operator, and an inner join would lose
    // exactly the rows this window is for.
    QString sql = QStringLiteral(
        "SELECT A.MINGXIJILUSN, A.OMSGID, A.SHOUFEIDANJUHAO, A.JIESUANZHESN, A.R_GUID, A.R_LASTMODIFYTIME, "
        "A.BINGRENSN, A.XM, A.XB, A.PSN_NO, A.MDTRT_ID, A.INSUTYPE, A.MED_TYPE, A.MEDFEE_SUMAMT, A.SETL_TIME, "
        "A.CHONGZHENG_SHIFOUCHONGZHENG, A.CHONGZHENG_CHONGZHENGSHIJIAN, A.CHONGZHENG_CHONGZHENGZHESN, "
        "A.INSUPLC_ADMDVS, B.USERNAME AS JIESUANZHEXINGMING, C.USERNAME AS CHONGZHENGZHEXINGMING "
        "FROM G_BA02_A2207A_2601 A LEFT JOIN G_AE01_A1 B ON A.JIESUANZHESN = B.USERSN "
        "LEFT JOIN G_AE01_A1 C ON A.CHONGZHENG_CHONGZHENGZHESN = C.USERSN "
        "WHERE A.OINFNO = '2207' AND A.SETL_TIME >= :SQLDT1 AND A.SETL_TIME <= :SQLDT2");
    // The flag column is used as a condition by itself. A NULL flag satisfies neither variant, so
    // such a row appears only when reversed is 0.
    if (reversed == 1)
        sql += QStringLiteral(" AND A.CHONGZHENG_SHIFOUCHONGZHENG");
    else if (reversed == 2)
        sql += QStringLiteral(" AND NOT A.CHONGZHENG_SHIFOUCHONGZHENG");
    // The serial number settles the order of rows with the same settlement time.
    sql += QStringLiteral(" ORDER BY A.SETL_TIME, A.MINGXIJILUSN");
    // Both days count in full: with d1 and d2 on 1 May, the range runs from 00:00:00.000 to
    // 23:59:59.999 of that day. If d1 is later than d2, the result is empty.
    fb::DataSet ds = dataaccess::query(*MyDataModule(),
        sql, {{QStringLiteral("SQLDT1"), QDateTime(d1, QTime(0, 0))},
              {QStringLiteral("SQLDT2"), QDateTime(d2, QTime(23, 59, 59, 999))}});
    for (int r = 0; r < ds.rowCount(); ++r) {
        for (const char *col : {"INSUTYPE", "MED_TYPE"}) {
            const QString name = QString::fromLatin1(col);
            // The lookup key is the lower-case field name, a bar and the trimmed code, so INSUTYPE
            // with code 310 asks for "insutype|310". The label overwrites the code in the data
            // set; code that needs the raw value cannot take it from this result.
            ds.setValue(r, name,
                        TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(name.toLower() + u'|' +
                                                                  ds.value(r, name).toString().trimmed()));
        }
    }
    return ds;
}

TYiBaoJieSuanDanChongZhengFrm::TYiBaoJieSuanDanChongZhengFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保结算单冲正(结算过程故障,如死机断网断电)"));
    // Qt deletes the window once it is closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // A failed load is reported and the window still opens.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoJieSuanDanChongZhengFrm::~TYiBaoJieSuanDanChongZhengFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoJieSuanDanChongZhengFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("冲正结算单:"), this));
    auto *filters = new QGroupBox(QStringLiteral("查询组合条件"), this);
    auto *box = new QVBoxLayout(filters);
    auto *bar = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    // Adds a caption and an editor to the bar in the order of the calls. Both dates start at
    // today, so an unchanged query covers the current day.
    auto dateEdit = [&](const QString &label) {
        auto *e = new QDateEdit(today, filters);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        bar->addWidget(new QLabel(label, filters));
        bar->addWidget(e);
        return e;
    };
    DateEdit_Dt1 = dateEdit(QStringLiteral("结算起始日期"));
    DateEdit_Dt2 = dateEdit(QStringLiteral("结算截至日期"));
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    bar->addWidget(new QLabel(QStringLiteral("指定单据是否已冲正"), filters));
    ComboBox_ShiFouChongZheng = new QComboBox(filters);
    // The item order is the meaning of ChaXun's reversed argument, since the current index is
    // passed on unchanged: 0 all, 1 reversed, 2 not reversed.
    ComboBox_ShiFouChongZheng->addItems({QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")});
    ComboBox_ShiFouChongZheng->setCurrentIndex(0);
    bar->addWidget(ComboBox_ShiFouChongZheng);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), filters);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    box->addLayout(bar);
    auto *why = new QLabel(QStringLiteral("医保联网结算时，由于网络不畅、系统繁忙、电脑死机、断电等原因，造成无法确定上传医保端是否"
                                          "成功，可以冲正该结算单，确保本地结算数据同医保端结算数据一致。"),
                           filters);
    why->setWordWrap(true);
    box->addWidget(why);
    root->addWidget(filters);

    auto *actions = new QHBoxLayout;
    Button_ChongZheng = new QPushButton(QStringLiteral("冲正选择单据"), this);
    Button_ChongZheng->setToolTip(QStringLiteral("医保联网结算时，由于网络断开、电脑死机、断电等造成结果不确定，可以冲正该结算单，"
                                                 "确保同医保端数据一致。"));
    actions->addWidget(Button_ChongZheng);
    actions->addStretch();
    root->addLayout(actions);
    m_grid.build(this, root);
    m_grid.view->setObjectName(QStringLiteral("Grid_DaiChongZheng"));

    Button_ChaXun->setDefault(true);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoJieSuanDanChongZhengFrm::Button_ChaXunClick);
    connect(Button_ChongZheng, &QPushButton::clicked, this, &TYiBaoJieSuanDanChongZhengFrm::Button_ChongZhengClick);
    DateEdit_Dt1->setFocus();
    resize(1200, 640);
}

void TYiBaoJieSuanDanChongZhengFrm::Button_ChaXunClick()
{
    try {
        // ChaXun runs before setDataSet is entered, so a failed query leaves the previous list on
        // the screen.
        m_grid.model->setDataSet(
            ChaXun(DateEdit_Dt1->date(), DateEdit_Dt2->date(), ComboBox_ShiFouChongZheng->currentIndex()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    m_grid.model->setDecimals(QStringLiteral("MEDFEE_SUMAMT"), 2);
    m_grid.model->setDateTimeFormat(QStringLiteral("SETL_TIME"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_grid.model->setDateTimeFormat(QStringLiteral("CHONGZHENG_CHONGZHENGSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_grid.showColumns(kColumns);
    // Gives the reversal button a current row straight after a query.
    if (m_grid.model->rowCount() > 0)
        m_grid.view->selectRow(0);
}

// The platform is asked first and the local mark follows its acceptance. Marking first would show
// a settlement as reversed that the platform may still hold.
void TYiBaoJieSuanDanChongZhengFrm::Button_ChongZhengClick()
{
    const QModelIndex i = m_grid.view->currentIndex();
    if (!i.isValid() || m_grid.model->rowCount() == 0)
        return;
    // The view shows the proxy, whose row numbers follow its sorting and filtering: view row 0 may
    // be data set row 7. Without the mapping a different settlement would be reversed.
    const int row = m_grid.proxy->mapToSource(i).row();
    const fb::DataSet &ds = m_grid.model->dataSet();
    if (ds.value(row, QStringLiteral("CHONGZHENG_SHIFOUCHONGZHENG")).toBool()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该单据已冲正,不能重复冲正!"));
        return;
    }
    // Copied out before the refresh below replaces the model's data set, because the visit, area
    // and bill are needed again after it.
    const QString omsgid = ds.value(row, QStringLiteral("OMSGID")).toString().trimmed();
    const QString mdtrt_id = ds.value(row, QStringLiteral("MDTRT_ID")).toString().trimmed();
    const QString psn_no = ds.value(row, QStringLiteral("PSN_NO")).toString().trimmed();
    const QString area = ds.value(row, QStringLiteral("INSUPLC_ADMDVS")).toString().trimmed();
    const qint64 bill = ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    QString error;
    if (m_YiBaoJieKou.ChongZhengJiaoYi(area, psn_no, omsgid, QStringLiteral("2207"), error) != 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("医保端冲正失败!,返回错误信息是:\r\n") + error);
        QingChuDaiChongZheng(omsgid, bill, error);
        return;
    }
    // The platform has accepted by now, so a failed local update is reported and the work goes on:
    // the refresh then shows the state that is really stored.
    if (!THuNanYB::MenZhen_XiuGaiYiChongZheng(m_pUSD, Right::InsuranceInterruptedReversal, omsgid))
        TzqkFunPack::MessageBox_Error(dataaccess::failureMessage(*MyDataModule()));
    Button_ChaXunClick();
    // the visit behind it is cancelled as well, best effort
    const _Rec_2201Out visit{mdtrt_id, psn_no, QString::number(bill), QString()};
    m_YiBaoJieKou.MenZhen_CheXiaoZuiJinYuJieSuan(int(bill), area, visit);
}

void TYiBaoJieSuanDanChongZhengFrm::QingChuDaiChongZheng(const QString &omsgid, qint64 bill, const QString &refusal)
{
    // a platform that does not know the message never settled it (the 2207 did not reach it):
    // only the fund can say so, and only an operator who keeps the interface removes the row
    if (!m_pUSD.HasRight(Right::InsuranceSettings))
        return;
    const QString question =
        QStringLiteral("医保端未能冲正这笔结算，收费单%1将一直不能医保结算。\r\n"
                       "请先向医保经办机构核实：医保端确实没有这笔结算(或已撤销)时，可以清除这条待冲正记录，"
                       "清除后该收费单可以重新医保结算，清除操作记入医保接口交易调用日志。\r\n\r\n"
                       "已经核实并清除这条待冲正记录吗？")
            .arg(bill);
    // An answer other than yes leaves the pending row in place.
    if (TzqkFunPack::MessageBox_Confirm(question) != TzqkFunPack::mrYes)
        return;
    QString error;
    if (!THuNanYB::MenZhen_QingChuDaiChongZheng(m_pUSD, omsgid, refusal, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    Button_ChaXunClick();
}
