/*
 * Keeps a list of module windows with their snapshots and shows them as clickable cards. Windows
 * report through HandleMessage, which updates m_suoluetu_list and then has rebuild throw the old
 * cards away and lay out new ones. Each card carries its list index into the click handlers, so
 * list and cards must change together. Closing from a card goes through the window itself, and the
 * card goes when that window reports back.
 */
#include "USuoLueTuStrip.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A label that reports clicks.
class TClickLabel : public QLabel {
public:
    // May stay empty; the release handler tests it first because calling an empty std::function
    // throws.
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && onClick)
            onClick();
    }
};
} // namespace

TSuoLueTuStrip::TSuoLueTuStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Layout_SuoLueTu"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(m_scroll);
    GridLayout_SuoLueTu = new QGridLayout(m_cards);
    GridLayout_SuoLueTu->setSpacing(4);
    GridLayout_SuoLueTu->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(m_cards);
    outer->addWidget(m_scroll);
    // Comes last because SetPosition adjusts the outer layout and rebuild fills the grid, so both
    // must exist.
    SetPosition(0);
}

QImage TSuoLueTuStrip::snapshot(QWidget *w)
{
    return w->grab().toImage();
}

int TSuoLueTuStrip::indexOf(QWidget *w) const
{
    for (int i = 0; i < m_suoluetu_list.size(); ++i)
        if (m_suoluetu_list[i].m_Form == w)
            return i;
    return -1;
}

// A repeated code 1 keeps the first snapshot, and code 2 for a window without a card adds nothing.
void TSuoLueTuStrip::HandleMessage(int bianhao, QWidget *frm, bool active)
{
    // a closing window is always dropped, so no card outlives its window
    if (bianhao == 3) {
        const int i = indexOf(frm);
        if (i >= 0)
            m_suoluetu_list.removeAt(i);
    } else if (!active || !frm) {
        return;
    } else if (bianhao == 1) {
        if (indexOf(frm) < 0)
            m_suoluetu_list.append({snapshot(frm), frm->windowTitle(), frm});
    } else if (bianhao == 2) {
        const int i = indexOf(frm);
        if (i < 0)
            return;
        m_suoluetu_list[i].m_Bitmap = snapshot(frm);
        m_suoluetu_list[i].m_Caption = frm->windowTitle();
    } else {
        return;
    }
    rebuild();
}

void TSuoLueTuStrip::rebuild()
{
    // takeAt only detaches the layout item, so the card widget and the item are deleted
    // separately.
    while (QLayoutItem *item = GridLayout_SuoLueTu->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Five windows at the bottom give five columns, so i / 5 is 0 and all share one row; at the
    // side, card 3 lands in row 1, column 1. The minimum of 1 keeps the divisor above zero.
    const int columns = m_position == 0 ? std::max<qsizetype>(1, m_suoluetu_list.size()) : 2;
    for (int i = 0; i < m_suoluetu_list.size(); ++i) {
        const _TSuoLueTu_ShuJu &e = m_suoluetu_list[i];
        auto *card = new QFrame(m_cards);
        card->setObjectName(QStringLiteral("Rectangle_SuoLueTu"));
        card->setProperty("index", i);
        card->setFixedSize(CellWidth, CellHeight);
        // The id selector keeps the border off the labels inside the card.
        card->setStyleSheet(QStringLiteral("#Rectangle_SuoLueTu { border: 1px dotted coral; border-radius: 6px; }"));
        auto *picture = new TClickLabel(card);
        picture->setObjectName(QStringLiteral("Image1"));
        picture->setGeometry(2, 18, CellWidth - 4, CellHeight - 20);
        picture->setPixmap(QPixmap::fromImage(e.m_Bitmap.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        picture->setAlignment(Qt::AlignCenter);
        picture->onClick = [this, i] { SuoLueTuXianShiClick(i); };
        auto *caption = new TClickLabel(e.m_Caption, card);
        caption->setObjectName(QStringLiteral("Label1"));
        // Ends at x = 154, just before the close button, which starts at 156.
        caption->setGeometry(4, 0, CellWidth - 28, 18);
        caption->onClick = [this, i] { SuoLueTuXianShiClick(i); };
        auto *close = new QPushButton(QStringLiteral("x"), card);
        close->setObjectName(QStringLiteral("CornerButton1"));
        close->setGeometry(CellWidth - 22, 0, 20, 18);
        connect(close, &QPushButton::clicked, this, [this, i] { SuoLueTuGuanBiClick(i); });
        GridLayout_SuoLueTu->addWidget(card, i / columns, i % columns);
    }
}

void TSuoLueTuStrip::SuoLueTuXianShiClick(int index)
{
    if (index < 0 || index >= m_suoluetu_list.size() || !m_suoluetu_list[index].m_Form)
        return;
    bringWindowToFront(m_suoluetu_list[index].m_Form);
}

void TSuoLueTuStrip::SuoLueTuGuanBiClick(int index)
{
    if (index < 0 || index >= m_suoluetu_list.size() || !m_suoluetu_list[index].m_Form)
        return;
    // the window's own close sends code 3, which removes the card
    m_suoluetu_list[index].m_Form->close();
}

// Fixes one dimension and must release the other, which the previous position may have fixed.
// Bottom gives a height of 128 + 8 = 136, a side position a width of 2 * 178 + 24 = 380.
bool TSuoLueTuStrip::SetPosition(int position)
{
    if (position < 0 || position > 2)
        return false;
    m_position = position;
    auto *outer = static_cast<QVBoxLayout *>(layout());
    if (position == 0) {
        setFixedHeight(CellHeight + 8);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        outer->setContentsMargins(20, 0, 0, 0);
    } else {
        setFixedWidth(2 * CellWidth + 24);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        outer->setContentsMargins(position == 1 ? 20 : 0, 0, position == 2 ? 20 : 0, 0);
    }
    rebuild();
    return true;
}
