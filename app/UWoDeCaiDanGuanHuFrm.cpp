/*
 * Lets an operator build a personal function menu from a left list of available actions and a
 * right list of chosen actions, shortcuts and separators. TWoDeCaiDanLieBiao holds both lists and
 * their rules without touching a widget, and gets order numbers from the function handed to it.
 * The window loads the stored rows into it, passes edits on to it, and refills both list boxes
 * using the index an edit returned, so a row in a box equals an index in its list. Edits stay in
 * memory until saving turns the right list into records, writes them and counts the stored rows.
 */
#include "UWoDeCaiDanGuanHuFrm.h"

#include "UMainFrm.h"
#include "UMainFrm_ActionTable.h"
#include "core/UzqkFunPack.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------- entries

TCaiDanXiang TCaiDanXiang::Action(const QString &name, const QString &category, const QString &caption, qint64 order)
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the category
    // is not taken for another placeholder.
    return {QStringLiteral("<%1> %2").arg(category, caption), name, order, false};
}

// The full path is the key and the file name only serves the label: "C:/a/b.txt" shows as
// "<快捷>b.txt  [ C:/a/b.txt ]".
TCaiDanXiang TCaiDanXiang::Shortcut(const QString &path, qint64 order)
{
    return {QStringLiteral("<快捷>") + QFileInfo(path).fileName() + QStringLiteral("  [ ") + path + QStringLiteral(" ]"),
            path, order, true};
}

TCaiDanXiang TCaiDanXiang::Separator(qint64 order)
{
    // All separators share the key "-", so only their order number tells one from another.
    return {QStringLiteral("-"), QStringLiteral("-"), order, false};
}

// ---------------------------------------------------------------- TWoDeCaiDanLieBiao

void TWoDeCaiDanLieBiao::Load(const QVector<KeYongGongNeng> &actions, const QVector<CunChuHang> &rows)
{
    // Both lists are emptied first, so a load replaces earlier content instead of adding to it.
    m_left.clear();
    m_right.clear();
    QHash<QString, qint64> chosen;
    for (const CunChuHang &r : rows)
        if (!r.separator && !r.shortcut)
            chosen.insert(r.name, r.order);
    // hidden or disabled actions are offered in neither list
    for (const KeYongGongNeng &a : actions) {
        if (!a.available)
            continue;
        // A stored name puts the action on the right with its saved order. If a name is stored
        // twice, the later row's order wins, because insert() overwrites, and the action still
        // appears once.
        auto it = chosen.constFind(a.name);
        if (it != chosen.cend())
            m_right << TCaiDanXiang::Action(a.name, a.category, a.caption, *it);
        else
            m_left << TCaiDanXiang::Action(a.name, a.category, a.caption, 0);
    }
    // A row flagged as both shortcut and separator counts as a shortcut; the loop for separators
    // excludes it, so no row is added twice.
    for (const CunChuHang &r : rows)
        if (r.shortcut)
            m_right << TCaiDanXiang::Shortcut(r.name.trimmed(), r.order);
    for (const CunChuHang &r : rows)
        if (r.separator && !r.shortcut)
            m_right << TCaiDanXiang::Separator(r.order);
    sortRight();
    sortLeft();
}

// The order number alone decides the position on the right. The sort is stable, so entries with
// equal numbers keep the sequence in which they were appended.
void TWoDeCaiDanLieBiao::sortRight()
{
    std::stable_sort(m_right.begin(), m_right.end(),
                     [](const TCaiDanXiang &a, const TCaiDanXiang &b) { return a.order < b.order; });
}

void TWoDeCaiDanLieBiao::sortLeft()
{
    std::stable_sort(m_left.begin(), m_left.end(),
                     [](const TCaiDanXiang &a, const TCaiDanXiang &b) { return a.text < b.text; });
}

// Finds an entry again after sorting has moved it. The key alone would not do, since separators
// share one and the same file may be added twice; the order number separates them.
int TWoDeCaiDanLieBiao::indexOf(const QVector<TCaiDanXiang> &list, const TCaiDanXiang &e) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].key == e.key && list[i].order == e.order && list[i].shortcut == e.shortcut)
            return i;
    return -1;
}

