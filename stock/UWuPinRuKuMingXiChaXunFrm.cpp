/*
 * Shows two query windows: one lists received batches and starts corrections on them, the other
 * lists the corrections already made. In the first, Button_ChaXunClick collects the filter
 * controls into a GuoLv and streams the result into the grid, while the total is fetched
 * separately. A menu command calls JiuCuo, which re-reads the selected batch, runs the checks and
 * dialogs of TWuPinRuKuJiuCuo, writes, and then repeats the query to show the result. The second
 * window only reads. Both report their opening and closing through the same message call.
 */
#include "UWuPinRuKuMingXiChaXunFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "widgets/UPinMuGuoLv.h"
#include "widgets/URiQiFanWei.h"
#include "UYaoPinZhuiSuMaCaiJiDlg.h"
#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UChaXunChuangKouJiLei.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using Lei = TWuPinRuKuJiuCuo::Lei;
// Field names paired with their captions. The names must match the columns selected in
// MingXiWenBen; fields selected there but not named here, such as GONGHUOSHANGSN, have no caption.
const QVector<QPair<QString, QString>> kMingXi = {
    {"RUKUDANJUHAO", "入库单据号"}, {"DENGJISHIJIAN", "登记时间"}, {"RUKUSHIJIAN", "进货时间"},
    {"RUKUDANLEIXING", "入库类型"}, {"LB_3MDLB", "大类别"},       {"SCDWDZ", "生产单位"},
    {"MINGXIJILUSN", "入库明细记录号"}, {"MLSN", "目录ID"},      {"MC", "名称"},
    {"GG", "规格"},                 {"JX", "剂型"},               {"DW", "单位"},
    {"RUKUSHULIANG", "入库量"},     {"SHENGYUSHULIANG", "剩余量"}, {"JJ", "进价"},
    {"SJ", "售价"},                 {"RKXJ", "入库小计"},         {"CHANPINPIHAO", "批号"},
    {"SHENGCHANRIQI", "生产日期"},  {"YOUXIAORIQI", "有效期"},    {"PZWH", "批准文号"},
    {"YBJKBM", "医保目录编码"},     {"USERNAME", "操作员"},       {"MINGCHENG", "供货商"}};
// Names must match the columns and aliases of JiuCuoJiLu. In the paired fields the suffix _1 is
// the value before the correction and _2 the value after it.
const QVector<QPair<QString, QString>> kJiLu = {
    {"XIUGAISHIJIAN", "纠错时间"}, {"XIUGAIZHEXINGMING", "纠错者"}, {"MLSN", "目录ID"},
    {"MC", "名称"},               {"GG", "规格"},                   {"DW", "单位"},
    {"RUKUDANJUHAO_1", "入库单号"}, {"RUKUSHIJIAN_1", "原入库时间"}, {"RUKUSHIJIAN_2", "新入库时间"},
    {"RUKUSHULIANG_1", "原入库量"}, {"RUKUSHULIANG_2", "新入库量"}, {"JJ_1", "原入库价"},
    {"JJ_2", "新入库价"},           {"CHANPINPIHAO_1", "原批号"},   {"CHANPINPIHAO_2", "新批号"},
    {"SHENGCHANRIQI_1", "原生产日期"}, {"SHENGCHANRIQI_2", "新生产日期"}, {"YOUXIAORIQI_1", "原有效日期"},
    {"YOUXIAORIQI_2", "新有效日期"}, {"RUKUYUANXINGMING", "原入库员"}, {"GONGHUOSHANGMINGCHENG", "供货商"},
    {"XIUGAIBEIZHUXINXI", "纠错备注信息"}};

} // namespace

