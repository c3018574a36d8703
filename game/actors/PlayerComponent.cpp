/*
 * Runs the player as a state machine fed by component events and direct calls. SetState is the
 * hub: it stores the new state, lets LeaveState undo what the old one did to controls, HUD, camera
 * and animation, then lets EnterState set up the new one. OnEvent brings in motion deltas,
 * animation names and hits, and the names are passed on through a table of handlers. The flags
 * ending in WasVisible tell the end of a sprint or a dive which buttons to put back. Load has to
 * come before Init, which takes gravity from the loaded record.
 */
#include "game/actors/PlayerComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerBaseComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/level/CWayPointObject.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CComponentPlayerComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IMinigameServices.h"
#include "game/objects/IWeaponServices.h"

#include <cfloat>
#include <cstring>

using vitrel::core::vector3d;

namespace
{

/// Global event: an object is about to be deleted by a zone unload.
constexpr unsigned int kEventObjectDeleted = 36;
/// Component events the player receives.
constexpr int kEventMotion = 2;
constexpr int kEventAnimation = 5;
constexpr int kEventHurt = 7;
constexpr int kEventDeath = 10;
/// Component ids looked up on the owner.
constexpr int kBaseComponentType = 29;
/// The sprint's view shake, stopped by a duration below 1.
const vector3d<float> kSprintShakeSpeed(0.0015f, 0.0015f, 0.0015f);
const vector3d<float> kSprintShakeAmplitude(0.7f, 0.7f, 0.7f);
/// The level where entering the minigame from the dive stops the state layers at once.
const char kDiveMinigameLevel[] = "nc_mission_01.lvc";

CLevel* level()
{
    return CLevel::GetLevel();
}

bool isMainMenuLevel()
{
    CLevel* current = level();
    return current && current->IsMainMenu();
}

/// The HUD services while the HUD exists, else null.
IHudServices* hudIfShown()
{
    IHudServices* hud = IHudServices::Get();
    return hud && hud->HasHud() ? hud : nullptr;
}

IHealthListeners* healthOf(CGameObject* owner)
{
    return owner ? dynamic_cast<IHealthListeners*>(owner->m_healthComponent) : nullptr;
}

// The empty record is static, so the reference outlives the call and ReceiveDamage needs no null
// case.
const CDamage& damageOf(const void* data)
{
    // The death notice may come without a damage record.
    static const CDamage none;
    return data ? *static_cast<const CDamage*>(data) : none;
}

} // namespace

PlayerComponent::PlayerComponent(CGameObject* owner) : IComponent(owner), CPlayerControl(owner)
{
    mpPlayerIndex = 0;
    controlEnabled = true;
    followWaypoint = new CWayPointObject(nullptr);
    // The receiver is a member of this object, so the destructor has to detach it before the
    // object goes.
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->attach(kEventObjectDeleted, &m_deletedObjectReceiver);
    JoinOwnerComponents();
    ResetComponent();
}

PlayerComponent::~PlayerComponent()
{
    EnablePlayerControl(false);
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(kEventObjectDeleted, &m_deletedObjectReceiver);
    delete followWaypoint;
    followWaypoint = nullptr;
    m_enabled = false;
    targetedBy.clear();
    delete m_ownedTemplate;
}

// Puts this component on the owner's hurt, death and general listener lists. It runs in the
// constructor and again in Init, since base and animation may not be on the owner at first; a
// missing one gives null, so their users test them.
void PlayerComponent::JoinOwnerComponents()
{
    if (!m_owner)
        return;
    if (IHealthListeners* health = healthOf(m_owner))
    {
        health->GetHurtListeners().AddComponent(this);
        health->GetDeathListeners().AddComponent(this);
    }
    m_owner->GetListeners().AddComponent(this);
    baseComponent = dynamic_cast<CPlayerBaseComponent*>(m_owner->GetComponent(kBaseComponentType));
    animation =
        dynamic_cast<PlayerAnimationComponent*>(m_owner->GetComponent(PlayerAnimationComponent::kType));
}

