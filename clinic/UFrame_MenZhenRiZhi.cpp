/*
 * Lists the outpatient logs of the attached patient beside the text of the selected one, and
 * offers writing, copying, signing, printing, deletion and AI questions on them. ShuaXin is the
 * centre: it runs the query, restores the selection and updates the text, and it is called on
 * attaching, after changes and by a broadcast message naming the patient and log. The actions take
 * a copy of the selected row through currentRow. Signing, editing, deletion and pushing to the
 * to-do list then ask the database for the signature, because the list may be stale.
 */
#include "UFrame_MenZhenRiZhi.h"
#include "links/URenGongZhiNengHuiHuaFrm.h"
#include "UMenZhenRiZhiNeiRong.h"
#include "UMenZhenRiZhiShuXieFrm.h"
#include "UMenZhenRiZhiShuXieGuiZe.h"

#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Only the columns named in kShown appear in the grid. The rest are fetched for code that reads
// the same rows: currentRow, AIWenTi and the text beside the list. The left joins keep logs that
// are unsigned or whose author has no user record. Newest first matters, because ShuaXin falls
// back to the first row.
const QString kListSql = QStringLiteral(
    "SELECT A.SHIFOUDAIBAN, CASE WHEN A.SHIFOUZHONGYI THEN '中' ELSE '西' END AS LEI, A.MENZHENSHIJIAN,"
    " B.USERNAME AS SHUXIEZHE, A.MENZHENZHENDUAN, A.MENZHENJILUSN, C.USERNAME AS SHENQIANZHE, A.SHENQIANSHIJIAN,"
    " A.ICDBIANMA, A.SHUXIEZHESN, A.BINGRENSN, A.MENZHENLEIXING, A.CHUZHENFUZHEN, A.FABINGSHIJIAN,"
    " A.ZHILIAOXIAOGUO, A.ZHUSHU, A.BINGSHI, A.TIGEJIANCHA, A.FUZHUJIANCHA, A.MENZHENCHULI, A.TIWEN, A.XUEYA1,"
    " A.XUEYA2, A.XUETANG, A.TIZHONG, A.MENZHENYIZHU, A.SHUXIESHIJIAN, A.SHENQIANZHESN, A.SHIFOUZHONGYI,"
    " A.BIANZHENGFENXI, A.R_GUID"
    " FROM G_MR_A1 A LEFT JOIN G_AE01_A1 B ON A.SHUXIEZHESN = B.USERSN"
    " LEFT JOIN G_AE01_A1 C ON A.SHENQIANZHESN = C.USERSN"
    " WHERE A.BINGRENSN = :BINGRENSN ORDER BY A.MENZHENSHIJIAN DESC");

// Field names with their captions, in the order ShuaXin lays them out from left to right. Each
// name must be a column or alias of kListSql.
const QList<QPair<QString, QString>> kShown{{QStringLiteral("SHIFOUDAIBAN"), QStringLiteral("待办")},
                                            {QStringLiteral("LEI"), QStringLiteral("类")},
                                            {QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("就诊时间")},
                                            {QStringLiteral("SHUXIEZHE"), QStringLiteral("门诊医师")},
                                            {QStringLiteral("MENZHENZHENDUAN"), QStringLiteral("门诊诊断")},
                                            {QStringLiteral("MENZHENJILUSN"), QStringLiteral("门诊登记号")},
                                            {QStringLiteral("SHENQIANZHE"), QStringLiteral("审签者")},
                                            {QStringLiteral("SHENQIANSHIJIAN"), QStringLiteral("审签时间")},
                                            {QStringLiteral("ICDBIANMA"), QStringLiteral("疾病ICD编码")}};

} // namespace

