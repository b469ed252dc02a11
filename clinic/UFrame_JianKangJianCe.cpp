/*
 * Records a patient's measurements, lists them per item and hands a date range of them to the
 * chart window. TJianKangJianCeChaXun holds the SQL, the number check and the conversion to chart
 * series; the frame holds the inputs and the list. AttachToData resets the inputs and closes the
 * list, and m_loaded then tells the entry and delete handlers whether they must load it first. The
 * list follows the entry item chooser, whereas the chart has its own item chooser and dates and
 * queries separately. Writes go through the data module and are followed by a reload.
 */
#include "UFrame_JianKangJianCe.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// CAOZUOYUANMINGCHENG is the alias that the list query gives to the joined user name; the other
// keys are columns of G_JCXXB_A2.
const QVector<QPair<QString, QString>> kColumns = {{"JIANCEXIANGMU", "监测项目"}, {"JIANCESHIJIAN", "监测时间"},
                                                   {"JIEGUO1", "结果1"},         {"JIEGUO2", "结果2"},
                                                   {"JIANCEBEIZHU", "监测备注"}, {"CAOZUOYUANMINGCHENG", "操作员"}};

QString number(const Decimal &d)
{
    // The text is padded to eight characters with two decimals, so 36.5 becomes three spaces and
    // 36.50. It serves the confirmation messages only; the grid has its own decimals setting.
    return QString::asprintf("%8.2f", d.toDouble());
}
QString number(const QVariant &v)
{
    // A null result is shown as a default Decimal, so the message still has a value in that place.
    return number(v.isValid() ? v.value<Decimal>() : Decimal());
}
} // namespace

const QStringList &TJianKangJianCeChaXun::XiangMu()
{
    static const QStringList items = {"体温", "心率", "血压", "呼吸", "体重", "身高", "血糖", "尿酸", "甘油三酯", "胆固醇"};
    return items;
}

