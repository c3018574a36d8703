/*
 * Answers hits and lost health with HUD clips and a blood loop, heals the player after a pause and
 * plays the sounds of the ground. UpdateBase is the frame path; healing runs first, so the blood
 * screen is worked out from the healed value. ReceiveDamage is the other way in: it rearms the
 * healing delay and may raise hurtLevel. That level ties both paths together: a new overlay raises
 * it, an overlay running out lowers it, and the blood loop follows it. Load has to come before
 * Init, which takes the delay from the loaded record.
 */
#include "game/actors/PlayerBaseComponent.h"

#include "engine/core/triangle3d.h"
#include "engine/os/Printer.h"
#include "game/actors/PlayerSounds.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentPlayerBaseComponent.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHealthServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoundServices.h"

#include <cmath>

using vitrel::core::vector3d;

namespace
{

constexpr float kRadToDeg = 57.2957795f;
/// How far below the owner the footstep and the roll look for the ground.
constexpr float kFootstepDepth = 50.0f;
constexpr float kRollDepth = 40.0f;
/// The blood loop's fades, ms.
constexpr int kBloodLoopFade = 1000;
/// The camera state of the dog fight, which keeps the blood screen while the HUD is hidden.
constexpr int kCameraStateDogFight = 5;
/// Below this share of the maximum health the blood screen shows.
constexpr float kBloodScreenThreshold = 0.7f;
// 255 / 0.7, so the alpha grows from 0 at the threshold to about 255 at no health.
constexpr float kBloodScreenScale = 364.2857f;

IHudServices* hud()
{
    IHudServices* services = IHudServices::Get();
    return services && services->HasHud() ? services : nullptr;
}

bool hudHiddenByHideAll()
{
    IHudServices* services = hud();
    return services && services->HudIsHiddenByHideAll();
}

// floor rounds toward minus infinity, so negative angles come out positive as well: -90 gives -90
// + 360 = 270.
float wrap360(float a)
{
    return a - 360.0f * std::floor(a / 360.0f);
}

const SMaterialSoundEvents* footstepRow(int surface)
{
    for (const SMaterialSoundEvents& row : MATERIAL_FOOTSTEP_EVENTS)
        if (row.surface == surface)
            return &row;
    return nullptr;
}

const vector3d<float> kOrigin(0.0f, 0.0f, 0.0f);

} // namespace

// Entry i stands for i times 22.5 degrees with the fraction cut, as in 3 for 67.5 and "67deg". The
// order and the 16 entries must match HurtDirectionIndex, whose result is used here unchecked.
const char* const CPlayerBaseComponent::hurt_direction[16] = {
    "0deg",   "22deg",  "45deg",  "67deg",  "90deg",  "112deg", "135deg", "157deg",
    "180deg", "202deg", "225deg", "247deg", "270deg", "292deg", "315deg", "337deg"};

void CPlayerBaseComponent::Clip::SetVisible(bool visible) const
{
    if (IHudServices* services = m_name ? hud() : nullptr)
        services->HudSetClipVisible(m_name, visible);
}

void CPlayerBaseComponent::Clip::GotoFrame(int frame, bool play) const
{
    if (IHudServices* services = m_name ? hud() : nullptr)
        services->HudGotoClipFrame(m_name, frame, play);
}

void CPlayerBaseComponent::Clip::GotoFrame(const char* label, bool play) const
{
    if (IHudServices* services = m_name ? hud() : nullptr)
        services->HudGotoClipLabel(m_name, label, play);
}

bool CPlayerBaseComponent::Clip::IsPlaying() const
{
    IHudServices* services = m_name ? hud() : nullptr;
    return services && services->HudIsClipPlaying(m_name);
}

void CPlayerBaseComponent::Clip::SetAlpha(float alpha) const
{
    if (IHudServices* services = m_name ? hud() : nullptr)
        services->HudSetClipAlpha(m_name, alpha);
}

CPlayerBaseComponent::CPlayerBaseComponent(CGameObject* owner) : IComponent(owner)
{
    // The clips have no names yet, so the marker call in the reset does nothing here.
    ResetComponent();
}

CPlayerBaseComponent::~CPlayerBaseComponent()
{
    // The clips are names only; releasing them is forgetting them.
    delete m_ownedTemplate;
}

