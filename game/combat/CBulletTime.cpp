/*
 * Runs the slow motion of the game clock as a state machine: inactive, entering, active, leaving.
 * `Update` takes the real milliseconds of a frame, works out the time factor from the state and
 * the time spent in it, and yields a scaled delta that also adds up to the play time. The same
 * pass drains or refills the charge and drives sound pitch, desaturation and the HUD glow. Other
 * code reaches the one instance in `Singleton` through a services adapter, which gives neutral
 * answers while there is none.
 */
#include "game/combat/CBulletTime.h"
#include "game/combat/CombatServices.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITrophyServices.h"

#include <algorithm>
#include <cmath>

CBulletTime* CBulletTime::Singleton = nullptr;
// While this hook is null, the device counts as one without the high-graphics effects and
// `updateDesaturation` does nothing.
bool (*CBulletTime::s_isHighGraphicsDevice)() = nullptr;

// Sounds that `updatePitches` sets back to pitch 1 after slowing the groups.
const char* const CBulletTime::s_soundsAtNormalPitch[43] = {
    "m_crackhouse_rooftop_action",
    "m_urban_final_boss",
    "m_police_station_radio1",
    "m_police_station_cutscene_arrest_room",
    "m_police_station_cutscene_dead_guard",
    "m_family_reunion_cutscene_restaurant",
    "m_family_reunion_cutscene_restaurant_QTE",
    "m_family_reunion_cutscene_car_attack",
    "m_mexico",
    "m_mexico_cutscene_village",
    "m_family_reunion_metal_bridge_QTE",
    "vfx_level1_Vazeri_14",
    "vfx_level1_Vazeri_15",
    "vfx_level1_Vazeri_16",
    "sfx_qte_family_reunion_success",
    "vfx_qte_family_reunion_success",
    "sfx_qte_family_reunion_bridge_success",
    "sfx_qte_family_reunion_bridge_fail_1",
    "sfx_qte_family_reunion_bridge_fail_2",
    "vfx_qte_family_reunion_bridge_success",
    "sfx_police_station_cutscene_arrest_room",
    "vfx_police_station_cutscene_arrest_room",
    "vfx_level10_Rirodad_5",
    "vfx_level10_Rirodad_6",
    "vfx_level10_Rirodad_16",
    "vfx_level10_Rirodad_18",
    "vfx_level10_Rirodad_22",
    "vfx_level10_Rirodad_25",
    "vfx_level10_Rirodad_28",
    "vfx_level10_Rirodad_43",
    "vfx_level10_Rirodad_44",
    "vfx_level10_Rirodad_45",
    "vfx_level10_Rirodad_46",
    "vfx_level10_Rirodad_48",
    "vfx_level10_Rirodad_50",
    "vfx_level10_Rirodad_52",
    "vfx_level10_Rirodad_54",
    "vfx_level10_Rirodad_55",
    "vfx_level10_Vazeri_15",
    "vfx_level10_Vazeri_20",
    "vfx_level10_Vazeri_24",
    "vfx_level10_Vazeri_26",
    "vfx_level10_Vazeri_30",
};

// While one of these plays, the entry and exit sounds are left out; the slow motion itself still
// runs.
const char* const CBulletTime::s_forbiddingSounds[8] = {
    "m_crackhouse_rooftop_action",
    "m_urban_final_boss",
    "m_police_station_cutscene_arrest_room",
    "m_urban_cutscene_boss_gets_arrested",
    "m_police_station_cutscene_dead_guard",
    "m_family_reunion_cutscene_restaurant",
    "m_mexico_cutscene_village",
    "m_family_reunion_metal_bridge_QTE",
};

namespace
{

/// Bullet time as the objects and the presentation below the combat library reach it: the level's
/// instance while there is one.
class CBulletTimeServices : public IBulletTimeServices
{
public:
    ~CBulletTimeServices() override
    {
        // Unregisters only itself, so another implementation set in the meantime stays in place.
        if (IBulletTimeServices::Get() == this)
            IBulletTimeServices::Set(nullptr);
    }

