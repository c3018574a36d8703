#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IEnemySounds.h"

class CComponentEnemySounds;

/// The voice of an enemy (component 46): its voice group, from its record, and the lines it says
/// through the enemy sounds manager, which decides whether a line plays. Game thread only.
class CEnemySoundsComponent : public IComponent, public IEnemySounds
{
public:
    static constexpr int kType = 46;

    explicit CEnemySoundsComponent(CGameObject* owner) : IComponent(owner) {}
    ~CEnemySoundsComponent() override;
    CEnemySoundsComponent(const CEnemySoundsComponent&) = delete;
    CEnemySoundsComponent& operator=(const CEnemySoundsComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream reads an own record (owned); without one uses the template record.
    void Load(CMemoryStream* stream) override;
    void Update(int elapsedMs) override {}

    /// A talk line of the object's voice group at its position.
    void PlayTalkSound() const override;
    /// The record's voice group; 0 without a record.
    int GetSoundGroup() const;

private:
    CComponentEnemySounds* settings = nullptr;
    bool ownsSettings = false;
};

/// Registers the game sound's component makers (46) with the component factory.
void SOUND_RegisterComponents();