// `data` is untyped and its type follows from `kind`: a vector for motion, the address of a string
// pointer for animation, a CDamage for hurt and death. A sender that breaks this is not noticed.
// Null is skipped for the first two; the damage cases get an empty record instead.
void PlayerComponent::OnEvent(int kind, const void* data)
{
    switch (kind)
    {
    case kEventMotion:
        if (data)
            animMotionDelta = *static_cast<const vector3d<float>*>(data);
        break;
    case kEventAnimation:
        if (data)
            OnAnimationEvent(*static_cast<const char* const*>(data));
        break;
    case kEventHurt:
        ReceiveDamage(damageOf(data));
        SendHelpCall();
        break;
    case kEventDeath:
        ReceiveDamage(damageOf(data));
        break;
    default:
        break;
    }
}

// Names are compared whole and with case. The two sound names are handled first, outside the
// table, since they go to baseComponent; they match no table row, so the search below then finds
// nothing.
void PlayerComponent::OnAnimationEvent(const char* name)
{
    if (!name)
        return;
    if (baseComponent && std::strcmp(name, "MC_SND_STEP") == 0)
        baseComponent->PlayFootstepSound();
    if (baseComponent && std::strcmp(name, "MC_BODY_ROLL") == 0)
        baseComponent->PlayBodyRollSound();
    // The names the body animation sends; the dive, special-jump, head-butt, footstep and roll
    // events are recognised and belong to the moves that handle them, so they change nothing here.
    struct Entry
    {
        const char* name;
        void (PlayerComponent::*handler)();
    };
    static const Entry kEvents[] = {
        {"WEAPON_SWAP", &PlayerComponent::OnWeaponSwapEvent},
        {"SHOTGUN_FIRE_END", &PlayerComponent::OnShotgunFireEndEvent},
        {"RELOAD_END", &PlayerComponent::OnReloadEndEvent},
        {"JUMP_SLOW_START", &PlayerComponent::OnJumpSlowStartEvent},
        {"JUMP_ROLL_START", &PlayerComponent::OnJumpRollStartEvent},
        {"JUMP_ROLL_STAND_UP", &PlayerComponent::OnJumpRollStandUpEvent},
        {"SPECIAL_JUMP_HIT_GROUND", &PlayerComponent::OnSpecialJumpHitGroundEvent},
        {"SPECIAL_JUMP_START_CAMERA_ROTATE", &PlayerComponent::OnSpecialJumpStartCameraRotateEvent},
        {"HEAD_BUTT_HIT", &PlayerComponent::OnHeadButtHitEvent},
    };
    for (const Entry& entry : kEvents)
        if (std::strcmp(entry.name, name) == 0)
        {
            (this->*entry.handler)();
            return;
        }
}

void PlayerComponent::DeletedObjectReceiver::onEvent(const IEvent* event, const EventManager*)
{
    // The id is tested before the casts, which are unchecked and rely on this event carrying the
    // object as its parameter.
    if (!event || event->m_id != kEventObjectDeleted)
        return;
    CGameObject* gone = static_cast<CGameObject*>(static_cast<const EvGenericParam*>(event)->m_param);
    // The object is about to be deleted, so its raw pointer has to leave targetedBy and the melee
    // and interact targets now.
    m_player->targetedBy.erase(gone);
    m_player->ForgetMeleeAndInteractTargets(gone);
}

void PlayerComponent::Load(CMemoryStream* stream)
{
    delete m_ownedTemplate;
    m_ownedTemplate = nullptr;
    if (stream)
    {
        CComponentPlayerComponent* record = new CComponentPlayerComponent();
        if (record->Load(stream))
            m_ownedTemplate = record;
        else
        {
            delete record;
            vitrel::os::Printer::log("PlayerComponent: its own record is cut off; the template's is used",
                                     vitrel::ELL_ERROR);
        }
    }
    // The cast is unchecked, so m_template must be of this type or null; Init copes with null by
    // setting gravity to 0.
    playerTemplate = m_ownedTemplate ? m_ownedTemplate : static_cast<CComponentPlayerComponent*>(m_template);
}

