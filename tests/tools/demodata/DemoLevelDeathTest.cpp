// Killed soldiers of the demo level, loaded by the game's loading state with the hooks the game
// installs: the death clip his health record names plays and the body then keeps its last pose;
// the box of rounds he drops is in the scene and drawn; a respawn takes back the rounds still in
// flight. The player's side of a kill: his death camera switch and the weapon a match names.
#include "app/HealthServices.h"
#include "app/MpGameServices.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CBulletSceneNode.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/IFpsParticleSystemSceneNode.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/IHealthServices.h"
#include "game/mp/IMpGameServices.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/video/GLDriverTestUtil.h"
#include "tests/tools/demodata/DemoLevelFixture.h"
#include "tools/demodata/actors/ActorIds.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

using vitrel::core::vector3df;

/// The component id of the NPC animation.
constexpr int kNpcAnimation = 13;

/// A round of the player's pistol from his eyes through `target`.
void ShootAt(CLevel& level, const vector3df& target, IZone* zone)
{
    CGameObject* player = level.GetPlayer();
    CWeaponComponent* pistol = level.GetWeaponManager()->GetCurrentWeaponComponent();
    pistol->wielder = player;
    const vector3df eye = player->GetPosition() + vector3df(0.0f, 0.0f, 160.0f);
    pistol->Shoot(vitrel::core::line3df(eye, eye + (target - eye) * 3.0f), zone);
}

/// Counts the motion events an animation sends its listeners (a kind no component uses).
class MotionEventCounter : public IComponentEventListener
{
public:
    void OnEvent(int eventId, const void*) override
    {
        if (eventId == NPCAnimationComponent::kEventMotion)
            ++count;
    }
    int GetType() const override { return 127; }
    int count = 0;
};

/// The elements of `pool` handed out now.
std::vector<CGameObject*> HandedOut(const CPool& pool)
{
    std::vector<CGameObject*> out(pool.GetUsedList().begin(), pool.GetUsedList().end());
    out.insert(out.end(), pool.GetLockedList().begin(), pool.GetLockedList().end());
    return out;
}

/// The head's height over the soldier's feet.
float HeadHeight(const NPCAnimationComponent& animation, const CGameObject& soldier)
{
    animation.headNode->updateAbsolutePosition();
    return animation.headNode->getAbsolutePosition().Z - soldier.GetPosition().Z;
}

/// Every node's place in its parent, in a walk of the soldier's scene.
void CollectPose(const vitrel::scene::ISceneNode& node, std::vector<float>& pose)
{
    const vitrel::core::CMatrix4<float>& m = node.getRelativeTransformation();
    for (int i = 0; i < 16; ++i)
        pose.push_back(m[i]);
    for (const vitrel::scene::ISceneNode& child : node.getChildren())
        CollectPose(child, pose);
}

std::vector<float> Pose(CGameObject& soldier)
{
    std::vector<float> pose;
    CollectPose(*soldier.GetSceneNode(), pose);
    return pose;
}

class DemoLevelDeathTest : public DemoLevelFixture
{
protected:
    /// The health services as the start-up installs them beside the level systems: a death
    /// drops the items the dead object carries.
    void SetUp() override
    {
        DemoLevelFixture::SetUp();
        m_savedHealth = IHealthServices::Get();
        APP_InstallHealthServices();
    }
    void TearDown() override
    {
        IHealthServices::Set(m_savedHealth);
        DemoLevelFixture::TearDown();
    }
    IHealthServices* m_savedHealth = nullptr;

    /// The demo level with its player's death camera disarmed: a kill would otherwise start it on
    /// some rolls of the game's generator, and its slow motion stretches the death clip over more
    /// frames than a case runs.
    CLevel* LoadLevel()
    {
        CLevel* level = DemoLevelFixture::LoadLevel();
        if (level != nullptr)
            IHealthServices::Get()->SetDeathCameraArmed(false);
        return level;
    }

    /// Rounds at the soldier's chest, a frame at a time, until he is dead; the frames run stop on the
    /// frame he dies in. False when twelve rounds did not kill him.
    static bool Kill(CLevel& level, CGameObject* soldier, IZone* zone)
    {
        for (int round = 0; round < 12; ++round)
        {
            ShootAt(level, soldier->GetPosition() + vector3df(0.0f, 0.0f, 125.0f), zone);
            for (int frame = 0; frame < 5; ++frame)
            {
                Frame(level);
                if (soldier->IsDead())
                    return true;
            }
        }
        return false;
    }
};

