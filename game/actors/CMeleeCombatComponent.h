#pragma once

#include "game/objects/IComponent.h"

class CComponentMeleeCombat;
class CMotionComponent;
class NPCAnimationComponent;
class PlayerAnimationComponent;
class PlayerComponent;

/// Component 9: a scripted hand-to-hand fight between its enemy and the player. When the player
/// comes within reach both are placed face to face, bullet time drops to deep slow motion, and the
/// fight runs up to four phases of paired clips (the enemy's "att_…", the player's "def_…"). In
/// each phase a quick-time button is shown while the enemy attacks: a hit plays the phase's win
/// pair, a miss a hit or a fatality pair. The fourth win kills the enemy. The motion component
/// reads `state` (a fight is under way while it is not 0). Nothing is kept in checkpoints. Game
/// thread only.
class CMeleeCombatComponent : public IComponent
{
public:
    static constexpr int kType = 9;

    /// Fight states (`state`).
    enum EState
    {
        STATE_NONE = 0,
        STATE_ATTACK = 1,
        STATE_PLAYER_WINS = 2,
        STATE_PLAYER_HIT = 3,
        STATE_FATALITY = 4,
        STATE_COUNT = 5
    };
    static constexpr int kPhaseCount = 4;
    /// The furthest the player may stand from the enemy for a fight to start, world units.
    static constexpr float kStartDistance = 130.0f;
    /// The pause before a fight may start, after construction, a reset or the previous fight, ms.
    static constexpr int kCoolDown = 3000;
    /// The enemy's distance from the player during the fight: the length of the clip pair's
    /// offset (−23.9, −94.4).
    static constexpr float kFightDistance = 97.38f;
    /// atan2(23.9, 94.4) in degrees: the player's turn off the line to the enemy.
    static constexpr float kFightYawOffset = 14.2f;
    /// Bullet time's slow-motion factor while the quick-time button shows, and while the outcome
    /// plays.
    static constexpr float kAttackSlowMotion = 0.2f;
    static constexpr float kOutcomeSlowMotion = 0.6f;
    /// Damage the player takes for a lost phase, and the enemy for the last won one.
    static constexpr float kPlayerDamage = 10.0f;
    static constexpr float kEnemyDamage = 30.0f;
    /// Music of a final-boss fight, and the radio stopped when any fight starts.
    static constexpr const char* kFinalBossSound = "m_urban_final_boss";
    static constexpr const char* kRadioSound = "m_urban_radio1";

    /// Clip names by [phase][state − 1]: the enemy's, then the player's.
    static const char* const ENEMY_ANIMS[kPhaseCount][4];
    static const char* const PLAYER_ANIMS[kPhaseCount][4];

    explicit CMeleeCombatComponent(CGameObject* owner);
    ~CMeleeCombatComponent() override;
    CMeleeCombatComponent(const CMeleeCombatComponent&) = delete;
    CMeleeCombatComponent& operator=(const CMeleeCombatComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream, reads a private record (two bytes, the second the final-boss flag) and owns
    /// it; without, uses the template's. A cut record keeps the record held before (logged).
    void Load(CMemoryStream* stream) override;
    /// `stateTime` = the cool-down.
    void Init() override;
    /// Ends a running fight (`SetState(0)`), then `stateTime` = the cool-down.
    void ResetComponent() override;
    /// The fight's state machine, then `stateTime` += `dt`.
    void Update(int dt) override;

    /// Leaves the current state and enters `newState` (nothing when it is the current one);
    /// `stateTime` starts again at 0.
    void SetState(int newState);
    /// No fight and the cool-down over, the player in its normal state and at most 130 units from
    /// the enemy.
    bool MayStartCombat() const;
    /// Face-to-face placement: the enemy at 97.38 units from the player on the line between them,
    /// the player turned to yaw h − 90 + 14.2 (h the line's heading) and the enemy opposite, and
    /// the player's head on the enemy.
    void AdjustPositions();
    /// Shows (unless the enemy is dead) or hides the enemy's weapons; the player's weapon follows.
    void SetWeaponsVisible(bool visible);

    bool IsFinalBoss() const;

    // Fields.

    /// The record in use; owned when `ownsTemplate`.
    CComponentMeleeCombat* meleeTemplate = nullptr;
    int state = STATE_NONE;
    /// The current phase, 0 to 3.
    int phase = 0;
    /// Ms spent in the current state; also the cool-down before a new fight.
    int stateTime = 0;
    /// Bullet time's slow-motion factor from before the fight.
    float savedSlowMotionFactor = 0.5f;
    /// Phases the player lost in this fight.
    int playerHits = 0;

private:
    void leaveState(int oldState);
    void enterState(int newState, int oldState);
    /// Plays the phase's pair of clips for `fightState` (1 to 4).
    void playPair(int fightState);
    /// The player object gets `amount` of damage (type 0, no weapon).
    void damagePlayer(float amount);
    bool enemyAnimationFinished() const;
    /// The enemy has started falling while dying.
    bool enemyFalling() const;
    void enableEnemyAutomat(bool enable);

    CGameObject* player() const;
    PlayerComponent* playerComponent() const;
    PlayerAnimationComponent* playerAnimation() const;
    NPCAnimationComponent* npcAnimation() const;
    CMotionComponent* motion() const;

    bool ownsTemplate = false;
};
