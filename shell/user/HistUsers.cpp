/*
 * Points the inherited history at the system ini for storage.
 */
#include "shell/user/HistUsers.h"

#include "data/paths/Paths.h"

namespace orbela::shell {

QString THistUsers::StorageFile() const
{
    return data::SystemIniFile();
}

} // namespace orbela::shell
