// The whole program above the reader library with the PC/SC library in place
// of the simulated one (ctest puts build/pcsc first on the library path): the
// controller with its real reader thread, the real lookups and the recorded
// keys, against a private pcscd with vpcd and the virtual cards of
// virtual-card.py.
#include "deduction/PurseDeduction.h"
#include "deduction/RecordingDeductionView.h"
#include "drills/DrillFixture.h"
#include "support/IdentityDatabase.h"
#include "libs/trelmo-pcsc/PcscFixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace kavindo::test {
namespace {

constexpr LookupDeadlines kDeadlines{5000ms, 5000ms, 5000ms};

void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text the key events put into the focused window, Enter as a line end;
// what is typed while Control is held (the announcing chord) types no text.
std::string TypedText(const std::vector<KeyEvent>& events)
{
    std::string text;
    bool shift = false;
    bool control = false;
    for (const KeyEvent& e : events) {
        if (e.kind == KeyEvent::Kind::Character) {
            AppendUtf8(text, e.character);
            continue;
        }
        const bool down = e.kind == KeyEvent::Kind::Down;
        if (e.key == static_cast<std::uint8_t>(VirtualKey::Shift))
            shift = down;
        else if (e.key == static_cast<std::uint8_t>(VirtualKey::Control))
            control = down;
        else if (!down || control)
            continue;
        else if (e.key == static_cast<std::uint8_t>(VirtualKey::Return))
            text += '\n';
        else if (e.key == static_cast<std::uint8_t>(VirtualKey::Subtract))
            text += '-';
        else if (e.key >= 'A' && e.key <= 'Z' && !shift)
            text += static_cast<char>(e.key - 'A' + 'a');
        else
            text += static_cast<char>(e.key);
    }
    return text;
}

class PcscEndToEndTest : public DrillFixture {
protected:
    void SetUp() override
    {
        if (const std::string why = PcscUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        PrivateSocketFolder();
        ASSERT_NE(::dlsym(RTLD_DEFAULT, "RWD_Report"), nullptr)
            << "the simulated reader library is loaded: run with LD_LIBRARY_PATH=build/pcsc (ctest does)";
        ASSERT_TRUE(m_daemon.start());
    }

    void writeProfile(const std::string& text) const
    {
        const auto file = m_systemDir / "Cards.ini";
        WriteFile(file, text);
        ::chmod(file.c_str(), 0640);
    }

    // Waits until the identifier of a card has been typed with its Enter.
    std::string waitForTyped(std::size_t lines = 1)
    {
        std::string text;
        turnUntil(
            [&] {
                text = TypedText(m_keys->events());
                return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
            },
            60s);
        return text;
    }

    PcscDaemon m_daemon{FreePortPair()};
    VirtualCard m_card;
};

// ---- a card the site never wrote, typed by its UID as a keyboard-wedge reader does

struct UidCase {
    const char* name;
    const char* uid;
    int idType;
    bool reversed;
    const char* typed;
};

void PrintTo(const UidCase& c, std::ostream* out)
{
    *out << c.name;
}

class UidTypedTest : public PcscEndToEndTest, public ::testing::WithParamInterface<UidCase> {};

TEST_P(UidTypedTest, TheUidIsTypedWithoutLookup)
{
    const UidCase& c = GetParam();
    writeSettings("[AUTOINPUT]\nDBConfirm=0\nTimeSpan=50\nSHOW=true\nAutoAddEnter=true\nIDType=" +
                  std::to_string(c.idType) + "\nRvsSn=" + (c.reversed ? "true" : "false") + "\n");
    start(kDeadlines);
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", c.uid}));

    EXPECT_EQ(waitForTyped(), std::string(c.typed) + "\n");
    ASSERT_TRUE(waitForCards(1));
    EXPECT_EQ(lastShown().DeptName, "") << "nothing was looked up";
}

INSTANTIATE_TEST_SUITE_P(
    Uids, UidTypedTest,
    ::testing::Values(UidCase{"Decimal", "1A2B3C4D", 5, false, "+439041101"},
                      UidCase{"DecimalReversed", "1A2B3C4D", 5, true, "+1295788826"},
                      UidCase{"DecimalTopBitSet", "DEADBEEF", 5, false, "-559038737"},
                      UidCase{"Hexadecimal", "1A2B3C4D", 6, false, "1A2B3C4D"},
                      UidCase{"HexadecimalReversed", "1A2B3C4D", 6, true, "4D3C2B1A"},
                      UidCase{"SevenByteUidHexadecimal", "04A1B2C3D4E5F6", 6, false, "C3D4E5F6"}),
    [](const ::testing::TestParamInfo<UidCase>& info) { return std::string(info.param.name); });

// ---- a card the site wrote, its holder looked up in the identity database

TEST_F(PcscEndToEndTest, SiteCardHolderIsLookedUpInTheIdentityDatabase)
{
    const OdbcConnectionSettings connection = EngineSettings(Engine::SQLite, m_work.path());
    IdentityDatabase database(Engine::SQLite, connection);
    writeSettings("[AUTOINPUT]\nDBConfirm=6\nIDType=1\nTimeSpan=50\nSHOW=true\nAutoAddEnter=true\n");
    WriteConnectionSettings(connection);
    writeProfile(kSiteProfile);
    start(kDeadlines);
    // Customer 1001, card 50001 in use; on the card the name 李四 and the
    // student number S2024999, which the database's 张三 and S2024001 replace.
    ASSERT_TRUE(m_card.place(m_daemon, 0,
                             {"--uid", "1A2B3C4D", "--key", "1=A:A0A1A2A3A4A5", "--key", "2=B:B0B1B2B3B4B5",
                              "--block", "4=000003E951C300010002", "--block", "5=53323032343939390000110101199001",
                              "--block", "6=011234", "--block", "8=C0EECBC4"}));

    EXPECT_EQ(waitForTyped(), "S2024001\n");
    ASSERT_TRUE(waitForCards(1));
    EXPECT_EQ(lastShown().Name, "张三");
    EXPECT_EQ(lastShown().CustomerID, "1001");
    EXPECT_EQ(lastShown().CardNo, "50001");
}

// ---- the reader going away under the running program and coming back

// vpcd's reader is a fixed reader of pcscd's configuration, which pcscd keeps
// as long as it runs (only USB readers are unplugged under it): the reader
// goes away here as on a desk whose pcscd is stopped and started again.
TEST_F(PcscEndToEndTest, ReaderGoneAndBackIsReportedAndReadsAgain)
{
    writeSettings("[AUTOINPUT]\nDBConfirm=0\nIDType=6\nTimeSpan=50\nSHOW=true\nAutoAddEnter=true\n");
    start(kDeadlines);
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "0A0B0C0D"}));
    ASSERT_EQ(waitForTyped(), "0A0B0C0D\n");
    ASSERT_TRUE(m_card.take());

    m_daemon.stop();
    ASSERT_TRUE(turnUntil([&] { return logText().find("读卡器未连接") != std::string::npos; }, 60s))
        << logText();

    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "01020304"}));
    EXPECT_EQ(waitForTyped(2), "0A0B0C0D\n01020304\n");
    EXPECT_NE(logText().find("读卡器已连接"), std::string::npos) << logText();
}

// ---- the deduction, which cannot reach a purse over PC/SC

TEST_F(PcscEndToEndTest, DeductionRefusesWithTheReason)
{
    writeSettings("[AUTOINPUT]\nDBConfirm=0\nIDType=6\nTimeSpan=50\nSHOW=true\n");
    start(kDeadlines);
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "0A0B0C0D"}));
    ASSERT_TRUE(waitForCards(1));

    RecordingDeductionView view;
    PurseDeduction deduction(view, m_controller->journal(), m_controller->records(), m_controller->settings());
    EXPECT_EQ(deduction.ReadCard(), 0);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].first, "读数据不成功：PC/SC 读卡器不支持钱包操作");
    EXPECT_EQ(view.valuesShown, 0) << "no balance of a purse it could not read";
    EXPECT_TRUE(deduction.BalanceText.empty());
}

} // namespace
} // namespace kavindo::test
