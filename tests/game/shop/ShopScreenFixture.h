#pragma once

// The in-game shop over the in-game movie made by the HUD movie builder, with the shop's own
// screens registered: the main-menu fixture's save folder, string pack (with item costs), sound
// recorder, settings, progress and SDL touches, the in-game movie loaded with "Hud" and the pause
// screen under the shop, a usage log, and a match manager when the test asks for a multiplayer
// game. The shell's game-state pop is recorded as "pop state"; the top game state's kind is the
// test's to choose (2, the in-game menu state, at first).

#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpShellServices.h"
#include "game/mp/TrackingLog.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/widgets/FlashButton.h"
#include "tests/game/ui/mainmenu/MainMenuFixture.h"
#include "tools/movies/HudMovie.h"

#include <cstring>
#include <memory>
#include <string>

namespace shoptest
{

using namespace mainmenu_test;

/// Item costs of the test pack, by item.
constexpr int kBulletCost = 1250;    // items 6, 8, 10, 12
constexpr int kArmourCost = 300;     // items 0, 2, 4
constexpr int kMagCost = 1500;       // items 24 to 29
constexpr int kRpgCost = 4000;       // item 30
constexpr int kRocketCost = 700;     // item 14
constexpr int kExplosiveCost = 2200; // items 16, 18, 20, 22

/// Eight two-byte characters.
constexpr const char* kArmourSuffix = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";

/// Where the builder's shop movie puts things (window pixels).
struct ShopLayout
{
    // The pause menu's column and the side bar.
    static constexpr int kColumnX = 140;
    static constexpr int kResumeY = 85;
    static constexpr int kOptionsY = 205;
    static constexpr int kShopY = 265;
    static constexpr int kRestartY = 325;
    static constexpr int kArmoryX = 140;
    static constexpr int kArmoryY = 145;
    static constexpr int kInviteX = 80;
    static constexpr int kInviteY = 325;
    static constexpr int kBackX = 80;
    static constexpr int kBackY = 560;
    // The hub's categories and the ammunition page's pages, left to right.
    static constexpr int kCategoryY = 130;
    static constexpr int kFirstX = 380;
    static constexpr int kSecondX = 530;
    static constexpr int kThirdX = 680;
    static constexpr int kFourthX = 830;
    // The ammunition page's wider third page (magazines).
    static constexpr int kThirdPageX = 845;
    // The lists: rows 400 × 60 centred on x 600, the current row on y 290, 70 px apart.
    static constexpr int kRowX = 600;
    static constexpr int kCurrentRowY = 290;
    static constexpr int kRowPitch = 70;
    static constexpr int kArrowX = 855;
    static constexpr int kUpArrowY = 220;
    static constexpr int kDownArrowY = 430;
    // The confirmation dialog.
    static constexpr int kDialogY = 370;
    static constexpr int kYesX = 352;
    static constexpr int kOkX = 512;
};

class ShopScreenFixture : public MainMenuFixture, public ShopLayout
{
protected:
    /// 0 single player, else the match's transport kind (1 online, 2 Wi-Fi, 3 Bluetooth).
    virtual int TransportKind() const { return 0; }

    void SetUp() override
    {
        // The armour suffix is 16 bytes of text: one more than its buffer holds.
        PackTexts texts = {{1041, "Not enough money. Earn more first."}, {1351, kArmourSuffix}};
        const struct
        {
            int item;
            int cost;
        } costs[] = {{0, kArmourCost},     {2, kArmourCost},     {4, kArmourCost},     {6, kBulletCost},
                     {8, kBulletCost},     {10, kBulletCost},    {12, kBulletCost},    {14, kRocketCost},
                     {16, kExplosiveCost}, {18, kExplosiveCost}, {20, kExplosiveCost}, {22, kExplosiveCost},
                     {24, kMagCost},       {25, kMagCost},       {26, kMagCost},       {27, kMagCost},
                     {28, kMagCost},       {29, kMagCost},       {30, kRpgCost}};
        for (const auto& c : costs)
            texts[CUpgradesManager::ITEM_COST_ID[c.item]] = std::to_string(c.cost);
        SetUpWith(texts, testsupport::MainMenuMovieOptions());
        if (HasFatalFailure())
            return;

        SUiShellServices ui = UI_GetShellServices();
        ui.popGameState = []() { calls().push_back("pop state"); };
        ui.getFrameStep = []() { return 33; };
        UI_InstallShellServices(ui);
        stateKind() = 2;
        SMpShellServices mp;
        mp.getCurrentGameStateKind = []() { return stateKind(); };
        MP_InstallShellServices(mp);

        m_tracking = std::make_unique<TrackingLog>();
        CUpgradesManager::Init();
        Economy().m_iMoney = 0;

        if (TransportKind() != 0)
        {
            m_zentra = std::make_unique<ZentraManager>();
            std::strcpy(m_zentra->m_userName, "RangerOnline");
            m_mp = std::make_unique<MpManager>();
            m_mp->m_transportKind = TransportKind();
            m_mp->SetComms(new Comms());
            ASSERT_TRUE(m_mp->IsMultiplayerGame());
        }

        SHOP_RegisterMenuStates();
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* file = std::fopen("HUD_1024.swf", "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
        manager->PushMenu("Hud", false);
        Frame();
        manager->PushMenu(PauseScreen(), false);
        Frames(10);
        calls().clear();
    }

    void TearDown() override
    {
        ReleaseManager();
        m_mp.reset();
        m_zentra.reset();
        m_tracking.reset();
        MP_InstallShellServices(SMpShellServices());
        MainMenuFixture::TearDown();
    }

    static int& stateKind()
    {
        static int s_kind = 2;
        return s_kind;
    }

    const char* PauseScreen() const { return TransportKind() != 0 ? "MpInGameMenu" : "InGameMenuState"; }

    CUpgradesManager& Economy() const { return *m_progress->GetUpgradesManager(); }

    /// Opens the hub from the pause screen's shop button.
    void OpenHub()
    {
        manager->PushMenu("IgmShopMenu", false);
        Frames(10);
    }
    /// Opens a screen above the current one as its button would.
    void Open(const char* name)
    {
        manager->PushMenu(name, false);
        Frames(10);
        calls().clear();
    }

    std::string Top() const { return manager->GetCurrentMenuName(); }
    /// The registered widget of `eventId` (the top screen's), or null.
    FlashEventableObject* Registered(int eventId) const
    {
        return manager->GetEvManager()->GetObject(eventId);
    }
    int StateOf(int eventId) const
    {
        const FlashEventableObject* w = Registered(eventId);
        return w ? w->GetState() : -100;
    }
    Menus::ConfrimForActionMenuState* Dialog() const { return manager->ConfrimForActionMenu(); }

    /// The stack above "Hud" and the pause screen.
    std::vector<std::string> ShopStack() const
    {
        std::vector<std::string> all = Screens();
        return std::vector<std::string>(all.begin() + (all.size() >= 2 ? 2 : all.size()), all.end());
    }

    std::unique_ptr<TrackingLog> m_tracking;
    std::unique_ptr<ZentraManager> m_zentra;
    std::unique_ptr<MpManager> m_mp;
};

} // namespace shoptest
