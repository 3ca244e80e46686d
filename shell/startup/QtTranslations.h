#pragma once
// Qt's own Czech texts: the standard dialogs (file open and save, page set-up,
// colours, fonts) and the standard buttons speak Czech like the rest of the
// program. The translations are Qt's, installed with Qt in its translations
// folder (Debian's qt6-translations-l10n).

class QCoreApplication;
class QString;
class QTranslator;

namespace orbela::shell {

// Loads Qt's Czech translations from the folder (empty: Qt's own translations
// folder) and installs them in the application. Answers the installed
// translator, owned by the application, or nullptr when the folder holds none.
QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder);

// Makes Czech the default locale of every QLocale() the program builds: day
// and month names, numbers and dates read Czech whatever the system's locale
// is (a station set to C or English included). Called once at start.
void UseCzechLocale();

} // namespace orbela::shell
