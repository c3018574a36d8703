/*
 * Keeps an object's health from loading to death: a hit passes the difficulty, god-mode and armour
 * rules, comes off the health, and ends in the hurt or the death state. Init relies on the record
 * chosen by Load, since the maximum health and the immortal flag come from it. Entering either
 * state sends an event to that state's listeners; when the animation-finished event arrives, a
 * second one goes out and hurt returns to normal while dying becomes dead. Update only runs the
 * hurt flash. On a multiplayer server a lethal hit is also counted as a match kill.
 */
#include "game/actors/HealthComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/actors/CAnimationComponent.h"
#include "game/mp/IMpGameServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/MpShellServices.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/ISoundServices.h"

namespace
{

constexpr int kSoldierAIComponentId = 45;
constexpr int kDamageExplosion = 3;
constexpr int kDamageHeavyMelee = 6;
constexpr int kHitPartHead = 1;
/// A kill follows the killer's previous one (or avenges the victim's last) within this time (ms).
constexpr int kQuickKillMs = 14999;

/// Maximum-health factor per difficulty: the local player's and a soldier's.
constexpr float kPlayerFactor[4] = {1.0f, 0.93f, 0.89f, 0.6f};
// Multiplied with the record's health: a soldier with 100 in its record has about 103 at
// difficulty 1 and 180 at difficulty 3.
constexpr float kSoldierFactor[4] = {1.0f, 1.03f, 1.06f, 1.8f};
/// Share of a hit the single-player player takes, per difficulty.
constexpr float kPlayerDamageFactor[4] = {0.9f, 0.92f, 0.93f, 0.94f};

// Guards the factor tables, which have four entries each; a difficulty outside 0 to 3 would index
// past them. Callers leave the value unscaled when this is false.
bool KnownDifficulty(int difficulty)
{
    return difficulty >= 0 && difficulty <= 3;
}

} // namespace

CHealthComponent::CHealthComponent(CGameObject* owner) : IComponent(owner) {}

CHealthComponent::~CHealthComponent()
{
    // A record taken from the object's template is only borrowed; deleting it here would pull it
    // from under its owner.
    if (ownsTemplate)
        delete healthTemplate;
}

// Chooses where the health record comes from: parsed from the stream and owned by this component,
// or borrowed from the object's template when there is no stream. After a failed read there is no
// record at all, so GetMaxHealth gives 0, Init then starts the object at 0 health, and
// ReceiveDamage ignores its hits.
void CHealthComponent::Load(CMemoryStream* stream)
{
    if (ownsTemplate)
        delete healthTemplate;
    // Cleared before anything can fail, so that the early return below leaves no pointer to the
    // deleted record and no ownership flag for the destructor to act on.
    healthTemplate = nullptr;
    ownsTemplate = false;
    if (!stream)
    {
        healthTemplate = dynamic_cast<CComponentHealth*>(GetTemplate());
        return;
    }
    auto* record = new CComponentHealth();
    if (!record->Load(stream))
    {
        // The reader logged the cut record; the object keeps no health record.
        delete record;
        return;
    }
    healthTemplate = record;
    ownsTemplate = true;
}

// The factor on maximum health. It is 1 in multiplayer, before the services exist, for an unknown
// difficulty, and for objects that are neither the player nor a soldier. The player test comes
// first, so the player's table wins if both apply.
float CHealthComponent::GetHealthModifier() const
{
    IHealthServices* services = IHealthServices::Get();
    if (!services || services->IsMultiplayer() || !m_owner)
        return 1.0f;
    const int difficulty = services->GetDifficulty();
    if (!KnownDifficulty(difficulty))
        return 1.0f;
    if (m_owner->IsPlayer())
        return kPlayerFactor[difficulty];
    if (IsSoldier())
        return kSoldierFactor[difficulty];
    return 1.0f;
}

float CHealthComponent::GetMaxHealth() const
{
    if (!healthTemplate)
        return 0.0f;
    return healthTemplate->m_health * GetHealthModifier();
}

bool CHealthComponent::IsSoldier() const
{
    return m_owner && m_owner->GetComponent(kSoldierAIComponentId) != nullptr;
}

