/*
 * Shows the charge bills of the attached patient, or of the whole family, in a grid with a totals
 * line, and carries out the work on a single bill. TGeRenZhangWuChaXun does the reads, the sums
 * and the refusal rule without any widget; TFrame_GeRenZhangWu calls it and shows the outcome.
 * Data runs from DanJu through requery into the grid model, and the totals and the menu commands
 * read it back from there. m_open tells whether the rows come from a completed query, and
 * selectedRow depends on it. The frame must be attached to a patient before a query can run, and a
 * successful change to a bill is followed by a new requery.
 */
#include "UFrame_GeRenZhangWu.h"

#include "UFrame_JiaTingDangAn.h"
#include "data/ChargeRules.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {
// Grid columns as pairs of field name and heading, in display order. The names must match the
// columns and aliases selected in DanJu. BINGRENSN is selected there but has no column here,
// because the repayment reads it from the row without showing it.
const QVector<QPair<QString, QString>> kColumns = {
    {"SHOUFEIDANJUHAO", "收费单据号"}, {"SHOUFEISHIJIAN", "收费时间"},   {"XM", "姓名"},
    {"XB", "性别"},                   {"YHJE", "已优惠额"},             {"ZJE", "应收合计"},
    {"FUKUAN_A1", "三方支付"},        {"XJ_A1K2", "三方应付额"},        {"FUKUAN_A2", "个人支付"},
    {"XJ_A2K2", "个人应付额"},        {"GERENQIANFEIJINE", "个人欠费"}, {"YISHENGMINGCHENG", "开单医生"},
    {"DEPTNAME", "开单科室"},         {"SHOUFEIYUANMINGCHENG", "收费员"}, {"SHOUFEIFANGSHI", "收费方式"},
    {"YAOPINCAILIAOCHUKU", "库存处理"}};
} // namespace

