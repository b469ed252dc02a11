/*
 * Lists one operator's backlog items, shows the details of a chosen one, and deletes it or hands
 * it to the installed writing window. TBacklogQuery reads the list and checks whether a linked
 * order or log can still be taken up; the dialog keeps the result in m_list and reads ids and
 * texts back from the current row. Deleting and handling go through MyDataModule(), and the list
 * is queried again afterwards so that it follows the database. DocumentOpener and
 * DocumentOpenerTypes are shared by all dialogs and decide which items can be handled.
 */
#include "UBacklogProcessDlg.h"

#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAll = QStringLiteral("(全部)");
const QString kFailed = QStringLiteral("处理失败,可能关联的业务单据已被处理或锁定!");

} // namespace

// Builds the SQL in two steps: the receiver condition is fixed, and the type condition with its
// parameter is added only for a real type. The text and the parameter must be added together,
// since the statement names :LEIXING only in that case. Descending DANJUHAO gives the order, not
// the time column.
fb::DataSet TBacklogQuery::DaiBan(qint64 jieshouzhesn, const QString &leixing)
{
    QString sql = QStringLiteral(
        "SELECT A.DANJUHAO, A.DANJUSHIJIAN, A.LEIXING, A.GUANLIANDANJUHAO, A.FASONGZHESN, A.JIESHOUZHESN, "
        "A.ZHAIYAO, A.MINGXI, COALESCE(F.USERNAME, '') AS FASONGZHE, COALESCE(J.USERNAME, '') AS JIESHOUZHE "
        "FROM G_DAIBAN_A1 A LEFT JOIN G_AE01_A1 F ON F.USERSN = A.FASONGZHESN "
        "LEFT JOIN G_AE01_A1 J ON J.USERSN = A.JIESHOUZHESN WHERE A.JIESHOUZHESN = :SQLJIESHOUZHESN");
    fb::Params p{{"SQLJIESHOUZHESN", jieshouzhesn}};
    if (!leixing.isEmpty() && leixing != kAll) {
        sql += QStringLiteral(" AND A.LEIXING = :LEIXING");
        p.insert(QStringLiteral("LEIXING"), leixing);
    }
    return m_dm.Query(sql + QStringLiteral(" ORDER BY A.DANJUHAO DESC"), p);
}

// Returns a reference to one static function object, so assigning to the result installs the
// opener for every dialog. It is empty until then, and callers test it before the call.
TBacklogProcessDlg::TOpener &TBacklogProcessDlg::DocumentOpener()
{
    static TOpener opener;
    return opener;
}

// The entries must equal the trimmed LEIXING values of the items, because they are compared as
// whole strings.
QStringList &TBacklogProcessDlg::DocumentOpenerTypes()
{
    static QStringList types;
    return types;
}

// Reads the order through its backlog item, so both ids must belong together; if either row is
// gone the result is empty and the item is refused. A patient without a row in G_JCXXB counts as
// not locked, through the left join and COALESCE. The columns are read by position (0 charged, 1
// patient, 2 locked), so the SELECT order matters. `bingrensn` is written only when the item is
// accepted.
QString TBacklogQuery::YiZhuBuKeChuLi(qint64 danjuhao, qint64 yizhujilusn, qint64 &bingrensn)
{
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT Y.SHOUFEIBIAOZHI, Y.BINGRENSN, COALESCE(B.ISLOCKED, FALSE) AS ISLOCKED"
                       " FROM G_DAIBAN_A1 D JOIN G_YIZHU_A1 Y ON Y.YIZHUJILUSN = D.GUANLIANDANJUHAO"
                       " LEFT JOIN G_JCXXB B ON B.AAC001 = Y.BINGRENSN"
                       " WHERE D.DANJUHAO = :DJH AND Y.YIZHUJILUSN = :N"),
        {{"DJH", danjuhao}, {"N", yizhujilusn}});
    if (ds.isEmpty())
        return kFailed;
    if (ds.value(0, 0).toBool())
        return QStringLiteral("该医嘱已收费,不能更改!");
    if (ds.value(0, 2).toBool())
        return kFailed;
    bingrensn = ds.value(0, 1).toLongLong();
    return QString();
}

