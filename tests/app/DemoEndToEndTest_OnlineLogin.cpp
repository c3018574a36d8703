#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/mp/Comms.h"
#include "game/ui/menus/FlashManager.h"
#include "platform/PlatformEvents.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace demorun;

// The first-time hub's multiplayer button, the multiplayer menu's online button, and the login
// form's fields, login button and the dialog's OK button.
const int kMultiplayerFirst[2] = {700, 290};
const int kOnline[2] = {512, 165};
const int kUserName[2] = {500, 145};
const int kPassword[2] = {500, 225};
const int kLogin[2] = {675, 305};
// The form's field background and the menu font's colour.
const Rgb kField{70, 70, 110};
const Rgb kText{235, 235, 220};
// The runtime's text cursor.
const Rgb kCursor{255, 0, 0};

std::string TextOf(const char* field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field);
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

int CountColour(const DemoRun& run, int x0, int y0, int x1, int y1, const Rgb& colour)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), colour, 8) ? 1 : 0;
    return count;
}

/// Text typed on the keyboard, as the window system delivers it.
void Type(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void OpenLogin(DemoRun& run)
{
    run.Tap(kMultiplayerFirst[0], kMultiplayerFirst[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("MultiplayerMenu", 60)) << run.TopScreen();
    run.Frames(15);
    run.Tap(kOnline[0], kOnline[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("OnlineLogin", 60)) << run.TopScreen();
    run.Frames(15);
}

int ConfirmKind()
{
    Menus::MainMenuConfirm* confirm = FlashManager::GetInstance()->ConfirmForActionMainMenu();
    return confirm ? confirm->GetConfirmActionType() : -1;
}

// The online login of a game with no online server set up: the form is drawn with its titles,
// credentials typed into it are sent off, and instead of waiting the sign-in says at once, in its
// error dialog, that the service cannot be reached; OK goes back to the form. A sign-in that never
// succeeded leaves no profile file behind.
TEST(DemoEndToEndOnline, WithNoServerTheLoginFormSaysSoAndLeavesNoProfile)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_NO_FATAL_FAILURE(OpenLogin(run));
    run.Frame(true);
    EXPECT_TRUE(Near(run.At(650, 160), kField, 2)) << Show(run.At(650, 160));
    EXPECT_TRUE(Near(run.At(650, 240), kField, 2)) << Show(run.At(650, 240));
    EXPECT_EQ(TextOf("txt_username_login_title"), "User name");
    EXPECT_EQ(TextOf("txt_password_login_title"), "Password");
    EXPECT_EQ(TextOf("txt_login"), "Log in");
    EXPECT_GT(CountColour(run, 300, 90, 500, 115, kText), 0) << "no title drawn over the user name";

    run.Tap(kUserName[0], kUserName[1], 2);
    Type("player");
    run.Frames(3);
    run.Tap(kPassword[0], kPassword[1], 2);
    Type("secret");
    run.Frames(3);
    run.Tap(kLogin[0], kLogin[1], 2);
    // A few frames, not an endless wait: the dialog of a sign-in that cannot reach the service.
    ASSERT_TRUE(run.RunUntilScreen("MainMenuConfirm", 30)) << run.TopScreen();
    EXPECT_EQ(ConfirmKind(), 15);
    run.Frames(5);
    EXPECT_EQ(TextOf("txt_message"), "The online service cannot be reached.");
    run.Tap(512, 460, 4);
    ASSERT_TRUE(run.RunUntilScreen("OnlineLogin", 30)) << run.TopScreen();

    // The sign-in failed, so there is nothing to remember: no profile is left for the next start.
    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    ASSERT_TRUE(run.GameEnded());
    EXPECT_FALSE(std::filesystem::exists(run.Folder() + "/data/profile.sav"));
}

/// Loopback local network for the local multiplayer screens; undone at the end.
class LocalNetwork
{
public:
    LocalNetwork()
    {
        platform::setNetworkAvailableOverride(1);
        Comms::SetLocalNetwork(47895, "127.255.255.255");
    }
    ~LocalNetwork()
    {
        Comms::SetLocalNetwork(Comms::DEFAULT_PORT, "255.255.255.255");
        platform::setNetworkAvailableOverride(-1);
    }
};

/// Where the ink of one colour lies in a rectangle of the last frame read: its pixel count and
/// its leftmost and rightmost columns.
struct SInk
{
    int count = 0;
    int left = 1 << 30;
    int right = -1;
};

SInk InkOf(const DemoRun& run, const int* box, const Rgb& colour, int tolerance)
{
    SInk ink;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x)
            if (Near(run.At(x, y), colour, tolerance))
            {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

/// A text field of the demo's front end as the player types into it: the point tapped to select
/// it, its box on screen, its text clip, what is typed and what the clip then holds.
struct STypedField
{
    const char* what;
    int tap[2];
    int box[4];
    const char* clip;
    const char* typed;
    const char* shown;
};

/// Taps the field, types into it and checks that the typed text (or its stars) is drawn with the
/// cursor, a red bar, right after it inside the box.
void TypeAndSeeTheCursor(DemoRun& run, const STypedField& field)
{
    SCOPED_TRACE(field.what);
    run.Tap(field.tap[0], field.tap[1], 4);
    Type(field.typed);
    run.Frames(4);
    run.Frame(true);
    EXPECT_EQ(TextOf(field.clip), field.shown);
    const SInk text = InkOf(run, field.box, kText, 8);
    const SInk cursor = InkOf(run, field.box, kCursor, 40);
    EXPECT_GT(text.count, 0) << "no text drawn in the field";
    // A bar two pixels wide and a line high.
    EXPECT_GE(cursor.count, 20) << "no cursor drawn in the field";
    EXPECT_LE(cursor.right - cursor.left, 3);
    EXPECT_GE(cursor.left, text.right) << "the cursor stands inside the text";
    EXPECT_LE(cursor.left - text.right, 12) << "the cursor stands apart from the text's end";
}

// Typing into the online login's fields and the nickname field: the selected field draws what is
// typed (the password as one star a character) with the cursor right after it; a field that is no
// longer selected draws no cursor.
TEST(DemoEndToEndOnline, TheSelectedFieldDrawsItsTextWithTheCursorAtItsEnd)
{
    LocalNetwork network;
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_NO_FATAL_FAILURE(OpenLogin(run));

    const STypedField userName{"user name",          {500, 145}, {300, 120, 700, 170},
                               "txt_username_login", "player",   "player|"};
    const STypedField password{"password",           {500, 225}, {300, 200, 700, 250},
                               "txt_password_login", "abc",      "***|"};
    TypeAndSeeTheCursor(run, userName);
    TypeAndSeeTheCursor(run, password);
    // The user name is no longer selected: its text stays, its cursor goes. (The screen refreshes
    // only the selected field's clip, so the "|" it was given stays there, drawing nothing.)
    EXPECT_EQ(InkOf(run, userName.box, kCursor, 40).count, 0);
    EXPECT_GT(InkOf(run, userName.box, kText, 8).count, 0);

    // Back to the hub and into the local games, which ask for a nickname first.
    run.Tap(80, 560, 4);
    ASSERT_TRUE(run.RunUntilScreen("MultiplayerMenu", 60)) << run.TopScreen();
    run.Frames(15);
    run.Tap(512, 245, 4);
    ASSERT_TRUE(run.RunUntilScreen("MpChangeNick", 60)) << run.TopScreen();
    run.Frames(15);
    TypeAndSeeTheCursor(
        run, STypedField{"nickname", {570, 465}, {420, 440, 720, 490}, "txt_changenick", "Bob", "Bob|"});

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
