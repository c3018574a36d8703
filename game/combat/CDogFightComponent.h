#pragma once

#include "game/objects/IComponent.h"

class CComponentDogFight;
class CGameCamera;
class CMotionComponent;
class IStateAutomatAI;
class ISoldierAI;
class NPCAnimationComponent;
class PlayerAnimationComponent;
class PlayerComponent;

/// The fight of an attacking dog with the player (component 11), on an NPC object with an NPC
/// animation, a motion and a soldier AI component. When the player stands within leaping range
/// face to face with the dog, the dog leaps; its leap clip's "LEAP_HIT" event knocks the player
/// down and a struggle follows as touch minigames (a swipe, then a timed tap) while the dog bites
/// every 500 ms. Winning the tap frees the player; a bite on a player with 2 health or less makes
/// the dog win. The fight drives both bodies' clips, the fight camera, the player's input and
/// weapon display, and the fight's music. The state lives only in memory. Game thread only.
class CDogFightComponent : public IComponent
{
public:
    static constexpr int kType = 11;

    /// The fight states.
    enum EState
    {
        STATE_IDLE = 0,
        STATE_LEAP = 1,
        STATE_KNOCK_DOWN = 2,
        STATE_STRUGGLE = 3,
        STATE_DOG_WINS = 4,
        STATE_PLAYER_WINS = 5
    };

    /// Leap range in world units, both ends included.
    static constexpr float kLeapMinDistance = 210.0f;
    static constexpr float kLeapMaxDistance = 240.0f;
    /// Both facings must reach this dot product.
    static constexpr float kLeapFacing = 0.75f;
    /// Ms between bites; a bite's damage; the player health at or below which a bite wins.
    static constexpr int kBiteInterval = 500;
    static constexpr float kBiteDamage = 2.0f;
    static constexpr float kLosingHealth = 2.0f;
    /// Ms after the swipe before the tap button shows; how long the button stays.
    static constexpr int kTapDelay = 400;
    static constexpr int kTapDuration = 1000;
    /// The swipe: a line drawn upward within 90 s.
    static constexpr int kSwipeDuration = 90000;
    /// The HUD widget hidden when the struggle ends.
    static constexpr int kMeleeWidget = 11;
    /// Global event queued when a fight ends with the player alive.
    static constexpr unsigned int kFightEndEvent = 30;
    /// Component event of an animation event; its data points to the event name.
    static constexpr int kAnimationEvent = 5;

    explicit CDogFightComponent(CGameObject* owner);
    /// Frees a private record.
    ~CDogFightComponent() override;
    CDogFightComponent(const CDogFightComponent&) = delete;
    CDogFightComponent& operator=(const CDogFightComponent&) = delete;

    int GetType() const override { return kType; }
    /// Kind 5 with the name "LEAP_HIT" enters the knock-down; everything else is ignored.
    void OnEvent(int kind, const void* data) override;
    /// With a stream: a private record (one byte); without: the template's record.
    void Load(CMemoryStream* stream) override;
    /// Listens to the dog's animation events; re-arms the first stinger. A dog without its NPC
    /// animation, motion or soldier AI component is logged, and its fight never runs.
    void Init() override;
    /// Back to idle, then the first stinger re-armed.
    void ResetComponent() override;
    /// The frame's step of the current state; nothing while the dog is dead, without a player or
    /// while a part of the dog is missing.
    void Update(int elapsedMs) override;

    /// Always true.
    bool MayStartCombat() const { return true; }
    /// Idle, the player in state 0 or 7, 210 to 240 units apart, each facing the other within
    /// the 0.75 dot product.
    bool MayStartLeap() const;
    /// Leaves the current state and enters `state`; nothing when it is the current one.
    void SetState(int state);
    /// Puts the dog 125 units ahead of the player and 8 to the side, on the player's height,
    /// turned to face the player.
    void AdjustPositions();
    /// The dog's weapons (shown only while it lives) and the player's current weapon.
    void SetWeaponsVisible(bool visible);

    int GetState() const { return state; }
    int GetStateTime() const { return stateTime; }
    int GetStruggleStep() const { return struggleStep; }
    int GetTapDelay() const { return tapDelay; }
    const CComponentDogFight* GetRecord() const { return record; }

    /// Which stinger the next fight starts with; shared by all dog fights.
    static bool m_playFirstWinSound;

private:
    /// The pieces of the dog and the player a fight drives; null where missing.
    struct SParts
    {
        CGameObject* player = nullptr;
        PlayerComponent* playerComponent = nullptr;
        PlayerAnimationComponent* playerAnimation = nullptr;
        NPCAnimationComponent* dogAnimation = nullptr;
        CMotionComponent* dogMotion = nullptr;
        ISoldierAI* dogSoldier = nullptr;
        IStateAutomatAI* dogAutomat = nullptr;
        CGameCamera* camera = nullptr;
    };
    SParts Parts() const;
    /// The player and every part of the dog are there.
    static bool Complete(const SParts& parts);
    /// Starts the swipe minigame.
    static void StartSwipe();
    void LeaveState(int old, const SParts& parts);
    void EnterState(int entered, const SParts& parts);
    void UpdateStruggle(int elapsedMs, const SParts& parts);
    void ShowShadow(bool visible);

    CComponentDogFight* record = nullptr;
    bool ownsRecord = false;
    int state = STATE_IDLE;
    int stateTime = 0;
    int struggleStep = 0;
    int tapDelay = 0;
};
