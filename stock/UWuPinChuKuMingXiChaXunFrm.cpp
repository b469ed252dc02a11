/*
 * Builds the filter bar and window frame used by the ledger and the summary, and implements the
 * ledger window and the window of cancelled documents. A ledger query opens a cursor that shows
 * the first rows at once and fetches more in the background, while the number of matches is worked
 * out separately for the hint label. Reprinting and cancelling start from the current grid row but
 * act on the whole document whose number that row carries. A successful cancellation runs the
 * ledger query again; the window of cancelled documents loads its result in one go.
 */
#include "UWuPinChuKuMingXiChaXunFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "widgets/UPinMuGuoLv.h"
#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_WuPinChuKuDengJi.h"
#include "widgets/UChaXunChuangKouJiLei.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kLeiBie = QStringLiteral("出库单");
const QString kQuanBu = QStringLiteral("(全部)");
const QVector<QPair<QString, QString>> kMingXi = {
    {"CHUKUDANJUHAO", "出库单据号"}, {"HUAJIASHIJIAN", "划价时间"}, {"CHUKUDANLEIXING", "出库类型"},
    {"XM", "客户名"},               {"XB", "性别"},               {"LB_3MDLB", "大类别"},
    {"SCDWDZ", "生产单位"},         {"MINGXIJILUSN", "出库明细号"}, {"MLSN", "目录ID"},
    {"MC", "名称"},                 {"GG", "规格"},               {"JX", "剂型"},
    {"DW", "单位"},                 {"SL", "出库量"},             {"SJ", "单价"},
    {"XJ", "小计额"},               {"PZWH", "批准文号"},         {"SHENGCHANRIQI", "生产日期"},
    {"YOUXIAORIQI", "有效期"},      {"CHANPINPIHAO", "批号"},     {"YBJKBM", "医保目录编码"},
    {"USERNAME", "操作员"}};
// The cancelled list puts who cancelled and when before the document's own columns and ends with
// the cancellation remark.
const QVector<QPair<QString, QString>> kYiCheXiao = {
    {"CHEXIAOZHEMINGCHENG", "撤销者"}, {"CHEXIAOSHIJIAN", "撤销时间"}, {"CHUKUDANJUHAO", "出库单据号"},
    {"HUAJIASHIJIAN", "划价时间"},     {"CHUKUDANLEIXING", "出库类型"}, {"XM", "客户名"},
    {"XB", "性别"},                   {"LB_3MDLB", "大类别"},         {"SCDWDZ", "生产单位"},
    {"MLSN", "目录ID"},               {"MC", "名称"},                 {"GG", "规格"},
    {"JX", "剂型"},                   {"DW", "单位"},                 {"SL", "出库量"},
    {"SJ", "单价"},                   {"XJ", "小计额"},               {"USERNAME", "操作员"},
    {"CHEXIAOBEIZHUXINXI", "撤销备注信息"}};

// Index 0 is the "(全部)" entry and -1 means nothing is selected; both give an empty string, so the
// caption "(全部)" never reaches the query as a value.
QString chosen(const QComboBox *c) { return c->currentIndex() > 0 ? c->currentText() : QString(); }

void labelled(QWidget *parent, QHBoxLayout *bar, const QString &caption, QWidget *w)
{
    bar->addWidget(new QLabel(caption, parent));
    bar->addWidget(w);
}
} // namespace

