#include "core/ButtonBinding.h"

#include "common/NumberText.h"
#include "core/SettingsFile.h"
#include "common/Utf8.h"

#include <cstring>
#include <string>

namespace kavindo {

namespace {

std::string KeyName(std::string_view stem, std::size_t index)
{
    return std::string(stem) + std::to_string(index);
}

} // namespace

void LoadButtonBindings(const IniDocument& file, ButtonBindings& bindings)
{
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const std::uint32_t amountId = ReadUnsignedNumber(file.read(kSectionHook, KeyName("Edit", i)));
        if (amountId == 0)
            continue;
        ButtonBinding& binding = bindings[i];
        binding.amountId = amountId;
        binding.buttonId = ReadUnsignedNumber(file.read(kSectionHook, KeyName("ButtonID", i)));
        const std::string caption = file.read(kSectionHook, KeyName("Button", i));
        if (!caption.empty())
            CopyToField(binding.caption, caption);
    }
}

void StoreButtonBindings(IniDocument& file, const ButtonBindings& bindings)
{
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& binding = bindings[i];
        const std::string_view caption = FieldText(binding.caption);
        file.set(kSectionHook, KeyName("Button", i), caption);
        file.set(kSectionHook, KeyName("ButtonID", i), std::to_string(binding.buttonId));
        file.set(kSectionHook, KeyName("Edit", i), std::to_string(binding.amountId));
    }
}

} // namespace kavindo
