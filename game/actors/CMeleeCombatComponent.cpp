/*
 * Runs a staged duel as a state machine in which the end of the enemy's clip decides when to move
 * on. SetState changes `state` in two halves: leaveState settles what was just played (phase
 * count, hits, damage), then enterState starts the next pair of clips with those counts already
 * updated. Leaving STATE_NONE sets the scene for a fight and entering it again clears the scene,
 * so a change on one side usually needs a counterpart on the other. Collaborators are looked up at
 * each use and skipped when absent.
 */
#include "game/actors/CMeleeCombatComponent.h"

#include "engine/os/Printer.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentMeleeCombat.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IStateAutomatAI.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IWeaponServices.h"
#include "game/objects/OwnedComponentRecord.h"

#include <cmath>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
/// The player's health at or below which a missed button is a fatality.
constexpr float kFatalHealth = 10.0f;
/// Blend of every clip of the fight, ms.
constexpr int kClipBlend = 50;
/// The rate argument of the camera's field-of-view interpolation when the fight starts.
constexpr float kFovInterpolation = 300.0f;
/// The player's common clips move the body by their root motion in this mode.
constexpr int kFightMotionMode = 3;
/// The quick-time button keeps this far from the screen's edges, pixels.
constexpr int kButtonMargin = 100;

void setSlowMotion(float factor)
{
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        bulletTime->SetSlowMotionFactor(factor);
}

} // namespace

// Some clips repeat because the enemy moves the same way for several outcomes: in the second and
// third rows one clip serves win, hit and fatality, and only the player's clip tells them apart.
// In the last row the hit column equals the fatality column, as Update sends a miss in the last
// phase straight to STATE_FATALITY. Rows and columns must stay aligned with PLAYER_ANIMS, since
// playPair uses the same indices for both.
const char* const CMeleeCombatComponent::ENEMY_ANIMS[kPhaseCount][4] = {
    {"att_ph01_part1", "att_ph01_part2-win", "att_ph01_part2-fail_hit_fatality",
     "att_ph01_part2-fail_hit_fatality"},
    {"att_ph02_part1", "att_ph02_part2-win_fail_hit_fatality", "att_ph02_part2-win_fail_hit_fatality",
     "att_ph02_part2-win_fail_hit_fatality"},
    {"att_ph03_part1", "att_ph03_part2-win_fail_hit_fatality", "att_ph03_part2-win_fail_hit_fatality",
     "att_ph03_part2-win_fail_hit_fatality"},
    {"att_ph04_part1", "att_ph04_part2_win", "att_ph04_part2-fail_fatality", "att_ph04_part2-fail_fatality"}};

const char* const CMeleeCombatComponent::PLAYER_ANIMS[kPhaseCount][4] = {
    {"def_ph01_part1", "def_ph01_part2-win", "def_ph01_part2-fail_hit", "def_ph01_part2-fail_fatality"},
    {"def_ph02_part1", "def_ph02_part2-win", "def_ph02_part2-fail_hit", "def_ph02_part2-fail_fatality"},
    {"def_ph03_part1", "def_ph03_part2-win", "def_ph03_part2-fail_hit", "def_ph03_part2-fail_fatality"},
    {"def_ph04_part1", "def_ph04_part2_win", "def_ph04_part2-fail_fatality", "def_ph04_part2-fail_fatality"}};

CMeleeCombatComponent::CMeleeCombatComponent(CGameObject* owner) : IComponent(owner) {}

CMeleeCombatComponent::~CMeleeCombatComponent()
{
    // A record that is not owned belongs to the template and must outlive this component, so it is
    // left alone.
    if (ownsTemplate)
        delete meleeTemplate;
}

void CMeleeCombatComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), meleeTemplate, ownsTemplate))
        vitrel::os::Printer::log("melee combat: the record is cut off; the record held before is kept",
                                 vitrel::ELL_ERROR);
}

void CMeleeCombatComponent::Init()
{
    // The cool-down counts as already served, so a fight may start on the first update in reach.
    // Only the end of a fight, where SetState zeroes `stateTime`, makes the player wait the full
    // 3000 ms.
    stateTime = kCoolDown;
}

void CMeleeCombatComponent::ResetComponent()
{
    SetState(STATE_NONE);
    // Has to follow SetState, which sets `stateTime` to 0 when it ends a running fight; in the
    // other order the reset would leave a cool-down to wait for.
    stateTime = kCoolDown;
}

bool CMeleeCombatComponent::IsFinalBoss() const
{
    // Without a record the enemy counts as an ordinary one.
    return meleeTemplate != nullptr && meleeTemplate->m_bossSound;
}

