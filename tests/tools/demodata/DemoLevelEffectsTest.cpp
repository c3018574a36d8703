// The demo level's particle effects as the game shows them: every effect the game asks for by name
// or by template has a pool of effect objects; a round shows the muzzle flash on the weapon, and
// blood where it hits a soldier; the barrel shot until it breaks explodes and stops blocking.
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/IFpsParticleSystemSceneNode.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CDestroyableComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "tests/tools/demodata/DemoLevelFixture.h"
#include "tools/demodata/actors/ActorIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vitrel::core::vector3df;

CEffectComponent* EffectOf(CGameObject* object)
{
    return object != nullptr ? dynamic_cast<CEffectComponent*>(object->GetComponent(CEffectComponent::Id))
                             : nullptr;
}

/// The objects of the pool of `templateId` handed out now.
std::vector<CGameObject*> InUse(CLevel& level, int templateId)
{
    std::vector<CGameObject*> found;
    if (CPool* pool = level.FindPool(templateId))
    {
        found.assign(pool->GetUsedList().begin(), pool->GetUsedList().end());
        found.insert(found.end(), pool->GetLockedList().begin(), pool->GetLockedList().end());
    }
    return found;
}

/// Whether the effect object shows its effect: built from the library, every system visible and
/// at least one holding particles.
bool Shows(CGameObject* object)
{
    CEffectComponent* effect = EffectOf(object);
    if (effect == nullptr || effect->GetSystems().empty())
        return false;
    unsigned particles = 0;
    for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
    {
        if (!system->isVisible())
            return false;
        particles += system->getNumberOfParticles();
    }
    return particles > 0;
}

class DemoLevelEffectsTest : public DemoLevelFixture
{
protected:
    /// Whether the effect object shows its effect within a few frames (a particle system emits
    /// from its second frame on).
    static bool ShowsSoon(CLevel& level, CGameObject* effect)
    {
        for (int frame = 0; frame < 4; ++frame)
        {
            if (Shows(effect))
                return true;
            Frame(level);
        }
        return Shows(effect);
    }
};

/// A round of the player's pistol from his eyes through `target`.
void ShootAt(CLevel& level, const vector3df& target, IZone* zone)
{
    CGameObject* player = level.GetPlayer();
    CWeaponComponent* pistol = level.GetWeaponManager()->GetCurrentWeaponComponent();
    pistol->wielder = player;
    const vector3df eye = player->GetPosition() + vector3df(0.0f, 0.0f, 160.0f);
    pistol->Shoot(vitrel::core::line3df(eye, eye + (target - eye) * 2.0f), zone);
}

TEST_F(DemoLevelEffectsTest, EveryEffectTheGameAsksForHasAPoolOfItsObjects)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    // The muzzle flash and the barrel's explosion are asked for by template, the blood by its
    // effect's name; each pool is listed under its effect's name.
    struct Case
    {
        const char* effect;
        int templateId;
    };
    const Case cases[] = {{"muzzle_flash", demodata::kMuzzleFlashTemplate},
                          {"blood", demodata::kBloodTemplate},
                          {"barrel_explosion", demodata::kBarrelExplosionTemplate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effect);
        const int index = level->GetPoolIndexForEffect(c.effect);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(level->GetPools().size()));
        EXPECT_EQ(level->GetPools()[static_cast<std::size_t>(index)]->GetTemplateId(), c.templateId);
        EXPECT_EQ(level->FindPool(c.templateId), level->GetPools()[static_cast<std::size_t>(index)]);
        // The pool made its first objects, each built from the library's effect and hidden.
        const CPool* pool = level->FindPool(c.templateId);
        ASSERT_FALSE(pool->GetFreeList().empty());
        CEffectComponent* effect = EffectOf(pool->GetFreeList().front());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(std::string(effect->GetEffectName().c_str()), c.effect);
        ASSERT_FALSE(effect->GetSystems().empty());
        for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
            EXPECT_FALSE(system->isVisible());
    }
}

TEST_F(DemoLevelEffectsTest, ARoundShowsTheMuzzleFlashOnThePistol)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* roomA = level->GetZonesManager()->FindZone(demodata::kRoomAZone);
    ASSERT_NE(roomA, nullptr);
    for (int frame = 0; frame < 5; ++frame)
        Frame(*level);
    CWeaponComponent* pistol = level->GetWeaponManager()->GetCurrentWeaponComponent();
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(pistol->muzzleNode, nullptr);
    ASSERT_TRUE(InUse(*level, demodata::kMuzzleFlashTemplate).empty());

    // At room A's east wall beside the doorway, from the start.
    ShootAt(*level, vector3df(1000.0f, 200.0f, 160.0f), roomA);
    const std::vector<CGameObject*> flashes = InUse(*level, demodata::kMuzzleFlashTemplate);
    ASSERT_EQ(flashes.size(), 1u);
    ASSERT_NE(flashes[0]->GetSceneNode(), nullptr);
    EXPECT_EQ(flashes[0]->GetSceneNode()->getParent(), pistol->muzzleNode);
    EXPECT_TRUE(ShowsSoon(*level, flashes[0]));
    // The flash lasts 60 ms and its particles at most 70 more: it has gone back to its pool
    // within a few more frames.
    for (int frame = 0; frame < 10; ++frame)
        Frame(*level);
    EXPECT_TRUE(InUse(*level, demodata::kMuzzleFlashTemplate).empty());
}

