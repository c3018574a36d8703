#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IEnemySounds.h"

class CComponentEnemySounds;

/// The voice of a character other than the player (component 46): its voice group and whether its
/// talk lines duck the music, from its record, and the lines it says through the enemy sounds
/// manager, which decides whether a line plays. Game thread only.
class CEnemySoundsComponent : public IComponent, public IEnemySounds
{
public:
    static constexpr int kType = 46;

    explicit CEnemySoundsComponent(CGameObject* owner) : IComponent(owner) {}
    ~CEnemySoundsComponent() override;
    CEnemySoundsComponent(const CEnemySoundsComponent&) = delete;
    CEnemySoundsComponent& operator=(const CEnemySoundsComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream reads an own record (owned): the voice group as an int, then a flag byte,
    /// non-zero for ducking talk lines. Without one uses the template record.
    void Load(CMemoryStream* stream) override;
    void Init() override {}
    void ReInit() override {}
    void ResetComponent() override {}
    void Update(int elapsedMs) override {}

    /// A talk line at the owner's position, for no speaker id, ducking the music when the record
    /// says so.
    void PlayTalkSound() const override;
    void PlayHurtSound() const override;
    void PlayDieSound() const override;

    /// The record's voice group; −1 (no group: nothing plays) without a record.
    int GetSoundGroup() const;
    /// Whether the record asks talk lines to duck the music.
    bool GetDuckMusic() const;

private:
    CComponentEnemySounds* settings = nullptr;
    bool ownsSettings = false;
};

/// Registers the game sound's component makers (46 enemy sounds, 49 sound portal, 52 footsteps)
/// with the component factory.
void SOUND_RegisterComponents();
