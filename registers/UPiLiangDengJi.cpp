/*
 * Supplies the common parts of batch entry windows: input checks, list filling, Enter navigation
 * and a grid with remove and store buttons. The window owns the records, and this class reaches
 * them only through four callbacks. Any change therefore runs from a button through a callback to
 * the window, which redraws the grid with ShuaXin. Grid row r must always stand for record r of
 * the window, because the row number is all that the callbacks receive.
 */
#include "UPiLiangDengJi.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace DengJiJianCha {

// "20240229" gives a date; "20230229" has eight digits but names no real day and gives an invalid
// one, as does "18991231", which lies before the allowed years.
QDate RiQi8(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.size() != 8)
        return {};
    // isDigit() also accepts digits of other scripts, such as full-width ones; the upper bound
    // leaves only 0 to 9.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > '9')
            return {};
    const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid() || d.year() < 1900 || d.year() > 2100)
        return {};
    return d;
}

// With three digits allowed, "007" gives 7, while "000", "1000", "+5" and an empty text give -1.
// Leading zeros count towards the length.
int ShuLiang(const QString &typed, int weiShu)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > weiShu)
        return -1;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    // toInt() returns 0 when the number does not fit an int, so an overflow under a larger
    // `weiShu` also ends as -1.
    const int n = t.toInt();
    return n > 0 ? n : -1;
}

} // namespace DengJiJianCha

namespace DengJiGongJu {

void BiaoJi(QWidget *container, QWidget *field, const QString &msg)
{
    TzqkFunPack::AppendGlowEffect(field, 3, Qt::red);
    TzqkFunPack::BaloonPopup(container, field, msg);
    field->setFocus();
}

namespace {
// Fills a list with the trimmed text as caption and the id as item data, which is where
// XuanZhongId reads it.
void tian(QComboBox *combo, const fb::DataSet &ds, const QString &textField, const QString &idField,
          const QString &none)
{
    combo->clear();
    for (int r = 0; r < ds.rowCount(); ++r)
        combo->addItem(ds.value(r, textField).toString().trimmed(), ds.value(r, idField).toLongLong());
    if (combo->count() == 0) {
        // nothing to choose: say so in the list itself, and keep it from being taken as a choice
        combo->addItem(none, qint64(-1));
        if (auto *m = qobject_cast<QStandardItemModel *>(combo->model()))
            m->item(0)->setEnabled(false);
    }
    // With an empty source this makes the disabled line current, and its stored -1 tells the
    // caller that there is no choice.
    combo->setCurrentIndex(0);
}
} // namespace

void TianCaoZuoYuan(QComboBox *combo, const fb::DataSet &ops)
{
    tian(combo, ops, QStringLiteral("MC_A0"), QStringLiteral("USERSN"), QStringLiteral("(没有可选的操作员)"));
}

void TianGongHuoShang(QComboBox *combo, const fb::DataSet &suppliers)
{
    tian(combo, suppliers, QStringLiteral("MINGCHENG"), QStringLiteral("GONGHUOSHANGSN"),
         QStringLiteral("(没有可选的供货商)"));
}

fb::DataSet GongHuoShangLieBiao()
{
    // COALESCE treats a supplier whose lock mark is NULL as unlocked; a plain NOT would drop that
    // row.
    return dataaccess::query(*MyDataModule(), QStringLiteral("SELECT GONGHUOSHANGSN, MINGCHENG FROM G_GONGHUOSHANG"
                                                " WHERE NOT COALESCE(ISLOCKED, FALSE) ORDER BY GONGHUOSHANGSN"));
}

// Callers test for a negative value, which covers no current item, an item without data and the
// placeholder line.
qint64 XuanZhongId(const QComboBox *combo)
{
    if (combo->currentIndex() < 0)
        return -1;
    return combo->currentData().isValid() ? combo->currentData().toLongLong() : -1;
}

namespace {
// One filter object serves the whole chain and finds the next widget by the position of the one
// that received the key.
class TEnterNext : public QObject {
public:
    TEnterNext(QObject *owner, QList<QWidget *> order) : QObject(owner), m_order(std::move(order))
    {
        for (QWidget *w : std::as_const(m_order))
            w->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const int i = int(m_order.indexOf(static_cast<QWidget *>(o)));
        // In the last widget Enter is passed on and keeps its normal effect there. In a chain of
        // three, only the first two move the focus.
        if (i < 0 || i + 1 >= m_order.size())
            return false;
        QWidget *next = m_order.at(i + 1);
        next->setFocus();
        if (auto *e2 = qobject_cast<QLineEdit *>(next))
            e2->selectAll();
        else if (auto *c = qobject_cast<QComboBox *>(next); c && c->lineEdit())
            c->lineEdit()->selectAll();
        // The key press is consumed, so the widget that was left does not act on Enter itself.
        return true;
    }

private:
    QList<QWidget *> m_order;
};
} // namespace

void HuiCheXiaYiGe(QObject *owner, const QList<QWidget *> &order)
{
    // The owner deletes the filter as its child, so no pointer has to be kept.
    new TEnterNext(owner, order);
}

} // namespace DengJiGongJu

