#pragma once
// Window roots and the ways windows are opened.
//
// The main window is a QMainWindow, module windows are plain top-level QWidgets and dialogs are
// QDialogs, so they share no Qt class of ours. GLO_ChuangKou_JiLei is therefore a small mixin
// every window class derives from next to its Qt class; the shell tells the kinds apart from a
// bare QWidget* with windowKindOf() (the open-windows menu lists only module windows,
// minimise-all and restore-all skip the main window).

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

enum class WindowKind {
    NotOurs,      // a widget that is none of the program's windows
    MainWindow,   // GLO_ChuangKou_ZhuChuangKou
    ModuleWindow, // GLO_ChuangKou_DuoKaiChuangKou
    Dialog        // GLO_ChuangKou_DuiHuaKuang
};

// Root of all windows; abstract, never instantiated itself.
class GLO_ChuangKou_JiLei {
public:
    virtual ~GLO_ChuangKou_JiLei();
    virtual WindowKind windowKind() const = 0;

protected:
    GLO_ChuangKou_JiLei() = default;
    GLO_ChuangKou_JiLei(const GLO_ChuangKou_JiLei &) = delete;
    GLO_ChuangKou_JiLei &operator=(const GLO_ChuangKou_JiLei &) = delete;
};

// The kind of a widget, NotOurs for null or foreign widgets.
WindowKind windowKindOf(const QWidget *w);

// The main window (only the application's main window derives from it).
class GLO_ChuangKou_ZhuChuangKou : public QMainWindow, public GLO_ChuangKou_JiLei {
    Q_OBJECT
public:
    explicit GLO_ChuangKou_ZhuChuangKou(QWidget *AOwner = nullptr);
    ~GLO_ChuangKou_ZhuChuangKou() override;
    WindowKind windowKind() const override { return WindowKind::MainWindow; }
};

// A modeless module window: a top-level window (owned by its parent, usually the main window)
// that frees itself when closed, so no hidden instance stays behind.
class GLO_ChuangKou_DuoKaiChuangKou : public QWidget, public GLO_ChuangKou_JiLei {
    Q_OBJECT
public:
    explicit GLO_ChuangKou_DuoKaiChuangKou(QWidget *AOwner = nullptr);
    ~GLO_ChuangKou_DuoKaiChuangKou() override;
    WindowKind windowKind() const override { return WindowKind::ModuleWindow; }

    // True once a close was accepted: the window is about to be freed and must not be reused.
    bool isClosing() const { return m_closing; }

protected:
    bool event(QEvent *e) override;

private:
    bool m_closing = false;
};

// A modal dialog. Modal results follow the program's convention: 1 = confirmed, 2 = cancelled.
// Qt's Accepted is 1 already; Rejected (0, also closing by the title bar) is mapped to 2.
class GLO_ChuangKou_DuiHuaKuang : public QDialog, public GLO_ChuangKou_JiLei {
    Q_OBJECT
public:
    static constexpr int mrNone = 0;
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit GLO_ChuangKou_DuiHuaKuang(QWidget *AOwner = nullptr);
    ~GLO_ChuangKou_DuiHuaKuang() override;
    WindowKind windowKind() const override { return WindowKind::Dialog; }

    // Runs the dialog modally and returns mrOk, mrCancel or another result given to
    // SetModalResult.
    int ShowModal();
    // Ends the dialog with the given modal result.
    void SetModalResult(int mr);
    // Shows the dialog application-modal without blocking; the callback receives the modal
    // result once the dialog ends, and the dialog frees itself afterwards.
    void ShowModalWithCallback(std::function<void(int)> onClose);

    static int toModalResult(int qtResult);
};

// Brings an existing window back: restores it when minimised, shows, raises and activates it.
void bringWindowToFront(QWidget *w);
// The program's main window, the parent of module windows opened from other windows; null when
// there is none (a test that opens a window on its own).
QWidget *ZhuChuangKou();

// Opening pattern of single-instance module windows: the window class keeps one static
// SingleInstanceWindow<W>; open() creates the window only when none is open, otherwise shows
// the open one again. A closed window frees itself and the reference clears on its own.
template <class W>
class SingleInstanceWindow {
public:
    template <class... Args>
    W *open(Args &&...args)
    {
        if (W *w = current()) {
            bringWindowToFront(w);
            return w;
        }
        m_window = new W(std::forward<Args>(args)...);
        m_window->show();
        return m_window;
    }

    // The open window, or null when none is open (a window being closed counts as gone).
    W *current() const
    {
        W *w = m_window.data();
        if (w && w->isClosing())
            return nullptr;
        return w;
    }
    bool isOpen() const { return current() != nullptr; }

private:
    QPointer<W> m_window;
};

// Opening pattern of module windows created anew on every opening (several may be open).
template <class W, class... Args>
W *openNewModuleWindow(Args &&...args)
{
    W *w = new W(std::forward<Args>(args)...);
    w->show();
    return w;
}

// Opening pattern of modal dialogs: creates the dialog, runs it modally, lets the caller read
// its outputs in `onResult` (modal result given), frees it and returns the modal result.
template <class D, class... Args>
int execModalDialog(const std::function<void(D &, int)> &onResult, Args &&...args)
{
    QPointer<D> dlg = new D(std::forward<Args>(args)...);
    // the caller frees it here; a self-freeing dialog would be deleted twice
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    const int mr = dlg->ShowModal();
    if (dlg && onResult)
        onResult(*dlg, mr);
    delete dlg.data();
    return mr;
}
