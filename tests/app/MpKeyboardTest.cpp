#include "app/MpKeyboard.h"

#include "app/Keyboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

void type(const char* text)
{
    for (const char* p = text; *p; ++p)
        Keyboard::GetInstance().HandleChar(static_cast<unsigned char>(*p));
}

// The nickname screen asks for 19 characters and gives the usual 15 back when it stops typing;
// what the screens see through the interface is the shell keyboard's own text.
TEST(MpKeyboardTest, ALengthSetByAScreenLimitsTypingUntilTheUsualOneIsSetBack)
{
    MpKeyboard keyboard;
    char hook[20];
    std::memset(hook, 'x', sizeof hook);
    keyboard.SetKeyboardText("left over");
    keyboard.SetKeyboardText("");
    keyboard.SetMaxTextLength(19);
    keyboard.SetHook(hook, static_cast<int>(sizeof hook));
    keyboard.Activate();

    type("Ann");
    keyboard.UpdateHook();
    EXPECT_STREQ(hook, "Ann");
    type("abcdefghijklmnopqrstuvwxyz");
    keyboard.UpdateHook();
    EXPECT_STREQ(hook, "Annabcdefghijklmnop");

    // Once the screen deactivates the keyboard, later keys no longer reach its buffer.
    keyboard.Deactivate();
    type("zz");
    keyboard.UpdateHook();
    EXPECT_STREQ(hook, "Annabcdefghijklmnop");
    keyboard.ReleaseHook();

    keyboard.SetMaxTextLength(IMpKeyboard::kDefaultMaxTextLength);
    keyboard.SetKeyboardText("");
    type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Keyboard::GetInstance().GetLength(), 15);
    keyboard.SetKeyboardText("");
}

} // namespace
