#include "ModalResponder.h"
#include "SettingsDialogFixture.h"

#include "core/LoadSettings.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <cstring>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class SettingsDialogRoundTripTest : public SettingsDialogFixture {
protected:
    std::filesystem::path entry() const { return m_autoStartDir / "Mervinto.desktop"; }
};

// Every value set through the dialog comes back from the loader as it was set.
TEST_F(SettingsDialogRoundTripTest, EverySettingSavedLoadsBackAsSet)
{
    writeSettings("[AUTOINPUT]\n");
    const std::string regCode = Scrambled("SITE-4711");
    m_bindings[3].buttonId = 301;
    m_bindings[3].amountId = 302;
    std::strcpy(m_bindings[3].caption, "收 费");
    open();
    for (const int id : {1011, 1016, 1065, 1061, 1064, 1039, 1017, 1009, 1013, 1015, 1034, 1063, 1002})
        click(id);
    edit(1103)->setText("77");
    list(1028)->setCurrentIndex(3);
    list(1031)->setCurrentIndex(5);
    edit(1087)->setText("123456");
    edit(1036)->setText(QString::fromStdString(regCode));
    edit(1012)->setText("30");
    edit(1010)->setText("100");
    edit(1083)->setText("42");
    edit(1086)->setText("staffdb");
    edit(1085)->setText("operator");
    edit(1084)->setText("pässword");
    edit(1106)->setText("SQLite3");
    edit(1107)->setText("Database");
    edit(1108)->setText("Timeout=5000");
    click(1007);
    click(1008);
    edit(1030)->setText("db.example");
    edit(1037)->setText("Identity");
    edit(1038)->setText("reader");
    edit(1062)->setText("s3cret");
    edit(1104)->setText("PostgreSQL Unicode");
    edit(1105)->setText("Port=5432;ByteaAsLongVarBinary=1");
    edit(1035)->setText("NO:");
    edit(1066)->setText("-1");
    edit(1003)->setText("10");
    edit(1004)->setText("12");
    edit(1014)->setText("11");
    list(1102)->setCurrentIndex(1);
    {
        ModalResponder responder(QColor(1, 2, 3));
        click(1058);
    }
    click(1);
    ASSERT_TRUE(accepted());

    Settings s;
    ButtonBindings loaded{};
    LoadSettings(s, loaded);
    EXPECT_TRUE(s.AutoStartInput && s.InputOnDBFail && s.DisplayPhoto && s.DisplayHospInfo && s.UseHook
                && s.AutoHook && s.Show && s.Login && s.AutoAddEnter && s.AutoAddPreSign && s.AutoTriEnd && s.RvsSn);
    EXPECT_EQ(s.AppID, 77);
    EXPECT_EQ(s.TimeSpan, 2000);
    EXPECT_EQ(s.IDType, 5);
    EXPECT_EQ(s.SysID, 123456);
    EXPECT_STREQ(s.RegCode, "SITE-4711");
    EXPECT_EQ(s.Left, 30);
    EXPECT_EQ(s.Up, 100);
    EXPECT_EQ(s.TermID, 42);
    EXPECT_EQ(s.DBConfirm, 6);
    EXPECT_STREQ(s.PreSign, "NO:");
    EXPECT_STREQ(s.DeputyExtend, "-1");
    EXPECT_EQ(s.Addr0, 10);
    EXPECT_EQ(s.Addr2, 12);
    EXPECT_EQ(s.Addr1, 11);
    EXPECT_EQ(s.CardMode, 1);
    EXPECT_EQ(s.BGLoss, 1u | 2u << 8 | 3u << 16);
    EXPECT_EQ(s.Background, 12615680u);
    EXPECT_EQ(s.Normal, 13171450u);
    EXPECT_EQ(loaded[3].buttonId, 301u);
    EXPECT_EQ(loaded[3].amountId, 302u);
    EXPECT_STREQ(loaded[3].caption, "收 费");
    // The keys that their own readers (log-in, database connection) take from the file.
    EXPECT_EQ(Auto("AutoStart"), "1");
    EXPECT_EQ(Unscrambled(Auto("SERVER")), "staffdb");
    EXPECT_EQ(Unscrambled(Auto("USER")), "operator");
    EXPECT_EQ(Unscrambled(Auto("CODE")), "pässword");
    EXPECT_EQ(Auto("EmpDriver"), "SQLite3");
    EXPECT_EQ(Auto("EmpServerKey"), "Database");
    EXPECT_EQ(Auto("EmpAttributes"), "Timeout=5000");
    EXPECT_EQ(Auto("DBServerName"), "db.example");
    EXPECT_EQ(Auto("Database"), "Identity");
    EXPECT_EQ(Unscrambled(Auto("DBUSER")), "reader");
    EXPECT_EQ(Unscrambled(Auto("DBPWD")), "s3cret");
    EXPECT_EQ(Auto("DBDriver"), "PostgreSQL Unicode");
    EXPECT_EQ(Auto("DBAttributes"), "Port=5432;ByteaAsLongVarBinary=1");

    // And the dialog opens again on what it saved.
    open();
    EXPECT_TRUE(check(1011)->isChecked());
    EXPECT_EQ(list(1028)->currentIndex(), 3);
    EXPECT_EQ(list(1102)->currentIndex(), 1);
    EXPECT_EQ(edit(1062)->text(), "s3cret");
    EXPECT_EQ(edit(1036)->text().toStdString(), regCode);
    EXPECT_EQ(label(1093)->text(), "收 费");
}