// Works like YiZhuBuKeChuLi, with the signer's number in place of the charge flag. A missing
// signer becomes -1, and only a number above 0 counts as signed: -1 and 0 pass, 15 is refused.
QString TBacklogQuery::RiZhiBuKeChuLi(qint64 danjuhao, qint64 menzhenjilusn, qint64 &bingrensn)
{
    const fb::DataSet ds = m_dm.Query(
        QStringLiteral("SELECT COALESCE(R.SHENQIANZHESN, -1) AS SHENQIANZHESN, R.BINGRENSN,"
                       " COALESCE(B.ISLOCKED, FALSE) AS ISLOCKED"
                       " FROM G_DAIBAN_A1 D JOIN G_MR_A1 R ON R.MENZHENJILUSN = D.GUANLIANDANJUHAO"
                       " LEFT JOIN G_JCXXB B ON B.AAC001 = R.BINGRENSN"
                       " WHERE D.DANJUHAO = :DJH AND R.MENZHENJILUSN = :N"),
        {{"DJH", danjuhao}, {"N", menzhenjilusn}});
    if (ds.isEmpty())
        return kFailed;
    if (ds.value(0, 0).toLongLong() > 0)
        return QStringLiteral("该门诊日志已经审签,不能修改");
    if (ds.value(0, 2).toBool())
        return kFailed;
    bingrensn = ds.value(0, 1).toLongLong();
    return QString();
}

