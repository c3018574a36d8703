#pragma once

#include "engine/collada/ISceneNodeAnimator.h"
#include "game/actors/PlayerAnimationComponent.h"

class CComponentNPCAnimated;

/// The blended body animation of non-player characters (component 13): the player's machinery over
/// a smaller tree of 17 state layers whose clips come from a move animation set chosen by the AI,
/// hurt clips by hurt kind, full-body clips for the motion, AI, melee and script code, and a
/// checkpoint block of the weights and clip selections. `weaponAnimGroup` holds the move set.
/// Game thread only.
class NPCAnimationComponent : public PlayerAnimationComponent
{
public:
    static constexpr int kType = 13;
    /// Controllers (and blenders) and sets of the NPC tree.
    static constexpr int kControllerCount = 21;
    static constexpr int kSetCount = 73;

    explicit NPCAnimationComponent(CGameObject* owner);
    ~NPCAnimationComponent() override;

    int GetType() const override { return kType; }
    /// With a stream, reads a private `CComponentNPCAnimated` (owned; a record that does not read
    /// leaves the body without clips, logged); without one the template record. Then builds.
    void Load(CMemoryStream* stream) override;
    /// Only for an owner with a soldier or civilian AI: idle at once.
    void ResetComponent() override;
    /// Counts an active enemy, then the player's frame update.
    void Update(int dt) override;
    /// Per controller its weights, then per set its clip id, loop flag, speed and motion bits.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads what `SaveSave` wrote; every set plays its saved clip from its start. A cut-off
    /// block restores nothing beyond where it ends; a clip id the set lacks is refused (logged).
    void SaveLoad(CMemoryStream* stream) override;
    void ShootAnimStart(const char* name, bool loop, float speed, float weight) override;
    /// The shooting layer drops to 0 at once.
    void ShootAnimStop() override;

    void ConstructAnimators();

    /// State sets play the clips of move set `s` (0 … 12; others refused, logged).
    void SetMoveAnimations(int s);
    void SetMoveIntensities(float* left, float* right, float* backLeft, float* backRight, float* forward,
                            float* backward);
    /// Playback speed of the six run-type layers.
    void SetMoveSpeed(float speed);
    const char* GetLeftJumpAnim() const;
    const char* GetRightJumpAnim() const;

    /// Full-body clips on layers 15 and 16, alternating.
    using PlayerAnimationComponent::PlayAnimation;
    /// The named form at speed 1; nothing for an unknown name.
    void PlayAnimation(const char* name, int blendMs, bool loop);
    bool IsCurrentAnimFinished() const;
    int GetCurrentAnimationLength() const;
    /// The active player plays its clip again from the start with `loop`.
    void SetCurrentAnimationLoop(bool loop);
    void SetCurrentAnimationSpeed(float speed);
    void EnableCurrentAnimationMotionUpdate(bool enable, int bits);
    /// The root displacement over the whole clip; zero without a motion track.
    void GetMotionVector(int clipId, vector3df& out);
    bool GetCurrentAnimationLoop() const;
    bool HasCurrentAnimationMotionUpdate() const;

    /// Set 71 plays one of the two clips of hurt `kind` (0 … 13; others play the common pair's
    /// row, logged) and the hurt layer goes to 1 at once.
    void StartHurtAnim(int kind);
    static bool IsDieAnimation(const char* name);
    static bool IsHitAnimation(const char* name);

    CComponentNPCAnimated* npcTemplate = nullptr;

private:
    bool ownsNpcTemplate = false;
    /// Move set 9 has been chosen: layer 13 fades over 850 ms from then on.
    bool slowUnarmedWalk = false;
};
