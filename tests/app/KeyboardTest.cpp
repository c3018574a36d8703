/*
 * Checks the Keyboard singleton and the AndroidInputFiled text field separately. Keys go into the
 * keyboard one code at a time through HandleChar, and the text comes back through GetText or
 * through a caller's buffer that UpdateHook fills. The keyboard tests share one object, so the
 * fixture resets it around each of them. The field tests build their own fields and need no reset.
 */
#include "app/AndroidInputFiled.h"
#include "app/Keyboard.h"
#include "platform/PlatformEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const int kReturn = platform::KEYCODE_RETURN;
const int kBackspace = platform::KEYCODE_BACKSPACE;

class KeyboardTest : public testing::Test
{
protected:
    // The singleton outlives each test. Dropping the hook matters most: it may point at a test's
    // local array, which is gone once that test returns.
    void SetUp() override
    {
        Keyboard& k = Keyboard::GetInstance();
        k.SetKeyboardText("");
        k.ReleaseHook();
        k.Deactivate();
    }
    void TearDown() override { SetUp(); }

    // The cast keeps bytes above 127 from turning into negative key codes where char is signed.
    static void type(const char* text)
    {
        for (const char* p = text; *p; ++p)
            Keyboard::GetInstance().HandleChar(static_cast<unsigned char>(*p));
    }
};

TEST_F(KeyboardTest, TypesAllowedCharactersUpToFifteen)
{
    Keyboard& k = Keyboard::GetInstance();
    type("Ab9_. @-!");
    EXPECT_STREQ(k.GetText(), "Ab9_.");

    // Five characters are already held, so only ten of these fifteen fit, c to l; the rest are
    // dropped.
    type("cdefghijklmnopq");
    EXPECT_STREQ(k.GetText(), "Ab9_.cdefghijkl");
    EXPECT_EQ(k.GetLength(), 15);

    k.HandleChar(kBackspace);
    k.HandleChar('z');
    EXPECT_STREQ(k.GetText(), "Ab9_.cdefghijkz");
}

TEST_F(KeyboardTest, BackspaceOnEmptyTextDoesNothingAndKeysBeyondAsciiAreIgnored)
{
    Keyboard& k = Keyboard::GetInstance();
    k.HandleChar(kBackspace);
    k.HandleChar(0xE9);    // é
    k.HandleChar(0x10061); // beyond a byte, its low byte is 'a'
    EXPECT_STREQ(k.GetText(), "");
    EXPECT_EQ(k.GetLength(), 0);
}

// The limit of 15 binds typing, not SetKeyboardText. From 20 characters, six backspaces leave 14,
// so x fits as the fifteenth and y is refused.
TEST_F(KeyboardTest, ALongerSetTextIsKeptAndTypingWaitsUntilItIsShorter)
{
    Keyboard& k = Keyboard::GetInstance();
    k.SetKeyboardText("abcdefghijklmnopqrst");
    type("x");
    EXPECT_STREQ(k.GetText(), "abcdefghijklmnopqrst");
    for (int i = 0; i < 6; ++i)
        k.HandleChar(kBackspace);
    type("xy");
    EXPECT_STREQ(k.GetText(), "abcdefghijklmnx");

    const std::string longText(300, 'q');
    // Set text has its own limit of 127 characters, and a null pointer leaves the current text as
    // it was.
    k.SetKeyboardText(longText.c_str());
    EXPECT_EQ(k.GetLength(), 127);
    k.SetKeyboardText(nullptr);
    EXPECT_EQ(k.GetLength(), 127);
}

TEST_F(KeyboardTest, HookReceivesTheTextOnlyWhileActiveAndNeverPastItsSize)
{
    Keyboard& k = Keyboard::GetInstance();
    char hook[8];
    std::memset(hook, '#', sizeof hook);
    // The size counts the terminator: with 6, five characters of "secret9" and a zero are written,
    // and the last two bytes keep their '#' filler.
    k.SetHook(hook, 6);
    type("secret9");
    k.UpdateHook();
    EXPECT_EQ(hook[0], '#') << "inactive: nothing is copied";

    k.Activate();
    k.UpdateHook();
    EXPECT_STREQ(hook, "secre");
    EXPECT_EQ(hook[6], '#');
    EXPECT_EQ(hook[7], '#');

    k.SetKeyboardText("ab");
    k.UpdateHook();
    EXPECT_STREQ(hook, "ab");

    // Once released, the buffer keeps its last copy even though the keyboard is still active.
    k.ReleaseHook();
    k.SetKeyboardText("zz");
    k.UpdateHook();
    EXPECT_STREQ(hook, "ab");
}

TEST(AndroidInputFiled, ShowsTextMaskedAndWithCursorPerSelection)
{
    struct Case
    {
        bool password;
        bool selected;
        const char* shown;
    };
    const Case cases[] = {
        {true, true, "***|"},
        {true, false, "***"},
        {false, true, "abc|"},
        {false, false, "abc"},
    };
    for (const Case& c : cases)
    {
        AndroidInputFiled field;
        field.setPasswordFlag(c.password);
        field.setSelected(c.selected);
        field.setText("abc");
        // Mask and cursor exist only in the shown text; getText still returns what was set.
        EXPECT_EQ(field.getShownText(), c.shown) << c.password << c.selected;
        EXPECT_STREQ(field.getText(), "abc");
    }
}

TEST(AndroidInputFiled, SelectionSwapsTheBackgroundClips)
{
    AndroidInputFiled field;
    field.setBackgroundName("username_login_bg");
    field.setSelected(true);
    EXPECT_FALSE(field.isBackgroundVisible());
    EXPECT_TRUE(field.isSelectedBackgroundVisible());
    field.setSelected(false);
    EXPECT_TRUE(field.isBackgroundVisible());
    EXPECT_FALSE(field.isSelectedBackgroundVisible());
}

TEST(AndroidInputFiled, NamesAndTextNeverOverrunTheirBuffers)
{
    AndroidInputFiled field;
    const std::string name(200, 'n');
    const std::string text(500, 't');
    field.setFlashName(name.c_str());
    field.setBackgroundName(name.c_str());
    field.setText(text.c_str());
    EXPECT_EQ(std::strlen(field.getFlashName()), 63u);
    EXPECT_EQ(std::strlen(field.getBackgroundName()), 63u);
    EXPECT_EQ(std::strlen(field.getText()), 127u);

    // Null is ignored by both setters, so the cut lengths from before remain.
    field.setFlashName(nullptr);
    field.setText(nullptr);
    EXPECT_EQ(std::strlen(field.getFlashName()), 63u);
    EXPECT_EQ(std::strlen(field.getText()), 127u);
}

} // namespace
