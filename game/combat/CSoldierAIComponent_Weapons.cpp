/*
 * Arms a soldier, fires the weapon in hand and shows what shooting and being hit leave on the
 * body: gloves, blood decals and a bleeding effect. InitWeapons has to run first, since it finds
 * the attach node, creates the weapon objects and sets the `weapon` pointer that the firing, range
 * and animation methods read. Switching weapons only repoints `weapon` and flips visibility.
 * DropBloodDecal and DropBloodStain just set a timer and a lifetime, and DoDropBloodDecal later
 * uses that lifetime to size the decal. The decal and the bleeding effect are level objects
 * fetched when first needed and kept until their Remove method gives them up.
 */
#include "game/combat/CSoldierAIComponent.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/core/line3d.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/AnimationClipNames.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/combat/CWeaponComponent.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CDecalComponent.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/objects/TTarget.h"
#include "game/level/CLevel.h"
#include "game/level/Capsule.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IAwareness.h"
#include "game/objects/IHealthServices.h"
#include "engine/core/vitrelMath.h"

#include <cmath>
#include <string>

namespace
{

using vitrel::core::vector3df;

/// How far a soldier's shot is traced.
constexpr float kShotLength = 10000.0f;

// Gives null both for a null object and for one without a weapon component, because a dynamic_cast
// of a null pointer is null; callers need a single check.
CWeaponComponent* WeaponOf(CGameObject* object)
{
    return object != nullptr ? dynamic_cast<CWeaponComponent*>(object->GetComponent(CWeaponComponent::kType))
                             : nullptr;
}

NPCAnimationComponent* NpcAnimationOf(const CGameObject* object)
{
    return object != nullptr ? dynamic_cast<NPCAnimationComponent*>(object->m_npcAnimationComponent)
                             : nullptr;
}

/// The weapon's move-set row of the NPC clip tables, or −1 (logged) when it lies outside them.
int AnimationRow(const CWeaponComponent& weapon, int soldierId)
{
    const int group = weapon.GetAnimationGroup();
    // The group later serves as an index into the clip name table, so it is range-checked here
    // before Fire can read past either end.
    if (group >= 0 && group < kMoveAnimSetCount)
        return group;
    vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                              "soldier AI %d: weapon %d has animation group %d outside the NPC clip tables",
                              soldierId, weapon.GetWeaponID(), group);
    return -1;
}

/// The weighted draw of a variation list: the first entry whose cumulative weight exceeds a draw
/// below the last one's.
template <class Entry>
void DrawWeapon(const std::vector<Entry>& entries, int& id)
{
    // An empty list has no last entry to read the total from, so the caller's id keeps the value
    // it came in with.
    if (entries.empty())
        return;
    // The weights are running totals, so the last one is the range of the draw. With weights 30,
    // 70 and 100, a draw of 45 fails 30 > 45, passes 70 > 45 and takes the second entry, which
    // therefore has a 40 in 100 chance. The list must be in ascending weight order for this to
    // hold.
    const int r = random(entries.back().m_weight);
    for (const Entry& entry : entries)
        if (entry.m_weight > r)
        {
            id = entry.m_weapon;
            return;
        }
}

vitrel::scene::ISceneNode* EffectRoot()
{
    return g_sceneManager != nullptr ? g_sceneManager->getGlobalRoot() : nullptr;
}

} // namespace

// Without a weapon in hand the type is -1.
int CSoldierAIComponent::GetCurrentWeaponType() const
{
    return weapon != nullptr ? weapon->GetWeaponType() : -1;
}

bool CSoldierAIComponent::GetWeaponPickupIds(int& weaponPickup, int& ammunitionPickup) const
{
    const CComponentWeapon* record = weapon != nullptr ? weapon->GetWeaponTemplate() : nullptr;
    // On failure neither output is written, so a caller must test the result before using the ids.
    if (record == nullptr)
        return false;
    weaponPickup = record->m_pickupObject;
    ammunitionPickup = record->m_ammunitionObject;
    return true;
}