// The lambdas connected below keep the address of this struct, so it must not be copied or moved
// away after build; the windows hold it as a member for that reason.
void TWuPinChuKuGuoLvLan::build(QWidget *parent, QHBoxLayout *bar, const TmyUserSecurityData *usd)
{
    Edit_3ML = new TPinMuGuoLv(parent, usd, true);
    Edit_3ML->setMinimumWidth(170);
    ComboBox_3MLDLB = new QComboBox(parent);
    ComboBox_3MLDLB->addItems({kQuanBu, QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                               QStringLiteral("卫材")});
    ComboBox_ChuKuLeiXing = new QComboBox(parent);
    ComboBox_ChuKuLeiXing->addItem(kQuanBu);
    ComboBox_ChuKuLeiXing->addItems(TWuPinChuKuChaXun::ChuKuLeiXing());
    ComboBox_ShiFouJiYao = new QComboBox(parent);
    ComboBox_ShiFouJiYao->addItems({kQuanBu, QStringLiteral("是"), QStringLiteral("否")});
    labelled(parent, bar, QStringLiteral("指定出库品目"), Edit_3ML);
    labelled(parent, bar, QStringLiteral("指定大类别"), ComboBox_3MLDLB);
    labelled(parent, bar, QStringLiteral("指定出库类型"), ComboBox_ChuKuLeiXing);
    labelled(parent, bar, QStringLiteral("指定基药"), ComboBox_ShiFouJiYao);
    // Signal activated comes only from a choice by the user, so resetting the combo box in code
    // does not land here and clear the item just chosen.
    QObject::connect(ComboBox_3MLDLB, &QComboBox::activated, Edit_3ML, [this] { Edit_3ML->QuanBu(); });
    QObject::connect(Edit_3ML, &TPinMuGuoLv::XuanDingPinMu, ComboBox_3MLDLB, [this] {
        // Also silences currentIndexChanged, so the reset stays invisible to any listener on the
        // combo box.
        const QSignalBlocker block(ComboBox_3MLDLB);
        ComboBox_3MLDLB->setCurrentIndex(0);
    });
}

// Takes a copy of the bar's state at the moment of the call; later changes in the widgets do not
// reach a query already started with it.
TWuPinChuKuChaXun::GuoLv TWuPinChuKuGuoLvLan::guoLv(const QDate &from, const QDate &to) const
{
    TWuPinChuKuChaXun::GuoLv g;
    g.from = from;
    g.to = to;
    g.mlsn = Edit_3ML->MLSN();
    g.daLeiBie = chosen(ComboBox_3MLDLB);
    g.leiXing = chosen(ComboBox_ChuKuLeiXing);
    // The index is cast straight to the enum, so the entries added in build must keep the enum's
    // order: 0 "(全部)", 1 "是", 2 "否". An index of -1 is raised to 0.
    g.jiYao = TWuPinChuKuChaXun::JiYao(std::max(0, ComboBox_ShiFouJiYao->currentIndex()));
    return g;
}

// The date range, list and run button are handed back through the reference parameters, so callers
// may read riqi.DateEdit1 or list.view only after this returns. The run button is not connected
// here; each window connects it to its own query.
QHBoxLayout *TWuPinChuKuGuoLvLan::buildWindow(QWidget *w, const TmyUserSecurityData *usd, const QString &title,
                                              const QString &runText, TRiQiFanWei &riqi, TFilteredGrid &list,
                                              QPushButton *&run)
{
    auto *root = new QVBoxLayout(w);
    auto *conditions = new QGroupBox(title, w);
    auto *bar = new QHBoxLayout(conditions);
    riqi.build(conditions, bar, QStringLiteral("划价日期"));
    build(conditions, bar, usd);
    run = new QPushButton(runText, conditions);
    bar->addWidget(run);
    bar->addStretch();
    root->addWidget(conditions);
    list.build(w, root);
    list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    auto *bottom = new QHBoxLayout;
    // The leading stretch pushes export and exit to the right; widgets that callers insert before
    // it end up at the left.
    bottom->addStretch();
    QPushButton *excel = CreateDaoChuExcelButton(w, usd, list.view);
    excel->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    bottom->addWidget(excel);
    auto *exit = new QPushButton(QStringLiteral("退出"), w);
    bottom->addWidget(exit);
    root->addLayout(bottom);
    QObject::connect(exit, &QPushButton::clicked, w, &QWidget::close);
    return bottom;
}

// ---- the issue ledger ----

TWuPinChuKuMingXiChaXunFrm::TWuPinChuKuMingXiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("出库明细账查询"));
    // Closing deletes the window, which is what makes the destructor send its closing notice. The
    // object therefore has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    QHBoxLayout *bottom = m_guoLv.buildWindow(this, &m_pUSD, QStringLiteral("查询组合条件"),
                                              QStringLiteral("执行查询"), m_riqi, m_list, Button_ChaXun);
    DateEdit_Dt1 = m_riqi.DateEdit1;
    DateEdit_Dt2 = m_riqi.DateEdit2;
    Button_DanJuGuanHu = new QPushButton(QStringLiteral("出库单管护"), this);
    bottom->insertWidget(0, Button_DanJuGuanHu);
    Label_TiShi = new QLabel(this);
    bottom->insertWidget(1, Label_TiShi);

    Menu_DanJu = new QMenu(this);
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested position is in viewport coordinates, so it is mapped
    // through the viewport; mapping through the view itself would shift the menu by the header's
    // size.
    connect(m_list.view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        fillMenu();
        Menu_DanJu->popup(m_list.view->viewport()->mapToGlobal(at));
    });
    connect(Button_DanJuGuanHu, &QPushButton::clicked, this, [this] {
        fillMenu();
        Menu_DanJu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_DanJuGuanHu));
    });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TWuPinChuKuMingXiChaXunFrm::Button_ChaXunClick);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinChuKuMingXiChaXunFrm::~TWuPinChuKuMingXiChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Both the context menu and the button use this one menu, so it is rebuilt before each popup to