TEST_F(DemoLevelEffectsTest, ARoundAtASoldierShowsBloodWhereItHits)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* yard = ToTheYard(*level);
    ASSERT_NE(yard, nullptr);
    const std::vector<CGameObject*> soldiers = ObjectsOf(*level, demodata::kSoldierATemplate);
    ASSERT_EQ(soldiers.size(), 1u);
    Frame(*level);
    ASSERT_TRUE(InUse(*level, demodata::kBloodTemplate).empty());
    // With reduced effects every actor's hits bleed in turn, one shown, one left out; the count is
    // shared by all actors, so it starts here from none shown.
    CTargetableComponent::SetBloodParticlesPlayedAfterLastMissed(0);

    const vector3df chest = soldiers[0]->GetPosition() + vector3df(0.0f, 0.0f, 125.0f);
    ShootAt(*level, chest, yard);
    // The round flies 660 units a frame and reaches the chest, 224 away, in the first.
    Frame(*level);
    const std::vector<CGameObject*> blood = InUse(*level, demodata::kBloodTemplate);
    ASSERT_EQ(blood.size(), 1u);
    ASSERT_NE(blood[0]->GetSceneNode(), nullptr);
    // On the chest's hit body (radius 22, grown by the player's shot radius).
    EXPECT_LT(blood[0]->GetSceneNode()->getAbsolutePosition().getDistanceFrom(chest), 60.0f);
    EXPECT_TRUE(ShowsSoon(*level, blood[0]));
}

TEST_F(DemoLevelEffectsTest, TheBarrelShotUntilItBreaksExplodesAndStopsBlocking)
{
    CLevel* level = LoadLevel();
    ASSERT_NE(level, nullptr);
    CZone* roomA = level->GetZonesManager()->FindZone(demodata::kRoomAZone);
    ASSERT_NE(roomA, nullptr);
    CGameObject* barrel = roomA->FindObject(demodata::kBarrelId);
    ASSERT_NE(barrel, nullptr);
    auto* destroyable = dynamic_cast<CDestroyableComponent*>(barrel->GetComponent(47));
    auto* collision = dynamic_cast<CCollisionComponent*>(barrel->GetComponent(CCollisionComponent::Id));
    ASSERT_NE(destroyable, nullptr);
    ASSERT_NE(collision, nullptr);
    for (int frame = 0; frame < 5; ++frame)
        Frame(*level);
    ASSERT_FALSE(destroyable->IsDestroyed());
    ASSERT_TRUE(collision->GetCollisionEnabledFlag());

    // Rounds at the barrel's middle from the start, a few frames apart.
    const vector3df middle(700.0f, 800.0f, demodata::kBarrelHeight / 2.0f);
    int rounds = 0;
    for (; rounds < 5 && !destroyable->IsDestroyed(); ++rounds)
    {
        ShootAt(*level, middle, roomA);
        for (int frame = 0; frame < 5; ++frame)
            Frame(*level);
    }
    // 30 hit points, 25 to 35 a round: the first round breaks it when it takes 30 or more, the
    // second one always.
    EXPECT_TRUE(destroyable->IsDestroyed());
    EXPECT_TRUE(barrel->IsDead());
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, 2);
    EXPECT_FALSE(collision->GetCollisionEnabledFlag());

    // The explosion hangs on the barrel and shows.
    const std::vector<CGameObject*> explosions = InUse(*level, demodata::kBarrelExplosionTemplate);
    ASSERT_EQ(explosions.size(), 1u);
    ASSERT_NE(explosions[0]->GetSceneNode(), nullptr);
    EXPECT_EQ(explosions[0]->GetSceneNode()->getParent(), barrel->GetSceneNode());
    EXPECT_TRUE(Shows(explosions[0]));

    // A ray along the barrel's row at its middle's height now passes where it stood and meets the
    // room's west wall (x = 0) instead.
    const vector3df from(900.0f, 800.0f, middle.Z);
    vector3df hit;
    vitrel::core::triangle3df triangle;
    ECollisionTypes type = ECT_NotSet;
    ASSERT_TRUE(
        level->CollisionCheck(from, roomA, vector3df(-100.0f, 800.0f, middle.Z), hit, triangle, type, false));
    EXPECT_NEAR(hit.X, 0.0f, 1.0f);
}

} // namespace