void CPlayerBaseComponent::Load(CMemoryStream* stream)
{
    delete m_ownedTemplate;
    m_ownedTemplate = nullptr;
    if (stream)
    {
        auto* record = new CComponentPlayerBaseComponent();
        if (record->Load(stream))
            m_ownedTemplate = record;
        else
        {
            delete record;
            vitrel::os::Printer::log(
                "CPlayerBaseComponent: its own record is cut off; the template's is used", vitrel::ELL_ERROR);
        }
    }
    // A template of another type casts to null, and RegenRate and RegenDelay then give 0.
    baseTemplate =
        m_ownedTemplate ? m_ownedTemplate : dynamic_cast<CComponentPlayerBaseComponent*>(m_template);
    static const char* const kOverlayNames[3] = {"hurtanim1", "hurtanim2", "hurtanim3"};
    for (int i = 0; i < 3; ++i)
    {
        hurtOverlays[i].clip.Bind(kOverlayNames[i]);
        hurtOverlays[i].timer = 0;
    }
    bloodScreen.Bind("bloodscreen");
    hurtDirectionClip.Bind("hurt_direction");
}

void CPlayerBaseComponent::Init()
{
    Enable(false);
    regenDelayLeft = RegenDelay();
}

void CPlayerBaseComponent::ResetComponent()
{
    bloodScreenAlpha = -1;
    hurtDirectionClip.SetVisible(true);
    ResetFootsteps();
}

float CPlayerBaseComponent::RegenRate() const
{
    return baseTemplate ? baseTemplate->m_healthPerSecond : 0.0f;
}

int CPlayerBaseComponent::RegenDelay() const
{
    return baseTemplate ? static_cast<int>(baseTemplate->m_delay) : 0;
}

void CPlayerBaseComponent::UpdateBase(int elapsedMs)
{
    // 1.
    RegenerateHealth(elapsedMs);
    UpdateHurtEffects();

    // 2.
    if (!hurtDirectionClip.IsPlaying())
        hurtDirectionClip.SetVisible(false);

    ISoundServices* sound = ISoundServices::Get();

    // 3. Scripted footsteps: one step per frame at most; a surface without a row stays silent.
    if (footstepTimeLeft > 0)
    {
        footstepClock += elapsedMs;
        footstepTimeLeft -= elapsedMs;
        // The clock has to pass the interval, not just reach it: from 0, with 16 ms frames and an
        // interval of 400, the step comes at 416, and the 16 ms over are dropped.
        if (footstepClock > footstepInterval)
            if (const SMaterialSoundEvents* row = footstepRow(footstepMaterial))
            {
                if (sound)
                    sound->PlayEvent(row->first, kOrigin, 0);
                footstepClock = 0;
            }
    }

    // 4. The blood loop runs while the hurt level is 2 or 3.
    if (!sound)
        return;
    // UpdateHurtEffects has already run, so an overlay that ended in this frame counts.
    if (hurtLevel == 2 || hurtLevel == 3)
    {
        if (!sound->IsPlaying(kBloodLoopSound))
            sound->Play(kBloodLoopSound, kOrigin, kBloodLoopFade, false);
    }
    else if (sound->IsPlaying(kBloodLoopSound))
        sound->Stop(kBloodLoopSound, kBloodLoopFade);
}

// Heals in single player while the owner lives. The delay stands still for a dead owner, but it
// does run down at full health, because it is counted before the health is looked at.
void CPlayerBaseComponent::RegenerateHealth(int elapsedMs)
{
    IHealthServices* services = IHealthServices::Get();
    if (!m_owner || (services && services->IsMultiplayer()) || m_owner->IsDead())
        return;
    // Once the wait is over it stays over; the counter does not run on below zero.
    if (regenDelayLeft >= 0)
        regenDelayLeft -= elapsedMs;
    const float maximum = m_owner->GetMaxHealth();
    const float health = m_owner->GetHealth();
    // A delay of 0 still counts as waiting. With 100 left and 40 ms frames the counter goes 60,
    // 20, -20, and healing begins on the third frame.
    if (health >= maximum || regenDelayLeft >= 0)
        return;
    // The rate is per second and the step in ms: a rate of 10 over 16 ms gives 0.16, cut to 0.144
    // at difficulty 2 and 0.08 at 3.
    float gain = static_cast<float>(elapsedMs) * RegenRate() * 0.001f;
    const int difficulty = services ? services->GetDifficulty() : 0;
    if (difficulty == 2)
        gain *= 0.9f;
    else if (difficulty == 3)
        gain *= 0.5f;
    const float regained = health + gain;
    m_owner->SetHealth(regained > maximum ? maximum : regained);
}

