/*
 * Czech texts and Czech formats are set up by two independent functions, one installing a
 * translator in the application, the other replacing the default locale.
 */
#include "shell/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orbela::shell {

QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    // "qt_cs" gathers the translations of every Qt module ("qtbase_cs" …).
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qt"), QStringLiteral("_"), from)
        || !QCoreApplication::installTranslator(translator)) {
        // The application is already the parent, so without this a translator that failed to load
        // or install would linger until the application is destroyed.
        delete translator;
        return nullptr;
    }
    return translator;
}

void UseCzechLocale()
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
}

} // namespace orbela::shell
