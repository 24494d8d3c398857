#include "PressMatcher.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace tarvik {

namespace {

constexpr int kLeftButton = 1;
// A program whose buttons were looked up longer before a press than this is
// looked up again when the press finds none of them.
constexpr auto kStaleAfter = std::chrono::milliseconds(500);

// How long a program that fell behind its input may take to announce where
// the keys before an activation key moved its focus.
constexpr auto kFocusKeysWait = std::chrono::seconds(2);
// Keys of focus moves remembered at most: each is answered by one announcement
// kept in the journal.
constexpr std::size_t kKeptFocusKeys = 16;

bool IsActivationKey(unsigned long keysym)
{
    return keysym == XK_space || keysym == XK_Return || keysym == XK_KP_Enter;
}

bool IsFocusKey(unsigned long keysym)
{
    return keysym == XK_Tab || keysym == XK_ISO_Left_Tab || keysym == XK_Left || keysym == XK_Right ||
           keysym == XK_Up || keysym == XK_Down;
}

} // namespace

PressMatcher::PressMatcher(ButtonCache& cache, EventJournal& journal, LookUp lookUp, Reporter report)
    : m_cache(cache), m_journal(journal), m_lookUp(std::move(lookUp)), m_report(std::move(report))
{
}

void PressMatcher::handle(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::MouseDown:
        if (event.detail == kLeftButton)
            onButtonPress(event);
        break;
    case InputEvent::Kind::MouseUp:
        if (event.detail == kLeftButton)
            onButtonRelease(event);
        break;
    case InputEvent::Kind::KeyDown:
        onKeyPress(event);
        break;
    case InputEvent::Kind::KeyUp:
        onKeyRelease(event);
        break;
    }
}

std::optional<CachedProgram> PressMatcher::programFor(pid_t pid)
{
    if (std::optional<CachedProgram> program = m_cache.find(pid);
        program && !m_journal.replacedSince(program->busName, program->seen))
        return program;
    m_lookUp(pid);
    return m_cache.find(pid);
}

EventJournal::Answer PressMatcher::ask(const CachedProgram& program, const CachedButton& button)
{
    return button.box.empty() ? EventJournal::Answer{m_journal.catchUp(program.busName, button.key), {}, Clock::now()}
                              : m_journal.askText(button.box);
}

void PressMatcher::onButtonPress(const InputEvent& event)
{
    m_pending.reset();
    m_focusKeys.pressed.clear();
    if (!event.window)
        return;
    const auto hit = [&](const CachedProgram& program) {
        return std::find_if(program.buttons.begin(), program.buttons.end(),
                            [&](const CachedButton& button) { return button.extents.contains(event.x, event.y); });
    };
    std::optional<CachedProgram> program = programFor(event.window->pid);
    // Missed: a window with bound buttons may have moved since (a window
    // manager places a new window after it is shown); a program without any
    // is looked at again only after a while.
    if (program && hit(*program) == program->buttons.end() &&
        (!program->buttons.empty() || program->seen + kStaleAfter < event.time)) {
        m_lookUp(event.window->pid);
        program = m_cache.find(event.window->pid);
    }
    if (!program)
        return;
    const auto button = hit(*program);
    if (button == program->buttons.end())
        return;
    // The program answers before it takes in the release, as a rule: what it
    // announced until then, and the text it gives, came before the click did anything.
    m_pending = Pending{*button, program->busName, event.window->window, 0, EventJournal::TakenIn::ClickRelease,
                        event.time, ask(*program, *button)};
}

void PressMatcher::onButtonRelease(const InputEvent& event)
{
    if (!m_pending || m_pending->keycode != 0)
        return;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    // Pressed on the button and released beside it: no click.
    if (pending.button.extents.contains(event.x, event.y))
        report(pending, event.time);
}