// Builds one statement from two interchangeable conditions. The inner join to G_JCXXB is needed by
// both patient conditions and drops bills whose patient has no row there, while the left joins
// keep bills lacking a doctor, cashier or department.
fb::DataSet TGeRenZhangWuChaXun::DanJu(qint64 aac001, qint64 jiatingsn, bool zhiQianFei, const QDate &from,
                                       const QDate &to)
{
    // the conditions are fixed texts; every value is a parameter
    fb::Params p{{"SQLDt1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {"SQLDt2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    // Just the parameter named in the chosen text is added, so text and parameter list always
    // agree. A jiatingsn of 0 or -1 means no family and falls to the single patient.
    QString tiaojian1;
    if (jiatingsn > 0) {
        tiaojian1 = QStringLiteral("E.JIATINGSN = :JIATINGSN");
        p.insert(QStringLiteral("JIATINGSN"), jiatingsn);
    } else {
        tiaojian1 = QStringLiteral("E.AAC001 = :AAC001");
        p.insert(QStringLiteral("AAC001"), aac001);
    }
    // TRUE fills the second slot when no arrears filter is wanted, so the AND chain stays valid.
    // With the filter, a bill of 100 with 30 and 20 already settled has 50 left and stays; one
    // with 0 left, or with NULL in one of the three amounts, drops out.
    const QString tiaojian2 =
        zhiQianFei ? QStringLiteral("(A.XJ_A2K2 - A.XJ_A2K3 - A.XJ_A2K4 > 0)") : QStringLiteral("TRUE");
    // Example for the sums: XJ_A1K1 100, XJ_A1K2 80, XJ_A2K1 50 and XJ_A2K2 45 give ZJE 80 + 45 =
    // 125 and YHJE 20 + 5 = 25. The bill number in the ordering settles the order of bills charged
    // at the same moment.
    return m_dm.Query(
        QStringLiteral("SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB,"
                       " A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4) AS GERENQIANFEIJINE,"
                       " A.XJ_A1K2 + A.XJ_A2K2 AS ZJE,"
                       " A.XJ_A1K1 - A.XJ_A1K2 + A.XJ_A2K1 - A.XJ_A2K2 AS YHJE,"
                       " A.FUKUAN_A1, A.FUKUAN_A2, A.XJ_A1K2, A.XJ_A2K2, A.SHOUFEIFANGSHI, A.YAOPINCAILIAOCHUKU,"
                       " B.USERNAME AS YISHENGMINGCHENG, C.USERNAME AS SHOUFEIYUANMINGCHENG, D.DEPTNAME"
                       " FROM G_AE23_A1 A INNER JOIN G_JCXXB E ON A.BINGRENSN = E.AAC001"
                       " LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN"
                       " LEFT JOIN G_AE01_A1 C ON A.SHOUFEIYUANSN = C.USERSN"
                       " LEFT JOIN G_AE02_A1 D ON A.KESHISN = D.DEPTSN"
                       " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2 AND %1 AND %2"
                       " ORDER BY A.SHOUFEISHIJIAN DESC, A.SHOUFEIDANJUHAO DESC")
            .arg(tiaojian1, tiaojian2),
        p);
}

// Adds up the rows already loaded, without another read, so the totals match the grid. An empty
// set yields zero counts and amounts.
TGeRenZhangWuChaXun::HeJi TGeRenZhangWuChaXun::JiSuanHeJi(const fb::DataSet &rows)
{
    HeJi h;
    // An invalid value counts as zero, so one bill without an amount does not spoil the sum.
    const auto amount = [&](int r, const char *f) {
        const QVariant v = rows.value(r, QLatin1String(f));
        return v.isValid() ? v.value<Decimal>() : Decimal();
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        ++h.danjushu;
        h.youhui = h.youhui + amount(r, "YHJE");
        h.yingshou = h.yingshou + amount(r, "ZJE");
        // The sum takes the arrears of each row, the count just those above zero. Rows of 50, 0
        // and 25 give arrears of 75 on 2 bills.
        const Decimal qf = amount(r, "GERENQIANFEIJINE");
        h.qianfei = h.qianfei + qf;
        if (qf > Decimal())
            ++h.qianfeidanjushu;
    }
    return h;
}

QString TGeRenZhangWuChaXun::ZongJiWenBen(const HeJi &h)
{
    // Each arg call fills the lowest numbered places still open, so the calls must keep this
    // order: the bill count, then both amounts together, then the arrears count and the arrears
    // sum.
    return QStringLiteral("共%1张单据,已优惠%2元,优惠后合计 %3 元（含%4张单欠费%5元)")
        .arg(h.danjushu)
        .arg(moneyText(h.youhui), moneyText(h.yingshou))
        .arg(h.qianfeidanjushu)
        .arg(moneyText(h.qianfei));
}

// Returns the first reason found. The day limit comes first because it needs no database; a bill
// that is too old is refused without a query.
QString TGeRenZhangWuChaXun::CheXiaoJuJueLiYou(qint64 shoufeidanjuhao, const QDateTime &shoufeishijian,
                                               const QDateTime &now, int tianshuxianzhi)
{
    // The comparison is strict: with a limit of 3, a day count of 3 still passes and 4 is refused.
    if (TzqkFunPack_Text::MyContainDays(shoufeishijian, now) > tianshuxianzhi)
        return QStringLiteral("收费单已经超过 %1 天,不允许撤销处理").arg(tianshuxianzhi);
    // COUNT without grouping always returns one row, so reading cell 0, 0 needs no check for an
    // empty result. A single settlement still in force is enough to refuse.
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A WHERE NOT SHIFOUCHEXIAO"
                                                     " AND NOT CHONGZHENG_SHIFOUCHONGZHENG AND SHOUFEIDANJUHAO = :DJH"),
                                      {{"DJH", shoufeidanjuhao}});
    if (ds.value(0, 0).toLongLong() > 0)
        return QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单");
    return QString();
}

