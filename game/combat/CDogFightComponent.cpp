/*
 * Runs a dog's fight with the player as a state machine driven by frame updates and an animation
 * event. Update picks the next state from clip ends, the leap conditions and the minigame results,
 * while OnEvent enters the knock-down when the leap clip reports its hit. Both go through
 * SetState, which does the exit work of the old state, stores the new one and does its entry work.
 * Parts looks up the components of both bodies afresh, so no pointer to the player is held between
 * frames. Init has to run before a leap can hit, because it registers for the dog's animation
 * events.
 */
#include "game/combat/CDogFightComponent.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentDogFight.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IStateAutomatAI.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/SceneSearch.h"
#include "engine/core/vitrelMath.h"

#include <cmath>
#include <cstring>

using vitrel::os::Printer;

bool CDogFightComponent::m_playFirstWinSound = true;

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Passed for the dog's clips and the player's alike, so both bodies get the same blend value when
// a state changes.
constexpr int kBlendMs = 50;
constexpr int kMusicFadeMs = 79;
constexpr const char* kActionMusic = "m_park_dogs_action";
constexpr const char* kIdleMusic = "m_park_dogs_idle";
constexpr const char* kBiteLoop = "sfx_dog_minigame_bite_start_loop";
constexpr const char* kSuccessSound = "sfx_dog_minigame_success";
constexpr const char* kFirstStinger = "m_park_dogs_brass_1";
constexpr const char* kSecondStinger = "m_park_dogs_brass_2";

void PlaySound(const char* name)
{
    // Without a sound service this does nothing, so callers need no check of their own.
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(name, vector3df(0.0f, 0.0f, 0.0f), 0, false);
}

void StopSound(const char* name, int fadeMs)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Stop(name, fadeMs);
}

bool IsSoundPlaying(const char* name)
{
    ISoundServices* sound = ISoundServices::Get();
    // A missing service counts as "not playing"; the PlaySound call that may follow is then a
    // no-op too.
    return sound != nullptr && sound->IsPlaying(name);
}

void PlayerAnim(PlayerAnimationComponent* animation, const char* name, bool loop)
{
    animation->CommonAnimStart(name, loop, 1.0f, kBlendMs);
}

} // namespace

CDogFightComponent::CDogFightComponent(CGameObject* owner) : IComponent(owner) {}

CDogFightComponent::~CDogFightComponent()
{
    // The record can also belong to the template, and deleting it then would leave the template
    // with a dangling pointer.
    if (ownsRecord)
        delete record;
}

void CDogFightComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, m_template, record, ownsRecord);
}

// Collected again on each call, so a player who appears or is replaced after Init is picked up
// without any registration. Fields stay null where a lookup or cast fails, and Complete decides
// whether the rest is enough for a fight.
CDogFightComponent::SParts CDogFightComponent::Parts() const
{
    SParts parts;
    CLevel* level = CLevel::GetLevel();
    parts.player = level != nullptr ? level->GetPlayer() : nullptr;
    if (parts.player != nullptr)
    {
        parts.playerComponent =
            dynamic_cast<PlayerComponent*>(parts.player->GetComponent(PlayerComponent::kType));
        parts.playerAnimation =
            dynamic_cast<PlayerAnimationComponent*>(parts.player->m_playerAnimationComponent);
        // The object's own slot comes first; the player component's animation pointer is the
        // fallback when that slot is empty or holds another type.
        if (parts.playerAnimation == nullptr && parts.playerComponent != nullptr)
            parts.playerAnimation = parts.playerComponent->animation;
        parts.camera = parts.playerComponent != nullptr ? parts.playerComponent->camera : nullptr;
    }
    // The player's camera is preferred, with the level's game camera standing in when there is
    // none.
    if (parts.camera == nullptr && level != nullptr)
        parts.camera = level->GetGameCamera();
    parts.dogAnimation = dynamic_cast<NPCAnimationComponent*>(m_owner->m_npcAnimationComponent);
    parts.dogMotion = dynamic_cast<CMotionComponent*>(m_owner->m_motionComponent);
    // The same component is asked for two interfaces. The soldier side is required by Complete,
    // the automat side is optional.
    parts.dogSoldier = dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent);
    parts.dogAutomat = dynamic_cast<IStateAutomatAI*>(m_owner->m_soldierAIComponent);
    return parts;
}