TFrame_MenZhenRiZhi::TFrame_MenZhenRiZhi(QWidget *parent) : TFrame_BingRen(parent)
{
    setObjectName(QStringLiteral("Frame_MenZhenRiZhi"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    // the caption above the buttons: beside them the frame needs more than half the workbench
    col->addWidget(new QLabel(QStringLiteral("当前人员历次门诊登记日志:"), this));
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    Button_XieRiZhi = new QPushButton(QStringLiteral("写门诊日志"), this);
    Button_GuanHu = new QPushButton(QStringLiteral("门诊日志管护"), this);
    auto *refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setToolTip(QStringLiteral("点击刷新门诊日志列表"));
    top->addWidget(Button_XieRiZhi);
    top->addWidget(Button_GuanHu);
    top->addWidget(refresh);
    col->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_model = new TCheckColumnModel(this);
    for (const QString &f : {QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("SHENQIANSHIJIAN")})
        m_model->setDateTimeFormat(f, QStringLiteral("yyyy-MM-dd HH:mm"));
    Grid_MZRZ = new QTableView(split);
    Grid_MZRZ->setObjectName(QStringLiteral("Grid_MZRZ"));
    Grid_MZRZ->setModel(m_model);
    Grid_MZRZ->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_MZRZ->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_MZRZ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_MZRZ->verticalHeader()->hide();
    Grid_MZRZ->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid_MZRZ->setMinimumWidth(100);
    Memo_MZRZ_NeiRong = new QPlainTextEdit(split);
    Memo_MZRZ_NeiRong->setObjectName(QStringLiteral("Memo_MZRZ_NeiRong"));
    Memo_MZRZ_NeiRong->setReadOnly(true);
    Memo_MZRZ_NeiRong->setToolTip(QStringLiteral("按住Ctrl键，滚动鼠标滚轮调整字体大小"));
    Memo_MZRZ_NeiRong->setMinimumWidth(100);
    // A scroll area receives wheel events on its viewport, so the filter goes there and not on the
    // memo itself.
    Memo_MZRZ_NeiRong->viewport()->installEventFilter(this);
    split->addWidget(Grid_MZRZ);
    split->addWidget(Memo_MZRZ_NeiRong);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    col->addWidget(split, 1);
    TGridColumns::KeepFitted(Grid_MZRZ);

    // One menu serves both the right click in the grid and the maintenance button, so the two
    // offer the same actions.
    PopupMenu_Grid = buildGridMenu();
    PopupMenu_XieRiZhi = new QMenu(this);
    PopupMenu_XieRiZhi->addAction(QStringLiteral("书写西医门诊日志"), this, [this] { ShuXie(false); });
    PopupMenu_XieRiZhi->addAction(QStringLiteral("书写中医门诊日志"), this, [this] { ShuXie(true); });
    PopupMenu_XieRiZhi->addAction(QStringLiteral("以当前日志为模板书写新的日志"), this, &TFrame_MenZhenRiZhi::KeLong);
    connect(Button_XieRiZhi, &QPushButton::clicked, this, [this] {
        PopupMenu_XieRiZhi->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_XieRiZhi));
    });
    connect(Button_GuanHu, &QPushButton::clicked, this,
            [this] { PopupMenu_Grid->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_GuanHu)); });
    connect(refresh, &QPushButton::clicked, this, [this] { ShuaXin(); });
    connect(Grid_MZRZ, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu_Grid->popup(Grid_MZRZ->viewport()->mapToGlobal(p)); });
    connect(Grid_MZRZ, &QTableView::doubleClicked, this, [this] { XiuGai(); });

    m_ShuXinLieBiao_Listener =
        TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message>(
            [this](QObject *, const TUserWM_MenZhenJiuZhen_ShuaXinRiZhi_Message &m) {
                if (!m_pd.aac001.isEmpty() && m.m_BingRenSN == m_pd.aac001.asInt64())
                    ShuaXin(m.m_MenZhenJiLuSN);
            });
}

TFrame_MenZhenRiZhi::~TFrame_MenZhenRiZhi()
{
    // The listener captured this. Left subscribed, it would run on a destroyed frame at the next
    // message.
    TMessageManager::DefaultManager().Unsubscribe(m_ShuXinLieBiao_Listener);
}

