#include "shell/common/UnsavedRecord.h"

namespace orbela::shell {

std::function<bool()>& CheckNoUnsavedRecordHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool CheckNoUnsavedRecord()
{
    const auto& hook = CheckNoUnsavedRecordHook();
    return hook ? hook() : true;
}

} // namespace orbela::shell
