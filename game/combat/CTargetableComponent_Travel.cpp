// The reaction of a targetable actor to a bullet's travel step: hit test, damage, notices, blood and
// removal of the bullet.

#include "game/combat/CBulletComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/objects/TTarget.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/Capsule.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "engine/scene/ISceneNode.h"
#include "game/objects/CComponentTargetable.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletHit.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IZone.h"

#include <cstdio>

using vector3df = vitrel::core::vector3d<float>;

namespace
{

constexpr int kSoldierAIComponentId = 45;
constexpr int kCivilianAIComponentId = 44;
constexpr int kDamageExplosion = 3;
constexpr int kDamageRocket = 13;

// Null comes back both for a null object and for one whose AI member is not an ISoldierAI, so
// callers have one pointer to test.
ISoldierAI* SoldierAIOf(CGameObject* object)
{
    return object ? dynamic_cast<ISoldierAI*>(object->m_soldierAIComponent) : nullptr;
}

/// The team a shot counts as coming from: −1 without a shooter, 0 for a shooter without a soldier
/// AI, else that AI's team (what a bullet component reports for its own shooter).
int SenderTeamOf(CGameObject* shooter)
{
    if (!shooter)
        return -1;
    const ISoldierAI* ai = SoldierAIOf(shooter);
    return ai ? ai->GetTeam() : 0;
}

// False in single player too, so a negated result does not by itself mean a client. The match test
// comes first, so the manager is only dereferenced during a match.
bool IsServer()
{
    return MpManager::InMultiplayerGame() && MpManager::Singleton->IsServer();
}

void PlayRandomExplosion(const vector3df& position)
{
    ISoundServices* sound = ISoundServices::Get();
    if (!sound)
        return;
    // The fixed part of the name is 22 characters; with one digit and the terminator it needs 24
    // of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "sfx_grenade_explosion_%d", getRand(1, 4));
    sound->Play(name, position, 0, false);
}

} // namespace

// The id comparison is the sole proof of the event's type: the static_cast behind it checks
// nothing at run time.
void CTargetableComponent::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (!event || event->m_id != EvBulletTravel::ID)
        return;
    OnBulletTravel(*static_cast<const EvBulletTravel*>(event));
}

// With a usable stamp the owner is moved to where it stood at the shooter's moment, tested there
// and moved back. A stamp of 0 or -1, or an owner that is no multiplayer player, is tested where
// it stands now.
bool CTargetableComponent::TestShot(const EvBulletTravel& travel, const Capsule& shot, TTarget& target)
{
    MpManager* mp = MpManager::Singleton;
    const MpPlayer* player = travel.m_timestamp != 0 ? mp->GetMpPlayer(m_owner) : nullptr;
    if (!player || travel.m_timestamp == -1)
        return CheckCollisionWithRay(shot, target, false, false);
    // Any stamp is followed: the history is interpolated inside its span and its end segments
    // extended beyond it.
    const vector3df past = player->GetPositionInTime(player->m_receivedPositions,
                                                     GetRewindTime(travel.m_timestamp, player->m_timeOffset));
    const vector3df current = m_owner->GetPosition();
    m_owner->SetPosition(past);
    // Places the bodies again for the moved owner. Zero elapsed ms leaves the death-blood timer as
    // it was.
    Update(0);
    const bool hit = CheckCollisionWithRay(shot, target, false, false);
    // The bodies keep the tested placement until the next frame.
    m_owner->SetPosition(current);
    return hit;
}