TEST_F(DemoLevelDeathTest, AKilledSoldierFallsWithHisDeathClipAndThenHoldsHisLastPose)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    const std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    ASSERT_EQ(soldiers.size(), 1u);
    CGameObject* soldier = soldiers[0];
    auto* animation = dynamic_cast<NPCAnimationComponent*>(soldier->GetComponent(kNpcAnimation));
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->headNode, nullptr);
    Frame(*level);
    const float standing = HeadHeight(*animation, *soldier);
    ASSERT_GT(standing, 120.0f) << "a standing soldier's head";

    ASSERT_TRUE(Kill(*level, soldier, yard));
    // The health record's first death clip, on the NPC's own animation, not looping.
    const int deathClip = animation->GetAnimnationIdFromName("npc_death_back");
    ASSERT_GE(deathClip, 0);
    EXPECT_EQ(animation->commonClipId, deathClip);
    // The demo's death clip is 1200 ms long: it tips the pelvis back by 1.5 radians (86 degrees)
    // over its first 800 ms, which brings the head down toward the pelvis.
    const int length = animation->GetCurrentAnimationLength();
    EXPECT_GE(length, 1200);
    EXPECT_LE(length, 1201);
    int frames = 0;
    for (; frames * 33 < length + 400 && !animation->IsCurrentAnimFinished(); ++frames)
        Frame(*level);
    EXPECT_TRUE(animation->IsCurrentAnimFinished()) << "the clip ends within its length and blend";
    const float lying = HeadHeight(*animation, *soldier);
    EXPECT_LT(lying, 0.65f * standing) << "standing " << standing;

    // From now on the body is at rest: every node keeps its place, frame after frame, and the
    // animation no longer moves the body (no motion event), even while the player walks round
    // him, whom a living soldier's head would follow.
    const std::vector<float> rest = Pose(*soldier);
    MotionEventCounter motion;
    animation->GetMotionListeners().AddComponent(&motion);
    CGameObject* player = level->GetPlayer();
    const vector3df around[] = {{250.0f, 0.0f, 0.0f}, {0.0f, 250.0f, 0.0f}, {-250.0f, 0.0f, 0.0f}};
    for (int frame = 0; frame < 30; ++frame)
    {
        player->SetPosition(soldier->GetPosition() + around[frame / 10]);
        Frame(*level);
        ASSERT_EQ(Pose(*soldier), rest) << "frame " << frame << " after the clip ended";
    }
    animation->GetMotionListeners().RemoveComponent(&motion);
    EXPECT_EQ(motion.count, 0);
    EXPECT_EQ(HeadHeight(*animation, *soldier), lying);
}

// The death camera's switch belongs to the level's player: a new level's player starts armed
// whatever the last level's kills left.
TEST_F(DemoLevelDeathTest, EachLevelsPlayerStartsWithTheDeathCameraArmed)
{
    CLevel* first = DemoLevelFixture::LoadLevel();
    ASSERT_NE(first, nullptr);
    IHealthServices* services = IHealthServices::Get();
    EXPECT_TRUE(services->IsDeathCameraArmed());
    services->SetDeathCameraArmed(false);
    EXPECT_FALSE(services->IsDeathCameraArmed());

    CLevel* next = DemoLevelFixture::LoadLevel();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->GetPlayer(), nullptr);
    EXPECT_TRUE(services->IsDeathCameraArmed());
}

// In a match the server names the weapon of every hit and kill: the local player's is the one his
// weapon manager holds (the demo player's pistol), not only an avatar's; other objects have none.
TEST_F(DemoLevelDeathTest, TheLocalPlayersHitsNameTheWeaponInHisHand)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    IMpGameServices* const saved = IMpGameServices::Get();
    APP_InstallMpGameServices();
    IMpGameServices* game = IMpGameServices::Get();
    ASSERT_NE(level->GetWeaponManager(), nullptr);
    EXPECT_EQ(game->GetCurrentWeaponId(level->GetPlayer()), demodata::kPistolTemplate);
    const std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    ASSERT_FALSE(soldiers.empty());
    EXPECT_EQ(game->GetCurrentWeaponId(soldiers[0]), -1);
    EXPECT_EQ(game->GetCurrentWeaponId(nullptr), -1);
    IMpGameServices::Set(saved);
}

