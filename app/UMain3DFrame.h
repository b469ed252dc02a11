#pragma once
// The 3D navigation frame of the main window: a small clinic the operator turns, moves and
// zooms; four of its objects open popup menus of module actions, a wall panel shows what needs
// attention, and a picture cube with the operator's portrait turns every 30 seconds.
//
// The scene is Qt Quick 3D in a QQuickWidget. Where the platform cannot draw it (the
// offscreen and minimal platforms, no OpenGL, a scene that fails to load or to render) the
// frame shows a plain panel with the same texts, counts and menus instead.

#include "UMain3DFrame_View.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QQuickItem;
class QQuickWidget;
class QStackedLayout;
class QTimer;
class QToolButton;
class TMain3DPortraitProvider;
class TMyDataModule;
class TmyUserSecurityData;

class TFrame_Main3D : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_Main3D(QWidget *parent = nullptr);
    ~TFrame_Main3D() override;

    // Fills the frame for the signed-in operator: texts, the stored view, the portrait, the
    // counts (at once when the frame is on screen, else once it has drawn, an error then told
    // in a message box); restarts the picture cube's timer. Database errors reach the caller.
    void AttachToData(TmyUserSecurityData &usd);
    // Stores the view in the local settings.
    void SaveDataToConFig();
    // Recomputes the six counts of the notice panel. Database errors reach the caller.
    void ShuaXinTiShiXinXi();

    // ---- popup menus ----
    // The four menus: PopupMenu_3D_DaoYiTai, PopupMenu_3D_YaoFangShouFei,
    // PopupMenu_3D_XinXiTiShi, PopupMenu_3D_JinRiZuoZhen.
    static const QStringList &PopupMenuNames();
    // The names of the main window's actions each menu holds, in order.
    static QStringList PopupActionNames(const QString &menuName);
    // The menu a scene object opens ("" for none).
    static QString PopupMenuFor(const QString &objectName);
    // Fills one menu with the given actions, a separator between two items; null entries
    // (actions the window does not have) are left out.
    void SetPopupActions(const QString &menuName, const QList<QAction *> &actions);
    // Fills all four menus by looking up the action names (e.g. TMainFrm::Action).
    void AttachActions(const std::function<QAction *(const QString &)> &resolve);
    QMenu *PopupMenu(const QString &menuName) const { return m_menus.value(menuName); }

    // ---- state, for the main window and tests ----
    bool Is3DActive() const { return m_quick != nullptr; }
    QQuickWidget *QuickWidget() const { return m_quick; }
    // The clickable scene object under a point of the frame ("" for none or without 3D).
    QString PickObject(const QPoint &pos) const;
    // Where a clickable scene object shows in the frame; (-1, -1) without 3D.
    QPoint ObjectPosition(const QString &objectName) const;
    TMain3DViewLogic &ViewLogic() { return m_view; }
    QString TiShiText() const { return m_tiShi; }
    QString JiGouMingCheng() const { return m_jiGouMingCheng; }
    QString ZuoZhenYiSheng() const { return m_zuoZhenYiSheng; }
    QString LianXiDianHua() const { return m_lianXiDianHua; }
    QImage PortraitImage() const { return m_portrait; }
    QTimer *Timer1 = nullptr;
    // one recount for a burst of ticket changes, after the operation that made them has ended
    QTimer *m_ticketRecount = nullptr;

    // The six lines of the notice panel, joined by CR LF, from the clinic database.
    static QString TiShiXinXi(TMyDataModule &dm);
    // The phone shown: the operator's own, or else the institution's.
    static QString LianXiDianHuaFor(const TmyUserSecurityData &usd);

    // Can this platform draw the scene? False on offscreen/minimal platforms or without OpenGL.
    static bool PlatformCan3D();
    // Whether the picture cube turns at its timer: only where it is seen, the frame shown and
    // not minimized, and while the program is in use (input within the last few minutes), so
    // that a program left alone all day does not draw turn after turn for nobody.
    static constexpr qint64 CubeAudienceMs = 5 * 60 * 1000;
    static bool CubeMayTurn(bool shown, qint64 msSinceInput);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build3D();
    void build3DWhenShown();
    void fillBoardWhenShown();
    void buildPanel();
    void fallBackToPanel(const QString &why);
    void pushTexts();
    void pushView();
    void pushPortrait();
    void openPopupAt(const QString &objectName, const QPoint &globalPos);
    void refreshOnDoubleClick();
    void recountAfterTicketChange();
    void Timer1Timer();
    QQuickItem *sceneRoot() const;
    QElapsedTimer m_sinceInput; // restarted by every key and click of the program's user

    TmyUserSecurityData *m_pUSD = nullptr;
    TMain3DViewLogic m_view;
    QString m_tiShi;
    QString m_jiGouMingCheng;
    QString m_zuoZhenYiSheng;
    QString m_lianXiDianHua;
    QImage m_portrait;
    int m_portraitSerial = 0;
    bool m_multisample = false;
    bool m_build3DPending = false;
    bool m_boardDue = false; // the counts wait for the frame to draw

    QStackedLayout *m_stack = nullptr;
    QQuickWidget *m_quick = nullptr;
    TMain3DPortraitProvider *m_portraitProvider = nullptr; // owned by the QML engine
    QWidget *m_panel = nullptr;
    QLabel *m_panelJiGou = nullptr;
    QLabel *m_panelDianHua = nullptr;
    QLabel *m_panelGuaXiang = nullptr;
    QToolButton *m_panelZuoZhen = nullptr;
    QPlainTextEdit *Memo_TiShi = nullptr;
    QHash<QString, QMenu *> m_menus;
};