    int GetPlayTime() override { return CBulletTime::Singleton ? CBulletTime::Singleton->GetPlayTime() : 0; }
    int GetTimeDelta() override
    {
        return CBulletTime::Singleton ? CBulletTime::Singleton->GetTimeDelta() : 0;
    }
    bool IsActive() override { return CBulletTime::Singleton && CBulletTime::Singleton->IsActive(); }
    void Activate(bool drainCharge) override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->Activate(drainCharge);
    }
    void Deactivate() override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->Deactivate();
    }

    void Reset() override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->Reset();
    }
    float GetTimeFactor() override
    {
        // 1 is normal speed, so callers can multiply by the result without asking whether an
        // instance exists.
        return CBulletTime::Singleton ? CBulletTime::Singleton->GetTimeFactor() : 1.0f;
    }
    float GetSlowMotionFactor() override
    {
        return CBulletTime::Singleton ? CBulletTime::Singleton->slowFactor : 0.5f;
    }
    void SetSlowMotionFactor(float factor) override
    {
        if (CBulletTime::Singleton)
            CBulletTime::Singleton->slowFactor = factor;
    }

    void Prepare(bool multiplayer) override
    {
        // The constructor stores the new object in `Singleton`, which is why the result of `new`
        // is not kept here; an existing instance is reused.
        if (!CBulletTime::Singleton)
            new CBulletTime();
        if (multiplayer)
            CBulletTime::Singleton->SetEnabled(false);
    }
    int Update(int realMs) override
    {
        // Without an instance the real time passes through unscaled.
        if (!CBulletTime::Singleton)
            return realMs;
        CBulletTime::Singleton->Update(static_cast<float>(realMs));
        return CBulletTime::Singleton->GetTimeDelta();
    }
    // Deleting null does nothing, and the destructor clears `Singleton`, so a repeated call is
    // harmless.
    void Destroy() override { delete CBulletTime::Singleton; }
    void SaveSave(CMemoryStream& stream) override
    {
        if (CBulletTime::Singleton)
        {
            CBulletTime::Singleton->SaveSave(stream);
            return;
        }
        // Without bullet time the block of a fresh one is written: a load always reads the
        // block, and without it everything after would be read out of step.
        const CBulletTime fresh;
        // `fresh` occupies `Singleton` while it lives. That works only because this branch runs
        // with `Singleton` null: its destructor puts null back.
        fresh.SaveSave(stream);
    }
    bool SaveLoad(CMemoryStream& stream) override
    {
        if (CBulletTime::Singleton)
            return CBulletTime::Singleton->SaveLoad(stream);
        // Without bullet time the block is read past, so what follows stays in step.
        float slowFactor = 0.0f;
        int value = 0;
        // One float and three ints, the same layout that `CBulletTime::SaveSave` writes; a field
        // added there must be skipped here too.
        return stream.Read(slowFactor) && stream.Read(value) && stream.Read(value) && stream.Read(value);
    }
};

CBulletTimeServices s_bulletTimeServices;

/// The level's player object, or null.
CGameObject* player()
{
    ILevelServices* level = ILevelServices::Get();
    return level ? level->FindObject(0) : nullptr;
}

bool playerWatchesCinematic()
{
    IPlayerServices* players = IPlayerServices::Get();
    CGameObject* object = player();
    return players && object && players->IsWatchingCinematic(object);
}

/// True while the player is in its jump-shoot dive.
bool playerDives()
{
    IPlayerServices* players = IPlayerServices::Get();
    IPlayerServices::SPlayerView view;
    // `view` is looked at only after `ReadPlayer` has succeeded, as it may hold nothing useful
    // otherwise.
    return players && players->ReadPlayer(player(), view) &&
           view.State == IPlayerServices::EPS_JUMP_SHOOT_DIVE;
}

/// The main menu's background level has no HUD glow.
bool inMainMenuLevel()
{
    CLevel* level = CLevel::GetLevel();
    return level && level->IsMainMenu();
}

} // namespace