void PlayerComponent::Init()
{
    // The object's other components exist by now, whatever their order in the template.
    JoinOwnerComponents();
    if (m_owner)
    {
        const bool base = m_owner->GetComponent(kBaseComponentType) != nullptr;
        // A missing part is only logged and Init goes on. `animation` is tested after its cast, so
        // a component of the wrong type counts as missing too.
        if (!m_owner->m_healthComponent || !base || !animation || !m_owner->m_targetableComponent)
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "PlayerComponent: the player lacks its%s%s%s%s component; what needs "
                                      "it is skipped",
                                      m_owner->m_healthComponent ? "" : " health", base ? "" : " base",
                                      animation ? "" : " animation",
                                      m_owner->m_targetableComponent ? "" : " targetable");
    }

    sprintButtonWasVisible = false;
    CGameCamera::ZFAR = 50000.0f;
    if (camera)
        camera->SetDrawDistance();

    CLevel* current = level();
    // The spawn is left out in just one case: a checkpoint save exists and this is neither
    // multiplayer nor the main menu.
    if (!LEVEL_ExistsCheckPointSave() || MpManager::InMultiplayerGame() || (current && current->IsMainMenu()))
        SpawnPlayer();

    vitrel::scene::ISceneNode* node = m_owner ? m_owner->GetSceneNode() : nullptr;
    shadowNode = node ? node->getSceneNodeFromUID("shadow-node") : nullptr;

    // A template value of 98 gives 0.0098. The acceleration is this amount along -Z, so
    // gravityAmplitude and gravityAcceleration must change together; without a template both are
    // 0.
    gravityAmplitude = playerTemplate ? 0.0001f * playerTemplate->m_value : 0.0f;
    gravityDirection = vector3d<float>(0.0f, 0.0f, -1.0f);
    gravityAcceleration = vector3d<float>(0.0f, 0.0f, -gravityAmplitude);

    if (animation)
    {
        animation->GetMotionListeners().AddComponent(this);
        animation->GetEventListeners().AddComponent(this);
        // Passes the addresses of single elements, so the arrays need at least 6, 4 and 5 entries.
        animation->SetMoveIntensities(&moveIntensities[0], &moveIntensities[1], &moveIntensities[2],
                                      &moveIntensities[3], &moveIntensities[4], &moveIntensities[5]);
        animation->SetRollIntensities(&rollIntensities[0], &rollIntensities[1], &rollIntensities[2],
                                      &rollIntensities[3]);
        animation->SetFreeLookJumpIntensities(&freeLookIntensities[0], &freeLookIntensities[1],
                                              &freeLookIntensities[2], &freeLookIntensities[3],
                                              &freeLookIntensities[4]);
        animation->SetupCustomEvents();
    }

    if (m_owner)
        m_owner->SetTeam(0);
    Enable(true);
    fireButtonWasVisible = true;
    // Forced because `sprinting` is already false after a reset and the call would return at once.
    // fireButtonWasVisible is set before it, since the off branch shows the fire button by that
    // flag.
    SetSprinting(false, true);
    fireHoldTime = 0;
    sniperSwayActive = false;
    crouchButtonWasVisible = true;
}

void PlayerComponent::ReInit()
{
    SetSprinting(false, false);
    sniperSwayActive = false;
}

