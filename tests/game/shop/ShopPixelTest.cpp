// A purchase screen as it reaches the screen: the builder's in-game movie drawn by the Flash manager
// on an OpenGL ES 2 device (Mesa's software renderer, 64 × 64 pixels) and read back. The 1024 × 600
// movie is stretched over the target: one pixel is 16 movie pixels across and 9.375 down.

#include "engine/io/CMemoryReadFile.h"
#include "engine/video/IVideoDriver.h"
#include "game/mp/TrackingLog.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/ShopMenuStates.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/ingame/ConfrimForActionMenuState.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tests/support/swf/HudMovie.h"
#include "tools/strpack/CStringPackWriter.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

vitrel::IDevice* s_device = nullptr;
CStrings* s_strings = nullptr;

using Colour = std::vector<int>;

// The first extended magazine's sold mark: a green square at movie (900..1000, 470..570), the only
// clip there while the magazines are shown. Pixel (59, 55) covers movie (944..960, 516..525).
const Colour kSoldGreen = {0, 220, 0};
const int kSoldMark[2] = {59, 55};

constexpr int kMagCost = 1500;

class ShopPixelTest : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        s_device = m_device;
        BuildStrings();
        m_savedShell = UI_GetShellServices();
        SUiShellServices services;
        services.getDevice = []() { return s_device; };
        services.getScreenWidth = []() { return Size; };
        services.getScreenHeight = []() { return Size; };
        services.getFrameStep = []() { return 33; };
        services.getCurrentStrings = []() { return s_strings; };
        UI_InstallShellServices(services);
        m_settings = std::make_unique<CGameSettings>();
        m_progress = std::make_unique<CGameProgress>();
        m_tracking = std::make_unique<TrackingLog>();
        CUpgradesManager::Init();
        ASSERT_EQ(CUpgradesManager::GetItemCost(24), kMagCost);

        // A screen that is no standard size takes the movie's "_android" file.
        const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        SwfSetFileSystem(nullptr);
        SHOP_RegisterMenuStates();
        manager = FlashManager::GetInstance();
        manager->Init();
        m_initialised = true;
        manager->SetInternalState(1);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    }

    void TearDown() override
    {
        if (m_initialised)
        {
            manager->SetInternalState(2);
            manager->Release();
            manager->SetVisible(true);
            manager->EnableAnims(true);
        }
        m_tracking.reset();
        m_progress.reset();
        m_settings.reset();
        UI_InstallShellServices(m_savedShell);
        s_device = nullptr;
        s_strings = nullptr;
        m_strings.FreeMemory();
        GLEffectFixture::TearDown();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->update(33.0f);
    }

    /// Clears to red, lets the manager draw and answers the pixel at `point` (top row 0).
    Colour DrawAndRead(const int (&point)[2])
    {
        driver()->beginScene();
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        manager->Draw();
        driver()->endScene();
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(point[0], Size - 1 - point[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    FlashManager* manager = nullptr;
    bool m_initialised = false;
    SUiShellServices m_savedShell;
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
