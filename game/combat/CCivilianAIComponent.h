#pragma once

#include "game/objects/IEventRecv.h"
#include "game/script/CStateAutomatComponent.h"

class CComponentCivilianAI;

/// A civilian's brain (component 44): a state automaton whose own conditions 83 to 86 report how
/// the player runs toward or past the civilian this frame, so that its states can pick a dodge.
/// Game thread only.
class CCivilianAIComponent : public CStateAutomatComponent, public IEventRecv
{
public:
    static constexpr int kType = 44;

    explicit CCivilianAIComponent(CGameObject* owner);
    ~CCivilianAIComponent() override;

    int GetType() const override { return kType; }
    /// With a stream, reads an own record (owned; a record that does not read keeps the previous
    /// one, logged); without, the template record. Then loads the automaton it names.
    void Load(CMemoryStream* stream) override;
    /// Listens to its own object's component events.
    void Init() override;
    void ReInit() override {}
    /// Classifies the player's run, lets the automaton step once, then forgets the classification.
    void Update(int elapsedMs) override;

    int SA_CheckCondition(const StateAutomat::State& state, int condition) override;
    void SA_ProcessScriptInstruction(int instruction, int parameter) override;

    void onEvent(const IEvent* event, const EventManager* manager) override {}

    /// Sets `dodgeDirection` from the player's run: 0 none; 1 the player passes along the facing
    /// axis on the right, 2 on the left; 3 crossing behind, 4 crossing in front.
    void CheckJumpDir();
    int GetDodgeDirection() const { return dodgeDirection; }

    CComponentCivilianAI* settings = nullptr;
    /// Valid during the automaton step of the frame that set it.
    int dodgeDirection = 0;

private:
    bool ownsSettings = false;
};
