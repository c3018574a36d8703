#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/ui/mainmenu/MainMenuConfirm.h"
#include "game/ui/menus/FlashManager.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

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

} // namespace
