#include "core/ControlLocator.h"

#include "common/NumberText.h"
#include "core/SettingsFile.h"

#include <string_view>

namespace kavindo {

namespace {

// The keys of one locator: "<stem>Program<i>", "<stem>Window<i>", ...
struct LocatorKeys {
    std::string program, window, path, role;

    LocatorKeys(std::string_view stem, std::size_t index)
    {
        const std::string suffix = std::to_string(index);
        program = std::string(stem) + "Program" + suffix;
        window = std::string(stem) + "Window" + suffix;
        path = std::string(stem) + "Path" + suffix;
        role = std::string(stem) + "Role" + suffix;
    }
};

ControlLocator ReadLocator(std::string_view stem, std::size_t index)
{
    const LocatorKeys keys(stem, index);
    return {ReadSetting(kSectionHook, keys.program), ReadSetting(kSectionHook, keys.window),
            ReadSetting(kSectionHook, keys.path), ReadSetting(kSectionHook, keys.role)};
}

bool WriteLocator(std::string_view stem, std::size_t index, const ControlLocator& locator)
{
    const LocatorKeys keys(stem, index);
    bool written = WriteSetting(kSectionHook, keys.program, locator.program);
    written &= WriteSetting(kSectionHook, keys.window, locator.window);
    written &= WriteSetting(kSectionHook, keys.path, locator.path);
    written &= WriteSetting(kSectionHook, keys.role, locator.role);
    return written;
}

} // namespace

void LoadBindingLocators(BindingLocators& locators)
{
    for (std::size_t i = 0; i < locators.size(); ++i) {
        if (ReadUnsignedNumber(ReadSetting(kSectionHook, "Edit" + std::to_string(i))) == 0)
            continue;
        locators[i].button = ReadLocator("Button", i);
        locators[i].amount = ReadLocator("Edit", i);
    }
}

bool SaveBindingLocators(const BindingLocators& locators)
{
    bool saved = true;
    for (std::size_t i = 0; i < locators.size(); ++i) {
        saved &= WriteLocator("Button", i, locators[i].button);
        saved &= WriteLocator("Edit", i, locators[i].amount);
    }
    return saved;
}

} // namespace kavindo
