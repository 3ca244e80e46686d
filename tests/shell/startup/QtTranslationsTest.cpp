// Qt's own texts in Czech: the standard dialogs and buttons, once the
// program has loaded Qt's translations at start-up.
#include "shell/startup/QtTranslations.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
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

// A station whose system locale is C (or English) still gets Czech day and
// month names, numbers and dates from every QLocale() the program builds.
TEST(QtTranslations, CzechLocaleWhateverTheSystemLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    shell::UseCzechLocale();
    const QLocale l;
    EXPECT_EQ(l.dayName(1), QStringLiteral("pondělí"));
    EXPECT_EQ(l.dayName(7), QStringLiteral("neděle"));
    EXPECT_EQ(l.monthName(12, QLocale::LongFormat), QStringLiteral("prosince"));
    EXPECT_EQ(l.standaloneMonthName(12), QStringLiteral("prosinec"));
    EXPECT_EQ(l.toString(1234567.5, 'f', 2), QStringLiteral("1\u00a0234\u00a0567,50"));
    EXPECT_EQ(l.toString(QDate(2026, 12, 16), QLocale::ShortFormat), QStringLiteral("16.12.26"));
    QLocale::setDefault(before);
}
