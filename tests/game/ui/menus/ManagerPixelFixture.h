#pragma once

// A movie as it reaches the screen: drawn by the Flash manager on an OpenGL ES 2 device (Mesa's
// software renderer, 64 × 64 pixels, standing in a temporary folder with the Flash effects) and
// read back. A 1024 × 600 movie is stretched over the target: one pixel is 16 movie pixels across
// and 9.375 down. The screen tests derive from it, install their objects and open their movie.

#include "engine/video/IVideoDriver.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/MyMenuFX.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/engine/collada/GLEffectFixture.h"
#include "tools/vdae/FlashEffects.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pixeltest
{

using Colour = std::vector<int>;

class ManagerPixelFixture : public vitrel::test::GLEffectFixture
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
        m_savedShell = UI_GetShellServices();
        SUiShellServices services;
        services.getDevice = []() { return s_device; };
        services.getScreenWidth = []() { return Size; };
        services.getScreenHeight = []() { return Size; };
        services.getFrameStep = []() { return 33; };
        AddShellServices(services);
        UI_InstallShellServices(services);
    }

    void TearDown() override
    {
        ReleaseManager();
        UI_InstallShellServices(m_savedShell);
        s_device = nullptr;
        GLEffectFixture::TearDown();
    }

    /// Adds the derived fixture's hooks to the UI shell services before they are installed.
    virtual void AddShellServices(SUiShellServices& /*services*/) {}

    /// Writes `movie` into the folder as `fileName` (a screen that is no standard size takes the
    /// movie's "_android" file), brings the manager up and enters `internalState` with it.
    void OpenMovie(const std::string& fileName, const std::vector<std::uint8_t>& movie, int internalState)
    {
        std::FILE* f = std::fopen((m_root + "/" + fileName).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(movie.data(), 1, movie.size(), f);
        std::fclose(f);
        SwfSetFileSystem(nullptr);
        manager = FlashManager::GetInstance();
        manager->Init();
        manager->SetInternalState(internalState);
        ASSERT_NE(manager->GetMenuFX()->GetRoot(), nullptr);
    }

    /// Leaves and releases the manager (once), with its visibility and animations as a fresh one
    /// has them.
    void ReleaseManager()
    {
        if (manager == nullptr)
            return;
        manager->SetInternalState(2);
        manager->Release();
        manager->SetVisible(true);
        manager->EnableAnims(true);
        manager = nullptr;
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

private:
    inline static vitrel::IDevice* s_device = nullptr;
    SUiShellServices m_savedShell;
};

} // namespace pixeltest
