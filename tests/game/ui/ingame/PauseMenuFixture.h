#pragma once

// The in-game menus over the in-game movie made by the HUD movie builder: the main-menu fixture's
// folders, string pack, sound recorder, settings and SDL touches, with the in-game movie loaded
// instead, a level named like a campaign level, a level string pack, a usage log and the shell
// hooks of the pause menus recorded in `calls()`.

#include "game/combat/CArmorManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelInfo.h"
#include "game/mp/TrackingLog.h"
#include "game/objects/IShopServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "tests/game/ui/mainmenu/MainMenuFixture.h"
#include "tools/movies/HudMovie.h"

namespace ingametest
{

using namespace mainmenu_test;

class PauseMenuFixture : public MainMenuFixture
{
protected:
    /// Texts of the main pack besides the "s<id>" every other id holds.
    virtual PackTexts Texts() const { return {{1041, "Not enough money. Earn more first."}}; }

    void SetUp() override
    {
        SetUpWith(Texts(), testsupport::MainMenuMovieOptions());
        if (HasFatalFailure())
            return;
        BuildLevelStrings();
        s_mainStrings = UI_GetCurrentStrings();
        s_useLevelPack = false;

        SUiShellServices ui = UI_GetShellServices();
        ui.popGameState = []() { calls().push_back("pop state"); };
        ui.getCurrentStrings = []() { return s_useLevelPack ? &s_levelPack : s_mainStrings; };
        ui.useLevelStrings = [](bool level) { s_useLevelPack = level; };
        UI_InstallShellServices(ui);
        SLevelShellServices level = LEVEL_GetShellServices();
        level.getLevelIndexSP = [](const char* file)
        {
            for (int i = 0; i < kLevelInfoSPCount; ++i)
                if (std::string(GetLevelInfoSP(i)->fileName) == file)
                    return i;
            return -1;
        };
        level.quitToMainMenu = [](bool reset)
        { calls().push_back(std::string("main menu ") + (reset ? "1" : "0")); };
        level.pushIngameLoading = [](int kind, int spawn)
        { calls().push_back("ingame loading " + std::to_string(kind) + " " + std::to_string(spawn)); };
        LEVEL_InstallShellServices(level);

        m_level = std::make_unique<CLevel>();
        m_level->SetFileName("us_level_004.lvc");
        // The last checkpoint's start point and the level's own, told apart by the restarts.
        m_level->SetStartSpawnPointIds(kCheckpointSpawn, kLevelStartSpawn);
        m_tracking = std::make_unique<TrackingLog>();

        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen("HUD_1024.swf", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        Frame();
        calls().clear();
    }

    void TearDown() override
    {
        m_tracking.reset();
        m_level.reset();
        MainMenuFixture::TearDown();
        s_levelPack.FreeMemory();
    }

    /// Opens the pause menu as the in-game menu game state does.
    void Pause()
    {
        manager->PushMenu("InGameMenuState", false);
        Frames(10);
        calls().clear();
    }

    Menus::ConfrimForActionMenuState* Dialog() const { return manager->ConfrimForActionMenu(); }

    /// Opens the dialog as its requesters do.
    void Ask(int kind)
    {
        manager->PushMenu("ConfrimForActionMenuState", false);
        ASSERT_NE(Dialog(), nullptr);
        Dialog()->SetConfirmActionType(kind);
        Dialog()->ShowConfirmText();
        Frames(10);
    }

    CArmorManager* Armor() const
    {
        return IShopServices::Get() ? IShopServices::Get()->GetArmorManager() : nullptr;
    }
    void WearArmor()
    {
        ASSERT_NE(Armor(), nullptr);
        Armor()->SetArmorCount(0, 1);
        ASSERT_TRUE(Armor()->ActivateSpecificArmor(0, true));
    }

    static constexpr int kCheckpointSpawn = 7;
    static constexpr int kLevelStartSpawn = 3;

    /// Centres of the buttons in the builder's layout: the pause menu's column (x 40-240) ...
    static constexpr int kColumnX = 140;
    static constexpr int kResumeY = 85;
    static constexpr int kOptionsY = 205;
    static constexpr int kShopY = 265;
    static constexpr int kMainMenuY = 465;
    static constexpr int kRestartY = 325;
    /// ... and the sub-screens' and the dialog's buttons.
    static constexpr int kBackX = 80;
    static constexpr int kBackY = 560;
    static constexpr int kHubY = 290;
    static constexpr int kRestartRowY = 290;
    static constexpr int kResCheckX = 310;
    static constexpr int kResLevelX = 610;
    static constexpr int kDialogY = 370;
    static constexpr int kYesX = 352;
    static constexpr int kOkX = 512;
    static constexpr int kNoX = 672;

    static CStrings* MainStrings() { return s_mainStrings; }

    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<TrackingLog> m_tracking;

private:
    void BuildLevelStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 100; ++id)
            strings.push_back("l" + std::to_string(id));
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, m_levelData, m_levelOffsets, error)) << error;
        vitrel::io::IReadFile* data = vitrel::io::createMemoryReadFile(
            &m_levelData[0], static_cast<long>(m_levelData.size()), "Playground_EN.bin", false);
        vitrel::io::IReadFile* offsets = vitrel::io::createMemoryReadFile(
            &m_levelOffsets[0], static_cast<long>(m_levelOffsets.size()), "Playground_EN.off", false);
        s_levelPack.LoadStringPack(data, offsets);
        data->drop();
        offsets->drop();
    }

    inline static CStrings s_levelPack;
    inline static CStrings* s_mainStrings = nullptr;
    inline static bool s_useLevelPack = false;
    std::string m_levelData;
    std::string m_levelOffsets;
};

} // namespace ingametest
