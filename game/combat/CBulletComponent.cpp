/*
 * Flies one shot from muzzle to impact on top of the CBullet flight. Launch picks the speed,
 * stores what a relaunch needs and moves the bullet ahead by its tracer's length. Each Update then
 * steps it, raises a travel event for the stretch just covered and refreshes its look. Once no
 * flight time is left, Arrive plays the impact and either relaunches the bullet through the
 * surface or deals splash damage and removes it. The owner object and the tracer node follow the
 * flight position, and the shooter pointer is cleared when that object's deletion is announced.
 */
#include "game/combat/CBulletComponent.h"

#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/os/Printer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/combat/CBulletSceneNode.h"
#include "game/combat/CBulletTime.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentBullet.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <climits>
#include <cmath>
#include <cstdio>

using vitrel::core::vector3d;

static_assert(sizeof(EvBulletTravel) <= EventManager::kEventSlotSize, "a travel event fits a queue slot");

// GetImpactSoundLabel searches these rows by type, so only the first has a fixed place: its label
// also serves a type without a row. An empty label means silence, because Arrive tests the first
// character.
const CBulletComponent::SImpactEvent CBulletComponent::MATERIAL_IMPACT_EVENTS[20] = {
    {ECT_NotSet, "env_bi_generic"},
    {ECT_Rock, "env_bi_gravel"},
    {ECT_Asphalt, "env_bi_gravel"},
    {ECT_Cushion, "env_imp_obj_couch"},
    {ECT_Glass, "env_bi_ceramic"},
    {ECT_Ceramics, "env_bi_ceramic"},
    {ECT_Wood, "env_bi_wood"},
    {ECT_Tree, "env_bi_wood"},
    {ECT_Metal, "env_bi_metal"},
    {ECT_Brick, "env_bi_gravel"},
    {ECT_Water, ""},
    {ECT_Plastic, "env_bi_plastic"},
    {ECT_Grass, "env_bi_gravel"},
    {ECT_Concrete_int, "env_bi_gravel"},
    {ECT_Wood_planks, "env_bi_wood"},
    {ECT_Gravel, "env_bi_gravel"},
    {ECT_Sand, "env_bi_gravel"},
    {ECT_Extinguisher, "env_bi_extinguisher"},
    {ECT_Count, "env_bi_generic"},
    {ECT_NoMaterial, "env_bi_generic"}};

