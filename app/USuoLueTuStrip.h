#pragma once
// The strip of window thumbnails: one live snapshot per reporting module window, a click to
// bring the window to the front and a button to close it.

#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QScrollArea;

struct _TSuoLueTu_ShuJu {
    QImage m_Bitmap;
    QString m_Caption;
    QPointer<QWidget> m_Form;
};

class TSuoLueTuStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellWidth = 178;
    static constexpr int CellHeight = 128;

    explicit TSuoLueTuStrip(QWidget *parent = nullptr);

    // Thumbnail codes: 1 opened, 2 changed, 3 closing. With `active` false only 3 is handled.
    void HandleMessage(int bianhao, QWidget *frm, bool active);
    // 0 bottom (one row), 1 left, 2 right (two columns); other values change nothing.
    bool SetPosition(int position);
    int Position() const { return m_position; }

    const QVector<_TSuoLueTu_ShuJu> &Entries() const { return m_suoluetu_list; }
    // Card actions by index; an index outside the list does nothing.
    void SuoLueTuXianShiClick(int index);
    void SuoLueTuGuanBiClick(int index);

private:
    static QImage snapshot(QWidget *w);
    int indexOf(QWidget *w) const;
    void rebuild();

    QVector<_TSuoLueTu_ShuJu> m_suoluetu_list;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cards = nullptr;
    QGridLayout *GridLayout_SuoLueTu = nullptr;
    int m_position = 0;
};