// Returns the entry's new index on the right, or -1 for an index outside the left list, in which
// case nothing has changed.
int TWoDeCaiDanLieBiao::MoveToRight(int leftIndex)
{
    if (leftIndex < 0 || leftIndex >= m_left.size())
        return -1;
    TCaiDanXiang e = m_left.takeAt(leftIndex);
    // The old order of a left entry is 0, which would sort it by a meaningless position; a fresh
    // number decides its place.
    e.order = m_nextOrder();
    m_right << e;
    sortRight();
    return indexOf(m_right, e);
}

// A result of -1 has two meanings: the index was invalid, or the entry was a shortcut or separator
// and is now gone. Callers that must tell them apart have to check the index beforehand.
int TWoDeCaiDanLieBiao::MoveToLeft(int rightIndex)
{
    if (rightIndex < 0 || rightIndex >= m_right.size())
        return -1;
    TCaiDanXiang e = m_right.takeAt(rightIndex);
    // shortcuts and separators are simply dropped
    if (e.shortcut || e.isSeparator())
        return -1;
    e.order = 0;
    m_left << e;
    sortLeft();
    return indexOf(m_left, e);
}

int TWoDeCaiDanLieBiao::AddSeparator()
{
    const TCaiDanXiang e = TCaiDanXiang::Separator(m_nextOrder());
    m_right << e;
    sortRight();
    return indexOf(m_right, e);
}

int TWoDeCaiDanLieBiao::AddShortcut(const QString &path)
{
    if (path.trimmed().isEmpty())
        return -1;
    const TCaiDanXiang e = TCaiDanXiang::Shortcut(path.trimmed(), m_nextOrder());
    m_right << e;
    sortRight();
    return indexOf(m_right, e);
}

// Moves an entry by exchanging order numbers with its neighbour and sorting again. With orders 10,
// 20, 30, selected 1 and step -1, the numbers become 20, 10, 30, and the selected entry, now 10,
// ends at index 0.
int TWoDeCaiDanLieBiao::swapWith(int selected, int step)
{
    if (m_right.isEmpty())
        return -1;
    // Without a valid selection the first entry is taken: moving up then just returns 0, while
    // moving down shifts that entry to index 1.
    if (selected < 0 || selected >= m_right.size())
        selected = 0;
    const int other = selected + step;
    if (other < 0 || other >= m_right.size())
        return selected;
    std::swap(m_right[selected].order, m_right[other].order);
    const TCaiDanXiang e = m_right[selected];
    sortRight();
    return indexOf(m_right, e);
}

int TWoDeCaiDanLieBiao::MoveUp(int selected)
{
    return swapWith(selected, -1);
}

int TWoDeCaiDanLieBiao::MoveDown(int selected)
{
    return swapWith(selected, 1);
}

// Makes one record per right entry, in displayed order, and draws a separate row number for each.
// The stored position comes from the entry's order, not from its index.
QList<_WoDeCaiDanRec> TWoDeCaiDanLieBiao::Records(qint64 usersn, const std::function<qint64()> &nextRowNumber) const
{
    QList<_WoDeCaiDanRec> list;
    for (const TCaiDanXiang &e : m_right) {
        _WoDeCaiDanRec r;
        r.MINGXIJILUSN = nextRowNumber();
        r.EXE_ACTIONNAME = e.key;
        r.USERSN = usersn;
        r.SHUNXUHAO = static_cast<int>(e.order);
        r.SHIFOUKUAIJIEFANGSHI = e.shortcut;
        r.SHIFOUFENGEFUHAO = e.isSeparator();
        list << r;
    }
    return list;
}

// ---------------------------------------------------------------- the window

namespace {

// Supplies both the order numbers of newly added entries and the row numbers of saved records,
// from one database sequence.
qint64 nextKb02()
{
    return MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
}

// Searches depth first through nested submenus. For an Action entry, text holds the action name,
// which is why it is compared with name.
bool findCategory(const QVector<MenuEntry> &entries, const QString &name)
{
    for (const MenuEntry &m : entries) {
        if (m.kind == MenuEntry::Action && name == QLatin1String(m.text))
            return true;
        if (m.kind == MenuEntry::SubMenu && findCategory(m.children, name))
            return true;
    }
    return false;
}

} // namespace

// Returns the caption of the top-level menu, however deep the action lies below it, or an empty
// string when no top-level submenu contains it.
QString TWoDeCaiDanGuanHuFrm::ActionCategory(const QString &actionName)
{
    for (const MenuEntry &top : MainMenuBar())
        if (top.kind == MenuEntry::SubMenu && findCategory(top.children, actionName))
            return QString::fromUtf8(top.text);
    return QString();
}