// ---- Collaborators ----

CGameObject* CMeleeCombatComponent::player() const
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetPlayer() : nullptr;
}

PlayerComponent* CMeleeCombatComponent::playerComponent() const
{
    CGameObject* object = player();
    return object ? dynamic_cast<PlayerComponent*>(object->GetComponent(PlayerComponent::kType)) : nullptr;
}

PlayerAnimationComponent* CMeleeCombatComponent::playerAnimation() const
{
    CGameObject* object = player();
    return object ? dynamic_cast<PlayerAnimationComponent*>(object->m_playerAnimationComponent) : nullptr;
}

NPCAnimationComponent* CMeleeCombatComponent::npcAnimation() const
{
    return m_owner ? dynamic_cast<NPCAnimationComponent*>(m_owner->m_npcAnimationComponent) : nullptr;
}

CMotionComponent* CMeleeCombatComponent::motion() const
{
    return m_owner ? dynamic_cast<CMotionComponent*>(m_owner->m_motionComponent) : nullptr;
}

bool CMeleeCombatComponent::enemyAnimationFinished() const
{
    NPCAnimationComponent* animation = npcAnimation();
    // A missing animation component counts as finished, so the fight moves on instead of waiting
    // forever for a clip.
    return animation == nullptr || animation->IsCurrentAnimFinished();
}

bool CMeleeCombatComponent::enemyFalling() const
{
    // Relies on CMotionComponent::ResetComponent setting DYING_CHECK_FALL: that phase and
    // DYING_SLIDING mean no fall yet, and every other phase counts as falling.
    CMotionComponent* body = motion();
    return body != nullptr && body->dyingPhase != CMotionComponent::DYING_CHECK_FALL &&
           body->dyingPhase != CMotionComponent::DYING_SLIDING;
}

void CMeleeCombatComponent::enableEnemyAutomat(bool enable)
{
    if (auto* automat = m_owner ? dynamic_cast<IStateAutomatAI*>(m_owner->m_automatAIComponent) : nullptr)
        automat->EnableAutomat(enable);
}

void CMeleeCombatComponent::damagePlayer(float amount)
{
    CGameObject* target = player();
    if (target == nullptr)
        return;
    CDamage damage;
    damage.m_amount = amount;
    damage.m_damageType = 0;
    damage.m_weaponId = -1;
    target->ReceiveDamage(damage);
}

// ---- Queries and placement ----

bool CMeleeCombatComponent::MayStartCombat() const
{
    // `stateTime` doubles as the cool-down clock while no fight runs: at 2999 ms the answer is no,
    // at 3000 it depends on the player.
    if (state != STATE_NONE || stateTime < kCoolDown || m_owner == nullptr)
        return false;
    CGameObject* target = player();
    PlayerComponent* control = playerComponent();
    if (target == nullptr || control == nullptr || control->state != PlayerComponent::PLAYER_STATE_NORMAL)
        return false;
    return (target->GetPosition() - m_owner->GetPosition()).getLength() <= kStartDistance;
}

void CMeleeCombatComponent::AdjustPositions()
{
    CGameObject* target = player();
    if (target == nullptr || m_owner == nullptr)
        return;
    // Direction from the player to the enemy. The player's position is the fixed point: only the
    // enemy is moved, while the player is just turned.
    vector3df toEnemy = m_owner->GetPosition() - target->GetPosition();
    toEnemy.normalize();
    m_owner->SetPosition(target->GetPosition() + toEnemy * kFightDistance);
    const float heading = static_cast<float>(std::atan2(toEnemy.Y, toEnemy.X) * kRadToDeg);
    // Worked example: with the enemy straight along +X the heading is 0, so the player's yaw
    // becomes 0 - 90 + 14.2 = -75.8 and the enemy's -75.8 + 180 = 104.2 degrees.
    const float playerYaw = heading - 90.0f + kFightYawOffset;
    // RotateYaw is given the difference from the present yaw, so repeating the placement on each
    // update of the attack adds no further turn once the yaw is right.
    target->RotateYaw(playerYaw - target->GetRotation().Z);
    m_owner->RotateYaw(playerYaw + 180.0f - m_owner->GetRotation().Z);
    if (PlayerAnimationComponent* head = playerAnimation())
        head->SetHeadRotationTarget(m_owner);
}

void CMeleeCombatComponent::SetWeaponsVisible(bool visible)
{
    // The cast yields null without an owner, which also keeps the IsDead call below from running
    // on a null owner.
    if (auto* soldier = m_owner ? dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent) : nullptr)
        soldier->SetWeaponVisisble(visible && !m_owner->IsDead());
    if (IWeaponServices* weapons = IWeaponServices::Get())
        weapons->SetWeaponVisible(visible);
}

