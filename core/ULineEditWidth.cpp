/*
 * Keeps a line edit's minimum width large enough for a sample text by attaching a helper object to
 * it. The helper measures once at creation and again at each polish, font or style event the edit
 * receives. It is a child of the edit, so it lives exactly as long as the edit does.
 */
#include "ULineEditWidth.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

class TKuanDuBaoLiu : public QObject {
public:
    TKuanDuBaoLiu(QLineEdit *e, QString sample) : QObject(e), m_edit(e), m_sample(std::move(sample))
    {
        e->installEventFilter(this);
        apply();
    }
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() == QEvent::Polish || ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange)
            apply();
        // False lets the edit handle the event itself; the filter only listens.
        return false;
    }

private:
    void apply()
    {
        QStyleOptionFrame opt;
        opt.initFrom(m_edit);
        opt.lineWidth = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_edit);
        const QMargins tm = m_edit->textMargins();
        // 2 px inside the frame on each side, as the edit draws its text
        const QSize text(m_edit->fontMetrics().horizontalAdvance(m_sample) + 2 * 2 + tm.left() + tm.right() + 2,
                         m_edit->fontMetrics().height());
        const int need = m_edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, m_edit).width();
        m_edit->setMinimumWidth(need);
        // a fixed width narrower than the text gives way
        if (m_edit->maximumWidth() < need)
            m_edit->setMaximumWidth(need);
    }
    QLineEdit *m_edit;
    QString m_sample;
};

} // namespace

void TLineEditWidth::KeepWideEnoughFor(QLineEdit *e, const QString &sample)
{
    new TKuanDuBaoLiu(e, sample);
}

void TLineEditWidth::KeepPromptWhole(QLineEdit *e)
{
    // The prompt is read once here, so a placeholder set or changed later is not measured.
    KeepWideEnoughFor(e, e->placeholderText());
}
