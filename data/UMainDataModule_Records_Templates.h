#pragma once
// Records of the print-template, export-layout, backlog and personal-note operations.

#include <QList>

// One column of a saved grid-export layout.
struct _BiaoGeDaoChuGeShiRec {
    int YUANXUHAO = 0;         // the column's position in the grid
    int XINXUHAO = 0;          // its position in the export
    bool SHIFOUXUANZE = true;  // the column is exported
};
using _BiaoGeDaoChuGeShiList = QList<_BiaoGeDaoChuGeShiRec>;