void PressMatcher::noteFocusKey(const InputEvent& event)
{
    const pid_t pid = event.window ? event.window->pid : 0;
    if (pid != m_focusKeys.pid)
        m_focusKeys = FocusKeys{pid, {}};
    m_focusKeys.pressed.push_back(event.time);
    if (m_focusKeys.pressed.size() > kKeptFocusKeys)
        m_focusKeys.pressed.erase(m_focusKeys.pressed.begin());
}

// A program answers the monitor's question as soon as it reads it, which may
// be before it took in the Tab pressed just before the activation key: a busy
// program's input waits. Each key that moves the focus is answered by the
// program announcing the control it moved to, so the focus is known once all
// of them were announced.
std::string PressMatcher::focusAtActivation(const CachedProgram& program, pid_t pid)
{
    m_journal.catchUp(program.busName, program.buttons.front().key);
    const FocusKeys keys = std::exchange(m_focusKeys, FocusKeys{});
    if (keys.pid != pid || keys.pressed.empty())
        return m_journal.focusAt(program.busName, Clock::now());
    return m_journal.focusAfterChanges(program.busName, keys.pressed.front(), keys.pressed.size(), kFocusKeysWait);
}

void PressMatcher::onKeyPress(const InputEvent& event)
{
    if (IsFocusKey(event.keysym) && !event.altHeld) {
        noteFocusKey(event);
        return;
    }
    const bool activation = IsActivationKey(event.keysym);
    const bool mnemonic = event.altHeld && event.keysym < 0x80 && std::isalnum(static_cast<int>(event.keysym));
    if (!activation && !mnemonic)
        return;
    m_pending.reset();
    if (!event.window)
        return;
    const std::optional<CachedProgram> program = programFor(event.window->pid);
    if (!program)
        return;
    const std::string focused =
        activation && !program->buttons.empty() ? focusAtActivation(*program, event.window->pid) : std::string();
    const unsigned long typed = static_cast<unsigned long>(std::tolower(static_cast<int>(event.keysym)));
    const auto button = std::find_if(program->buttons.begin(), program->buttons.end(), [&](const CachedButton& b) {
        return activation ? !focused.empty() && b.key == focused : b.mnemonic == typed;
    });
    if (button == program->buttons.end())
        return;
    // Space, as a click, at its release; Enter and a mnemonic as they go down.
    const EventJournal::TakenIn takenIn =
        event.keysym == XK_space ? EventJournal::TakenIn::KeyUp : EventJournal::TakenIn::KeyDown;
    m_pending = Pending{*button, program->busName, event.window->window, event.detail, takenIn, event.time,
                        ask(*program, *button)};
}

void PressMatcher::onKeyRelease(const InputEvent& event)
{
    if (!m_pending || m_pending->keycode != event.detail)
        return;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    report(pending, event.time);
}

// The amount is the box's text when the program took in the press: programs
// act on a click and on Space at the release, so what the press makes the
// program do to the box comes after it, while an amount typed just before the
// press, still on its way over the bus when the press began, is counted; on
// Enter and a mnemonic as the key goes down. What the program announced before
// it answers is all there first. An amount in doubt is not passed on: the
// dialog opens with an empty amount for the operator to type.
void PressMatcher::report(const Pending& pending, Clock::time_point time)
{
    Press press;
    press.bindingNumber = pending.button.bindingNumber;
    press.window = pending.window;
    if (!pending.button.box.empty()) {
        m_journal.catchUp(pending.busName, pending.button.key);
        const std::optional<EventJournal::Amount> amount =
            m_journal.textAtPress(pending.button.box, pending.busName, pending.button.key, pending.takenIn,
                                  pending.pressed, pending.atPress, time);
        if (amount && amount->doubtful)
            std::fprintf(stderr, "tarvik-monitor: the amount at the press of binding %d is in doubt; it is left empty\n",
                         static_cast<int>(pending.button.bindingNumber));
        if (amount)
            press.amountText = amount->doubtful ? std::string() : amount->text;
    }
    m_report(press);
}

} // namespace tarvik
