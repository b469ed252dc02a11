/*
 * Drives the window where booked follow-ups are carried out, with one page for due bookings and
 * one for recorded executions. Each page has a TFilteredGrid that one button fills from m_query
 * and a second button acts on: the current row names the record, MyDataModule() changes it, and
 * the list is then loaded again. A list therefore has to be loaded before its action button can
 * change a record. Recording moves a follow-up from the first list to the second, and undoing puts
 * it back to the booked state.
 */
#include "UMenZhenSuiFangZhiXingFrm.h"

#include "UMenZhenSuiFangYuYueFrm.h"
#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;
// Each pair is a field name and its caption. Button_ZhiXingDengJiClick reads SUIFANGJILUHAO and
// AAC003 by the same names, so a renamed field has to be changed there too.
const Columns kDue = {{"SUIFANGJILUHAO", "随访ID"}, {"AAC001", "人员ID"},      {"AAC002", "身份证号"},
                      {"AAC003", "姓名"},           {"XB", "性别"},            {"NIANLING", "年龄"},
                      {"LXDZ_TXDZ", "通讯地址"},    {"LXDH", "电话"},          {"YUYUERIQI", "预约日期"},
                      {"SUIFANGFANGSHI_K1", "预约随访方式"}, {"SIUFANGYUANYIN", "预约随访原因"},
                      {"YUYUEBEIZHU", "预约备注"},  {"YUYUEDENGJIREN", "预约登记人"}};
// The execution fields come first and the booking fields last, so plan and outcome can be compared
// in one row: SUIFANGFANGSHI_K1 is the planned way, SUIFANGFANGSHI_K2 the actual one.
const Columns kDone = {{"SUIFANGJILUHAO", "随访ID"},   {"AAC001", "人员ID"},          {"AAC002", "身份证"},
                       {"AAC003", "姓名"},             {"XB", "性别"},                {"NIANLING", "年龄"},
                       {"LXDZ_TXDZ", "通讯地址"},      {"LXDH", "电话"},              {"SUIFANGRIQI", "执行日期"},
                       {"SUIFANGCHULIJIEGUO", "随访结果"}, {"SUIFANGFANGSHI_K2", "实际随访方式"},
                       {"SUIFANGYISHENG", "随访医生"}, {"ZHIXINGDENGJIREN", "执行登记人"}, {"YUYUERIQI", "预约日期"},
                       {"SUIFANGFANGSHI_K1", "预约随访方式"}, {"SIUFANGYUANYIN", "预约随访原因"},
                       {"YUYUEBEIZHU", "预约备注"},    {"YUYUEDENGJIREN", "预约登记人"}};