QMenu *TFrame_MenZhenRiZhi::buildGridMenu()
{
    auto *m = new QMenu(this);
    m->addAction(QStringLiteral("刷新门诊日志列表"), this, [this] { ShuaXin(); });
    m->addSeparator();
    m->addAction(QStringLiteral("审签该门诊日志"), this, &TFrame_MenZhenRiZhi::ShenQian);
    m->addAction(QStringLiteral("撤销审签该门诊日志"), this, &TFrame_MenZhenRiZhi::CheXiaoShenQian);
    m->addAction(QStringLiteral("将该日志推送为待办(限未审签)"), this, &TFrame_MenZhenRiZhi::TuiSongDaiBan);
    m->addSeparator();
    m->addAction(QStringLiteral("打印日志"), this, &TFrame_MenZhenRiZhi::DaYin);
    m->addAction(QStringLiteral("设计我的打印样式模板"), this, [this] {
        // The unique_ptr deletes the print frame when the action ends, although this frame is its
        // parent too. A deleted QObject leaves its parent's child list, so it is not deleted a
        // second time.
        std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊登记日志")));
        if (prn && m_pUSD) {
            prn->hide();
            prn->SheJiDaYinMuBan(m_pUSD);
        }
    });
    m->addSeparator();
    m->addAction(QStringLiteral("修改门诊日志(限未审签)"), this, &TFrame_MenZhenRiZhi::XiuGai);
    m->addAction(QStringLiteral("删除日志(限未审签)"), this, &TFrame_MenZhenRiZhi::ShanChu);
    m->addSeparator();
    QMenu *ai = m->addMenu(QStringLiteral("人工智能(AI)助手"));
    ai->setObjectName(QStringLiteral("PopupMenu_AI"));
    const QList<QPair<QString, QString>> questions{
        {QStringLiteral("征询这个病情如何"), QStringLiteral("请问这个病情如何?")},
        {QStringLiteral("征询这个病情考虑什么诊断"), QStringLiteral("请问这个病情考虑什么诊断?")},
        {QStringLiteral("征询这个疾病主流治疗方案病怎样的"), QStringLiteral("请问这个疾病主流治疗方案病怎样的?")},
        {QStringLiteral("征询这个疾病养生保健注意什么"), QStringLiteral("请问这个疾病养生保健注意什么?")}};
    // The first text of a pair is the menu caption and the second the question sent. The lambda
    // keeps its own copy, because the list is gone once this method returns.
    for (const auto &q : questions)
        ai->addAction(q.first, this, [this, question = q.second] { AIWenTi(question); });
    return m;
}

void TFrame_MenZhenRiZhi::AIWenTi(const QString &question)
{
    // Without a current row the index is invalid and row() gives -1, which the check below
    // catches. The texts are read straight from the data set, since the row copy made by
    // currentRow lacks most of them.
    const int row = Grid_MZRZ->currentIndex().row();
    const fb::DataSet &ds = m_model->dataSet();
    if (!m_pUSD || row < 0 || row >= ds.rowCount())
        return;
    auto v = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)).toString(); };
    // the chat window tells what happened; the result is not needed here
    TRenGongZhiNengHuiHuaFrm::TiWen_MenZhenRiZhi(*m_pUSD, m_pd, ds.value(row, QStringLiteral("SHIFOUZHONGYI")).toBool(),
                                                 question, v("ZHUSHU"), v("BINGSHI"), v("TIGEJIANCHA"),
                                                 v("FUZHUJIANCHA"), v("BIANZHENGFENXI"), v("MENZHENZHENDUAN"));
}

void TFrame_MenZhenRiZhi::AttachToData(TmyUserSecurityData &usd, const TPatientData &pd)
{
    TFrame_BingRen::AttachToData(usd, pd);
    // The base class runs first, because ShuaXin takes the patient from m_pd. If the old current
    // log is not among the new patient's logs, his newest one is selected.
    ShuaXin();
}

