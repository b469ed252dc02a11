#include "UMenZhenRiZhiShuXieFrm.h"
#include "UFrame_MenZhenRiZhi_ShuXie.h"
#include "UMenZhenRiZhiNeiRong.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "printing/UFrame_PRN.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<GLO_ChuangKou_ZhuChuangKou *>(w))
            return w;
    return nullptr;
}

QTableView *grid(QWidget *parent, fb::DataSetModel *model)
{
    auto *v = new QTableView(parent);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

// Shows only the listed fields, in that order, with their captions.
void columns(QTableView *view, fb::DataSetModel *model, const QList<QPair<QString, QString>> &shown)
{
    const fb::DataSet &ds = model->dataSet();
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, true);
    int visual = 0;
    for (const auto &f : shown) {
        const int c = ds.fieldIndex(f.first);
        if (c < 0)
            continue;
        model->setHeader(f.first, f.second);
        view->setColumnHidden(c, false);
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(c), visual++);
    }
}

} // namespace

TMenZhenRiZhiShuXieFrm::TMenZhenRiZhiShuXieFrm(QWidget *Owner, const TmyUserSecurityData *usd,
                                               const TPatientData &pd, qint64 menzhenjilusn, bool IsZhongYi)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_ShiFouZhongYi(IsZhongYi), m_CurrentPatientData(pd),
      m_menzhenjilusn(menzhenjilusn)
{
    setObjectName(QStringLiteral("TMenZhenRiZhiShuXieFrm"));
    setWindowTitle(QStringLiteral("门诊日志书写窗口"));
    resize(1060, 660);
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(IsZhongYi ? QStringLiteral("中医门诊日志") : QStringLiteral("西医门诊日志"), this);
    title->setObjectName(QStringLiteral("Label_BiaoTi"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);

    m_frame = new TFrame_MenZhenRiZhi_ShuXie(IsZhongYi, this);
    col->addWidget(m_frame, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *fuJian = button(QStringLiteral("看附件图"), QStringLiteral("查看当前人员历次导入的附件图片"));
    Button_JiWang = button(QStringLiteral("查既往诊疗"), QString());
    buttons->addStretch(1);
    QPushButton *push = button(QStringLiteral("推送待办"), QString());
    QPushButton *print = button(QStringLiteral("打印"), QStringLiteral("自动存盘,开始打印"));
    QPushButton *save = button(QStringLiteral("存盘返回"), QString());
    QPushButton *cancel = button(QStringLiteral("取消"), QString());
    save->setDefault(true);
    col->addLayout(buttons);
    col->addWidget(buildStatusBar());

    connect(save, &QPushButton::clicked, this, [this] { CunPanFanHui(false); });
    connect(push, &QPushButton::clicked, this, [this] { CunPanFanHui(true); });
    connect(print, &QPushButton::clicked, this, &TMenZhenRiZhiShuXieFrm::DaYin);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(fuJian, &QPushButton::clicked, this, [this] {
        TMyDataModule::ShowTuPianChaKanFrm(m_pUSD, QImage(), QString(), m_CurrentPatientData.aac001.asInt64());
    });
    connect(Button_JiWang, &QPushButton::clicked, this, &TMenZhenRiZhiShuXieFrm::ChaJiWangZhenLiao);

    const QString age = m_CurrentPatientData.csrq.isEmpty()
                            ? QString()
                            : TzqkFunPack_Text::zqkConvertBirthdayToAge(m_CurrentPatientData.csrq.asDateTime().date());
    setWindowTitle(QStringLiteral("门诊日志--%1(%2,%3)%4")
                       .arg(m_CurrentPatientData.aac003.asString().trimmed(),
                            m_CurrentPatientData.xb.asString().trimmed(), age,
                            m_CurrentPatientData.lxdz_txdz.asString().trimmed()));
    if (m_pUSD)
        m_frame->AttachToData(*m_pUSD, m_CurrentPatientData, m_menzhenjilusn);
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TMenZhenRiZhiShuXieFrm::~TMenZhenRiZhiShuXieFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

TMenZhenRiZhiShuXieFrm *TMenZhenRiZhiShuXieFrm::Open(const TmyUserSecurityData *usd, const TPatientData &pd,
                                                     qint64 menzhenjilusn, bool IsZhongYi)
{
    auto *w = new TMenZhenRiZhiShuXieFrm(mainWindow(), usd, pd, menzhenjilusn, IsZhongYi);
    w->show();
    return w;
}

QWidget *TMenZhenRiZhiShuXieFrm::buildStatusBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const TPatientData &pd = m_CurrentPatientData;
    const QString age =
        pd.csrq.isEmpty() ? QString() : TzqkFunPack_Text::zqkConvertBirthdayToAge(pd.csrq.asDateTime().date());
    const QList<QPair<QString, QString>> items{{QStringLiteral("姓名"), pd.aac003.asString().trimmed()},
                                               {QStringLiteral("性别"), pd.xb.asString().trimmed()},
                                               {QStringLiteral("年龄"), age},
                                               {QStringLiteral("通讯地址"), pd.lxdz_txdz.asString().trimmed()},
                                               {QStringLiteral("既往史"), pd.PastIllness.asString().trimmed()},
                                               {QStringLiteral("过敏史"), pd.AllergyDrug.asString().trimmed()}};
    for (const auto &i : items) {
        auto *l = new QLabel(i.first + QStringLiteral(": ") + i.second, bar);
        l->setFrameShape(QFrame::StyledPanel);
        row->addWidget(l, i.first == QStringLiteral("通讯地址") ? 2 : 1);
    }
    return bar;
}

bool TMenZhenRiZhiShuXieFrm::save(bool push)
{
    QString err;
    const qint64 sn = m_frame->SaveToDB(push, err);
    if (sn < 1) {
        TzqkFunPack::MessageBox_Error(err);
        return false;
    }
    m_menzhenjilusn = sn;
    TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message::FaSongXiaoXi(this, m_CurrentPatientData.aac001.asInt64(), sn);
    return true;
}

void TMenZhenRiZhiShuXieFrm::CunPanFanHui(bool push)
{
    if (save(push))
        close();
}

void TMenZhenRiZhiShuXieFrm::DaYin()
{
    if (!save(false))
        return;
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊登记日志")));
    if (!prn)
        return;
    prn->hide();
    prn->DaYinShuJu(m_pUSD, m_menzhenjilusn, {TValue::fromRecord(m_CurrentPatientData)});
}

QMenu *TMenZhenRiZhiShuXieFrm::buildPastPopup()
{
    auto *menu = new QMenu(this);
    auto *panel = new QWidget(menu);
    panel->setMinimumSize(820, 420);
    auto *col = new QVBoxLayout(panel);
    Tabs_JiWang = new QTabWidget(panel);
    col->addWidget(Tabs_JiWang);

    auto *orders = new QSplitter(Qt::Vertical, Tabs_JiWang);
    m_pastOrders = new fb::DataSetModel(this);
    m_pastOrders->setDateTimeFormat(QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_PastOrders = grid(orders, m_pastOrders);
    m_pastOrderLines = new fb::DataSetModel(this);
    QTableView *lines = grid(orders, m_pastOrderLines);
    lines->setObjectName(QStringLiteral("Grid_PastOrderLines"));
    Tabs_JiWang->addTab(orders, QStringLiteral("查既往处方医嘱"));

    auto *logs = new QSplitter(Qt::Vertical, Tabs_JiWang);
    m_pastLogs = new fb::DataSetModel(this);
    m_pastLogs->setDateTimeFormat(QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_PastLogs = grid(logs, m_pastLogs);
    Grid_PastLogs->setObjectName(QStringLiteral("Grid_PastLogs"));
    Memo_PastLog = new QPlainTextEdit(logs);
    Memo_PastLog->setObjectName(QStringLiteral("Memo_PastLog"));
    Memo_PastLog->setReadOnly(true);
    Tabs_JiWang->addTab(logs, QStringLiteral("查既往门诊日志"));
    Tabs_JiWang->setCurrentIndex(1);

    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
    return menu;
}

void TMenZhenRiZhiShuXieFrm::ChaJiWangZhenLiao()
{
    if (!Popup_JiWangZhenLiao)
        Popup_JiWangZhenLiao = buildPastPopup();
    // the lists are read once: later clicks show them as first read
    if (!m_pastLoaded) {
        const fb::Params p{{QStringLiteral("SQLBINGRENSN"), m_CurrentPatientData.aac001.asInt64()}};
        try {
            m_pastOrders->setDataSet(MyDataModule()->Query(
                QStringLiteral("SELECT A.BINGRENSN, A.YIZHUSHIJIAN, A.LINCHUANGZHENDUAN, A.YIZHUJILUSN, A.YIZHUZHESN,"
                               " B.USERNAME FROM G_YIZHU_A1 A LEFT JOIN G_AE01_A1 B ON A.YIZHUZHESN = B.USERSN"
                               " WHERE NOT A.SHIFOUDAIBAN AND A.BINGRENSN = :SQLBINGRENSN"
                               " ORDER BY A.YIZHUSHIJIAN DESC"),
                p));
            m_pastLogs->setDataSet(MyDataModule()->Query(
                QStringLiteral("SELECT A.*, CASE WHEN A.SHIFOUZHONGYI THEN '中' ELSE '西' END AS LEI,"
                               " B.USERNAME AS SHUXIEZHE FROM G_MR_A1 A LEFT JOIN G_AE01_A1 B"
                               " ON A.SHUXIEZHESN = B.USERSN WHERE A.BINGRENSN = :SQLBINGRENSN"
                               " ORDER BY A.MENZHENSHIJIAN DESC"),
                p));
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
            return;
        }
        m_pastLoaded = true;
        columns(Grid_PastOrders, m_pastOrders,
                {{QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("开具时间")},
                 {QStringLiteral("USERNAME"), QStringLiteral("医嘱者")},
                 {QStringLiteral("LINCHUANGZHENDUAN"), QStringLiteral("临床诊断")},
                 {QStringLiteral("YIZHUJILUSN"), QStringLiteral("医嘱单号")}});
        columns(Grid_PastLogs, m_pastLogs,
                {{QStringLiteral("LEI"), QStringLiteral("类")},
                 {QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("就诊时间")},
                 {QStringLiteral("SHUXIEZHE"), QStringLiteral("门诊医师")},
                 {QStringLiteral("MENZHENZHENDUAN"), QStringLiteral("门诊诊断")},
                 {QStringLiteral("MENZHENJILUSN"), QStringLiteral("门诊登记号")},
                 {QStringLiteral("ICDBIANMA"), QStringLiteral("疾病ICD编码")}});
        connect(Grid_PastLogs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TMenZhenRiZhiShuXieFrm::showPastLog);
        connect(Grid_PastOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TMenZhenRiZhiShuXieFrm::showPastOrder);
        if (m_pastLogs->rowCount() > 0)
            Grid_PastLogs->selectRow(0);
        if (m_pastOrders->rowCount() > 0)
            Grid_PastOrders->selectRow(0);
    }
    Popup_JiWangZhenLiao->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_JiWang));
}

void TMenZhenRiZhiShuXieFrm::showPastLog()
{
    Memo_PastLog->clear();
    const int row = Grid_PastLogs->currentIndex().row();
    Memo_PastLog->setPlainText(
        HuoQuMenZhenRiZhiNeiRong(m_pastLogs->dataSet(), row, TMenZhenRiZhiBianTi::JiWangRiZhi));
}

void TMenZhenRiZhiShuXieFrm::showPastOrder()
{
    const int row = Grid_PastOrders->currentIndex().row();
    if (row < 0) {
        m_pastOrderLines->setDataSet(fb::DataSet());
        return;
    }
    try {
        m_pastOrderLines->setDataSet(MyDataModule()->Query(
            QStringLiteral("SELECT MC, YONGLIANG, DW, GG, DANJIA_K2, PINDU, TIANSHU, YONGFA, FENLEI, FENZUDADANHAO,"
                           " ZUNEIPAIXUHAO FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :SQLYIZHUJILUSN"
                           " ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO"),
            {{QStringLiteral("SQLYIZHUJILUSN"),
              m_pastOrders->dataSet().value(row, QStringLiteral("YIZHUJILUSN")).toLongLong()}}));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    auto *lines = Tabs_JiWang->findChild<QTableView *>(QStringLiteral("Grid_PastOrderLines"));
    columns(lines, m_pastOrderLines,
            {{QStringLiteral("MC"), QStringLiteral("名称")},
             {QStringLiteral("YONGLIANG"), QStringLiteral("用量")},
             {QStringLiteral("DW"), QStringLiteral("单位")},
             {QStringLiteral("GG"), QStringLiteral("规格")},
             {QStringLiteral("DANJIA_K2"), QStringLiteral("单价")},
             {QStringLiteral("PINDU"), QStringLiteral("频度")},
             {QStringLiteral("TIANSHU"), QStringLiteral("天(副)数")},
             {QStringLiteral("YONGFA"), QStringLiteral("用法")}});
}