// ---- The state machine ----

void CMeleeCombatComponent::Update(int dt)
{
    switch (state)
    {
    case STATE_NONE:
        if (m_owner != nullptr && !m_owner->IsDead() && MayStartCombat())
            SetState(STATE_ATTACK);
        break;
    case STATE_ATTACK:
        // Repeated on each update of the attack only; during the outcome clips the two bodies are
        // no longer pulled back into place.
        AdjustPositions();
        if (enemyAnimationFinished())
        {
            IMinigameServices* minigame = IMinigameServices::Get();
            CGameObject* target = player();
            // The result must be read before SetState, because leaving STATE_ATTACK resets the
            // minigame. A missing minigame counts as a miss. For a miss, a player with 50 health
            // in the first phase gets STATE_PLAYER_HIT; a second miss finds `playerHits` at 1 and
            // is a fatality, as is a miss at 10 health or less or in the last phase.
            if (minigame != nullptr && minigame->Success())
                SetState(STATE_PLAYER_WINS);
            else if ((target != nullptr && target->GetHealth() <= kFatalHealth) || playerHits >= 1 ||
                     phase + 1 >= kPhaseCount)
                SetState(STATE_FATALITY);
            else
                SetState(STATE_PLAYER_HIT);
        }
        break;
    case STATE_PLAYER_WINS:
    case STATE_PLAYER_HIT:
        // `phase` is still the one just played, since leaveState raises it only inside SetState.
        // In phase 2 the test is 3 < 4, so a last attack follows; in phase 3 it is 4 < 4, so the
        // fight ends. A falling enemy ends the wait early, as its clip may no longer run to its
        // end.
        if (enemyAnimationFinished() || enemyFalling())
            SetState(phase + 1 < kPhaseCount ? STATE_ATTACK : STATE_NONE);
        break;
    case STATE_FATALITY:
        if (enemyAnimationFinished())
            SetState(STATE_NONE);
        break;
    default:
        break;
    }
    // Added after the switch, so a state entered in this update already has `dt` on its clock.
    stateTime += dt;
}

// A request for the current state or one out of range changes nothing, not even `stateTime`. The
// order matters: leaveState works with the old phase and the old `state`, and enterState picks its
// clips by the phase leaveState has just raised.
void CMeleeCombatComponent::SetState(int newState)
{
    if (newState == state || newState < STATE_NONE || newState >= STATE_COUNT)
        return;
    const int oldState = state;
    leaveState(oldState);
    state = newState;
    stateTime = 0;
    enterState(newState, oldState);
}

void CMeleeCombatComponent::leaveState(int oldState)
{
    switch (oldState)
    {
    case STATE_NONE:
    {
        // The fight starts.
        enableEnemyAutomat(false);
        phase = 0;
        playerHits = 0;
        if (PlayerComponent* control = playerComponent())
        {
            control->EnableMinigame(true);
            control->EnablePlayerRotate(false);
        }
        CLevel* level = CLevel::GetLevel();
        if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
        {
            camera->StartMeleeCombatCamera(m_owner, player());
            camera->SetFovInterpolation(CGameCamera::FOV, kFovInterpolation);
        }
        if (IWeaponServices* weapons = IWeaponServices::Get())
            weapons->StopShooting(false);
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        {
            // Read before the attack factor overwrites it; entering STATE_NONE puts this value
            // back.
            savedSlowMotionFactor = bulletTime->GetSlowMotionFactor();
            bulletTime->SetSlowMotionFactor(kAttackSlowMotion);
            bulletTime->Deactivate();
            bulletTime->Activate(false);
        }
        if (PlayerAnimationComponent* body = playerAnimation())
            body->SetCommonAnimMotionParam(kFightMotionMode);
        if (CMotionComponent* body = motion())
            body->StopMotion(false);
        if (NPCAnimationComponent* animation = npcAnimation())
            animation->StateAnimStop(0);
        SetWeaponsVisible(false);
        if (CMotionComponent* body = motion())
            body->ReleaseTarget();
        if (auto* soldier = m_owner ? dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent) : nullptr)
            soldier->NotifyAllForMeleeFight(true);
        // Places both bodies before enterState starts the first pair of clips.
        AdjustPositions();
        if (ISoundServices* sound = ISoundServices::Get())
        {
            sound->Stop(kRadioSound, 0);
            if (IsFinalBoss())
                sound->Play(kFinalBossSound, vector3df(0.0f, 0.0f, 0.0f), 0, false);
        }
        break;
    }
    case STATE_ATTACK:
        // Clears the button once its result has been used; the next attack starts a new one.
        if (IMinigameServices* minigame = IMinigameServices::Get())
            minigame->Reset();
        setSlowMotion(kOutcomeSlowMotion);
        break;
    case STATE_PLAYER_WINS:
        ++phase;
        break;
    case STATE_PLAYER_HIT:
        // The lost phase is paid for when its clips are over, not when the button is missed. The
        // hit is counted here so that the next miss becomes a fatality.
        ++phase;
        ++playerHits;
        damagePlayer(kPlayerDamage);
        break;
    case STATE_FATALITY:
        ++playerHits;
        // An ordinary enemy's fatality costs the same 10 points as a hit. Against a final boss the
        // health is then set to 0 as well, so the player cannot survive on what is left.
        damagePlayer(kPlayerDamage);
        if (IsFinalBoss())
            if (CGameObject* target = player())
                target->SetHealth(0.0f);
        break;
    default:
        break;
    }
}

