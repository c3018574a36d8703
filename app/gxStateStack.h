#pragma once

class gxGameState;

/// The stack of top-level game states, bottom at index 0, at most 12 deep. It owns its states:
/// whoever pushes a state creates it with `new`, the stack deletes it when it is popped, cleared,
/// replaced with deletion or refused. Main thread only.
class gxStateStack
{
public:
    static constexpr int kMaxStates = 12;

    gxStateStack() = default;
    virtual ~gxStateStack();
    gxStateStack(const gxStateStack&) = delete;
    gxStateStack& operator=(const gxStateStack&) = delete;

    /// The top state, or null when the stack is empty.
    gxGameState* CurrentState() const;
    /// Pauses the top state and puts `state` over it; null clears the stack. A failing `Create`
    /// clears the whole stack. A state pushed on a full stack is refused with a log line and deleted.
    void PushState(gxGameState* state);
    /// Releases and deletes the top state and resumes the one below; refused on an empty stack.
    void PopState();
    /// Puts `state` in place of the top state, which is released and, with `deleteOld`, deleted
    /// (otherwise kept as the replaced state). Refused on an empty stack (`state` is then deleted).
    void ChangeState(gxGameState* state, bool deleteOld);
    /// Releases and deletes every state from the top down.
    void ClearStateStack();
    /// True when a state of `kind` is anywhere on the stack.
    bool IsStateInStack(int kind) const;
    void ResetTouch() {}

    int GetStateCount() const { return m_top + 1; }
    /// The state the last `ChangeState` took off without deleting it; not owned by the stack.
    gxGameState* GetReplacedState() const { return m_replacedState; }

protected:
    gxGameState* m_states[kMaxStates] = {};
    gxGameState* m_replacedState = nullptr;
    int m_top = -1;
};