void PlayerComponent::ResetComponent()
{
    // Goes through LeaveState for the old state, so a reset out of a minigame or a dive first puts
    // back its controls; the lines below then overwrite what they need.
    SetState(PLAYER_STATE_AIRBORNE);
    sprinting = diveRolling = minigameBlocked = false;
    maxSlopeAngle = 45.0f;
    // The cosine of the 45 degrees above; the two must change together.
    maxSlopeCos = 0.70710678f;
    ResetControls();

    if (!isMainMenuLevel())
        if (IHudServices* hud = hudIfShown())
        {
            if (CLevel* current = level())
            {
                current->ShowInteractButton(false, 0);
                current->ShowInteractButton(false, 1);
            }
            hud->SetButtonVisible(HUD_SKIP_CINEMATIC, false);
            hud->SetButtonVisible(HUD_MELEE, false);
            hud->SetButtonVisible(HUD_MINIGAME_AREA, false);
            if (IMinigameServices* minigame = IMinigameServices::Get())
                minigame->Reset();
        }

    interactiveTarget = meleeTarget = headButtVictim = nullptr;
    spawnProtectionTimer = aimTimer = 0;
    reloadAnimRequested = reloadAnimRunning = false;
    groundNormal = vector3d<float>(0.0f, 0.0f, 1.0f);

    if (camera)
    {
        camera->ActivateFromCurrentCamera();
        camera->SwitchToPlayerCamera();
    }

    controlVelocity = airVelocity = vector3d<float>();
    // The lowest float, below any height in a level; leaving a cinematic or a special jump sets it
    // as well.
    fallStartHeight = -FLT_MAX;
    mpDeathTime = 0;
    sprinting = wasMoving = wasSprinting = autoRun = autoSprint = watchingCinematic = false;
    aimYawOffset = aimPitch = 0.0f;

    // The set, its last count and the radar are emptied together so that they agree.
    targetedBy.clear();
    lastTargetedByCount = 0;
    if (IHudServices* hud = hudIfShown())
        hud->HudClearRadarTargets();
    if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
        bulletTime->Reset();
    sniperSwayActive = false;
    crouchButtonWasVisible = true;
}

// The main menu changes nothing but m_enabled. Elsewhere the weapon follows `on`, while player
// control follows it only if controlEnabled is set, so control switched off by that flag stays off
// when the component is enabled again.
void PlayerComponent::Enable(bool on)
{
    if (!isMainMenuLevel())
    {
        if (IWeaponServices* weapons = IWeaponServices::Get())
            weapons->SetWeaponVisible(on);
        if (controlEnabled)
            EnablePlayerControl(on);
    }
    m_enabled = on;
}

void PlayerComponent::SetState(int s)
{
    // Refused before any field changes, so the old state simply goes on. specialJumpIndex has to
    // be set before the call.
    if (s == PLAYER_STATE_SPECIAL_JUMP && !IsSpecialJumpIndexValid(specialJumpIndex))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "player: special jump %d does not exist, not started",
                                  specialJumpIndex);
        return;
    }
    const int old = state;
    // Both fields change before the leave and enter steps, so code called from them sees the new
    // state: ForceReleaseButtons on entering the minigame reaches SetSprinting with
    // PLAYER_STATE_MINIGAME set. Asking for the current state runs its leave and enter steps
    // again.
    previousState = old;
    state = s;
    LeaveState(old);
    EnterState(s);
}

void PlayerComponent::LeaveState(int oldState)
{
    IHudServices* hud = IHudServices::Get();
    switch (oldState)
    {
    case PLAYER_STATE_NORMAL:
        reloadAnimRunning = false;
        break;
    case PLAYER_STATE_HEAD_BUTT:
        headButtVictim = nullptr;
        EnablePlayerRotate(true);
        // The same clip names that CPlayerBaseComponent binds for its overlays; both lists must
        // match.
        if (hud)
            for (const char* clip : {"hurtanim1", "hurtanim2", "hurtanim3"})
                hud->HudSetClipVisible(clip, false);
        break;
    case PLAYER_STATE_FENCE_JUMP:
        EnablePlayerRotate(true);
        break;
    case PLAYER_STATE_MINIGAME:
        minigameBlocked = false;
        if (CLevel* current = level())
            current->ShowAllControls(true);
        if (hud)
            hud->HudShowCrosshair(true);
        if (IMinigameServices* minigame = IMinigameServices::Get(); minigame && minigame->IsStarted())
            minigame->Reset();
        if (hud)
            hud->SetButtonVisible(HUD_MINIGAME_AREA, false);
        break;
    case PLAYER_STATE_DIVE:
        diveRolling = false;
        if (camera)
            camera->SetFovInterpolation(CGameCamera::FOV, 170.0f);
        if (hud)
        {
            // Crouch is set to its remembered value either way, while sprint is shown if it was up
            // and otherwise left alone.
            hud->SetButtonVisible(HUD_CROUCH, crouchButtonWasVisible);
            if (sprintButtonWasVisible)
                hud->SetButtonVisible(HUD_SPRINT, true);
            hud->HudUpdateSniperAndJumpButtonsMP();
        }
        break;
    case PLAYER_STATE_CINEMATIC:
        fallStartHeight = -FLT_MAX;
        break;
    case PLAYER_STATE_SPECIAL_JUMP:
        if (animation)
            animation->StateAnimStop(400);
        fallStartHeight = -FLT_MAX;
        break;
    default:
        break;
    }
}

