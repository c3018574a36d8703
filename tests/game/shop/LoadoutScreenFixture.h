#pragma once

// The loadout screen on the in-game movie from the HUD movie builder, loaded by the real Flash
// manager with the real shop screens and confirmation dialog, over a save folder holding the
// progress record, the multiplayer profile, a usage log and a string pack whose cost texts are
// known. Touches go the way the game's do: SDL events, the platform's touch translation, touch
// events on the global event manager, the Flash manager's event manager, the top screen. Sounds
// and the match manager's skill update are recorded.

#include "game/mp/MpManager.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/IGMWeaponSelectMenu.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopMenuStates.h"
#include "tests/game/ui/ingame/InGameMovieFixture.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <memory>
#include <string>
#include <vector>

namespace loadout_test
{

using ingame_test::calls;

/// A match manager that records when the local player's skill is applied.
class RecordingMpManager : public MpManager
{
public:
    void MP_UpdatePlayerActiveSkill() override { calls().push_back("active skill"); }
};

/// The cost text of every item in the test pack: 100 + the item id.
inline int CostOf(int item)
{
    return 100 + item;
}

class LoadoutScreenFixture : public ingame_test::InGameMovieFixture
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    LoadoutScreenFixture() { m_withHudFont = true; }

    void SetUp() override
    {
        InGameMovieFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowHud();
        calls().clear();
    }

    void SetUpServices() override
    {
        CUpgradesManager::Init();
        m_progress = std::make_unique<CGameProgress>();
        m_profile = std::make_unique<MpProfile>();
        m_log = std::make_unique<TrackingLog>();
        m_log->Init();
        m_mp = std::make_unique<RecordingMpManager>();
    }
    void RegisterScreens() override { SHOP_RegisterMenuStates(); }
    void FillPack(std::vector<std::string>& strings) const override
    {
        for (int item = 0; item < CUpgradesManager::ITEM_COUNT; ++item)
            strings[static_cast<std::size_t>(CUpgradesManager::ITEM_COST_ID[item])] =
                std::to_string(CostOf(item));
    }

    void TearDown() override
    {
        ReleaseManager();
        m_mp.reset();
        m_log.reset();
        m_profile.reset();
        m_progress.reset();
        InGameMovieFixture::TearDown();
    }

    CUpgradesManager& Economy() { return *m_progress->GetUpgradesManager(); }

    /// Opens the loadout screen as the gameplay state and the menus do.
    void Open()
    {
        manager->PushMenu("IGMWeaponSelectMenu", false);
        Frames(10);
    }
    Menus::IGMWeaponSelectMenu* Screen() const
    {
        return static_cast<Menus::IGMWeaponSelectMenu*>(
            static_cast<MenuState*>(manager->GetMenuFX()->GetState("IGMWeaponSelectMenu")));
    }

public:
    // Centres of the builder's loadout layout.
    static constexpr int kSlotY = 330;
    static constexpr int kPrimarySlotX = 175;
    static constexpr int kSecondarySlotX = 375;
    static constexpr int kSkillSlotX = 575;
    static constexpr int kGetItY = 420;
    static constexpr int kGetItX[3] = {160, 360, 560};
    static constexpr int kArrowY = 170;
    static constexpr int kLeftArrowX = 380;
    static constexpr int kRightArrowX = 644;
    static constexpr int kContinueX = 910;
    static constexpr int kContinueY = 550;
    static constexpr int kBackX = 80;
    static constexpr int kBackY = 560;
    // The confirmation dialog's buttons.
    static constexpr int kDialogY = 370;
    static constexpr int kYesX = 352;
    static constexpr int kOkX = 512;

protected:
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<MpProfile> m_profile;
    std::unique_ptr<TrackingLog> m_log;
    std::unique_ptr<RecordingMpManager> m_mp;
};

} // namespace loadout_test