// The camera and the automat are left out on purpose of this test, so each use of them needs its
// own null check.
bool CDogFightComponent::Complete(const SParts& parts)
{
    return parts.player != nullptr && parts.playerComponent != nullptr && parts.playerAnimation != nullptr &&
           parts.dogAnimation != nullptr && parts.dogMotion != nullptr && parts.dogSoldier != nullptr;
}

void CDogFightComponent::Init()
{
    const SParts parts = Parts();
    // Without this registration no "LEAP_HIT" would reach OnEvent, and each leap would run to its
    // end as a miss.
    if (parts.dogAnimation != nullptr)
        parts.dogAnimation->GetEventListeners().AddComponent(this);
    // A missing dog part is an error, while a missing player is just a warning: the parts are
    // looked up again on each update, so the fight can still start later.
    if (parts.dogAnimation == nullptr || parts.dogMotion == nullptr || parts.dogSoldier == nullptr)
        Printer::logf(vitrel::ELL_ERROR,
                      "CDogFightComponent %d: the dog lacks its NPC animation, motion or soldier AI; it will "
                      "not fight",
                      m_owner->GetId());
    else if (!Complete(parts))
        Printer::logf(vitrel::ELL_WARNING, "CDogFightComponent %d: no player with a body to fight yet",
                      m_owner->GetId());
    m_playFirstWinSound = true;
}

void CDogFightComponent::ResetComponent()
{
    // Goes through the normal state change, so a reset in mid-fight also gives back input, camera
    // and weapons. EnterState still sees the old stinger flag here, because it is re-armed
    // afterwards.
    SetState(STATE_IDLE);
    m_playFirstWinSound = true;
}

void CDogFightComponent::OnEvent(int kind, const void* data)
{
    if (kind != kAnimationEvent || data == nullptr)
        return;
    // The data is the address of a name pointer, not the characters themselves, hence the extra
    // dereference.
    const char* name = *static_cast<const char* const*>(data);
    if (name != nullptr && std::strcmp(name, "LEAP_HIT") == 0)
        SetState(STATE_KNOCK_DOWN);
}

bool CDogFightComponent::MayStartLeap() const
{
    if (state != STATE_IDLE)
        return false;
    const SParts parts = Parts();
    if (parts.playerComponent == nullptr)
        return false;
    const int playerState = parts.playerComponent->state;
    if (playerState != PlayerComponent::PLAYER_STATE_NORMAL &&
        playerState != PlayerComponent::PLAYER_STATE_COMMON_ANIM)
        return false;
    // A full 3D offset, so a height difference counts towards the leap range as well.
    const vector3df offset = parts.player->GetPosition() - m_owner->GetPosition();
    const float distance = offset.getLength();
    if (distance < kLeapMinDistance || distance > kLeapMaxDistance)
        return false;
    // The range test above has already ruled out a zero distance, so this division is defined.
    const vector3df toPlayer = offset / distance;
    // The direction is negated for the player, who has to look back along it. With unit vectors
    // 0.75 allows each side to be about 41 degrees off.
    return toPlayer.dotProduct(m_owner->GetFront()) >= kLeapFacing &&
           -toPlayer.dotProduct(parts.player->GetFront()) >= kLeapFacing;
}

void CDogFightComponent::AdjustPositions()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr)
        return;
    const float playerYaw = player->GetRotation().Z;
    const float a = playerYaw * vitrel::core::DEGTORAD;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // Turns the local offset (8, 125) by the player's yaw. At yaw 0 the dog is placed at (+8,
    // +125) from the player, at yaw 90 at (-125, +8).
    m_owner->SetPosition(player->GetPosition() +
                         vector3df(8.0f * c - 125.0f * s, 8.0f * s + 125.0f * c, 0.0f));
    // The argument is a difference, not a target angle. With the player at 30 and the dog at 100
    // it is 110, which brings the dog to 210, opposite the player's 30.
    m_owner->RotateYaw(playerYaw - m_owner->GetRotation().Z + 180.0f);
}

void CDogFightComponent::SetWeaponsVisible(bool visible)
{
    // Looks up the soldier itself instead of taking SParts, so it can be called from outside a
    // state change. The dog's death overrides a request to show its weapons.
    if (ISoldierAI* soldier = dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent))
        soldier->SetWeaponVisisble(visible && !m_owner->IsDead());
    CLevel* level = CLevel::GetLevel();
    if (CWeaponManager* weapons = level != nullptr ? level->GetWeaponManager() : nullptr)
        weapons->SetWeaponVisible(visible);
}

void CDogFightComponent::ShowShadow(bool visible)
{
    if (vitrel::scene::ISceneNode* shadow =
            GetColladaNodeFromVisualScene("shadow-node", m_owner->GetSceneNode()))
        shadow->setVisible(visible);
}

