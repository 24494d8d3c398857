// The monitor against a Windows charging program under Wine (the tests' own,
// WineChargeToy.c), in a Wine prefix of this test program's own: bound with
// the picker as the settings dialog binds it, pressed by mouse and keyboard,
// its helper killed and the program restarted while bound. The same program
// built 32-bit is watched through the 32-bit helper, in the same prefix, where
// Wine runs 32-bit programs.
#include "libs/tarvik/WineProgramFixture.h"

#include <QDir>

#include <signal.h>

namespace kavindo::test {
namespace {

TEST_P(WineProgramTest, PickerBindsTheButtonAndTheAmountBoxByTheirControlIdentifiers)
{
    expectPickerBindsByIdentifiers();
}

TEST_P(WineProgramTest, ScanCheckNamesTheHelperOfTheRunningProgramsWordSize)
{
    expectCheckNamesTheHelperOfItsWordSize();
}

TEST_P(WineProgramTest, EveryActivationOfTheBoundButtonOpensTheDialogWithTheAmountTyped)
{
    expectEachActivationOpensTheDialog({{Activation::Click, "mouse click"},
                                        {Activation::TabSpace, "Tab and Space"},
                                        {Activation::TabEnter, "Tab and Enter"},
                                        {Activation::Mnemonic, "Alt+S"}});
}

TEST_P(WineProgramTest, TheOtherButtonAndTheDefaultButtonsEnterInTheAmountBoxOpenNoDialog)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(press(Activation::Click, "3.30", false));
    // Enter in the amount box presses 收费 as the window's default button, not on it.
    ASSERT_TRUE(enterInTheBox("4"));
    expectBoundPressOpensTheDialog(Activation::Click, "5.55");
}

TEST_P(WineProgramTest, ABindingOfTheDefaultButtonCountsEnterInTheAmountBox)
{
    ASSERT_TRUE(start("default push button"));
    ASSERT_TRUE(enterInTheBox("7"));
    EXPECT_EQ(dialogAmount(), "7");
}

// The helper's process, by what it runs and the prefix it runs in.
std::vector<pid_t> HelpersIn(const QString& prefix)
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile command("/proc/" + entry + "/cmdline"), environment("/proc/" + entry + "/environ");
        if (number && command.open(QIODevice::ReadOnly) && environment.open(QIODevice::ReadOnly) &&
            command.readAll().contains("tarvik-wine-helper.exe") &&
            environment.readAll().split('\0').contains(("WINEPREFIX=" + prefix).toUtf8()))
            found.push_back(pid);
    }
    return found;
}

TEST_P(WineProgramTest, AKilledHelperIsStartedAgainAndSeesTheNextPress)
{
    ASSERT_TRUE(start());
    expectBoundPressOpensTheDialog(Activation::Click, "1.25");
    const std::vector<pid_t> helpers = HelpersIn(m_prefix->environment().value("WINEPREFIX"));
    ASSERT_EQ(helpers.size(), 1u);
    const int watching = WineSetUp::Log().watching();
    ASSERT_EQ(kill(helpers.front(), SIGKILL), 0);
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return WineSetUp::Log().watching() > watching; }));
    expectBoundPressOpensTheDialog(Activation::Click, "2.50");
}

TEST_P(WineProgramTest, ARestartedProgramKeepsItsBinding)
{
    ASSERT_TRUE(start());
    expectBoundPressOpensTheDialog(Activation::Mnemonic, "6.10");
    const int watching = WineSetUp::Log().watching();
    m_program.reset();
    m_program = runToy();
    const std::optional<QPoint> corner = m_program->corner();
    ASSERT_TRUE(corner);
    m_corner = *corner;
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return WineSetUp::Log().watching() > watching; }));
    expectBoundPressOpensTheDialog(Activation::Click, "6.20");
}

INSTANTIATE_TEST_SUITE_P(Engine, WineProgramTest, ::testing::Values(Engine::SQLite), EngineParamName);

// The 32-bit build of the same program, watched through the 32-bit helper:
// the picker and the activations that reach the hook in different ways (a
// click, a key on the focused button), not the whole table again.
class Wine32ProgramTest : public WineProgramTest {
protected:
    void SetUp() override
    {
        if (toy().isEmpty())
            GTEST_SKIP() << "the 32-bit charging program was not built (no i686-w64-mingw32-gcc)";
        if (!wine::Runs32BitPrograms())
            GTEST_SKIP() << "Wine runs no 32-bit programs here: no wine32:i386, or a kernel without 32-bit emulation";
        WineProgramTest::SetUp();
    }
    QString toy() const override { return WINE_CHARGE_TOY32_PATH; }
    wine::Bitness bitness() const override { return wine::Bitness::Bits32; }
};

TEST_P(Wine32ProgramTest, PickerBindsTheButtonAndTheAmountBoxByTheirControlIdentifiers)
{
    expectPickerBindsByIdentifiers();
}

TEST_P(Wine32ProgramTest, ScanCheckNamesTheHelperOfTheRunningProgramsWordSize)
{
    expectCheckNamesTheHelperOfItsWordSize();
}

TEST_P(Wine32ProgramTest, AClickAndTabEnterOnTheBoundButtonOpenTheDialogWithTheAmountTyped)
{
    expectEachActivationOpensTheDialog({{Activation::Click, "mouse click"}, {Activation::TabEnter, "Tab and Enter"}});
}

INSTANTIATE_TEST_SUITE_P(Engine, Wine32ProgramTest, ::testing::Values(Engine::SQLite), EngineParamName);

// The word size of a Windows program from its file, as the monitor picks the
// helper by it: both builds of the tests' program, and a file that is none.
TEST(WineProgramImage, TellsA32BitProgramFromA64BitOne)
{
    EXPECT_EQ(wine::ImageBitness(WINE_CHARGE_TOY_PATH), wine::Bitness::Bits64);
    if (*WINE_CHARGE_TOY32_PATH) {
        EXPECT_EQ(wine::ImageBitness(WINE_CHARGE_TOY32_PATH), wine::Bitness::Bits32);
    }
    EXPECT_EQ(wine::ImageBitness("/proc/self/exe"), std::nullopt);
    EXPECT_EQ(wine::ImageBitness("/nonexistent/charge.exe"), std::nullopt);
}

} // namespace
} // namespace kavindo::test
