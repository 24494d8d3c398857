#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavindo {

// One input method framework as far as typing an identifier needs it.
// Every call waits for the framework's answer; an error says what failed.
class FrameworkControl {
public:
    virtual ~FrameworkControl() = default;

    // "fcitx5", "ibus": the name in the state file, the log and `scan --check`.
    virtual std::string_view name() const = 0;

    // Whether the framework runs here and answers.
    virtual bool answers() = 0;

    // The mode the operator's keys are in when it composes them ("pinyin",
    // "libpinyin"); none when it passes them as typed. Empty error: it answered.
    virtual std::optional<std::string> composingMode(std::string& error) = 0;

    // Makes it pass keys as typed; an open composition is committed.
    virtual bool passKeys(std::string& error) = 0;

    // Puts back the mode composingMode returned.
    virtual bool putBack(const std::string& mode, std::string& error) = 0;

    // Returns once the framework has handled every key event the application
    // forwarded to it before the call.
    virtual void roundTrip() = 0;
};

} // namespace kavindo
