#pragma once
// "我的功能菜单自定义管护": the operator puts the main window's actions, separators and
// shortcuts to files into a menu of his own.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/UMainDataModule_Records_WoDeCaiDan.h"

#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class QAction;
class QListWidget;
class QPushButton;
class TmyUserSecurityData;

// One entry of either list.
struct TCaiDanXiang {
    QString text;          // what the list shows
    QString key;           // action name, the shortcut's full path, or "-"
    qint64 order = 0;      // SHUNXUHAO; 0 in the left list
    bool shortcut = false;

    static TCaiDanXiang Action(const QString &name, const QString &category, const QString &caption, qint64 order);
    static TCaiDanXiang Shortcut(const QString &path, qint64 order);
    static TCaiDanXiang Separator(qint64 order);
    bool isSeparator() const { return !shortcut && key == QLatin1String("-"); }
};

// The two lists and their moves, without widgets. New order numbers come from `nextOrder`
// (a database sequence), so an entry added later sorts after the existing ones.
class TWoDeCaiDanLieBiao {
public:
    explicit TWoDeCaiDanLieBiao(std::function<qint64()> nextOrder) : m_nextOrder(std::move(nextOrder)) {}

    struct KeYongGongNeng {
        QString name;
        QString caption;
        QString category;
        bool available = true; // visible and enabled
    };
    struct CunChuHang {
        QString name;
        qint64 order = 0;
        bool separator = false;
        bool shortcut = false;
    };
    // Fills both lists from the actions and the operator's stored rows.
    void Load(const QVector<KeYongGongNeng> &actions, const QVector<CunChuHang> &rows);

    const QVector<TCaiDanXiang> &Left() const { return m_left; }
    const QVector<TCaiDanXiang> &Right() const { return m_right; }

    // Each returns the index of the moved or new entry in its list, -1 when nothing changed.
    int MoveToRight(int leftIndex);
    int MoveToLeft(int rightIndex);
    int AddSeparator();
    int AddShortcut(const QString &path);
    // `selected` -1 means nothing is selected: the first entry is taken.
    int MoveUp(int selected);
    int MoveDown(int selected);

    // The rows to store, in display order, each with a fresh row number.
    QList<_WoDeCaiDanRec> Records(qint64 usersn, const std::function<qint64()> &nextRowNumber) const;

private:
    int swapWith(int selected, int step);
    int indexOf(const QVector<TCaiDanXiang> &list, const TCaiDanXiang &e) const;
    void sortRight();
    void sortLeft();

    std::function<qint64()> m_nextOrder;
    QVector<TCaiDanXiang> m_left;
    QVector<TCaiDanXiang> m_right;
};

class TWoDeCaiDanGuanHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWoDeCaiDanGuanHuFrm(QWidget *AOwner, TmyUserSecurityData &usd, const QList<QAction *> &actionlist);
    ~TWoDeCaiDanGuanHuFrm() override;

    // The menu category of a main-window action: the top-level menu that holds it.
    static QString ActionCategory(const QString &actionName);
    // Every action of the main window, in the order of its action table.
    static QList<QAction *> MainWindowActions(QWidget *mainWindow);

    void ZClick();                        // "-->"
    void CornerButton2Click();            // "<--"
    void CornerButton3Click();            // "添加分隔符"
    void CornerButton1Click();            // "添加快捷方式" (asks for the file)
    void AddShortcutFile(const QString &path);
    void CornerButton_XiangQianClick();   // "^"
    void CornerButton_XiangHouClick();    // "v"
    void Button1Click();                  // "保存"

    TWoDeCaiDanLieBiao m_lists;
    QListWidget *ListBox_Left = nullptr;
    QListWidget *ListBox_Right = nullptr;
    QPushButton *Button_Z = nullptr;
    QPushButton *CornerButton2 = nullptr;
    QPushButton *CornerButton3 = nullptr;
    QPushButton *CornerButton1 = nullptr;
    QPushButton *CornerButton_XiangQian = nullptr;
    QPushButton *CornerButton_XiangHou = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button_Exit = nullptr;

private:
    void buildUi();
    void showLists(int leftSelected, int rightSelected);
    int selectedRow(QListWidget *list) const;

    TmyUserSecurityData &m_usd;
};