TEST_F(DemoLevelDeathTest, TheBoxOfRoundsAKilledSoldierDropsHangsInTheScene)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    CGameObject* soldier = ObjectsOf(*level, demodata::kSoldierATemplate).at(0);
    CPool* boxes = level->FindPool(demodata::kPistolAmmoTemplate);
    ASSERT_NE(boxes, nullptr);
    ASSERT_TRUE(boxes->GetUsedList().empty());
    Frame(*level);

    ASSERT_TRUE(Kill(*level, soldier, yard));
    ASSERT_EQ(boxes->GetUsedList().size(), 1u);
    CGameObject* box = boxes->GetUsedList().front();
    EXPECT_EQ(box->GetPosition(), soldier->GetPosition());
    vitrel::scene::ISceneNode* node = box->GetSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isVisible());
    // Its node hangs, through visible parents, from the root of the scene the game draws.
    const vitrel::scene::ISceneNode* top = node;
    bool shown = node->isVisible();
    while (top->getParent() != nullptr)
    {
        top = top->getParent();
        shown = shown && top->isVisible();
    }
    EXPECT_EQ(top, m_device->getSceneManager()->getRootSceneNode());
    EXPECT_TRUE(shown);
}

/// The same level on an OpenGL ES 2 device of Mesa's software renderer, drawn a frame at a time
/// as the application draws it.
class DemoLevelDeathGLTest : public DemoLevelDeathTest
{
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 1);
        static vitrel::test::GLContext* context = new vitrel::test::GLContext();
        if (!context->created)
            GTEST_SKIP() << "no OpenGL ES context";
        m_driverType = vitrel::video::EDT_OGLES2;
        DemoLevelDeathTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure() && m_device->getVideoDriver() == nullptr)
            GTEST_SKIP() << "the device cannot create the OpenGL ES 2 driver";
    }

    /// The level's picture, drawn as the application's frame draws it, seen by `camera` (the
    /// game's camera follows the player); the 1024 x 600 pixels, bottom row first.
    std::vector<unsigned char> Picture(CLevel& level, vitrel::scene::ICameraSceneNode* camera)
    {
        vitrel::test::ScopedMesaLeakIgnore ignore;
        vitrel::scene::CSceneManager* scene = m_device->getSceneManager();
        vitrel::scene::ICameraSceneNode* game = scene->getActiveCamera();
        scene->setActiveCamera(camera);
        vitrel::video::IVideoDriver* driver = m_device->getVideoDriver();
        driver->beginScene();
        driver->clearBuffers(3);
        level.Render();
        glFinish();
        std::vector<unsigned char> pixels(1024 * 600 * 4);
        glReadPixels(0, 0, 1024, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        driver->endScene();
        scene->setActiveCamera(game);
        return pixels;
    }
};

TEST_F(DemoLevelDeathGLTest, TheBoxOfRoundsAKilledSoldierDropsIsDrawnWhereItLies)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    CGameObject* soldier = ObjectsOf(*level, demodata::kSoldierATemplate).at(0);
    CPool* boxes = level->FindPool(demodata::kPistolAmmoTemplate);
    ASSERT_NE(boxes, nullptr);
    Frame(*level);
    ASSERT_TRUE(Kill(*level, soldier, yard));
    ASSERT_EQ(boxes->GetUsedList().size(), 1u);
    CGameObject* box = boxes->GetUsedList().front();
    ASSERT_NE(box->GetSceneNode(), nullptr);
    level->Update();

    // A view from above and aside of the box, in the yard: the picture with the box and the same
    // picture with its node hidden differ around the point where the box lies, and only there.
    const vector3df at = box->GetPosition();
    auto* camera = new vitrel::scene::CCameraSceneNode(-1, at + vector3df(-220.0f, -60.0f, 260.0f), at);
    camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    camera->setAspectRatio(1024.0f / 600.0f);
    m_device->getSceneManager()->getRootSceneNode()->addChild(camera);
    camera->drop();
    camera->updateAbsolutePosition();
    const std::vector<unsigned char> with = Picture(*level, camera);
    box->GetSceneNode()->setVisible(false);
    const std::vector<unsigned char> without = Picture(*level, camera);
    box->GetSceneNode()->setVisible(true);
    const vitrel::core::position2d<int> centre =
        m_device->getSceneManager()->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(
            at + vector3df(0.0f, 0.0f, 10.0f), camera);
    camera->remove();
    ASSERT_TRUE(centre.X > 0 && centre.X < 1024 && centre.Y > 0 && centre.Y < 600)
        << centre.X << ", " << centre.Y;
    int near = 0, far = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const std::size_t i = (static_cast<std::size_t>(599 - y) * 1024 + x) * 4;
            const bool differs =
                with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2];
            if (!differs)
                continue;
            if (std::abs(x - centre.X) < 200 && std::abs(y - centre.Y) < 200)
                ++near;
            else
                ++far;
        }
    EXPECT_GT(near, 100) << "the box is not drawn at " << centre.X << ", " << centre.Y;
    EXPECT_EQ(far, 0);
}