void CMeleeCombatComponent::enterState(int newState, int oldState)
{
    switch (newState)
    {
    case STATE_NONE:
    {
        // The fight ends; after a won last phase the enemy is dead and its AI stays off.
        if (oldState != STATE_PLAYER_WINS)
            enableEnemyAutomat(true);
        CGameObject* target = player();
        // A dead player gets neither control, the player camera nor visible weapons back; bullet
        // time, the head target and the soldiers' notice are cleared in either case.
        if (target != nullptr && !target->IsDead())
        {
            if (PlayerComponent* control = playerComponent())
            {
                control->EnableMinigame(false);
                control->EnablePlayerRotate(true);
            }
            CLevel* level = CLevel::GetLevel();
            if (CGameCamera* camera = level ? level->GetGameCamera() : nullptr)
                camera->SwitchToPlayerCamera();
            SetWeaponsVisible(true);
        }
        if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        {
            bulletTime->Deactivate();
            bulletTime->SetSlowMotionFactor(savedSlowMotionFactor);
        }
        if (PlayerAnimationComponent* head = playerAnimation())
            head->SetHeadRotationTarget(nullptr);
        if (auto* soldier = m_owner ? dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent) : nullptr)
            soldier->NotifyAllForMeleeFight(false);
        if (IsFinalBoss())
            if (ISoundServices* sound = ISoundServices::Get())
                sound->Stop(kFinalBossSound, 0);
        break;
    }
    case STATE_ATTACK:
    {
        // Must come before the length is asked for, so that the value is that of the attack clip
        // just started.
        playPair(STATE_ATTACK);
        NPCAnimationComponent* animation = npcAnimation();
        const int length = animation ? animation->GetCurrentAnimationLength() : 0;
        // Keeps the button's position off the edges: on a screen 1024 pixels wide x is drawn
        // between 100 and 924.
        const int x = random(kButtonMargin, LEVEL_GetScreenWidth() - kButtonMargin);
        const int y = random(kButtonMargin, LEVEL_GetScreenHeight() - kButtonMargin);
        if (IMinigameServices* minigame = IMinigameServices::Get())
            minigame->StartButton(x, y, length);
        setSlowMotion(kAttackSlowMotion);
        break;
    }
    case STATE_PLAYER_WINS:
        playPair(STATE_PLAYER_WINS);
        // True only for the win of phase 3, as `phase` has not been raised yet.
        if (phase + 1 >= kPhaseCount && m_owner != nullptr)
        {
            // Immortality is lifted first; otherwise the closing damage could be refused.
            if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->m_healthComponent))
                health->SetImmortal(false);
            CDamage damage;
            damage.m_amount = kEnemyDamage;
            damage.m_damageType = 0;
            damage.m_weaponId = -1;
            m_owner->ReceiveDamage(damage);
        }
        break;
    case STATE_PLAYER_HIT:
    case STATE_FATALITY:
        playPair(newState);
        break;
    default:
        break;
    }
}

void CMeleeCombatComponent::playPair(int fightState)
{
    // The tables have no column for STATE_NONE: state 1 maps to column 0 and state 4 to column 3.
    // The phase test matters too, since `phase` stands at 4 after a won last phase until the next
    // fight zeroes it.
    if (phase < 0 || phase >= kPhaseCount || fightState < STATE_ATTACK || fightState > STATE_FATALITY)
        return;
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->PlayAnimation(ENEMY_ANIMS[phase][fightState - 1], kClipBlend, false);
    if (PlayerAnimationComponent* body = playerAnimation())
        body->CommonAnimStart(PLAYER_ANIMS[phase][fightState - 1], false, 1.0f, kClipBlend);
}
