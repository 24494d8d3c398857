// The libraries loaded by name are loaded on first use; whether they can be is
// asked at start-up. Run with no library path, the test finds neither: each is
// reported as when both were loaded at start, the web service's first, before
// the window is made.
#include "app/MonitorLibrary.h"
#include "gui/MainWindow.h"
#include "lookup/WebServiceLibrary.h"
#include "platform/native/NativeDesktop.h"
#include "support/ModalWatcher.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace kavindo::test {
namespace {

TEST(MainWindowMissingLibraries, AreReportedAtStartUpBeforeTheWindow)
{
    TempDir work;
    ScopedCurrentDir cwd(work.path());
    ScopedEnv dataDir("KAVINDO_DATA_DIR", work.path().string());
    ScopedEnv systemDir("KAVINDO_SYSTEM_DIR", work.path().string());
    TempDir readerState;
    ScopedEnv reader("TRELMO_SIM_DIR", readerState.path().string());
    std::vector<std::string> events;
    ModalWatcher answerer(events);
    MainWindow window(NativeDesktop());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "message Kavindo|" + std::string(kMessageSorvaneLoadFailed) + "|warning",
                          "message Kavindo|" + std::string(kMessageTarvikLoadFailed) + "|none",
                      }));
    ASSERT_TRUE(window.initialise());
    EXPECT_EQ(events.size(), 2u) << "nothing more is reported once the window is made";
    window.shutdown();
}

} // namespace
} // namespace kavindo::test
