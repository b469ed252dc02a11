/*
 * Lists a person's chronic-disease medication records for a range of days, fetched with
 * transaction 5205. Each answer is added to the in-memory table FDMT_ManBingYongYao, which xianShi
 * then hands to the grid. The base class supplies the person number and calls QingKongBiao on a
 * new card read, so rows of two people do not mix. The table exists before the constructor body
 * runs, which lets the constructor show the empty grid with its headings.
 */
#include "UYiBaoRenYuanManBingYongYaoChaXunFrm.h"

#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// MED_TYPE, LIST_TYPE, CHRGITM_LV and MED_CHRGITM_TYPE already hold dictionary labels when stored,
// so the grid needs no label model here.
const QVector<QPair<QString, QString>> kColumns = {
    {"FIXMEDINS_CODE", "定点机构编码"},      {"FIXMEDINS_NAME", "定点机构名称"},
    {"FEE_OCUR_TIME", "费用发生时间"},       {"PRODNAME", "名称"},
    {"SPEC", "规格"},                        {"CNT", "数量"},
    {"PRIC", "单价"},                        {"DOSFORM_NAME", "剂型"},
    {"MED_TYPE", "医疗类别"},                {"LIST_TYPE", "目录类别"},
    {"CHRGITM_LV", "收费项目等级"},          {"HILIST_CODE", "医疗目录编码"},
    {"HILIST_NAME", "医疗目录名称"},         {"MEDINS_LIST_CODG", "医药机构目录编码"},
    {"MEDINS_LIST_NAME", "医药机构目录名称"}, {"MED_CHRGITM_TYPE", "医疗收费项目类别"}};
} // namespace

TYiBaoRenYuanManBingYongYaoChaXunFrm::TYiBaoRenYuanManBingYongYaoChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    // the trailing blank is the caption's own
    : TYiBaoRenYuanChaXunJiLei(Owner, usd, QStringLiteral("医保端-人员慢特病用药记录查询 "), Right::InsuranceChronicDrugQuery),
      FDMT_ManBingYongYao(TYiBaoChaXunBiao::ManBingYongYao())
{
    auto *conditions = new QGroupBox(QStringLiteral("用药记录查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    // Builds one labelled date box in the conditions row; calls add from left to right, so the
    // start date must be created first.
    auto dateEdit = [&](const QString &label) {
        auto *e = new QDateEdit(QDate::currentDate(), conditions);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        row->addWidget(new QLabel(label, conditions));
        row->addWidget(e);
        return e;
    };
    DateEdit_Dt1 = dateEdit(QStringLiteral("用药起始日期"));
    DateEdit_Dt2 = dateEdit(QStringLiteral("用药截至日期"));
    // Both boxes must exist by now, as the menu is given the pair.
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    row->addStretch();
    m_root->addWidget(conditions);

    Button_ChaXun = new QPushButton(QStringLiteral("2.医保查询"), this);
    Button_ChaXun->setMinimumWidth(130);
    m_anNiu->addWidget(Button_ChaXun);
    m_anNiu->addStretch();

    auto *result = new QVBoxLayout;
    m_grid.build(this, result);
    m_grid.view->setObjectName(QStringLiteral("Grid_ManBingYongYao"));
    m_root->addLayout(result, 1);
    JieShuBuJu();
    xianShi();
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiBaoRenYuanManBingYongYaoChaXunFrm::Button_ChaXunClick);
    resize(1300, 680);
}

void TYiBaoRenYuanManBingYongYaoChaXunFrm::QingKongBiao()
{
    FDMT_ManBingYongYao.clearRows();
    xianShi();
}

// Run after every change of the table. The date format and columns are set again each time, after
// the data set they apply to.
void TYiBaoRenYuanManBingYongYaoChaXunFrm::xianShi()
{
    m_grid.model->setDataSet(FDMT_ManBingYongYao);
    // Shows the fee time to the minute, so two fees in the same minute look alike here.
    m_grid.model->setDateTimeFormat(QStringLiteral("FEE_OCUR_TIME"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_grid.showColumns(kColumns);
    if (m_grid.model->rowCount() > 0)
        m_grid.view->selectRow(0);
}

void TYiBaoRenYuanManBingYongYaoChaXunFrm::Button_ChaXunClick()
{
    const QString psn_no = RenYuanBianHao(QStringLiteral("请先刷卡鉴权，再进行用药记录查询!"));
    if (psn_no.isEmpty())
        return;
    // whole days: the end day's records count too (today to today must find today's)
    const QDateTime begntime(DateEdit_Dt1->date(), QTime(0, 0));
    // With both boxes on 2024-05-01 the period runs from 00:00:00 to 23:59:59 of that day.
    const QDateTime endtime(DateEdit_Dt2->date(), QTime(23, 59, 59));
    QList<_Rec_5205_Out_item> list;
    const bool ok = ZhiXing(
        [&](const QString &msgid, const QString &inf_time) {
            // Unlike the other person enquiries, this request takes no insured area from the card.
            return m_YiBaoJieKou.JSON_5205_InputMakeString(begntime, endtime, psn_no, msgid, inf_time);
        },
        [&](const QString &answer, _Rec_Output_Head &head, QString &e) {
            return m_YiBaoJieKou.JSON_5205_Output(answer, head, list, e);
        },
        QStringLiteral("【医保接口】调用5205人员慢特病用药记录查询返回错误，接口返回的错误信息是:\r\n"));
    if (!ok)
        return;
    // Reached only with an accepted answer, so a failed enquiry keeps the rows already listed.
    // Repeating a period adds its records to those from the first time.
    TYiBaoChaXunBiao::TianJiaManBingYongYao(FDMT_ManBingYongYao, list);
    xianShi();
}
