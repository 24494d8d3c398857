#include "ModalResponder.h"
#include "SettingsDialogFixture.h"

#include <QKeyEvent>
#include <QTest>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class SettingsDialogTest : public SettingsDialogFixture {};

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Types text as key presses carrying characters, as an input method delivers them.
void Type(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

QColor SampleColour(const QLabel* sample)
{
    return sample->palette().color(QPalette::Active, QPalette::WindowText);
}

TEST_F(SettingsDialogTest, AFileWithoutKeysOpensWithEverythingOffAndTheLoadDefaults)
{
    writeSettings("[AUTOINPUT]\n");
    open();
    for (const int id : {1011, 1016, 1065, 1061, 1064, 1017, 1009, 1039, 1013, 1008, 1015, 1034, 1063, 1002})
        EXPECT_FALSE(check(id)->isChecked()) << id;
    EXPECT_EQ(list(1028)->currentText(), "0.5秒");
    EXPECT_EQ(list(1031)->currentIndex(), 0);
    EXPECT_EQ(list(1102)->currentText(), "一区一密");
    EXPECT_TRUE(control<QRadioButton>(1005)->isChecked());
    for (const int id : {1086, 1085, 1084}) {
        EXPECT_FALSE(edit(id)->isEnabled()) << id;
        EXPECT_EQ(edit(id)->text(), "*********") << id;
    }
    // The staff database's connection keys: empty means the built-in defaults.
    for (const int id : {1106, 1107, 1108}) {
        EXPECT_FALSE(edit(id)->isEnabled()) << id;
        EXPECT_EQ(edit(id)->text(), "") << id;
    }
    // Controls that only matter once their box or source is chosen.
    for (const int id : {1012, 1010, 1035, 1066, 1017, 1083, 1090, 1099, 1033, 1030, 1037, 1038, 1062, 1104, 1105, 1008})
        EXPECT_FALSE(m_dialog->findChild<QWidget*>(SettingsDialog::controlName(id))->isEnabled()) << id;

    const std::pair<int, QColor> samples[] = {
        {1046, Rgb(0, 128, 192)},   {1057, Rgb(0, 128, 192)},   {1051, Rgb(0, 128, 192)},
        {1052, Rgb(0, 128, 192)},   {1053, Rgb(0, 128, 192)},   {1042, Rgb(250, 250, 200)},
        {1059, Rgb(128, 255, 255)}, {1044, Rgb(128, 255, 255)}, {1043, Rgb(128, 255, 255)},
        {1045, Rgb(128, 255, 255)},
    };
    for (const auto& [id, colour] : samples)
        EXPECT_EQ(SampleColour(label(id)), colour) << id;
}

TEST_F(SettingsDialogTest, OpeningShowsTheStoredValues)
{
    writeSettings("[AUTOINPUT]\nAutoStart=0\nAutoAddEnter=yes\nTimeSpan=2000\nIDType=6\nCardMode=1\n"
                  "SHOW=true\nLEFT=101\nUP=35\nLOGIN=true\nDBConfirm=6\nDBServerName=db.local\nDBDriver=SQLite3\n"
                  "DBUSER=" + Scrambled("kv") + "\nDBPWD=\nAddr1=abc\nUSEHOOK=true\n"
                  "[HOOK]\nButton1=收费\nButtonID1=66\nEdit1=55\nButton3=\nButtonID3=0\nEdit3=77\n");
    open();
    EXPECT_FALSE(check(1011)->isChecked());
    EXPECT_TRUE(check(1015)->isChecked());
    EXPECT_EQ(list(1028)->currentText(), "2秒");
    EXPECT_EQ(list(1031)->currentText(), "射频卡序列号(16进制)");
    EXPECT_EQ(list(1102)->currentText(), "一卡一密");
    EXPECT_TRUE(edit(1012)->isEnabled());
    EXPECT_EQ(edit(1012)->text(), "0");
    EXPECT_EQ(edit(1010)->text(), "35");
    EXPECT_TRUE(edit(1085)->isEnabled());
    EXPECT_EQ(edit(1085)->text(), "*********");
    EXPECT_TRUE(control<QRadioButton>(1007)->isChecked());
    EXPECT_TRUE(check(1008)->isChecked());
    EXPECT_TRUE(check(1008)->isEnabled());
    EXPECT_EQ(edit(1030)->text(), "db.local");
    EXPECT_EQ(edit(1104)->text(), "SQLite3");
    EXPECT_EQ(edit(1105)->text(), "");
    EXPECT_EQ(edit(1038)->text(), "kv");
    EXPECT_EQ(edit(1062)->text(), "");
    EXPECT_EQ(edit(1014)->text(), "abc");
    EXPECT_EQ(label(1091)->text(), "收费");
    EXPECT_EQ(label(1096)->text(), "OK!");
    EXPECT_EQ(label(1093)->text(), "扣费按钮4");
    EXPECT_EQ(label(1098)->text(), "OK!");
    EXPECT_EQ(label(1090)->text(), "扣费按钮1");
    EXPECT_EQ(label(1095)->text(), "金额输入1");
    EXPECT_EQ(m_dialog->bindings()[1].amountId, 55u);
}

TEST_F(SettingsDialogTest, UntouchedLoginEditsKeepTheStoredCredentials)
{
    const std::string server = Scrambled("srv"), user = Scrambled("alice"), code = Scrambled("secret");
    writeSettings("[AUTOINPUT]\nLOGIN=true\nSERVER=" + server + "\nUSER=" + user + "\nCODE=" + code + "\n");
    open();
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("SERVER"), server);
    EXPECT_EQ(Auto("USER"), user);
    EXPECT_EQ(Auto("CODE"), code);

    open();
    edit(1085)->setText("bob");
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("SERVER"), server);
    EXPECT_EQ(Unscrambled(Auto("USER")), "bob");
    EXPECT_EQ(Auto("CODE"), code);
}

