/*
 * Shows the family of the attached patient as a member list and changes that family through the
 * data module. TJiaTingDangAnChaXun does the reads, while the writes are methods of MyDataModule()
 * whose refusals are worded by FailureMessage(). Attaching a patient only empties the list;
 * ShuaXinXianShi or a button handler fills it by looking up the family number and handing it to
 * openList. The number is not kept between actions: the handlers read it again before they write,
 * so a change made at another workstation is noticed.
 */
#include "UFrame_JiaTingDangAn.h"

#include "core/UzqkFunPack.h"
#include "data/PatientSearch.h"
#include "data/UMainDataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// NIANLING is absent from the member SQL because PatientSearch::withAgeColumn supplies it; the
// other keys are field names of that SELECT.
const QVector<QPair<QString, QString>> kColumns = {{"BINGRENSN", "人员ID"}, {"AAC003", "姓名"},
                                                   {"XB", "性别"},         {"NIANLING", "年龄"},
                                                   {"LXDZ_TXDZ", "通讯地址"}, {"LXDH", "联系电话"}};
}

qint64 TJiaTingDangAnChaXun::JiaTingSN(qint64 aac001)
{
    const TValue v = m_dm.DBExecProc_LookupSingleton(
        QStringLiteral("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :AAC001"), QStringLiteral("INTEGER"),
        {{"AAC001", aac001}});
    // An empty lookup becomes -1, which fails the callers' tests for a number of at least 1 and so
    // counts as no family.
    return v.isEmpty() ? -1 : v.asInt64();
}

fb::DataSet TJiaTingDangAnChaXun::ChengYuan(qint64 jiatingsn)
{
    // The inner join gives no row for a family without members. The left join keeps a member whose
    // record is missing from G_JCXXB, with blank name and contact fields, so he can still be
    // selected and removed.
    return PatientSearch::withAgeColumn(m_dm.Query(
        QStringLiteral("SELECT A.JIATINGSN, B.BINGRENSN, E.AAC002, E.AAC003, E.XB, E.CSRQ, E.LXDH, E.LXDZ_TXDZ"
                       " FROM G_JT_A1 A INNER JOIN G_JT_A2 B ON B.JIATINGSN = A.JIATINGSN"
                       " LEFT JOIN G_JCXXB E ON E.AAC001 = B.BINGRENSN"
                       " WHERE A.JIATINGSN = :SQLJIATINGSN ORDER BY B.BINGRENSN"),
        {{"SQLJIATINGSN", jiatingsn}}));
}

bool TJiaTingDangAnChaXun::BianHaoYiCunZai(const QString &bianhao, QString &chengyuanxingming)
{
    // the family itself is looked for, so a number stays taken while its family has no member
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT FIRST 1 E.AAC003 FROM G_JT_A1 A LEFT JOIN G_JT_A2 B ON B.JIATINGSN = A.JIATINGSN"
                       " LEFT JOIN G_JCXXB E ON E.AAC001 = B.BINGRENSN WHERE A.JIATINGBIANHAO = :BH"
                       " ORDER BY E.AAC003 NULLS LAST"),
        {{"BH", bianhao}});
    // No row means the number is free, and chengyuanxingming stays untouched. A family without
    // members still gives one row through the left joins, with a null name that becomes empty
    // text. NULLS LAST prefers a named member: of one without a name and one named A, A is
    // returned.
    if (ds.isEmpty())
        return false;
    chengyuanxingming = ds.value(0, 0).toString().trimmed();
    return true;
}

TFrame_JiaTingDangAn::TFrame_JiaTingDangAn(QWidget *parent) : TFrame_BingRen(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    CornerButton_ChuangJian = new QPushButton(QStringLiteral("创建家庭档案"), this);
    CornerButton_JiaChengYuan = new QPushButton(QStringLiteral("加成员"), this);
    CornerButton_ShanChengYuan = new QPushButton(QStringLiteral("删成员"), this);
    for (QPushButton *b : {CornerButton_ChuangJian, CornerButton_JiaChengYuan, CornerButton_ShanChengYuan})
        bar->addWidget(b);
    v->addLayout(bar);
    v->addWidget(new QLabel(QStringLiteral("当前人员所在家庭档案 成员列表(双击打开病案):"), this));
    // The view, filter and model of m_list are used from here on, so build has to come before the
    // lines that touch them.
    m_list.build(this, v);
    m_list.filter->hide();
    m_list.view->setObjectName(QStringLiteral("Grid_JiaTingChengYuan"));
    connect(CornerButton_ChuangJian, &QPushButton::clicked, this,
            &TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_ChuangJianClick);
    connect(CornerButton_JiaChengYuan, &QPushButton::clicked, this,
            &TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_JiaChengYuanClick);
    connect(CornerButton_ShanChengYuan, &QPushButton::clicked, this,
            &TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_ShanChengYuanClick);
    connect(m_list.view, &QTableView::doubleClicked, this, [this] {
        const int row = m_list.currentRow();
        if (row >= 0)
            emit ChengYuanDaKai(m_list.model->dataSet().value(row, QStringLiteral("BINGRENSN")).toLongLong());
    });
}

