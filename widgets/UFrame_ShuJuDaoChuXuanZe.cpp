/*
 * Lists a grid's exportable columns as tickable entries and turns the operator's ticks and order
 * into an Excel export or a saved layout. Attaching a grid fills the list; the move buttons and
 * saved layouts then change it, and export and save read it back from top to bottom. The list is
 * therefore the only store of the choice, each entry carrying its model column in TagRole. The
 * frame usually sits in a popup that is hidden before a dialog opens. The free functions at the
 * end build that popup once per window and place it by its button.
 */
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Templates.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A layout has several rows sharing one DANJUHAO, so the grouping yields one menu entry per layout
// and MAX picks a single name from its rows.
const char *const kLayoutsSql =
    "SELECT DANJUHAO,MAX(GESHIMINGCHENG) AS GESHIMINGCHENG FROM G_GERENDINGZHI_A5\r\n"
    " WHERE KAIFABAO=1 AND RONGQILEIXINGMING = :RONGQILEIXINGMING AND BIAOGEMINGCHENG = :BIAOGEMINGCHENG "
    "AND USERSN = :USERSN\r\n GROUP BY DANJUHAO";
// The sort matters: TaoYongGeShi appends entries in the order the rows arrive, so XINXUHAO decides
// the order of the list and of a later export.
const char *const kLayoutRowsSql =
    "SELECT DANJUHAO,MINGXIJILUSN,YUANXUHAO,XINXUHAO,SHIFOUXUANZE FROM G_GERENDINGZHI_A5 "
    "WHERE KAIFABAO=1 AND DANJUHAO = :DANJUHAO ORDER BY  XINXUHAO ASC ";

QString memberName(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, GridMemberNameRole).toString().trimmed();
}

QString headerText(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
}

// Giving the list to the item's constructor appends it at once and makes the list its owner, so
// the order of calls is the order of entries and callers may ignore the returned pointer.
QListWidgetItem *newEntry(QListWidget *list, const QAbstractItemModel *model, int column, bool ticked)
{
    auto *item = new QListWidgetItem(headerText(model, column), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    item->setData(TFrame_ShuJuDaoChu::TagRole, column);
    item->setData(TFrame_ShuJuDaoChu::TagStringRole, memberName(model, column));
    return item;
}

} // namespace

TFrame_ShuJuDaoChu::TFrame_ShuJuDaoChu(QWidget *parent) : QWidget(parent)
{
    buildUi();
}

TFrame_ShuJuDaoChu::~TFrame_ShuJuDaoChu() = default;