TEST_F(SettingsDialogTest, UntickedLoginLeavesTheCredentialsAlone)
{
    writeSettings("[AUTOINPUT]\nLOGIN=true\nUSER=" + Scrambled("alice") + "\n");
    open();
    click(1013);
    edit(1085)->setText("bob");
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("LOGIN"), "false");
    EXPECT_EQ(Unscrambled(Auto("USER")), "alice");
}

// The source and "新格式" as the user leaves them, and the DBConfirm saved.
TEST_F(SettingsDialogTest, SourceAndNewFormatGiveDBConfirm)
{
    const struct {
        const char* stored;
        std::vector<int> clicks;
        const char* saved;
    } cases[] = {
        {"0", {}, "0"},
        {"0", {1006}, "1"},
        {"0", {1007}, "2"},
        {"0", {1007, 1008}, "6"},
        {"0", {1007, 1008, 1005}, "4"},
        {"0", {1007, 1008, 1006}, "5"},
        {"6", {}, "6"},
        {"6", {1008}, "2"},
        {"5", {}, "5"},
        {"3", {}, "0"},
    };
    for (const auto& c : cases) {
        writeSettings(std::string("[AUTOINPUT]\nDBConfirm=") + c.stored + "\n");
        open();
        for (const int id : c.clicks)
            click(id);
        click(1);
        ASSERT_TRUE(accepted());
        EXPECT_EQ(Auto("DBConfirm"), c.saved) << "stored " << c.stored << ", clicks " << c.clicks.size();
    }
}

TEST_F(SettingsDialogTest, OnlyTheChosenSourceWritesItsKeys)
{
    const std::string stored = "[AUTOINPUT]\nSorvaneUrl=http://old/\nDBServerName=olddb\nDatabase=oldname\n"
                               "DBDriver=FreeTDS\n"
                               "DBUSER=" + Scrambled("olduser") + "\nDBPWD=" + Scrambled("oldpwd") + "\n";
    writeSettings(stored);
    open();
    click(1006);
    edit(1033)->setText("http://new/");
    edit(1030)->setText("newdb");
    edit(1104)->setText("SQLite3");
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("SorvaneUrl"), "http://new/");
    EXPECT_EQ(Auto("DBServerName"), "olddb");
    EXPECT_EQ(Auto("DBDriver"), "FreeTDS");
    EXPECT_EQ(Unscrambled(Auto("DBPWD")), "oldpwd");

    writeSettings(stored);
    open();
    click(1007);
    edit(1033)->setText("http://other/");
    edit(1037)->setText("newname");
    edit(1062)->setText("");
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("SorvaneUrl"), "http://old/");
    EXPECT_EQ(Auto("Database"), "newname");
    EXPECT_EQ(Unscrambled(Auto("DBUSER")), "olduser");
    EXPECT_EQ(Auto("DBPWD"), "");
}