int TFrame_MenZhenRiZhi::RowCount() const
{
    return m_model->rowCount();
}

// Looks for the log by its number and makes it current. Returns false, leaving the selection
// alone, when no row has that number.
bool TFrame_MenZhenRiZhi::SelectLog(qint64 sn)
{
    const fb::DataSet &ds = m_model->dataSet();
    for (int i = 0; i < ds.rowCount(); ++i)
        if (ds.value(i, QStringLiteral("MENZHENJILUSN")).toLongLong() == sn) {
            Grid_MZRZ->selectRow(i);
            // The other methods go by the current index, not by the selected row, so it is set as
            // well, on a column that is shown.
            Grid_MZRZ->setCurrentIndex(m_model->index(i, ds.fieldIndex(QStringLiteral("MENZHENSHIJIAN"))));
            return true;
        }
    return false;
}

void TFrame_MenZhenRiZhi::ShuaXin(qint64 selectSn)
{
    if (m_pd.aac001.isEmpty()) {
        m_model->setDataSet(fb::DataSet());
        Memo_MZRZ_NeiRong->clear();
        return;
    }
    // A selectSn of 0 or less means that the log now current should stay selected. Its number has
    // to be read here, before the new rows replace the old, because its row position may change.
    TMenZhenRiZhiLieBiaoHang keep;
    if (selectSn <= 0 && currentRow(keep))
        selectSn = keep.sn;
    try {
        m_model->setDataSet(
            MyDataModule()->Query(kListSql, {{QStringLiteral("BINGRENSN"), m_pd.aac001.asInt64()}}));
    } catch (const std::exception &e) {
        // The query throws before setDataSet is reached, so the former rows and text stay on the
        // screen after an error.
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    const fb::DataSet &ds = m_model->dataSet();
    // All columns are hidden first and the ones in kShown brought back, which keeps the helper
    // columns out of sight.
    for (int c = 0; c < ds.fieldCount(); ++c)
        Grid_MZRZ->setColumnHidden(c, true);
    int visual = 0;
    for (const auto &f : kShown) {
        const int c = ds.fieldIndex(f.first);
        m_model->setHeader(f.first, f.second);
        Grid_MZRZ->setColumnHidden(c, false);
        // moveSection expects visual positions while c is a logical column, hence the lookup.
        // Filling positions 0, 1, 2 and so on in turn gives the order of kShown whatever the
        // arrangement was before.
        Grid_MZRZ->horizontalHeader()->moveSection(Grid_MZRZ->horizontalHeader()->visualIndex(c), visual++);
    }
    // This runs at every refresh; UniqueConnection keeps a single connection, otherwise each
    // refresh would add another call of showCurrent per row change.
    connect(Grid_MZRZ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrame_MenZhenRiZhi::showCurrent, Qt::UniqueConnection);
    // When the wanted log is gone, the first row, which is the newest, is taken. With no rows
    // nothing is selected.
    if (!(selectSn > 0 && SelectLog(selectSn)) && ds.rowCount() > 0)
        SelectLog(ds.value(0, QStringLiteral("MENZHENJILUSN")).toLongLong());
    // Called directly as well, because the contents can change, or the list become empty, without
    // a row change being signalled.
    showCurrent();
}

void TFrame_MenZhenRiZhi::showCurrent()
{
    Memo_MZRZ_NeiRong->clear();
    Memo_MZRZ_NeiRong->setPlainText(HuoQuMenZhenRiZhiNeiRong(m_model->dataSet(), Grid_MZRZ->currentIndex().row(),
                                                             TMenZhenRiZhiBianTi::LieBiao));
}

// Copies the fields the actions need into r, so they stay usable after ShuaXin has replaced the
// rows. Returns false and leaves r untouched when no row is current.
bool TFrame_MenZhenRiZhi::currentRow(TMenZhenRiZhiLieBiaoHang &r) const
{
    const int row = Grid_MZRZ->currentIndex().row();
    const fb::DataSet &ds = m_model->dataSet();
    if (row < 0 || row >= ds.rowCount())
        return false;
    auto v = [&](const char *f) { return ds.value(row, QString::fromLatin1(f)); };
    r.sn = v("MENZHENJILUSN").toLongLong();
    // A missing author becomes -1 rather than the 0 that converting a null would give.
    r.shuXieZheSN = v("SHUXIEZHESN").isValid() ? v("SHUXIEZHESN").toLongLong() : -1;
    r.shuXieZhe = v("SHUXIEZHE").toString().trimmed();
    r.menZhenShiJian = v("MENZHENSHIJIAN").toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    r.zhenDuan = v("MENZHENZHENDUAN").toString().trimmed();
    r.zhuSu = v("ZHUSHU").toString().trimmed();
    r.zhongYi = v("SHIFOUZHONGYI").toBool();
    r.daiBan = v("SHIFOUDAIBAN").toBool();
    return true;
}

// Not a silent test: a missing right is reported here, so callers simply return. Without a user
// there is no wording to fetch and a general failure text is shown.
bool TFrame_MenZhenRiZhi::hasRight(int right) const
{
    if (m_pUSD && m_pUSD->HasRight(right))
        return true;
    TzqkFunPack::MessageBox_Error(m_pUSD ? m_pUSD->NoPermitWarning(right) : QStringLiteral("操作失败!"));
    return false;
}

// The signature read fresh from the database: another workstation may have signed meanwhile.
bool TFrame_MenZhenRiZhi::isSigned(qint64 sn) const
{
    // An unsigned log has a null signer, which COALESCE turns into -1; a signer's number of 1 or
    // more counts as signed. The lookup can throw, which is why the callers wrap it in a try
    // block.
    return MyDataModule()
               ->DBExecProc_LookupSingleton(
                   QStringLiteral("SELECT COALESCE(SHENQIANZHESN, -1) FROM G_MR_A1 WHERE MENZHENJILUSN = :N"),
                   QStringLiteral("INTEGER"), {{QStringLiteral("N"), sn}})
               .asInt64() >= 1;
}

QString TFrame_MenZhenRiZhi::timeAndDiagnosis(const TMenZhenRiZhiLieBiaoHang &r) const
{
    // Both values go into one arg call, which fills the places in a single pass. A diagnosis that
    // itself contains %1 is therefore left as it is.
    return QStringLiteral("\r\n\r\n门诊时间: %1\r\n\r\n门诊诊断: %2").arg(r.menZhenShiJian, r.zhenDuan);
}

void TFrame_MenZhenRiZhi::ShenQian()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (!currentRow(r) || !hasRight(Right::LogSigning))
        return;
    try {
        // The to-do state comes from the list as last loaded, whereas the signature is read fresh.
        if (r.daiBan) {
            TzqkFunPack::MessageBox_Error(
                QStringLiteral("该门诊日志正处于待办状态,不能审签。需要办结待办后才能审签"));
            return;
        }
        if (isSigned(r.sn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已经审签,不能重复审签") + timeAndDiagnosis(r));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认审签该门诊日志吗?审签后不能修改，也不能删除") +
                                        timeAndDiagnosis(r)) != TzqkFunPack::mrYes)
        return;
    // The log may have changed while the question was open, so the result of the write decides
    // which message appears, not the checks above.
    if (MyDataModule()->MenZhenRiZhi_ShenQian(*m_pUSD, r.sn, true))
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("门诊日志审签失败,可能已删除或被他人审签!"));
    // Refreshed after success and failure alike, keeping the same log selected.
    ShuaXin(r.sn);
}