bool CSoldierAIComponent::CanSprint() const
{
    return weapon != nullptr && weapon->IsShotgun();
}

void CSoldierAIComponent::SetWeaponVisisble(bool visible)
{
    if (primaryWeapon != nullptr)
        primaryWeapon->SetVisible(visible);
    if (secondaryWeapon != nullptr)
        secondaryWeapon->SetVisible(visible);
}

int CSoldierAIComponent::GetWeaponRange() const
{
    const CComponentWeapon* record = weapon != nullptr ? weapon->GetWeaponTemplate() : nullptr;
    // Zero stands both for no weapon and for a weapon without a record; the caller can't tell the
    // two apart.
    return record != nullptr ? record->m_range : 0;
}

int CSoldierAIComponent::GetWeaponHurtKind() const
{
    // The animation group doubles as the hurt kind. An unarmed soldier reports 0, which is also a
    // valid group.
    return weapon != nullptr ? weapon->GetAnimationGroup() : 0;
}

bool CSoldierAIComponent::ShouldCheckHitFrom(CGameObject* bullet)
{
    // Once the soldier has been dead longer than the memory limit, no bullet is worth checking and
    // the list isn't searched.
    if (timeDead > kHitMemoryMs)
        return false;
    // Bullets are matched by pointer, so one that PushHitTaken has recorded is turned away on
    // later checks and can't count twice.
    for (const auto& hit : hitsTaken)
        if (hit.first == bullet)
            return false;
    return true;
}

void CSoldierAIComponent::PushHitTaken(CGameObject* bullet)
{
    // Hits are stamped with play time; without the bullet time singleton the stamp is 0.
    const int now = CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetPlayTime() : 0;
    hitsTaken.emplace_back(bullet, now);
}

void CSoldierAIComponent::DropBloodDecal()
{
    bloodDropTimer = 700;
    // A lifetime other than zero makes DoDropBloodDecal keep the decal at its normal scale of 1.
    bloodDecalLifetime = 2700;
}

void CSoldierAIComponent::DropBloodStain()
{
    bloodDropTimer = 2000;
    // Zero is the mark DoDropBloodDecal tests for: only then can an explosive hit or gore mode
    // enlarge the decal.
    bloodDecalLifetime = 0;
}

void CSoldierAIComponent::StopShootSound()
{
    if (weapon != nullptr)
        weapon->StopPlayingShootSound(false);
}

vector3df CSoldierAIComponent::GetMuzzlePosition() const
{
    vitrel::scene::ISceneNode* muzzle = nullptr;
    // The left muzzle is used only by an akimbo weapon whose next shot isn't the right hand's; in
    // the other cases the main muzzle node is taken.
    if (weapon != nullptr)
        muzzle =
            weapon->IsAkimbo() && !weapon->IsRightHandNext() ? weapon->leftMuzzleNode : weapon->muzzleNode;
    // A weapon without its muzzle node shoots from the soldier's own position.
    return muzzle != nullptr ? muzzle->getAbsolutePosition() : m_owner->GetPosition();
}

// Traces a line from the muzzle to the current target and reports whether the object it meets is
// not an enemy of the owner. With no target, no level or nothing hit the answer is false, so the
// shot isn't held back.
bool CSoldierAIComponent::CheckFriendlyFire()
{
    IAwareness* awareness = IAwareness::Of(m_owner);
    CGameObject* target = awareness != nullptr ? awareness->GetCurrentTarget() : nullptr;
    CLevel* level = CLevel::GetLevel();
    if (target == nullptr || level == nullptr)
        return false;
    const vector3df from = GetMuzzlePosition();
    // Aims at 90 percent of the target's height above its position, the same point Fire uses, so
    // the check follows the line of the shot before spread. A target 2.0 high is aimed at 1.8 up.
    const vector3df to = target->GetPosition() + vector3df(0.0f, 0.0f, 0.9f * target->GetHeight());
    TTarget hit;
    TTarget teammate;
    // The capsule has radius 0, which makes it a plain line: a teammate standing just beside it
    // doesn't count.
    level->GetTargetHitByRay(hit, teammate, Capsule(from, to, 0.0f), m_owner, true, false);
    return hit.object != nullptr && !m_owner->IsEnemy(hit.object);
}

