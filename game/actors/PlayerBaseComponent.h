#pragma once

#include "game/objects/IComponent.h"

class CComponentPlayerBaseComponent;
class CDamage;

/// What a player object has beyond its health (component 29): the sounds of its feet by the
/// surface under it, scripted footsteps for cinematics, the hurt screen (three overlays, a blood
/// screen darkening with low health, a marker toward the last attacker, a looping blood sound) and
/// health regeneration in single player. The player component drives it: `UpdateBase` each frame,
/// `ReceiveDamage` on its hurts, the surface sounds on its animation events and jumps. The HUD's
/// clips and the sounds are reached through the HUD and sound services. Times in ms. Game thread.
class CPlayerBaseComponent : public IComponent
{
public:
    static constexpr int kType = 29;
    /// How long a hurt overlay stays up, ms.
    static constexpr int kHurtOverlayTime = 2000;
    /// Hits closer together than this raise the hurt level, ms.
    static constexpr int kHurtRepeatWindow = 2000;
    static constexpr const char* kBloodLoopSound = "sfx_blood_screen_start_loop";
    /// The hit marker's frame labels, counting clockwise on the screen from its right-hand side.
    static const char* const hurt_direction[16];

    /// A clip of the HUD movie bound by instance name; every call goes to the HUD services and does
    /// nothing without a HUD or before the clip is bound.
    class Clip
    {
    public:
        void Bind(const char* name) { m_name = name; }
        const char* GetName() const { return m_name; }
        void SetVisible(bool visible) const;
        void GotoFrame(int frame, bool play) const;
        void GotoFrame(const char* label, bool play) const;
        bool IsPlaying() const;
        void SetAlpha(float alpha) const;

    private:
        const char* m_name = nullptr;
    };

    struct HurtOverlay
    {
        Clip clip;
        /// Time the overlay stays up, 0 when off.
        int timer = 0;
    };

    explicit CPlayerBaseComponent(CGameObject* owner);
    ~CPlayerBaseComponent() override;

    int GetType() const override { return kType; }
    void OnEvent(int /*kind*/, const void* /*data*/) override {}
    /// A null stream takes the library's template; otherwise a private record (two floats) is read
    /// and owned. Then the clips are bound and the overlay timers zeroed.
    void Load(CMemoryStream* stream) override;
    /// Disables the ordinary update (the player calls `UpdateBase`) and arms the regeneration delay.
    void Init() override;
    void ResetComponent() override;
    void Update(int /*elapsedMs*/) override {}

    /// The player's per-frame step: regeneration, hurt effects, the marker, scripted footsteps and
    /// the blood sound.
    void UpdateBase(int elapsedMs);
    /// The screen's reaction to a hit on the local player.
    void ReceiveDamage(const CDamage& damage);
    /// Turns the hit marker toward `attacker` as seen by the game camera; nothing for null.
    void ShowHurtDirection(CGameObject* attacker);
    /// The label index of the hit marker for an attacker at bearing `toward` (degrees, the yaw
    /// that faces it) seen with the camera yaw `cameraYaw`.
    static int HurtDirectionIndex(float toward, float cameraYaw);
    void RegenerateHealth(int elapsedMs);
    void UpdateHurtEffects();
    void StartRandomHurtEffect();
    /// Does nothing.
    void ClearHurtEffects() {}
    /// Scripted footsteps: one run step of `surface` every `intervalMs` for `durationMs`.
    void StartFootsteps(int durationMs, int intervalMs, int surface);
    void ResetFootsteps();
    /// The surface sounds: the footstep (surface tested 50 units down), the jump start (the stored
    /// surface) and the body roll (tested 40 units down).
    void PlayFootstepSound();
    void PlayJumpStartSound();
    void PlayBodyRollSound();

    int footstepTimeLeft = 0;
    int footstepMaterial = 0;
    int footstepInterval = 0;
    int footstepClock = 0;
    int regenDelayLeft = 0;
    CComponentPlayerBaseComponent* baseTemplate = nullptr;
    int hurtLevel = 0;
    /// Bullet-time play time of the last hit; "long ago" at first.
    int lastHurtTime = -kHurtRepeatWindow;
    HurtOverlay hurtOverlays[3];
    Clip bloodScreen;
    Clip hurtDirectionClip;
    /// The alpha last given to the blood screen, 0 to 255; −1 forces the next update.
    int bloodScreenAlpha = -1;

private:
    /// Tests the surface `depth` units below the owner and stores it in the owner.
    int TestSurface(float depth);
    void StartOverlay(int index);
    float RegenRate() const;
    int RegenDelay() const;
    CComponentPlayerBaseComponent* m_ownedTemplate = nullptr;
};