TEST_F(SettingsDialogTest, AnUnlistedTimeSpanOpensAsTheFirstItemAndSavesIt)
{
    writeSettings("[AUTOINPUT]\nTimeSpan=1500\n");
    open();
    EXPECT_EQ(list(1028)->currentText(), "0.5秒");
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("TimeSpan"), "500");
}

TEST_F(SettingsDialogTest, UntickedShowLeavesThePlacementAsStored)
{
    writeSettings("[AUTOINPUT]\nSHOW=true\nLEFT=20\nUP=30\n");
    open();
    click(1009);
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("SHOW"), "false");
    EXPECT_EQ(Auto("LEFT"), "20");
    EXPECT_EQ(Auto("UP"), "30");
}

// Refused input: the message, the focus on the control, and nothing written.
TEST_F(SettingsDialogTest, InvalidInputIsRefusedWithNothingWritten)
{
    const struct {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {1012, "abc", "Enter an integer."},
        {1012, "150", "Enter an integer between 0 and 100."},
        {1010, "-1", "Enter an integer between 0 and 100."},
        {1010, "", "Enter an integer."},
        {1035, "123456789012345678901", "Enter no more than 20 characters."},
        {1066, "前后前后前后前", "Enter no more than 20 characters."},
    };
    const std::string stored = "[AUTOINPUT]\nSHOW=true\nLEFT=5\nAutoAddPreSign=1\nAutoTriEnd=1\n";
    for (const auto& c : cases) {
        writeSettings(stored);
        open();
        check(1016)->setChecked(true);
        // Set as the file would: typing could not get past the limit.
        edit(c.id)->setText(QString::fromUtf8(c.text));
        ModalResponder responder;
        click(1);
        EXPECT_FALSE(accepted()) << c.text;
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(responder.messages, std::vector<QString>{QString::fromUtf8(c.message)}) << c.text;
        EXPECT_EQ(m_dialog->focusWidget(), edit(c.id)) << c.text;
        EXPECT_EQ(ReadFile(settingsPath()), stored) << c.text;
    }
}

// Limits count the bytes that the value takes in the file, so typing stops
// after 20 letters or 6 Chinese characters (3 bytes each).
TEST_F(SettingsDialogTest, EditsRefuseTypingBeyondTheirRules)
{
    writeSettings("[AUTOINPUT]\nAutoAddPreSign=1\n");
    open();
    Type(edit(1035), QString(25, u'a'));
    EXPECT_EQ(edit(1035)->text(), QString(20, u'a'));
    edit(1035)->clear();
    Type(edit(1035), QStringLiteral("前后前后前后前后"));
    EXPECT_EQ(edit(1035)->text(), QStringLiteral("前后前后前后"));
    Type(edit(1087), QStringLiteral("12a34567"));
    EXPECT_EQ(edit(1087)->text(), "123456");
    Type(edit(1036), QStringLiteral("ab12cd"));
    EXPECT_EQ(edit(1036)->text(), "AB12CD");
    EXPECT_EQ(edit(1036)->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsDialogTest, ALongValueFromTheFileIsShownWholeAndMustBeShortened)
{
    const std::string longSign(30, 'x');
    writeSettings("[AUTOINPUT]\nAutoAddPreSign=1\nPreSign=" + longSign + "\n");
    open();
    EXPECT_EQ(edit(1035)->text().toStdString(), longSign);
    {
        ModalResponder responder;
        click(1);
        EXPECT_FALSE(accepted());
        EXPECT_EQ(responder.messages, std::vector<QString>{"Enter no more than 20 characters."});
    }
    edit(1035)->setFocus();
    edit(1035)->end(false);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(edit(1035), Qt::Key_Backspace);
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(Auto("PreSign"), std::string(20, 'x'));
}

TEST_F(SettingsDialogTest, TickingABoxEnablesItsControlsAndMovesTheFocus)
{
    const struct {
        int box;
        std::vector<int> enabled;
        int focus; // 0: the focus does not move
    } cases[] = {
        {1009, {1012, 1010}, 1012},
        {1034, {1035}, 1035},
        {1063, {1066}, 1066},
        {1013, {1084, 1085, 1086}, 0},
        {1039, {1017, 1083, 1090, 1094, 1095, 1099}, 0},
    };
    writeSettings("[AUTOINPUT]\n");
    for (const auto& c : cases) {
        open();
        click(c.box);
        for (const int id : c.enabled)
            EXPECT_TRUE(m_dialog->findChild<QWidget*>(SettingsDialog::controlName(id))->isEnabled()) << c.box << " " << id;
        if (c.focus) {
            EXPECT_EQ(m_dialog->focusWidget(), edit(c.focus)) << c.box;
        }
        click(c.box);
        for (const int id : c.enabled)
            EXPECT_FALSE(m_dialog->findChild<QWidget*>(SettingsDialog::controlName(id))->isEnabled()) << c.box << " " << id;
    }
}

TEST_F(SettingsDialogTest, CancellingWritesNothing)
{
    const std::string stored = "[AUTOINPUT]\nAutoStart=1\nTimeSpan=800\n[HOOK]\nEdit0=5\n";
    writeSettings(stored);
    m_bindings[2].buttonId = 99;
    open();
    click(1011);
    click(1016);
    list(1028)->setCurrentIndex(4);
    click(1050);
    click(2);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(settingsPath()), stored);
    EXPECT_TRUE(std::filesystem::is_empty(m_autoStartDir.path()));
    // The dialog loaded its own copy of the bindings: the program's stay as they were.
    EXPECT_EQ(m_dialog->bindings()[0].amountId, 5u);
    EXPECT_EQ(m_bindings[0].amountId, 0u);
    EXPECT_EQ(m_bindings[2].buttonId, 99u);
}

