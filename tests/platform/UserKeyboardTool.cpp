// The keyboard of a person at a test desktop under headless sway, for tests
// written in other languages: a virtual keyboard with the "us" layout that
// stays for as long as the tool runs (the seat gives no window the focus
// without a keyboard). It prints "ready", then taps the evdev key codes of
// each line read from its input, one after another, and prints "done" once
// the compositor has taken them.
#include "UserKeyboard.h"

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    kavindo::test::UserKeyboard keyboard("us", false);
    if (!keyboard.ready()) {
        std::cerr << "wayland-user-keyboard: no compositor with virtual keyboards\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream keys(line);
        for (std::uint32_t key = 0; keys >> key;)
            keyboard.tap(key);
        std::cout << "done" << std::endl;
    }
    return 0;
}
