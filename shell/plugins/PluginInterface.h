#pragma once
// The interface a plug-in of the program implements. A plug-in is a Qt
// plug-in: a shared library "*.so" in PluginDir (beside the program file)
// whose root object implements IOrbelaPlugin and whose metadata JSON names
// that object's class in "Description":
//
//   class TMujPlugin : public QObject, public orbela::shell::IOrbelaPlugin {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID ORBELA_PLUGIN_IID FILE "TMujPlugin.json") // {"Description": "TMujPlugin"}
//       Q_INTERFACES(orbela::shell::IOrbelaPlugin)
//       …
//   };
//
// It is built against the program's headers with the same compiler. Only this
// header is shared: the plug-in links QtCore and reaches the data modules
// through the pointers it is given.

#include <QtPlugin>

class QPluginLoader;

namespace orbela::data {
class TdmAbs;
class TdmG;
} // namespace orbela::data

namespace orbela::shell {

class IOrbelaPlugin {
public:
    virtual ~IOrbelaPlugin() = default;
    // Called once after loading. Package is the plug-in's own library; G is
    // the global module, L, C and K the ledger's, the single-entry books' and
    // the office's firm modules; the four R slots are always null.
    virtual void Connect(QPluginLoader* Package, data::TdmG* G, data::TdmAbs* L, data::TdmAbs* C, data::TdmAbs* R1,
                         data::TdmAbs* R2, data::TdmAbs* R3, data::TdmAbs* R4, data::TdmAbs* K) = 0;
    // The main window has just rebuilt its menus.
    virtual void MenusChanged() = 0;
};

} // namespace orbela::shell

#define ORBELA_PLUGIN_IID "cz.orbela.Plugin/1"
Q_DECLARE_INTERFACE(orbela::shell::IOrbelaPlugin, ORBELA_PLUGIN_IID)