// Works in a fixed order: a dead owner is dealt with first, then the cheap filters on bullet, zone
// and side, then the hit test, and after a hit the damage, the blood, the global event and the
// removal of the bullet. Each early return leaves the bullet flying.
void CTargetableComponent::OnBulletTravel(const EvBulletTravel& travel)
{
    if (!targetable || !m_owner)
        return;
    CGameObject* bullet = travel.m_bullet;
    CGameObject* shooter = travel.m_shooter;
    const Capsule shot(travel.m_from, travel.m_to, travel.m_radius);

    // A body already dead takes no damage and spawns no blood here. Its AI may still ask to be
    // told of the hit, which is why the test runs with `evenIfDead` set.
    if (m_owner->IsDead())
    {
        ISoldierAI* ai = SoldierAIOf(m_owner);
        if (ai && ai->ShouldCheckHitFrom(bullet))
        {
            TTarget target;
            if (CheckCollisionWithRay(shot, target, false, true))
                ai->PushHitTaken(bullet);
        }
        return;
    }

    // A bullet that hit an earlier actor has gone back to its pool.
    if (!bullet || !bullet->IsValid())
        return;
    // A missing shooter ends here as well, through the null zone, so everything below may
    // dereference `shooter`. A server accepts shots from a zone with no active count; elsewhere
    // they are dropped.
    IZone* shooterZone = shooter ? shooter->GetZone() : nullptr;
    if (!shooterZone || (shooterZone->GetActiveCount() <= 0 && !IsServer()))
        return;
    if (!IsTargetableBy(shooter))
        return;
    if (shooter->IsPlayer() && !IsTargetableForPlayer())
        return;

    const bool multiplayer = MpManager::InMultiplayerGame();
    TTarget target;
    bool hit = false;
    if (!multiplayer)
    {
        // The radius grows on a copy: a player's shot of radius 2 is tested with 17, while another
        // actor's shot keeps its 2.
        Capsule grown = shot;
        if (shooter->IsPlayer())
            grown.m_radius += kPlayerShotRadius;
        hit = CheckCollisionWithRay(grown, target, false, false);
    }
    else if (IsServer())
    {
        hit = TestShot(travel, shot, target);
    }
    else
    {
        // A client leaves the hits of bullets to the server.
        return;
    }

    // Looked up only where it is needed: most steps of most bullets miss most actors.
    auto bulletComponentOf = [bullet]()
    { return dynamic_cast<CBulletComponent*>(bullet->GetComponent(CBulletComponent::kType)); };
    if (!hit)
    {
        // Near misses matter only when somebody else shoots at the player in single player.
        if (multiplayer || shooter->IsPlayer() || !m_owner->IsPlayer())
            return;
        CBulletComponent* bulletComponent = bulletComponentOf();
        if (bulletComponent && !bulletComponent->HasDodgedThisBullet())
        {
            // A second, wider test: a shot of radius 5 that missed counts as dodged when it passes
            // with radius 60. The flag then set on the bullet keeps its later travel steps from
            // counting the same dodge again.
            Capsule nearMiss = shot;
            nearMiss.m_radius += kDodgeRadius;
            TTarget missed;
            if (CheckCollisionWithRay(nearMiss, missed, false, false))
            {
                if (IHealthServices* services = IHealthServices::Get())
                    services->OnDodgeBullet();
                bulletComponent->SetBulletDodged(true);
            }
        }
        return;
    }

    CBulletComponent* bulletComponent = bulletComponentOf();
    CDamage damage;
    // The factor comes from the target record of the hit test, with separate values for the two
    // modes: 40 points at a factor of 2.5 become 100.
    damage.m_amount = travel.m_damage * (multiplayer ? target.mpDamageFactor : target.spDamageFactor);
    ISoldierAI* ai = SoldierAIOf(m_owner);
    // The team kept by the bullet goes first; the shooter's present AI is asked only when there is
    // no bullet component. An owner without a soldier AI can never make the hit friendly.
    const int senderTeam = bulletComponent ? bulletComponent->GetSenderTeam() : SenderTeamOf(shooter);
    const bool friendlyHit = ai && !ai->IsEnemy(senderTeam);
    // A friendly hit is not cancelled. It runs on with zero damage, so the bullet is still used up
    // and the listeners are still told.
    if (friendlyHit)
        damage.m_amount = 0.0f;
    damage.m_damageType = travel.m_damageType;
    damage.m_weaponId = bulletComponent ? bulletComponent->GetWeaponType() : 0;
    damage.m_hitPart = target.isHeadShot;
    // This carries the displacement of the travel step, not a place. For a hostile hit of type 13
    // on a soldier it is replaced below by the bullet's previous position.
    damage.m_sourcePosition = travel.m_to - travel.m_from;
    damage.m_attackerIndex = 0;
    damage.m_value1 = -1;
    damage.m_value2 = 1;
    damage.m_attacker = shooter;

    if (!friendlyHit && ai)
    {
        // The AI hears of the hit before the damage is delivered. The explosive flag is passed on
        // every hostile hit, so a later ordinary one hands over false.
        ai->PushHitTaken(bullet);
        ai->SetHitByExplosive(travel.m_damageType == kDamageExplosion);
        if (travel.m_damageType == kDamageRocket)
            damage.m_sourcePosition = bullet->GetPreviousPosition();
    }
    if (travel.m_damageType == kDamageRocket)
        PlayRandomExplosion(m_owner->GetPosition());

    // Must stay ahead of ReceiveDamage: the owner is still alive at this point, so the killing
    // shot gets its indicator too.
    if (shooter->IsPlayer() && ai && !m_owner->IsDead() && !IsFriendly())
    {
        if (IHudServices* hud = IHudServices::Get())
            hud->HudShowHitIndicator(target.hitPoint);
    }

    if (!multiplayer)
    {
        m_owner->ReceiveDamage(damage);
        if (bulletComponent)
            bulletComponent->OnEnemyHit();
        IHealthServices* services = IHealthServices::Get();
        if (services && shooter->IsPlayer())
            services->OnHit();
    }
    else
    {
        MpManager* mp = MpManager::Singleton;
        if (bulletComponent)
            bulletComponent->OnEnemyHit();
        const MpPlayer* shooterPlayer = mp->GetMpPlayer(shooter);
        // The shooter's own factor applies only when both sides are known multiplayer players: 40
        // points at a factor of 1.5 become 60. Otherwise amount, weapon id and attacker index stay
        // as set above.
        if (shooterPlayer && mp->GetMpPlayer(m_owner))
        {
            damage.m_amount *= shooterPlayer->GetDamageFactor();
            if (IMpGameServices* game = IMpGameServices::Get())
                damage.m_weaponId = game->GetCurrentWeaponId(shooter);
            damage.m_attackerIndex = shooterPlayer->m_index;
        }
        // The server decides the hit and tells the clients what is left of the victim.
        if (mp->MP_MatchStarted())
        {
            m_owner->ReceiveDamage(damage);
            mp->MP_ServerAddDamageMessage(m_owner, damage);
        }
        IHealthServices* services = IHealthServices::Get();
        if (services && damage.m_attackerIndex == mp->m_localPlayerIndex)
            services->OnHit();
    }

    // Runs after the damage, so IsDead() now tells whether this very shot killed, and a killing
    // shot takes the death-blood branch.
    if (!multiplayer && !friendlyHit && !m_owner->IsPlayer())
        SpawnBlood(target, travel.m_damageType, m_owner->IsDead(), shooter);

    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseAsync(EvBulletHit(bullet));
    // Comes last because the steps above still use the bullet. Once it is gone, the validity check
    // near the top makes the actors that handle the same step later ignore it.
    if (bulletComponent)
        bulletComponent->Remove();
}