void TFrame_ShuJuDaoChu::buildUi()
{
    Label_Title = new QLabel(QStringLiteral("勾选需导出的栏目和设置顺序:"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumSize(220, 300);
    // Builds one button wired to a member function. Auto-default is switched off because inside a
    // dialog a focused push button would otherwise take over the Enter key from the export button,
    // which is made the default below.
    auto button = [this](const QString &text, const QString &hint, void (TFrame_ShuJuDaoChu::*click)()) {
        auto *b = new QPushButton(text, this);
        if (!hint.isEmpty())
            b->setToolTip(hint);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    Button_DaoChu = button(QStringLiteral("导出"), QString(), &TFrame_ShuJuDaoChu::Button_DaoChuClick);
    Button_Up = button(QStringLiteral("^"), QStringLiteral("向前调整选择列大导出先后顺序"), &TFrame_ShuJuDaoChu::Button_UpClick);
    Button_Down = button(QStringLiteral("v"), QStringLiteral("向后调整选择列大导出先后顺序"), &TFrame_ShuJuDaoChu::Button_DownClick);
    Button_ChongZhi = button(QStringLiteral("重置"), QString(), &TFrame_ShuJuDaoChu::ShuaXinLanMu);
    Button_TaoGeShi = button(QStringLiteral("套格式"), QStringLiteral("套用当前表格已保存的导出格式"),
                             &TFrame_ShuJuDaoChu::Button_TaoGeShiClick);
    Button_CunGeShi = button(QStringLiteral("存格式"), QStringLiteral("保存当前表格的导出格式设置"),
                             &TFrame_ShuJuDaoChu::Button_CunGeShiClick);
    Button_ShanGeShi = button(QStringLiteral("删格式"), QStringLiteral("删除当前表格的导出格式设置"),
                              &TFrame_ShuJuDaoChu::Button_ShanGeShiClick);
    Button_DaoChu->setDefault(true);
    PopupMenu1 = new QMenu(this);

    auto *side = new QVBoxLayout;
    side->addWidget(Button_DaoChu);
    side->addSpacing(8);
    side->addWidget(Button_Up);
    side->addWidget(Button_Down);
    side->addWidget(Button_ChongZhi);
    side->addSpacing(8);
    side->addWidget(Button_TaoGeShi);
    side->addWidget(Button_CunGeShi);
    side->addWidget(Button_ShanGeShi);
    side->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(ListBox1, 1);
    body->addLayout(side);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addWidget(Label_Title);
    root->addLayout(body, 1);
}

// A popup reopened for the same grid only refreshes the operator, so ticks and order survive
// between openings. A null grid never counts as the same one: it falls through to the rebuild,
// which leaves the list empty.
void TFrame_ShuJuDaoChu::AttachToTLinkGridToDataSource(const TmyUserSecurityData *usd, QTableView *linker)
{
    if (linker && linker == m_Linker) {
        m_pUSD = usd;
        return;
    }
    m_pUSD = usd;
    m_Linker = linker;
    ShuaXinLanMu();
}

// Drops any ticks, order or applied layout and starts again with every offered column ticked.
// Without a grid or model it stops after clearing.
void TFrame_ShuJuDaoChu::ShuaXinLanMu()
{
    ListBox1->clear();
    if (!m_Linker || !m_Linker->model())
        return;
    const QAbstractItemModel *model = m_Linker->model();
    const QHeaderView *header = m_Linker->horizontalHeader();
    // In the order the grid shows its columns, so an untouched list exports what is seen.
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // Translates the place on screen into the model column. If the operator has dragged model
        // column 4 to the front, visual 0 gives 4, so the first entry carries 4 in TagRole and the
        // export still reads the right data.
        const int column = header->logicalIndex(visual);
        if (column < 0 || m_Linker->isColumnHidden(column) || memberName(model, column).isEmpty())
            continue;
        newEntry(ListBox1, model, column, true);
    }
    fadeIn();
}

void TFrame_ShuJuDaoChu::fadeIn()
{
    // The effect goes again once the list is fully shown: it would slow down scrolling.
    auto *effect = new QGraphicsOpacityEffect(ListBox1);
    effect->setOpacity(0.3);
    // The list takes ownership of the effect and deletes the one it had. The animation is a child
    // of its effect, so a second rebuild within the 500 ms also ends the earlier fade.
    ListBox1->setGraphicsEffect(effect);
    auto *anim = new QPropertyAnimation(effect, "opacity", effect);
    anim->setDuration(500);
    anim->setStartValue(0.3);
    anim->setEndValue(1.0);
    anim->setEasingCurve(TzqkFunPack::EasingCurve(TAnimationType::InOut, TInterpolationType::Back));
    QPointer<QListWidget> list = ListBox1;
    // The comparison makes sure that only this run's own effect is removed, not one installed
    // later. Passing null deletes the effect.
    connect(anim, &QPropertyAnimation::finished, this, [list, effect] {
        if (list && list->graphicsEffect() == effect)
            list->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// Moves the selected entry by one place, -1 up or 1 down, and keeps it selected so that repeated
// presses carry it further. At either end nothing moves.
void TFrame_ShuJuDaoChu::moveSelected(int step)
{
    if (ListBox1->count() == 0)
        return;
    // With nothing selected the first entry is taken. Down then moves it from row 0 to row 1; up
    // works out row -1 and stops, leaving the entry selected.
    if (!ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        ListBox1->setCurrentRow(0);
    const int from = ListBox1->currentRow();
    const int to = from + step;
    if (to < 0 || to >= ListBox1->count())
        return;
    // takeItem hands the entry over to this code until insertItem gives it back to the list. The
    // same object is reused, so its tick and both data roles travel with it.
    QListWidgetItem *item = ListBox1->takeItem(from);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentRow(to);
    ListBox1->scrollToItem(item);
}

void TFrame_ShuJuDaoChu::Button_UpClick()
{
    moveSelected(-1);
}

void TFrame_ShuJuDaoChu::Button_DownClick()
{
    moveSelected(1);
}

// Walks the list rather than the grid, so the result follows the operator's order. Entries for
// columns 3 (ticked), 0 (not ticked) and 2 (ticked) give 3, 2.
QList<int> TFrame_ShuJuDaoChu::XuanZeLie() const
{
    QList<int> columns;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->checkState() == Qt::Checked)
            columns << ListBox1->item(i)->data(TagRole).toInt();
    return columns;
}

bool TFrame_ShuJuDaoChu::closePopup()
{
    // A popup would take the first click meant for the dialog that follows and close then.
    QWidget *popup = window();
    // The frame may also be placed directly in an ordinary window or be a window itself; neither
    // may be hidden here, so only a visible popup around it counts.
    if (popup == this || popup->windowType() != Qt::Popup || !popup->isVisible())
        return false;
    popup->hide();
    return true;
}

// Checks run in order: attachment, right, choice of columns. The popup is hidden before the first
// message can appear and, unlike after saving a layout, is not shown again.
void TFrame_ShuJuDaoChu::Button_DaoChuClick()
{
    if (!m_pUSD || !m_Linker || !m_Linker->model())
        return;
    closePopup();
    if (!m_pUSD->HasRight(Right::ExcelExport)) {
        TzqkFunPack::MessageBox_Error(m_pUSD->NoPermitWarning(Right::ExcelExport));
        return;
    }
    const QList<int> columns = XuanZeLie();
    if (columns.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("你至少需要选择一个列才能导出数据!"));
        return;
    }
    QString fileName;
    if (!TzqkFunPack::ExportGridToExcel(m_Linker->model(), columns, fileName))
        return; // cancelled, no rows, or the export has told its error
    const QFileInfo info(fileName);
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls a file name containing "%2" would itself be replaced by the folder.
    TzqkFunPack::MessageBox_Information(
        QStringLiteral("导出电子表成功!\r\n\r\n导出文件名是:%1\r\n\r\n保存于文件夹:%2")
            .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
}

// The search begins at the parent, so the grid's own class is never returned. A widget without a
// parent is a window, so the climb ends there at the latest; the result is empty only for a null
// grid or one that has no parent.
QString TFrame_ShuJuDaoChu::RongQiLeiXingMing(const QWidget *grid)
{
    for (const QWidget *w = grid ? grid->parentWidget() : nullptr; w; w = w->parentWidget()) {
        const QString name = QString::fromLatin1(w->metaObject()->className()).trimmed();
        if (w->isWindow() || name.startsWith(QLatin1String("TFrame_")))
            return name;
    }
    return QString();
}

// A non-empty result tells callers that both m_pUSD and m_Linker are set. Saving and the layout
// menu rely on that when they use the pointers without testing them again.
QString TFrame_ShuJuDaoChu::layoutContainer() const
{
    if (!m_pUSD || !m_Linker)
        return QString();
    return RongQiLeiXingMing(m_Linker);
}

void TFrame_ShuJuDaoChu::Button_CunGeShiClick()
{
    const QString container = layoutContainer();
    const QString grid = m_Linker ? m_Linker->objectName().trimmed() : QString();
    if (container.isEmpty() || grid.isEmpty())
        return;
    // Remembers the popup only if it was really hidden here, so it comes back after a save, a
    // cancelled input or an empty name, and a frame outside a popup is left alone.
    QWidget *popup = closePopup() ? window() : nullptr;
    TzqkParam answer;
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("输入存盘的导出格式名称"), answer)
        == TzqkFunPack::mrOk) {
        const QString name = answer.val1.asString().trimmed();
        if (name.isEmpty())
            TzqkFunPack::MessageBox_Error(QStringLiteral("输入错误,必须输入名称,才能保存导出格式"));
        else
            saveLayout(name, container, grid);
    }
    if (popup)
        popup->show(); // the operator goes on with the list
}

void TFrame_ShuJuDaoChu::saveLayout(const QString &name, const QString &container, const QString &grid)
{
    _BiaoGeDaoChuGeShiList list;
    // Unticked entries are saved too, each with its model column, its row in the list and its
    // tick, so applying the layout can restore the whole list and not just the exported part.
    for (int i = 0; i < ListBox1->count(); ++i) {
        const QListWidgetItem *item = ListBox1->item(i);
        list << _BiaoGeDaoChuGeShiRec{item->data(TagRole).toInt(), i, item->checkState() == Qt::Checked};
    }
    // The layout is the operator's own; a failed save keeps the earlier one of that name.
    MyDataModule()->BiaoGeDaoChuGeShi_BaoCun(*m_pUSD, name, container, grid, list);
}

bool TFrame_ShuJuDaoChu::showLayoutMenu(const QString &title, QPushButton *at,
                                        void (TFrame_ShuJuDaoChu::*pick)(qint64))
{
    const QString container = layoutContainer();
    if (container.isEmpty())
        return false;
    const fb::DataSet layouts = MyDataModule()->Query(QString::fromLatin1(kLayoutsSql),
                                                      {{"RONGQILEIXINGMING", container},
                                                       {"BIAOGEMINGCHENG", m_Linker->objectName().trimmed()},
                                                       {"USERSN", m_pUSD->UserSN}});
    if (layouts.isEmpty())
        return false;
    // Clearing deletes the menu's own actions from the previous opening and their connections with
    // them. Applying and deleting share this menu, so an old pick handler must not remain.
    PopupMenu1->clear();
    PopupMenu1->addAction(title)->setEnabled(false);
    PopupMenu1->addSeparator();
    for (int r = 0; r < layouts.rowCount(); ++r) {
        const qint64 danjuhao = layouts.value(r, "DANJUHAO").toLongLong();
        QAction *a = PopupMenu1->addAction(layouts.value(r, "GESHIMINGCHENG").toString().trimmed());
        a->setData(danjuhao);
        // The layout number is captured by value because the query result is gone by the time the
        // operator picks. Numbers of zero or below are ignored.
        connect(a, &QAction::triggered, this, [this, pick, danjuhao] {
            if (danjuhao > 0)
                (this->*pick)(danjuhao);
        });
    }
    // popup() returns without waiting for a choice, so the pick runs later from the event loop.
    // That is why TaoYongGeShi and ShanChuGeShi test the grid or operator again.
    PopupMenu1->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(at));
    return true;
}

void TFrame_ShuJuDaoChu::Button_TaoGeShiClick()
{
    showLayoutMenu(QStringLiteral("套用以下表格导出格式"), Button_TaoGeShi, &TFrame_ShuJuDaoChu::TaoYongGeShi);
}

void TFrame_ShuJuDaoChu::Button_ShanGeShiClick()
{
    showLayoutMenu(QStringLiteral("删除以下表格导出格式"), Button_ShanGeShi, &TFrame_ShuJuDaoChu::ShanChuGeShi);
}

// Replaces the list with the layout's entries. The old list is cleared only after rows have been
// found, so a layout that returns none leaves the operator's current choice as it was.
void TFrame_ShuJuDaoChu::TaoYongGeShi(qint64 danjuhao)
{
    if (!m_Linker || !m_Linker->model())
        return;
    const fb::DataSet rows = MyDataModule()->Query(QString::fromLatin1(kLayoutRowsSql), {{"DANJUHAO", danjuhao}});
    if (rows.isEmpty())
        return;
    const QAbstractItemModel *model = m_Linker->model();
    ListBox1->clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant position = rows.value(r, "YUANXUHAO");
        // An invalid value would turn into 0 through toInt and add the first column by mistake, so
        // it is mapped to -1 and skipped below. With 6 model columns, positions 0 to 5 are
        // accepted.
        const int column = position.isValid() ? position.toInt() : -1;
        if (column < 0 || column >= model->columnCount())
            continue; // the grid has lost that column since the layout was saved
        newEntry(ListBox1, model, column, rows.value(r, "SHIFOUXUANZE").toBool());
    }
}

void TFrame_ShuJuDaoChu::ShanChuGeShi(qint64 danjuhao)
{
    if (m_pUSD)
        MyDataModule()->BiaoGeDaoChuGeShi_ShanChu(*m_pUSD, danjuhao);
}

// ---------------------------------------------------------------- offering it in a window

TFrame_ShuJuDaoChu *ShowShuJuDaoChuPopup(QWidget *button, const TmyUserSecurityData *usd, QTableView *grid)
{
    QWidget *window = button->window();
    // Looks only among the window's direct children, so each window has its own popup. All export
    // buttons of that window share it, and opening it for another grid rebuilds the list.
    auto *popup = window->findChild<QWidget *>(QStringLiteral("Popup_DaoChuShuJu"), Qt::FindDirectChildrenOnly);
    TFrame_ShuJuDaoChu *frame = nullptr;
    if (popup) {
        frame = popup->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
    } else {
        auto *box = new QFrame(window, Qt::Popup);
        box->setFrameStyle(QFrame::Box | QFrame::Plain); // stands out from the window below it
        box->setLineWidth(1);
        popup = box;
        popup->setObjectName(QStringLiteral("Popup_DaoChuShuJu"));
        frame = new TFrame_ShuJuDaoChu(popup);
        frame->setObjectName(QStringLiteral("Frame_ShuJuDaoChu1"));
        auto *lay = new QVBoxLayout(popup);
        lay->setContentsMargins(1, 1, 1, 1);
        lay->addWidget(frame);
        // Takes the larger of the layout's wish and 360 by 420 in each direction. The size is
        // fixed before the popup is first shown because the placement below calculates with it.
        popup->resize(popup->sizeHint().expandedTo(QSize(360, 420)));
    }
    frame->AttachToTLinkGridToDataSource(usd, grid);
    // Below the button, kept on its screen.
    QPoint at = TzqkFunPack::GetControlPopupMenu_PopupPointF(button);
    if (const QScreen *screen = button->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a popup 360 wide wanted at 1800 moves left to 1559. The
        // inner qMax keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popup->width())));
        // A popup that would pass the bottom edge opens above the button instead. With the bottom
        // at 1079, a top of 800 and a height of 420 reach 1220; a button whose top is at 770 then
        // gives 350.
        if (at.y() + popup->height() > area.bottom())
            at.setY(qMax(area.top(), button->mapToGlobal(QPoint(0, 0)).y() - popup->height()));
    }
    popup->move(at);
    popup->show();
    return frame;
}

QPushButton *CreateDaoChuExcelButton(QWidget *parent, const TmyUserSecurityData *usd, QTableView *grid)
{
    auto *b = new QPushButton(QStringLiteral("导出Excel表"), parent);
    b->setObjectName(QStringLiteral("CornerButton_ExportToXls"));
    b->setToolTip(QStringLiteral("将表格当前内容导出为电子表格文件以备使用"));
    b->setAutoDefault(false);
    // The guarded pointer makes a click do nothing once the grid is destroyed. The operator is
    // held as a plain pointer, so that object must outlive the button.
    QPointer<QTableView> target = grid;
    QObject::connect(b, &QPushButton::clicked, b, [b, usd, target] {
        if (target)
            ShowShuJuDaoChuPopup(b, usd, target);
    });
    return b;
}