void CPlayerBaseComponent::UpdateHurtEffects()
{
    // 1. The overlays run out (also at exactly zero, so that the hurt level always falls).
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    // Overlays run on bullet time rather than on the frame time given to UpdateBase; without that
    // service they stay up until the interface is hidden.
    const int dt = bulletTime ? bulletTime->GetTimeDelta() : 0;
    const bool hidden = hudHiddenByHideAll() || CLevel::s_bHideInterface;
    for (HurtOverlay& overlay : hurtOverlays)
    {
        if (overlay.timer == 0)
            continue;
        overlay.timer -= dt;
        if (overlay.timer <= 0 || hidden)
        {
            // Set back to exactly 0 because 0 marks an overlay as off: 10 left and a step of 16
            // would leave -6, which would count as running and lower the level again on the next
            // frame.
            overlay.timer = 0;
            hurtLevel = hurtLevel - 1 < 0 ? 0 : (hurtLevel - 1 > 3 ? 3 : hurtLevel - 1);
            overlay.clip.SetVisible(false);
        }
    }

    // 2.
    if (!hud())
        return;

    // 3. The blood screen darkens below 70 percent health.
    const float maximum = m_owner ? m_owner->GetMaxHealth() : 0.0f;
    // No owner or a maximum of 0 counts as full health, which avoids the division and shows no
    // blood.
    const float ratio = maximum > 0.0f ? m_owner->GetHealth() / maximum : 1.0f;
    CLevel* level = CLevel::GetLevel();
    CGameCamera* camera = level ? level->GetGameCamera() : nullptr;
    const bool dogFight = camera && camera->GetCameraState() == kCameraStateDogFight;
    int alpha = 0;
    // The dog fight lifts only the hide-all case; a dead owner or s_bHideInterface still gives 0.
    // At half health the alpha is (0.7 - 0.5) * 364.2857 = 72.86, cut to 72.
    if (!(m_owner && m_owner->IsDead()) && !(hudHiddenByHideAll() && !dogFight) &&
        !CLevel::s_bHideInterface && ratio < kBloodScreenThreshold)
        alpha = static_cast<int>((kBloodScreenThreshold - ratio) * kBloodScreenScale);
    if (alpha != bloodScreenAlpha)
    {
        bloodScreenAlpha = alpha;
        bloodScreen.SetVisible(alpha > 0);
        bloodScreen.SetAlpha(static_cast<float>(alpha) / 255.0f);
    }
}

void CPlayerBaseComponent::ReceiveDamage(const CDamage& damage)
{
    regenDelayLeft = RegenDelay();
    ShowHurtDirection(damage.m_attacker);
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    const int now = bulletTime ? bulletTime->GetPlayTime() : 0;
    // A lone hit shows only the marker; an overlay needs a second one within the window. After a
    // hit at 5000, one at 6500 passes (5000 > 4500) and one at 7000 does not (5000 > 5000).
    if (lastHurtTime > now - kHurtRepeatWindow)
        StartRandomHurtEffect();
    lastHurtTime = now;
}

// Leaves hurtLevel to the caller. `index` must be 0 to 2; it is not checked.
void CPlayerBaseComponent::StartOverlay(int index)
{
    HurtOverlay& overlay = hurtOverlays[index];
    overlay.clip.SetVisible(true);
    overlay.clip.GotoFrame(0, true);
    overlay.timer = kHurtOverlayTime;
}

