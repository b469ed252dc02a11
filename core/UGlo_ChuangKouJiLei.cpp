/*
 * Gives the program's windows their common behaviour: telling kinds apart, tracking closes,
 * running dialogs and raising windows. Both dialog routes convert Qt's result through
 * toModalResult: ShowModal blocks in exec(), while ShowModalWithCallback returns at once and
 * converts when finished fires.
 */
#include "UGlo_ChuangKouJiLei.h"

#include <QApplication>
#include <QEvent>

GLO_ChuangKou_JiLei::~GLO_ChuangKou_JiLei() = default;

WindowKind windowKindOf(const QWidget *w)
{
    // The cast also yields null for a null widget, so that case needs no check.
    if (const auto *base = dynamic_cast<const GLO_ChuangKou_JiLei *>(w))
        return base->windowKind();
    return WindowKind::NotOurs;
}

GLO_ChuangKou_ZhuChuangKou::GLO_ChuangKou_ZhuChuangKou(QWidget *AOwner) : QMainWindow(AOwner) {}

GLO_ChuangKou_ZhuChuangKou::~GLO_ChuangKou_ZhuChuangKou() = default;

GLO_ChuangKou_DuoKaiChuangKou::GLO_ChuangKou_DuoKaiChuangKou(QWidget *AOwner)
    : QWidget(AOwner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

GLO_ChuangKou_DuoKaiChuangKou::~GLO_ChuangKou_DuoKaiChuangKou() = default;

bool GLO_ChuangKou_DuoKaiChuangKou::event(QEvent *e)
{
    // The base class runs first because a closeEvent handler may ignore the event, and a refused
    // close must not set m_closing.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Close && e->isAccepted())
        m_closing = true;
    return handled;
}

GLO_ChuangKou_DuiHuaKuang::GLO_ChuangKou_DuiHuaKuang(QWidget *AOwner) : QDialog(AOwner) {}

GLO_ChuangKou_DuiHuaKuang::~GLO_ChuangKou_DuiHuaKuang() = default;

int GLO_ChuangKou_DuiHuaKuang::toModalResult(int qtResult)
{
    if (qtResult == QDialog::Accepted)
        return mrOk;
    if (qtResult == QDialog::Rejected)
        return mrCancel;
    return qtResult;
}

int GLO_ChuangKou_DuiHuaKuang::ShowModal()
{
    return toModalResult(exec());
}

void GLO_ChuangKou_DuiHuaKuang::SetModalResult(int mr)
{
    // mrCancel is stored by Qt as 0 and mapped back to 2; done(0) would therefore also report
    // mrCancel.
    if (mr == mrOk)
        accept();
    else if (mr == mrCancel)
        reject();
    else
        done(mr);
}

void GLO_ChuangKou_DuiHuaKuang::ShowModalWithCallback(std::function<void(int)> onClose)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QDialog::finished, this, [onClose = std::move(onClose)](int r) {
        if (onClose)
            onClose(toModalResult(r));
    });
    setWindowModality(Qt::ApplicationModal);
    show();
}

void bringWindowToFront(QWidget *w)
{
    if (!w)
        return;
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

QWidget *ZhuChuangKou()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (windowKindOf(w) == WindowKind::MainWindow)
            return w;
    return nullptr;
}
