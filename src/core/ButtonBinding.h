#pragma once

#include "core/IniDocument.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavindo {

// Binds one button of another charging program to that program's amount box.
// The monitor library reads the array of five in place, so the layout is an
// interface: 128 bytes per record, little-endian, no padding.
struct ButtonBinding {
    char caption[116];          // the button's text as captured, zero-terminated, rest zero
    std::uint32_t buttonId;     // the button's control identifier (0: not bound)
    std::uint32_t amountId;     // the amount box's control identifier (0: not bound)
    std::uint32_t bindingNumber; // 10101 + index: how the monitor reports a use of the button
};

static_assert(sizeof(ButtonBinding) == 128);
static_assert(offsetof(ButtonBinding, caption) == 0);
static_assert(offsetof(ButtonBinding, buttonId) == 116);
static_assert(offsetof(ButtonBinding, amountId) == 120);
static_assert(offsetof(ButtonBinding, bindingNumber) == 124);

inline constexpr std::size_t kButtonBindingCount = 5;
inline constexpr std::uint32_t kFirstBindingNumber = 10101;

using ButtonBindings = std::array<ButtonBinding, kButtonBindingCount>;
static_assert(sizeof(ButtonBindings) == kButtonBindingCount * 128);

// Section "HOOK". A record is read only when its amount key is above 0; a record
// whose amount key is missing or 0 keeps what it held.
void LoadButtonBindings(const IniDocument& file, ButtonBindings& bindings);

// Puts all five records into the file's document.
void StoreButtonBindings(IniDocument& file, const ButtonBindings& bindings);

} // namespace kavindo