void CDogFightComponent::StartSwipe()
{
    if (IMinigameServices* minigame = IMinigameServices::Get())
        minigame->Start("line", "up", kSwipeDuration, "", -1, "", -1, "");
}

// The single place where the state changes. A request made while a required part is missing is
// dropped, and the old state and its time stay as they were.
void CDogFightComponent::SetState(int newState)
{
    if (newState == state)
        return;
    const SParts parts = Parts();
    // A fight runs only between a complete dog and a player with a body.
    if (!Complete(parts))
        return;
    LeaveState(state, parts);
    // Stored before the entry work, so whatever EnterState calls, such as listeners of the
    // fight-end event, already reads the new state.
    state = newState;
    stateTime = 0;
    EnterState(newState, parts);
}

void CDogFightComponent::LeaveState(int old, const SParts& parts)
{
    switch (old)
    {
    case STATE_IDLE:
        if (parts.dogAutomat != nullptr)
            parts.dogAutomat->EnableAutomat(false);
        ShowShadow(false);
        parts.playerAnimation->SetCommonAnimMotionParam(7);
        break;
    case STATE_STRUGGLE:
        // Done on leaving rather than on entering a result state, so it covers both outcomes of
        // the struggle and a reset.
        if (IHudServices* hud = IHudServices::Get())
            hud->SetButtonVisible(kMeleeWidget, false);
        break;
    case STATE_PLAYER_WINS:
        // Counterpart of the ReleaseTarget call made on entering the leap.
        parts.dogMotion->LockTarget(parts.player);
        break;
    default:
        break;
    }
}

void CDogFightComponent::EnterState(int entered, const SParts& parts)
{
    switch (entered)
    {
    case STATE_IDLE:
        if (parts.dogAutomat != nullptr)
            parts.dogAutomat->EnableAutomat(true);
        ShowShadow(true);
        // A dead player keeps the input, camera and weapons of his death.
        if (!parts.player->IsDead())
        {
            // A missed leap comes through here too, so these calls must be harmless when the
            // knock-down has not taken the input away, and the fight-end event follows a miss as
            // well.
            parts.playerComponent->EnableMinigame(false);
            parts.playerComponent->EnablePlayerRotate(true);
            if (parts.camera != nullptr)
                parts.camera->SwitchToPlayerCamera();
            SetWeaponsVisible(true);
            if (GlobalEventManager::Singleton != nullptr)
                GlobalEventManager::Singleton->raiseSync(EvGeneric(kFightEndEvent));
        }
        // The flag flips at each knock-down. After the first one it is false and the action music
        // plays on into the next fight; after the second it is true again and the music fades out.
        if (m_playFirstWinSound)
            StopSound(kActionMusic, kMusicFadeMs);
        break;
    case STATE_LEAP:
        parts.dogAnimation->StateAnimStop(0);
        parts.dogAnimation->PlayAnimation("dog_mc_dogfight_attack", kBlendMs, false);
        parts.dogMotion->ReleaseTarget();
        if (parts.camera != nullptr)
            parts.camera->StartDogFightCamera(m_owner, parts.player);
        // The music may still be running from an earlier fight, and this check keeps it from being
        // started a second time.
        if (!IsSoundPlaying(kActionMusic))
            PlaySound(kActionMusic);
        StopSound(kIdleMusic, kMusicFadeMs);
        break;
    case STATE_KNOCK_DOWN:
        parts.playerComponent->EnableMinigame(true);
        StartSwipe();
        // Both are cleared here, before the struggle, because the swipe has just been started and
        // UpdateStruggle expects to find step 0.
        struggleStep = 0;
        tapDelay = 0;
        parts.playerComponent->EnablePlayerRotate(false);
        parts.playerAnimation->SetCommonAnimMotionParam(3);
        SetWeaponsVisible(false);
        AdjustPositions();
        // The dog gets no new clip in this state: it finishes its leap clip while the player's
        // fall plays.
        PlayerAnim(parts.playerAnimation, "mc_dogfight_attack", false);
        PlaySound(kBiteLoop);
        PlaySound(m_playFirstWinSound ? kFirstStinger : kSecondStinger);
        // Flipped after the stinger is chosen, so consecutive knock-downs alternate between the
        // two, whichever dog causes them.
        m_playFirstWinSound = !m_playFirstWinSound;
        break;
    case STATE_STRUGGLE:
        parts.dogMotion->StopMotion(false);
        parts.dogAnimation->StateAnimStop(0);
        parts.dogAnimation->PlayAnimation("dog_mc_dogfight_loop", kBlendMs, true);
        PlayerAnim(parts.playerAnimation, "mc_dogfight_loop", true);
        break;
    case STATE_DOG_WINS:
        parts.dogAnimation->PlayAnimation("dog_mc_dogfight_dogwin", kBlendMs, false);
        PlayerAnim(parts.playerAnimation, "mc_dogfight_mcloose", false);
        StopSound(kBiteLoop, 0);
        break;
    case STATE_PLAYER_WINS:
        parts.dogAnimation->PlayAnimation("dog_mc_dogfight_dogloose", kBlendMs, false);
        PlayerAnim(parts.playerAnimation, "mc_dogfight_mcwin", false);
        StopSound(kBiteLoop, 0);
        PlaySound(kSuccessSound);
        break;
    default:
        break;
    }
}

