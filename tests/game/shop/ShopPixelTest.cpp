// A purchase screen as it reaches the screen: the builder's in-game movie drawn by the Flash manager
// on an OpenGL ES 2 device (Mesa's software renderer, 64 × 64 pixels) and read back. The 1024 × 600
// movie is stretched over the target: one pixel is 16 movie pixels across and 9.375 down.

#include "engine/io/CMemoryReadFile.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "tests/game/ui/menus/ManagerPixelFixture.h"
#include "tools/movies/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using pixeltest::Colour;

CStrings* s_strings = nullptr;

// The first extended magazine's sold mark: a green square at movie (900..1000, 470..570), the only
// clip there while the magazines are shown. Pixel (59, 55) covers movie (944..960, 516..525).
const Colour kSoldGreen = {0, 220, 0};
const int kSoldMark[2] = {59, 55};

constexpr int kMagCost = 1500;

class ShopPixelTest : public pixeltest::ManagerPixelFixture
{
protected:
    void SetUp() override
    {
        BuildStrings();
        ManagerPixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_tracking = std::make_unique<TrackingLog>();
        CUpgradesManager::Init();
        ASSERT_EQ(CUpgradesManager::GetItemCost(24), kMagCost);
        SHOP_RegisterMenuStates();
        OpenMovie("HUD_android.swf", testsupport::BuildHudMovie(), 1);
    }

    void AddShellServices(SUiShellServices& services) override
    {
        services.getCurrentStrings = []() { return s_strings; };
    }

    void TearDown() override
    {
        ReleaseManager();
        m_tracking.reset();
        m_progress.reset();
        m_settings.reset();
        s_strings = nullptr;
        m_strings.FreeMemory();
        ManagerPixelFixture::TearDown();
    }

    std::unique_ptr<CGameSettings> m_settings;
    std::unique_ptr<CGameProgress> m_progress;
    std::unique_ptr<TrackingLog> m_tracking;

private:
    void BuildStrings()
    {
        std::vector<std::string> strings;
        for (int id = 0; id <= 1400; ++id)
            strings.push_back(id == CUpgradesManager::ITEM_COST_ID[24] ? std::to_string(kMagCost)
                                                                       : "s" + std::to_string(id));
        std::string error;
        ASSERT_TRUE(CStringPackWriter::buildPack(strings, m_packData, m_packOffsets, error)) << error;
        vitrel::io::IReadFile* data = vitrel::io::createMemoryReadFile(
            &m_packData[0], static_cast<long>(m_packData.size()), "pack.bin", false);
        vitrel::io::IReadFile* offsets = vitrel::io::createMemoryReadFile(
            &m_packOffsets[0], static_cast<long>(m_packOffsets.size()), "pack.off", false);
        ASSERT_EQ(m_strings.LoadStringPack(data, offsets), 0);
        data->drop();
        offsets->drop();
        s_strings = &m_strings;
    }

    CStrings m_strings;
    std::string m_packData;
    std::string m_packOffsets;
};

TEST_F(ShopPixelTest, ABoughtExtendedMagazineShowsItsSoldMarkWhenTheDialogCloses)
{
    m_progress->GetUpgradesManager()->m_iMoney = 5000;
    manager->PushMenu("IgmShopExtendedMagsMenu");
    Frames(10);
    ASSERT_EQ(manager->GetCurrentMenuName(), "IgmShopExtendedMagsMenu");
    EXPECT_NE(DrawAndRead(kSoldMark), kSoldGreen);

    // The dialog's yes: the economy buys the magazine; OK closes the dialog.
    manager->PushMenu("ConfrimForActionMenuState");
    Menus::ConfrimForActionMenuState* dialog = manager->ConfrimForActionMenu();
    ASSERT_NE(dialog, nullptr);
    dialog->SetWantedItemId(24);
    dialog->SetConfirmActionType(Menus::ConfrimForActionMenuState::KIND_BUY_ITEM);
    dialog->DetermineAndDoPropperAction(Menus::ConfrimForActionMenuState::ANSWER_YES);
    ASSERT_EQ(dialog->GetConfirmActionType(), Menus::ConfrimForActionMenuState::KIND_PURCHASE_DONE);
    dialog->DetermineAndDoPropperAction(Menus::ConfrimForActionMenuState::ANSWER_OK);
    Frames(10);

    ASSERT_EQ(manager->GetCurrentMenuName(), "IgmShopExtendedMagsMenu");
    EXPECT_EQ(m_progress->GetUpgradesManager()->GetMoney(), 5000 - kMagCost);
    EXPECT_EQ(DrawAndRead(kSoldMark), kSoldGreen);
}

} // namespace
