/*
 * Builds the search box and decides when its text becomes a Search signal. In search mode a text
 * change emits at once; in scan mode changes are ignored and Enter emits. Both paths send the
 * cleaned text from SearchText(), and the mode is read from the check box at each signal, so
 * switching takes effect immediately.
 */
#include "USouSuoKuang.h"
#include "UzqkFunPack_Text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

const QString TSouSuoKuang::SearchPrompt = QStringLiteral("智能检索区");
const QString TSouSuoKuang::PlainPrompt = QStringLiteral("智能检索");
const QString TSouSuoKuang::ScanPrompt = QStringLiteral("扫码区{需回车}");
const QString TSouSuoKuang::KeyHint = QStringLiteral("上下键选择,回车键确认,ESC键放弃");

TSouSuoKuang::TSouSuoKuang(QWidget *parent, bool withScanMode, Trigger trigger) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit_Query"));
    m_edit->setPlaceholderText(withScanMode ? SearchPrompt : PlainPrompt);
    m_edit->setToolTip(KeyHint);
    m_edit->setClearButtonEnabled(true);
    m_edit->setMaxLength(MaxLength);
    m_edit->installEventFilter(this);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_edit, 1);
    if (withScanMode) {
        m_scan = new QCheckBox(QStringLiteral("扫码"), this);
        m_scan->setObjectName(QStringLiteral("CheckBox_SaoMa"));
        m_scan->setFocusPolicy(Qt::NoFocus); // a click must not take the focus from the box
        lay->addWidget(m_scan);
        connect(m_scan, &QCheckBox::toggled, this, &TSouSuoKuang::scanModeToggled);
    }
    // Focus given to the composite widget lands in the line edit.
    setFocusProxy(m_edit);
    const auto searchNow = [this] {
        if (!IsScanMode())
            emit Search(SearchText());
    };
    // textChanged also fires for setText() by the program, textEdited does not.
    if (trigger == Trigger::TextChange)
        connect(m_edit, &QLineEdit::textChanged, this, searchNow);
    else
        connect(m_edit, &QLineEdit::textEdited, this, searchNow);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!IsScanMode())
            return;
        const QString t = SearchText();
        if (!t.isEmpty())
            emit Search(t);
        // Selecting the text after the search lets the next scan replace it instead of being
        // appended. This happens for an empty text too.
        FocusAndSelect();
    });
}

bool TSouSuoKuang::IsScanMode() const
{
    return m_scan && m_scan->isChecked();
}

void TSouSuoKuang::SetScanMode(bool on)
{
    // Ignored when the box has no check box. A real change of state runs scanModeToggled(), which
    // also moves the focus into the box.
    if (m_scan)
        m_scan->setChecked(on);
}

QString TSouSuoKuang::SearchText() const
{
    return TzqkFunPack_Text::CleanSearchText(m_edit->text());
}

bool TSouSuoKuang::EnterChooses() const
{
    // the window's focus widget, so the answer holds also while the window is not active
    return !(IsScanMode() && m_edit->window()->focusWidget() == m_edit);
}

void TSouSuoKuang::FocusAndSelect()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
}

void TSouSuoKuang::scanModeToggled(bool on)
{
    m_edit->setPlaceholderText(on ? ScanPrompt : SearchPrompt);
    FocusAndSelect();
}

bool TSouSuoKuang::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // The grid is only borrowed, so it must stay alive while it is set here. Without an
        // enabled grid, Down goes on to the line edit.
        if (ke->key() == Qt::Key_Down && m_grid && m_grid->isEnabled()) {
            m_grid->setFocus(Qt::TabFocusReason);
            // An existing current row is kept; otherwise the first row becomes current, so that
            // the arrow keys and Enter have a row to work from.
            if (!m_grid->currentIndex().isValid() && m_grid->model() && m_grid->model()->rowCount() > 0)
                m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
            // The key is consumed, so this first Down only enters the grid and does not also move
            // the row.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
