/*
 * Builds a window of three stacked pages and turns its button clicks into ticket queries, refunds,
 * acceptance roll-backs and reprints. A query slot fetches a dataset through m_query and passes it
 * to fillGrid; the action slots then read the current row of that grid, so they work on what the
 * last query returned, not on the present state of the database. The grids start empty, because
 * neither the constructor nor ShowTab runs a query. After a successful refund or roll-back the
 * slot reruns the query of its own list.
 */
#include "UGuaHaoDanGuanHuFrm.h"

#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>

namespace {
using Columns = QVector<QPair<QString, QString>>;

// Pairs of dataset field and column heading. DANJUHAO is also the field ticketOf reads, so the
// query behind each list has to deliver it.
const Columns kOpen = {{"DANJUHAO", "单据ID"},        {"CAOZUOSHIJIAN", "办理时间"},    {"BINGRENSN", "病人ID"},
                       {"AAC003", "姓名"},            {"XB", "性别"},                  {"YUYUESHIJIAN", "预约时间"},
                       {"BH", "挂号单排序号"},        {"MC", "挂号诊查费项目"},        {"YINGSHOUJINE", "挂号费"},
                       {"YUYUEYISHENGXINGMING", "预约医生"}, {"YUYUEKESHIMINGCHENG", "预约科室"}, {"DAYINCISHU", "打单次数"},
                       {"ZUIHOUDAYINSHIJIAN", "最后打单时间"}, {"YUYUEBEIZHU", "预约备注"}};
const Columns kAccepted = {{"DANJUHAO", "单据ID"},     {"CAOZUOSHIJIAN", "办理时间"},   {"BINGRENSN", "病人ID"},
                           {"AAC003", "姓名"},         {"XB", "性别"},                 {"YUYUESHIJIAN", "预约时间"},
                           {"BH", "挂号单排序号"},     {"MC", "挂号诊查费项目"},       {"YINGSHOUJINE", "挂号费"},
                           {"DAYINCISHU", "打单次数"}, {"ZUIHOUDAYINSHIJIAN", "最后打印时间"},
                           {"YUYUEYISHENGXINGMING", "预约医生"}, {"YUYUEKESHIMINGCHENG", "预约科室"},
                           {"JIEZHENSHIJIAN", "接诊时间"}, {"JIEZHENYISHENGXINGMING", "接诊医生"}, {"YUYUEBEIZHU", "预约备注"}};
// Adds the time, person and note of the refund to the ticket fields; acceptance fields are left
// out here.
const Columns kRefunded = {{"DANJUHAO", "单据ID"},     {"CAOZUOSHIJIAN", "办理时间"},   {"BINGRENSN", "病人ID"},
                           {"AAC003", "姓名"},         {"XB", "性别"},                 {"YUYUESHIJIAN", "预约时间"},
                           {"BH", "挂号单排序"},       {"MC", "挂号诊查费项目"},       {"YINGSHOUJINE", "挂号费"},
                           {"YUYUEYISHENGXINGMING", "预约医生"}, {"YUYUEKESHIMINGCHENG", "预约科室"},
                           {"DAYINCISHU", "打单次数"}, {"ZUIHOUDAYINSHIJIAN", "最后打印时间"},
                           {"TUIHAOSHIJIAN", "退号时间"}, {"TUIHAOZHEXINGMING", "退号者"},
                           {"TUIHAOBEIZHUXINXI", "退号备注"}, {"YUYUEBEIZHU", "预约备注"}};

// Shared by the three query slots. The grid takes the new dataset first, then the date formats and
// the column choice for that list.
void fillGrid(TFilteredGrid &grid, const fb::DataSet &ds, const Columns &columns)
{
    grid.model->setDataSet(ds);
    // One set of names serves the three lists together, so a grid also gets formats for fields it
    // does not show: the open list has neither JIEZHENSHIJIAN nor TUIHAOSHIJIAN.
    for (const char *f : {"CAOZUOSHIJIAN", "ZUIHOUDAYINSHIJIAN", "JIEZHENSHIJIAN", "TUIHAOSHIJIAN"})
        grid.model->setDateTimeFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd HH:mm"));
    // The booking counts by day. TGuaHaoDengJiCunPan::guaHao stores it as midnight of the chosen
    // date, so a time part would just read 00:00 for those tickets.
    grid.model->setDateTimeFormat(QStringLiteral("YUYUESHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    grid.showColumns(columns);
}

QDateEdit *dateEdit(QWidget *parent, const QDate &d)
{
    auto *e = new QDateEdit(d, parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}


// The row indexes the model's dataset directly, so callers must pass a valid dataset row, which
// they ensure by leaving on a negative currentRow(). The number stays 64 bits wide; a value that
// does not convert gives 0.
qint64 ticketOf(const TFilteredGrid &g, int row)
{
    return g.model->dataSet().value(row, QStringLiteral("DANJUHAO")).toLongLong();
}
} // namespace

TGuaHaoDanGuanHuFrm::TGuaHaoDanGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("挂号单管护"));
    // Closing deletes the object, so the window has to be created with new and must not be touched
    // after it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // Has to follow buildUi: ShowTab dereferences the tab buttons and the stack, which are null
    // until then.
    ShowTab(0);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// Sends the closing counterpart of the message from the constructor. With delete-on-close set,
// closing the window leads here.
TGuaHaoDanGuanHuFrm::~TGuaHaoDanGuanHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TGuaHaoDanGuanHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *tabsBar = new QHBoxLayout;
    const char *captions[3] = {"未接诊挂号单", "已接诊挂号单", "已退号挂号单"};
    // The index of a caption is also the index of its page in Tabs. The pages below must therefore
    // be added in the same order: open, accepted, refunded.
    for (int i = 0; i < 3; ++i) {
        Button_Tab[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Button_Tab[i]->setCheckable(true);
        tabsBar->addWidget(Button_Tab[i]);
        // A click on a checkable button toggles it, so clicking the active tab would uncheck it;
        // ShowTab sets the three check states again and keeps exactly one pressed.
        connect(Button_Tab[i], &QPushButton::clicked, this, [this, i] { ShowTab(i); });
    }
    tabsBar->addStretch();
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    tabsBar->addWidget(exit);
    root->addLayout(tabsBar);
    Tabs = new QStackedWidget(this);
    root->addWidget(Tabs, 1);

    // The server's date, not the workstation's, fills the four date boxes, so both ranges start
    // out as today alone.
    const QDate today = MyDataModule()->DBExecProc_GetDBServerDateTime().date();
    // Creates one page and points the caller's bar at that page's button row. Since bar is a
    // reference to one shared pointer, the buttons of a page must be added before the next call
    // moves it on.
    auto page = [this](const QString &title, QHBoxLayout *&bar, TFilteredGrid &grid) {
        auto *w = new QWidget(Tabs);
        auto *v = new QVBoxLayout(w);
        bar = new QHBoxLayout;
        v->addLayout(bar);
        v->addWidget(new QLabel(title, w));
        grid.build(w, v);
        Tabs->addWidget(w);
        return w;
    };
    QHBoxLayout *bar = nullptr;
    QWidget *open = page(QStringLiteral("未接诊挂号单列表:"), bar, m_weijiezhen);
    Button_ChaXun = new QPushButton(QStringLiteral("查询"), open);
    Button_TuiHao = new QPushButton(QStringLiteral("退当前号"), open);
    Button_ChongDa = new QPushButton(QStringLiteral("重打挂号单"), open);
    Button_SheJi = new QPushButton(QStringLiteral("设计打印样式"), open);
    for (QPushButton *b : {Button_ChaXun, Button_TuiHao, Button_ChongDa, Button_SheJi})
        bar->addWidget(b);
    bar->addStretch();

    QWidget *accepted = page(QStringLiteral("已接诊挂号单列表:"), bar, m_yijiezhen);
    DateEdit_JieZhen1 = dateEdit(accepted, today);
    DateEdit_JieZhen2 = dateEdit(accepted, today);
    Button_JieZhenChaXun = new QPushButton(QStringLiteral("执行查询"), accepted);
    Button_HuiTui = new QPushButton(QStringLiteral("回退接诊"), accepted);
    Button_JieZhenChongDa = new QPushButton(QStringLiteral("重打挂号单"), accepted);
    bar->addWidget(new QLabel(QStringLiteral("接诊起始日期"), accepted));
    bar->addWidget(DateEdit_JieZhen1);
    bar->addWidget(new QLabel(QStringLiteral("接诊截止日期"), accepted));
    bar->addWidget(DateEdit_JieZhen2);
    for (QPushButton *b : {Button_JieZhenChaXun, Button_HuiTui, Button_JieZhenChongDa})
        bar->addWidget(b);
    // The export is tied to the accepted grid's view, so it concerns that list and not whichever
    // tab is showing.
    Button_DaoChu = CreateDaoChuExcelButton(accepted, &m_pUSD, m_yijiezhen.view);
    Button_DaoChu->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    bar->addWidget(Button_DaoChu);
    bar->addStretch();

    QWidget *refunded = page(QStringLiteral("已退号挂号单列表:"), bar, m_yituihao);
    DateEdit_TuiHao1 = dateEdit(refunded, today);
    DateEdit_TuiHao2 = dateEdit(refunded, today);
    Button_TuiHaoChaXun = new QPushButton(QStringLiteral("执行查询"), refunded);
    bar->addWidget(new QLabel(QStringLiteral("退号起始日期"), refunded));
    bar->addWidget(DateEdit_TuiHao1);
    bar->addWidget(new QLabel(QStringLiteral("退号截止日期"), refunded));
    bar->addWidget(DateEdit_TuiHao2);
    bar->addWidget(Button_TuiHaoChaXun);
    bar->addStretch();

    m_weijiezhen.view->setObjectName(QStringLiteral("Grid_WeiJieZhen"));
    m_yijiezhen.view->setObjectName(QStringLiteral("Grid_YiJieZhen"));
    m_yituihao.view->setObjectName(QStringLiteral("Grid_YiTuiHao"));
    connect(Button_ChaXun, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_ChaXunClick);
    connect(Button_TuiHao, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_TuiHaoClick);
    connect(Button_ChongDa, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_ChongDaClick);
    connect(Button_SheJi, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_SheJiClick);
    connect(Button_JieZhenChaXun, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_JieZhenChaXunClick);
    connect(Button_HuiTui, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_HuiTuiClick);
    connect(Button_JieZhenChongDa, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_JieZhenChongDaClick);
    connect(Button_TuiHaoChaXun, &QPushButton::clicked, this, &TGuaHaoDanGuanHuFrm::Button_TuiHaoChaXunClick);
    resize(1200, 640);
}

// Expects 0 to 2. It switches the page and the pressed button but leaves the data alone, so a list
// keeps the rows of its last query when the user comes back to it.
void TGuaHaoDanGuanHuFrm::ShowTab(int tab)
{
    for (int i = 0; i < 3; ++i)
        Button_Tab[i]->setChecked(i == tab);
    Tabs->setCurrentIndex(tab);
}

// Takes no date range. Button_TuiHaoClick calls it too, to reload the list after a refund.
void TGuaHaoDanGuanHuFrm::Button_ChaXunClick()
{
    fillGrid(m_weijiezhen, m_query.WeiJieZhen(), kOpen);
}

// Reads the date boxes at the moment of the call, so the reload after a roll-back uses the range
// shown then, even if it differs from the one that filled the grid.
void TGuaHaoDanGuanHuFrm::Button_JieZhenChaXunClick()
{
    fillGrid(m_yijiezhen, m_query.YiJieZhen(DateEdit_JieZhen1->date(), DateEdit_JieZhen2->date()), kAccepted);
}

void TGuaHaoDanGuanHuFrm::Button_TuiHaoChaXunClick()
{
    fillGrid(m_yituihao, m_query.YiTuiHao(DateEdit_TuiHao1->date(), DateEdit_TuiHao2->date()), kRefunded);
}

// Goes from the selected row through a confirmation and a note to the refund. Leaving at any step
// before the refund call changes nothing in the database.
void TGuaHaoDanGuanHuFrm::Button_TuiHaoClick()
{
    const int row = m_weijiezhen.currentRow();
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认将该挂号单退号吗?\r\n姓名:%1       性别:%2\r\n挂号单排序号:%3")
                                            .arg(m_weijiezhen.text(row, "AAC003"), m_weijiezhen.text(row, "XB"),
                                                 m_weijiezhen.text(row, "BH"))) != TzqkFunPack::mrYes)
        return;
    // This parameter object is shared across the program, so it is emptied before the dialog;
    // otherwise a value from an earlier use could be taken for the refund note.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    // a cancelled note refunds nothing: the person changed their mind
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(QString()), QStringLiteral("输入退号备注信息"), ps) !=
        TzqkFunPack::mrOk)
        return;
    // An empty note confirmed with OK is accepted and passed on as empty text. On success the list
    // is queried again; on failure the grid keeps its rows and the person is asked to query first,
    // since the ticket may have changed since the list was loaded.
    if (MyDataModule()->GuaHaoDan_TuiHaoTuiFei(ticketOf(m_weijiezhen, row), m_pUSD, ps.val1.asString().trimmed()))
        Button_ChaXunClick();
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("退挂号单失败,重新查询再操作!"));
}