// The repayment offers these texts in this order and turns the chosen position back into the text
// through the same list, so both uses must share it. Built once, on the first call.
const QStringList &TFrame_GeRenZhangWu::JiaoFeiFangShi()
{
    static const QStringList list = {"现金", "银行卡", "支付宝", "微信", "其他移动支付", "预付费抵扣", "其他"};
    return list;
}

// Builds the widgets, the menu and the connections but reads no data; dates and patient arrive
// with AttachToData. The widgets and the menu have this frame as parent, which deletes them.
TFrame_GeRenZhangWu::TFrame_GeRenZhangWu(QWidget *parent) : TFrame_BingRen(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    DateEdit_Dt1 = new QDateEdit(this);
    DateEdit_Dt2 = new QDateEdit(this);
    for (QDateEdit *d : {DateEdit_Dt1, DateEdit_Dt2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    CheckBox_JiaTingChengYuan = new QCheckBox(QStringLiteral("查询含家庭成员"), this);
    CheckBox_ZhiXianShiQianFeiDanJu = new QCheckBox(QStringLiteral("只显示欠费单据"), this);
    Button_ChaXun = new QPushButton(QStringLiteral("查询账单"), this);
    Button_ShouFeiDanGuanHu = new QPushButton(QStringLiteral("收费单管护"), this);
    bar->addWidget(new QLabel(QStringLiteral("缴费起始日期"), this));
    bar->addWidget(DateEdit_Dt1);
    bar->addWidget(new QLabel(QStringLiteral("缴费截至日期"), this));
    bar->addWidget(DateEdit_Dt2);
    bar->addStretch();
    v->addLayout(bar);
    // the switches and buttons on a row of their own: beside the dates they squeeze the date
    // boxes on the workbench
    bar = new QHBoxLayout;
    bar->addWidget(CheckBox_JiaTingChengYuan);
    bar->addWidget(CheckBox_ZhiXianShiQianFeiDanJu);
    bar->addWidget(Button_ChaXun);
    bar->addWidget(Button_ShouFeiDanGuanHu);
    bar->addStretch();
    v->addLayout(bar);
    auto *labels = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("历次费用账单查询结果:"), this);
    Label_ZongJi = new QLabel(QStringLiteral("总计:"), this);
    Label_ZongJi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(Label2);
    labels->addWidget(Label_ZongJi, 1);
    v->addLayout(labels);
    // build has to come before the lines below, which already use the grid's filter and view.
    m_list.build(this, v);
    m_list.filter->hide();
    m_list.view->setObjectName(QStringLiteral("Grid_ShouFeiDanJu"));
    m_list.view->setAlternatingRowColors(true);

    PopupMenu_DanJuGuanHu = new QMenu(this);
    PopupMenu_DanJuGuanHu->addAction(QStringLiteral("导出查询结果到Excel"), this, &TFrame_GeRenZhangWu::MenuItem36Click);
    PopupMenu_DanJuGuanHu->addSeparator();
    PopupMenu_DanJuGuanHu->addAction(QStringLiteral("撤销当前收费单"), this,
                                     &TFrame_GeRenZhangWu::MenuItem_CheXiaoShouFeiDanClick);
    PopupMenu_DanJuGuanHu->addSeparator();
    PopupMenu_DanJuGuanHu->addAction(QStringLiteral("核销当前收费单的欠费"), this, &TFrame_GeRenZhangWu::MenuItem6Click);
    PopupMenu_DanJuGuanHu->addSeparator();
    PopupMenu_DanJuGuanHu->addAction(QStringLiteral("当前收费单欠费回款登记"), this, &TFrame_GeRenZhangWu::MenuItem10Click);
    PopupMenu_DanJuGuanHu->addSeparator();
    PopupMenu_DanJuGuanHu->addAction(QStringLiteral("重新打印当前收费单"), this,
                                     &TFrame_GeRenZhangWu::MenuItem_ChongXinDaYinShouFeiDanClick);
    // Without this policy the view would not emit customContextMenuRequested, and the right click
    // would not open the menu that the button also opens. The position arrives in viewport
    // coordinates, hence the mapping through the viewport and not the view.
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu_DanJuGuanHu->popup(m_list.view->viewport()->mapToGlobal(at)); });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TFrame_GeRenZhangWu::Button_ChaXunClick);
    connect(Button_ShouFeiDanGuanHu, &QPushButton::clicked, this, &TFrame_GeRenZhangWu::Button_ShouFeiDanGuanHuClick);
}