// Falls back to the global main window when the argument is not one, and returns an empty list if
// that is missing too. The result follows the action table, leaving out names for which the window
// has no action.
QList<QAction *> TWoDeCaiDanGuanHuFrm::MainWindowActions(QWidget *mainWindow)
{
    TMainFrm *frm = qobject_cast<TMainFrm *>(mainWindow);
    if (!frm)
        frm = MainFrm();
    QList<QAction *> actions;
    if (!frm)
        return actions;
    for (const TActionDef &def : MainActionTable())
        if (QAction *a = frm->Action(QString::fromLatin1(def.name)))
            actions << a;
    return actions;
}

TWoDeCaiDanGuanHuFrm::TWoDeCaiDanGuanHuFrm(QWidget *AOwner, TmyUserSecurityData &usd,
                                           const QList<QAction *> &actionlist)
    : GLO_ChuangKou_DuoKaiChuangKou(AOwner), m_lists(nextKb02), m_usd(usd)
{
    setWindowTitle(QStringLiteral("我的功能菜单自定义管护"));
    buildUi();

    QStringList names;
    QVector<TWoDeCaiDanLieBiao::KeYongGongNeng> actions;
    for (QAction *a : actionlist) {
        if (!a)
            continue;
        // Hidden and disabled actions are included in names too; their state only goes into the
        // availability flag used by Load.
        names << a->objectName();
        actions.append({a->objectName(), a->text(), ActionCategory(a->objectName()), a->isVisible() && a->isEnabled()});
    }
    // Must run before the query, so that the rows read below are those left after this call.
    MyDataModule()->WoDeCaiDan_ShanChuWuXiaoXiangMu(m_usd, names);
    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT EXE_ACTIONNAME, SHUNXUHAO, SHIFOUFENGEFUHAO, SHIFOUKUAIJIEFANGSHI FROM G_GERENDINGZHI_A6 "
                       "WHERE KAIFABAO = 1 AND USERSN = :USERSN ORDER BY SHUNXUHAO"),
        {{"USERSN", m_usd.UserSN}});
    QVector<TWoDeCaiDanLieBiao::CunChuHang> rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        rows.append({ds.value(r, "EXE_ACTIONNAME").toString(), ds.value(r, "SHUNXUHAO").toLongLong(),
                     ds.value(r, "SHIFOUFENGEFUHAO").toBool(), ds.value(r, "SHIFOUKUAIJIEFANGSHI").toBool()});
    m_lists.Load(actions, rows);
    showLists(-1, -1);
}

TWoDeCaiDanGuanHuFrm::~TWoDeCaiDanGuanHuFrm() = default;

void TWoDeCaiDanGuanHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("可用的系统菜单功能:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已选择进入我的功能菜单:"), this), 0, 2);
    ListBox_Left = new QListWidget(this);
    ListBox_Right = new QListWidget(this);
    ListBox_Left->setObjectName(QStringLiteral("ListBox_Left"));
    ListBox_Right->setObjectName(QStringLiteral("ListBox_Right"));
    grid->addWidget(ListBox_Left, 1, 0);
    grid->addWidget(ListBox_Right, 1, 2);
    auto *middle = new QVBoxLayout;
    Button_Z = new QPushButton(QStringLiteral("-->"), this);
    CornerButton2 = new QPushButton(QStringLiteral("<--"), this);
    CornerButton3 = new QPushButton(QStringLiteral("添加分隔符"), this);
    CornerButton1 = new QPushButton(QStringLiteral("添加快捷方式"), this);
    CornerButton_XiangQian = new QPushButton(QStringLiteral("^"), this);
    CornerButton_XiangHou = new QPushButton(QStringLiteral("v"), this);
    middle->addStretch();
    for (QPushButton *b : {Button_Z, CornerButton2, CornerButton3, CornerButton1, CornerButton_XiangQian,
                           CornerButton_XiangHou})
        middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    root->addLayout(grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button_Exit = new QPushButton(QStringLiteral("取消"), this);
    bottom->addWidget(Button1);
    bottom->addWidget(Button_Exit);
    root->addLayout(bottom);
    resize(760, 560);

    connect(Button_Z, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::ZClick);
    // The slot takes no arguments, so the clicked item is dropped and ZClick reads the current
    // selection instead.
    connect(ListBox_Left, &QListWidget::itemDoubleClicked, this, &TWoDeCaiDanGuanHuFrm::ZClick);
    connect(CornerButton2, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::CornerButton2Click);
    connect(CornerButton3, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::CornerButton3Click);
    connect(CornerButton1, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::CornerButton1Click);
    connect(CornerButton_XiangQian, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::CornerButton_XiangQianClick);
    connect(CornerButton_XiangHou, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::CornerButton_XiangHouClick);
    connect(Button1, &QPushButton::clicked, this, &TWoDeCaiDanGuanHuFrm::Button1Click);
    // Closing is enough to cancel, because the edits exist only in m_lists.
    connect(Button_Exit, &QPushButton::clicked, this, &QWidget::close);
}