void TFrame_MenZhenRiZhi::CheXiaoShenQian()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (!currentRow(r) || !hasRight(Right::LogUnsigning))
        return;
    try {
        if (!isSigned(r.sn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志还未被审签,不需要撤销审签") +
                                          timeAndDiagnosis(r));
            return;
        }
        const fb::DataSet at = MyDataModule()->Query(
            QStringLiteral("SELECT SHENQIANSHIJIAN FROM G_MR_A1 WHERE MENZHENJILUSN = :N"), {{QStringLiteral("N"), r.sn}});
        // The log can vanish between the signature check and this query. An empty result is
        // therefore handled before its first row is read.
        if (at.isEmpty()) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已不存在,可能已被其他工作站删除,请刷新后再试") +
                                          timeAndDiagnosis(r));
            ShuaXin(r.sn);
            return;
        }
        // Compared with the database server's time, so a wrong workstation clock does not stretch
        // or shorten the period.
        const int days = TzqkFunPack_Text::MyContainDays(at.value(0, 0).toDateTime(),
                                                         MyDataModule()->DBExecProc_GetDBServerDateTime());
        const int limit = m_pUSD->XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN;
        // The limit itself is still allowed: with a limit of 3, a count of 3 passes and 4 is
        // refused.
        if (limit < days) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("门诊日志审签已经超过 %1 天,不允许撤销审签").arg(limit));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认撤销审签该门诊日志吗?撤销审签后门诊日志可修改，也可删除") +
                                        timeAndDiagnosis(r)) != TzqkFunPack::mrYes)
        return;
    if (MyDataModule()->MenZhenRiZhi_ShenQian(*m_pUSD, r.sn, false))
        TzqkFunPack::MessageBox_Information(
            QStringLiteral("门诊日志撤销审签成功,你可以修改或对门诊日志做其他处理!"));
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("门诊日志撤销审签失败!"));
    ShuaXin(r.sn);
}