namespace
{

/// The impact effect object of each surface type, by value; 0 for none.
const int ImpactEffectObjects[20] = {0, 9033, 9033, 9035, 9036, 9036, 9037, 9037, 9038, 9033,
                                     0, 0,    9037, 9033, 9037, 9033, 9033, 9038, 0,    0};

/// Moods of the script table "AIMoodType" that take a fixed splash damage.
constexpr int kMoodAgileMiniboss = 4;
constexpr int kMoodElDiablo = 9;
// Replaces the distance falloff for these moods; the target must still be inside the splash
// radius.
constexpr float kFixedSplashDamage = 20.0f;
/// Damage type of splash damage ("Rocket").
constexpr int kSplashDamageType = 13;
/// Speed of the weapon that always flies fast, and what bullet time and multiplayer add.
constexpr float kFastSpeed = 100000.0f;
constexpr float kMultiplayerSpeedBonus = 3500.0f;
/// Distances of the whiz, the impact sound and a pass-through's new segment.
constexpr float kWhizDistance = 100.0f;
constexpr float kImpactSoundDistance = 3000.0f;
constexpr float kPassThroughLength = 10000.0f;

bool BulletTimeActive()
{
    return CBulletTime::Singleton != nullptr && CBulletTime::Singleton->IsActive();
}

// Arrive uses this to gate explosions, splash damage and, through CanMoveTroughType, passing
// through. A flight that ends with either value gets none of them.
bool HasMaterial(ECollisionTypes t)
{
    return t != ECT_NotSet && t != ECT_NoMaterial;
}

/// A pooled object of `templateId` from the level's pools, or null.
CGameObject* PoolElement(int templateId)
{
    // A template id of 0 stands for no effect and gives null here, so callers can pass a table
    // value or a setting unchecked and test only the result.
    CLevel* level = CLevel::GetLevel();
    return level != nullptr && templateId > 0 ? level->GetElementById(templateId, true, false) : nullptr;
}

vitrel::scene::ISceneNode* GlobalRoot()
{
    return g_sceneManager != nullptr ? g_sceneManager->getGlobalRoot() : nullptr;
}

/// The absolute position of an object's scene node, or its position without one.
vector3d<float> NodePosition(const CGameObject& object)
{
    vitrel::scene::ISceneNode* node = object.GetSceneNode();
    return node != nullptr ? node->getAbsolutePosition() : object.GetPosition();
}

/// Whole milliseconds toward zero, kept within 0 … INT_MAX (NaN gives 0).
int SaturatedMs(double ms)
{
    if (!(ms > 0.0))
        return 0;
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

/// The rotation that turns (0, 1, 0) onto `to` along the shortest arc, as Euler degrees each in
/// [0, 360).
vector3d<float> RotationFromForward(vector3d<float> to)
{
    const vector3d<float> from(0.0f, 1.0f, 0.0f);
    to.normalize();
    // The cosine of the angle between the two directions. At −1 the cross product vanishes and `s`
    // would be zero, so the half turn needs an axis chosen by hand, here Z.
    const float d = from.dotProduct(to);
    vitrel::core::quaternion q;
    if (d >= 1.0f)
        q.makeIdentity();
    else if (d <= -1.0f)
        q.fromAngleAxis(3.14159265358979f, vector3d<float>(0.0f, 0.0f, 1.0f));
    else
    {
        // `s` is twice the cosine of half the angle. For `to` = (1, 0, 0): d = 0, s = 1.414, c =
        // (0, 0, −0.707) and the last part is 0.707, a quarter turn about Z.
        const float s = std::sqrt((1.0f + d) * 2.0f);
        const vector3d<float> c = from.crossProduct(to) * (1.0f / s);
        q = vitrel::core::quaternion(c.X, c.Y, c.Z, s * 0.5f);
        q.normalize();
    }
    return q.getMatrix().getRotationDegrees();
}

} // namespace

CBulletComponent::CBulletComponent(CGameObject* owner) : IComponent(owner)
{
    // The tracer must exist before ResetComponent, which hides it through this pointer.
    tracer = new CBulletSceneNode(GlobalRoot());
    ResetComponent();
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->attach(kObjectDeletedEvent, this);
}

CBulletComponent::~CBulletComponent()
{
    if (GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->detach(kObjectDeletedEvent, this);
    // A shared template record is not this component's to free; only one read from a stream is.
    if (ownsSettings)
        delete settings;
    // The node leaves its parent first, then the reference held since `new` is given up.
    tracer->remove();
    tracer->drop();
}

void CBulletComponent::Load(CMemoryStream* stream)
{
    // The record comes first, since both the surface budget and the tracer setup read `settings`.
    LoadOwnedComponentRecord(stream, m_template, settings, ownsSettings);
    ResetCollideSurfaceCount();
    ReInit();
}

void CBulletComponent::ReInit()
{
    // Without a driver or a texture name the texture stays null and the tracer is still
    // initialised with its size.
    if (settings != nullptr)
    {
        boost::intrusive_ptr<vitrel::video::ITexture> texture;
        vitrel::video::IVideoDriver* driver =
            g_sceneManager != nullptr ? g_sceneManager->getVideoDriver() : nullptr;
        if (driver != nullptr && driver->getTextureManager() != nullptr && !settings->m_textureName.empty())
            texture = driver->getTextureManager()->getTexture(settings->m_textureName.c_str(), nullptr);
        tracer->initNode(texture, settings->m_tracerWidth * 8, settings->m_tracerLength);
    }
    whizPlayed = false;
    dodged = false;
    attachedEffect = nullptr;
    shooter = nullptr;
}

// The constructor calls this before Load, so it must not depend on `settings`. Unlike ReInit, it
// leaves the shooter and the attached effect as they are.
void CBulletComponent::ResetComponent()
{
    tracer->setVisible(false);
    whizPlayed = false;
    dodged = false;
}

void CBulletComponent::HideSceneNode()
{
    if (tracer != nullptr)
        tracer->setVisible(false);
}

// Refills the pass-through budget from Load and Remove, but not from Launch: a relaunch behind a
// surface must go on with what is left. With a maximum of 2, the bullet passes two surfaces and
// ends at the third.
void CBulletComponent::ResetCollideSurfaceCount()
{
    surfacesLeft = settings != nullptr ? settings->m_maxSurfaces : 0;
}

// Gives −1 without a shooter, and 0 for a shooter whose AI component is missing or is not an
// ISoldierAI.
int CBulletComponent::GetSenderTeam() const
{
    if (shooter == nullptr)
        return -1;
    const auto* ai = dynamic_cast<const ISoldierAI*>(shooter->m_soldierAIComponent);
    return ai != nullptr ? ai->GetTeam() : 0;
}

// The two values without a material are refused even if the record lists them, and so is
// everything while there is no record.
bool CBulletComponent::CanMoveTroughType(ECollisionTypes t) const
{
    if (!HasMaterial(t) || settings == nullptr)
        return false;
    for (int type : settings->m_passableTypes)
        if (type == t)
            return true;
    return false;
}

const char* CBulletComponent::GetImpactSoundLabel(ECollisionTypes t)
{
    for (const SImpactEvent& row : MATERIAL_IMPACT_EVENTS)
        if (row.type == t)
            return row.label;
    return MATERIAL_IMPACT_EVENTS[0].label;
}

int CBulletComponent::GetImpactEffectObject(ECollisionTypes t)
{
    // The effect table is indexed by the enum value itself, unlike the sound table, so a value
    // outside 0 … 19 has to be caught here.
    return t >= 0 && t < 20 ? ImpactEffectObjects[t] : 0;
}

bool CBulletComponent::IsAuthority()
{
    // Outside a match the first test settles it, so the singleton is used only in multiplayer.
    return !MpManager::InMultiplayerGame() || MpManager::Singleton->IsServer();
}

void CBulletComponent::Launch(const vector3d<float>& startArg, const vector3d<float>& endArg,
                              bool noHitTestArg, int damageTypeArg, CGameObject* shooterArg,
                              vector3d<float> extraVelocityArg, int timestampArg, float damageArg,
                              bool showBulletArg, int weaponIdArg, bool playImpactSoundArg)
{
    // A pass-through also comes here, so each new segment may whiz once more.
    whizPlayed = false;
    dodged = false;
    playImpactSound = playImpactSoundArg;

    const bool bulletTime = BulletTimeActive();
    float speed = 0.0f;
    if (settings != nullptr)
    {
        // A player's shot in bullet time gets the fast speed on top of the record's bullet time
        // speed, except for the fireball. Without a record the base speed stays 0.
        if (bulletTime)
        {
            speed = static_cast<float>(settings->m_bulletTimeSpeed);
            if (shooterArg != nullptr && shooterArg->IsPlayer() && weaponIdArg != kWeaponFireball)
                speed += kFastSpeed;
        }
        else
        {
            speed = static_cast<float>(settings->m_speed);
        }
    }
    // Overrides the record and bullet time alike. The multiplayer bonus is still added afterwards,
    // so this weapon flies at 103500 in a match.
    if (weaponIdArg == kWeaponFast)
        speed = kFastSpeed;
    if (MpManager::InMultiplayerGame())
        speed += kMultiplayerSpeedBonus;

    // Copies first: a pass-through relaunches with this component's own fields as arguments.
    const vector3d<float> from = startArg;
    const vector3d<float> to = endArg;
    // Gravity is 0, so these flights do not drop. The call also sets `direction` and `speedPerMs`,
    // which the tracer and head start below rely on.
    CBullet::Launch(from, to, noHitTestArg, speed, extraVelocityArg, 0.0f, timestampArg, damageArg);

    weaponId = weaponIdArg;
    // `direction` is shorter than one when the two points are closer than 0.01, because the
    // distance is clamped: an offset of 0.001 gives a length of 0.1. Coinciding points leave it
    // zero, which is not normalized.
    unitDirection = direction;
    if (unitDirection.getLengthSQ() > 0.0f)
        unitDirection.normalize();
    const float tracerLength = settings != nullptr ? static_cast<float>(settings->m_tracerLength) : 0.0f;
    const vector3d<float> tracerVector = unitDirection * tracerLength;

    // Kept for the travel events and for Arrive, which passes most of these back to Launch for a
    // pass-through. The launch stamp has its own field because the flight's `timestamp` advances
    // with every step.
    shooter = shooterArg;
    damageType = damageTypeArg;
    start = from;
    end = to;
    launchExtraVelocity = extraVelocityArg;
    showBullet = showBulletArg;
    launchTimestamp = timestampArg;

    if (weaponId == kWeaponFireball)
    {
        attachedEffect = PoolElement(kFireballEffect);
        if (attachedEffect != nullptr)
        {
            attachedEffect->SetVisible(true);
            if (auto* effect =
                    dynamic_cast<CEffectComponent*>(attachedEffect->GetComponent(kEffectComponent)))
            {
                // The effect's node becomes a child of the bullet's node, so a zero position puts
                // it on the bullet and it moves along.
                attachedEffect->SetPosition(vector3d<float>(0.0f, 0.0f, 0.0f));
                if (m_owner->GetSceneNode() != nullptr && attachedEffect->GetSceneNode() != nullptr)
                    m_owner->GetSceneNode()->addChild(attachedEffect->GetSceneNode());
                effect->SetVisible(true);
                effect->Restart(false);
            }
        }
    }

    // The head start puts the tracer ahead of the muzzle. No speed, no head start.
    const int headStartMs =
        speedPerMs > 0.0f ? SaturatedMs(static_cast<double>(tracerLength) / static_cast<double>(speedPerMs))
                          : 0;
    // A tracer of 505 units at 10 units per ms gives 50 ms. UpdateBullet clamps this to the flight
    // time, so on a shot shorter than the tracer the head start uses up the flight and the next
    // Update arrives.
    UpdateBullet(headStartMs);
    // Covers the stretch the head start jumped over. Update's first event continues from this
    // position, so the events leave no gap behind the muzzle.
    if (!noHitTest)
        RaiseTravel(from, position);

    tracer->setPosition(position);
    tracer->setDirection(tracerVector);
    tracer->setVisible(showBullet);
    m_owner->SetPosition(position);
    m_owner->SetRotation(RotationFromForward(to - from));
    ShowBullet(true);
}

// Chooses between the tracer and the owner's model. Update calls it after every moving step, so a
// bullet changes its look when bullet time starts or ends in mid-flight.
void CBulletComponent::ShowBullet(bool launching)
{
    const bool bulletTime = BulletTimeActive();
    if (shooter != nullptr && shooter->IsPlayer())
    {
        // A player's shot is drawn by the model, never by the tracer. The fireball takes "trail"
        // on launch in normal time and "start" from its first step on.
        const bool startClip = bulletTime || (!launching && weaponId == kWeaponFireball);
        m_owner->PlayAnimation(startClip ? "start" : "trail", 128);
        tracer->setVisible(false);
        m_owner->SetVisible(showBullet);
        return;
    }
    if (launching)
    {
        // Reached by every shooter that is not a player, a null one included.
        if (CLevel* level = CLevel::GetLevel())
            level->SetEnemyShotsFired();
        m_owner->PlayAnimation("start", 128);
    }
    else if (weaponId == kWeaponFireball)
    {
        m_owner->PlayAnimation("start", 128);
        tracer->setVisible(false);
        m_owner->SetVisible(showBullet);
        return;
    }
    // These two weapons show the model in normal time as well as in bullet time.
    if (weaponId == kWeaponModelA || weaponId == kWeaponModelB)
    {
        tracer->setVisible(false);
        m_owner->SetVisible(showBullet);
        return;
    }
    // The remaining shots show exactly one of the two, the model in bullet time and the tracer
    // otherwise, or neither when `showBullet` is off.
    tracer->setVisible(showBullet && !bulletTime);
    m_owner->SetVisible(showBullet && bulletTime);
}

void CBulletComponent::RaiseTravel(const vector3d<float>& from, const vector3d<float>& to)
{
    if (GlobalEventManager::Singleton == nullptr)
        return;
    EvBulletTravel event;
    event.m_from = from;
    event.m_to = to;
    event.m_damage = damage;
    event.m_damageType = damageType;
    event.m_radius = 0.0f;
    event.m_shooter = shooter;
    event.m_bullet = m_owner;
    // The stamp of the launch, not the running one, so all events of a flight carry the same time.
    event.m_timestamp = launchTimestamp;
    GlobalEventManager::Singleton->raiseSync(event);
}

void CBulletComponent::Update(int ms)
{
    // The step that reaches the end still counts as moving and raises its travel event; Arrive
    // runs on the next Update.
    const bool moving = UpdateBullet(ms);
    tracer->setPosition(position);
    // CheckWhiz reads its segment from the owner, so the owner must be moved first.
    m_owner->SetPosition(position);
    CheckWhiz();
    if (moving)
    {
        if (!noHitTest)
            RaiseTravel(previousPosition, position);
        ShowBullet(false);
        return;
    }
    Arrive();
}

void CBulletComponent::CheckWhiz()
{
    // Plays once per segment, and not for a player's own shots.
    if (whizPlayed || (shooter != nullptr && shooter->IsPlayer()))
        return;
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr)
        return;
    // The point to pass is at 0.8 of the player's height, not at the feet.
    const vector3d<float> p = player->GetPosition() + vector3d<float>(0.0f, 0.0f, 0.8f * player->GetHeight());
    const vector3d<float>& a = m_owner->GetPreviousPosition();
    const vector3d<float>& b = m_owner->GetPosition();
    const vector3d<float> step = b - a;
    const float alongA = step.dotProduct(p - a);
    // The first product is positive beyond the start of the step and the second negative before
    // its end. A bullet that did not move gives 0 and leaves here, which also keeps the division
    // below from dividing by zero.
    if (!(alongA > 0.0f) || !(step.dotProduct(p - b) < 0.0f))
        return;
    // P projects strictly inside the step, so its distance to the segment is that to the line.
    const vector3d<float> offset = (p - a) - step * (alongA / step.getLengthSQ());
    // For a step from (0, 0, 0) to (100, 0, 0) and a point at (40, 30, 0), `alongA` is 4000, the
    // nearest point lies at 0.4 of the step and the distance is 30, so the whiz plays.
    if (!(offset.getLength() < kWhizDistance))
        return;
    whizPlayed = true;
    if (ISoundServices* sound = ISoundServices::Get())
        sound->PlayEvent("env_bi_whiz", NodePosition(*m_owner), 0);
}

void CBulletComponent::Arrive()
{
    CLevel* level = CLevel::GetLevel();
    // When this is true, the impact sound and the plain impact effect are left out; explosions are
    // not affected.
    const bool reducedEffects = LEVEL_GetEffectsEnabled();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;

    const char* label = GetImpactSoundLabel(surfaceType);
    if (!reducedEffects && playImpactSound && label[0] != '\0' && player != nullptr &&
        position.getDistanceFrom(NodePosition(*player)) < kImpactSoundDistance)
    {
        if (ISoundServices* sound = ISoundServices::Get())
            sound->PlayEvent(label, position, 0);
    }

    // A record with an explosion object shows that instead of the surface's own impact effect.
    const int explosionObject = settings != nullptr ? settings->m_explosionObject : 0;
    if (explosionObject >= 1)
    {
        // A client in a match does not start the explosion itself; TriggerExplosion on the server
        // sends it a message.
        if (IsAuthority() && HasMaterial(surfaceType))
            if (CGameObject* effect = PoolElement(explosionObject))
                TriggerExplosion(effect);
    }
    else if (!reducedEffects)
    {
        // Plain impact effects need no authority, so each machine shows its own and no message is
        // sent.
        if (CGameObject* effect = PoolElement(GetImpactEffectObject(surfaceType)))
            TriggerExplosion(effect);
    }

    if (CanMoveTroughType(surfaceType) && surfacesLeft > 0)
    {
        // Counted down before the relaunch, so every pass costs one and the chain of segments
        // ends.
        --surfacesLeft;
        const vector3d<float> newStart = end;
        const vector3d<float> newEnd = end + unitDirection * kPassThroughLength;
        // The new segment starts where the old one ended and keeps the heading, damage and launch
        // stamp. Weapon id 0 replaces the original, so special speeds and looks tied to that id do
        // not carry over.
        Launch(newStart, newEnd, noHitTest, damageType, shooter, launchExtraVelocity, launchTimestamp, damage,
               showBullet, 0, true);
        // The flight goes on, so splash damage and removal wait for the last surface.
        return;
    }

    if (HasMaterial(surfaceType) && IsAuthority())
    {
        if (explosionObject > 0)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "sfx_grenade_explosion_%d", getRand(1, 4));
            if (ISoundServices* sound = ISoundServices::Get())
                sound->Play(name, m_owner->GetPosition(), 0, false);
        }
        // Must come before Remove, since the damage is measured from the owner's position and
        // credits the shooter.
        ApplySplashDamage();
    }
    Remove();
}