void CTargetableComponent::SpawnBlood(const TTarget& target, int damageType, bool ownerDead,
                                      CGameObject* shooter)
{
    if (!ownerDead)
    {
        if (!hasHitBlood || IsFriendly())
            return;
        // The counter is shared by all actors, so with reduced effects the hits alternate across
        // them: the first plays and sets 1, the second finds 1, clears it and shows nothing, the
        // third plays again. An effect that could not be shown does not count.
        if (m_bloodParticlesPlayedAfterLastMissed > 0 && LEVEL_GetEffectsEnabled())
        {
            // With reduced effects a living actor bleeds on every second hit.
            m_bloodParticlesPlayedAfterLastMissed = 0;
            return;
        }
        if (PlayBloodEffect(hitBloodPool, target, damageType, nullptr))
            ++m_bloodParticlesPlayedAfterLastMissed;
        return;
    }
    // A friendly civilian killed by the player makes the level end, whether or not any death blood
    // is set up.
    if (m_owner->GetComponent(kCivilianAIComponentId) && IsFriendly() && shooter && shooter->IsPlayer())
    {
        if (CLevel* level = CLevel::GetLevel())
            level->RequestEndLevel(false);
    }
    // A negative timer means ready. It is set to 500 even if no effect could be shown, and Update
    // has to bring it below zero before the next one.
    if (hasDeathBlood && deathBloodTimer < 0)
    {
        PlayBloodEffect(deathBloodPool, target, damageType, deathBloodBone);
        deathBloodTimer = kDeathBloodIntervalMs;
    }
}

