/*
 * Lists stocktake lines by date range and item, and lets the user undo a line or print its
 * document. Button_ChaXunClick fills the grid through ChaXun and sets m_opened; the undo and print
 * actions do nothing until that has happened and a row is current. Undoing goes through a check
 * for a reason to refuse, a confirmation and KuCunPanDian_CheXiaoMingXi, then runs the query
 * again. The same menu opens from the button below the grid and from a right click on it.
 */
#include "UKuCunPanDianChaXunFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "widgets/UPinMuGuoLv.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_KuCunPanDian.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Data set field and heading, in display order. MINGXIJILUSN is selected but not shown here; the
// undo action reads it from the current row.
const QVector<QPair<QString, QString>> kLie = {
    {"PANDIANDANJUHAO", "单据号"}, {"PANDIANSHIJIAN", "盘点时间"}, {"LB_3MDLB", "大类别"},
    {"SCDWDZ", "生产单位"},        {"MLSN", "目录ID"},           {"MC", "名称"},
    {"GG", "规格"},                {"JX", "剂型"},               {"DW", "单位"},
    {"SL_ZHANGMIAN", "账面数量"},  {"SL_SHIJI", "实际数量"},     {"YINGKUILEIXING", "盈亏"},
    {"YINGKUISHULIANG", "盈亏量"}, {"YINGKUIYUANYIN", "盈亏原因"}, {"USERNAME", "操作员"},
    {"DJ_JJ", "进价"},             {"DJ_SJ", "售价"},            {"YBLB", "医保类别"},
    {"YPSFJY", "基药"},            {"CHANPINPIHAO", "产品批号"}, {"SHENGCHANRIQI", "生产日期"},
    {"YOUXIAORIQI", "有效日期"},   {"YBJKBM", "医保目录编码"},   {"BEIZHUXINXI", "品目盘点备注"},
    {"DANJUBEIZHUXINXI", "盘点单据备注"}};
// Passed to both printing and template design, so both work on the same document category.
const QString kLeiBie = QStringLiteral("库存盘点表");
} // namespace

TKuCunPanDianChaXunFrm::TKuCunPanDianChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("库存盘点查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_riqi.build(this, bar, QStringLiteral("盘点起始日期"));
    // Shortcuts to the editors held by m_riqi, valid only after its build.
    DateEdit_Dt1 = m_riqi.DateEdit1;
    DateEdit_Dt2 = m_riqi.DateEdit2;
    PinMu = new TPinMuGuoLv(this, &m_pUSD, true);
    PinMu->setMinimumWidth(220);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), this);
    bar->addWidget(new QLabel(QStringLiteral("指定盘点品目"), this));
    bar->addWidget(PinMu);
    bar->addWidget(Button_ChaXun);
    bar->addStretch();
    root->addLayout(bar);
    m_list.build(this, root);
    m_list.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    auto *bottom = new QHBoxLayout;
    Button_PanDianDanGuanHu = new QPushButton(QStringLiteral("盘点明细管护"), this);
    bottom->addWidget(Button_PanDianDanGuanHu);
    bottom->addStretch();
    bottom->addWidget(CreateDaoChuExcelButton(this, &m_pUSD, m_list.view));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(exit);
    root->addLayout(bottom);

    Menu_GuanHu = new QMenu(this);
    Menu_GuanHu->addAction(QStringLiteral("撤销当前盘点条目(库存恢复到盘点前状态)"), this,
                           &TKuCunPanDianChaXunFrm::MenuItem2Click);
    Menu_GuanHu->addSeparator();
    Menu_GuanHu->addAction(QStringLiteral("打印当前盘点单据"), this, &TKuCunPanDianChaXunFrm::MenuItem10Click);
    Menu_GuanHu->addAction(QStringLiteral("设计我的打印样式模板"), this, &TKuCunPanDianChaXunFrm::MenuItem16Click);
    // Without this policy Qt does not emit customContextMenuRequested. For a table view the
    // position is in viewport coordinates, hence the mapping through viewport().
    m_list.view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list.view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Menu_GuanHu->popup(m_list.view->viewport()->mapToGlobal(at)); });
    connect(Button_PanDianDanGuanHu, &QPushButton::clicked, this,
            [this] { Menu_GuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_PanDianDanGuanHu)); });
    connect(Button_ChaXun, &QPushButton::clicked, this, &TKuCunPanDianChaXunFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 680);
}