TEST_F(SettingsDialogRoundTripTest, SorvaneSourceSavesTheAddress)
{
    writeSettings("[AUTOINPUT]\n");
    open();
    click(1006);
    edit(1033)->setText("http://127.0.0.1:8080/Service");
    click(1);
    ASSERT_TRUE(accepted());
    Settings s;
    ButtonBindings loaded{};
    LoadSettings(s, loaded);
    EXPECT_EQ(s.SorvaneUrl, "http://127.0.0.1:8080/Service");
    EXPECT_EQ(s.DBConfirm, 1);
}

TEST_F(SettingsDialogRoundTripTest, StartWithTheSystemRegistersAndRemovesTheEntry)
{
    writeSettings("[AUTOINPUT]\n");
    open();
    click(1011);
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("AutoStart"), "1");
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    EXPECT_NE(ReadFile(entry()).find("\nExec=" + program + "\n"), std::string::npos) << ReadFile(entry());

    open();
    EXPECT_TRUE(check(1011)->isChecked());
    click(1011);
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("AutoStart"), "0");
    EXPECT_FALSE(std::filesystem::exists(entry()));

    // Nothing to remove still counts as removed.
    writeSettings("[AUTOINPUT]\nAutoStart=1\n");
    open();
    click(1011);
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("AutoStart"), "0");
}

// Without the right to write the autostart folder (here: it is a file) the
// mirror key keeps its value and the box shows it at the next opening; the
// user is told, and the rest of the settings are saved.
TEST_F(SettingsDialogRoundTripTest, WithoutTheRightToRegisterNothingChangesAndTheUserIsTold)
{
    const std::filesystem::path blocked = m_autoStartDir / "autostart";
    WriteFile(blocked, "");
    ScopedEnv env("KAVINDO_AUTOSTART_DIR", blocked.string());
    for (const bool stored : {false, true}) {
        writeSettings(std::string("[AUTOINPUT]\nAutoStart=") + (stored ? "1" : "0") + "\n");
        open();
        click(1011);
        click(1016);
        ModalResponder responder;
        click(1);
        ASSERT_TRUE(accepted());
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_TRUE(responder.messages[0].contains(QString::fromStdString(blocked.string())));
        EXPECT_EQ(Auto("AutoStart"), stored ? "1" : "0");
        EXPECT_EQ(Auto("AutoStartInput"), "1");
        open();
        EXPECT_EQ(check(1011)->isChecked(), stored);
    }
    EXPECT_EQ(ReadFile(blocked), "");
}

bool Scrolls(const QScrollArea* area)
{
    return area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
}

// The whole form shows on a 1024 × 768 screen; a smaller one scrolls it.
TEST_F(SettingsDialogRoundTripTest, TheDialogFitsTheScreenOrScrolls)
{
    open();
    auto* area = m_dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);

    m_dialog->fitToScreen(QRect(0, 0, 1024, 768));
    QCoreApplication::processEvents();
    EXPECT_LE(m_dialog->width(), 1024);
    EXPECT_LE(m_dialog->height(), 768 - 30);
    EXPECT_FALSE(Scrolls(area)) << m_dialog->width() << "x" << m_dialog->height();

    m_dialog->fitToScreen(QRect(0, 0, 640, 480));
    QCoreApplication::processEvents();
    EXPECT_LE(m_dialog->width(), 640);
    EXPECT_LE(m_dialog->height(), 480);
    EXPECT_TRUE(Scrolls(area));
    EXPECT_TRUE(m_dialog->findChild<QPushButton*>(SettingsDialog::controlName(1))->isVisibleTo(m_dialog.get()));
}

} // namespace
