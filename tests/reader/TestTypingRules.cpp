#include "reader/TypingRules.h"
#include "support/PrintKeyEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavindo {
namespace {

using Keys = std::vector<KeyEvent>;

const KeyEvent kShiftDown = KeyEvent::down(VirtualKey::Shift, false);
const KeyEvent kShiftUp = KeyEvent::up(VirtualKey::Shift, false);

struct RuleCase {
    char character;
    Keys prefix;
    Keys identifier;
};

void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << "character " << static_cast<int>(static_cast<unsigned char>(c.character));
}

class TypingRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TypingRuleTest, PrefixAndIdentifierRules)
{
    const RuleCase& c = GetParam();
    EXPECT_EQ(PrefixKeys(c.character), c.prefix) << "prefix '" << c.character << "'";
    EXPECT_EQ(IdentifierKeys(static_cast<unsigned char>(c.character)), c.identifier)
        << "identifier '" << c.character << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypingRuleTest,
    ::testing::Values(
        RuleCase{'N', {kShiftDown, KeyEvent::down('N'), kShiftUp}, {kShiftDown, KeyEvent::down('N'), kShiftUp}},
        RuleCase{'Z', {kShiftDown, KeyEvent::down('Z'), kShiftUp}, {kShiftDown, KeyEvent::down('Z'), kShiftUp}},
        RuleCase{'o', {KeyEvent::down('O')}, {KeyEvent::down('O')}},
        RuleCase{'a', {KeyEvent::down('A')}, {KeyEvent::down('A')}},
        RuleCase{'0', {KeyEvent::down('0')}, {KeyEvent::down('0')}},
        RuleCase{'9', {KeyEvent::down('9')}, {KeyEvent::down('9')}},
        RuleCase{' ', {KeyEvent::down(VirtualKey::Space)}, {KeyEvent::down(VirtualKey::Space)}},
        RuleCase{'-', {}, {KeyEvent::down(VirtualKey::Subtract)}},
        RuleCase{'+', {}, {KeyEvent::typed('+')}},
        RuleCase{'@', {}, {KeyEvent::typed('@')}},
        RuleCase{'~', {}, {KeyEvent::typed('~')}},
        RuleCase{'\t', {}, {}},
        RuleCase{'\x7f', {}, {}},
        RuleCase{'\0', {}, {}}));

TEST(TypingRuleTest, NonAsciiCharactersAreAskedForAsCharacters)
{
    EXPECT_EQ(IdentifierKeys(U'张'), Keys{KeyEvent::typed(U'张')});
    EXPECT_EQ(IdentifierKeys(U'é'), Keys{KeyEvent::typed(U'é')});
    EXPECT_EQ(IdentifierKeys(0x85), Keys{}); // C1 control
}

TEST(TypingBufferKeysTest, OnePositionPerByteAndCharactersAtTheirFirstByte)
{
    TypingBuffer buffer;
    const std::string text = "a张-";
    std::copy(text.begin(), text.end(), buffer.bytes);
    const std::vector<Keys> positions = TypingBufferKeys(buffer);
    ASSERT_EQ(positions.size(), kTypingBufferSize);
    EXPECT_EQ(positions[0], Keys{KeyEvent::down('A')});
    EXPECT_EQ(positions[1], Keys{KeyEvent::typed(U'张')});
    EXPECT_EQ(positions[2], Keys{});
    EXPECT_EQ(positions[3], Keys{});
    EXPECT_EQ(positions[4], Keys{KeyEvent::down(VirtualKey::Subtract)});
    for (std::size_t i = 5; i < kTypingBufferSize; ++i)
        EXPECT_EQ(positions[i], Keys{}) << i;
}

TEST(TypingBufferKeysTest, BrokenSequencesTypeNothing)
{
    TypingBuffer buffer;
    buffer.bytes[0] = '\xE5';  // lead byte without its continuation
    buffer.bytes[1] = 'x';
    buffer.bytes[24] = '\xE5'; // lead byte at the very end
    const std::vector<Keys> positions = TypingBufferKeys(buffer);
    EXPECT_EQ(positions[0], Keys{});
    EXPECT_EQ(positions[1], Keys{KeyEvent::down('X')});
    EXPECT_EQ(positions[24], Keys{});
}

TEST(ChordTest, AnnounceChordLiftsShiftAndCtrlButNotTheOne)
{
    const Keys chord = AnnounceChordKeys();
    ASSERT_EQ(chord.size(), 5u);
    EXPECT_EQ(chord[0], KeyEvent::down(VirtualKey::Control));
    EXPECT_EQ(chord[1], KeyEvent::down(VirtualKey::Shift));
    EXPECT_EQ(chord[2], KeyEvent::down(0x31));
    EXPECT_EQ(chord[3].kind, KeyEvent::Kind::Up);
    EXPECT_EQ(chord[3].key, static_cast<std::uint8_t>(VirtualKey::Shift));
    EXPECT_EQ(chord[4].kind, KeyEvent::Kind::Up);
    EXPECT_EQ(chord[4].key, static_cast<std::uint8_t>(VirtualKey::Control));
}

TEST(ChordTest, PasteAndEnter)
{
    const Keys paste = PasteChordKeys();
    ASSERT_EQ(paste.size(), 3u);
    EXPECT_EQ(paste[1], KeyEvent::down(0x56));
    EXPECT_EQ(EnterKeys(), (Keys{KeyEvent::down(VirtualKey::Return), KeyEvent::up(VirtualKey::Return)}));
}

} // namespace
} // namespace kavindo
