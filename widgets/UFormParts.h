#pragma once
// Small parts the windows build their forms from.

#include <QLineEdit>

// A field the window fills and the operator only reads.
inline QLineEdit *readOnly(QWidget *parent, Qt::FocusPolicy focus = Qt::StrongFocus)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(focus);
    return e;
}
