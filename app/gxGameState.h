#pragma once

#include <list>

class TouchScreenBase;

/// The base of every top-level game state. A state lives from its push (or `ChangeState`) until
/// the stack pops, clears or replaces it: `Create` once, `Update` and `Render` while on top,
/// `Pause` and `Resume` around the times another state covers it, `Release` once before deletion.
class gxGameState
{
public:
    gxGameState() = default;
    virtual ~gxGameState() = default;
    gxGameState(const gxGameState&) = delete;
    gxGameState& operator=(const gxGameState&) = delete;

    /// True when the state is of `kind`; the base is of no kind.
    virtual bool isKindOf(int kind) const { return false; }
    /// Called once when the state is put on the stack; a negative result means failure.
    virtual int Create() { return 0; }
    /// Called once when the state leaves the stack, before it is deleted.
    virtual void Release() {}
    virtual void Update() = 0;
    virtual void Render() = 0;
    /// Another state was pushed over this one.
    virtual void Pause() {}
    /// The state above this one was popped.
    virtual void Resume() {}
    virtual void SwitchOrientation() {}

    /// With n ≤ 0 the previous state; with n ≥ 1 the state n + 1 links down the chain; null when
    /// the chain ends earlier.
    gxGameState* GetParent(int n) const;
    /// Resets every touch control registered with the state.
    void ResetControls();

    /// The state that was on top when this one was pushed; not owned.
    gxGameState* m_previousState = nullptr;

protected:
    /// Touch controls registered with the state; not owned.
    std::list<TouchScreenBase*> m_controls;
};
