#include "core/LoadableLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An install prefix with bin/ and the private library folder lib/kavindo/,
// both in a throwaway folder.
class LibraryPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_prefix = fs::temp_directory_path() / ("kavindo-prefix-" + std::to_string(::getpid()));
        fs::remove_all(m_prefix);
        fs::create_directories(bin());
        fs::create_directories(privateFolder());
    }
    void TearDown() override { fs::remove_all(m_prefix); }

    fs::path bin() const { return m_prefix / "bin"; }
    fs::path privateFolder() const { return m_prefix / "lib" / "kavindo"; }
    static void Touch(const fs::path& file) { std::ofstream(file) << "not really a library"; }

    fs::path m_prefix;
};

struct Layout {
    const char* description;
    bool besideProgram;
    bool inPrivateFolder;
    const char* expectedFolder; // "bin", "lib/kavindo", or nullptr for the bare name
};

TEST_F(LibraryPathTest, FindsTheLibraryInTheBuildTreeAndInTheInstalledLayout)
{
    const std::vector<Layout> layouts = {
        {"beside the program (build tree)", true, false, "bin"},
        {"private folder (installed)", false, true, "lib/kavindo"},
        {"both: the program's own folder wins", true, true, "bin"},
        {"neither: the system's library path decides", false, false, nullptr},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.description);
        fs::remove(bin() / "libSorvane.so");
        fs::remove(privateFolder() / "libSorvane.so");
        if (layout.besideProgram)
            Touch(bin() / "libSorvane.so");
        if (layout.inPrivateFolder)
            Touch(privateFolder() / "libSorvane.so");

        const std::string expected = layout.expectedFolder
                                         ? (m_prefix / layout.expectedFolder / "libSorvane.so").string()
                                         : std::string("libSorvane.so");
        EXPECT_EQ(kavindo::LibraryPathFrom(bin().string(), "libSorvane.so"), expected);
    }
}

TEST_F(LibraryPathTest, ANameWithASlashIsUsedAsItStands)
{
    Touch(privateFolder() / "libTarvik.so");
    EXPECT_EQ(kavindo::LibraryPathFrom(bin().string(), "./libTarvik.so"), "./libTarvik.so");
    EXPECT_EQ(kavindo::LibraryPathFrom(bin().string(), "/opt/site/libTarvik.so"), "/opt/site/libTarvik.so");
}

} // namespace