void CSoldierAIComponent::Fire(CGameObject* target, int withAnimation)
{
    // Soldiers of this kind never shoot; the decal and bleeding methods leave them out too.
    if (soldierKind == 14)
        return;
    if (weapon == nullptr)
        return;
    // GetMuzzlePosition reads an absolute position, so the owner's node is brought up to date
    // first; otherwise the shot could start from an older pose.
    if (vitrel::scene::ISceneNode* node = m_owner->GetSceneNode())
        node->updateAbsolutePosition(true);
    const vector3df muzzle = GetMuzzlePosition();

    vector3df d;
    if (target != nullptr)
    {
        d = target->GetPosition() + vector3df(0.0f, 0.0f, 0.9f * target->GetHeight()) - muzzle;
        // A zero vector has no direction, so it is left alone rather than normalised.
        if (d.getLengthSQ() > 0.0f)
            d.normalize();
    }
    else
        d = m_owner->GetFront();

    // The settings hold the full spread in degrees, and half goes to each side: a value of 4 draws
    // an angle from -2 to 2. Without settings both angles are 0 and the shot is exact.
    const float vertical = settings != nullptr ? settings->m_aimSpread2 : 0.0f;
    const float horizontal = settings != nullptr ? settings->m_aimSpread1 : 0.0f;
    const float a = getRand(-vertical * 0.5f, vertical * 0.5f);
    const float b = getRand(-horizontal * 0.5f, horizontal * 0.5f);
    // For a unit d, v and s are at right angles to it and to each other: d = (1, 0, 0) gives v =
    // (0, 0, -1) and s = (0, 1, 0). Both have the length of d's horizontal part, so the spread
    // narrows as the aim gets steeper. An angle of 2 degrees on a level shot moves the end by
    // about 349 units over the 10000 traced.
    const vector3df v(d.X * d.Z, d.Y * d.Z, -(d.X * d.X + d.Y * d.Y));
    const vector3df s(-d.Y, d.X, 0.0f);
    const vector3df end =
        muzzle + (d + v * std::tan(a * vitrel::core::DEGTORAD) + s * std::tan(b * vitrel::core::DEGTORAD)) *
                     kShotLength;

    // Set on every shot before Shoot runs, so the weapon already names its current holder during
    // the call.
    weapon->wielder = m_owner;
    weapon->Shoot(vitrel::core::line3d<float>(muzzle, end), m_owner->GetZone());

    if (withAnimation != 0)
        if (NPCAnimationComponent* npc = NpcAnimationOf(m_owner))
        {
            const int row = AnimationRow(*weapon, m_owner->GetId());
            if (row >= 0)
            {
                // The table has a stride of three names per row and the first is wanted, so row 2
                // reads index 6.
                std::string name = NPC_SHOOT_ANIM_NAMES[3 * row];
                if (weapon->IsAkimbo() && !weapon->IsRightHandNext())
                    name += "_left";
                // The ammunition count is read after Shoot, so it describes the weapon as this
                // shot left it.
                npc->ShootAnimStart(name.c_str(), false, 1.0f, weapon->GetAmmo() == 0 ? 0.2f : 0.7f);
                const bool bulletTime =
                    CBulletTime::Singleton != nullptr && CBulletTime::Singleton->IsActive();
                const int interval = weapon->GetFireRate(bulletTime);
                // Scales the clip to last as long as the gap between shots: a duration of 600 with
                // an interval of 300 gives scale 2. An interval of 0 would divide by zero, so the
                // scale is then left alone.
                if (interval > 0)
                    npc->SetShootAnimScale(static_cast<float>(npc->GetShootingAnimDuration()) /
                                           static_cast<float>(interval));
            }
        }

    // Tells every other soldier in zones with a positive active count that a shot was heard.
    // Distance plays no part, and it happens whether or not an animation was asked for.
    if (CLevel* level = CLevel::GetLevel())
        if (CZonesManager* zones = level->GetZonesManager())
            for (CZone* zone : zones->GetZones())
                if (zone != nullptr && zone->GetActiveCount() > 0)
                    for (CGameObject* object : zone->GetObjects())
                        if (object != m_owner && object != nullptr)
                            if (auto* other =
                                    dynamic_cast<CSoldierAIComponent*>(object->m_soldierAIComponent))
                                other->heardShot = true;
}

