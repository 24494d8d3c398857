// The monitor against real programs that nobody here wrote, from Debian's
// packages: each is bound as the settings dialog's picker binds it, then
// started again and again; an amount is typed into its box and its bound
// button pressed 50 ms later, by mouse or keyboard (Tab, then Space or Enter;
// Alt and its mnemonic where the program gives it one), while a CPU-burning
// load runs beside it. Every press must open the deduction dialog with the amount
// typed for it; a press of a button that is not bound never does.
//
// KAVINDO_MONITOR_LOOPS sets the presses per program and activation (20).
#include "libs/tarvik/RealProgram.h"

namespace kavindo::test {
namespace {

class RealProgramTest : public RealProgramFixture {
protected:
    void run(const ProgramCase& program)
    {
        const std::optional<Layout> layout = bind(program);
        ASSERT_TRUE(layout) << "the program's controls were not found";
        const CpuLoad load;
        const int loops = Loops();
        for (const Activation activation :
             {Activation::Click, Activation::TabSpace, Activation::TabEnter, Activation::Mnemonic}) {
            const char* name = activation == Activation::Click      ? "mouse click"
                               : activation == Activation::TabSpace ? "Tab and Space"
                               : activation == Activation::TabEnter ? "Tab and Enter"
                                                                    : "its mnemonic with Alt";
            if (activation == Activation::Mnemonic && !program.mnemonic)
                continue;
            SCOPED_TRACE(name);
            if (activation == Activation::Click) {
                EXPECT_EQ(press(program, activation, *layout, "9.99", false).toStdString(), "");
            }
            QStringList failures;
            for (int i = 0; i < loops; ++i) {
                const QString amount = QString::number(10 + i) + "." + QString::number(10 + i * 3 % 90);
                const QString failure = press(program, activation, *layout, amount, true);
                if (!failure.isEmpty())
                    failures << QString::number(i) + ": " + failure;
            }
            std::printf("%s, %s: %lld of %d presses opened the dialog with their amount\n", program.name, name,
                        static_cast<long long>(loops - failures.size()), loops);
            EXPECT_EQ(failures.join("; ").toStdString(), "");
        }
    }

};

TEST_P(RealProgramTest, ZenityEntry)
{
    run({"zenity --entry (GTK 3)", {"zenity", "--entry", "--title=收费", "--text=金额"}, "OK", "Cancel", 2, nullptr});
}

TEST_P(RealProgramTest, YadForm)
{
    run({"yad --form (GTK 3)", {"yad", "--form", "--title=收费", "--field=金额"}, "OK", "Cancel", 2, "o"});
}

TEST_P(RealProgramTest, KdialogInputbox)
{
    run({"kdialog --inputbox (Qt 5)", {"kdialog", "--title", "收费", "--inputbox", "金额"}, "OK", "Cancel", 1, nullptr});
}

// A busy program takes in its input late: it may answer the monitor's
// questions about a key before it took in the Tab pressed before it.
TEST_P(RealProgramTest, ProgramBehindItsInput)
{
    const ProgramCase program{"yad --form (GTK 3)", {"yad", "--form", "--title=收费", "--field=金额"}, "OK", "Cancel", 2, "o"};
    const std::optional<Layout> layout = bind(program);
    ASSERT_TRUE(layout) << "the program's controls were not found";
    for (const Activation activation : {Activation::TabSpace, Activation::TabEnter}) {
        for (const QString amount : {"31.41", "27.18"})
            EXPECT_EQ(press(program, activation, *layout, amount, true, true).toStdString(), "")
                << (activation == Activation::TabSpace ? "Tab and Space" : "Tab and Enter");
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, RealProgramTest, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