// Refilling clears the selection, so callers pass the rows to select afterwards; -1 or a row past
// the end selects nothing.
void TWoDeCaiDanGuanHuFrm::showLists(int leftSelected, int rightSelected)
{
    auto fill = [](QListWidget *w, const QVector<TCaiDanXiang> &entries, int selected) {
        w->clear();
        for (const TCaiDanXiang &e : entries)
            w->addItem(e.text);
        if (selected >= 0 && selected < w->count()) {
            w->setCurrentRow(selected);
            w->scrollToItem(w->item(selected));
        }
    };
    fill(ListBox_Left, m_lists.Left(), leftSelected);
    fill(ListBox_Right, m_lists.Right(), rightSelected);
}

// An item can be current without being selected, so both are checked before its row counts.
int TWoDeCaiDanGuanHuFrm::selectedRow(QListWidget *list) const
{
    QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

void TWoDeCaiDanGuanHuFrm::ZClick()
{
    const int left = selectedRow(ListBox_Left);
    const int right = m_lists.MoveToRight(left);
    if (right >= 0)
        showLists(qMin(left, int(m_lists.Left().size()) - 1), right);
}

void TWoDeCaiDanGuanHuFrm::CornerButton2Click()
{
    const int right = selectedRow(ListBox_Right);
    // Checked here because MoveToLeft also returns -1 after dropping a shortcut or separator, and
    // the lists must be redrawn in that case.
    if (right < 0)
        return;
    const int left = m_lists.MoveToLeft(right);
    showLists(left, qMin(right, int(m_lists.Right().size()) - 1));
}

void TWoDeCaiDanGuanHuFrm::CornerButton3Click()
{
    // The order in which the two arguments are evaluated does not matter: one reads the list box,
    // the other changes only m_lists.
    showLists(selectedRow(ListBox_Left), m_lists.AddSeparator());
}

void TWoDeCaiDanGuanHuFrm::CornerButton1Click()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择要建立快捷方式的文档或程序"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("*.*"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        AddShortcutFile(path);
}

void TWoDeCaiDanGuanHuFrm::AddShortcutFile(const QString &path)
{
    const int right = m_lists.AddShortcut(path);
    if (right >= 0)
        showLists(selectedRow(ListBox_Left), right);
}

void TWoDeCaiDanGuanHuFrm::CornerButton_XiangQianClick()
{
    showLists(selectedRow(ListBox_Left), m_lists.MoveUp(selectedRow(ListBox_Right)));
}

void TWoDeCaiDanGuanHuFrm::CornerButton_XiangHouClick()
{
    showLists(selectedRow(ListBox_Left), m_lists.MoveDown(selectedRow(ListBox_Right)));
}

void TWoDeCaiDanGuanHuFrm::Button1Click()
{
    QList<_WoDeCaiDanRec> records;
    try {
        // always the signed-in operator's own menu
        records = m_lists.Records(m_usd.UserSN, nextKb02);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("保存我的功能菜单失败: %1").arg(TMyDataModule::UserErrorText(e)));
        return;
    }
    MyDataModule()->WoDeCaiDan_ChongXinBaoCun(m_usd, records);
    // the write reports no failure of its own; a menu that did not arrive must not be
    // closed away as if it had
    const int stored = MyDataModule()
                           ->DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 "
                                                                       "WHERE KAIFABAO = 1 AND USERSN = :USERSN"),
                                                        QStringLiteral("INTEGER"), {{"USERSN", m_usd.UserSN}})
                           .asInteger();
    // The count uses the same filter as loading. An empty menu passes as well, with 0 records and
    // 0 rows; on a mismatch the window stays open so that saving can be repeated.
    if (stored != records.size()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("保存我的功能菜单失败,请重试。"));
        return;
    }
    close();
}