QDateEdit *dateEdit(QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

// A null or unreadable date gives an empty string, because an invalid QDate formats to nothing.
QString day(const QVariant &v)
{
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

const QStringList &TMenZhenSuiFangZhiXingFrm::SuiFangJieGuo()
{
    // The first entry is empty, so the editable result box starts blank and no result is
    // suggested. The second empty entry, at index 6, sits between the favourable results and the
    // rest. The handler reads the text and not the index, so both blanks are recorded as the same
    // empty string.
    static const QStringList list = {"",           "坚持服药", "症状改善", "病情稳定", "血压平稳", "血糖平稳", "",
                                     "已转上级医疗机构继续治疗", "服药依从性差", "不遵医嘱", "病情加重"};
    return list;
}

TMenZhenSuiFangZhiXingFrm::TMenZhenSuiFangZhiXingFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("门诊随访执行处理"));
    // Closing the window also deletes it, so it has to be created with new, and a pointer to it
    // must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to run before the rest of the constructor: the date boxes, the doctor list and the tab
    // buttons used below are created here.
    buildUi();
    // the days are the clinic's, not this workstation's
    QDate today = QDate::currentDate();
    // When the server time can't be read, the workstation's date stays in today and the window
    // opens all the same.
    try {
        today = MyDataModule()->DBExecProc_GetDBServerDateTime().date();
    } catch (const std::exception &) {
    }
    // Both ends of the done list's range start on the same day, so the first query asks for that
    // day alone until the user widens it.
    for (QDateEdit *d : {DateEdit_ZhiXingRiQi, DateEdit_Dt1, DateEdit_Dt2})
        d->setDate(today);
    loadDoctors();
    ShowTab(0);
    // Sent once the window is fully built; the destructor sends the matching cSuoLueTu_GuanBi.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TMenZhenSuiFangZhiXingFrm::~TMenZhenSuiFangZhiXingFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TMenZhenSuiFangZhiXingFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("门诊随访执行处理"), this);
    QFont big = caption->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    caption->setFont(big);
    top->addWidget(caption);
    top->addSpacing(20);
    const char *captions[2] = {"随访执行登记", "已执行随访查询"};
    for (int i = 0; i < 2; ++i) {
        Button_Tab[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        // A checkable button flips its own state when clicked. ShowTab then sets both buttons
        // again, so clicking the page already shown doesn't leave it unchecked.
        Button_Tab[i]->setCheckable(true);
        top->addWidget(Button_Tab[i]);
        // i is captured by value because the loop variable is gone by the time of a click. It
        // doubles as the page index, so the due page must be added to Tabs first (0) and the done
        // page second (1).
        connect(Button_Tab[i], &QPushButton::clicked, this, [this, i] { ShowTab(i); });
    }
    top->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(exit);
    root->addLayout(top);
    Tabs = new QStackedWidget(this);
    root->addWidget(Tabs, 1);

    // ---- due list and the execution
    auto *due = new QWidget(Tabs);
    auto *dv = new QVBoxLayout(due);
    auto *bar = new QHBoxLayout;
    NumberBox_TianShu = new QSpinBox(due);
    NumberBox_TianShu->setRange(1, 180);
    NumberBox_TianShu->setValue(3);
    Button_TiYuYueBiao = new QPushButton(QStringLiteral("提预约表"), due);
    bar->addWidget(new QLabel(QStringLiteral("提取最近"), due));
    bar->addWidget(NumberBox_TianShu);
    bar->addWidget(new QLabel(QStringLiteral("天需要随访的预约计划"), due));
    bar->addWidget(Button_TiYuYueBiao);
    bar->addStretch();
    dv->addLayout(bar);
    auto *g = new QGridLayout;
    DateEdit_ZhiXingRiQi = dateEdit(due);
    ComboBox_YiSheng = new QComboBox(due);
    ComboBox_YiSheng->setMinimumWidth(240);
    ComboBox_FangShi = new QComboBox(due);
    ComboBox_FangShi->setEditable(true);
    ComboBox_FangShi->addItems(TMenZhenSuiFangYuYueFrm::SuiFangFangShi());
    // On an editable box this writes the text without moving the current index, so readers have to
    // use currentText(), which also covers a way typed by hand.
    ComboBox_FangShi->setCurrentText(QStringLiteral("电话随访"));
    ComboBox_JieGuo = new QComboBox(due);
    ComboBox_JieGuo->setEditable(true);
    ComboBox_JieGuo->addItems(SuiFangJieGuo());
    ComboBox_JieGuo->setMinimumWidth(220);
    Button_ZhiXingDengJi = new QPushButton(QStringLiteral("登记为已随访"), due);
    g->addWidget(new QLabel(QStringLiteral("随访日期"), due), 0, 0);
    g->addWidget(DateEdit_ZhiXingRiQi, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("随访医生"), due), 0, 2);
    g->addWidget(ComboBox_YiSheng, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("实际随访方式"), due), 1, 0);
    g->addWidget(ComboBox_FangShi, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("随访结果"), due), 1, 2);
    g->addWidget(ComboBox_JieGuo, 1, 3);
    g->addWidget(Button_ZhiXingDengJi, 1, 4);
    g->setColumnStretch(5, 1);
    dv->addLayout(g);
    dv->addWidget(new QLabel(QStringLiteral("预约待随访列表"), due));
    // build has to come before the loop further down that sets up filter, and before the view is
    // given its object name.
    m_daisuifang.build(due, dv);
    Tabs->addWidget(due);

    // ---- done list
    auto *done = new QWidget(Tabs);
    auto *nv = new QVBoxLayout(done);
    auto *nbar = new QHBoxLayout;
    DateEdit_Dt1 = dateEdit(done);
    DateEdit_Dt2 = dateEdit(done);
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    Button_TiZhiXingBiao = new QPushButton(QStringLiteral("提取执行表"), done);
    Button_CheXiaoZhiXing = new QPushButton(QStringLiteral("撤销回访执行"), done);
    nbar->addWidget(new QLabel(QStringLiteral("执行起始日期"), done));
    nbar->addWidget(DateEdit_Dt1);
    nbar->addWidget(new QLabel(QStringLiteral("执行截至日期"), done));
    nbar->addWidget(DateEdit_Dt2);
    nbar->addWidget(Button_TiZhiXingBiao);
    nbar->addWidget(Button_CheXiaoZhiXing);
    nv->addLayout(nbar);
    nv->addWidget(new QLabel(QStringLiteral("已随访登记列表"), done));
    m_yisuifang.build(done, nv);
    // The button is given m_yisuifang.view, so it can only be created after build. Adding it to
    // nbar this late still puts it in the upper bar, because that layout is already part of the
    // page.
    Button_DaoChu = CreateDaoChuExcelButton(done, &m_pUSD, m_yisuifang.view);
    nbar->addWidget(Button_DaoChu);
    nbar->addStretch();
    Tabs->addWidget(done);

    for (TFilteredGrid *grid : {&m_daisuifang, &m_yisuifang}) {
        grid->filter->setPlaceholderText(QStringLiteral("表格内筛选"));
        grid->filter->setMaxLength(50);
    }
    m_daisuifang.view->setObjectName(QStringLiteral("Grid_DaiSuiFang"));
    m_yisuifang.view->setObjectName(QStringLiteral("Grid_YiSuiFang"));
    connect(Button_TiYuYueBiao, &QPushButton::clicked, this, &TMenZhenSuiFangZhiXingFrm::Button_TiYuYueBiaoClick);
    connect(Button_ZhiXingDengJi, &QPushButton::clicked, this, &TMenZhenSuiFangZhiXingFrm::Button_ZhiXingDengJiClick);
    connect(Button_TiZhiXingBiao, &QPushButton::clicked, this, &TMenZhenSuiFangZhiXingFrm::Button_TiZhiXingBiaoClick);
    connect(Button_CheXiaoZhiXing, &QPushButton::clicked, this, &TMenZhenSuiFangZhiXingFrm::Button_CheXiaoZhiXingClick);
    resize(1200, 640);
}

