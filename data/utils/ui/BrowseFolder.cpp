/*
 * Runs the dialog service's folder chooser and normalizes the chosen path. SelectFolder fills a
 * TBrowseFolder and calls Execute; Directory carries the start folder in and the choice out.
 */
#include "data/utils/ui/BrowseFolder.h"

#include "lib/sys/FSysFiles.h"
#include "platform/ui/DialogService.h"

namespace orbela::data {

QString FolderWithoutTrailingSlash(const QString& folder)
{
    QString f = sys::NormalizePath(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

bool TBrowseFolder::Execute()
{
    // The chooser works on a copy, so a cancel leaves Directory alone; an empty choice counts as a
    // cancel.
    QString chosen = Directory;
    const bool allowNetwork = !Flags.testFlag(bfDontGoBelowDomain);
    if (!ui::DialogService().SelectFolder(Title, chosen, allowNetwork) || chosen.isEmpty())
        return false;
    Directory = FolderWithoutTrailingSlash(chosen);
    return true;
}

bool SelectFolder(const QString& caption, QString& folder, bool allowNetwork)
{
    TBrowseFolder browser;
    browser.Directory = FolderWithoutTrailingSlash(folder);
    browser.Flags = TBrowseInfoFlags(bfFileSysDirsOnly) | bfStatusText;
    if (!allowNetwork)
        browser.Flags |= bfDontGoBelowDomain;
    browser.Title = caption;
    // Cleared only after the start folder was copied into the browser.
    folder.clear();
    if (!browser.Execute())
        return false;
    folder = browser.Directory;
    return true;
}

} // namespace orbela::data
