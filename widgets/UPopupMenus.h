#pragma once
// Quick-pick popup menus, built from rows the caller read (no database work here).

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class TmyUserSecurityData;
namespace fb {
class DataSet;
}

// A leaf is a QAction whose property "Tag" holds its row's key; the handler gets the leaf.
using TPopupItemEvent = std::function<void(QAction *item)>;
// The header's config button, with its properties "TagString" and "Tag".
using TPopupConfigEvent = std::function<void(QToolButton *button)>;
// Adds to `rootmenuitem` (or, when null, to `popmenu`) the decorated header (title
// `titlemenuitemcaption`, "快捷选择" when empty; the config button only when
// `configbuttonevent` is given), then one leaf per row with the trimmed `fname_item`, under up
// to three levels of submenus from `fname_a`, `fname_b`, `fname_c`: a new submenu whenever a
// level's trimmed value changes from the row before, none for an empty value. A level or key
// field the rows lack counts as empty. Nothing at all without `popmenu`, `ds` or the item
// field. Callers sort the rows by the three levels.
void CreatePopupMenuByABCOrder(QMenu *popmenu, QMenu *rootmenuitem, const fb::DataSet *ds,
                               const TPopupItemEvent &menuitemevent, const TPopupConfigEvent &configbuttonevent,
                               const QString &titlemenuitemcaption, const QString &configbuttontagstring,
                               const QString &configbuttoncaption, const QString &fname_pk, const QString &fname_a,
                               const QString &fname_b, const QString &fname_c, const QString &fname_item,
                               int configbuttontag, bool use3dhead);
// The record-content preset menu of subject `kemu` (rows LIUSHUISN, DALEI, ZHONGLEI, XIAOLEI,
// NEIRONG) under the 3D header titled `biaoti`, whose "改" button opens the preset editor of
// the subject for `usd`. Nothing at all when `kemu` is empty.
void CreateBingLiNeiRongYuShePopupMenu(QMenu *popmenu, QMenu *rootmenuitem, const fb::DataSet *ds,
                                       const TPopupItemEvent &menuitemevent, const QString &kemu,
                                       const QString &biaoti, const TmyUserSecurityData *usd);
