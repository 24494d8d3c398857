#include "ServiceFixture.h"

#include "app/WebServiceCheck.h"

#include <dlfcn.h>

using namespace kavindo;
using namespace kavindo::test;

namespace {

bool LibraryInProcess()
{
    void* handle = ::dlopen(SORVANE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// Settings without a web service never load the library and what it pulls in.
TEST(WebServiceLibraryTest, LoadsOnFirstUseAndUnloadsAtDestruction)
{
    ASSERT_FALSE(LibraryInProcess());
    {
        const WebServiceLibrary sorvane(SORVANE_LIBRARY_PATH);
        EXPECT_FALSE(LibraryInProcess());
        EXPECT_TRUE(sorvane.loaded());
        EXPECT_EQ(sorvane.loadError(), "");
        EXPECT_TRUE(LibraryInProcess());
    }
    EXPECT_FALSE(LibraryInProcess());
}

TEST(WebServiceLibraryTest, LibraryWithoutTheExportsIsLoadedButNeverCalled)
{
    // Any shared library that lacks the six exports will do.
    const WebServiceLibrary other("libexpat.so.1");
    ASSERT_TRUE(other.loaded()) << other.loadError();
    char buffer[200] = "untouched";
    EXPECT_EQ(other.CustStatus("http://127.0.0.1:1/", "1", 1, 0), -12);
    EXPECT_EQ(other.GetDeptName("http://127.0.0.1:1/", "1", buffer, 0), -12);
    EXPECT_STREQ(buffer, "untouched");
}

class WebServiceCheckTest : public ServiceFixture {};

TEST_F(WebServiceCheckTest, PrintsTheStatusCallAndItsMeaning)
{
    answerStatus("-4");
    m_settings.DBConfirm = 1;
    const std::string report = WebServiceCheck(m_settings, m_sorvane);
    EXPECT_NE(report.find("DBConfirm has bit 1: yes"), std::string::npos) << report;
    EXPECT_NE(report.find("= -4: the service answered"), std::string::npos) << report;

    m_settings.SorvaneUrl = "";
    EXPECT_NE(WebServiceCheck(m_settings, m_sorvane).find("= -11: SorvaneUrl is not a usable"), std::string::npos);
}

TEST_F(WebServiceCheckTest, MissingLibraryShowsTheMessageAndTheReason)
{
    const WebServiceLibrary missing("libSorvaneMissing.so");
    const std::string report = WebServiceCheck(m_settings, missing);
    EXPECT_NE(report.find(std::string(kMessageSorvaneLoadFailed)), std::string::npos) << report;
    EXPECT_NE(report.find("libSorvaneMissing.so"), std::string::npos) << report;
}

} // namespace
