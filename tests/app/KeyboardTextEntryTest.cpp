/*
 * Runs one typing session from Begin to End: Begin drops text left in the shared Keyboard and sets
 * the session's own length limit, Update returns the text typed so far, and End freezes that text
 * and restores the keyboard's limit.
 */
#include "app/Keyboard.h"
#include "app/KeyboardTextEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

void type(const char* text)
{
    for (const char* p = text; *p; ++p)
        Keyboard::GetInstance().HandleChar(static_cast<unsigned char>(*p));
}

TEST(KeyboardTextEntryTest, TypedKeysReachTheFieldUpToItsLengthAndStopWhenTypingEnds)
{
    KeyboardTextEntry& entry = KeyboardTextEntry::GetInstance();
    Keyboard::GetInstance().SetKeyboardText("left over");
    entry.Begin("txt_changenick", "changenickname_bg", 19);
    EXPECT_TRUE(entry.IsTyping());
    EXPECT_STREQ(entry.Update(), "");

    type("Ann");
    EXPECT_STREQ(entry.Update(), "Ann");
    // "Ann" takes 3 of the 19 places, leaving 16 for a to p.
    type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_STREQ(entry.Update(), "Annabcdefghijklmnop");

    entry.End();
    EXPECT_FALSE(entry.IsTyping());
    type("zz");
    EXPECT_STREQ(entry.Update(), "Annabcdefghijklmnop");

    // The keyboard's own limit is back for the other text fields.
    Keyboard::GetInstance().SetKeyboardText("");
    type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Keyboard::GetInstance().GetLength(), 15);
    Keyboard::GetInstance().SetKeyboardText("");
}

} // namespace