// Ends the flight both on arrival and when the shooter is deleted. The surface budget is refilled
// here for the next use of this bullet, as Launch does not do it.
void CBulletComponent::Remove()
{
    tracer->setVisible(false);
    whizPlayed = false;
    dodged = false;
    m_owner->ReqInvalidate();
    ResetCollideSurfaceCount();
}

void CBulletComponent::TriggerExplosion(CGameObject* effectObject)
{
    if (effectObject == nullptr)
        return;
    if (auto* effect = dynamic_cast<CEffectComponent*>(effectObject->GetComponent(kEffectComponent)))
    {
        vitrel::scene::ISceneNode* root = GlobalRoot();
        // The effect's node goes under the global root before it is placed, so that `position`, a
        // world position, is not taken relative to some earlier parent.
        if (root != nullptr && effectObject->GetSceneNode() != nullptr)
            root->addChild(effectObject->GetSceneNode());
        effectObject->SetPosition(position);
        effect->SetVisible(true);
        effect->Restart(false);
    }
    // The server decides explosions in a match: the clients are told to show this one.
    if (settings != nullptr && settings->m_explosionObject > 0 && MpManager::InMultiplayerGame() &&
        MpManager::Singleton->IsServer())
        MpManager::Singleton->MP_ServerAddBulletEffectMessage(effectObject->GetTemplateId(), position);
}