// Reads commonAnimName, commonAnimMoves, obstacleJumpOffset and obstacleJumpFromSprint, so a
// caller must set them before SetState.
void PlayerComponent::EnterState(int newState)
{
    IHudServices* hud = IHudServices::Get();
    switch (newState)
    {
    case PLAYER_STATE_HEAD_BUTT:
        StartHeadButt();
        break;
    case PLAYER_STATE_FENCE_JUMP:
        if (m_owner)
            RotateTo(m_owner->GetPosition() + obstacleJumpOffset, 300);
        EnablePlayerRotate(false);
        if (animation)
        {
            animation->SetCommonAnimMotionParam(3);
            animation->CommonAnimStart(obstacleJumpFromSprint ? "mc_jump_over_fence_sprint"
                                                              : "mc_jump_over_fence_standing",
                                       false, 1.0f, 100);
        }
        break;
    case PLAYER_STATE_MINIGAME:
        if (CLevel* current = level())
            current->ShowAllControls(false);
        if (hud)
            hud->HudShowCrosshair(false);
        ForceReleaseButtons();
        if (animation)
        {
            animation->StateAnimStop(0);
            animation->StateAnimStart(0, 1.0f, 0);
        }
        // Shown after ShowAllControls(false) has hidden the controls, so that it stays up.
        if (hud)
            hud->SetButtonVisible(HUD_MINIGAME_AREA, true);
        break;
    case PLAYER_STATE_CINEMATIC:
        ResetControls();
        ForceReleaseButtons();
        // Drops the speed from before the cinematic, so that it is not carried through it.
        airVelocity = controlVelocity = vector3d<float>();
        break;
    case PLAYER_STATE_COMMON_ANIM:
        ForceReleaseButtons();
        if (IWeaponServices* weapons = IWeaponServices::Get())
            weapons->StopShooting(false);
        if (animation)
        {
            animation->SetCommonAnimMotionParam(commonAnimMoves ? 7 : 3);
            animation->CommonAnimStart(commonAnimName, false, 1.0f, 300);
        }
        break;
    case PLAYER_STATE_DIVE:
        EnterDive();
        break;
    case PLAYER_STATE_SPECIAL_JUMP:
        EnterSpecialJump();
        break;
    case PLAYER_STATE_DEATH:
        StartDeath();
        break;
    default:
        // 0, 5 and 8 have no enter action; those of the head-butt, the dive and the special jump
        // belong to those moves.
        break;
    }
}

// Switching on enters the state from any other. Switching off goes to normal from any state but
// the dive, which runs on.
void PlayerComponent::EnableMinigame(bool on)
{
    if (on)
    {
        CLevel* current = level();
        // Tested before SetState, after which `state` no longer says dive.
        if (state == PLAYER_STATE_DIVE && current && current->GetFileName() == kDiveMinigameLevel &&
            animation)
            animation->StateAnimStop(0);
        SetState(PLAYER_STATE_MINIGAME);
    }
    else if (state != PLAYER_STATE_DIVE)
    {
        SetState(PLAYER_STATE_NORMAL);
    }
}