// Prepares the frame for another patient without querying; the list stays empty until the user
// asks for it.
void TFrame_GeRenZhangWu::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    TFrame_BingRen::AttachToData(usd, pd);
    const QDateTime now = QDateTime::currentDateTime();
    // 8760 hours are 365 days, not a calendar year: from noon on 2024-03-01 this leads to
    // 2023-03-02, because 29 February lies between. The workstation's clock is used here.
    DateEdit_Dt1->setDate(now.addSecs(-8760 * 3600).date());
    DateEdit_Dt2->setDate(now.date());
    // Rows of the previous patient must go together with m_open, otherwise a menu command could
    // act on a bill of someone no longer shown.
    m_list.model->setDataSet(fb::DataSet());
    m_open = false;
    Label_ZongJi->setText(QStringLiteral("总计:"));
}

// Does nothing without a patient number. The -1 means that no particular bill is to be selected
// afterwards.
void TFrame_GeRenZhangWu::Button_ChaXunClick()
{
    if (m_pd.aac001.isEmpty())
        return;
    requery(-1);
}

// Reads the list again with the current switches and dates, then selects the bill numbered
// `select`, or the first row when `select` is not positive or the bill is not found.
void TFrame_GeRenZhangWu::requery(qint64 select)
{
    const qint64 aac001 = m_pd.aac001.asInt64();
    // Emptied before the read, so that a failed query leaves an empty, closed list and not old
    // rows under new conditions.
    m_list.model->setDataSet(fb::DataSet());
    m_open = false;
    try {
        TMyDataModule &dm = *MyDataModule();
        // Unticked gives -1, which makes DanJu use the patient alone; a family lookup that returns
        // no positive number ends the same way.
        const qint64 jiatingsn =
            CheckBox_JiaTingChengYuan->isChecked() ? TJiaTingDangAnChaXun(dm).JiaTingSN(aac001) : -1;
        m_list.model->setDataSet(TGeRenZhangWuChaXun(dm).DanJu(aac001, jiatingsn,
                                                               CheckBox_ZhiXianShiQianFeiDanJu->isChecked(),
                                                               DateEdit_Dt1->date(), DateEdit_Dt2->date()));
        m_list.model->setDateTimeFormat(QStringLiteral("SHOUFEISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
        m_list.showColumns(kColumns);
        // Set last, after the steps that may throw, so selectedRow offers no row from a query that
        // failed halfway.
        m_open = true;
        // A bill just written off may be missing from the new list when only arrears are shown;
        // the first row is then selected instead.
        if (select <= 0 || !m_list.locate(QStringLiteral("SHOUFEIDANJUHAO"), select))
            if (m_list.model->rowCount() > 0)
                m_list.view->selectRow(0);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Stands outside the try block so that it also runs after an error, when the totals are taken
    // from the emptied list.
    ShuaXinZongJi();
}

void TFrame_GeRenZhangWu::ShuaXinZongJi()
{
    Label_ZongJi->setText(TGeRenZhangWuChaXun::ZongJiWenBen(TGeRenZhangWuChaXun::JiSuanHeJi(m_list.model->dataSet())));
}

// Returns -1 while no query is open; callers treat a negative row as nothing selected.
int TFrame_GeRenZhangWu::selectedRow() const
{
    return m_open ? m_list.currentRow() : -1;
}

// A missing value becomes zero, which qianFeiHang takes as no arrears.
Decimal TFrame_GeRenZhangWu::qianFei(int row) const
{
    const QVariant v = m_list.model->dataSet().value(row, QStringLiteral("GERENQIANFEIJINE"));
    return v.isValid() ? v.value<Decimal>() : Decimal();
}

void TFrame_GeRenZhangWu::Button_ShouFeiDanGuanHuClick()
{
    PopupMenu_DanJuGuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_ShouFeiDanGuanHu));
}

void TFrame_GeRenZhangWu::MenuItem36Click()
{
    ShowShuJuDaoChuPopup(Label2, m_pUSD, m_list.view);
}

// Checks selection, right and refusal rule first, then asks for a remark and a confirmation.
// Nothing is changed before the call to ShouFeiDan_CheXiaoShouFeiDan, so each earlier return
// leaves the bill as it was.
void TFrame_GeRenZhangWu::MenuItem_CheXiaoShouFeiDanClick()
{
    const int row = selectedRow();
    if (row < 0 || !m_pUSD)
        return;
    if (!m_pUSD->HasRight(Right::ChargeCancel)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(Right::ChargeCancel));
        return;
    }
    const fb::DataSet &ds = m_list.model->dataSet();
    const qint64 djh = ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    const QDateTime when = ds.value(row, QStringLiteral("SHOUFEISHIJIAN")).toDateTime();
    TMyDataModule &dm = *MyDataModule();
    try {
        // The age of the bill is measured against the server's time, so a wrong workstation date
        // cannot stretch or shorten the limit.
        const QString why = TGeRenZhangWuChaXun(dm).CheXiaoJuJueLiYou(
            djh, when, dm.DBExecProc_GetDBServerDateTime(), m_pUSD->XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN);
        if (!why.isEmpty()) {
            TzqkFunPack::MessageBox_Error(why);
            return;
        }
    } catch (const std::exception &e) {
        // If the rule cannot be checked, the cancellation stops here as if it had been refused.
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    TzqkParam ps;
    // Closing the box ends the whole operation, while confirming it with no text goes on with an
    // empty remark.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()),
                                QStringLiteral("请输入单据撤销备注信息（可选）"), ps) != TzqkFunPack::mrOk)
        return;
    const QString beizhu = ps.val1.asString().trimmed();
    const QVariant zje = ds.value(row, QStringLiteral("ZJE"));
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销该收费单据吗?\r\n\r\n收费日期: %1\r\n总金额: %2\r\n客户名:%3\r\n\r\n"
                           "撤销后，该单据对应的药品材料出库单(若有)一并撤销，对应医嘱(若有)恢复为未收费状态，"
                           "如果使用预付费支付(若有)则恢复预付费账户，收费单对应的欠费回款和欠费核销记录(若有)也将撤销")
                .arg(when.toString(QStringLiteral("yyyy-MM-dd")), moneyText(zje.isValid() ? zje.value<Decimal>() : Decimal()),
                     m_list.text(row, "XM"))) != TzqkFunPack::mrYes)
        return;
    // The list is read again before the message, so the grid is already up to date behind it. No
    // bill number is passed, and the selection goes to the first row.
    if (dm.ShouFeiDan_CheXiaoShouFeiDan(*m_pUSD, djh, beizhu, true)) {
        requery(-1);
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    }
}

