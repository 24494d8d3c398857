#include "lookup/IdentityDatabaseCheck.h"

#include "core/NoticeDisplay.h"
#include "lookup/IdentityConnection.h"
#include "lookup/OdbcConnectionString.h"

namespace kavindo {

namespace {

// The check runs without windows: the tip's notices are not needed, the
// outcome is the line itself.
class NoTip : public NoticeDisplay {
public:
    void showTip(std::string_view) override {}
    void hideTip() override {}
};

} // namespace

std::string IdentityDatabaseCheck()
{
    const OdbcConnectionSettings settings = ReadOdbcConnectionSettings();
    const std::string target = "driver " + settings.driver + ", server " + settings.server + ", database "
                               + settings.database;
    NoTip tip;
    IdentityConnection connection(tip);
    if (connection.ConnectDatabase())
        return "identity database: connected (" + target + ")";
    return "identity database: not connected (" + target + "): " + connection.lastError();
}

} // namespace kavindo
