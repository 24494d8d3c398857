#include "PressMatcher.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>

namespace tarvik {

namespace {

constexpr int kLeftButton = 1;
// A program whose buttons were looked up longer before a press than this is
// looked up again when the press finds none of them.
constexpr auto kStaleAfter = std::chrono::milliseconds(500);

bool IsActivationKey(unsigned long keysym)
{
    return keysym == XK_space || keysym == XK_Return || keysym == XK_KP_Enter;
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
    if (std::optional<CachedProgram> program = m_cache.find(pid))
        return program;
    m_lookUp(pid);
    return m_cache.find(pid);
}

void PressMatcher::onButtonPress(const InputEvent& event)
{
    m_pending.reset();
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
    const EventJournal::Answer atPress = button->box.empty()
                                             ? EventJournal::Answer{m_journal.catchUp(program->busName, button->key), {}}
                                             : m_journal.askText(button->box);
    m_pending = Pending{*button, program->busName, event.window->window, 0, event.time, atPress};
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

void PressMatcher::onKeyPress(const InputEvent& event)
{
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
    std::string focused;
    if (activation && !program->buttons.empty()) {
        // The focus event of a Tab pressed just before may still be on its way.
        m_journal.catchUp(program->busName, program->buttons.front().key);
        focused = m_journal.focusAt(program->busName, Clock::now());
    }
    const unsigned long typed = static_cast<unsigned long>(std::tolower(static_cast<int>(event.keysym)));
    const auto button = std::find_if(program->buttons.begin(), program->buttons.end(), [&](const CachedButton& b) {
        return activation ? !focused.empty() && b.key == focused : b.mnemonic == typed;
    });
    if (button != program->buttons.end())
        m_pending = Pending{*button, program->busName, event.window->window, event.detail, event.time, {}};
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
// act on a button at its release, so what the press makes the program do to
// the box comes after it, while an amount typed just before the press, still
// on its way over the bus when the press began, is counted. What the program
// announced before it answers is all there first.
void PressMatcher::report(const Pending& pending, Clock::time_point time)
{
    Press press;
    press.bindingNumber = pending.button.bindingNumber;
    press.window = pending.window;
    if (!pending.button.box.empty()) {
        m_journal.catchUp(pending.busName, pending.button.key);
        press.amountText =
            m_journal.textAtPress(pending.button.box, pending.busName, pending.button.key, pending.pressed,
                                  pending.atPress, time);
    }
    m_report(press);
}

} // namespace tarvik