void CSoldierAIComponent::InitWeapons()
{
    vitrel::scene::ISceneNode* root = m_owner->GetSceneNode();
    // If the bone is missing this stays null and AttachWeaponNode does nothing.
    weaponAttachNode = root != nullptr ? root->getSceneNodeFromUID("Bip01_Prop1-node") : nullptr;
    // Has to come before the weapons are made, because the draw rewrites the ids that are read
    // from the settings below.
    if (settings != nullptr && settings->m_weaponVariation > 0)
        ReplaceWeaponsWithRandomWeapons();

    CLevel* level = CLevel::GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetGameObjectManager() : nullptr;
    auto make = [&](CGameObject*& object, int id, const char* which)
    {
        // An object that already exists is kept, so running InitWeapons again doesn't create a
        // second one, even if a new draw changed the id.
        if (object != nullptr)
            return;
        // Ids below 1 mean no choice was made and fall back to the default weapon.
        const int templateId = id < 1 ? kDefaultWeaponId : id;
        object =
            library != nullptr ? library->CreateObjectFromLibrary(templateId, nullptr, nullptr) : nullptr;
        if (object == nullptr)
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "soldier AI %d: %s weapon %d makes no object",
                                      m_owner->GetId(), which, templateId);
        else if (WeaponOf(object) == nullptr)
            vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                      "soldier AI %d: %s weapon %d has no weapon component", m_owner->GetId(),
                                      which, templateId);
    };
    make(primaryWeapon, settings != nullptr ? settings->m_primaryWeapon : 0, "primary");
    make(secondaryWeapon, settings != nullptr ? settings->m_secondaryWeapon : 0, "secondary");
    // Sets `weapon`, so it must follow the creation of both objects and precede AttachWeaponNode,
    // which uses it.
    ReinitWeapons();
    if (weapon == nullptr)
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "soldier AI %d: no weapon in hand", m_owner->GetId());
    AttachWeaponNode();
}

void CSoldierAIComponent::ReplaceWeaponsWithRandomWeapons()
{
    if (settings == nullptr)
        return;
    const int v = settings->m_weaponVariation;
    CLevel* level = CLevel::GetLevel();
    const CComponentLevelProperties* properties = level != nullptr ? level->GetLevelProperties() : nullptr;
    // Variations are numbered from 1: v = 3 needs at least three entries and reads index 2.
    // Anything out of range leaves the weapon ids untouched.
    if (properties == nullptr || v < 1 || static_cast<int>(properties->m_weaponVariations.size()) < v)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_WARNING,
            "soldier AI %d: weapon variation %d is not in the level; the record's weapons stay",
            m_owner->GetId(), v);
        return;
    }
    const CContainerWeaponVariation& variation =
        properties->m_weaponVariations[static_cast<std::size_t>(v - 1)];
    // The drawn ids are written into the settings themselves, replacing the earlier ones. An empty
    // list changes nothing for its slot.
    DrawWeapon(variation.m_primary, settings->m_primaryWeapon);
    DrawWeapon(variation.m_secondary, settings->m_secondaryWeapon);
}

