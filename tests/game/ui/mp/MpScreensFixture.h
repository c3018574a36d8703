#pragma once

// The multiplayer menu, the local-game hub and the nickname screen on the builder's main-menu
// movie, with a match manager for the transport kind, a real multiplayer profile in the test's
// save folder, the wireless network switchable through the multiplayer shell and a scripted
// keyboard standing in for the device one. The other screens they open are recording states.

#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/screens/LocalGameMenu.h"
#include "game/mp/screens/MpChangeNick.h"
#include "game/mp/screens/MultiplayerMenu.h"
#include "game/shop/MpProfile.h"
#include "game/ui/menus/MenuStateMakers.h"
#include "tests/game/ui/mainmenu/MainMenuFixture.h"
#include "tests/game/ui/mp/ScriptedKeyboard.h"

#include <string>
#include <vector>

namespace mpscreens_test
{

using mainmenu_test::calls;
using Names = std::vector<std::string>;

/// Whether the device's wireless network is on.
inline bool& wlanEnabled()
{
    static bool s_on = true;
    return s_on;
}

// Screen pixels inside the buttons of the builder movie.
const int kRow1[2] = {512, 165};
const int kRow2[2] = {512, 245};
const int kRow3[2] = {512, 325};
const int kLocalRow1[2] = {760, 165};
const int kLocalRow2[2] = {760, 245};
const int kLocalRow3[2] = {760, 325};
const int kNickField[2] = {570, 465};
const int kBack[2] = {80, 560};

class MpScreensFixture : public mainmenu_test::MainMenuFixture
{
protected:
    void RegisterScreens() override
    {
        UI_RegisterMenuStateMaker("MultiplayerMenu",
                                  []() -> MenuState* { return new Menus::MultiplayerMenu(); });
        UI_RegisterMenuStateMaker("LocalGameMenu", []() -> MenuState* { return new Menus::LocalGameMenu(); });
        UI_RegisterMenuStateMaker("MpChangeNick", []() -> MenuState* { return new Menus::MpChangeNick(); });
    }

    void SetUp() override
    {
        SetUpWith(mainmenu_test::PackTexts(), m_movieOptions);
        wlanEnabled() = true;
        SMpShellServices shell;
        shell.isWLanEnabled = []() { return wlanEnabled(); };
        MP_InstallShellServices(shell);
        IMpKeyboard::Set(&m_keyboard);
        m_profile.SetNickname("Ann");
    }

    void TearDown() override
    {
        CloseAllScreens();
        IMpKeyboard::Set(nullptr);
        MP_InstallShellServices(SMpShellServices());
        MainMenuFixture::TearDown();
    }

    /// Opens `name` over the main hub and lets its widget finish animating in.
    void Open(const char* name)
    {
        CloseAllScreens();
        manager->PushMenu("MainMenu");
        manager->PushMenu(name);
        Frames(10);
        calls().clear();
    }

    void TapAt(const int* point, int after = 10) { Tap(point[0], point[1], after); }
    void Key(int id, int after = 2)
    {
        manager->GetEvManager()->AddEvent(id, 2);
        Frames(after);
    }

    std::string Top() const { return Screens().empty() ? std::string() : Screens().back(); }

    /// The main-menu movie's variant; a derived fixture sets it in its constructor.
    testsupport::MainMenuMovieOptions m_movieOptions;
    MpManager m_mp;
    MpProfile m_profile;
    ScriptedKeyboard m_keyboard;
};

} // namespace mpscreens_test
