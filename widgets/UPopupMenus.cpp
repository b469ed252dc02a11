// The quick-pick popup menus: texts grouped in up to three category levels under a decorated
// header, built from any rows the caller read. No database work happens here.
#include "UPopupMenus.h"

#include "data/UMainDataModule.h"
#include "widgets/UPopupMenuHeader.h"

#include <QActionEvent>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// Callers rebuild a menu by clearing it, which frees the menu's own actions but not the
// submenus (a submenu's action belongs to the submenu): free a submenu once its action leaves
// the menu it was made for.
class TSubmenuReaper : public QObject {
public:
    explicit TSubmenuReaper(QMenu *menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_menu && e->type() == QEvent::ActionRemoved) {
            QMenu *sub = static_cast<QActionEvent *>(e)->action()->menu<QMenu *>();
            if (sub && sub->parent() == m_menu)
                sub->deleteLater();
        }
        return false;
    }

private:
    QMenu *m_menu;
};

QMenu *addSubmenu(QMenu *parent, const QString &text)
{
    static const char *const reaped = "clinicSubmenusReaped";
    if (!parent->property(reaped).toBool()) {
        new TSubmenuReaper(parent);
        parent->setProperty(reaped, true);
    }
    return parent->addMenu(text);
}

// Trimmed text of a field, "" for a field the rows do not have (that level is absent).
QString levelText(const fb::DataSet &ds, int row, int col)
{
    return col < 0 ? QString() : ds.value(row, col).toString().trimmed();
}
} // namespace

void CreatePopupMenuByABCOrder(QMenu *popmenu, QMenu *rootmenuitem, const fb::DataSet *ds,
                               const TPopupItemEvent &menuitemevent, const TPopupConfigEvent &configbuttonevent,
                               const QString &titlemenuitemcaption, const QString &configbuttontagstring,
                               const QString &configbuttoncaption, const QString &fname_pk, const QString &fname_a,
                               const QString &fname_b, const QString &fname_c, const QString &fname_item,
                               int configbuttontag, bool use3dhead)
{
    if (!popmenu || !ds)
        return;
    const int colItem = ds->fieldIndex(fname_item);
    if (fname_item.isEmpty() || colItem < 0)
        return;
    const auto column = [ds](const QString &name) { return name.isEmpty() ? -1 : ds->fieldIndex(name); };
    const int colPk = column(fname_pk);
    const int colA = column(fname_a);
    const int colB = column(fname_b);
    const int colC = column(fname_c);
    QMenu *container = rootmenuitem ? rootmenuitem : popmenu;

    auto *header = new TPopupMenuHeader(
        titlemenuitemcaption.isEmpty() ? QStringLiteral("快捷选择") : titlemenuitemcaption, use3dhead);
    if (configbuttonevent)
        header->AddConfigButton(configbuttoncaption, configbuttontagstring, configbuttontag, configbuttonevent);
    auto *headerItem = new QWidgetAction(container);
    headerItem->setDefaultWidget(header);
    container->addAction(headerItem);

    // a value no category has, so the first row starts every level
    const QString unused = QStringLiteral("_unusednodename");
    QString prevA = unused, prevB = unused, prevC = unused;
    QMenu *nodeA = nullptr, *nodeB = nullptr, *nodeC = nullptr; // null: the container itself
    const auto under = [container](QMenu *node) { return node ? node : container; };
    for (int row = 0; row < ds->rowCount(); ++row) {
        const QString a = levelText(*ds, row, colA);
        const QString b = levelText(*ds, row, colB);
        const QString c = levelText(*ds, row, colC);
        const bool newA = a != prevA;
        if (newA)
            nodeA = a.isEmpty() ? nullptr : addSubmenu(container, a);
        const bool newB = newA || b != prevB;
        if (newB)
            nodeB = b.isEmpty() ? nodeA : addSubmenu(under(nodeA), b);
        const bool newC = newB || c != prevC;
        if (newC)
            nodeC = c.isEmpty() ? nodeB : addSubmenu(under(nodeB), c);

        QMenu *parent = under(nodeC);
        auto *leaf = new QAction(ds->value(row, colItem).toString().trimmed(), parent);
        leaf->setProperty("Tag", colPk < 0 ? qint64(0) : ds->value(row, colPk).toLongLong());
        if (menuitemevent)
            QObject::connect(leaf, &QAction::triggered, leaf, [leaf, menuitemevent] { menuitemevent(leaf); });
        parent->addAction(leaf);
        prevA = a;
        prevB = b;
        prevC = c;
    }
}

void CreateBingLiNeiRongYuShePopupMenu(QMenu *popmenu, QMenu *rootmenuitem, const fb::DataSet *ds,
                                       const TPopupItemEvent &menuitemevent, const QString &kemu,
                                       const QString &biaoti, const TmyUserSecurityData *usd)
{
    if (!popmenu || !ds || kemu.isEmpty())
        return;
    // "改" opens the preset editor of the subject the button carries
    const TPopupConfigEvent edit = [usd](QToolButton *button) {
        TMyDataModule::ShowBingLiNeiRongYuSheFrm(QApplication::activeWindow(), usd, button->property("TagString").toString());
    };
    CreatePopupMenuByABCOrder(popmenu, rootmenuitem, ds, menuitemevent, edit, biaoti, kemu, QStringLiteral("改"),
                              QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"), QStringLiteral("ZHONGLEI"),
                              QStringLiteral("XIAOLEI"), QStringLiteral("NEIRONG"), -1, true);
}
