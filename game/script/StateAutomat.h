#pragma once

#include <map>
#include <string>
#include <vector>

class CMemoryStream;

namespace Structs
{
struct SA_State;
} // namespace Structs

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
} // namespace vitrel

/// A data-driven state machine. States and transitions come from an automaton file (shared by
/// every automaton of that name); what a state does and what the numbered conditions mean come
/// from the owner through `Interface`. A state may embed a sub-automaton that runs while it is
/// active; sub-automata are registered at (and owned by) their root. Time is game milliseconds.
/// Main thread only.
class StateAutomat
{
public:
    class State;
    class Interface;
    struct Data;

    /// Most sub-automata one root holds.
    static constexpr int kMaxChildAutomats = 32;

    /// Engine conditions.
    enum E_CONDITION
    {
        COND_SUB_AUTOMAT = -1,
        COND_SUB_AUTOMAT_FINISHED = 10,
        COND_TIME_IN_STATE_MS = 12,
        COND_TIME_IN_STATE_S = 13,
        COND_RANDOM_PERCENT = 14,
        COND_RANDOM_PERMILLE = 15,
        COND_RANDOM_DRAW = 16,
        COND_ZERO = 17,
        COND_ENTRY_COUNT = 23
    };

    /// A runtime state made from a template of the shared data. Owners derive from it.
    class State
    {
    public:
        State(StateAutomat& automat, const Structs::SA_State& tpl);
        virtual ~State() = default;
        /// Releases the template's transition arrays; called for every state when the last
        /// automaton using the shared data goes away.
        virtual void FreeData();
        /// Nothing of its own: the automaton writes the state's fields.
        virtual void SaveSave(CMemoryStream* stream) {}
        virtual void SaveLoad(CMemoryStream* stream) {}

        const Structs::SA_State* state_template;
        StateAutomat* child_automat = nullptr;
        /// The automaton time at the last entry; −1 before the first.
        int enter_time = -1;
        /// Re-entries in a row from itself.
        int entry_count = 0;
        /// The values not drawn yet.
        std::vector<int> draw_bag;
    };

    /// What the owner supplies; every operation has a default.
    class Interface
    {
    public:
        virtual ~Interface() = default;
        /// Reads one state record of `type` at the stream's position (at its type); null when the
        /// type is unknown (then nothing may be consumed). Default: the base record.
        virtual Structs::SA_State* SA_CreateStateData(int type, CMemoryStream* stream);
        /// The runtime state for a template; default a plain `State`.
        virtual State* SA_CreateState(StateAutomat& automat, const Structs::SA_State& tpl);
        virtual int SA_CheckCondition(const State& state, int condition) { return 0; }
        virtual void SA_ProcessScriptInstruction(int instruction, int parameter) {}
        virtual void SA_OnFocusGain(State& state) {}
        virtual void SA_OnUpdate(State& state, int elapsedMs) {}
        virtual void SA_OnFocusLost(State& state) {}
    };

    /// The states of one automaton file, shared by every automaton of its name.
    struct Data
    {
        /// Reads "<name>.graphml" through the installed file system with `callbacks`' readers.
        /// A missing file gives no states; a damaged one gives no states and a log line.
        Data(const std::string& name, Interface& callbacks);
        ~Data();
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        int state_count = 0;
        /// One per state in file order; null where the owner knows no record of that type.
        std::vector<Structs::SA_State*> templates;
        int ref_count = 0;
    };

    StateAutomat(Interface& callbacks, StateAutomat* parent);
    virtual ~StateAutomat();
    StateAutomat(const StateAutomat&) = delete;
    StateAutomat& operator=(const StateAutomat&) = delete;

    /// Writes the checkpoint: current and next state numbers, the transition flag, the random
    /// values and time, each state's entry data and bag, then each registered sub-automaton.
    virtual void SaveSave(CMemoryStream* stream);
    /// Reads what `SaveSave` wrote into an automaton built from the same files.
    virtual void SaveLoad(CMemoryStream* stream);
    virtual void OnFocusGain(State& state);
    virtual void OnUpdate(State& state, int elapsedMs);
    virtual void OnFocusLost(State& state);
    /// Reads one prefix expression at `p` (advancing past it) and returns its value; with
    /// `evaluate` false nothing is asked and leaves count as 1.
    virtual int CheckConditions(State& state, const int*& p, bool evaluate);
    virtual int CheckCondition(State& state, int condition);

    /// Loads the automaton: `names[0]` names its file, the others its secondary automata.
    void Load(const std::string* names, int count);
    void Enter();
    /// Carries on in the current state (only the owner's focus hook runs), or enters.
    void Resume();
    void Exit();
    /// Advances by `elapsedMs`, passing through as many states as the transitions lead to.
    void Update(int elapsedMs);
    /// `n` −1 (or out of range): no state, which leaves the automaton not entered.
    void RequestTransitionTo(int n);
    bool IsEntered() const { return current_state != nullptr; }
    /// Back to "enter state 0 at the next update", here and in every registered sub-automaton.
    void ResetAllStates();
    State* GetState(int number) const;
    int GetStateId(const State* state) const;
    /// The root's registered sub-automaton whose first name is `names[0]`, made and registered
    /// when absent. Null when the root is full or the name is being loaded already (a cycle).
    StateAutomat* GetSubAutomat(const std::string* names, int count);

    const std::vector<std::string>& GetNames() const { return names; }
    Data* GetData() const { return data; }
    int GetStateCount() const { return state_count; }
    State* GetCurrentState() const { return current_state; }
    StateAutomat* GetParent() const { return parent; }
    int GetChildAutomatCount() const { return child_automat_count; }
    StateAutomat* GetChildAutomat(int i) const { return child_automats[i]; }
    int GetTime() const { return time; }
    int GetRandomPercent() const { return random_percent; }
    int GetRandomDraw() const { return random_draw; }

    /// Installs the file system automaton files are read through (null: none, every file is
    /// missing). The application installs the engine device's file system at start-up.
    static void SetFileSystem(vitrel::io::IFileSystem* fileSystem);
    static vitrel::io::IFileSystem* GetFileSystem();

    /// The shared data by automaton name.
    static std::map<std::string, Data*> s_datas;

protected:
    std::vector<std::string> names;
    Interface& callbacks;
    Data* data = nullptr;
    int state_count = 0;
    std::vector<State*> states;
    State* current_state = nullptr;
    bool transition_requested = false;
    State* next_state = nullptr;
    StateAutomat* parent;
    StateAutomat* child_automats[kMaxChildAutomats] = {};
    int child_automat_count = 0;
    int random_percent = 0;
    int time = 0;
    int random_draw = -1;

private:
    StateAutomat* Root() { return parent != nullptr ? parent : this; }
    void ReleaseData();
    /// Names of the automata whose loading is in progress under this root.
    std::vector<std::string> loading;
};
