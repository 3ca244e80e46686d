#include "shell/plugins/Plugins.h"
#include "data/global/Modules.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "shell/forms/FormClass.h"
#include "shell/menus/MainCommands.h"
#include "shell/plugins/PluginInterface.h"
#include "shell/startup/Startup.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

namespace orbela::shell {

namespace {

std::unique_ptr<TPlugins> g_plugins;

// The plain box of a plug-in's failure: the application's title, no icon.
void ShowPluginError(const QString& text)
{
    ui::MessageService().MessageBox(text, sys::ApplicationTitle(), ui::MB_OK);
}

QString Description(const QPluginLoader& loader)
{
    return loader.metaData().value(QLatin1String("MetaData")).toObject().value(QLatin1String("Description")).toString();
}

} // namespace

TPlugins::TPlugins(const QString& folder) : folder_(folder)
{
    Load();
    if (!plugins_.empty())
        NotifyMenus();
}

TPlugins::~TPlugins()
{
    UnloadAll();
}

void TPlugins::Load()
{
    // Listed by QDir, so the process's working folder stays as it is.
    const QDir dir(folder_);
    if (folder_.isEmpty() || !dir.exists())
        return;
    const QStringList files =
        dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& file : files) {
        if (file.compare(QLatin1String("libqplug.so"), Qt::CaseInsensitive) == 0)
            continue;
        auto loader = std::make_unique<QPluginLoader>(dir.filePath(file));
        // Unloading a plug-in really lets its library go (Qt keeps plug-ins
        // loaded by default); its object is always freed before.
        loader->setLoadHints({});
        const QString description = Description(*loader);
        if (description.isEmpty() || !description.startsWith(QLatin1Char('T')))
            continue;
        if (!loader->load()) {
            ShowPluginError(loader->errorString());
            continue;
        }
        QObject* object = nullptr;
        try {
            object = loader->instance(); // runs the plug-in's constructor
            auto* plugin = qobject_cast<IOrbelaPlugin*>(object);
            if (!plugin || FormClassName(object) != description) {
                delete object;
                loader->unload();
                continue;
            }
            plugin->Connect(loader.get(), data::dmG, data::dmLModule, data::dmCModule, nullptr, nullptr, nullptr,
                            nullptr, data::dmKModule);
        } catch (const std::exception& e) {
            ShowPluginError(QString::fromUtf8(e.what()));
            delete object;
            loader->unload();
            continue;
        }
        plugins_.push_back(object);
        packages_.push_back(std::move(loader));
    }
}

void TPlugins::NotifyMenus()
{
    for (QObject* object : plugins_)
        qobject_cast<IOrbelaPlugin*>(object)->MenusChanged();
}

void TPlugins::UnloadAll()
{
    for (size_t i = 0; i < plugins_.size(); ++i) {
        delete plugins_[i];
        packages_[i]->unload();
    }
    plugins_.clear();
    packages_.clear();
}

TPlugins* Plugins()
{
    return g_plugins.get();
}

void CreatePlugins()
{
    g_plugins.reset(); // a second start-up in one process starts afresh
    g_plugins = std::make_unique<TPlugins>(data::PluginDir());
}

void FreePlugins()
{
    g_plugins.reset();
}

void InstallPluginSeams(TStartupSeams& seams)
{
    seams.LoadPlugins = CreatePlugins;
    seams.FreePlugins = FreePlugins;
    MainCommandHooks().RefreshPlugins = [] {
        if (TPlugins* plugins = Plugins())
            plugins->NotifyMenus();
    };
}

} // namespace orbela::shell