// One row per counted line. The difference is actual minus book quantity: book 100 and actual 95
// give -5, actual 103 gives 3. The outer joins keep lines whose catalogue or user row is not
// found, and YPSFJY then reads '否', as it does for a null flag.
fb::DataSet TKuCunPanDianChaXunFrm::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn)
{
    QString sql = QStringLiteral(
        "SELECT B.PANDIANDANJUHAO, B.PANDIANSHIJIAN, C.LB_3MDLB, C.SCDWDZ, A.MLSN, A.MC, A.GG, C.JX, A.DW, "
        "A.SL_ZHANGMIAN, A.SL_SHIJI, A.YINGKUILEIXING, (A.SL_SHIJI - A.SL_ZHANGMIAN) AS YINGKUISHULIANG, "
        "A.YINGKUIYUANYIN, D.USERNAME, A.DJ_JJ, A.DJ_SJ, C.YBLB, "
        "CASE WHEN C.YPSFJY THEN '是' ELSE '否' END AS YPSFJY, A.CHANPINPIHAO, A.SHENGCHANRIQI, A.YOUXIAORIQI, "
        "C.YBJKBM, A.BEIZHUXINXI, B.BEIZHUXINXI AS DANJUBEIZHUXINXI, A.MINGXIJILUSN, A.YINGKUI_GUANLIANDANJUHAO "
        "FROM G_KC_P2 A JOIN G_KC_P1 B ON B.PANDIANDANJUHAO = A.PANDIANDANJUHAO "
        "LEFT JOIN G_3MMX C ON C.MLSN = A.MLSN LEFT JOIN G_AE01_A1 D ON B.CAOZUOYUANSN = D.USERSN "
        "WHERE B.PANDIANSHIJIAN BETWEEN :SQLDT1 AND :SQLDT2");
    // Covers whole days at both ends, from 00:00 of the first to 23:59:59.999 of the last, so the
    // same date twice means that one day. A start after the end finds nothing.
    fb::Params p{{"SQLDT1", QDateTime(from, QTime(0, 0))}, {"SQLDT2", QDateTime(to, QTime(23, 59, 59, 999))}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND A.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    return dataaccess::query(dm, sql + QStringLiteral(" ORDER BY B.PANDIANSHIJIAN, A.MC"), p);
}

void TKuCunPanDianChaXunFrm::Button_ChaXunClick()
{
    // Text left from an earlier search would otherwise hide rows of the new result.
    m_list.filter->clear();
    try {
        m_list.model->setDataSet(ChaXun(*MyDataModule(), DateEdit_Dt1->date(), DateEdit_Dt2->date(), PinMu->MLSN()));
    } catch (const std::exception &e) {
        // Leaves before m_opened and the grid are touched, so after a failed query the earlier
        // rows stay and can still be used.
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // From here on the current row has the fields that the menu actions read.
    m_opened = true;
    m_list.model->setDateTimeFormat(QStringLiteral("PANDIANSHIJIAN"), QStringLiteral("yyyy-MM-dd"));
    for (const char *f : {"DJ_JJ", "DJ_SJ"})
        m_list.model->setDecimals(QLatin1String(f), 3);
    // The column index is taken from the data set just loaded, so this has to follow setDataSet.
    m_list.showColumns(kLie);
    // the filter box looks at the name only
    m_list.proxy->setFilterKeyColumn(m_list.model->dataSet().fieldIndex(QStringLiteral("MC")));
}

// Undoes the current line only, not the whole document.
void TKuCunPanDianChaXunFrm::MenuItem2Click()
{
    const int row = m_list.currentRow();
    if (!m_opened || row < 0)
        return;
    TMyDataModule &dm = *MyDataModule();
    // Taken before the dialogs and the refresh, so the check and the undo work on the same line.
    const qint64 sn = m_list.text(row, "MINGXIJILUSN").toLongLong();
    try {
        // An empty text means the undo is allowed; otherwise it is the reason shown to the user.
        // Asking first spares a confirmation that would lead to a refusal.
        const QString juJue = kucunpandian::CheXiaoJuJueYuanYin(dm, m_pUSD, sn);
        if (!juJue.isEmpty())
            return TzqkFunPack::MessageBox_Error(juJue);
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销该盘点品目吗?撤销后，库存将恢复到盘点前状态!\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n盈亏量: %4")
                .arg(m_list.text(row, "MC"), m_list.text(row, "GG"), m_list.text(row, "DW"),
                     m_list.text(row, "YINGKUISHULIANG"))) != TzqkFunPack::mrYes)
        return;
    QString error;
    // A false result leaves the grid as it is; the detail in error is added only when there is
    // one.
    if (!KuCunPanDian_CheXiaoMingXi(dm, m_pUSD, sn, error))
        return TzqkFunPack::MessageBox_Error(QStringLiteral("盘点数据撤销失败,数据保持不变!") +
                                             (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error));
    // Refreshed before the message, so the list behind it already shows the new state. This uses
    // the filters as they stand now and clears the filter box.
    Button_ChaXunClick();
    TzqkFunPack::MessageBox_Information(QStringLiteral("盘点数据撤销成功,库存恢复到盘点前状态!"));
}

// Prints the whole document the current line belongs to; lines of one document share its number
// and give the same printout.
void TKuCunPanDianChaXunFrm::MenuItem10Click()
{
    const int row = m_list.currentRow();
    if (!m_opened || row < 0)
        return;
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, kLeiBie, m_list.text(row, "PANDIANDANJUHAO").toLongLong());
}

// Needs no current row, so the template can be opened before any query.
void TKuCunPanDianChaXunFrm::MenuItem16Click()
{
    KuCunDanJuDaYin::SheJi(this, &m_pUSD, kLeiBie);
}