// MyDataModule() is dereferenced in the initializer list, so the data module must exist before the
// dialog is made.
TBacklogProcessDlg::TBacklogProcessDlg(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_query(*MyDataModule())
{
    setWindowTitle(QStringLiteral("待办事项处理"));
    // The dialog deletes itself when closed, so it has to be created with new and not kept by a
    // plain pointer past that moment.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    ComboBox_DaiBanLeiXing = new QComboBox(this);
    {
        const QSignalBlocker quiet(ComboBox_DaiBanLeiXing);
        ComboBox_DaiBanLeiXing->addItems({kAll, QStringLiteral("西医门诊日志"), QStringLiteral("中医门诊日志"),
                                          QStringLiteral("门诊医嘱")});
        ComboBox_DaiBanLeiXing->setCurrentIndex(0);
    }
    Button_Query = new QPushButton(QStringLiteral("查询待办"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    bar->addWidget(new QLabel(QStringLiteral("待办类型"), this));
    bar->addWidget(ComboBox_DaiBanLeiXing);
    bar->addWidget(Button_Query);
    bar->addStretch();
    bar->addWidget(Button_Exit);
    root->addLayout(bar);
    root->addWidget(new QLabel(QStringLiteral("我的待办事项查询结果:(双击处理)"), this));
    m_list.build(this, root);

    Rectangle_ChuLiDaiBan = new QWidget(this);
    auto *detail = new QVBoxLayout(Rectangle_ChuLiDaiBan);
    Label_Detail = new QLabel(Rectangle_ChuLiDaiBan);
    Label_Detail->setWordWrap(true);
    Memo_MingXi = new QPlainTextEdit(Rectangle_ChuLiDaiBan);
    Memo_MingXi->setReadOnly(true);
    Memo_MingXi->setMaximumHeight(120);
    auto *buttons = new QHBoxLayout;
    Button_Delete = new QPushButton(QStringLiteral("删除待办"), Rectangle_ChuLiDaiBan);
    Button_Reply = new QPushButton(QStringLiteral("处理待办"), Rectangle_ChuLiDaiBan);
    Button_CloseDetail = new QPushButton(QStringLiteral("关闭显示"), Rectangle_ChuLiDaiBan);
    buttons->addStretch();
    buttons->addWidget(Button_Delete);
    buttons->addWidget(Button_Reply);
    buttons->addWidget(Button_CloseDetail);
    detail->addWidget(Label_Detail);
    detail->addWidget(Memo_MingXi);
    detail->addLayout(buttons);
    Rectangle_ChuLiDaiBan->hide();
    root->addWidget(Rectangle_ChuLiDaiBan);
    resize(1000, 600);

    // The signals are connected after the widgets are filled, so building the window does not run
    // the handlers. The connection to m_list.view also needs m_list.build() to have run first.
    connect(Button_Query, &QPushButton::clicked, this, &TBacklogProcessDlg::Button_QueryClick);
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
    connect(ComboBox_DaiBanLeiXing, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TBacklogProcessDlg::ComboBox_DaiBanLeiXingChange);
    connect(m_list.view, &QAbstractItemView::doubleClicked, this, &TBacklogProcessDlg::StringGrid_BacklogCellDblClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TBacklogProcessDlg::Button_DeleteClick);
    connect(Button_Reply, &QPushButton::clicked, this, &TBacklogProcessDlg::Button_ReplyClick);
    connect(Button_CloseDetail, &QPushButton::clicked, Rectangle_ChuLiDaiBan, &QWidget::hide);
    // The open message here is matched by the close message in the destructor.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TBacklogProcessDlg::~TBacklogProcessDlg()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Reloads the list for the selected type. If the query throws, the handler returns early and the
// previous rows and details stay as they were. After a good query the details are hidden, since
// they described a row of the old result.
void TBacklogProcessDlg::Button_QueryClick()
{
    try {
        m_list.model->setDataSet(m_query.DaiBan(m_pUSD.UserSN, ComboBox_DaiBanLeiXing->currentText()));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    m_list.model->setDateTimeFormat(QStringLiteral("DANJUSHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    // Only these columns are named for display. MINGXI, GUANLIANDANJUHAO and JIESHOUZHESN stay in
    // the data set, where showDetail and Button_ReplyClick read them, so they must remain in the
    // SELECT.
    m_list.showColumns({{"DANJUHAO", QStringLiteral("待办流水ID")},
                        {"DANJUSHIJIAN", QStringLiteral("推送时间")},
                        {"FASONGZHE", QStringLiteral("推送者")},
                        {"LEIXING", QStringLiteral("待办类型")},
                        {"JIESHOUZHE", QStringLiteral("接收者")},
                        {"ZHAIYAO", QStringLiteral("待办摘要信息")}});
    Rectangle_ChuLiDaiBan->hide();
}

void TBacklogProcessDlg::ComboBox_DaiBanLeiXingChange()
{
    // the list belongs to the previous type: it must be queried again
    m_list.model->setDataSet(fb::DataSet());
    Rectangle_ChuLiDaiBan->hide();
    TzqkFunPack::AppendGlowEffect(Button_Query, 3);
}

// This text is shared by the details and both confirmation questions. The four values go into a
// single arg() call, so a "%1" typed in a summary is shown as it is and not replaced by a later
// value.
QString TBacklogProcessDlg::description(int row) const
{
    const QDateTime at = m_list.model->dataSet().value(row, QStringLiteral("DANJUSHIJIAN")).toDateTime();
    return QStringLiteral("推送日期:%1\r\n待办类型:%2  推送者:%3\r\n摘要信息:%4")
        .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")), m_list.text(row, "LEIXING"), m_list.text(row, "FASONGZHE"),
             m_list.text(row, "ZHAIYAO"));
}

void TBacklogProcessDlg::showDetail(int row)
{
    Label_Detail->setText(description(row) + QStringLiteral("\r\n待办流水ID:%1").arg(m_list.text(row, "DANJUHAO")));
    Memo_MingXi->setPlainText(m_list.model->dataSet().value(row, QStringLiteral("MINGXI")).toString());
    // an item is taken up in its writing window: only types whose window is installed
    const bool opens = DocumentOpener() && DocumentOpenerTypes().contains(m_list.text(row, "LEIXING").trimmed());
    Button_Reply->setEnabled(opens);
    Button_Reply->setToolTip(opens ? QString() : QStringLiteral("该类待办的书写窗口尚未安装,暂不能处理"));
    Rectangle_ChuLiDaiBan->show();
}

// Works as a switch: with the details open, a double click on any row only hides them, and the
// next one shows the row that is current then.
void TBacklogProcessDlg::StringGrid_BacklogCellDblClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    if (Rectangle_ChuLiDaiBan->isVisible())
        Rectangle_ChuLiDaiBan->hide();
    else
        showDetail(row);
}

void TBacklogProcessDlg::Button_DeleteClick()
{
    const int row = m_list.currentRow();
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认删除该待办吗?\r\n删除后该待办撤销并存档,对应的单据保留并解除待办状态,可以继续修改、打印或收费.\r\n\r\n%1").arg(description(row))) !=
        TzqkFunPack::mrYes)
        return;
    const qint64 djh = m_list.model->dataSet().value(row, QStringLiteral("DANJUHAO")).toLongLong();
    if (MyDataModule()->DaiBan_CheXiao(djh, m_pUSD))
        Button_QueryClick();
    else
        TzqkFunPack::MessageBox_Error(kFailed);
}

// Checks the item, asks, checks its document again in the database, marks the item handled and
// only then calls the opener. Any refusal along the way stops before the opener, so no window
// opens for an item that could not be marked.
void TBacklogProcessDlg::Button_ReplyClick()
{
    const int row = m_list.currentRow();
    if (row < 0 || !DocumentOpener())
        return;
    const fb::DataSet &ds = m_list.model->dataSet();
    if (ds.value(row, QStringLiteral("JIESHOUZHESN")).toLongLong() != m_pUSD.UserSN)
        return;
    const QString leixing = m_list.text(row, "LEIXING").trimmed();
    // The button was enabled for the row whose details were shown, but the current row may have
    // changed since, so the type is tested again.
    if (!DocumentOpenerTypes().contains(leixing)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("该类待办的书写窗口尚未安装,暂不能处理"));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认处理该待办吗?\r\n确认后将进入该待办业务办理,同时该待办将被标记为已处理.\r\n\r\n%1")
                .arg(description(row))) == TzqkFunPack::mrYes) {
        const qint64 djh = ds.value(row, QStringLiteral("DANJUHAO")).toLongLong();
        const qint64 linked = ds.value(row, QStringLiteral("GUANLIANDANJUHAO")).toLongLong();
        qint64 bingrensn = -1;
        QString refusal;
        try {
            // Each type needs its own check here. A type that is listed in DocumentOpenerTypes but
            // has no branch ends in the refusal, so adding a type means extending both places.
            if (leixing == QStringLiteral("门诊医嘱"))
                refusal = m_query.YiZhuBuKeChuLi(djh, linked, bingrensn);
            else if (leixing == QStringLiteral("西医门诊日志") || leixing == QStringLiteral("中医门诊日志"))
                refusal = m_query.RiZhiBuKeChuLi(djh, linked, bingrensn);
            else
                refusal = kFailed;
        } catch (const std::exception &e) {
            refusal = TMyDataModule::UserErrorText(e);
        }
        // The && keeps the order: the item is marked handled only when the check before it left no
        // refusal.
        if (refusal.isEmpty() && !MyDataModule()->DaiBan_XiangYingChuLi(djh, m_pUSD))
            refusal = kFailed;
        if (!refusal.isEmpty())
            TzqkFunPack::MessageBox_Error(refusal);
        else
            DocumentOpener()(leixing, linked, bingrensn);
    }
    // Runs after a no or a refusal as well, because the item may have been changed elsewhere since
    // the list was loaded.
    Button_QueryClick();
}