TPiLiangDengJi::TPiLiangDengJi(QWidget *page, QVBoxLayout *into, const QString &title, const QStringList &headers,
                               const QString &tiChuAnNiu)
    : QObject(page)
{
    AnNiuHang = new QHBoxLayout;
    Button_NaRuDengJi = new QPushButton(QStringLiteral("纳入登记"), page);
    Button_TiChuTiaoMu = new QPushButton(tiChuAnNiu, page);
    Button_DanJuCunPan = new QPushButton(QStringLiteral("本单存盘"), page);
    AnNiuHang->addWidget(new QLabel(title, page));
    AnNiuHang->addStretch(1);
    AnNiuHang->addWidget(Button_NaRuDengJi);
    AnNiuHang->addWidget(Button_TiChuTiaoMu);
    AnNiuHang->addWidget(Button_DanJuCunPan);
    into->addLayout(AnNiuHang);
    Grid = new QTableWidget(0, int(headers.size()), page);
    Grid->setObjectName(QStringLiteral("StringGrid_PiLiang"));
    Grid->setHorizontalHeaderLabels(headers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are only a view of the window's records; text edited here would never reach them.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setStretchLastSection(true);
    into->addWidget(Grid, 1);
    // "纳入登记" is not connected here, since checking the fields and building a record is the
    // window's task.
    connect(Button_TiChuTiaoMu, &QPushButton::clicked, this, &TPiLiangDengJi::Button_TiChuTiaoMuClick);
    connect(Button_DanJuCunPan, &QPushButton::clicked, this, &TPiLiangDengJi::Button_DanJuCunPanClick);
}

// Rebuilds all rows from the records; a row with too few strings gets empty cells. The last row is
// selected afterwards, so a newly appended entry is the current one: with three rows that is row
// 2.
void TPiLiangDengJi::ShuaXin(const QList<QStringList> &rows)
{
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < Grid->columnCount(); ++c)
            Grid->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    Grid->resizeColumnsToContents();
    if (!rows.isEmpty())
        Grid->selectRow(int(rows.size()) - 1);
}

int TPiLiangDengJi::HangShu() const { return Grid->rowCount(); }

int TPiLiangDengJi::DangQianHang() const
{
    const int r = Grid->currentRow();
    return r >= 0 && r < Grid->rowCount() ? r : -1;
}

// Does nothing unless a row is current and both callbacks are set. The grid is not touched here;
// `tiChu` must remove the record and redraw.
void TPiLiangDengJi::Button_TiChuTiaoMuClick()
{
    const int r = DangQianHang();
    if (r < 0 || !tiChuWenBen || !tiChu)
        return;
    if (TzqkFunPack::MessageBox_Confirm(tiChuWenBen(r)) == TzqkFunPack::mrYes)
        tiChu(r);
}

void TPiLiangDengJi::Button_DanJuCunPanClick()
{
    if (HangShu() == 0 || !cunPan)
        return;
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认存盘吗?\r\n\r\n本单共  %1 条品目").arg(HangShu()))
        != TzqkFunPack::mrYes)
        return;
    // `qingKong` runs only after `cunPan` has returned true, and before the message, so the batch
    // is already empty when the user reads it and cannot be stored twice.
    if (cunPan()) {
        if (qingKong)
            qingKong();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        // the batch stays as it was, for another attempt
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
    }
}