CAnimationComponent* CHealthComponent::Animation() const
{
    return m_owner ? dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(CAnimationComponent::kType))
                   : nullptr;
}

// Resets health and state to a fresh start. GetMaxHealth reads the difficulty at this moment, so a
// later change of difficulty does not alter the current health.
void CHealthComponent::Init()
{
    health = GetMaxHealth();
    state = HEALTH_STATE_NORMAL;
    totalDamage = 0.0f;
    immortal = healthTemplate && healthTemplate->m_immortal;
    if (healthTemplate && m_owner)
    {
        // The value −1 marks a material set not added yet, so calling Init again does not add the
        // same materials a second time once a valid index is stored.
        if (hurtMaterialSet == -1)
            hurtMaterialSet = m_owner->AddMaterialToAllNodes(healthTemplate->m_hurtCollada.c_str(),
                                                             healthTemplate->m_hurtMaterial.c_str());
        if (deathMaterialSet == -1)
            deathMaterialSet = m_owner->AddMaterialToAllNodes(healthTemplate->m_secondCollada.c_str(),
                                                              healthTemplate->m_secondMaterial.c_str());
    }
    ReInit();
}

// Turns the record's animation names into ids of the object's animation component, in the order of
// the record's lists. The lists are cleared first, so repeated calls do not pile up entries;
// without an animation component or a record the old ids stay.
void CHealthComponent::ReInit()
{
    CAnimationComponent* animation = Animation();
    if (!animation || !healthTemplate)
        return;
    hurtAnimIds.clear();
    for (const auto& entry : healthTemplate->m_animations1)
        hurtAnimIds.push_back(animation->GetAnimnationIdFromName(entry.m_name.c_str()));
    deathAnimIds.clear();
    for (const auto& entry : healthTemplate->m_animations3)
        deathAnimIds.push_back(animation->GetAnimnationIdFromName(entry.m_name.c_str()));
}

// Applies one hit. The order matters: scaling and the friendly check come first, then the test for
// an already dead object, the god-mode cap, armour, and last the subtraction that decides between
// hurt and death.
void CHealthComponent::ReceiveDamage(CDamage& damage)
{
    if (!m_owner)
        return;
    IHealthServices* services = IHealthServices::Get();
    // The difficulty and god-mode rules scale the caller's own record, which reads the amount back.
    // Before the game installs its answers a hit lands unscaled, as in a single-player game.
    const bool multiplayer = services && services->IsMultiplayer();
    const bool isPlayer = m_owner->IsPlayer();

    if (services && !multiplayer)
    {
        if (isPlayer)
        {
            const int difficulty = services->GetDifficulty();
            // At difficulty 0 a hit of 10 becomes 9, and the caller sees that 9 in its record.
            if (KnownDifficulty(difficulty))
                damage.m_amount *= kPlayerDamageFactor[difficulty];
        }
        else if (damage.m_attacker && damage.m_attacker->IsPlayer() && services->IsFriendly(m_owner))
        {
            // A friendly object hit by the player loses no health and shows no reaction, since
            // this leaves before any state change.
            return;
        }
    }

    // An object at 0 health takes no further hits, so its death events, drops and kill counting do
    // not run again for a later hit.
    if (health <= 0.0f)
        return;

    if (services && services->IsGodMode() && isPlayer && !multiplayer)
    {
        const float maxHealth = healthTemplate ? healthTemplate->m_health : 0.0f;
        // Only what lies above 30 % of the record's health can be taken. With 100 in the record
        // and 80 left, a hit of 70 is cut to 50; at 30 or below it becomes 0. The record's plain
        // value is used, without the difficulty factor.
        float allowed = health - 0.3f * maxHealth;
        if (allowed < 0.0f)
            allowed = 0.0f;
        if (damage.m_amount > allowed)
            damage.m_amount = allowed;
        services->OnBulletDamage();
    }

    // An immortal object skips armour and subtraction alike. Its health is above 0 here, so it
    // still goes through the hurt state below.
    if (!immortal)
    {
        if (multiplayer && AbsorbMatchHit(damage))
            return;
        if (services && !multiplayer && isPlayer && services->IsArmorActive())
        {
            // Armour takes the whole hit, even one larger than what is left of it; nothing carries
            // over to health or to the damage total.
            services->DecreaseArmor(damage.m_amount);
            services->OnArmorHit();
            GoToHurtState(damage);
            return;
        }
        health -= damage.m_amount;
        totalDamage += damage.m_amount;
    }

    if (health > 0.0f)
    {
        GoToHurtState(damage);
        return;
    }
    MpManager* mp = MpManager::Singleton;
    // Health is 0 or below from here on. Only a server with a connection counts the kill; a
    // multiplayer client goes on to the plain death state at the end.
    if (multiplayer && mp && mp->GetComms() && mp->IsServer())
    {
        GoToDeathState(damage);
        CountMatchKill(damage);
        return;
    }
    if (services && damage.m_attacker && damage.m_attacker->IsPlayer() && IsSoldier())
        services->OnSpKill(damage.m_hitPart == kHitPartHead, damage.m_damageType == kDamageHeavyMelee,
                           damage.m_weaponId);
    GoToDeathState(damage);
}

