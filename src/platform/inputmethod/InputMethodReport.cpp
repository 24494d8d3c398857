#include "platform/inputmethod/InputMethodReport.h"

#include <string_view>

namespace kavindo {

std::string InputMethodSummary(const FrameworkFinding& finding)
{
    if (finding.control) {
        const std::string name(finding.control->name());
        return name + (finding.mode ? " composing (" + *finding.mode + "): switched for each identifier"
                                    : " not composing: keys go as typed");
    }
    if (!finding.uncontrolled.empty())
        return finding.uncontrolled + " not answering: identifiers with letters refused";
    return "none";
}

std::string InputMethodReport(const FrameworkFinding& finding, const char* desktop)
{
    std::string text = "input method: ";
    if (!finding.control && finding.uncontrolled.empty())
        return text + "none (no framework named by XMODIFIERS, GTK_IM_MODULE or QT_IM_MODULE, none on the session "
                      "bus): keys go as typed\n";
    if (!finding.control) {
        text += finding.uncontrolled + " (named by the session or on its bus, but it does not answer";
        if (!finding.error.empty())
            text += ": " + finding.error;
        return text + ")\n  identifiers with letters are refused while it may compose them; digits go as typed\n";
    }
    const std::string_view name = finding.control->name();
    text += std::string(name) + " (answers; " + (finding.mode ? "composing now: " + *finding.mode : "not composing now") +
            ")\n";
    if (name == "fcitx5")
        return text + "  for each identifier it is told to pass keys (Deactivate, which commits an open composition), "
                      "then the operator's input method is set again (SetCurrentIM)\n";
    text += "  for each identifier a composing engine is replaced by the keyboard engine of its layout "
            "(SetGlobalEngine), then the operator's engine is set again; IBus drops a composition left open\n";
    if (desktop && std::string_view(desktop).find("GNOME") != std::string_view::npos)
        text += "  GNOME manages IBus from its input sources: its indicator does not show the moment's switch, "
                "and the engine found before each identifier is the one set again\n";
    return text;
}

} // namespace kavindo