TEST_F(DemoLevelDeathTest, ARespawnLeavesNoTracerInFlightAndNoEffectHalfPlayed)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    CPool* bullets = level->FindPool(demodata::kBulletTemplate);
    CPool* flashes = level->FindPool(demodata::kMuzzleFlashTemplate);
    ASSERT_NE(bullets, nullptr);
    ASSERT_NE(flashes, nullptr);
    Frame(*level);

    // The player's round plays the muzzle flash; a soldier's round at the player leaves its
    // tracer in flight (a soldier's rounds show their tracer, the player's do not).
    CGameObject* player = level->GetPlayer();
    ShootAt(*level, player->GetPosition() + vector3df(0.0f, 4000.0f, 160.0f), yard);
    const std::vector<CGameObject*> flashing = HandedOut(*flashes);
    ASSERT_FALSE(flashing.empty());
    const auto particles = [&]()
    {
        unsigned count = 0;
        for (CGameObject* flash : flashing)
            if (auto* effect = dynamic_cast<CEffectComponent*>(flash->GetComponent(CEffectComponent::Id)))
                for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
                    count += system->getNumberOfParticles();
        return count;
    };
    for (int frame = 0; frame < 4 && particles() == 0; ++frame)
        Frame(*level);
    ASSERT_GT(particles(), 0u) << "the flash is playing";

    CGameObject* soldier = ObjectsOf(*level, demodata::kSoldierATemplate).at(0);
    auto* brain = dynamic_cast<CSoldierAIComponent*>(soldier->m_soldierAIComponent);
    ASSERT_NE(brain, nullptr);
    CWeaponComponent* gun = brain->GetWeapon();
    ASSERT_NE(gun, nullptr);
    gun->wielder = soldier;
    const vector3df muzzle = soldier->GetPosition() + vector3df(0.0f, 0.0f, 150.0f);
    const vector3df chest = player->GetPosition() + vector3df(0.0f, 0.0f, 120.0f);
    gun->Shoot(vitrel::core::line3df(muzzle, muzzle + (chest - muzzle) * 3.0f), yard);
    CBulletComponent* bullet = nullptr;
    for (CGameObject* element : bullets->GetLockedList())
        if (auto* b = dynamic_cast<CBulletComponent*>(element->GetComponent(CBulletComponent::kType)))
            if (b->GetTracer() != nullptr && b->GetTracer()->isVisible())
                bullet = b;
    ASSERT_NE(bullet, nullptr) << "the soldier's tracer is in flight";

    // The game's respawn: every pool takes its elements back through the hook the game installs.
    // The flashes are still handed out (whichever of the two lists holds them).
    std::vector<CGameObject*> stillOut = HandedOut(*flashes);
    std::vector<CGameObject*> before = flashing;
    std::sort(stillOut.begin(), stillOut.end());
    std::sort(before.begin(), before.end());
    ASSERT_EQ(stillOut, before);
    level->RespawnInit();
    EXPECT_TRUE(HandedOut(*bullets).empty());
    EXPECT_FALSE(bullet->GetTracer()->isVisible()) << "no tracer left in flight";
    EXPECT_TRUE(HandedOut(*flashes).empty());
    EXPECT_EQ(particles(), 0u) << "the flash starts again from nothing";
}

} // namespace