// Returns true when the victim's armour took the hit, hurt state included, so the caller must
// stop; false leaves the health subtraction to the caller. An object that belongs to no match
// player has no armour here.
bool CHealthComponent::AbsorbMatchHit(CDamage& damage)
{
    MpManager* mp = MpManager::Singleton;
    MpPlayer* player = mp ? mp->GetMpPlayer(m_owner) : nullptr;
    if (!player)
        return false;
    IMpGameServices* game = IMpGameServices::Get();
    if (!game || !game->IsArmorActive(player->m_index))
    {
        player->m_lastDamageTime = MP_GetTime();
        return false;
    }
    game->DecreaseArmor(player->m_index, damage.m_amount);
    IHealthServices* services = IHealthServices::Get();
    if (services && player->m_index == mp->m_localPlayerIndex)
        services->OnArmorHit();
    // Armour was active before the decrease, so finding it inactive now means this very hit broke
    // it, and the server announces that once.
    if (mp->GetComms() && mp->IsServer() && !game->IsArmorActive(player->m_index))
        mp->MP_ServerAddDestroyArmorMessage(player->m_index);
    GoToHurtState(damage);
    return true;
}

// Scores a death and sends it out. The caller has checked that the manager exists and that this is
// the server. The death message goes out even when the victim or the killer is not a match player,
// then with no experience and only the variant in the flags.
void CHealthComponent::CountMatchKill(const CDamage& damage)
{
    MpManager* mp = MpManager::Singleton;
    IMpGameServices* game = IMpGameServices::Get();
    MpPlayer* victim = mp->GetMpPlayer(m_owner);
    MpPlayer* killer = mp->GetMpPlayer(damage.m_attacker);
    int experience = 0;
    int flags = 0;
    if (victim && killer)
    {
        const bool sameTeam = mp->IsTeamGame() && victim->m_team == killer->m_team;
        const int now = MP_GetTime();
        // A last-kill time of 0 means no kill since the last death.
        if (damage.m_hitPart == kHitPartHead)
            flags |= MpPlayer::KILL_FLAG_HEADSHOT;
        // Tested before the killer's time is overwritten further down; afterwards the difference
        // would be 0 and each kill would count as a quick one. With a last kill at 6000, a kill at
        // 20000 is 14000 ms later and qualifies; one at 21000 does not.
        if (killer->m_lastKillTime != 0 && now - killer->m_lastKillTime <= kQuickKillMs && !sameTeam)
            flags |= MpPlayer::KILL_FLAG_STREAK;
        // The avenging case: the victim's own last victim was this killer, recently enough. It has
        // to be read before the victim's OnDeath is called.
        if (victim->m_lastVictim == killer && victim->m_lastKillTime != 0 &&
            now - victim->m_lastKillTime <= kQuickKillMs)
            flags |= 8;
        const bool suicide = victim->m_index == killer->m_index;
        if (sameTeam && !suicide)
        {
            // A team kill is reported with no experience and does not renew the killer's last-kill
            // time, so it cannot start a streak.
            killer->OnKill(victim, 0, flags);
        }
        else if (!suicide)
        {
            experience = killer->GetXPGain(flags);
            killer->OnKill(victim, experience, flags);
            killer->m_lastKillTime = now;
        }
        const int variant = random(0, 13);
        victim->m_dead = true;
        victim->OnDeath(killer, variant);
        // The variant sits above the low four bits, which stay free for the kill flags: variant 5
        // adds 80, and together with the avenging 8 makes 88. It is added after GetXPGain and
        // OnKill, which get the kill flags alone.
        flags |= variant * 16;
        if (victim->m_index == mp->m_localPlayerIndex)
        {
            if (game)
                game->StartKillCamera(damage.m_attacker, suicide);
            if (game && mp->IsTeamGame())
            {
                // A random team mate of the local player mourns at the killer's place.
                int team1 = 0;
                int team2 = 0;
                mp->MP_GetNumberOfPlayersPerTeam(team1, team2);
                const int localTeam = victim->m_team;
                const int mates = localTeam == 1 ? team1 : team2;
                // The count includes the local player, so a team of one has nobody left to mourn.
                if (mates > 1)
                {
                    int pick = random(mates);
                    for (MpPlayer* other : mp->m_players)
                    {
                        if (!other || other->m_team != localTeam)
                            continue;
                        // Skips as many team members as were drawn: a pick of 2 passes over two
                        // and stops at the third. If the walk stops at the local player, no sound
                        // is played.
                        if (pick-- > 0)
                            continue;
                        if (other->m_index != mp->m_localPlayerIndex && other->m_object && damage.m_attacker)
                            game->PlaySorrowSound(other->m_object, damage.m_attacker->GetPosition());
                        break;
                    }
                }
            }
            if (game && killer->GetRemotePlayerComponent() && killer->m_object)
                game->PlayKillSound(killer->m_object, killer->m_object->GetPosition());
        }
    }
    else
    {
        const int variant = random(0, 13);
        if (victim)
        {
            victim->m_dead = true;
            victim->OnDeath(killer, variant);
        }
        flags = variant * 16;
    }
    mp->MP_ServerAddDeadMessage(m_owner, damage.m_attacker, damage.m_weaponId, experience, flags);
}

