// Which framework the session's variables name, and which keyboard engine
// stands in for a composing IBus engine of a layout.
#include "platform/inputmethod/IBusControl.h"
#include "platform/inputmethod/InputMethodEnvironment.h"
#include "platform/inputmethod/SwitchedModeFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Variables {
    const char* xmodifiers;
    const char* gtkModule;
    const char* qtModule;
    const char* framework;
};

void PrintTo(const Variables& v, std::ostream* out)
{
    const auto text = [](const char* value) { return value ? std::string(value) : std::string("(unset)"); };
    *out << text(v.xmodifiers) << ' ' << text(v.gtkModule) << ' ' << text(v.qtModule);
}

class FrameworkNamed : public ::testing::TestWithParam<Variables> {};

TEST_P(FrameworkNamed, FromTheModulesThenXim)
{
    const Variables& v = GetParam();
    EXPECT_EQ(kavindo::FrameworkNamedBy(v.xmodifiers, v.gtkModule, v.qtModule), v.framework);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, FrameworkNamed,
    ::testing::Values(Variables{nullptr, nullptr, nullptr, ""}, Variables{"@im=none", "", "", ""},
                      Variables{"@im=fcitx", "fcitx", "fcitx", "fcitx"}, Variables{nullptr, nullptr, "fcitx5", "fcitx"},
                      Variables{"@im=ibus", "ibus", "ibus", "ibus"}, Variables{nullptr, "ibus", nullptr, "ibus"},
                      // GTK's module hands keys to the XIM server XMODIFIERS names.
                      Variables{"@im=fcitx", "xim", nullptr, "fcitx"},
                      Variables{"@im=ibus@other=x", "gtk-im-context-simple", "compose", "ibus"},
                      // Another framework composes too, and cannot be controlled.
                      Variables{nullptr, "uim", nullptr, "uim"},
                      Variables{nullptr, "wayland", "wayland", ""}));

TEST(KeyboardEngine, OfTheComposingEnginesLayout)
{
    const QStringList engines{QStringLiteral("xkb:us::eng"), QStringLiteral("xkb:de::ger"),
                              QStringLiteral("xkb:de:nodeadkeys:ger")};
    EXPECT_EQ(kavindo::KeyboardEngineFor(QStringLiteral("default"), {}, engines), QStringLiteral("xkb:us::eng"));
    EXPECT_EQ(kavindo::KeyboardEngineFor(QStringLiteral("de"), {}, engines), QStringLiteral("xkb:de::ger"));
    EXPECT_EQ(kavindo::KeyboardEngineFor(QStringLiteral("de"), QStringLiteral("nodeadkeys"), engines),
              QStringLiteral("xkb:de:nodeadkeys:ger"));
    EXPECT_EQ(kavindo::KeyboardEngineFor(QStringLiteral("fr"), {}, engines), QStringLiteral("xkb:us::eng"));
}

TEST(SwitchedModeFile, KeepsTheModeUntilRemoved)
{
    const kavindo::test::TempDir folder;
    const kavindo::SwitchedModeFile file((folder.path() / "kavindo-input-method").string());
    EXPECT_FALSE(file.read());
    ASSERT_TRUE(file.write({"fcitx5", "pinyin"}));
    const auto entry = file.read();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->framework, "fcitx5");
    EXPECT_EQ(entry->mode, "pinyin");
    file.remove();
    EXPECT_FALSE(file.read());
}

} // namespace