// match the row that is current then. Printing and cancelling are enabled only with a current row;
// designing the template needs none.
void TWuPinChuKuMingXiChaXunFrm::fillMenu()
{
    Menu_DanJu->clear();
    const int row = m_list.currentRow();
    Menu_DanJu->addAction(QStringLiteral("重新打印当前出库单"), this,
                          &TWuPinChuKuMingXiChaXunFrm::MenuItem_DaYinChuKuDanClick)
        ->setEnabled(row >= 0);
    Menu_DanJu->addAction(QStringLiteral("设计我的出库单打印样式模板"), this,
                          [this] { KuCunDanJuDaYin::SheJi(this, &m_pUSD, kLeiBie); });
    Menu_DanJu->addSeparator();
    Menu_DanJu->addAction(QStringLiteral("撤销当前出库单据"), this,
                          &TWuPinChuKuMingXiChaXunFrm::MenuItem_CheXiaoChuKuDanClick)
        ->setEnabled(row >= 0);
}

void TWuPinChuKuMingXiChaXunFrm::Button_ChaXunClick()
{
    // Text left from the last search would otherwise hide rows of the new result.
    m_list.filter->clear();
    TMyDataModule &dm = *MyDataModule();
    // The conditions are read once, so the list and the count below describe the same selection
    // even if the bar is edited in between.
    const TWuPinChuKuChaXun::GuoLv g = m_guoLv.guoLv(DateEdit_Dt1->date(), DateEdit_Dt2->date());
    try {
        // the first screen at once, the rest up to the cap in the background
        m_list.model->closeCursor(); // the old cursor ends before the new statement runs
        // Set before the cursor is handed over, so that the background fetch for it stops at the
        // cap kShangXian.
        m_list.model->setBackgroundFetch(TWuPinChuKuChaXun::kShangXian);
        m_list.model->setCursor(TWuPinChuKuChaXun::MingXiLieBiao(dm, g));
    } catch (const std::exception &e) {
        // The old cursor is already closed at this point, so the old hint is removed too rather
        // than left beside a list it no longer describes.
        Label_TiShi->clear();
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // The list may stop at the cap, so its row count cannot serve as the total; a count query with
    // the same conditions supplies it. The lambda runs later and therefore holds its own copy of
    // g.
    ChaXunGongJu::SummarizeLater(Label_TiShi, [&dm, g] {
        return TWuPinChuKuChaXun::MingXiTiShi(TWuPinChuKuChaXun::MingXiShu(dm, g));
    });
    m_list.model->setDateTimeFormat(QStringLiteral("HUAJIASHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    for (const char *f : {"SJ", "XJ"})
        m_list.model->setDecimals(QLatin1String(f), 2);
    m_list.showColumns(kMingXi);
    // the local filter looks at the name only
    m_list.proxy->setFilterKeyColumn(m_list.model->dataSet().fieldIndex(QStringLiteral("MC")));
}

void TWuPinChuKuMingXiChaXunFrm::MenuItem_DaYinChuKuDanClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // Any line of a document will do, as only the document number is passed on.
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, kLeiBie, m_list.text(row, "CHUKUDANJUHAO").toLongLong());
}

// Goes through four gates before anything changes: a current row, the refusal rule, a fresh
// summary of the document from the database, and the operator's confirmation. Only then is the
// cancellation run, and the ledger is queried again if it succeeds.
void TWuPinChuKuMingXiChaXunFrm::MenuItem_CheXiaoChuKuDanClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    TMyDataModule &dm = *MyDataModule();
    const qint64 djh = m_list.text(row, "CHUKUDANJUHAO").toLongLong();
    TWuPinChuKuChaXun::ZhaiYao z;
    try {
        // The grid shows the pricing time as a date only, so the value is taken from the data set
        // instead of the cell text. It is judged against the server's time, which keeps a wrong
        // workstation clock out of the decision.
        const QString refused = WuPinChuKu_CheXiaoJuJue(
            m_pUSD, m_list.model->dataSet().value(row, QStringLiteral("HUAJIASHIJIAN")).toDateTime(),
            m_list.text(row, "CHUKUDANLEIXING"), dataaccess::serverNow(dm));
        if (!refused.isEmpty())
            return TzqkFunPack::MessageBox_Error(refused);
        z = TWuPinChuKuChaXun::DanJuZhaiYao(dm, djh);
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // The grid may be older than the database: a document that can no longer be found ends here
    // with the failure text, before the operator is asked anything.
    if (!z.found)
        return TzqkFunPack::MessageBox_Information(TWuPinChuKuChaXun::CheXiaoShiBai);
    // Every answer other than yes, closing the box included, leaves the document as it is.
    if (TzqkFunPack::MessageBox_Confirm(TWuPinChuKuChaXun::CheXiaoQueRen(djh, z)) != TzqkFunPack::mrYes)
        return;
    QString error;
    if (!WuPinChuKu_ShouDongCheXiao(dm, m_pUSD, djh, error))
        return TzqkFunPack::MessageBox_Information(TWuPinChuKuChaXun::CheXiaoShiBai);
    // Refreshes before the success message, so the ledger behind the message box is already
    // current. This uses the conditions now in the bar and clears the local filter.
    Button_ChaXunClick();
    TzqkFunPack::MessageBox_Information(TWuPinChuKuChaXun::CheXiaoChengGong);
}

// ---- the cancelled documents ----

TYiCheXiaoChuKuDanJuChaXun::TYiCheXiaoChuKuDanJuChaXun(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("已撤销出库单据查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_riqi.build(this, bar, QStringLiteral("撤销日期"));
    DateEdit_Dt1 = m_riqi.DateEdit1;
    DateEdit_Dt2 = m_riqi.DateEdit2;
    ComboBox_CheXiaoZhe = new QComboBox(this);
    // Each entry carries the operator's number as item data; -1 stands for all operators and is
    // passed to the query like any other number.
    ComboBox_CheXiaoZhe->addItem(kQuanBu, qint64(-1));
    // A failure while loading the operators is reported but does not stop the constructor: the
    // window still opens, and "(全部)" remains available for searching by date.
    try {
        const fb::DataSet ops = TWuPinChuKuChaXun::CheXiaoZhe(*MyDataModule());
        // Column 0 is the operator's number and column 1 the name, trimmed for display. Queries go
        // by the number, so two operators with the same name stay distinct.
        for (int r = 0; r < ops.rowCount(); ++r)
            ComboBox_CheXiaoZhe->addItem(ops.value(r, 1).toString().trimmed(), ops.value(r, 0).toLongLong());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    labelled(this, bar, QStringLiteral("指定撤销者"), ComboBox_CheXiaoZhe);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    m_list.build(this, root);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *excel = CreateDaoChuExcelButton(this, &m_pUSD, m_list.view);
    excel->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    bottom->addWidget(excel);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(exit);
    root->addLayout(bottom);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TYiCheXiaoChuKuDanJuChaXun::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiCheXiaoChuKuDanJuChaXun::~TYiCheXiaoChuKuDanJuChaXun()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiCheXiaoChuKuDanJuChaXun::Button_ChaXunClick()
{
    m_list.filter->clear();
    try {
        // The argument is evaluated first, so a failing query leaves the previous list in place
        // and skips the formatting below.
        m_list.model->setDataSet(TWuPinChuKuChaXun::YiCheXiao(*MyDataModule(), DateEdit_Dt1->date(),
                                                              DateEdit_Dt2->date(),
                                                              ComboBox_CheXiaoZhe->currentData().toLongLong()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    m_list.model->setDateTimeFormat(QStringLiteral("CHEXIAOSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list.model->setDateTimeFormat(QStringLiteral("HUAJIASHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    for (const char *f : {"SJ", "XJ"})
        m_list.model->setDecimals(QLatin1String(f), 2);
    m_list.showColumns(kYiCheXiao);
}