void CPlayerBaseComponent::StartRandomHurtEffect()
{
    if (hudHiddenByHideAll() || CLevel::s_bHideInterface)
        return;
    switch (hurtLevel)
    {
    case 0:
        StartOverlay(getRand(0, 2));
        hurtLevel = 1;
        break;
    case 1:
    {
        // `skip` counts free overlays only. With overlay 1 up and a skip of 1, overlay 0 uses up
        // the skip, 1 is passed over and 2 starts.
        int skip = getRand(0, 1);
        for (int i = 0; i < 3; ++i)
            if (hurtOverlays[i].timer == 0 && skip-- == 0)
            {
                StartOverlay(i);
                break;
            }
        hurtLevel = 2;
        break;
    }
    case 2:
        for (int i = 0; i < 3; ++i)
            if (hurtOverlays[i].timer == 0)
            {
                StartOverlay(i);
                hurtLevel = 3;
                break;
            }
        break;
    default:
        // At the top level one overlay just gets its full time back, without replaying its clip or
        // raising the level.
        hurtOverlays[getRand(0, 2)].timer = kHurtOverlayTime;
        break;
    }
}

// Straight ahead means `toward` equals `cameraYaw`: r is 0, d is 270, (270 + 11.25) / 22.5 is
// 12.5, so index 12, "270deg". The 11.25 is half a sector and rounds to the nearest label; a d of
// 350 gives 16, which the modulo turns into 0.
int CPlayerBaseComponent::HurtDirectionIndex(float toward, float cameraYaw)
{
    const float r = wrap360(toward - cameraYaw);
    const float d = wrap360(-90.0f - r);
    const int index = static_cast<int>((d + 11.25f) / 22.5f);
    return ((index % 16) + 16) % 16;
}

void CPlayerBaseComponent::ShowHurtDirection(CGameObject* attacker)
{
    if (!attacker || !m_owner)
        return;
    const vector3d<float> offset = attacker->GetPosition() - m_owner->GetPosition();
    // Yaw 0 faces +Y, hence the 90 taken off: an attacker at +Y has an atan2 of 90 and a bearing
    // of 0. Height plays no part.
    const float toward = std::atan2(offset.Y, offset.X) * kRadToDeg - 90.0f;
    // The marker is drawn on the screen, so it turns with the camera; without one, with the body.
    CLevel* level = CLevel::GetLevel();
    CGameCamera* camera = level ? level->GetGameCamera() : nullptr;
    const float yaw = camera ? camera->GetRotation().Z : m_owner->GetRotation().Z;
    // UpdateBase hides the marker once its clip stops, so each hit has to show it again before
    // playing it.
    hurtDirectionClip.SetVisible(true);
    hurtDirectionClip.GotoFrame(hurt_direction[HurtDirectionIndex(toward, yaw)], true);
}

void CPlayerBaseComponent::StartFootsteps(int durationMs, int intervalMs, int surface)
{
    ResetFootsteps();
    footstepTimeLeft = durationMs;
    footstepInterval = intervalMs;
    footstepMaterial = surface;
}

void CPlayerBaseComponent::ResetFootsteps()
{
    footstepTimeLeft = 0;
    footstepMaterial = 0;
    footstepInterval = 0;
}

int CPlayerBaseComponent::TestSurface(float depth)
{
    return TestGroundSurface(m_owner, depth);
}

void CPlayerBaseComponent::PlayFootstepSound()
{
    if (!m_owner)
        return;
    const int surface = TestSurface(kFootstepDepth);
    if (ISoundServices* sound = ISoundServices::Get())
        sound->PlayEvent(GetFootstepSoundEvent(surface, false), m_owner->GetPosition(), 0);
}

void CPlayerBaseComponent::PlayBodyRollSound()
{
    const int surface = TestSurface(kRollDepth);
    ISoundServices* sound = ISoundServices::Get();
    if (!sound)
        return;
    // The jump table serves both sounds: `second` is the roll, `first` the jump start. A surface
    // without a row stays silent.
    for (const SMaterialSoundEvents& row : MATERIAL_JUMP_EVENTS)
        if (row.surface == surface)
            sound->Play(row.second, kOrigin, 0, false);
}

void CPlayerBaseComponent::PlayJumpStartSound()
{
    ISoundServices* sound = ISoundServices::Get();
    if (!sound || !m_owner)
        return;
    const int surface = m_owner->GetGroundSurface();
    for (const SMaterialSoundEvents& row : MATERIAL_JUMP_EVENTS)
        if (row.surface == surface)
            sound->Play(row.first, kOrigin, 0, false);
}
