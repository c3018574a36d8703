#pragma once

// A 64 × 64 OpenGL ES 2 screen (Mesa's software renderer) showing an in-game movie of the screen's
// size made by the HUD movie builder from the clips a test adds, with the HUD's widget clip shown.

#include "engine/video/IVideoDriver.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/movies/HudMovie.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace hudtest
{

class HudPixelFixture : public vitrel::test::GLEffectFixture
{
protected:
    static const int Size = 64;

    /// Adds the clips the test draws to the movie.
    virtual void AddClips(testsupport::HudMovieKit& kit) = 0;

    void SetUp() override
    {
        GLEffectFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(testsupport::writeFlashEffects(m_root));
        Device() = m_device;
        SUiShellServices services;
        services.getDevice = [] { return Device(); };
        services.getScreenWidth = [] { return Size; };
        services.getScreenHeight = [] { return Size; };
        UI_InstallShellServices(services);
        SwfSetFileSystem(m_device->getFileSystem().get());
        m_events = new GlobalEventManager();
        FlashManager::GetInstance()->Init();
        m_started = true;

        testsupport::HudMovieKit kit(Size, Size);
        AddClips(kit);
        const std::vector<std::uint8_t> bytes = kit.bytes();
        std::FILE* f = std::fopen((m_root + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(FlashManager::GetInstance()->GetMenuFX()->GetRoot(), nullptr);
        FlashManager::GetInstance()->GetMenuFX()->Update(0, false);
        // The HUD shows its widget clip when it takes focus; here the fixture does.
        FlashManager::GetInstance()->SetVisible(testsupport::HudMovieKit::HUD, true, false);
    }

    void TearDown() override
    {
        if (m_started)
        {
            FlashManager::GetInstance()->SetInternalState(2);
            FlashManager::GetInstance()->Release();
            delete m_events;
            SwfSetFileSystem(nullptr);
            UI_InstallShellServices(SUiShellServices());
            Device() = nullptr;
        }
        GLEffectFixture::TearDown();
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

    GlobalEventManager* m_events = nullptr;
    bool m_started = false;

private:
    /// The device the shell services hand out (they take plain functions).
    static vitrel::IDevice*& Device()
    {
        static vitrel::IDevice* s_device = nullptr;
        return s_device;
    }
};

} // namespace hudtest
