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

void LoadButtonBindings(ButtonBindings& bindings)
{
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const std::uint32_t amountId = ReadUnsignedNumber(ReadSetting(kSectionHook, KeyName("Edit", i)));
        if (amountId == 0)
            continue;
        ButtonBinding& binding = bindings[i];
        binding.amountId = amountId;
        binding.buttonId = ReadUnsignedNumber(ReadSetting(kSectionHook, KeyName("ButtonID", i)));
        const std::string caption = ReadSetting(kSectionHook, KeyName("Button", i));
        if (!caption.empty())
            CopyToField(binding.caption, caption);
    }
}

bool SaveButtonBindings(const ButtonBindings& bindings)
{
    bool saved = true;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& binding = bindings[i];
        const std::string_view caption = FieldText(binding.caption);
        saved &= WriteSetting(kSectionHook, KeyName("Button", i), caption);
        saved &= WriteSetting(kSectionHook, KeyName("ButtonID", i), std::to_string(binding.buttonId));
        saved &= WriteSetting(kSectionHook, KeyName("Edit", i), std::to_string(binding.amountId));
    }
    return saved;
}

} // namespace kavindo
