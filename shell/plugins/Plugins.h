#pragma once
// The plug-in manager: loads the plug-ins of PluginDir at start-up, hands
// each the program's data modules, tells them whenever the main window has
// rebuilt its menus and unloads them at exit (PluginInterface.h).
//
// Loading, file by file in the order of their names:
//   - "libqplug.so" (any case) is skipped: it is loaded by the plug-ins that
//     need it, never by the program;
//   - the "Description" of the library's metadata is read without running
//     its code; a library without metadata, or whose description is empty or
//     does not begin with "T", is skipped silently;
//   - a library that fails to load shows the loader's message in a box, and
//     the next file follows;
//   - a root object that lacks the interface, or whose class name is not the
//     description, is not registered: the library is unloaded silently;
//   - Connect runs with the data modules; whatever its constructor or Connect
//     throws (also what is no std::exception) is shown in a box, the object
//     freed, the library unloaded, and the next file follows.
// A plug-in's MenusChanged that throws is shown in the same box; the next
// plug-in is told all the same.

#include <QString>
#include <memory>
#include <vector>

class QObject;
class QPluginLoader;

namespace orbela::shell {

struct TStartupSeams;

class TPlugins {
public:
    // Loads the plug-ins of folder; when any was loaded, NotifyMenus.
    explicit TPlugins(const QString& folder);
    // UnloadAll.
    ~TPlugins();
    TPlugins(const TPlugins&) = delete;
    TPlugins& operator=(const TPlugins&) = delete;

    void Load();
    // MenusChanged of every plug-in, in load order.
    void NotifyMenus();
    // For every plug-in in load order: frees the object, then unloads its library.
    void UnloadAll();
    int Count() const { return int(plugins_.size()); }

private:
    QString folder_;
    std::vector<QObject*> plugins_;                        // owned
    std::vector<std::unique_ptr<QPluginLoader>> packages_; // entry i belongs to plug-in i
};

// The program's plug-in manager while it exists.
TPlugins* Plugins();
// Creates it on PluginDir (after the windows of the last run are restored)
// and frees it (after the message loop).
void CreatePlugins();
void FreePlugins();
// Assigns the start-up seams LoadPlugins and FreePlugins and the main
// window's hook that tells the plug-ins about a rebuild of the menus.
void InstallPluginSeams(TStartupSeams& seams);

} // namespace orbela::shell
