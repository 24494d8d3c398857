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

ControlLocator ReadLocator(const IniDocument& file, std::string_view stem, std::size_t index)
{
    const LocatorKeys keys(stem, index);
    return {file.read(kSectionHook, keys.program), file.read(kSectionHook, keys.window),
            file.read(kSectionHook, keys.path), file.read(kSectionHook, keys.role)};
}

void StoreLocator(IniDocument& file, std::string_view stem, std::size_t index, const ControlLocator& locator)
{
    const LocatorKeys keys(stem, index);
    file.set(kSectionHook, keys.program, locator.program);
    file.set(kSectionHook, keys.window, locator.window);
    file.set(kSectionHook, keys.path, locator.path);
    file.set(kSectionHook, keys.role, locator.role);
}

} // namespace

void LoadBindingLocators(const IniDocument& file, BindingLocators& locators)
{
    for (std::size_t i = 0; i < locators.size(); ++i) {
        if (ReadUnsignedNumber(file.read(kSectionHook, "Edit" + std::to_string(i))) == 0)
            continue;
        locators[i].button = ReadLocator(file, "Button", i);
        locators[i].amount = ReadLocator(file, "Edit", i);
    }
}

void StoreBindingLocators(IniDocument& file, const BindingLocators& locators)
{
    for (std::size_t i = 0; i < locators.size(); ++i) {
        StoreLocator(file, "Button", i, locators[i].button);
        StoreLocator(file, "Edit", i, locators[i].amount);
    }
}

} // namespace kavindo