void CSoldierAIComponent::ReinitWeapons()
{
    // The primary comes last on purpose: each pass overwrites `weapon`, so it ends on the
    // primary's component, or null if there is none. Both weapons start with a full clip.
    for (CGameObject* object : {secondaryWeapon, primaryWeapon})
    {
        weapon = WeaponOf(object);
        if (weapon != nullptr)
        {
            weapon->Init();
            weapon->SetAmmo(weapon->GetClipSize());
        }
    }
    if (secondaryWeapon != nullptr)
        secondaryWeapon->SetVisible(false);
    if (primaryWeapon != nullptr)
        primaryWeapon->SetVisible(true);
    if (weapon != nullptr)
        if (NPCAnimationComponent* npc = NpcAnimationOf(m_owner))
            npc->SetMoveAnimations(weapon->GetAnimationGroup());
}

void CSoldierAIComponent::AttachWeaponNode()
{
    if (weapon == nullptr || weaponAttachNode == nullptr || weapon->weaponNode == nullptr)
        return;
    // A node that already hangs on the bone isn't added a second time.
    if (weapon->weaponNode->getParent() != weaponAttachNode)
        weaponAttachNode->addChild(weapon->weaponNode);
}

void CSoldierAIComponent::SwitchToSecondaryWeapon()
{
    if (primaryWeapon != nullptr)
        primaryWeapon->SetVisible(false);
    // Without a usable secondary weapon this becomes null, and the other methods then treat the
    // soldier as unarmed.
    weapon = WeaponOf(secondaryWeapon);
    if (secondaryWeapon != nullptr)
        secondaryWeapon->SetVisible(true);
}

void CSoldierAIComponent::RequestSwitchToSecondaryWeapon()
{
    // Only plays the change animation; the weapon in hand stays the same until
    // SwitchToSecondaryWeapon is called.
    if (NPCAnimationComponent* npc = NpcAnimationOf(m_owner))
        npc->TorsoAnimStart("mc_weapon_change", false, 1.0f, 300);
}

void CSoldierAIComponent::InitGloves()
{
    // The left model's name decides for both hands: when it is empty, no glove is put on or
    // replaced.
    if (settings == nullptr || settings->m_name3.empty())
        return;
    vitrel::scene::ISceneNode* root = m_owner->GetSceneNode();
    auto put = [&](vitrel::scene::ISceneNode*& glove, const char* model, const char* hand)
    {
        // A re-initialised soldier puts on fresh gloves: the old ones go first.
        if (glove != nullptr)
        {
            // The node is taken out of the scene first and the reference held by the field is
            // released after, while the pointer is still good.
            glove->remove();
            glove->drop();
            glove = nullptr;
        }
        glove = ConstructColladaScene(model);
        if (glove == nullptr)
            return;
        glove->setVisible(true);
        glove->setPosition(vector3df(0.0f, 0.0f, 0.0f));
        // Without the hand bone the glove is still held in its field but has no parent.
        if (vitrel::scene::ISceneNode* node = root != nullptr ? root->getSceneNodeFromUID(hand) : nullptr)
            node->addChild(glove);
    };
    put(leftGlove, settings->m_name3.c_str(), "Bip01_L_Hand-node");
    put(rightGlove, settings->m_name4.c_str(), "Bip01_R_Hand-node");
}

void CSoldierAIComponent::DoDropBloodDecal()
{
    if (soldierKind == 14 || noBleeding)
        return;
    // One decal object is kept and moved on each drop, so a soldier has at most one here at a
    // time.
    if (bloodDecal == nullptr)
    {
        CLevel* level = CLevel::GetLevel();
        bloodDecal = level != nullptr ? level->GetElementById(kBloodDecalPoolId, true, false) : nullptr;
        if (bloodDecal == nullptr)
            return;
    }
    if (auto* decal = dynamic_cast<CDecalComponent*>(bloodDecal->GetComponent(CDecalComponent::Id)))
    {
        float scale = 1.0f;
        // The explosive case is tested first: it gives 2 even in gore mode, which alone gives 1.5.
        if (bloodDecalLifetime == 0)
        {
            if (hitByExplosive)
                scale = 2.0f;
            else if (IHealthServices* services = IHealthServices::Get(); services && services->IsGoreMode())
                scale = 1.5f;
        }
        decal->SetScaleTarget(scale);
    }
    bloodDecal->Enable(true);
    // The zone is cleared for the move and set to the owner's only once position and rotation are
    // in place.
    bloodDecal->SetZone(nullptr);
    bloodDecal->SetPosition(m_owner->GetPosition() + vector3df(0.0f, 0.0f, 2.0f));
    bloodDecal->ResetOldPosition();
    bloodDecal->SetRotation(vector3df(0.0f, 0.0f, getRand(0.0f, 360.0f)));
    bloodDecal->SetZone(m_owner->GetZone());
}

