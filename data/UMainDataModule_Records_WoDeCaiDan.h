#pragma once
// One row of an operator's own menu: a main-window action, a separator ("-") or a file
// shortcut.

#include <QString>

struct _WoDeCaiDanRec {
    qint64 MINGXIJILUSN = 0;          // row number (the menu editor draws it from SEQ_KB02)
    QString EXE_ACTIONNAME;           // action name, "-" or the shortcut's file path
    qint64 USERSN = -1;               // owner
    int SHUNXUHAO = 0;                // position in the menu
    bool SHIFOUFENGEFUHAO = false;    // separator
    bool SHIFOUKUAIJIEFANGSHI = false; // file shortcut
};