IBulletTimeServices* COMBAT_GetBulletTimeServices()
{
    return &s_bulletTimeServices;
}

CBulletTime::CBulletTime()
{
    Singleton = this;
}

CBulletTime::~CBulletTime()
{
    // Clears the pointer only if it still names this object, so a later instance is not lost.
    if (Singleton == this)
        Singleton = nullptr;
}

void CBulletTime::setState(BULLET_TIME_STATE s)
{
    // Setting the current state again must not restart its timer.
    if (s == state)
        return;
    // Entering during the exit ramp starts the entry ramp where the exit ramp stands. The last
    // frame of a ramp may carry its time past the ramp's end; the mirrored start is never below 0,
    // so the time factor never leaves [slow factor, 1].
    stateTime = (s == BT_ENTERING && state == BT_LEAVING) ? std::max(0, RAMP_MS - stateTime) : 0;
    // With ramps of 400 ms, re-entering 100 ms into the exit starts the entry at 300 ms. For a
    // slow factor of 0.5 both ramps give 0.625 there, so the speed does not jump. Every other
    // change starts at 0.
    state = s;
}

bool CBulletTime::SFXThatForbidsBulletTimeSFXIsPlaying() const
{
    ISoundServices* sound = ISoundServices::Get();
    if (!sound)
        return false;
    for (const char* name : s_forbiddingSounds)
        if (sound->IsPlaying(name))
            return true;
    // This one sound counts only during a cinematic; outside one it does not silence anything.
    return playerWatchesCinematic() && sound->IsPlaying(FORBIDDING_IN_CINEMATIC);
}

