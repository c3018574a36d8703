#pragma once

#include "game/objects/IStateAutomatAI.h"
#include "game/objects/IComponent.h"
#include "game/script/StateAutomat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IAwareness;

/// A game-object component that runs one state automaton and answers it: states of type 1 bound
/// to the owner, a base set of condition and instruction numbers over the owner's NPC components
/// (animation, motion, health, awareness), and the entry of a state (play its animation, run its
/// instruction). The soldier and civilian AI derive from it and answer their own numbers first.
/// The awareness component sits above this library: it is reached through `IAwareness`, which it
/// implements. Main thread only.
class CStateAutomatComponent : public IComponent, public StateAutomat::Interface, public IStateAutomatAI
{
public:
    explicit CStateAutomatComponent(CGameObject* owner);
    ~CStateAutomatComponent() override;

    /// Reads nothing: a derived component reads its own record and calls `Load(names)`.
    void Load(CMemoryStream* stream) override {}
    /// Splits `names` at spaces, commas and semicolons; with at least one word builds the
    /// automaton (the first word names it, the others its secondary automata), else stays idle.
    void Load(const std::string& names);
    /// Enters the automaton on first use, then steps it while enabled; always empties the
    /// pending events afterwards.
    void Update(int elapsedMs) override;
    /// Records the event for the conditions of the next step.
    void OnEvent(int eventId, const void* data) override;
    /// Restarts every state (state 0 is entered at the next update) and enables.
    void ResetComponent() override;
    /// The automaton's checkpoint (nothing without one), then the enabled flag as one byte.
    void SaveSave(CMemoryStream* stream) override;
    /// Reads what `SaveSave` wrote; a flag cut off keeps the current one (logged).
    void SaveLoad(CMemoryStream* stream) override;

    void EnableAutomat(bool enable) override { automat_enabled = enable; }
    bool IsAutomatEnabled() const override { return automat_enabled; }

    Structs::SA_State* SA_CreateStateData(int type, CMemoryStream* stream) override;
    StateAutomat::State* SA_CreateState(StateAutomat& automat, const Structs::SA_State& tpl) override;
    int SA_CheckCondition(const StateAutomat::State& state, int condition) override;
    void SA_ProcessScriptInstruction(int instruction, int parameter) override;
    void SA_OnFocusGain(StateAutomat::State& state) override;
    void SA_OnUpdate(StateAutomat::State& state, int elapsedMs) override {}
    void SA_OnFocusLost(StateAutomat::State& state) override {}

    StateAutomat* GetAutomat() const { return automat.get(); }
    const std::vector<int>& GetPendingEventIds() const { return pending_event_ids; }
    /// The addresses of the pending events' data, as numbers: the data lived only while its
    /// `OnEvent` call lasted, so it is never read through them. A derived component that needs an
    /// event's data copies it in its own `OnEvent`.
    const std::vector<std::uintptr_t>& GetPendingEventData() const { return pending_event_data; }

protected:
    /// The owner's awareness, or null when it has none.
    IAwareness* Awareness() const;

    std::unique_ptr<StateAutomat> automat;
    bool automat_enabled = true;
    std::vector<int> pending_event_ids;
    std::vector<std::uintptr_t> pending_event_data;
};