TWuPinRuKuMingXiChaXunFrm::TWuPinRuKuMingXiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("入库明细账查询与纠错维护"));
    // Closing the window also deletes it, so it must be created with new, and a plain pointer to
    // it is invalid once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept as a callable member, so JiuCuo does not depend on the dialog class itself. The dialog
    // works on the caller's list, and true is returned only when it ends with mrOk.
    CaiJi = [this](TZhuiSuMaCaiJiList &lst, const QString &key) {
        TYaoPinZhuiSuMaCaiJiDlg dlg(this, m_pUSD, true, lst, key);
        return dlg.ShowModal() == GLO_ChuangKou_DuiHuaKuang::mrOk;
    };
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    ComboBox_DaLeiBie = new QComboBox(this);
    // Index 0 stands for no filter. The other texts are sent to the database as they are, so
    // changing one here changes what the query looks for.
    ComboBox_DaLeiBie->addItems({QStringLiteral("(全部)"), QStringLiteral("西药"), QStringLiteral("草药"),
                                 QStringLiteral("成药"), QStringLiteral("卫材")});
    ComboBox_LeiXing = new QComboBox(this);
    // Sent as query values too. The stock-count type can be listed here, but QianZhi refuses
    // quantity correction and cancellation for it.
    ComboBox_LeiXing->addItems({QStringLiteral("(全部)"), QStringLiteral("普通进货入库"), QStringLiteral("调拨入库"),
                                QStringLiteral("实物盘盈补上账"), QStringLiteral("供货商赠送入库")});
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(180);
    Edit_GongHuoShang = new QLineEdit(QStringLiteral("(全部)"), this);
    Edit_GongHuoShang->setReadOnly(true);
    auto *supplier = new QPushButton(QStringLiteral("快选"), this);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    // Adds the date controls to the bar ahead of the other filters. DateEdit1 and DateEdit2 are
    // taken from m_riqi after this call, once it has built them.
    m_riqi.build(this, bar, QStringLiteral("进货日期"));
    DateEdit1 = m_riqi.DateEdit1;
    DateEdit2 = m_riqi.DateEdit2;
    bar->addWidget(new QLabel(QStringLiteral("大类别"), this));
    bar->addWidget(ComboBox_DaLeiBie);
    bar->addWidget(new QLabel(QStringLiteral("入库类型"), this));
    bar->addWidget(ComboBox_LeiXing);
    bar->addWidget(new QLabel(QStringLiteral("品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(new QLabel(QStringLiteral("供货商"), this));
    bar->addWidget(Edit_GongHuoShang);
    bar->addWidget(supplier);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    // Has to come before the filter box and the view of m_list are used below, for the
    // placeholder, the export button and the context menu.
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    auto *bottom = new QHBoxLayout;
    Button_GuanHu = new QPushButton(QStringLiteral("入库单管护"), this);
    bottom->addWidget(Button_GuanHu);
    // a long summary wraps instead of widening the window
    Label_ZongJi = new TShengLueBiaoQian(QString(), this);
    Label_ZongJi->setObjectName(QStringLiteral("Label_ZongJi"));
    bottom->addSpacing(12);
    bottom->addWidget(Label_ZongJi, 1);
    bottom->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(exit);
    root->addLayout(bottom);

    // One menu serves both the right click and the button. It is refilled before each popup,
    // because the title and the enabled commands depend on the row selected at that moment.
    Menu_GuanHu = new QMenu(this);
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        fillMenu();
        // For a scroll area such as the table view, Qt gives this position relative to the
        // viewport; mapping it from the view itself would shift the menu by the headers.
        Menu_GuanHu->popup(m_list.view->viewport()->mapToGlobal(at));
    });
    connect(Button_GuanHu, &QPushButton::clicked, this, [this] {
        fillMenu();
        Menu_GuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_GuanHu));
    });
    // The category and the item filter displace each other. The activated signal comes only from a
    // choice by the user, so setting the index in code below does not call back into this handler.
    connect(ComboBox_DaLeiBie, &QComboBox::activated, this, [this] { PinMu->QuanBu(); });
    connect(PinMu, &TPinMuGuoLv::XuanDingPinMu, this, [this] {
        // Holds back the signals of the combo box until the end of this handler, while its index
        // is put back to the entry for all.
        const QSignalBlocker block(ComboBox_DaLeiBie);
        ComboBox_DaLeiBie->setCurrentIndex(0);
    });
    connect(supplier, &QPushButton::clicked, this, &TWuPinRuKuMingXiChaXunFrm::XuanGongHuoShang);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TWuPinRuKuMingXiChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinRuKuMingXiChaXunFrm::~TWuPinRuKuMingXiChaXunFrm()
{
    // Counterpart of the opening message at the end of the constructor; the destructor sends it
    // however the window goes away.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TWuPinRuKuMingXiChaXunFrm::fillMenu()
{
    // Also deletes the actions created by the last call, since the menu owns them, so repeated
    // popups do not pile up entries.
    Menu_GuanHu->clear();
    const int row = m_list.currentRow();
    // The first entry is only a heading: the item name of the selected row, or the window title
    // when no row is selected. It is disabled so that it cannot be chosen.
    auto *title = Menu_GuanHu->addAction(row >= 0 ? m_list.text(row, "MC") : windowTitle());
    title->setEnabled(false);
    Menu_GuanHu->addSeparator();
    const QList<QPair<QString, Lei>> commands{
        {QStringLiteral("纠错当前入库项目的进货价格"), Lei::JinJia},
        {QStringLiteral("纠错当前入库项目的生产批号"), Lei::PiHao},
        {QStringLiteral("纠错当前入库项目的生产日期"), Lei::ShengChanRiQi},
        {QStringLiteral("纠错当前入库项目的有效日期"), Lei::YouXiaoRiQi},
        {QStringLiteral("纠错当前入库项目的进货日期"), Lei::RuKuRiQi},
        {QStringLiteral("纠错当前入库项目的进货数量"), Lei::ShuLiang},
        {QStringLiteral("重新采集该批次进货的追溯码(已出库追溯码不变)"), Lei::ChongCai},
        {QStringLiteral("单个撤销当前项目入库记录"), Lei::CheXiao}};
    for (const auto &c : commands) {
        // Sets the re-capture and the cancellation apart from the six value corrections.
        if (c.second == Lei::ChongCai || c.second == Lei::CheXiao)
            Menu_GuanHu->addSeparator();
        // The kind is copied into the handler because c refers to an element of a local list that
        // is gone when the user clicks. Without a selected row the command stays visible but
        // disabled.
        Menu_GuanHu->addAction(c.first, this, [this, lei = c.second] { JiuCuo(lei); })->setEnabled(row >= 0);
    }
    Menu_GuanHu->addSeparator();
    Menu_GuanHu->addAction(QStringLiteral("重新打印进货入库单"), this, &TWuPinRuKuMingXiChaXunFrm::ChongDaYin)
        ->setEnabled(row >= 0);
    // Designing the print template needs no receipt, so this entry stays enabled without a
    // selection.
    Menu_GuanHu->addAction(QStringLiteral("设计我的入库单打印样式模板"), this,
                           [this] { KuCunDanJuDaYin::SheJi(this, &m_pUSD, QStringLiteral("进货入库单")); });
}

void TWuPinRuKuMingXiChaXunFrm::XuanGongHuoShang()
{
    TzqkParam ps;
    if (TMyDataModule::ShowGongHuoShangXuanZeFrm(&m_pUSD, ps) == 1) {
        m_gongHuoShang = ps.val1.asInt64();
        Edit_GongHuoShang->setText(ps.val2.asString().trimmed());
    } else {
        // Leaving the supplier dialog without a choice removes an earlier supplier filter: -1 adds
        // no condition to the query, and the box shows the text for all again.
        m_gongHuoShang = -1;
        Edit_GongHuoShang->setText(QStringLiteral("(全部)"));
    }
}

void TWuPinRuKuMingXiChaXunFrm::Button_ChaXunClick()
{
    // A filter text left from the last result could hide rows of the new one, including the batch
    // that JiuCuo wants to find again after a correction.
    m_list.filter->clear();
    TWuPinRuKuJiuCuo::GuoLv g;
    g.from = DateEdit1->date();
    g.to = DateEdit2->date();
    g.mlsn = PinMu->MLSN();
    g.daLeiBie = ComboBox_DaLeiBie->currentIndex() > 0 ? ComboBox_DaLeiBie->currentText() : QString();
    g.leiXing = ComboBox_LeiXing->currentIndex() > 0 ? ComboBox_LeiXing->currentText() : QString();
    g.gongHuoShang = m_gongHuoShang;
    TMyDataModule &dm = *MyDataModule();
    try {
        m_list.model->closeCursor(); // the old cursor ends before the new statement runs
        // Uses the same limit as the FETCH FIRST clause of the statement, so the two have to
        // change together.
        m_list.model->setBackgroundFetch(TWuPinRuKuJiuCuo::kShangXian);
        m_list.model->setCursor(TWuPinRuKuJiuCuo::MingXiLieBiao(dm, g));
    } catch (const std::exception &e) {
        // Removes the total of the previous query, which would otherwise stand beside a failed
        // one.
        Label_ZongJi->clear();
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // The filter is copied into the function, so later changes to the controls do not affect a
    // total still to be computed. The count runs as a statement of its own because the list may be
    // cut at its limit.
    ChaXunGongJu::SummarizeLater(Label_ZongJi, [&dm, g] { return TWuPinRuKuJiuCuo::MingXiShuWenBen(dm, g); });
    m_list.model->setDateTimeFormat(QStringLiteral("DENGJISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    m_list.model->setDateTimeFormat(QStringLiteral("RUKUSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    // Unit prices show three decimals, as in the confirmation text of QueRen; the line amount
    // below shows two, as the query casts it.
    for (const char *f : {"JJ", "SJ"})
        m_list.model->setDecimals(QLatin1String(f), 3);
    m_list.model->setDecimals(QStringLiteral("RKXJ"), 2);
    m_list.showColumns(kMingXi);
}

void TWuPinRuKuMingXiChaXunFrm::ChongDaYin()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    // The document number is passed and not the batch number, so the print concerns the receipt
    // the selected batch belongs to.
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, QStringLiteral("进货入库单"), m_list.text(row, "RUKUDANJUHAO").toLongLong());
}

// Runs one correction from the selected row to the refreshed grid. A refusal, an error or a
// cancelled dialog returns early, before anything is written.
void TWuPinRuKuMingXiChaXunFrm::JiuCuo(Lei lei)
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    TMyDataModule &dm = *MyDataModule();
    // Only the batch number is taken from the grid. It is kept because the row index means nothing
    // once the query has been repeated.
    const qint64 batch = m_list.text(row, "MINGXIJILUSN").toLongLong();
    // every check runs on the batch as stored now, not on the figures the grid showed
    TWuPinRuKuJiuCuo::PiCi p;
    QDateTime now;
    try {
        if (!TWuPinRuKuJiuCuo::DuQu(dm, batch, p))
            return TzqkFunPack::MessageBox_Error(
                QStringLiteral("要修改的数据已被其他工作站修改或已不存在，操作未能完成。请刷新后重试。"));
        // The day limit is measured with the clock of the database server, so a wrong date on the
        // workstation does not affect it.
        now = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    const QString refused = TWuPinRuKuJiuCuo::QianZhi(lei, p, m_pUSD, now);
    if (!refused.isEmpty())
        return TzqkFunPack::MessageBox_Error(refused);

    bool ok = false;
    if (lei == Lei::ChongCai) {
        TZhuiSuMaCaiJiList lst;
        try {
            lst = TWuPinRuKuJiuCuo::ChongCaiLieBiao(dm, p);
        } catch (const std::exception &e) {
            return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
        // The dialog changes lst in place, and the key marks the entry of this batch. Cancelling
        // leaves the stored codes as they were.
        if (!CaiJi(lst, QString::number(p.MINGXIJILUSN)))
            return;
        ok = TWuPinRuKuJiuCuo::ChongCaiBaoCun(dm, m_pUSD, p, lst);
    } else if (lei == Lei::CheXiao) {
        // Tested before the question is asked, so the user is not made to confirm a cancellation
        // that would be refused.
        const QString touched = TWuPinRuKuJiuCuo::CheXiaoJuJue(p);
        if (!touched.isEmpty())
            return TzqkFunPack::MessageBox_Error(touched);
        if (TzqkFunPack::MessageBox_Confirm(TWuPinRuKuJiuCuo::CheXiaoQueRen(p)) != TzqkFunPack::mrYes)
            return;
        ok = TWuPinRuKuJiuCuo::ZhiXing(dm, m_pUSD, lei, p, TValue());
    } else {
        TzqkParam ps;
        if (TzqkFunPack::DoInputBox(TUsualInputFrmType(TWuPinRuKuJiuCuo::ShuRuLeiXing(lei)),
                                    TWuPinRuKuJiuCuo::ChuShiZhi(lei, p), TValue(), TWuPinRuKuJiuCuo::TiShi(lei, p),
                                    ps) != TzqkFunPack::mrOk)
            return;
        // Checks the typed value before the confirmation, so QueRen only shows a change that has
        // passed the rules.
        const QString bad = TWuPinRuKuJiuCuo::JiaoYan(lei, p, ps.val1);
        if (!bad.isEmpty())
            return TzqkFunPack::MessageBox_Error(bad);
        if (TzqkFunPack::MessageBox_Confirm(TWuPinRuKuJiuCuo::QueRen(lei, p, ps.val1)) != TzqkFunPack::mrYes)
            return;
        ok = TWuPinRuKuJiuCuo::ZhiXing(dm, m_pUSD, lei, p, ps.val1);
    }
    // The three branches meet here: a false result from any of the writes shows the message held
    // by the data module.
    if (!ok)
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // Repeats the query with the filters as they stand now, then selects the corrected batch by
    // its number, as its position may have changed.
    Button_ChaXunClick();
    m_list.locate(QStringLiteral("MINGXIJILUSN"), QVariant(batch));
}

// ---- the correction log ----

TWuPinRuKuMingXiJiuCuoChaXunFrm::TWuPinRuKuMingXiJiuCuoChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("进货入库明细数据纠错结果查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(180);
    ComboBox_CaoZuoYuan = new QComboBox(this);
    // The value -1 adds no condition in JiuCuoJiLu, so this entry covers all correctors and stays
    // usable even if the user list below fails to load.
    ComboBox_CaoZuoYuan->addItem(QStringLiteral("(全部)"), qint64(-1));
    try {
        // Locked users are not offered as a filter; their corrections still appear under the entry
        // for all. The LEFT JOIN keeps users without a department, whose brackets then stay empty.
        const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
            "SELECT A.USERSN, A.USERNAME, B.DEPTNAME FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B ON B.DEPTSN = A.DEPTSN "
            "WHERE NOT A.ISLOCKED ORDER BY B.DEPTNAME, A.USERNAME"));
        // The label combines name, number and department, for example name(12)  [department], so
        // users of the same name can be told apart. The number is stored as the item data that the
        // query reads.
        for (int r = 0; r < ds.rowCount(); ++r)
            ComboBox_CaoZuoYuan->addItem(QStringLiteral("%1(%2)  [%3]")
                                             .arg(ds.value(r, 1).toString().trimmed(), ds.value(r, 0).toString(),
                                                  ds.value(r, 2).toString().trimmed()),
                                         ds.value(r, 0).toLongLong());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    m_riqi.build(this, bar, QStringLiteral("纠错日期"));
    DateEdit1 = m_riqi.DateEdit1;
    DateEdit2 = m_riqi.DateEdit2;
    bar->addWidget(new QLabel(QStringLiteral("品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(new QLabel(QStringLiteral("纠错者"), this));
    bar->addWidget(ComboBox_CaoZuoYuan);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    // Creates the grid and its filter box, so it precedes the placeholder and the export button
    // that use them.
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(exit);
    root->addLayout(bottom);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TWuPinRuKuMingXiJiuCuoChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 680);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TWuPinRuKuMingXiJiuCuoChaXunFrm::~TWuPinRuKuMingXiJiuCuoChaXunFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TWuPinRuKuMingXiJiuCuoChaXunFrm::Button_ChaXunClick()
{
    m_list.filter->clear();
    try {
        // Loads the complete result at once instead of streaming it, and without a row limit. If
        // the query throws, setDataSet is not reached and the grid keeps its earlier rows.
        m_list.model->setDataSet(TWuPinRuKuJiuCuo::JiuCuoJiLu(*MyDataModule(), DateEdit1->date(), DateEdit2->date(),
                                                               PinMu->MLSN(),
                                                               ComboBox_CaoZuoYuan->currentData().toLongLong()));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // The time of the correction is shown to the minute, whereas the old and new receipt times
    // below are cut to the date, as in the receipt list.
    m_list.model->setDateTimeFormat(QStringLiteral("XIUGAISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const char *f : {"RUKUSHIJIAN_1", "RUKUSHIJIAN_2"})
        m_list.model->setDateTimeFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd"));
    for (const char *f : {"JJ_1", "JJ_2"})
        m_list.model->setDecimals(QLatin1String(f), 3);
    m_list.showColumns(kJiLu);
}