void CBulletTime::Activate(bool drain)
{
    // A call during the exit ramp is accepted and turns the ramp round. The charge is not tested:
    // an empty one still runs the entry, and `Update` ends it once the state is active.
    if (!enabled || state == BT_ENTERING || state == BT_ACTIVE)
        return;
    setState(BT_ENTERING);
    // Bullet time started during a cinematic costs no charge. The choice is fixed here for the
    // whole run, even if the cinematic ends first.
    drainCharge = drain && !playerWatchesCinematic();
    if (!SFXThatForbidsBulletTimeSFXIsPlaying())
        if (ISoundServices* sound = ISoundServices::Get())
            sound->Play(SOUND_IN, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    if (!inMainMenuLevel())
        if (IHudServices* hud = IHudServices::Get())
            hud->HudGotoClipFrame(glow, 0, true);
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnBulletTimeStart();
}

void CBulletTime::Deactivate()
{
    if (state == BT_INACTIVE || state == BT_LEAVING)
        return;
    setState(BT_LEAVING);
    ISoundServices* sound = ISoundServices::Get();
    // Stopped whatever else is playing, because the entry sound may have started before a
    // forbidding sound did.
    if (sound)
        sound->Stop(SOUND_IN, 500);
    if (sound && !SFXThatForbidsBulletTimeSFXIsPlaying())
        sound->Play(SOUND_OUT, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnBulletTimeEnd();
}

void CBulletTime::SetEnabled(bool on)
{
    // `Deactivate` does not look at `enabled`, so a running slow motion leaves through its normal
    // ramp while new activations are already refused.
    if (!on)
        Deactivate();
    enabled = on;
}

void CBulletTime::AddCharge(int ms)
{
    // `ms` may be negative: a charge of 1000 with −1500 ends at 0, not below.
    charge = std::min(std::max(charge + ms, 0), maximumCharge);
}

void CBulletTime::Reset()
{
    // Cuts straight to inactive without the exit ramp, its sound or the trophy call. The time
    // factor goes back to 1 in the next `Update`; the play time is kept.
    state = BT_INACTIVE;
    stateTime = 0;
    charge = DEFAULT_CHARGE;
    displayedCharge = DEFAULT_CHARGE;
    if (IHudServices* hud = IHudServices::Get())
    {
        hud->HudGotoClipFrame(glow, 0, false);
        hud->HudSetClipVisible(glow, false);
    }
}

void CBulletTime::updatePitches() const
{
    ISoundServices* sound = ISoundServices::Get();
    if (!sound)
        return;
    // The minimum pitches are floors: with a time factor of 0.3 and a floor of 0.6 the group plays
    // at 0.6. Effects and music have separate floors.
    const float effects = std::max(timeFactor, effectsMinPitch);
    sound->SetGroupPitch(effects, "SFX");
    sound->SetGroupPitch(effects, "VFX");
    sound->SetGroupPitch(std::max(timeFactor, musicMinPitch), "MUSIC");
    // Must follow the group calls, so that the listed sounds end the frame at normal pitch.
    for (const char* name : s_soundsAtNormalPitch)
        sound->SetPitchByHandleId(name, -1, 1.0f);
}

void CBulletTime::updateDesaturation(float d) const
{
    // Only devices with the high-graphics effects desaturate, and never in a match.
    if (s_isHighGraphicsDevice == nullptr || !s_isHighGraphicsDevice() || MpManager::InMultiplayerGame())
        return;
    CLevel* level = CLevel::GetLevel();
    if (!level)
        return;
    if (state != BT_INACTIVE && d != 0.0f)
    {
        // The effect is started only when it is not the current one, after any other has been
        // stopped (−1 stands for none); later frames just change its strength.
        if (level->GetCurrentPostEffect() != DESATURATE_POST_EFFECT)
        {
            if (level->GetCurrentPostEffect() != -1)
                level->StopPostEffect(false, -1);
            level->StartPostEffect(DESATURATE_POST_EFFECT);
        }
        level->SetEffectDesaturateParams(d);
    }
    else
        level->StopPostEffect(false, DESATURATE_POST_EFFECT);
}

void CBulletTime::Update(float realMs)
{
    // Taken before the switch, because `setState` may reset `stateTime`. It holds the time up to
    // the previous frame, so the first frame of an entry from inactive computes with 0 and a
    // factor of 1.
    const float t = static_cast<float>(stateTime);
    float d = 0.0f;
    switch (state)
    {
    case BT_INACTIVE:
        timeFactor = 1.0f;
        // `rechargeSpeed` is charge per second: at 500, a 20 ms frame adds 10. Refilling happens
        // only in this state, not during the ramps.
        charge =
            std::min(maximumCharge, static_cast<int>(static_cast<float>(charge) +
                                                     static_cast<float>(rechargeSpeed) * realMs / 1000.0f));
        break;
    case BT_ENTERING:
        // A straight line from 1 down to the slow factor: with 0.5, 200 ms into the ramp gives
        // 0.75.
        timeFactor = 1.0f + (t / 400.0f) * (slowFactor - 1.0f);
        if (drainCharge)
            charge = std::max(0, static_cast<int>(static_cast<float>(charge) - realMs));
        // The desaturation overshoots before it settles: up from 0 to 1 in the first 200 ms, then
        // down to the 0.4 held while active. At 300 ms it is 0.7.
        if (stateTime <= 199)
            d = t / 200.0f;
        else if (stateTime <= 399)
            d = 1.0f - 0.6f * (t - 200.0f) / 200.0f;
        else
        {
            // Replaces the ramp value, which overshoots when a frame ends late: at 416 ms a slow
            // factor of 0.5 would come out as 0.48.
            timeFactor = slowFactor;
            setState(BT_ACTIVE);
            d = 0.4f;
        }
        updatePitches();
        break;
    case BT_ACTIVE:
        timeFactor = slowFactor;
        if (drainCharge)
        {
            // The charge is spent in real milliseconds, so it lasts equally long whatever the slow
            // factor is.
            charge -= static_cast<int>(realMs);
            if (charge < 0)
                charge = 0;
            // An empty charge waits for the end of a dive.
            if (charge == 0 && !playerDives())
                Deactivate();
        }
        updatePitches();
        d = 0.4f;
        break;
    case BT_LEAVING:
        // The entry ramp in reverse, from the slow factor up to 1. The desaturation climbs from
        // 0.4 to 1 at 200 ms and fades to 0 at 400: 0.7 at 100 ms, 0.5 at 300 ms.
        timeFactor = slowFactor + (t / 400.0f) * (1.0f - slowFactor);
        if (stateTime <= 199)
            d = 0.4f + 0.6f * t / 200.0f;
        else if (stateTime <= 399)
            d = 1.0f - (t - 200.0f) / 200.0f;
        else
        {
            // Must be set before `updatePitches` below: the inactive state never touches the
            // pitches, so this last frame is the one that brings them back from slow motion.
            timeFactor = 1.0f;
            setState(BT_INACTIVE);
            d = 0.0f;
        }
        updatePitches();
        break;
    }
    // The fraction is cut off, 33 ms at 0.5 giving 16, but the clock moves on by at least 1 ms per
    // call, even when a frame took 0 ms.
    timeDelta = static_cast<int>(std::max(realMs * timeFactor, 1.0f));
    playTime += timeDelta;
    updateDesaturation(d);
    // Runs after the switch, so a state left in this frame hides the glow at once.
    if (!inMainMenuLevel())
        if (IHudServices* hud = IHudServices::Get())
            hud->HudSetClipVisible(glow,
                                   (state == BT_ENTERING || state == BT_ACTIVE) && !CLevel::s_bHideInterface);
    // Real time, not the scaled delta: the ramps would otherwise stretch as the game slows. It is
    // added last, so the state computed above used the time before this frame.
    stateTime += static_cast<int>(realMs);
    displayedCharge += static_cast<int>(static_cast<float>(rechargeSpeed) * realMs / 1000.0f);
    // The displayed charge climbs at the recharge speed but falls at once. At speed 500 and 20 ms,
    // 1000 becomes 1010 under a charge of 4000, but drops to 600 if the charge is 600.
    displayedCharge = std::max(0, std::min(displayedCharge, charge));
}

void CBulletTime::SaveSave(CMemoryStream& stream) const
{
    // The order is the save format, shared with both `SaveLoad` functions. State and ramp time are
    // not written, so a load always ends in normal time.
    stream.WriteFloat(slowFactor);
    stream.WriteInt(playTime);
    stream.WriteInt(displayedCharge);
    stream.WriteInt(charge);
}

bool CBulletTime::SaveLoad(CMemoryStream& stream)
{
    // Everything is read into locals first, so a short stream returns false with the object
    // unchanged.
    float savedSlowFactor = 0.0f;
    int savedPlayTime = 0;
    int savedDisplayedCharge = 0;
    int savedCharge = 0;
    if (!stream.Read(savedSlowFactor) || !stream.Read(savedPlayTime) || !stream.Read(savedDisplayedCharge) ||
        !stream.Read(savedCharge))
        return false;
    // A slow factor outside (0, 1] would stop the game's clock, run it backwards or speed it up.
    if (!std::isfinite(savedSlowFactor) || savedSlowFactor <= 0.0f || savedSlowFactor > 1.0f)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "bullet time: saved slow factor %g is not in (0, 1], 0.5 used",
                                  static_cast<double>(savedSlowFactor));
        savedSlowFactor = 0.5f;
    }
    // Each value is limited on its own; a displayed charge above the real one is brought down by
    // the next `Update`.
    const int clampedDisplayed = std::min(std::max(savedDisplayedCharge, 0), maximumCharge);
    const int clampedCharge = std::min(std::max(savedCharge, 0), maximumCharge);
    if (clampedDisplayed != savedDisplayedCharge || clampedCharge != savedCharge)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "bullet time: saved charges %d, %d kept within 0 … %d",
                                  savedDisplayedCharge, savedCharge, maximumCharge);
    slowFactor = savedSlowFactor;
    playTime = savedPlayTime;
    displayedCharge = clampedDisplayed;
    charge = clampedCharge;
    timeFactor = 1.0f;
    // `stateTime` may keep an old value here: the inactive state does not use it, and the next
    // `setState` to another state starts it at 0.
    state = BT_INACTIVE;
    return true;
}