// Starts the flash, tells the listeners and plays the hit's effects. Armour hits and hits on
// immortal objects come through here too, so lost health cannot be assumed.
void CHealthComponent::GoToHurtState(const CDamage& damage)
{
    IHealthServices* services = IHealthServices::Get();
    if (hurtMaterialSet >= 0)
    {
        m_owner->SwitchMaterials(hurtMaterialSet);
        m_owner->SetMaterialsParamf(hurtMaterialSet, "TexFactorY", -0.5f);
        hurtFlashTimer = kHurtFlashMs;
    }
    hurtListeners.SendEvent(kEventHurt, &damage);
    if (services && (damage.m_damageType == kDamageExplosion || services->IsGoreMode()))
    {
        if (random(100) <= 79)
            services->DropBloodDecal(m_owner);
    }
    // The second flag byte marks a silent hit: no flesh sound, no hurt voice.
    if (!damage.m_flags[1])
    {
        if (ISoundServices* sound = ISoundServices::Get())
            sound->PlayEvent("env_bi_flesh", m_owner->GetPosition(), 0);
        if (services)
            services->PlayHurtSound(m_owner);
    }
    state = HEALTH_STATE_HURT;
}

// Runs the effects of a death and decides on the death camera. The state becomes dying, not dead;
// that last step waits for the animation to finish. Without services only the event and the state
// remain.
void CHealthComponent::GoToDeathState(const CDamage& damage)
{
    IHealthServices* services = IHealthServices::Get();
    deathListeners.SendEvent(kEventDeath, &damage);
    state = HEALTH_STATE_DYING;
    if (!services)
        return;
    services->PlayDieSound(m_owner);
    services->DropItems(m_owner);
    services->DropBloodStain(m_owner);
    if (IsSoldier())
        services->OnPooledSoldierDied(m_owner);

    const int roll = random(100);
    const int targeted = services->GetTargetedByCount();
    const bool slow = services->IsBulletTimeActive();
    bool show = false;
    bool keepArmed = false;
    if (services->IsMeleeKill(m_owner))
    {
        // A melee kill arms the camera itself and keeps it armed, so it does not depend on what
        // earlier deaths left behind.
        services->SetDeathCameraArmed(true);
        show = true;
        keepArmed = true;
    }
    else if (services->IsKillCameraOn() && services->IsDeathCameraEnabled())
    {
        // The conditions widen one shared roll: it must be at most 1 normally, 4 in bullet time, 9
        // for a head hit and 19 when exactly one is targeting. A roll of 7 shows the camera for a
        // head hit but not for an ordinary one.
        show = roll <= 1 || (targeted == 1 && roll <= 19) || (slow && roll <= 4) ||
               (damage.m_hitPart == kHitPartHead && roll <= 9);
    }

    if (services->IsMultiplayer())
        return;

    if (!show || services->IsSniperZoom() || services->IsWatchingCinematic())
    {
        services->SetDeathCameraArmed(true);
    }
    else if (services->IsDeathCameraArmed() && !services->IsPlayerSpecialJump())
    {
        // A rolled camera disarms itself here, and a later death that does not show it arms it
        // again, so rolled cameras do not follow directly on each other.
        services->SetDeathCameraArmed(keepArmed);
        services->StartDeathCamera(m_owner);
    }

    if (damage.m_attacker && damage.m_attacker->IsPlayer())
    {
        services->AddBulletTimeCharge(services->GetBulletTimeMaximumCharge() / 8);
        services->GiveRewardKill(show, false);
    }
}

