#include "reader/IdentifierOutput.h"

#include "ReaderFixture.h"

namespace kavindo::test {
namespace {

using std::chrono::milliseconds;

// OutputIdentifier on its own, with its pauses recorded instead of slept.
class IdentifierOutputTest : public ReaderFixture {
protected:
    IdentifierOutputTest()
    {
        params().Sleep = [this](milliseconds time) { m_pauses.push_back(time.count()); };
        params().OutputAllowed = 1;
    }

    ScanParams& params() { return m_thread.params(); }

    // The holder's identifier, which a paste puts the prefix in front of.
    std::string m_identifier;

    void prefix(const char* text)
    {
        params().settings.AutoAddPreSign = true;
        std::snprintf(params().settings.PreSign, sizeof params().settings.PreSign, "%s", text);
    }

    std::vector<long> m_pauses;
};

TEST_F(IdentifierOutputTest, PrefixIdentifierEnterAndBeep)
{
    prefix("No-1");
    std::string reason;
    EXPECT_EQ(OutputIdentifier(params(), m_identifier, FillTypingBuffer("b-2"), true, reason), OutputResult::Done);

    const KeyEvent shiftDown = KeyEvent::down(VirtualKey::Shift, false);
    const KeyEvent shiftUp = KeyEvent::up(VirtualKey::Shift, false);
    EXPECT_EQ(m_keys->events(),
              (std::vector<KeyEvent>{shiftDown, KeyEvent::down('N'), shiftUp, KeyEvent::down('O'), KeyEvent::down('1'),
                                     KeyEvent::down('B'), KeyEvent::down(VirtualKey::Subtract), KeyEvent::down('2'),
                                     KeyEvent::down(VirtualKey::Return), KeyEvent::up(VirtualKey::Return)}));
    // 4 prefix positions (the minus sign keeps its pause) and all 25 buffer positions.
    EXPECT_EQ(m_pauses, std::vector<long>(4 + 25, 12));
    EXPECT_EQ(countCalls("RWD_Beep 300"), 1);
    EXPECT_EQ(params().OutputAllowed, 0);
}

TEST_F(IdentifierOutputTest, EmptyIdentifierStillTakesAllPositionsWithoutEnter)
{
    std::string reason;
    EXPECT_EQ(OutputIdentifier(params(), m_identifier, FillTypingBuffer(""), false, reason), OutputResult::Done);
    EXPECT_TRUE(m_keys->events().empty());
    EXPECT_EQ(m_pauses.size(), 25u);
    EXPECT_EQ(countCalls("RWD_Beep 300"), 1);
}

TEST_F(IdentifierOutputTest, ClipboardCarriesThePrefixAndTheWholeIdentifier)
{
    params().settings.UseHook = true;
    prefix("No-1");
    std::string identifier = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    std::string reason;
    EXPECT_EQ(OutputIdentifier(params(), identifier, TypingBuffer{}, true, reason), OutputResult::Done);
    EXPECT_EQ(m_clipboard->texts(), std::vector<std::string>{"No-1ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"});
    EXPECT_EQ(identifier, "No-1ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(m_keys->events(),
              (std::vector<KeyEvent>{KeyEvent::down(VirtualKey::Control), KeyEvent::down('V'),
                                     KeyEvent::up(VirtualKey::Control, false), KeyEvent::down(VirtualKey::Return),
                                     KeyEvent::up(VirtualKey::Return)}));
    EXPECT_EQ(m_pauses, (std::vector<long>{10, 10}));
}

TEST_F(IdentifierOutputTest, RefusedClipboardPastesNothing)
{
    params().settings.UseHook = true;
    m_clipboard->refuse(true);
    std::string reason;
    EXPECT_EQ(OutputIdentifier(params(), m_identifier, TypingBuffer{}, true, reason), OutputResult::NotPasted);
    EXPECT_TRUE(m_keys->events().empty());
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
}

TEST_F(IdentifierOutputTest, AnnounceChordPausesBetweenItsEvents)
{
    std::string reason;
    EXPECT_TRUE(SendAnnounceChord(params(), reason));
    EXPECT_EQ(m_keys->events().size(), 5u);
    EXPECT_EQ(m_pauses, (std::vector<long>{10, 10, 10, 10}));
}

TEST_F(IdentifierOutputTest, UnavailableKeysTypeNothingAndSayWhy)
{
    m_keys->makeUnavailable("X服务器不支持XTest扩展");
    std::string reason;
    EXPECT_FALSE(SendAnnounceChord(params(), reason));
    EXPECT_EQ(OutputIdentifier(params(), m_identifier, FillTypingBuffer("S17"), true, reason), OutputResult::KeysUnavailable);
    EXPECT_EQ(reason, "X服务器不支持XTest扩展");
    EXPECT_TRUE(m_keys->events().empty());
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
    EXPECT_EQ(params().OutputAllowed, 0);
}

} // namespace
} // namespace kavindo::test
