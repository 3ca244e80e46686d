#include "shell/plugins/Plugins.h"
#include "data/global/Modules.h"
#include "data/paths/Paths.h"
#include "lib/sys/FSysUtils.h"
#include "shell/forms/FormClass.h"
#include "shell/menus/MainCommands.h"
#include "shell/plugins/PluginInterface.h"
#include "shell/startup/Startup.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>

#include <functional>

namespace orbela::shell {

namespace {

std::unique_ptr<TPlugins> g_plugins;

// The plain box of a plug-in's failure: the application's title, no icon.
void ShowPluginError(const QString& text)
{
    ui::MessageService().MessageBox(text, sys::ApplicationTitle(), ui::MB_OK);
}

// Runs a call into a plug-in's code. Whatever it throws (a plug-in is built
// apart from the program and may throw anything) is shown in the plain box and
// answers false; the caller goes on with the next plug-in.
bool RunPluginCode(const QString& file, const std::function<void()>& call)
{
    QString text;
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Doplněk %1 skončil neznámou chybou.").arg(file);
    }
    try {
        ShowPluginError(text);
    } catch (...) {
        // a box that cannot be shown must not end the start either
    }
    return false;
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
            // The loader's text is the system's, in English: for the log. The
            // library it misses is named to the user, who can install it.
            const QString why = loader->errorString();
            qWarning().noquote() << "plug-in" << file << why;
            static const QRegularExpression missing(QStringLiteral("([^\\s:(]+): cannot open shared object file"));
            const QRegularExpressionMatch m = missing.match(why);
            ShowPluginError(m.hasMatch() && m.captured(1) != dir.filePath(file)
                                ? QStringLiteral("Doplněk %1 nelze načíst: chybí knihovna %2.").arg(file, m.captured(1))
                                : QStringLiteral("Doplněk %1 nelze načíst.").arg(file));
            continue;
        }
        QObject* object = nullptr;
        bool wanted = true;
        const bool connected = RunPluginCode(file, [&] {
            object = loader->instance(); // runs the plug-in's constructor
            auto* plugin = qobject_cast<IOrbelaPlugin*>(object);
            if (!plugin || FormClassName(object) != description) {
                wanted = false;
                return;
            }
            plugin->Connect(loader.get(), data::dmG, data::dmLModule, data::dmCModule, nullptr, nullptr, nullptr,
                            nullptr, data::dmKModule);
        });
        if (!connected || !wanted) {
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
    for (size_t i = 0; i < plugins_.size(); ++i)
        RunPluginCode(QFileInfo(packages_[i]->fileName()).fileName(),
                      [&] { qobject_cast<IOrbelaPlugin*>(plugins_[i])->MenusChanged(); });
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
