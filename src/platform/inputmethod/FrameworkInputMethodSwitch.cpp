#include "platform/inputmethod/FrameworkInputMethodSwitch.h"

#include "platform/inputmethod/InputMethodEnvironment.h"
#include "platform/inputmethod/InputMethodReport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace kavindo {

namespace {

// The session bus names of the frameworks: fcitx5 also owns IBus's, serving
// IBus's clients itself, so it is asked first.
bool NameOwned(const char* name)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value();
}

std::string OwnedFrameworkName()
{
    if (NameOwned("org.fcitx.Fcitx5") || NameOwned("org.fcitx.Fcitx"))
        return "fcitx";
    if (NameOwned("org.freedesktop.IBus"))
        return "ibus";
    return {};
}

} // namespace

FrameworkInputMethodSwitch::FrameworkInputMethodSwitch(std::string stateFile,
                                                       std::function<void(const std::string&)> log)
    : m_file(std::move(stateFile))
    , m_log(std::move(log))
{
}

FrameworkControl* FrameworkInputMethodSwitch::control(const std::string& name)
{
    if (name == m_fcitx5.name())
        return &m_fcitx5;
    if (name == m_ibus.name())
        return &m_ibus;
    return nullptr;
}

FrameworkFinding FrameworkInputMethodSwitch::find()
{
    FrameworkFinding finding;
    std::string error;
    finding.mode = m_fcitx5.composingMode(error);
    if (error.empty()) {
        finding.control = &m_fcitx5;
        return finding;
    }
    const std::string named = FrameworkNamedByEnvironment();
    const std::string owned = OwnedFrameworkName();
    if (named == "ibus" || owned == "ibus") {
        error.clear();
        finding.mode = m_ibus.composingMode(error);
        if (error.empty()) {
            finding.control = &m_ibus;
            return finding;
        }
    }
    finding.mode.reset();
    finding.uncontrolled = named.empty() ? owned : named;
    finding.error = error;
    return finding;
}

bool FrameworkInputMethodSwitch::passKeys(bool lettersAhead, std::string& reason)
{
    const std::lock_guard lock(m_mutex);
    putBackLocked();
    const FrameworkFinding finding = find();
    m_summary = InputMethodSummary(finding);
    m_lookedFor = true;
    if (finding.control && !finding.mode)
        return true;
    if (finding.control) {
        const SwitchedModeFile::Entry entry{std::string(finding.control->name()), *finding.mode};
        const bool recorded = m_file.write(entry);
        std::string error;
        if (finding.control->passKeys(error)) {
            m_switched = entry;
            return true;
        }
        if (recorded)
            m_file.remove();
        reason = "输入法 " + entry.framework + " 正在组字（" + entry.mode + "），本程序未能让它暂不组字（" + error + "）";
    } else if (!finding.uncontrolled.empty()) {
        reason = "输入法 " + finding.uncontrolled + " 可能会把字母组成汉字，而本程序无法让它暂不组字";
    } else {
        return true;
    }
    if (!lettersAhead)
        return true;
    reason += "，为免输入错误的字符，暂不输入含字母的标识号；请把输入法切换到英文后再刷卡";
    return false;
}

void FrameworkInputMethodSwitch::restore()
{
    const std::lock_guard lock(m_mutex);
    putBackLocked();
    // At start-up: the status tells what is there before the first card.
    if (!m_lookedFor)
        m_summary = InputMethodSummary(find());
    m_lookedFor = true;
}

std::string FrameworkInputMethodSwitch::summary()
{
    const std::lock_guard lock(m_mutex);
    return m_summary;
}

void FrameworkInputMethodSwitch::putBackLocked()
{
    const bool ours = m_switched.has_value();
    const std::optional<SwitchedModeFile::Entry> entry = ours ? m_switched : m_file.read();
    if (!entry)
        return;
    FrameworkControl* framework = control(entry->framework);
    std::string error = "unknown framework";
    if (framework) {
        // The keys the application forwarded are handled in the mode they were typed in.
        if (ours)
            framework->roundTrip();
        if (framework->putBack(entry->mode, error)) {
            m_file.remove();
            m_switched.reset();
            m_loggedPutBackFailure = false;
            return;
        }
    } else {
        m_file.remove();
    }
    // Kept (in the file, and in memory where the file cannot be written) to be
    // tried again before the next identifier: a framework that restarts is
    // back in a moment.
    if (!m_loggedPutBackFailure && m_log)
        m_log("输入法 " + entry->framework + " 的状态（" + entry->mode + "）未能恢复：" + error);
    m_loggedPutBackFailure = true;
}

} // namespace kavindo
