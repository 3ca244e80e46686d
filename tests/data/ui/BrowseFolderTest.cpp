/*
 * Runs SelectFolder and TBrowseFolder without a real dialog. A TRecordingChooser takes the place
 * of the dialog service while it lives, notes what the call passed to it and gives back a prepared
 * answer. The tests compare both directions: the folder is tidied before the chooser sees it and
 * again before the caller gets it. A chooser must therefore exist before the call under test is
 * made.
 */
#include "data/utils/ui/BrowseFolder.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ScriptedMessageService.h"

#include <gtest/gtest.h>
#include <ostream>

#include "support/QtPrinters.h"

using namespace orbela::data;

namespace {

// A chooser that records how it was opened and answers as told (empty: the
// user cancelled).
class TRecordingChooser final : public orbela::ui::IDialogService {
public:
    // Installing the chooser returns the service in force until then, which the destructor puts
    // back. Choosers that overlap must therefore be destroyed in reverse order, as locals are.
    TRecordingChooser() : previous_(orbela::ui::SetDialogService(this)) {}
    ~TRecordingChooser() override { orbela::ui::SetDialogService(previous_); }

    bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork) override
    {
        ++calls;
        this->caption = caption;
        // The folder comes in and goes out through the same reference, so the start value is saved
        // before the answer overwrites it.
        start = folder;
        network = allowNetwork;
        // Cancelling also overwrites the caller's folder, with an empty string.
        folder = answer;
        return !answer.isEmpty();
    }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }

    QString answer, caption, start;
    bool network = false;
    int calls = 0;

private:
    orbela::ui::IDialogService* previous_;
};

TEST(SelectFolder, PreselectsTheFolderWithoutItsTrailingSlash)
{
    // Pairs of the folder given and the folder the chooser should open on. Repeated slashes at the
    // end go together, and backslashes are turned round before the end is trimmed: "C:\DATA\"
    // opens on "C:/DATA". An empty folder stays empty.
    const std::pair<QString, QString> cases[] = {
        {"/srv/DATA/", "/srv/DATA"},
        {"/srv/DATA", "/srv/DATA"},
        {"/media/usb//", "/media/usb"},
        {"/", "/"},                      // the root keeps its slash
        {"C:\\DATA\\", "C:/DATA"},       // a folder from older settings
        {"", ""},
    };
    for (const auto& [given, preselected] : cases) {
        TRecordingChooser chooser;
        chooser.answer = "/home/u";
        QString folder = given;
        EXPECT_TRUE(SelectFolder(QString::fromUtf8("Složka dat"), folder, true)) << given.toStdString();
        EXPECT_EQ(chooser.start, preselected) << given.toStdString();
        EXPECT_EQ(chooser.caption, QString::fromUtf8("Složka dat"));
        EXPECT_EQ(folder, "/home/u");
    }
}

TEST(SelectFolder, GivesTheChosenFolderAsThePickerStatesIt)
{
    // Pairs of the chooser's answer and the folder the caller gets: the same trimming on the way
    // back, with the root again left whole.
    const std::pair<QString, QString> cases[] = {
        {"/srv/new/", "/srv/new"},
        {"/srv/new", "/srv/new"},
        {"/", "/"},
    };
    for (const auto& [answer, result] : cases) {
        TRecordingChooser chooser;
        chooser.answer = answer;
        QString folder = "/old";
        EXPECT_TRUE(SelectFolder("x", folder, false));
        EXPECT_EQ(folder, result) << answer.toStdString();
        EXPECT_FALSE(chooser.network);
    }
}

TEST(SelectFolder, CancellingAnswersFalseWithTheFolderEmpty)
{
    TRecordingChooser chooser; // answers "cancelled"
    // Filled beforehand, so that the empty result below can only come from the cancelled call.
    QString folder = "/srv/DATA/";
    EXPECT_FALSE(SelectFolder("x", folder, true));
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_TRUE(chooser.network);

    // The program's scripted chooser, as other tests use it.
    orbela::ui::TScriptedDialogService script;
    script.Expect("");
    folder = "/srv";
    EXPECT_FALSE(SelectFolder("x", folder, true));
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_TRUE(script.Verify());
}

TEST(BrowseFolder, ExecuteSetsDirectoryOnlyWhenAFolderWasChosen)
{
    TRecordingChooser chooser;
    TBrowseFolder browser;
    browser.Directory = "/srv/a";
    browser.Title = "Vyberte";
    // The chooser has no answer yet, so this run is cancelled. SelectFolder would empty its folder
    // then; Execute has to keep that from reaching Directory.
    EXPECT_FALSE(browser.Execute());
    EXPECT_EQ(browser.Directory, "/srv/a");
    EXPECT_TRUE(chooser.network); // the default flags allow the network

    chooser.answer = "/srv/b/";
    // This flag, added to the default ones, is what turns the network off for the chooser.
    browser.Flags |= bfDontGoBelowDomain;
    EXPECT_TRUE(browser.Execute());
    EXPECT_EQ(browser.Directory, "/srv/b");
    // The second run opened on the directory that the cancelled run had left alone.
    EXPECT_EQ(chooser.start, "/srv/a");
    EXPECT_EQ(chooser.caption, "Vyberte");
    EXPECT_FALSE(chooser.network);
}

} // namespace
