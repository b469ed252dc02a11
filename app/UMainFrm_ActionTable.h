#pragma once
// The main window's actions as data: name, caption, right, window and how it opens; and the
// menu bar laid out from them.

#include <QString>
#include <QVector>

enum class TOpenPattern {
    None,   // the action does something itself (log-out, skins, ...)
    Single, // one module window, shown again on later executions
    New,    // a new module window on every execution
    Modal,  // a dialog shown modally
};

struct TActionDef {
    const char *name;
    QString caption;
    int right;       // 0 = no right needed
    int rightAlt;    // a second right that suffices too (0 = none); refusals name `right`
    const char *windowClass;
    TOpenPattern pattern;
};

struct MenuEntry {
    enum Kind { Action, Separator, SubMenu } kind;
    const char *text; // action name, or the submenu's caption
    QVector<MenuEntry> children;
};

const QVector<TActionDef> &MainActionTable();
const QVector<MenuEntry> &MainMenuBar();
const TActionDef *FindActionDef(const QString &name);
