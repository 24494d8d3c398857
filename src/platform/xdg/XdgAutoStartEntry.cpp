#include "platform/xdg/XdgAutoStartEntry.h"

#include "platform/xdg/AutoStart.h"

namespace kavindo {

bool XdgAutoStartEntry::enable(std::string_view programPath)
{
    return RegisterAutoStart(programPath);
}

bool XdgAutoStartEntry::disable()
{
    return RemoveAutoStart();
}

std::string XdgAutoStartEntry::location() const
{
    return AutoStartEntryPath();
}

} // namespace kavindo