void TFrame_MenZhenRiZhi::TuiSongDaiBan()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (!currentRow(r) || !m_pUSD)
        return;
    try {
        if (isSigned(r.sn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已被审签,不能推送待办"));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // Only the author may push a log, and no right overrides this. A log without an author has -1
    // here.
    if (r.shuXieZheSN != m_pUSD->UserSN) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("禁止将他人写的门诊日志推送到待办!\r\n\r\n日志者: %1").arg(r.shuXieZhe));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认要将本日志推送到待办吗?\r\n\r\n%1")
                                            .arg(QStringLiteral("就诊时间:") + r.menZhenShiJian +
                                                 QStringLiteral("\r\n【主诉】:") + r.zhuSu)) != TzqkFunPack::mrYes)
        return;
    // The log is marked first, and the to-do entry is created only when that succeeded. A log
    // already marked thus gets the message below instead of a second entry.
    if (MyDataModule()->MenZhenRiZhi_SheZhiDaiBanZhuangTai(*m_pUSD, r.sn)) {
        // Sender and receiver are the same user: the entry lands in the author's own to-do list.
        // Its type depends on whether the log is of the Chinese or Western kind.
        MyDataModule()->DaiBan_TuiSong(r.sn, m_pUSD->UserSN, m_pUSD->UserSN,
                                       TMenZhenRiZhiShuXieGuiZe::DaiBanLeiXing(r.zhongYi),
                                       QStringLiteral("姓名:") + m_pd.aac003.asString().trimmed() +
                                           QStringLiteral("  性别:") + m_pd.xb.asString().trimmed() +
                                           QStringLiteral("  【主诉】:") + r.zhuSu,
                                       QString());
        ShuaXin(r.sn);
    } else {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已经推送待办,请刷新门诊日志列表!"));
    }
}

void TFrame_MenZhenRiZhi::DaYin()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (!currentRow(r) || !m_pUSD)
        return;
    // The print frame is chosen by the template name, the same one the design action in the menu
    // uses. It may come back null, and then nothing is printed.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(this, QStringLiteral("门诊登记日志")));
    if (!prn)
        return;
    prn->hide();
    prn->DaYinShuJu(m_pUSD, r.sn, {TValue::fromRecord(m_pd)});
}

