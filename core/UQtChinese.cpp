/*
 * Loads Qt's own zh_CN catalogue from Qt's translations folder and installs it on the application.
 */
#include "UQtChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtChineseTranslations(QCoreApplication &app)
{
    // "qt_zh_CN" gathers the catalogues of every Qt module (qtbase, qtdeclarative, ...)
    auto *translator = new QTranslator(&app);
    // The application owns the translator, which must outlive this call because an installed
    // translator is consulted at each lookup.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