// Common path of both reprint buttons; the grid passed in decides which list's current row is
// printed. The list is not reloaded afterwards, so the print count on screen stays as it was until
// the next query.
void TGuaHaoDanGuanHuFrm::chongDa(const TFilteredGrid &grid)
{
    const int row = grid.currentRow();
    if (row < 0)
        return;
    const qint64 ticket = ticketOf(grid, row);
    // The unique_ptr owns the frame although this window is handed over with it, so the frame is
    // gone when the method ends instead of piling up with each reprint. A null result means there
    // is no format under this name.
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("挂号单")));
    if (!frame) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有挂号单的打印格式,无法打印!"));
        return;
    }
    // The frame serves the print job alone and must not appear inside the ticket window.
    frame->hide();
    // the print is counted only once it was sent
    if (frame->DaYinShuJu(&m_pUSD, ticket, {}))
        MyDataModule()->GuaHaoDan_ZengJiaDaYinCiShu(ticket, m_pUSD, Right::TicketManagement);
}

void TGuaHaoDanGuanHuFrm::Button_ChongDaClick()
{
    chongDa(m_weijiezhen);
}

void TGuaHaoDanGuanHuFrm::Button_JieZhenChongDaClick()
{
    chongDa(m_yijiezhen);
}

// Needs no selected ticket, as it works on the template and not on a record. The format name is
// the same one chongDa prints with, so the two must be changed together.
void TGuaHaoDanGuanHuFrm::Button_SheJiClick()
{
    std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("挂号单")));
    if (!frame) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有挂号单的打印格式,无法设计!"));
        return;
    }
    frame->hide();
    frame->SheJiDaYinMuBan(&m_pUSD);
}

// Follows the pattern of the refund without asking for a note, and reads its row from the accepted
// grid.
void TGuaHaoDanGuanHuFrm::Button_HuiTuiClick()
{
    const int row = m_yijiezhen.currentRow();
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认将这个已接诊号退给病人吗?之后病人可根据挂号单重新选择就诊.\r\n姓名:%1       性别:%2\r\n挂号单排序号:%3")
                .arg(m_yijiezhen.text(row, "AAC003"), m_yijiezhen.text(row, "XB"), m_yijiezhen.text(row, "BH"))) !=
        TzqkFunPack::mrYes)
        return;
    // Success reloads the accepted list with the current date range; on failure the old rows stay
    // on screen beside the error message.
    if (MyDataModule()->GuaHaoDan_CheXiaoJieZhen(ticketOf(m_yijiezhen, row), m_pUSD))
        Button_JieZhenChaXunClick();
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("挂号单退病人错误!"));
}