TEST_F(SettingsDialogTest, AChosenColourKeepsTypedEditsAndIsSaved)
{
    writeSettings("[AUTOINPUT]\nDBConfirm=2\n");
    open();
    edit(1030)->setText("typed-server");
    {
        ModalResponder responder(Rgb(10, 20, 30));
        click(1040);
        EXPECT_EQ(responder.openedWith, std::vector<QColor>{Rgb(0, 128, 192)});
    }
    EXPECT_EQ(edit(1030)->text(), "typed-server");
    EXPECT_EQ(SampleColour(label(1046)), Rgb(10, 20, 30));
    {
        // A cancelled chooser changes nothing.
        ModalResponder responder;
        click(1049);
        EXPECT_EQ(responder.openedWith, std::vector<QColor>{Rgb(128, 255, 255)});
    }
    EXPECT_EQ(SampleColour(label(1045)), Rgb(128, 255, 255));
    click(1);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(ReadSetting(kSectionColor, "Background"), std::to_string(10 | 20 << 8 | 30 << 16));
    EXPECT_EQ(ReadSetting(kSectionColor, "NotExist"), "16777088");
    EXPECT_EQ(Auto("DBServerName"), "typed-server");
}

TEST_F(SettingsDialogTest, RestoringColoursSetsTheRestoreSet)
{
    writeSettings("[COLOR]\nBackground=1\nNormal=2\nLoss=3\nBGLoss=4\nCardLoss=5\nBGCardLoss=6\n"
                  "DBLoss=7\nBGDBLoss=8\nNotExist=9\nBGNotExist=10\n");
    open();
    click(1050);
    EXPECT_EQ(SampleColour(label(1042)), Rgb(250, 0, 0));
    EXPECT_EQ(SampleColour(label(1045)), Rgb(0, 255, 0));
    click(1);
    ASSERT_TRUE(accepted());
    const std::pair<const char*, const char*> expected[] = {
        {"Background", "12615680"}, {"Normal", "250"},        {"BGLoss", "12615680"},   {"Loss", "16711680"},
        {"BGCardLoss", "12615680"}, {"CardLoss", "16711680"}, {"BGDBLoss", "12615680"}, {"DBLoss", "16777088"},
        {"BGNotExist", "12615680"}, {"NotExist", "65280"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ReadSetting(kSectionColor, key), value) << key;
}

// The file cannot be written: the user is told which file, and keeps the input.
TEST_F(SettingsDialogTest, ASaveThatCannotBeWrittenSaysSoAndStaysOpen)
{
    std::filesystem::create_directory(settingsPath());
    open();
    click(1009);
    edit(1012)->setText("42");
    ModalResponder responder;
    click(1);
    EXPECT_FALSE(accepted());
    EXPECT_TRUE(m_dialog->isVisible());
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].contains(QString::fromStdString(settingsPath().string())))
        << responder.messages[0].toStdString();
    EXPECT_TRUE(check(1009)->isChecked());
    EXPECT_EQ(edit(1012)->text(), "42");
}

} // namespace