// Shared entry check of write-off and repayment. The right is tested before the row, so a user
// without it sees the refusal even with nothing selected; the other failures are silent. Callers
// may rely on row, djh and qf together only when it returns true.
bool TFrame_GeRenZhangWu::qianFeiHang(int right, int &row, qint64 &djh, Decimal &qf) const
{
    if (!m_pUSD)
        return false;
    if (!m_pUSD->HasRight(right)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(right));
        return false;
    }
    row = selectedRow();
    if (row < 0)
        return false;
    qf = qianFei(row);
    if (qf.isZero())
        return false;
    djh = m_list.model->dataSet().value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    return true;
}

// Writes off the full arrears of the bill, with no partial amount: the figure the user confirms is
// the one handed to the data module. After success the same bill is looked up again; after failure
// the list stays as it is.
void TFrame_GeRenZhangWu::MenuItem6Click()
{
    int row = -1;
    qint64 djh = -1;
    Decimal qf;
    if (!qianFeiHang(Right::ArrearsWriteOff, row, djh, qf))
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要核销这笔欠费吗?\r\n\r\n缴费人:%1\r\n单据时间:%2\r\n\r\n核销欠费金额:%3")
                .arg(m_list.text(row, "XM"),
                     m_list.model->displayText(row, ds.fieldIndex(QStringLiteral("SHOUFEISHIJIAN"))), moneyText(qf))) !=
        TzqkFunPack::mrYes)
        return;
    if (MyDataModule()->ShouFeiDan_GeRenQianFeiHeXiao(*m_pUSD, djh, qf)) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        requery(djh);
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("核销欠费失败,原欠费保持不变,请重试!"));
    }
}

