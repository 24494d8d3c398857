#include "platform/uinput/LayoutKeys.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <vector>

namespace kavindo {

namespace {

// XKB keycodes are the kernel's key codes plus 8, from the X11 days.
constexpr std::uint32_t kEvdevOffset = 8;
// Programs under XWayland know keycodes up to 255 only; the keys above (a Euro
// key, say) would not reach them.
constexpr xkb_keycode_t kLastX11Keycode = 255;

const char* NameOrNull(const std::string& name)
{
    return name.empty() ? nullptr : name.c_str();
}

std::uint32_t MaskOf(xkb_keymap* keymap, const char* name)
{
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

} // namespace

std::unique_ptr<LayoutKeys> LayoutKeys::compile(const LayoutNames& names, std::string& reason)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        reason = "无法初始化xkbcommon";
        return nullptr;
    }
    const xkb_rule_names ruleNames{NameOrNull(names.rules), NameOrNull(names.model), NameOrNull(names.layout),
                                   NameOrNull(names.variant), NameOrNull(names.options)};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &ruleNames, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        reason = "无法编译键盘布局 " + (names.layout.empty() ? std::string("(默认)") : names.layout);
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<LayoutKeys>(new LayoutKeys(context, keymap));
}

std::unique_ptr<LayoutKeys> LayoutKeys::compile(const std::string& keymapText, std::string& reason)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        reason = "无法初始化xkbcommon";
        return nullptr;
    }
    xkb_keymap* keymap = xkb_keymap_new_from_string(context, keymapText.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        reason = "无法编译桌面当前的键盘布局";
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<LayoutKeys>(new LayoutKeys(context, keymap));
}

LayoutKeys::LayoutKeys(xkb_context* context, xkb_keymap* keymap)
    : m_context(context)
    , m_keymap(keymap)
    , m_state(xkb_state_new(keymap))
    , m_shiftMask(MaskOf(keymap, XKB_MOD_NAME_SHIFT))
    , m_capsMask(MaskOf(keymap, XKB_MOD_NAME_CAPS))
{
    // AltGr is whatever real modifier the level-three key sets (Mod5 in the
    // shipped layouts); a layout without such a key has no third level to reach.
    if (const auto key = keyOf(XKB_KEY_ISO_Level3_Shift)) {
        xkb_state* probe = xkb_state_new(keymap);
        xkb_state_update_key(probe, *key + kEvdevOffset, XKB_KEY_DOWN);
        m_levelThreeMask = xkb_state_serialize_mods(probe, XKB_STATE_MODS_DEPRESSED);
        xkb_state_unref(probe);
    }
}

LayoutKeys::~LayoutKeys()
{
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

std::optional<LayoutKeys::Placement> LayoutKeys::find(std::uint32_t keysym, bool capsLock) const
{
    const std::uint32_t locked = capsLock ? m_capsMask : 0;
    // Fewest shifts first: a character on two keys is typed without holding
    // anything where that is possible.
    std::vector<std::uint32_t> tries{0, m_shiftMask};
    if (m_levelThreeMask)
        tries.insert(tries.end(), {m_levelThreeMask, m_shiftMask | m_levelThreeMask});
    for (const std::uint32_t held : tries) {
        xkb_state_update_mask(m_state, held, 0, locked, 0, 0, 0);
        const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(m_keymap), kLastX11Keycode);
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= last; ++keycode) {
            if (keycode < kEvdevOffset || xkb_state_key_get_one_sym(m_state, keycode) != keysym)
                continue;
            return Placement{static_cast<std::uint16_t>(keycode - kEvdevOffset), (held & m_shiftMask) != 0,
                             m_levelThreeMask && (held & m_levelThreeMask) == m_levelThreeMask};
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> LayoutKeys::keyOf(std::uint32_t keysym) const
{
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(m_keymap), kLastX11Keycode);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= last; ++keycode) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms);
        if (keycode >= kEvdevOffset && count == 1 && syms[0] == keysym)
            return static_cast<std::uint16_t>(keycode - kEvdevOffset);
    }
    return std::nullopt;
}

} // namespace kavindo