void CSoldierAIComponent::RemoveBloodDecal()
{
    if (bloodDecal == nullptr)
        return;
    bloodDecal->ReqInvalidate();
    // Forgetting the pointer makes the next drop fetch a new object instead of using the one given
    // up.
    bloodDecal = nullptr;
}

void CSoldierAIComponent::StartBleedingEffect()
{
    if (soldierKind == 14 || noBleeding)
        return;
    IHealthServices* services = IHealthServices::Get();
    // Chances out of 100: 80 after an explosive hit, 60 in gore mode, otherwise 0, which makes the
    // next test return every time.
    const int chance = hitByExplosive ? 80 : (services && services->IsGoreMode() ? 60 : 0);
    if (random(100) >= chance)
        return;
    if (bleedingEffect == nullptr)
    {
        CLevel* level = CLevel::GetLevel();
        bleedingEffect =
            level != nullptr ? level->GetElementById(kBleedingEffectPoolId, true, true) : nullptr;
        if (bleedingEffect == nullptr)
            return;
    }
    auto* effect = dynamic_cast<CEffectComponent*>(bleedingEffect->GetComponent(CEffectComponent::Id));
    if (effect == nullptr)
    {
        // An object without an effect component is of no use, so it is given back and forgotten,
        // and the next call fetches again.
        bleedingEffect->ReqInvalidate();
        bleedingEffect = nullptr;
        return;
    }
    effect->Loop(10);
    if (bleedingSizeAffector != nullptr)
        effect->AddAffector(bleedingSizeAffector);
    // The effect hangs under the global root and not under the soldier, so it doesn't move with
    // the body; UpdateBleedingEffect has to carry it along.
    if (vitrel::scene::ISceneNode* root = EffectRoot())
        if (bleedingEffect->GetSceneNode() != nullptr)
            root->addChild(bleedingEffect->GetSceneNode());
    vitrel::scene::ISceneNode* ownerNode = m_owner->GetSceneNode();
    // The spine gives the best place; without it the owner's node is used, and then the owner's
    // own position.
    const vector3df at = spineNode != nullptr   ? spineNode->getAbsolutePosition()
                         : ownerNode != nullptr ? ownerNode->getPosition()
                                                : m_owner->GetPosition();
    bleedingEffect->SetPosition(at);
    effect->SetVisible(true);
    effect->Restart(false);
    bleedingTimer = 5000;
}

void CSoldierAIComponent::UpdateBleedingEffect()
{
    // Without a spine node the effect stays where StartBleedingEffect put it.
    if (bleedingEffect != nullptr && spineNode != nullptr)
        bleedingEffect->SetPosition(spineNode->getAbsolutePosition());
}

void CSoldierAIComponent::RemoveBleedingEffect()
{
    if (bleedingEffect == nullptr)
        return;
    if (auto* effect = dynamic_cast<CEffectComponent*>(bleedingEffect->GetComponent(CEffectComponent::Id)))
    {
        // Undoes the affector and the looping before the object is given up, so neither stays on
        // it.
        if (bleedingSizeAffector != nullptr)
            effect->RemoveAffector(bleedingSizeAffector);
        effect->UnLoop();
    }
    bleedingEffect->ReqInvalidate();
    bleedingEffect = nullptr;
}