// Asks for the amount, then for the way of payment, and records the repayment last. Leaving either
// box ends it with nothing recorded.
void TFrame_GeRenZhangWu::MenuItem10Click()
{
    int row = -1;
    qint64 djh = -1;
    Decimal qf;
    if (!qianFeiHang(Right::ArrearsRepayment, row, djh, qf))
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(qf), TValue(),
                                QStringLiteral("输入回款金额,当前欠费 %1元").arg(moneyText(qf)), ps) != TzqkFunPack::mrOk)
        return;
    bool ok = false;
    const Decimal jine = ps.val1.asDecimal(&ok);
    // ok is tested first, so input that is no number never reaches the amount rule. The message
    // gives the bounds: above zero and at most the arrears, so with 50 owed, 50 is the largest
    // repayment.
    if (!ok || !HuiKuanJinEHeFa(jine, qf)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("输入回款金额错误，必须大于0，但不能高于欠费金额"));
        return;
    }
    TzqkParam fs;
    // The entries travel as one text split by line breaks, so no entry of the list may contain
    // one.
    if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(JiaoFeiFangShi().join(QLatin1Char('\n'))), TValue(0),
                                QStringLiteral("选择本笔回款的缴费方式"), fs) != TzqkFunPack::mrOk)
        return;
    // The position must be checked before at(), which requires a valid index.
    const int at = fs.val1.asInteger();
    if (at < 0 || at >= JiaoFeiFangShi().size())
        return;
    // The patient number comes from the bill's row and not from m_pd, because in a family list the
    // bill may belong to another member. Both the arrears read from the list and the amount repaid
    // are passed on.
    if (MyDataModule()->ShouFeiDan_GeRenQianFeiHuiKuan(*m_pUSD, ds.value(row, QStringLiteral("BINGRENSN")).toLongLong(),
                                                       djh, qf, jine, JiaoFeiFangShi().at(at))) {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
        requery(djh);
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("回款登记失败,原欠费保持不变,请重试!"));
    }
}

// Prints by bill number, so of the loaded row nothing but the number is used.
void TFrame_GeRenZhangWu::MenuItem_ChongXinDaYinShouFeiDanClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The unique_ptr deletes the print frame when this method ends, and Qt then removes it from
    // its parent, so it is not deleted twice. DaYinShuJu must therefore be done with the frame
    // when it returns. A null result means there is no print format of that name.
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊收费单")));
    if (!frame) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有门诊收费单的打印格式,无法打印!"));
        return;
    }
    frame->hide();
    frame->DaYinShuJu(m_pUSD, m_list.model->dataSet().value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong(), {});
}