// Reached from the menu and by a double click on a row. The log must be unsigned and the user must
// hold the writing right before the editor opens on the stored log.
void TFrame_MenZhenRiZhi::XiuGai()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (m_pd.aac001.isEmpty() || !currentRow(r) || !m_pUSD)
        return;
    try {
        if (isSigned(r.sn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已经审签,不能修改"));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (!hasRight(Right::LogWriting))
        return;
    // a colleague's log also needs the right over other doctors' logs
    if (r.shuXieZheSN != m_pUSD->UserSN && !hasRight(Right::OtherLogDelete))
        return;
    TMenZhenRiZhiShuXieFrm::Open(m_pUSD, m_pd, r.sn, r.zhongYi);
}

void TFrame_MenZhenRiZhi::ShanChu()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (!currentRow(r) || !m_pUSD)
        return;
    try {
        if (isSigned(r.sn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("该门诊日志已经审签,不能删除"));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // The author decides which right is needed: one for the user's own logs, another for those of
    // colleagues.
    if (!hasRight(r.shuXieZheSN == m_pUSD->UserSN ? Right::OwnLogDelete : Right::OtherLogDelete))
        return;
    TzqkParam answer;
    // The remark is optional, so confirming an empty box goes on, while cancelling the box ends
    // the deletion.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("输入删除备注信息(可选)"),
                                answer) != TzqkFunPack::mrOk)
        return;
    const QString remark = answer.val1.asString().trimmed();
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认删除该门诊日志吗?") + timeAndDiagnosis(r)) !=
        TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->MenZhenRiZhi_ShanChu(*m_pUSD, r.sn, remark))
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // No number is passed, so ShuaXin looks for the log just deleted, fails and takes the newest.
    // With logs 30, 20 and 10 and 20 deleted, 30 becomes current.
    ShuaXin();
}

void TFrame_MenZhenRiZhi::ShuXie(bool zhongYi)
{
    if (m_pd.aac001.isEmpty() || !m_pUSD || !hasRight(Right::LogWriting))
        return;
    // The -1 says that there is no stored log yet; XiuGai and KeLong pass a real number at this
    // place.
    TMenZhenRiZhiShuXieFrm::Open(m_pUSD, m_pd, -1, zhongYi);
}

void TFrame_MenZhenRiZhi::KeLong()
{
    TMenZhenRiZhiLieBiaoHang r;
    if (m_pd.aac001.isEmpty() || !currentRow(r) || !m_pUSD || !hasRight(Right::LogWriting))
        return;
    // The copy is stored at once, before the editor opens, so closing the editor does not by
    // itself take it back. A negative number means that no copy was made.
    const qint64 sn = MyDataModule()->MenZhenRiZhi_KeLong(*m_pUSD, r.sn);
    if (sn < 0)
        return;
    // Selects the copy in the list. r still describes the template, and its Chinese or Western
    // kind is used to open the editor on the copy.
    ShuaXin(sn);
    TMenZhenRiZhiShuXieFrm::Open(m_pUSD, m_pd, sn, r.zhongYi);
}

bool TFrame_MenZhenRiZhi::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl + wheel sizes the text, never below 12 points when shrinking
    if (watched == Memo_MZRZ_NeiRong->viewport() && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        if (w->modifiers() & Qt::ControlModifier) {
            QFont f = Memo_MZRZ_NeiRong->font();
            // The size is rounded to whole points before the step, so 12.6 counts as 13: it grows
            // to 14 or shrinks to 12.
            const int size = qRound(f.pointSizeF());
            if (w->angleDelta().y() > 0)
                f.setPointSize(size + 1);
            else if (w->angleDelta().y() < 0 && size > 12)
                f.setPointSize(size - 1);
            Memo_MZRZ_NeiRong->setFont(f);
            // The event is consumed, so the memo does not also scroll or zoom by itself. Without
            // Ctrl it goes on to the base class and scrolls as usual.
            return true;
        }
    }
    return TFrame_BingRen::eventFilter(watched, event);
}
