#pragma once

// The in-game movie from the HUD movie builder loaded in the Flash manager, with a level whose
// active camera and player the tests set, and a recording sound service: for the crosshair, radar
// and minigame widget tests.

#include "tests/support/services/CNullLevelPresentation.h"
#include "engine/core/matrix4.h"
#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/matrix.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/objects/CGameObject.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/game/ui/widgets/ClipFixture.h"
#include "tools/movies/HudMovie.h"

#include <string>
#include <vector>

namespace hud_area_test
{

/// A level whose player the test hands in and takes back (the level deletes the player it holds).
class TestLevel : public CLevel
{
public:
    ~TestLevel() override { m_player = nullptr; }
};

/// The active camera of the projection: q = (x, y, z, z), so a world point (x, y, z) in front of it
/// (z > 0) lands on screen pixel (512 + 512·x/z, 300 − 300·y/z) of a 1024 × 600 screen, rounded.
class CameraPresentation : public CNullLevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
        if (!hasCamera)
            return false;
        vitrel::core::CMatrix4<float> m(vitrel::core::CMatrix4<float>::EM4CONST_NOTHING);
        for (float& v : m.M)
            v = 0.0f;
        m.M[0] = 1.0f;
        m.M[5] = 1.0f;
        m.M[10] = 1.0f;
        m.M[11] = 1.0f;
        projectionView = m;
        position = vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool hasCamera = true;
};

/// Records the labels played.
class PlayedSounds : public CNullSoundServices
{
public:
    PlayedSounds() : m_previous(Get()) { Set(this); }
    ~PlayedSounds() override { Set(m_previous); }
    long long Play(const char* label, const vitrel::core::vector3d<float>&, int, bool) override
    {
        played.push_back(label);
        return 1;
    }
    std::vector<std::string> played;

private:
    ISoundServices* m_previous;
};

class HudAreaFixture : public clip_test::ClipFixture
{
protected:
    void SetUp() override
    {
        clip_test::ClipFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_savedPresentation = ILevelPresentation::Get();
        ILevelPresentation::Set(&m_camera);
        LoadHud(testsupport::BuildHudMovie());
        // The HUD shows its widget clip when it takes focus (a hidden clip's children do not
        // play); here the fixture does.
        FlashManager::GetInstance()->SetVisible(testsupport::HudMovieKit::HUD, true, false);
    }

    void TearDown() override
    {
        delete m_level;
        m_level = nullptr;
        ILevelPresentation::Set(m_savedPresentation);
        clip_test::ClipFixture::TearDown();
    }

    /// Loads `bytes` as the in-game movie and runs its first frame.
    void LoadHud(const std::vector<std::uint8_t>& bytes)
    {
        std::FILE* f = std::fopen((m_folder + "/HUD_android.swf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ASSERT_TRUE(testsupport::WriteHudFont(m_folder + "/" + testsupport::kHudFontName + ".ttf"));
        FlashManager::GetInstance()->SetInternalState(1);
        ASSERT_NE(fx(), nullptr);
        ASSERT_NE(fx()->GetRoot(), nullptr);
        fx()->Update(0, false);
    }

    /// Makes the level (once) with `player` as its player (not given to the level).
    CLevel* Level(CGameObject* player)
    {
        if (m_level == nullptr)
            m_level = new TestLevel();
        m_level->SetPlayer(player);
        return m_level;
    }

    static flashrt::character* Clip(const char* name)
    {
        return FlashManager::GetInstance()->FindElement(name);
    }
    static bool Visible(const char* name)
    {
        flashrt::character* clip = Clip(name);
        return clip != nullptr && clip->get_visible();
    }
    static int CurrentFrame(const char* name)
    {
        flashrt::character* clip = Clip(name);
        return clip != nullptr ? clip->get_current_frame() : -1;
    }
    /// The clip's position in movie pixels, which are screen pixels here (both 1024 × 600).
    static vitrel::core::position2d<int> Position(const char* name)
    {
        flashrt::character* clip = Clip(name);
        if (clip == nullptr)
            return vitrel::core::position2d<int>(-1000, -1000);
        const flashrt::matrix& m = clip->get_matrix();
        return vitrel::core::position2d<int>(static_cast<int>(m.m_[0][2] / 20.0f),
                                             static_cast<int>(m.m_[1][2] / 20.0f));
    }
    static float Alpha(const char* name)
    {
        flashrt::character* clip = Clip(name);
        return clip != nullptr ? clip->get_cxform().m_[3][0] : -1.0f;
    }
    static float ScaleX(const char* name)
    {
        flashrt::character* clip = Clip(name);
        return clip != nullptr ? clip->get_matrix().get_x_scale() : -1.0f;
    }
    static std::string Text(const char* name)
    {
        flashrt::character* clip = Clip(name);
        if (clip == nullptr || !clip->is(flashrt::AS_EDIT_TEXT))
            return "<missing>";
        return static_cast<flashrt::edit_text_character*>(clip)->get_text().c_str();
    }

    CameraPresentation m_camera;
    ILevelPresentation* m_savedPresentation = nullptr;
    TestLevel* m_level = nullptr;
    PlayedSounds m_sounds;
};

} // namespace hud_area_test
