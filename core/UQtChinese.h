#pragma once
// Qt's own texts (standard buttons, the file and colour dialogs, edit menus) in Chinese, from
// the translations the system installs for Qt.

class QCoreApplication;

// Installs Qt's Chinese translations on the application; false when they are not installed
// (the program then runs with Qt's English texts, nothing else changes).
bool LoadQtChineseTranslations(QCoreApplication &app);
