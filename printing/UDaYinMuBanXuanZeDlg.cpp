/*
 * Lets the user pick one stored template of a category and hands it back through two references
 * supplied by the caller, the template's bytes and the parameter whose val1 takes the assigned
 * printer. The constructor runs the query once and fills the grid and two parallel lists, so a
 * grid row number is also the index of its id and printer. Double click, the OK button and Enter
 * all lead to QueDing, which reads the template content only for the chosen row. Cancelling leaves
 * both of the caller's values untouched.
 */
#include "UDaYinMuBanXuanZeDlg.h"
#include "UFrame_PRN.h"

#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDaYinMuBanXuanZeDlg::TDaYinMuBanXuanZeDlg(QWidget *AOwner, const TmyUserSecurityData *usd, const QString &fenlei,
                                           QByteArray &ms, TzqkParam &param)
    : GLO_ChuangKou_DuiHuaKuang(AOwner), m_ms(ms), m_param(param)
{
    Q_UNUSED(usd);
    setWindowTitle(QStringLiteral("打印样式模板选择"));
    resize(760, 420);
    auto *heading = new QLabel(QStringLiteral("选择打印样式模板"), this);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("系统内置"), QStringLiteral("模板分类"),
                                       QStringLiteral("打印样式模板名称 "), QStringLiteral("使用指定打印机")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { QueDing(); });

    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT LIUSHUISN, SHIFOUNEIZHI, MUBANFENLEI, MUBANMINGCHENG, ZHIDINGDAYINJI FROM G_AC02 "
                       "WHERE MUBANFENLEI = :FENLEI AND KAIFABAO = 1 AND NOT ISLOCKED ORDER BY MUBANMINGCHENG"),
        {{"FENLEI", fenlei}});
    const QStringList installed = TFrame_PRN::KeYongDaYinJiLieBiao();
    m_grid->setRowCount(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QString printer = ds.value(r, "ZHIDINGDAYINJI").toString().trimmed();
        m_ids << ds.value(r, "LIUSHUISN").toLongLong();
        m_printers << printer;
        // The warning text exists only in the grid. m_printers keeps the stored name even when
        // that printer is not installed here, and that name is what QueDing passes on.
        const QString shown = printer.isEmpty() ? QString()
            : installed.contains(printer)        ? printer
                                                 : QStringLiteral("打印机<%1>无效,使用默认打印").arg(printer);
        const QStringList cells{ds.value(r, "SHIFOUNEIZHI").toBool() ? QStringLiteral("是") : QStringLiteral("否"),
                                ds.value(r, "MUBANFENLEI").toString(), ds.value(r, "MUBANMINGCHENG").toString(), shown};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Preselecting the first row lets Enter confirm at once. An empty list has no current row, so
    // QueDing gets -1 and returns with the dialog still open.
    if (ds.rowCount() > 0)
        m_grid->selectRow(0);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *quit = new QPushButton(QStringLiteral("退出"), this);
    ok->setObjectName("Button_OK");
    quit->setObjectName("Button_Exit");
    connect(ok, &QPushButton::clicked, this, [this] { QueDing(); });
    connect(quit, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);
}

void TDaYinMuBanXuanZeDlg::QueDing()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_ids.size())
        return;
    // Reading into a local buffer means that an exception from the query leaves both of the
    // caller's values as they were.
    QByteArray bytes;
    MyDataModule()->BLOB_DuShuJu(QStringLiteral("SELECT MUBANNEIRONG FROM G_AC02 WHERE LIUSHUISN = :ID"), bytes,
                                 {{"ID", m_ids[row]}});
    m_ms = bytes;
    m_param.val1 = TValue(m_printers[row]);
    SetModalResult(mrOk);
}

void TDaYinMuBanXuanZeDlg::keyPressEvent(QKeyEvent *e)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tested.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QueDing();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    GLO_ChuangKou_DuiHuaKuang::keyPressEvent(e);
}
