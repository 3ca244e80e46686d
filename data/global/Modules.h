#pragma once
// The one instance of each data module, as the data foundation reaches them. Each
// module enters itself when it is constructed and leaves when it is destroyed. The
// ledger, single-entry and office modules live in layers above this one, so they
// are reached here as data modules; their own layers keep the typed instances
// (dmL, dmC, dmK).

#include <QString>
#include <functional>

namespace orbela::data {

class TdmAbs;
class TdmG;
class TdmLsys;

inline TdmG* dmG = nullptr;
inline TdmLsys* dmLsys = nullptr;
inline TdmAbs* dmLModule = nullptr;
inline TdmAbs* dmCModule = nullptr;
inline TdmAbs* dmKModule = nullptr;

// The organisation type of the open firm ("P", "J", "H"; empty without a firm):
// TdmL.GetTypOrganizace, installed by the ledger module while it exists.
inline std::function<QString()> TypOrganizaceSource;
inline QString CurrentTypOrganizace()
{
    return TypOrganizaceSource ? TypOrganizaceSource() : QString();
}

} // namespace orbela::data
