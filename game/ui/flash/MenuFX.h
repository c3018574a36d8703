#pragma once

#include "game/ui/flash/Flumex.h"

/// A Flash movie as a set of menu screens: named states bound to clips of the movie, a stack of
/// active states, the clips' "show", "hide", "focus_out" and "focus_in" labels played as states
/// come and go, and the clip of a leaving state hidden once its hide animation stops. The states
/// belong to their creator; this object only refers to them. Main thread only.
class MenuFX : public Flumex, public Flumex::EventListener
{
public:
    /// One named screen. Status: 0 registered, 1 shown, 2 hiding, 3 uncovered, 4 covered.
    class State
    {
    public:
        enum
        {
            STATUS_REGISTERED = 0,
            STATUS_SHOWN = 1,
            STATUS_HIDING = 2,
            STATUS_UNCOVERED = 3,
            STATUS_COVERED = 4
        };

        /// Copies at most 63 characters of `name`.
        explicit State(const char* name);
        virtual ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        virtual void Create() {}
        virtual void Show() {}
        virtual void Hide() {}
        virtual void GotFocus() {}
        virtual void LostFocus() {}
        virtual void Update() {}
        virtual void Update(int /*milliseconds*/) { Update(); }
        virtual void UpdateBackground() {}
        virtual void UpdateBackground(int /*milliseconds*/) { UpdateBackground(); }
        virtual void OnEvent(Flumex::Event& /*event*/) {}
        virtual void OnFSCommand(const char* /*command*/, const char* /*arguments*/) {}
        virtual bool CanHandleEvent(Flumex::Event& /*event*/) { return true; }

        const char* GetName() const { return m_name; }
        MenuFX* GetOwner() const { return m_owner; }
        flashrt::character* GetClip() const { return m_clip.get_ptr(); }
        int GetStatus() const { return m_status; }
        /// Pointer focus of controller 0 when the state was last covered.
        flashrt::character* GetRememberedFocus() const { return m_rememberedFocus.get_ptr(); }

    private:
        friend class MenuFX;

        MenuFX* m_owner;
        char m_name[64];
        flashrt::weak_ptr<flashrt::character> m_clip;
        flashrt::weak_ptr<flashrt::character> m_rememberedFocus;
        int m_status;
    };

    MenuFX();
    ~MenuFX() override;

    void Unload() override;
    void Update(int milliseconds, bool catchUp) override;
    void OnEvent(Flumex::Event& event) override;
    void OnFSCommand(const char* command, const char* arguments) override;
    bool CanHandleEvent(Flumex::Event& event) override;
    /// Gives pointer focus (controller 0) to the first button of the current menu.
    virtual void SetFocusDefault();
    /// Activates the registered state `name` on top of the stack; nothing for an unknown name.
    virtual void PushMenu(const char* name);
    /// Replaces the current state by the registered state `name`.
    virtual void SwitchMenu(const char* name);
    /// Removes the current state; with an empty stack nothing happens (logged).
    virtual void PopMenu();

    /// Registers `state` with the clip at `clipPath` (null: the state's name), hides the clip and
    /// calls the state's `Create`.
    void RegisterState(State* state, const char* clipPath);
    /// The first registered state named `name`, or null.
    State* GetState(const char* name) const;
    State* GetCurrentState() const;
    int GetStackDepth() const { return m_stack.size(); }
    State* GetStackEntry(int index) const { return m_stack[index]; }
    int GetRegisteredCount() const { return m_states.size(); }
    void PopAll();

private:
    /// The state whose clip holds `ch`, from the top of the stack down; null when none.
    State* StateOfCharacter(flashrt::character* ch) const;
    static void Append(flashrt::array<State*>& list, State* state);
    /// Pushes `state`, shows its clip as the lookup context, plays "show", then `Show` and
    /// `GotFocus`; status 1.
    void ShowOnTop(State* state);
    /// `LostFocus` and `Hide` on the top state, "hide" played, status 2, removed from the stack.
    void LeaveTop(State* top);

    flashrt::array<State*> m_states;
    flashrt::array<State*> m_stack;
};