void CBulletComponent::OnEnemyHit()
{
    // ApplySplashDamage checks for the server itself, so no test is needed here. Unlike Arrive,
    // this asks for no surface material and does not remove the bullet.
    ApplySplashDamage();
    if (settings != nullptr && settings->m_explosionObject > 0)
        if (CGameObject* effect = PoolElement(settings->m_explosionObject))
            TriggerExplosion(effect);
}

void CBulletComponent::ApplySplashDamage()
{
    // A radius or centre damage below 0.01 turns splash off, whatever the edge damage is.
    if (settings == nullptr || static_cast<float>(settings->m_splashRadius) < 0.01f ||
        settings->m_splashCenterDamage < 0.01f)
        return;
    // In a match the server damages the participants; a client leaves it to the server.
    if (MpManager::InMultiplayerGame())
    {
        MpManager* mp = MpManager::Singleton;
        if (!mp->IsServer())
            return;
        // The size is read again on each pass, and empty slots are skipped.
        for (std::size_t i = 0; i < mp->m_players.size(); ++i)
            if (MpPlayer* player = mp->m_players[i])
                DamageSingleObject(player->m_object);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return;
    CGameObject* player = level->GetPlayer();
    // The player is damaged on its own and left out of the zone loop below, so being listed in a
    // zone does not hurt it twice. A null player is ignored by DamageSingleObject.
    DamageSingleObject(player);
    CZonesManager* zones = level->GetZonesManager();
    if (zones == nullptr)
        return;
    for (CZone* zone : zones->GetZones())
    {
        // Objects in inactive zones take no splash damage, even within the radius.
        if (zone == nullptr || !zone->IsActive())
            continue;
        // By index: a hit may change the zone's object list (a death hands objects back).
        const std::vector<CGameObject*>& objects = zone->GetObjects();
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] != player)
                DamageSingleObject(objects[i]);
    }
}

