#pragma once

#include <string>

namespace kavindo {

// An input method framework (fcitx5, IBus) in Chinese mode composes the keys we
// synthesise like any others: a letter opens a composition and the digit after
// it picks a candidate. This makes it pass the keys of one identifier as typed
// and puts the operator's mode back afterwards.
class InputMethodSwitch {
public:
    virtual ~InputMethodSwitch() = default;

    // Before the keys of one identifier. True when they will arrive as typed:
    // no framework would compose them, or the one that would now passes them
    // until restore(). False, with a reason for the operator, when a framework
    // may compose them and cannot be told not to, and letters are ahead: digits
    // and signs alone pass a framework that has nothing open.
    virtual bool passKeys(bool lettersAhead, std::string& reason) = 0;

    // After the keys: once the framework has taken in every key sent before,
    // puts back what passKeys changed, or what a copy of the program that
    // ended in between left changed. From any thread; does nothing when
    // nothing is changed.
    virtual void restore() = 0;

    // The framework found at the last identifier or start-up and what it did
    // with the keys, in a line for the workstation's status.
    virtual std::string summary() = 0;
};

} // namespace kavindo
