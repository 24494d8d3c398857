#pragma once

#include <string>
#include <string_view>

namespace kavindo {

// Starting the program with every desktop session of the machine.
class AutoStartEntry {
public:
    virtual ~AutoStartEntry() = default;

    // Makes sessions start programPath (an absolute path). False when the
    // entry could not be written; nothing is changed then.
    virtual bool enable(std::string_view programPath) = 0;
    // True when sessions no longer start the program, also when they never did.
    virtual bool disable() = 0;
    // Where the entry lives, for a message that names what could not be written.
    virtual std::string location() const = 0;
};

} // namespace kavindo