void PlayerComponent::ForceAnimWalk(bool on)
{
    SetState(on ? PLAYER_STATE_FORCED_WALK : PLAYER_STATE_NORMAL);
}

// Unlike ForceAnimWalk this leaves the state as it is; it sets a flag and hides the weapon.
void PlayerComponent::ForceWalk(bool on)
{
    forcedWalk = on;
    SetWeaponVisible(!on);
}

void PlayerComponent::SetCommonAnim(const char* name, bool moves)
{
    // strncpy writes no end mark when the name fills the space, hence the next line; a longer name
    // is cut and null becomes empty. sizeof needs commonAnimName to be an array. Nothing plays
    // until PLAYER_STATE_COMMON_ANIM is entered.
    std::strncpy(commonAnimName, name ? name : "", sizeof commonAnimName - 1);
    commonAnimName[sizeof commonAnimName - 1] = '\0';
    commonAnimMoves = moves;
}

void PlayerComponent::SetSprinting(bool on, bool force)
{
    // `force` runs the HUD and camera work even when the flag already has the value.
    if (on == sprinting && !force)
        return;
    IHudServices* hud = IHudServices::Get();
    if (on)
    {
        sprinting = true;
        fireHeld = false;
        // Read before the button is hidden below; afterwards it would say hidden, and the end of
        // the sprint would not bring the button back.
        fireButtonWasVisible = hud && hud->HudIsButtonVisible(HUD_FIRE);
        if (hud)
            hud->SetButtonVisible(HUD_FIRE, false);
    }
    else
    {
        sprinting = false;
        if (camera)
            camera->SetFovInterpolation(CGameCamera::FOV, 300.0f);
        CCameraShaker::GetInstance()->StartShaking(0, kSprintShakeSpeed, kSprintShakeAmplitude,
                                                   vector3d<float>(), vector3d<float>());
        if (hud)
        {
            if (state == PLAYER_STATE_MINIGAME)
            {
                // The minigame hid every control: the fire button comes back with the others.
                hud->SetButtonVisible(HUD_FIRE, false);
                hud->HudAddHiddenByHideAll(HUD_FIRE);
            }
            else
            {
                hud->SetButtonVisible(HUD_FIRE, fireButtonWasVisible);
            }
        }
    }
    IWeaponServices* weapons = IWeaponServices::Get();
    // The sniper control is off while sprinting and comes back when the sprint ends; other weapons
    // skip this.
    if (hud && weapons && weapons->HasCurrentWeapon() && weapons->CurrentWeaponIsSniper())
        hud->HudEnableSniperMode(!on);
}

void PlayerComponent::SetAutoSprint(bool on)
{
    if (autoSprint && !on)
        sprinting = false;
    autoSprint = on;
}

// Clears the fields here as well as the HUD's sprint button and joystick, so that a control still
// held when a state takes over does not go on acting.
void PlayerComponent::ForceReleaseButtons()
{
    fireHeld = false;
    SetSprinting(false, false);
    if (IHudServices* hud = IHudServices::Get())
    {
        hud->HudReleaseSprintButton();
        hud->HudResetMoveJoystick();
    }
    moveX = moveY = 0.0f;
}

// The HUD holds the crouch state; without one the player counts as standing.
bool PlayerComponent::IsCrouching() const
{
    IHudServices* hud = IHudServices::Get();
    return hud && hud->HudIsCrouching();
}

bool PlayerComponent::IsMoving() const
{
    // Compared with exactly 0, so even a tiny leftover speed counts as moving.
    return controlVelocity.X != 0.0f || controlVelocity.Y != 0.0f || controlVelocity.Z != 0.0f;
}

void PlayerComponent::UpdateTimers(int dt)
{
    // A timer may end below 0, as in 10 - 16 = -6, and then rests there, so its users have to test
    // for > 0 and not for == 0.
    if (spawnProtectionTimer > 0)
        spawnProtectionTimer -= dt;
    if (aimTimer > 0)
        aimTimer -= dt;
}