void TMenZhenSuiFangZhiXingFrm::loadDoctors()
{
    ComboBox_YiSheng->clear();
    try {
        const fb::DataSet ds = m_query.YiSheng();
        // The name is what the user sees, while USERSN travels along as item data and is what gets
        // recorded. Two doctors with the same name therefore stay distinct.
        for (int r = 0; r < ds.rowCount(); ++r)
            ComboBox_YiSheng->addItem(ds.value(r, QStringLiteral("MINGCHENG")).toString(),
                                      ds.value(r, QStringLiteral("USERSN")));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // With no doctors, or after a failed query, the index is -1, and Button_ZhiXingDengJiClick
    // then asks for a doctor instead of recording.
    ComboBox_YiSheng->setCurrentIndex(ComboBox_YiSheng->count() > 0 ? 0 : -1);
}

// Only switches the page and the button states. Neither list is loaded here; each waits for its
// own button.
void TMenZhenSuiFangZhiXingFrm::ShowTab(int tab)
{
    for (int i = 0; i < 2; ++i)
        Button_Tab[i]->setChecked(i == tab);
    Tabs->setCurrentIndex(tab);
}

void TMenZhenSuiFangZhiXingFrm::Button_TiYuYueBiaoClick()
{
    try {
        // The range is counted from the server's clock and the chosen number of days, and is
        // written into m_dueFrom and m_dueTo, which the query below uses and DueFrom() and DueTo()
        // report.
        TMenZhenSuiFangChaXun::DaiSuiFangFanWei(MyDataModule()->DBExecProc_GetDBServerDateTime(),
                                                NumberBox_TianShu->value(), m_dueFrom, m_dueTo);
        // Old filter text would hide rows of the new list, so it goes first.
        m_daisuifang.filter->clear();
        m_daisuifang.model->setDataSet(m_query.DaiSuiFang(m_dueFrom, m_dueTo));
        m_daisuifang.showColumns(kDue);
        // Reached only when the range, the query and the columns all succeeded. A later failed
        // reload leaves it true, since an earlier list was loaded.
        m_dueLoaded = true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TMenZhenSuiFangZhiXingFrm::Button_ZhiXingDengJiClick()
{
    const int row = m_daisuifang.currentRow();
    // The checks run in the order the user works: a list first, then a doctor, then a row. A
    // missing list or doctor is pointed out at the control concerned, while a missing selection
    // just ends the call.
    if (!m_dueLoaded || m_daisuifang.model->rowCount() == 0) {
        TzqkFunPack::AppendGlowEffect(Button_TiYuYueBiao);
        TzqkFunPack::BaloonPopup(this, Button_TiYuYueBiao, QStringLiteral("当前预约列表没有数据,请先显示预约数据"),
                                 TPlacement::Right);
        return;
    }
    if (ComboBox_YiSheng->currentIndex() < 0) {
        // said, rather than the button doing nothing
        TzqkFunPack::BaloonPopup(this, ComboBox_YiSheng, QStringLiteral("请先选择随访医生"), TPlacement::Right);
        TzqkFunPack::AppendGlowEffect(ComboBox_YiSheng);
        return;
    }
    if (row < 0)
        return;
    const QString fangshi = ComboBox_FangShi->currentText().trimmed();
    // The texts go into one arg call, which fills all places in a single pass, so a name
    // containing "%2" is not mistaken for a place to fill. Any answer but mrYes leaves the record
    // alone.
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认这个预约已随访并接待吗?\r\n姓名:%1\r\n随访时间:%2\r\n实际随访方式:%3\r\n随访医生:%4")
                .arg(m_daisuifang.text(row, "AAC003"), DateEdit_ZhiXingRiQi->date().toString(QStringLiteral("yyyy-MM-dd")),
                     fangshi, ComboBox_YiSheng->currentText())) != TzqkFunPack::mrYes)
        return;
    const qint64 sn = m_daisuifang.model->dataSet().value(row, QStringLiteral("SUIFANGJILUHAO")).toLongLong();
    // The doctor who did the follow-up and the logged-in user who records it are separate ids next
    // to each other in the call. Both are plain numbers, so swapping them would still compile.
    if (MyDataModule()->MenZhenSuiFang_YuYueZhiXing(m_pUSD, sn, ComboBox_YiSheng->currentData().toLongLong(),
                                                    m_pUSD.UserSN, DateEdit_ZhiXingRiQi->date(),
                                                    ComboBox_JieGuo->currentText().trimmed(), fangshi))
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // Runs after failure as well as success, so the grid shows what the database now holds. It
    // also clears the filter and works out the date range afresh.
    Button_TiYuYueBiaoClick();
}

void TMenZhenSuiFangZhiXingFrm::Button_TiZhiXingBiaoClick()
{
    // Unlike the due list, this leaves the filter text as it is; Button_CheXiaoZhiXingClick clears
    // it itself after a successful undo.
    try {
        m_yisuifang.model->setDataSet(m_query.YiSuiFang(DateEdit_Dt1->date(), DateEdit_Dt2->date()));
        m_yisuifang.showColumns(kDone);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void TMenZhenSuiFangZhiXingFrm::Button_CheXiaoZhiXingClick()
{
    const int row = m_yisuifang.currentRow();
    if (row < 0)
        return;
    const fb::DataSet &ds = m_yisuifang.model->dataSet();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销随访接待，回退到预约状态吗?\r\n姓名:%1\r\n随访时间:%2\r\n随访医生:%3")
                .arg(m_yisuifang.text(row, "AAC003"), day(ds.value(row, QStringLiteral("SUIFANGRIQI"))),
                     m_yisuifang.text(row, "SUIFANGYISHENG"))) != TzqkFunPack::mrYes)
        return;
    // Only the record id says what to undo. It is read here, before the reload at the end replaces
    // the rows that row refers to.
    if (MyDataModule()->MenZhenSuiFang_YuYueCheXiaoZhiXing(m_pUSD,
                                                           ds.value(row, QStringLiteral("SUIFANGJILUHAO")).toLongLong())) {
        // After a success the reloaded list is shown without a filter; after a failure the filter
        // text stays, so the user keeps their place.
        m_yisuifang.filter->clear();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    }
    Button_TiZhiXingBiaoClick();
}