void TFrame_JiaTingDangAn::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    TFrame_BingRen::AttachToData(usd, pd);
    // The rows still belong to the previous patient. They are dropped here and not replaced until
    // ShuaXinXianShi or a button handler runs.
    closeList();
}

qint64 TFrame_JiaTingDangAn::patientSN() const
{
    return m_pd.aac001.isEmpty() ? -1 : m_pd.aac001.asInt64();
}

void TFrame_JiaTingDangAn::closeList()
{
    m_list.model->setDataSet(fb::DataSet());
}

void TFrame_JiaTingDangAn::openList(qint64 jiatingsn)
{
    // Closing first means that a number below 1, or a query that throws, leaves an empty list
    // instead of the old family.
    closeList();
    if (jiatingsn < 1)
        return;
    m_list.model->setDataSet(TJiaTingDangAnChaXun(*MyDataModule()).ChengYuan(jiatingsn));
    m_list.showColumns(kColumns);
}

void TFrame_JiaTingDangAn::ShuaXinXianShi()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    closeList();
    try {
        openList(TJiaTingDangAnChaXun(*MyDataModule()).JiaTingSN(patientSN()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_ChuangJianClick()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    try {
        TJiaTingDangAnChaXun q(*MyDataModule());
        // Membership is read from the database and not from the list, which may be closed or out
        // of date.
        if (q.JiaTingSN(patientSN()) >= 1) {
            TzqkFunPack::BaloonPopup(this, CornerButton_ChuangJian,
                                     QStringLiteral("当前人员已加入了家庭档案,不能重复创建"), TPlacement::Right);
            return;
        }
        TzqkParam ps;
        if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()),
                                    QStringLiteral("输入自定义的家庭档案编号(选填,不能重复)"), ps) != TzqkFunPack::mrOk)
            return;
        const QString bianhao = ps.val1.asString().trimmed();
        QString xingming;
        // The number is optional: blank input skips the duplicate test and is passed on as empty
        // text.
        if (!bianhao.isEmpty() && q.BianHaoYiCunZai(bianhao, xingming)) {
            TzqkFunPack::MessageBox_Error(
                QStringLiteral("输入的家庭编号 %1 和系统已有重复，不能创建。其成员姓名 %2 ").arg(bianhao, xingming));
            return;
        }
        // the family and its first member are one write: no empty family is left behind
        const qint64 jiatingsn = MyDataModule()->JiaTingDangAn_ChuangJian(*m_pUSD, bianhao, patientSN());
        // After a failure the number is 0 or less, so openList below merely empties the list.
        if (jiatingsn <= 0)
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        openList(jiatingsn);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_JiaChengYuanClick()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    try {
        const qint64 jiatingsn = TJiaTingDangAnChaXun(*MyDataModule()).JiaTingSN(patientSN());
        if (jiatingsn < 1) {
            // The balloon points at the create button, because creating the family is the step
            // that has to come first.
            TzqkFunPack::BaloonPopup(this, CornerButton_ChuangJian,
                                     QStringLiteral("当前人员还没有家庭档案,请先创建家庭档案，再增加成员"),
                                     TPlacement::Right);
            return;
        }
        // This parameter object is shared, so leftovers are cleared first. val1 carries the prompt
        // in and the chosen patient's number out.
        TzqkParam &ps = GlobalZqkParam();
        ps.EmptyValue();
        ps.val1 = TValue(QStringLiteral(
            "选择增加的成员(一个人只能属于一个家庭档案,加入新家庭档案自动退出原家庭档案)"));
        ps.val2 = TValue(false);
        if (TMyDataModule::ShowCaseListBox(this, m_pUSD, ps) != 1)
            return;
        if (!MyDataModule()->JiaTingDangAn_XiuGaiChengYuan(*m_pUSD, true, jiatingsn, ps.val1.asInt64()))
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        // The list is read again after a refusal too, so it shows what is stored.
        openList(jiatingsn);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_JiaTingDangAn::CornerButton_JiaTingDangAn_ShanChengYuanClick()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    try {
        TJiaTingDangAnChaXun q(*MyDataModule());
        const qint64 jiatingsn = q.JiaTingSN(patientSN());
        if (jiatingsn < 1) {
            TzqkFunPack::BaloonPopup(this, CornerButton_ShanChengYuan,
                                     QStringLiteral("当前人员还没有家庭档案和成员,无法删除人员"), TPlacement::Right);
            return;
        }
        const int row = m_list.currentRow();
        if (row < 0)
            return;
        if (TzqkFunPack::MessageBox_Confirm(
                QStringLiteral("确认把该成员从家庭档案删除吗,删除后该人员将不属于任何家庭档案\r\n\r\n人员姓名:%1")
                    .arg(m_list.text(row, "AAC003"))) != TzqkFunPack::mrYes)
            return;
        // The member comes from the selected row, while the family is that of the current patient.
        const qint64 member = m_list.model->dataSet().value(row, QStringLiteral("BINGRENSN")).toLongLong();
        if (!MyDataModule()->JiaTingDangAn_XiuGaiChengYuan(*m_pUSD, false, jiatingsn, member))
            TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
        // The family is looked up anew because the removed member may be the current patient
        // himself. He then has no family, JiaTingSN gives a value below 1 and the list ends up
        // empty.
        openList(q.JiaTingSN(patientSN()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}