void CBulletComponent::DamageSingleObject(CGameObject* target)
{
    // The bullet's own object may be in the zone lists too and must not damage itself.
    if (target == nullptr || target == m_owner || !target->IsEnabled() || settings == nullptr)
        return;
    const float radius = static_cast<float>(settings->m_splashRadius);
    const float d = m_owner->GetPosition().getDistanceFrom(target->GetPosition());
    if (d > radius)
        return;
    const float centre = settings->m_splashCenterDamage;
    const float edge = settings->m_splashEdgeDamage;
    // Falls off in a straight line from centre to edge. With centre 100, edge 20 and radius 200, a
    // target at distance 50 takes 100 + 0.25 × (20 − 100) = 80.
    float amount = radius == 0.0f ? 0.5f * (centre + edge) : centre + (d / radius) * (edge - centre);
    if (const auto* ai = dynamic_cast<const ISoldierAI*>(target->m_soldierAIComponent))
        if (ai->GetMood() == kMoodElDiablo || ai->GetMood() == kMoodAgileMiniboss)
            amount = kFixedSplashDamage;
    CDamage record;
    record.m_amount = amount;
    record.m_damageType = kSplashDamageType;
    // Stays −1 outside a match; on the server it is replaced below when the shooter's current
    // weapon can be asked for.
    record.m_weaponId = -1;
    record.m_hitPart = 0;
    record.m_sourcePosition = m_owner->GetPosition();
    record.m_attackerIndex = 0;
    record.m_value1 = -1;
    record.m_value2 = 1;
    record.m_attacker = shooter;
    if (!MpManager::InMultiplayerGame())
    {
        target->ReceiveDamage(record);
        return;
    }
    MpManager* mp = MpManager::Singleton;
    // In a match only participants take splash damage, and only on the server.
    if (!mp->IsServer() || mp->GetMpPlayer(target) == nullptr)
        return;
    IMpGameServices* game = IMpGameServices::Get();
    if (shooter != nullptr && game != nullptr)
        record.m_weaponId = game->GetCurrentWeaponId(shooter);
    // Hits before the match has started do no damage and send no message.
    if (!mp->MP_MatchStarted())
        return;
    target->ReceiveDamage(record);
    // The server applies the hit itself and then reports it with the same record.
    mp->MP_ServerAddDamageMessage(target, record);
}

void CBulletComponent::onEvent(const IEvent* event, const EventManager*)
{
    if (event == nullptr || event->m_id != kObjectDeletedEvent)
        return;
    const auto* deleted = static_cast<const EvGenericParam*>(event);
    // Without the null test, an event with no object would match a bullet that has no shooter and
    // end its flight. The pointer is only compared, never followed, as its object is going away.
    if (deleted->m_param == nullptr || deleted->m_param != shooter)
        return;
    // The effect hangs on the bullet's node, so it is hidden and handed back before the bullet
    // itself is removed.
    if (attachedEffect != nullptr)
    {
        attachedEffect->SetVisible(false);
        attachedEffect->ReqInvalidate();
        attachedEffect = nullptr;
    }
    Remove();
    // The bullet no longer belongs to anyone: nothing it still raises may name the freed shooter.
    shooter = nullptr;
}