// A negative timer means no flash is running. While one runs, the factor rises as the timer falls:
// −0.5 at 250 ms left, 0 at 125, 0.5 at 0. Material set 0 returns once the timer drops below 0.
void CHealthComponent::Update(int elapsedMs)
{
    if (hurtFlashTimer < 0 || !m_owner)
        return;
    hurtFlashTimer -= elapsedMs;
    m_owner->SetMaterialsParamf(hurtMaterialSet, "TexFactorY",
                                0.5f - 0.004f * static_cast<float>(hurtFlashTimer));
    if (hurtFlashTimer < 0)
        m_owner->SwitchMaterials(0);
}

void CHealthComponent::OnEvent(int eventId, const void* /*data*/)
{
    if (eventId == 0)
        OnAnimationFinished();
}

// Closes the hurt or dying state. The listeners are called before the state changes, so they still
// find the old one. The component then leaves the animation's listener list and gets no further
// finish events until it is added again.
void CHealthComponent::OnAnimationFinished()
{
    if (state == HEALTH_STATE_HURT)
    {
        hurtListeners.SendEvent(kEventHurtEnded, nullptr);
        state = HEALTH_STATE_NORMAL;
    }
    else if (state == HEALTH_STATE_DYING)
    {
        deathListeners.SendEvent(kEventDyingEnded, nullptr);
        state = HEALTH_STATE_DEAD;
    }
    if (CAnimationComponent* animation = Animation())
        animation->GetEventListeners().RemoveComponent(this);
}

// Takes an untyped pointer, which must have been made from a CHealthComponent pointer, as the cast
// cannot check it. Null counts as dead.
bool CHealthComponent::IsObjectDead(void* component)
{
    const auto* self = static_cast<CHealthComponent*>(component);
    return !self || self->health <= 0.0f;
}

// The order of dead flag, immortal flag and health is the block's layout; SaveLoad reads it back
// in the same order, so both must change together.
void CHealthComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(health <= 0.0f);
    stream->WriteBool(immortal);
    stream->WriteFloat(health);
}

void CHealthComponent::SaveLoad(CMemoryStream* stream)
{
    // All three values go into locals first, so a block that ends early changes nothing in the
    // component.
    const bool dead = stream->ReadBool();
    const bool savedImmortal = stream->ReadBool();
    const float savedHealth = stream->ReadFloat();
    if (stream->HasError())
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR,
            "CHealthComponent: object %d: the checkpoint block is cut; health left as it was",
            m_owner ? m_owner->GetId() : -1);
        return;
    }
    immortal = savedImmortal;
    health = savedHealth;
    if (dead)
    {
        // Drops the overshoot of the lethal hit: a saved health of −12 comes back as 0. The state
        // goes straight to dead, without sending the death events again.
        health = 0.0f;
        state = HEALTH_STATE_DEAD;
    }
    if (m_owner && m_owner->IsPlayer())
        m_owner->SetHealth(GetMaxHealth());
}
