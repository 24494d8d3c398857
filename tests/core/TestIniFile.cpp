#include "core/IniFile.h"

#include "support/TestEnvironment.h"

#include <atomic>
#include <thread>

using kavindo::IniDocument;
using kavindo::IniFile;
using kavindo::test::ReadFile;
using kavindo::test::TempDir;
using kavindo::test::WriteFile;

namespace {

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsThePrivateProfileFunctions)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "x.ini", c.file);
    EXPECT_EQ(IniFile(dir / "x.ini").read(c.section, c.key), c.expected);
}

const std::string kLong(300, 'x');
const std::string kChinese = [] {
    std::string s;
    for (int i = 0; i < 300; ++i)
        s += "汉";
    return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    ::testing::Values(
        ReadCase{"SectionAndKeyIgnoreCase", "[autoINPUT]\ntimespan=800\n", "AUTOINPUT", "TimeSpan", "800"},
        ReadCase{"MissingKey", "[AUTOINPUT]\nA=1\n", "AUTOINPUT", "B", ""},
        ReadCase{"MissingSection", "[COLOR]\nA=1\n", "AUTOINPUT", "A", ""},
        ReadCase{"KeyOfAnotherSection", "[COLOR]\nA=1\n[AUTOINPUT]\nB=2\n", "AUTOINPUT", "A", ""},
        ReadCase{"BlanksAroundKeyAndValue", "[S]\n  A \t=  some value \t\n", "S", "A", "some value"},
        ReadCase{"DoubleQuotesDropped", "[S]\nA= \"quoted\" \n", "S", "A", "quoted"},
        ReadCase{"SingleQuotesDropped", "[S]\nA='quoted'\n", "S", "A", "quoted"},
        ReadCase{"OnlyOnePairDropped", "[S]\nA=\"\"x\"\"\n", "S", "A", "\"x\""},
        ReadCase{"UnmatchedQuotesKept", "[S]\nA=\"x'\n", "S", "A", "\"x'"},
        ReadCase{"LoneQuoteKept", "[S]\nA=\"\n", "S", "A", "\""},
        ReadCase{"EqualsInsideValue", "[S]\nA=b=c\n", "S", "A", "b=c"},
        ReadCase{"EmptyValue", "[S]\nA=\n", "S", "A", ""},
        ReadCase{"FirstOfDuplicateKeys", "[S]\nA=1\nA=2\n", "S", "A", "1"},
        ReadCase{"FirstOfDuplicateSections", "[S]\nA=1\n[S]\nA=2\nB=3\n", "S", "B", ""},
        ReadCase{"CrLfLines", "[S]\r\nA=1\r\nB=2\r\n", "S", "A", "1"},
        ReadCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},
        ReadCase{"BlanksInsideSectionHeader", "[ S ]\nA=1\n", "S", "A", "1"},
        ReadCase{"NoNewLineAtEnd", "[S]\nA=last", "S", "A", "last"},
        ReadCase{"CutAt259Characters", "[S]\nA=" + kLong + "\n", "S", "A", std::string(259, 'x')},
        ReadCase{"CutCountsCharactersNotBytes", "[S]\nA=" + kChinese + "\n", "S", "A", kChinese.substr(0, 259 * 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, MissingFileReadsEmpty)
{
    TempDir dir;
    EXPECT_EQ(IniFile(dir / "none.ini").read("S", "A"), "");
}

TEST(IniFile, WriteKeepsEveryOtherLineAsItWas)
{
    TempDir dir;
    const std::string before = "; installer notes\r\n"
                               "[AUTOINPUT]\r\n"
                               "TimeSpan=800\r\n"
                               "  ; keep me = here\r\n"
                               "SHOW = true\r\n"
                               "\r\n"
                               "[COLOR]\r\n"
                               "Normal=250\r\n";
    WriteFile(dir / "x.ini", before);
    ASSERT_TRUE(IniFile(dir / "x.ini").write("autoinput", "timespan", "1000"));
    std::string expected = before;
    expected.replace(expected.find("TimeSpan=800"), 12, "timespan=1000");
    EXPECT_EQ(ReadFile(dir / "x.ini"), expected);
}

TEST(IniFile, NewKeyGoesAtTheEndOfItsSection)
{
    TempDir dir;
    WriteFile(dir / "x.ini", "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(IniFile(dir / "x.ini").write("A", "z", "3"));
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST(IniFile, WriteCreatesFileAndSection)
{
    TempDir dir;
    const IniFile ini(dir / "sub" / "x.ini");
    ASSERT_TRUE(ini.write("HOOK", "Button0", "收费"));
    ASSERT_TRUE(ini.write("COLOR", "Normal", ""));
    EXPECT_EQ(ReadFile(ini.path()), "[HOOK]\nButton0=收费\n[COLOR]\nNormal=\n");
    EXPECT_EQ(ini.read("hook", "button0"), "收费");
}

TEST(IniFile, NewSectionFollowsALastLineWithoutEnding)
{
    TempDir dir;
    WriteFile(dir / "x.ini", "[A]\r\nx=1");
    ASSERT_TRUE(IniFile(dir / "x.ini").write("B", "y", "2"));
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

TEST(IniFile, ValueWithLineBreaksCannotAddKeys)
{
    TempDir dir;
    const IniFile ini(dir / "x.ini");
    ASSERT_TRUE(ini.write("S", "A", "one\nB=injected"));
    EXPECT_EQ(ini.read("S", "B"), "");
    EXPECT_EQ(ini.read("S", "A"), "one B=injected");
}

TEST(IniFile, KeepsTheFileModeOnRewrite)
{
    TempDir dir;
    WriteFile(dir / "x.ini", "[S]\nA=1\n");
    std::filesystem::permissions(dir / "x.ini", std::filesystem::perms(0640));
    ASSERT_TRUE(IniFile(dir / "x.ini").write("S", "A", "2"));
    EXPECT_EQ(std::filesystem::status(dir / "x.ini").permissions(), std::filesystem::perms(0640));
}

TEST(IniFile, UnwritableLocationReportsFailure)
{
    TempDir dir;
    WriteFile(dir / "plain-file", "");
    EXPECT_FALSE(IniFile(dir / "plain-file" / "x.ini").write("S", "A", "1"));
}

// A folder in the file's place cannot be read: it reads as a missing file and
// is never replaced by a write.
TEST(IniFile, AFolderInTheFilesPlaceReadsEmptyAndIsNotWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "x.ini");
    EXPECT_EQ(IniFile(dir / "x.ini").read("S", "A"), "");
    EXPECT_FALSE(IniFile(dir / "x.ini").write("S", "A", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x.ini"));
}

// Bytes that are not UTF-8 never leave the file as text: the value reads as
// empty and its key is named; every other value stays readable.
TEST(IniDocument, AValueThatIsNotUtf8ReadsEmptyAndIsNamed)
{
    TempDir dir;
    WriteFile(dir / "x.ini",
              "[S]\nGood=汉字 ok\nCut=\xE6\xB1\nOverlong=\xC0\xAF\nSurrogate=\xED\xA0\x80\nLatin1=caf\xE9\n"
              "[T]\nStray=\x80\nTop=\xF4\x8F\xBF\xBF\n");
    const IniDocument file = IniDocument::Load(dir / "x.ini");
    EXPECT_EQ(file.state(), kavindo::IniFileState::Readable);
    EXPECT_EQ(file.read("S", "Good"), "汉字 ok");
    EXPECT_EQ(file.read("T", "Top"), "\xF4\x8F\xBF\xBF");
    for (const char* key : {"Cut", "Overlong", "Surrogate", "Latin1"})
        EXPECT_EQ(file.read("S", key), "") << key;
    EXPECT_EQ(file.invalidKeys(),
              (std::vector<std::string>{"S.Cut", "S.Overlong", "S.Surrogate", "S.Latin1", "T.Stray"}));
}

// A file that cannot be used is never replaced, whatever is set in its document.
TEST(IniDocument, AFileThatCannotBeUsedIsNeverReplaced)
{
    TempDir dir;
    WriteFile(dir / "binary.ini", std::string("[S]\nA=1\n\0\x01\x02", 11));
    WriteFile(dir / "huge.ini", "[S]\nA=1\n" + std::string(IniDocument::kMaxFileBytes, ';'));
    for (const auto& [name, state] : {std::pair{"binary.ini", kavindo::IniFileState::NotText},
                                      std::pair{"huge.ini", kavindo::IniFileState::TooLarge}}) {
        const std::string before = ReadFile(dir / name);
        IniDocument file = IniDocument::Load(dir / name);
        EXPECT_EQ(file.state(), state) << name;
        EXPECT_EQ(file.read("S", "A"), "") << name;
        file.set("S", "A", "2");
        EXPECT_FALSE(file.save()) << name;
        EXPECT_FALSE(IniFile(dir / name).write("S", "A", "2")) << name;
        EXPECT_EQ(ReadFile(dir / name), before) << name;
    }
}

TEST(IniFile, AReaderNeverSeesAHalfWrittenFile)
{
    TempDir dir;
    const IniFile ini(dir / "x.ini");
    const std::string padding(200000, 'p');
    ASSERT_TRUE(ini.write("Pad", "P", padding));
    ASSERT_TRUE(ini.write("S", "A", "old"));
    const std::string oldText = ReadFile(ini.path());
    ASSERT_TRUE(ini.write("S", "A", "new"));
    const std::string newText = ReadFile(ini.path());

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            ini.write("S", "A", i % 2 ? "new" : "old");
        done = true;
    });
    int reads = 0;
    while (!done) {
        const std::string seen = ReadFile(ini.path());
        ASSERT_TRUE(seen == oldText || seen == newText) << "read " << seen.size() << " bytes";
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
}

} // namespace
