#pragma once

#include "engine/core/SmoothValue.h"
#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CComponentRemotePlayerComponent;
class CDamage;
class CGameObject;
class IWieldedWeapon;
class MpPlayer;
class PlayerAnimationComponent;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The avatar of another participant of a match (component 34). The match manager calls its entry
/// points (weapon swaps, shots, reloads, dives, deaths, respawns); its own `Update` follows the
/// participant's interpolated position and status word, blends the body animation, holds the
/// weapon object and plays the avatar's sounds under their "_mp" names. It decides nothing: health
/// and kills come from the server. Values from the peer that are not finite are dropped, the last
/// good value kept. Game thread only.
class RemotePlayerComponent : public IComponent, public IEventRecv
{
public:
    static constexpr int kType = 34;
    /// The weapon every avatar starts with.
    static constexpr int kStartWeaponId = 9053;
    /// Rendered positions kept per participant.
    static constexpr int kDeathAnimCount = 13;
    /// Standing and crouching heights.
    static constexpr float kHeight = 180.0f;
    static constexpr float kCrouchHeight = 110.0f;

    using vector3df = vitrel::core::vector3d<float>;

    explicit RemotePlayerComponent(CGameObject* owner);
    ~RemotePlayerComponent() override;
    RemotePlayerComponent(const RemotePlayerComponent&) = delete;
    RemotePlayerComponent& operator=(const RemotePlayerComponent&) = delete;

    int GetType() const override { return kType; }
    /// Hurt (7), death (10) and animation events (5).
    void OnEvent(int kind, const void* data) override;
    /// A private record from `stream` (owned) or the template's; a cut record keeps the one held.
    void Load(CMemoryStream* stream) override;
    void Init() override;
    void ReInit() override;
    void ResetComponent() override { ReInit(); }
    void Update(int elapsedMs) override;
    void Enable(bool) override {}
    /// Subscribes to no global event.
    void onEvent(const IEvent*, const EventManager*) override {}

    void SpawnPlayer();
    /// Moves the avatar to `target`, turning the smoothed step into the body's move weights.
    bool MoveTo(const vector3df& target);
    void ReceiveDamage(const CDamage& damage);

    // Entry points of the match manager.
    void SwapWeapon(int templateId);
    void ChangeWeapon();
    void ReloadWeapon();
    void Shoot();
    void StartJumpShoot(vitrel::core::vector2d<float>& drag);
    void Respawn();
    void Die(int variant);
    IWieldedWeapon* GetWeaponComponent() const { return weapon; }
    /// The held weapon's template id; 0 without a weapon.
    int GetCurrentWeaponId() const;
    float GetHeight() const { return crouching ? kCrouchHeight : kHeight; }

    void UpdateMoveIntensity(const vitrel::core::vector2d<float>& v);
    void UpdateRollIntensity(const vitrel::core::vector2d<float>& v);
    /// The three aim weights (up, mid, down) of aim pitch `pitch` degrees, clamped to ±45.
    static void AimWeights(float pitch, float& up, float& mid, float& down);
    /// Writes `name` followed by "_mp" into `out` (64 bytes, always terminated; a longer name is cut).
    static void FormatRemoteSoundName(char (&out)[64], const char* name);

    int playerIndex = 0;
    const CComponentRemotePlayerComponent* remoteTemplate = nullptr;
    CGameObject* weaponObject = nullptr;
    IWieldedWeapon* weapon = nullptr;
    vitrel::scene::ISceneNode* rightHandNode = nullptr;
    vitrel::scene::ISceneNode* leftHandNode = nullptr;
    PlayerAnimationComponent* animation = nullptr;
    int spawnPointId = 0;
    int lastStatus = 0;
    int moveDirectionIndex = 0;
    /// Left-forward, right-forward, left-backward, right-backward, forward, backward.
    float moveIntensities[6] = {};
    /// Left, right, forward, backward.
    float rollIntensities[4] = {};
    float diveYaw = 0.0f;
    bool reloading = false;
    bool pumpInProgress = false;
    bool aiming = false;
    bool diving = false;
    bool crouching = false;
    bool moving = false;
    bool sprinting = false;
    bool shooting = false;
    bool noAmmo = false;
    int talkCountdown = 0;
    int voiceIndex = 0;
    vitrel::core::SmoothValue<float> pitchSmoother;
    vitrel::core::SmoothValue<vector3df> moveSmoother;
    float sideSign = 1.0f;
    /// The last finite aim pitch and render target the peer gave.
    float lastPitch = 0.0f;

private:
    MpPlayer* Participant() const;
    bool IsDeadAvatar() const;
    void HoldAndSilence();
    void AttachWeaponNode();
    /// A weapon object of `templateId` from the level's library with its weapon initialised (and
    /// its holder set, its shoot sound stopped); `showFirst` shows the object before the
    /// initialisation. Null (logged, nothing kept) when the id makes no weapon.
    CGameObject* MakeWeapon(int templateId, IWieldedWeapon*& made, bool showFirst);
    void DropWeapon();
    void UpdateRandomTalkSounds(int elapsedMs);
    void UpdateSprintAnim(float f);
    void UpdateRunAnim(float f);
    void PlaySound(const char* label);
    void PlayFootstepSound();
    void PlayBodyRollSound();
    void PlayJumpStartSound();
    float ReloadScale() const;
    float FireRateScale(int shootDurationMs) const;

    bool m_ownsTemplate = false;
    vector3df m_lastTarget;
    bool m_hasTarget = false;
};

/// The death animations of avatars by death variant.
extern const char* const MP_DEATH_ANIMS[RemotePlayerComponent::kDeathAnimCount];
