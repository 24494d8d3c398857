#include "platform/native/KeyOutputChoice.h"

#include <algorithm>
#include <cstring>

namespace kavindo {

namespace {

constexpr std::string_view kAuto = "auto";

bool Set(const char* value)
{
    return value && *value;
}

std::optional<KeyOutputBackend> BackendNamed(std::string_view name)
{
    for (const KeyOutputBackend b : kAllKeyOutputBackends)
        if (KeyOutputBackendName(b) == name)
            return b;
    return std::nullopt;
}

std::vector<KeyOutputBackend> Order(SessionKind session)
{
    // On X11, XTest reaches every window; the others would only add a device.
    if (session == SessionKind::X11)
        return {KeyOutputBackend::XTest};
    return {kAllKeyOutputBackends.begin(), kAllKeyOutputBackends.end()};
}

std::string NotAvailable(const BackendProbe& probe)
{
    return "not available: " + probe.detail;
}

KeyOutputChoice Forced(const KeyOutputFacts& facts, KeyOutputBackend forced)
{
    KeyOutputChoice choice;
    choice.backend = forced;
    const std::string name(KeyOutputBackendName(forced));
    choice.why = "forced by the setting KeyOutput=" + name;
    if (!facts[forced].available)
        choice.why += ", although " + NotAvailable(facts[forced]);
    for (const KeyOutputBackend b : kAllKeyOutputBackends)
        if (b != forced)
            choice.passedOver.push_back({b, "the setting KeyOutput forces " + name});
    return choice;
}

KeyOutputChoice Automatic(const KeyOutputFacts& facts)
{
    const std::vector<KeyOutputBackend> order = Order(facts.session);
    const auto first = std::find_if(order.begin(), order.end(), [&](KeyOutputBackend b) { return facts[b].available; });
    KeyOutputChoice choice;
    if (first != order.end()) {
        choice.backend = *first;
        choice.why = facts[*first].detail;
    } else {
        choice.backend = KeyOutputBackend::XTest;
        choice.why = "nothing is available; " + NotAvailable(facts[KeyOutputBackend::XTest]);
    }
    const std::string chosen(KeyOutputBackendName(choice.backend));
    // Whatever is available besides the chosen one comes after it in the order.
    for (const KeyOutputBackend b : order) {
        if (b == choice.backend)
            continue;
        if (!facts[b].available) {
            choice.passedOver.push_back({b, NotAvailable(facts[b])});
        } else {
            choice.passedOver.push_back({b, "available, but " + chosen + " comes first"});
            choice.fallbacks.push_back(b);
        }
    }
    for (const KeyOutputBackend b : kAllKeyOutputBackends)
        if (std::find(order.begin(), order.end(), b) == order.end())
            choice.passedOver.push_back({b, "not used on an X11 session, where XTest reaches every window"});
    return choice;
}

} // namespace

std::string_view KeyOutputBackendName(KeyOutputBackend backend)
{
    switch (backend) {
    case KeyOutputBackend::Portal:
        return "portal";
    case KeyOutputBackend::VirtualKeyboard:
        return "virtual-keyboard";
    case KeyOutputBackend::Uinput:
        return "uinput";
    case KeyOutputBackend::XTest:
        return "xtest";
    }
    return "";
}

SessionKind SessionKindOf(const char* xdgSessionType, const char* waylandDisplay, const char* display)
{
    if (xdgSessionType && std::strcmp(xdgSessionType, "wayland") == 0)
        return SessionKind::Wayland;
    if (xdgSessionType && std::strcmp(xdgSessionType, "x11") == 0)
        return SessionKind::X11;
    if (Set(waylandDisplay))
        return SessionKind::Wayland;
    if (Set(display))
        return SessionKind::X11;
    return SessionKind::Unknown;
}

KeyOutputChoice ChooseKeyOutput(const KeyOutputFacts& facts, std::string_view setting)
{
    if (const std::optional<KeyOutputBackend> forced = BackendNamed(setting))
        return Forced(facts, *forced);
    KeyOutputChoice choice = Automatic(facts);
    if (!setting.empty() && setting != kAuto)
        choice.why += " (the setting KeyOutput=" + std::string(setting) + " is none of auto, portal, "
                      "virtual-keyboard, uinput, xtest: chosen as for auto)";
    return choice;
}

std::string KeyOutputChoiceReport(const KeyOutputChoice& choice)
{
    std::string text = "key output: " + std::string(KeyOutputBackendName(choice.backend)) + " (" + choice.why + ")\n";
    for (const PassedOver& other : choice.passedOver)
        text += "  passed over " + std::string(KeyOutputBackendName(other.backend)) + ": " + other.reason + '\n';
    return text;
}

} // namespace kavindo
