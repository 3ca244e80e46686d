// Qt's own texts in Czech: the standard dialogs and buttons, once the
// program has loaded Qt's translations at start-up.
#include "shell/startup/QtTranslations.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace orbela;

TEST(QtTranslations, StandardDialogsAndButtonsSpeakCzech)
{
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr);
    const struct {
        const char* context;
        const char* english;
    } texts[] = {
        {"QPlatformTheme", "Cancel"},
        {"QPlatformTheme", "Save"},
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "Save As"},
        {"QColorDialog", "Select Color"},
        {"QFontDialog", "Select Font"},
    };
    QTranslator* czech = shell::InstallQtTranslations(*app, QString());
    ASSERT_NE(czech, nullptr) << "Qt's Czech translations are missing (tools/setup.sh installs them)";
    for (const auto& t : texts)
        EXPECT_NE(QCoreApplication::translate(t.context, t.english), QString::fromLatin1(t.english))
            << t.context << " " << t.english;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
    QCoreApplication::removeTranslator(czech);
    delete czech;

    // A folder without them installs nothing.
    test::TempDir empty;
    EXPECT_EQ(shell::InstallQtTranslations(*app, empty.path()), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