std::optional<Decimal> TJianKangJianCeChaXun::JieXiJieGuo(const QString &text)
{
    // Digits are needed on at least one side of the point, so 36.5, 5. and .5 pass, with or
    // without a sign. A comma as in 36,5, an exponent as in 1e3 and inner blanks are refused. The
    // anchors make the whole text count, not just a number somewhere in it.
    static const QRegularExpression plain(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return Decimal::parse(t);
}

fb::DataSet TJianKangJianCeChaXun::JieGuo(qint64 bingrensn, const QString &xiangmu)
{
    // The left join keeps a measurement whose operator has no user record; its operator name is
    // then null. MINGXIJILUSN breaks ties between measurements with the same time, which are
    // likely because entry works in whole minutes, and so keeps their order stable.
    return m_dm.Query(QStringLiteral("SELECT A.MINGXIJILUSN, A.BINGRENSN, A.JIANCESHIJIAN, A.JIANCEXIANGMU, A.JIEGUO1,"
                                     " A.JIEGUO2, A.JIANCEBEIZHU, A.CAOZUOYUANSN, U.USERNAME AS CAOZUOYUANMINGCHENG"
                                     " FROM G_JCXXB_A2 A LEFT JOIN G_AE01_A1 U ON U.USERSN = A.CAOZUOYUANSN"
                                     " WHERE A.JIANCEXIANGMU = :SQLJIANCEXIANGMU AND A.BINGRENSN = :SQLBINGRENSN"
                                     " ORDER BY A.JIANCESHIJIAN DESC, A.MINGXIJILUSN DESC"),
                      {{"SQLJIANCEXIANGMU", xiangmu}, {"SQLBINGRENSN", bingrensn}});
}

fb::DataSet TJianKangJianCeChaXun::HuiTu(qint64 bingrensn, const QString &xiangmu, const QDate &from, const QDate &to)
{
    // Rows are sorted oldest first before FIRST cuts them off, so with 130 measurements in the
    // range the latest 30 are left out. The limit is a compile-time constant put into the text;
    // the patient, item and dates are bound as parameters.
    return m_dm.Query(
        QStringLiteral("SELECT FIRST %1 JIANCESHIJIAN, JIEGUO1, JIEGUO2 FROM G_JCXXB_A2"
                       " WHERE JIANCEXIANGMU = :XM AND BINGRENSN = :BR AND JIANCESHIJIAN >= :SQLDt1"
                       " AND JIANCESHIJIAN <= :SQLDt2 ORDER BY JIANCESHIJIAN, MINGXIJILUSN")
            .arg(kZuiDuoDian),
        {{"XM", xiangmu},
         {"BR", bingrensn},
         {"SQLDt1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
         {"SQLDt2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}});
}

void TJianKangJianCeChaXun::HuiTuShuJu(const fb::DataSet &rows, bool liangTiao, TShuJuKeShiHuaList &s1,
                                       TShuJuKeShiHuaList &s2)
{
    // The caller's lists are emptied first, so s2 comes back empty for an item with one value.
    // With liangTiao set, both series get one point per row and share the label, which keeps them
    // aligned. A null result is drawn as 0.
    s1.clear();
    s2.clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString label = rows.value(r, QStringLiteral("JIANCESHIJIAN")).toDateTime().toString(QStringLiteral("MM-dd HH:mm"));
        const QVariant v1 = rows.value(r, QStringLiteral("JIEGUO1"));
        s1.append({v1.isValid() ? v1.value<Decimal>().toDouble() : 0.0, label});
        if (liangTiao) {
            const QVariant v2 = rows.value(r, QStringLiteral("JIEGUO2"));
            s2.append({v2.isValid() ? v2.value<Decimal>().toDouble() : 0.0, label});
        }
    }
}

TFrame_JianKangJianCe::TFrame_JianKangJianCe(QWidget *parent) : TFrame_BingRen(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto *entry = new QGridLayout;
    ComboBox_JianCeXiangMu = new QComboBox(this);
    ComboBox_JianCeXiangMu->addItems(TJianKangJianCeChaXun::XiangMu());
    Edit_JieGuo1 = new QLineEdit(this);
    Edit_JieGuo2 = new QLineEdit(this);
    Edit_JieGuo1->setMaximumWidth(110);
    Edit_JieGuo2->setMaximumWidth(110);
    Label_JieGuo2 = new QLabel(QStringLiteral("监测结果2"), this);
    ComboEdit_JianCeBeiZhu = new QComboBox(this);
    ComboEdit_JianCeBeiZhu->setEditable(true);
    // The blank first entry makes no remark the default. The box is editable, so these texts are
    // suggestions and other wording can be typed.
    ComboEdit_JianCeBeiZhu->addItems({"", "随机监测", "空腹", "餐后", "餐后两小时", "急诊监测"});
    ComboEdit_JianCeBeiZhu->setMinimumWidth(130);
    DateEdit_JianCeShiJian_RiQi = new QDateEdit(this);
    DateEdit_JianCeShiJian_RiQi->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_JianCeShiJian_RiQi->setCalendarPopup(true);
    DateEdit_JianCeShiJian_ShiJian = new QTimeEdit(this);
    DateEdit_JianCeShiJian_ShiJian->setDisplayFormat(QStringLiteral("HH:mm"));
    Button_LuRu = new QPushButton(QStringLiteral("录入"), this);
    entry->addWidget(new QLabel(QStringLiteral("健康监测项目"), this), 0, 0);
    entry->addWidget(ComboBox_JianCeXiangMu, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("监测结果1"), this), 0, 2);
    entry->addWidget(Edit_JieGuo1, 0, 3);
    entry->addWidget(Label_JieGuo2, 0, 4);
    entry->addWidget(Edit_JieGuo2, 0, 5);
    entry->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 0);
    entry->addWidget(ComboEdit_JianCeBeiZhu, 1, 1);
    entry->addWidget(new QLabel(QStringLiteral("监测时间"), this), 1, 2);
    entry->addWidget(DateEdit_JianCeShiJian_RiQi, 1, 3);
    entry->addWidget(DateEdit_JianCeShiJian_ShiJian, 1, 4);
    entry->addWidget(Button_LuRu, 1, 5);
    entry->setColumnStretch(6, 1);
    v->addLayout(entry);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("监测结果列表:"), this));
    bar->addStretch();
    Button_ShuaXin = new QPushButton(QStringLiteral("刷新"), this);
    Button_ShanChu = new QPushButton(QStringLiteral("删除"), this);
    Button_DaoChu = new QPushButton(QStringLiteral("导出Excel表"), this);
    for (QPushButton *b : {Button_ShuaXin, Button_ShanChu, Button_DaoChu})
        bar->addWidget(b);
    v->addLayout(bar);
    // build creates the parts of m_list that the next lines and loadList use.
    m_list.build(this, v);
    m_list.filter->hide();
    m_list.view->setObjectName(QStringLiteral("Grid_JianCeJieGuo"));

    auto *chart = new QHBoxLayout;
    ComboBox_HuiTuXiangMu = new QComboBox(this);
    ComboBox_HuiTuXiangMu->addItems(TJianKangJianCeChaXun::XiangMu());
    DateEdit_Dt1 = new QDateEdit(this);
    DateEdit_Dt2 = new QDateEdit(this);
    for (QDateEdit *d : {DateEdit_Dt1, DateEdit_Dt2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    Button_ShuJuKeShiHua = new QPushButton(QStringLiteral("数据可视化"), this);
    chart->addWidget(new QLabel(QStringLiteral("绘图项目选择"), this));
    chart->addWidget(ComboBox_HuiTuXiangMu);
    chart->addWidget(new QLabel(QStringLiteral("监测起始日期"), this));
    chart->addWidget(DateEdit_Dt1);
    chart->addWidget(new QLabel(QStringLiteral("监测截至日期"), this));
    chart->addWidget(DateEdit_Dt2);
    chart->addWidget(Button_ShuJuKeShiHua);
    chart->addStretch();
    v->addLayout(chart);

    // The chooser starts at its first item, which has a single value, so the second box starts
    // hidden.
    Label_JieGuo2->hide();
    Edit_JieGuo2->hide();
    // activated is emitted when the user picks an entry, not when the program calls
    // setCurrentIndex. AttachToData can therefore reset the chooser without starting a query.
    // Picking the same entry again also emits it and so reloads the list.
    connect(ComboBox_JianCeXiangMu, &QComboBox::activated, this, &TFrame_JianKangJianCe::ComboBox_JianCeXiangMuChange);
    connect(Button_ShuaXin, &QPushButton::clicked, this, &TFrame_JianKangJianCe::Button2Click);
    connect(Button_LuRu, &QPushButton::clicked, this, &TFrame_JianKangJianCe::Button_LuRuClick);
    connect(Button_ShanChu, &QPushButton::clicked, this, &TFrame_JianKangJianCe::ShanChu);
    connect(Button_DaoChu, &QPushButton::clicked, this, &TFrame_JianKangJianCe::CornerButton_ExportToXlsClick);
    connect(Button_ShuJuKeShiHua, &QPushButton::clicked, this, &TFrame_JianKangJianCe::Button_ShuJuKeShiHuaClick);
}

qint64 TFrame_JianKangJianCe::patientSN() const
{
    return m_pd.aac001.isEmpty() ? -1 : m_pd.aac001.asInt64();
}

void TFrame_JianKangJianCe::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    TFrame_BingRen::AttachToData(usd, pd);
    // the measurement time is the clinic's, not this workstation's
    QDateTime now = QDateTime::currentDateTime();
    // If the server time cannot be read, the workstation's clock set above stays as the proposal,
    // and attaching the patient goes on without a message.
    try {
        now = MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
    }
    DateEdit_JianCeShiJian_RiQi->setDate(now.date());
    // Seconds are dropped to match the HH:mm display: 10:42:37 is proposed and later stored as
    // 10:42:00.
    DateEdit_JianCeShiJian_ShiJian->setTime(QTime(now.time().hour(), now.time().minute()));
    closeList();
    ComboBox_JianCeXiangMu->setCurrentIndex(0);
    ComboBox_HuiTuXiangMu->setCurrentIndex(0);
    // setCurrentIndex does not run ComboBox_JianCeXiangMuChange, so the second box is hidden by
    // hand to suit the first item.
    Label_JieGuo2->hide();
    Edit_JieGuo2->hide();
    // 8760 hours are 365 days, so the chart range starts a year back. From 2024-03-01 it goes to
    // 2023-03-02, since a leap day lies in between.
    DateEdit_Dt1->setDate(now.addSecs(-8760 * 3600).date());
    DateEdit_Dt2->setDate(now.date());
}

void TFrame_JianKangJianCe::closeList()
{
    m_list.model->setDataSet(fb::DataSet());
    // Rows and flag are reset together: m_loaded false is what makes entry and deletion load the
    // list before they go on.
    m_loaded = false;
}

// Reads the chosen item of the current patient into the grid. A positive select is a MINGXIJILUSN
// whose row is then located; the default -1 asks for none.
void TFrame_JianKangJianCe::loadList(qint64 select)
{
    if (patientSN() <= 0)
        return;
    try {
        m_list.model->setDataSet(
            TJianKangJianCeChaXun(*MyDataModule()).JieGuo(patientSN(), ComboBox_JianCeXiangMu->currentText()));
        m_list.model->setDateTimeFormat(QStringLiteral("JIANCESHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
        m_list.model->setDecimals(QStringLiteral("JIEGUO1"), 2);
        m_list.model->setDecimals(QStringLiteral("JIEGUO2"), 2);
        m_list.showColumns(kColumns);
        // Reached only when the query and the column setup did not throw, so a failed first load
        // leaves the list marked as not loaded.
        m_loaded = true;
        if (select > 0)
            m_list.locate(QStringLiteral("MINGXIJILUSN"), select);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_JianKangJianCe::ComboBox_JianCeXiangMuChange()
{
    // The entry fields are adapted before the load, so they suit the chosen item even when the
    // query fails.
    const bool two = TJianKangJianCeChaXun::YouJieGuo2(ComboBox_JianCeXiangMu->currentText());
    Label_JieGuo2->setVisible(two);
    Edit_JieGuo2->setVisible(two);
    loadList();
}

void TFrame_JianKangJianCe::Button2Click()
{
    if (patientSN() > 0 && !m_loaded)
        loadList();
}

void TFrame_JianKangJianCe::CornerButton_ExportToXlsClick()
{
    ShowShuJuDaoChuPopup(Button_DaoChu, m_pUSD, m_list.view);
}

void TFrame_JianKangJianCe::Button_LuRuClick()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    if (!m_pUSD->HasRight(Right::HealthMeasurement)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(Right::HealthMeasurement));
        return;
    }
    if (!m_loaded)
        loadList();
    const QString xiangmu = ComboBox_JianCeXiangMu->currentText();
    const bool two = TJianKangJianCeChaXun::YouJieGuo2(xiangmu);
    // an empty box is refused like a wrong one: a missing measurement is no measurement of 0
    Decimal value[2];
    QLineEdit *boxes[2] = {Edit_JieGuo1, Edit_JieGuo2};
    // The first bad box ends the entry: it is highlighted and focused, and nothing has been
    // written yet. The hidden second box is not checked, so text left in it cannot block an item
    // with one value.
    for (int i = 0; i < (two ? 2 : 1); ++i) {
        const std::optional<Decimal> d = TJianKangJianCeChaXun::JieXiJieGuo(boxes[i]->text());
        if (!d) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("结果值输入错误"));
            TzqkFunPack::AppendGlowEffect(boxes[i]);
            boxes[i]->setFocus();
            return;
        }
        value[i] = *d;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认录入该监测结果吗?\r\n\r\n监测项目: %1\r\n\r\n结果值 1 : %2\r\n结果值 2 : %3")
                .arg(xiangmu, number(value[0]), number(value[1]))) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    try {
        // The record number is drawn before the write, so the same number can be handed to
        // loadList to find the new row.
        const qint64 id = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        const QDateTime when(DateEdit_JianCeShiJian_RiQi->date(), DateEdit_JianCeShiJian_ShiJian->time());
        if (!dm.JianKangJianCe_ZengJia(*m_pUSD, id, patientSN(), xiangmu, ComboEdit_JianCeBeiZhu->currentText().trimmed(),
                                       value[0], value[1], when)) {
            // A refused write returns before the boxes are cleared, so the typed results remain
            // for another try.
            TzqkFunPack::MessageBox_Error(dm.FailureMessage());
            return;
        }
        loadList(id);
        Edit_JieGuo1->clear();
        Edit_JieGuo2->clear();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TFrame_JianKangJianCe::ShanChu()
{
    if (patientSN() <= 0 || !m_pUSD)
        return;
    // A closed list has no row to delete, so it is loaded first; without a current row afterwards
    // nothing happens.
    if (!m_loaded)
        loadList();
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // This refers to the model's own data set, which loadList replaces. Everything needed from it
    // is read before the reload at the end.
    const fb::DataSet &ds = m_list.model->dataSet();
    // Ownership is decided by the operator's number stored in the row, not by the displayed name,
    // and selects which of the two delete rights is required.
    const bool own = ds.value(row, QStringLiteral("CAOZUOYUANSN")).toLongLong() == m_pUSD->UserSN;
    const int right = own ? Right::OwnMeasurementDelete : Right::OtherMeasurementDelete;
    if (!m_pUSD->HasRight(right)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(right));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认删除该监测结果吗?\r\n\r\n监测项目: %1\r\n\r\n结果值 1 : %2\r\n结果值 2 : %3\r\n监测时间: %4")
                .arg(ComboBox_JianCeXiangMu->currentText(), number(ds.value(row, QStringLiteral("JIEGUO1"))),
                     number(ds.value(row, QStringLiteral("JIEGUO2"))),
                     ds.value(row, QStringLiteral("JIANCESHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->JianKangJianCe_ShanChu(*m_pUSD, ds.value(row, QStringLiteral("MINGXIJILUSN")).toLongLong()))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // The reload runs after a refusal as well, so a row already removed at another workstation
    // disappears from the list.
    loadList();
}

void TFrame_JianKangJianCe::Button_ShuJuKeShiHuaClick()
{
    if (patientSN() <= 0)
        return;
    // This is the chart's own chooser; it may name another item than the list shows, and the list
    // need not be loaded.
    const QString xiangmu = ComboBox_HuiTuXiangMu->currentText();
    try {
        const fb::DataSet rows = TJianKangJianCeChaXun(*MyDataModule())
                                     .HuiTu(patientSN(), xiangmu, DateEdit_Dt1->date(), DateEdit_Dt2->date());
        if (rows.isEmpty()) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
            return;
        }
        const bool two = TJianKangJianCeChaXun::YouJieGuo2(xiangmu);
        TShuJuKeShiHuaList s1, s2;
        TJianKangJianCeChaXun::HuiTuShuJu(rows, two, s1, s2);
        // The second series is passed only for an item with two values; otherwise a null pointer
        // says that there is one line.
        TMyDataModule::ShowShuJuKeShiHuaFrm(m_pUSD, QStringLiteral("折线图"), xiangmu, QString(), s1, two ? &s2 : nullptr);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}
