#include "tests/support/services/CNullLevelPresentation.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CGameObject.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <cstring>

namespace readouts_test
{
namespace
{

/// A level whose weapon manager the test owns.
class LabelLevel : public CLevel
{
public:
    ~LabelLevel() override { m_weaponManager = nullptr; }
    void SetWeaponManager(CWeaponManager* weapons) { m_weaponManager = weapons; }
};

/// The camera the projection reads: q = (x, y, z, z), so a point at depth z lands at (x / z, y / z)
/// in clip space.
class DepthCamera : public CNullLevelPresentation
{
public:
    PostEffects* CreatePostEffects() override { return nullptr; }
    void DestroyPostEffects(PostEffects*) override {}
    bool GetActiveCamera(vitrel::core::CMatrix4<float>& projectionView,
                         vitrel::core::vector3d<float>& position) override
    {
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
};

class TargetLabelTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
        m_savedPresentation = ILevelPresentation::Get();
        ILevelPresentation::Set(&m_camera);
        m_level = new LabelLevel();
        m_level->SetWeaponManager(&m_weapons);
        m_opponent.m_object = &m_object;
        m_mp.m_players.push_back(&m_local);
        m_mp.m_players.push_back(&m_opponent);
        m_mp.m_localPlayerIndex = 0;
        // A nickname of the full 20 bytes has no terminator in its slot; the byte after it is the
        // slot's device number.
        std::memcpy(m_mp.m_playerDetails[3].nickname, "ABCDEFGHIJKLMNOPQRST", 20);
        m_mp.m_playerDetails[3].device = 65;
        m_mp.m_playerDetails[3].playerId = 1;
        // The anchor, 10 units above the object, is at depth 4: (1, −0.5, 4) projects to (640, 337).
        m_object.SetPosition(vitrel::core::vector3d<float>(1.0f, -0.5f, -6.0f));
        shell().frameStep = 100;
    }

    void TearDown() override
    {
        // The record owns its object; this one belongs to the fixture.
        m_opponent.m_object = nullptr;
        m_mp.m_players.clear();
        delete m_level;
        ILevelPresentation::Set(m_savedPresentation);
        ReadoutsFixture::TearDown();
    }

    void Sight(bool seen) { m_weapons.crosshairTarget.object = seen ? &m_object : nullptr; }
    static float LabelAlpha() { return FlashManager::GetInstance()->GetAlpha("txt_mp_playername12"); }

    DepthCamera m_camera;
    ILevelPresentation* m_savedPresentation = nullptr;
    LabelLevel* m_level = nullptr;
    CWeaponManager m_weapons;
    MpManager m_mp;
    MpPlayer m_local{0, 0};
    MpPlayer m_opponent{1, 0};
    CGameObject m_object{1};
};

// Each frame with the opponent targeted resets the label to 1500 ms; afterwards its alpha is the
// time left ÷ 1000, counted down by the 100 ms frames it is drawn in: 0.5 one second after the
// last sighting, hidden once the time is out.
TEST_F(TargetLabelTest, TheLabelFadesAfterTheLastSighting)
{
    Sight(true);
    hud()->UpdateMpTargetVisibility(true);
    EXPECT_TRUE(Visible("txt_mp_playername12"));
    EXPECT_EQ(Text("txt_mp_playername12"), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Position("txt_mp_playername12").Y, 337 - 20);
    Sight(false);
    for (int frame = 1; frame <= 10; ++frame)
        hud()->UpdateMpTargetVisibility(true);
    EXPECT_NEAR(LabelAlpha(), 0.5f, 0.01f);
    for (int frame = 11; frame <= 14; ++frame)
        hud()->UpdateMpTargetVisibility(true);
    EXPECT_TRUE(Visible("txt_mp_playername12"));
    EXPECT_NEAR(LabelAlpha(), 0.1f, 0.01f);
    hud()->UpdateMpTargetVisibility(true);
    EXPECT_FALSE(Visible("txt_mp_playername12"));
}

TEST_F(TargetLabelTest, TheNicknameIsShownAsWrittenInFrench)
{
    // Accented capitals of a nickname keep their accents: the name is no pack text.
    shell().language = ELANG_FR;
    std::memset(m_mp.m_playerDetails[3].nickname, 0, sizeof m_mp.m_playerDetails[3].nickname);
    std::memcpy(m_mp.m_playerDetails[3].nickname, "\xC3\x89LISE", 6);
    Sight(true);
    hud()->UpdateMpTargetVisibility(true);
    EXPECT_EQ(Text("txt_mp_playername12"), "\xC3\x89LISE");
}

TEST_F(TargetLabelTest, HiddenWhenNotAskedForOrBehindTheCamera)
{
    Sight(true);
    hud()->UpdateMpTargetVisibility(false);
    EXPECT_FALSE(Visible("txt_mp_playername12"));

    // Behind the camera: hidden, but the target and its time stay for when it comes back.
    m_object.SetPosition(vitrel::core::vector3d<float>(1.0f, -0.5f, -20.0f));
    hud()->UpdateMpTargetVisibility(true);
    EXPECT_FALSE(Visible("txt_mp_playername12"));
    Sight(false);
    m_object.SetPosition(vitrel::core::vector3d<float>(1.0f, -0.5f, -6.0f));
    hud()->UpdateMpTargetVisibility(true);
    EXPECT_TRUE(Visible("txt_mp_playername12"));
    for (int frame = 1; frame <= 10; ++frame)
        hud()->UpdateMpTargetVisibility(true);
    EXPECT_NEAR(LabelAlpha(), 0.5f, 0.01f) << "the time ran down only on the frames it was drawn";
}

} // namespace
} // namespace readouts_test
