// Saving from the settings dialog is all or nothing: a save killed at any
// moment leaves the old file or the new one, never a mix of both.
#include "SettingsDialogFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace kavindo::test {
namespace {

class SettingsSaveTest : public SettingsDialogFixture {
protected:
    // The dialog filled with values other than the stored ones, ready to save.
    void openAndChangeEverything()
    {
        open();
        for (const int id : {1016, 1065, 1061, 1064, 1039, 1017, 1009, 1015, 1034, 1063, 1002})
            click(id);
        edit(1103)->setText("77");
        list(1028)->setCurrentIndex(3);
        edit(1083)->setText("42");
        edit(1035)->setText("NO:");
        click(1007);
        edit(1030)->setText("db.example");
        edit(1037)->setText("Identity");
        click(1050);
    }

    // Saves in a child process (the dialog as the parent filled it) and kills it
    // after delay; returns once the child is gone. A zero delay lets it finish.
    static void SaveInChild(SettingsDialog& dialog, std::chrono::microseconds delay)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dialog.accept();
            ::_exit(dialog.result() == QDialog::Accepted ? 0 : 1);
        }
        int status = 0;
        if (delay.count() > 0) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (delay.count() == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save itself failed";
        }
    }
};

TEST_F(SettingsSaveTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const std::string oldText = "; kept by hand\n[AUTOINPUT]\nTimeSpan=800\nDBServerName=old.db\nAppID=5\n"
                                "[COLOR]\nBackground=1\n[HOOK]\nEdit0=0\n[Site]\nNote=mine\n";
    writeSettings(oldText);
    openAndChangeEverything();

    // One save that runs to the end gives the new file and how long a save takes.
    const auto started = std::chrono::steady_clock::now();
    SaveInChild(*m_dialog, {});
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const std::string newText = ReadFile(settingsPath());
    ASSERT_NE(newText, oldText);
    ASSERT_NE(newText.find("Note=mine"), std::string::npos) << "lines the dialog does not show stay";

    // Kills spread over the whole save, from before it starts to after it ends.
    std::mt19937 random(20240615);
    std::uniform_int_distribution<long long> moment(0, saveTime.count() * 3 / 2 + 1);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 30; ++round) {
        writeSettings(oldText);
        SaveInChild(*m_dialog, std::chrono::microseconds(moment(random) + 1));
        const std::string seen = ReadFile(settingsPath());
        ASSERT_TRUE(seen == oldText || seen == newText) << "round " << round << " left a mixed file:\n" << seen;
        (seen == oldText ? sawOld : sawNew)++;
    }
    RecordProperty("killed_before_the_rename", sawOld);
    RecordProperty("killed_after_the_rename", sawNew);
}

} // namespace
} // namespace kavindo::test