bool CTargetableComponent::PlayBloodEffect(int pool, const TTarget& target, int damageType,
                                           vitrel::scene::ISceneNode* bone)
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* effectObject = level && pool >= 0 ? level->GetElementByIndex(pool, true, false) : nullptr;
    if (!effectObject)
        return false;
    auto* effect = dynamic_cast<CEffectComponent*>(effectObject->GetComponent(CEffectComponent::Id));
    if (!effect)
    {
        // Nothing to show: the object goes straight back so that the pool does not drain.
        effectObject->ReqInvalidate();
        return false;
    }
    ModifyEffectForLargerBlood(effect, damageType);
    vitrel::scene::ISceneNode* node = effectObject->GetSceneNode();
    if (bone)
    {
        // As a child of the bone the effect moves with the body, so the hit point has to be
        // converted to the bone's space. For an unrotated, unscaled bone at (100, 0, 50) a hit at
        // (103, 0, 60) becomes (3, 0, 10). If the matrix has no inverse, the world position is
        // used unconverted.
        if (node)
            bone->addChild(node);
        vitrel::core::CMatrix4<float> inverse;
        vector3df local = target.hitPoint;
        if (bone->getAbsoluteTransformation().getInverse(inverse))
            inverse.transformVect(local);
        effectObject->SetPosition(local);
    }
    else
    {
        if (node && g_sceneManager)
            if (vitrel::scene::ISceneNode* root = g_sceneManager->getGlobalRoot())
                root->addChild(node);
        effectObject->SetPosition(target.hitPoint);
    }
    effect->SetVisible(true);
    effect->Restart(false);
    return true;
}

// The two flags record what has been attached, so that nothing is added or removed twice. An
// explosive hit adds the large affector and leaves an attached gore one in place while gore mode
// is on; other hits take the large one off and let the gore one follow the mode.
void CTargetableComponent::ModifyEffectForLargerBlood(CEffectComponent* effect, int damageType)
{
    if (!effect)
        return;
    IHealthServices* services = IHealthServices::Get();
    const bool gore = services && services->IsGoreMode();
    if (damageType == kDamageExplosion)
    {
        if (!largeBloodAttached && largeBloodAffector)
        {
            effect->AddAffector(largeBloodAffector);
            largeBloodAttached = true;
        }
        if (!gore && goreBloodAttached)
        {
            effect->RemoveAffector(goreBloodAffector);
            goreBloodAttached = false;
        }
        return;
    }
    if (largeBloodAttached)
    {
        effect->RemoveAffector(largeBloodAffector);
        largeBloodAttached = false;
    }
    if (gore && !goreBloodAttached && goreBloodAffector)
    {
        effect->AddAffector(goreBloodAffector);
        goreBloodAttached = true;
    }
    else if (!gore && goreBloodAttached)
    {
        effect->RemoveAffector(goreBloodAffector);
        goreBloodAttached = false;
    }
}