void CDogFightComponent::Update(int elapsedMs)
{
    if (m_owner->IsDead())
        return;
    const SParts parts = Parts();
    if (!Complete(parts))
        return;
    switch (state)
    {
    case STATE_IDLE:
        if (MayStartLeap())
            SetState(STATE_LEAP);
        break;
    case STATE_LEAP:
        // The leap ended without its hit event: the dog missed.
        if (parts.dogAnimation->IsCurrentAnimFinished())
        {
            SetState(STATE_IDLE);
            return;
        }
        break;
    case STATE_KNOCK_DOWN:
        // Waits for the dog's leap clip and the player's fall, so neither is cut off by the loops
        // that start next.
        if (parts.dogAnimation->IsCurrentAnimFinished() && parts.playerAnimation->CommonAnimFinished())
            SetState(STATE_STRUGGLE);
        break;
    case STATE_STRUGGLE:
        UpdateStruggle(elapsedMs, parts);
        break;
    case STATE_DOG_WINS:
    case STATE_PLAYER_WINS:
        if (parts.dogAnimation->IsCurrentAnimFinished() && parts.playerAnimation->CommonAnimFinished())
            SetState(STATE_IDLE);
        break;
    default:
        break;
    }
    // Runs after the state's step, so a state entered above already counts this frame's time.
    stateTime += elapsedMs;
}

// Steps run 0 (waiting for the swipe), 2 (delay before the tap button) and 3 (button shown). The
// tests are separate ifs, not a switch, so one call can pass through several steps. Without a
// minigame service the swipe is not seen to succeed and the bites go on.
void CDogFightComponent::UpdateStruggle(int elapsedMs, const SParts& parts)
{
    IMinigameServices* minigame = IMinigameServices::Get();
    if (struggleStep == 0 && minigame != nullptr && minigame->Success())
    {
        tapDelay = kTapDelay;
        struggleStep = 2;
    }
    if (struggleStep == 2)
    {
        // Also counts the frame of the swipe's success. With 100 ms frames 400 falls to 300, 200,
        // 100, 0 and -100, so the button appears on the fifth frame.
        if (tapDelay >= 0)
            tapDelay -= elapsedMs;
        if (tapDelay < 0)
        {
            // The margin of 100 on each side keeps the button's position away from the screen
            // edges.
            const int x = random(100, LEVEL_GetScreenWidth() - 100);
            const int y = random(100, LEVEL_GetScreenHeight() - 100);
            if (minigame != nullptr)
                minigame->StartButton(x, y, kTapDuration);
            struggleStep = 3;
        }
    }
    if (struggleStep == 3 && minigame != nullptr && !minigame->IsStarted())
    {
        if (minigame->Success())
            SetState(STATE_PLAYER_WINS);
        else
        {
            // A missed tap sends the player back to the swipe, while the bite timer keeps running.
            struggleStep = 0;
            StartSwipe();
        }
    }
    // The dog bites every half second throughout the struggle.
    if (stateTime > kBiteInterval)
    {
        // Health is tested before this bite lands, and the bite is still dealt afterwards. If
        // bites take their full 2, a player with 6 health drops to 4, then 2, and the third bite
        // gives the dog the win. A tap won earlier in this call has zeroed stateTime, so no bite
        // can overturn it.
        if (parts.player->GetHealth() <= kLosingHealth)
            SetState(STATE_DOG_WINS);
        CDamage bite;
        bite.m_amount = kBiteDamage;
        parts.player->ReceiveDamage(bite);
        // During the struggle stateTime therefore measures the time since the last bite, not since
        // the state began.
        stateTime = 0;
    }
}
