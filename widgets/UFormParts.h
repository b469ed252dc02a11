#pragma once
// Small parts the windows build their forms from.

#include <QComboBox>
#include <QLineEdit>

// A field the window fills and the operator only reads.
inline QLineEdit *readOnly(QWidget *parent, Qt::FocusPolicy focus = Qt::StrongFocus)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(focus);
    return e;
}

// A register's field of usual answers that takes any other typed one; starts empty.
inline QComboBox *editableChoice(QWidget *parent, const QStringList &items, int minWidth)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMinimumWidth(minWidth);
    return c;
}
