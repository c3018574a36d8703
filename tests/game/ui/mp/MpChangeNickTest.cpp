/*
 * Types into the nickname screen through a scripted keyboard, leaves it by touch or key, and
 * checks the nickname both in memory and in the saved profile. Typed text is in the field and the
 * name buffer after the next frame, and the profile is checked once the screen has been left. A
 * single letter is too short to be stored.
 */
#include "tests/game/ui/mp/MpScreensFixture.h"

#include <cstring>

namespace mpscreens_test
{
namespace
{

class MpChangeNickTest : public MpScreensFixture
{
protected:
    /// The nickname "mpprofile.sav" holds.
    static std::string SavedNickname()
    {
        // Making and destroying a second MpProfile may move the Singleton pointer, so it is kept
        // here and put back once `reader` is gone. The inner braces fix that order.
        MpProfile* current = MpProfile::Singleton;
        std::string nickname;
        {
            MpProfile reader;
            // A failed load gives "(not read)", which keeps it apart from a saved empty nickname.
            if (reader.LoadProfile())
                nickname = reader.m_nickname;
            else
                nickname = "(not read)";
        }
        MpProfile::Singleton = current;
        return nickname;
    }
};

// What leaving the screen stores: only what was typed, and "Player" when no usable nickname
// would be left.
TEST_F(MpChangeNickTest, LeavingStoresWhatWasTypedOrKeepsAUsableNickname)
{
    struct Case
    {
        const char* stored;
        const char* typed; // null: the field was never tapped
        const char* expected;
    };
    // With "A" stored and "B" typed both are too short, so "Player" is stored. With "Bob" stored,
    // typing "X" leaves "Bob".
    const Case cases[] = {
        {"", nullptr, "Player"}, {"A", "B", "Player"},  {"Bob", nullptr, "Bob"}, {"Bob", "", "Bob"},
        {"Bob", "X", "Bob"},     {"Bob", "Ann", "Ann"}, {"", "Ann", "Ann"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " / " + (c.typed ? c.typed : "(none)"));
        m_profile.SetNickname(c.stored);
        // Text left from another field must not end up as the nickname, whether or not the field
        // is tapped.
        m_keyboard.SetKeyboardText("left over");
        Open("MpChangeNick");
        // Cleared after opening, so the check below sees only whether the tap raised the keyboard.
        m_keyboard.shown = false;
        if (c.typed)
        {
            TapAt(kNickField, 1);
            m_keyboard.Type(c.typed);
            Frame();
        }
        EXPECT_EQ(m_keyboard.shown, c.typed != nullptr);
        TapAt(kBack, 2);
        EXPECT_STREQ(m_profile.m_nickname, c.expected);
        EXPECT_EQ(SavedNickname(), c.expected);
        // The keyboard is let go with its usual length for the other fields.
        EXPECT_FALSE(m_keyboard.active);
        EXPECT_EQ(m_keyboard.hook, nullptr);
        EXPECT_EQ(m_keyboard.maxLength, 15);
    }
}

TEST_F(MpChangeNickTest, ThePlaceholderIsShownAndTheFieldTakesNineteenCharacters)
{
    Open("MpChangeNick");
    EXPECT_EQ(Text("txt_changenick"), "Player..");
    EXPECT_EQ(Text("txt_changenick_support"), "s1313");
    EXPECT_TRUE(Visible("txt_changenick"));
    EXPECT_STREQ(static_cast<Menus::MpChangeNick*>(State("MpChangeNick"))->GetNameBuffer(), "");
    m_keyboard.SetKeyboardText("left over");
    TapAt(kNickField, 1);
    Menus::MpChangeNick* screen = static_cast<Menus::MpChangeNick*>(State("MpChangeNick"));
    auto* field = static_cast<RecordingField*>(screen->GetField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->flashName, "txt_changenick");
    EXPECT_EQ(field->backgroundName, "changenickname_bg");
    EXPECT_FALSE(field->masked);
    EXPECT_TRUE(field->selected);
    EXPECT_TRUE(m_keyboard.shown);
    EXPECT_TRUE(m_keyboard.active);
    EXPECT_EQ(m_keyboard.maxLength, 19);
    EXPECT_EQ(field->text, "");

    m_keyboard.Type("Ann");
    Frame();
    EXPECT_EQ(field->text, "Ann");
    // A second tap while typing does not start over.
    TapAt(kNickField, 1);
    EXPECT_EQ(field->text, "Ann");
    m_keyboard.Type("abcdefghijklmnopqrstuvwxyz");
    Frame();
    // The limit of 19 leaves room for "Ann" and the 16 letters "a" to "p"; the rest is dropped.
    EXPECT_EQ(field->text, "Annabcdefghijklmnop");
    EXPECT_STREQ(screen->GetNameBuffer(), "Annabcdefghijklmnop");

    TapAt(kBack, 2);
    EXPECT_FALSE(field->selected);
    EXPECT_EQ(field->text, "Annabcdefghijklmnop");
}

TEST_F(MpChangeNickTest, BackAndTheBackKeyLeaveWithTheBackSound)
{
    for (bool key : {false, true})
    {
        SCOPED_TRACE(key);
        CloseAllScreens();
        manager->PushMenu("MainMenu");
        // The fixture's nickname "Ann" is long enough for the hub to stay on top here.
        manager->PushMenu("LocalGameMenu");
        Frames(10);
        manager->PushMenu("MpChangeNick");
        Frames(10);
        calls().clear();
        if (key)
            Key(442);
        else
            TapAt(kBack, 2);
        EXPECT_EQ(calls().front(), "play sfx_menu_back");
        EXPECT_EQ(Top(), "LocalGameMenu");
    }
}

TEST_F(MpChangeNickTest, AnEmptyNicknameBecomesPlayerSoTheHubDoesNotAskAgain)
{
    CloseAllScreens();
    m_profile.SetNickname("");
    manager->PushMenu("MainMenu");
    manager->PushMenu("LocalGameMenu");
    Frames(10);
    ASSERT_EQ(Top(), "MpChangeNick");
    // Ten frames give the hub time to come back and ask again if the nickname were still too
    // short.
    Key(442, 10);
    EXPECT_EQ(Top(), "LocalGameMenu");
    EXPECT_STREQ(m_profile.m_nickname, "Player");
}

} // namespace
} // namespace mpscreens_test
