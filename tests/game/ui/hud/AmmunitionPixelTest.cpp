// The ammunition read-out drawn by the Flash render handler on an OpenGL ES 2 device (Mesa's
// software renderer): the HUD state over a level holding a pistol, in a 64 × 64 in-game movie whose
// "ammo_txt" field uses a device font the runtime finds as a font file in the working folder.

#include "engine/video/IVideoDriver.h"
#include "flashrt/character.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHudServices.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/HudServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/movies/HudMovie.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{

vitrel::IDevice* g_device = nullptr;

class AmmunitionPixelTest : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;
    static constexpr int kPistolId = 9053;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        // The runtime looks for device fonts in the working folder.
        ASSERT_EQ(chdir(m_root.c_str()), 0);
        testsupport::WriteHudFont(m_root + "/" + testsupport::kHudFontName + ".ttf");
        g_device = m_device;
        SUiShellServices services;
        services.getDevice = [] { return g_device; };
        services.getScreenWidth = [] { return Size; };
        services.getScreenHeight = [] { return Size; };
        UI_InstallShellServices(services);
        SwfSetFileSystem(m_device->getFileSystem().get());
        m_events = std::make_unique<GlobalEventManager>();

        // A level with a living player and a pistol of 12 rounds a clip, 24 more carried.
        m_level = std::make_unique<CLevel>();
        m_weapons = std::make_unique<CWeaponManager>();
        m_settings.m_weaponType = 1;
        m_settings.m_clipSize = 12;
        m_settings.m_upgradeItem = 1;
        auto* object = new CGameObject(static_cast<short>(kPistolId));
        m_pistol = new CWeaponComponent(object);
        m_pistol->SetTemplate(&m_settings);
        object->AddComponent(m_pistol);
        ASSERT_TRUE(m_weapons->AddWeapon(object));
        m_weapons->SetNotLoadedAmmo(1, 24);
        m_pistol->SetAmmo(12);
        m_level->SetWeaponManager(m_weapons.get());
        m_player = new CGameObject(0);
        auto* health = new CHealthComponent(m_player);
        m_player->AddComponent(health);
        health->SetHealth(100.0f);
        auto* player = new PlayerComponent(m_player);
        m_player->AddComponent(player);
        player->state = PlayerComponent::PLAYER_STATE_NORMAL;
        m_level->SetPlayer(m_player);
        m_level->SetPlayerComponent(player);

        // Only the read-outs: the HUD's 60-pixel controls would cover this small screen.
        testsupport::HudMovieKit kit(Size, Size);
        testsupport::AddHudReadoutClips(kit);
        const std::vector<std::uint8_t> bytes = kit.bytes();
        for (const testsupport::MenuPlace& place : kit.content(testsupport::HudMovieKit::HUD))
            if (!place.name.empty() && place.name != "ammo_txt")
                m_others.push_back(place.name);
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        UI_InstallHudServices();
        FlashManager::GetInstance()->Init();
        m_started = true;
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(FlashManager::GetInstance()->GetHud(), nullptr);
        FlashManager::GetInstance()->PushMenu("Hud");
        Frame();
        HideOthers();
    }

    void TearDown() override
    {
        if (m_started)
        {
            FlashManager::GetInstance()->SetInternalState(2);
            FlashManager::GetInstance()->Release();
            FlashManager::GetInstance()->SetVisible(true);
            IHudServices::Set(nullptr);
            SwfSetFileSystem(nullptr);
            UI_InstallShellServices(SUiShellServices());
            g_device = nullptr;
        }
        if (m_level)
        {
            m_level->SetPlayer(nullptr);
            m_level->SetPlayerComponent(nullptr);
            m_level->SetWeaponManager(nullptr);
        }
        delete m_player;
        if (m_weapons)
            m_weapons->ClearAllWeapons();
        m_level.reset();
        m_weapons.reset();
        m_events.reset();
        GLEffectFixture::TearDown();
    }

    void Frame()
    {
        m_events->UpdateEvents(33);
        FlashManager::GetInstance()->update(33.0f);
    }

    /// Hides the read-outs other than the ammunition count: at their own sizes on this small
    /// screen they would cover it.
    void HideOthers()
    {
        for (const std::string& name : m_others)
            if (flashrt::character* clip = FlashManager::GetInstance()->FindElement(name.c_str()))
                clip->set_visible(false);
    }

    void Draw()
    {
        MyMenuFX* fx = FlashManager::GetInstance()->GetMenuFX();
        driver()->beginScene();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fx->SetViewport(0, 0, Size, Size);
        fx->Render();
        driver()->endScene();
    }

    /// The colour at (x, y) counted from the screen's top left corner.
    static vitrel::video::SColor ScreenPixel(int x, int y) { return pixel(x, Size - 1 - y); }

    std::unique_ptr<GlobalEventManager> m_events;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CWeaponManager> m_weapons;
    CComponentWeapon m_settings;
    CWeaponComponent* m_pistol = nullptr;
    CGameObject* m_player = nullptr;
    std::vector<std::string> m_others;
    bool m_started = false;
};

// The field stands at (880, 470) of 1024 × 600, which is (55, 50) on this screen. Whether the
// field keeps a 2-pixel gutter or not, column 58 lies in the first 4-pixel cell, column 61 in the
// second and row 53 inside the 6-pixel line; column 50 is left of the field.
TEST_F(AmmunitionPixelTest, AShotChangesTheDrawnCount)
{
    Draw();
    expectNear(ScreenPixel(58, 53), 255, 0, 0);
    expectNear(ScreenPixel(61, 53), 0, 0, 0);
    expectNear(ScreenPixel(50, 53), 0, 0, 0);

    m_pistol->Shoot();
    Frame();
    HideOthers();
    Draw();
    expectNear(ScreenPixel(58, 53), 255, 0, 0);
    expectNear(ScreenPixel(61, 53), 255, 0, 0);
    expectNear(ScreenPixel(50, 53), 0, 0, 0);
}

} // namespace
