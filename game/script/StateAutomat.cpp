/*
 * Runs state machines that can nest. Load takes the templates for a name from the shared,
 * reference-counted s_datas and has the callbacks build the states; a state whose template has a
 * name may receive a child automaton, which the root owns and shares by name. Update carries out a
 * requested transition, updates the current state and tests its transitions, whose conditions are
 * answered here or by the callbacks. The save methods write only changing values, so SaveLoad
 * needs an automaton already loaded from the same names and data.
 */
#include "game/script/StateAutomat.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/script/StateAutomatStructs.h"

#include <algorithm>
#include <cstdlib>

// Keyed by an automaton's first name. An entry is constructed with the callbacks of the first
// automaton to load that name; later ones share it.
std::map<std::string, StateAutomat::Data*> StateAutomat::s_datas;

namespace
{

const char kSecondaryPrefix[] = "Secondary";
const char kSecondaryNoReenter[] = "SecondaryNoReenter";

} // namespace

// Keeps the template's address, not a copy. A template name starting with "Secondary" stands for
// the automaton's own further names: in one loaded with A, B, C the state gets a child loaded with
// B, C, and such a state inside B gets one loaded with C.
StateAutomat::State::State(StateAutomat& automat, const Structs::SA_State& tpl) : state_template(&tpl)
{
    const std::string& name = tpl.name;
    if (name.empty())
        return;
    if (name.compare(0, sizeof kSecondaryPrefix - 1, kSecondaryPrefix) != 0)
    {
        child_automat = automat.GetSubAutomat(&name, 1);
        return;
    }
    const std::vector<std::string>& names = automat.GetNames();
    if (names.size() > 1)
        child_automat = automat.GetSubAutomat(names.data() + 1, static_cast<int>(names.size()) - 1);
}

void StateAutomat::State::FreeData()
{
    // The shared data is going away with its last user: its templates are read no more.
    auto& tpl = const_cast<Structs::SA_State&>(*state_template);
    std::vector<std::vector<int>>().swap(tpl.transitions);
}

Structs::SA_State* StateAutomat::Interface::SA_CreateStateData(int type, CMemoryStream* stream)
{
    return stream != nullptr ? Structs::SA_State::Read(*stream) : nullptr;
}

StateAutomat::State* StateAutomat::Interface::SA_CreateState(StateAutomat& automat,
                                                             const Structs::SA_State& tpl)
{
    return new State(automat, tpl);
}

StateAutomat::StateAutomat(Interface& callbacks, StateAutomat* parent) : callbacks(callbacks), parent(parent)
{
}

StateAutomat::~StateAutomat()
{
    // Comes before the states are deleted, since releasing the last reference calls FreeData on
    // them.
    ReleaseData();
    for (State* state : states)
        delete state;
    for (int i = 0; i < child_automat_count; ++i)
        delete child_automats[i];
}

void StateAutomat::ReleaseData()
{
    if (data == nullptr)
        return;
    if (--data->ref_count <= 0)
    {
        for (State* state : states)
        {
            if (state != nullptr)
                state->FreeData();
        }
        for (auto it = s_datas.begin(); it != s_datas.end(); ++it)
        {
            if (it->second == data)
            {
                // Erased before the delete, so a later Load of the name builds new data instead of
                // finding a dangling pointer.
                s_datas.erase(it);
                break;
            }
        }
        delete data;
    }
    data = nullptr;
}

void StateAutomat::Load(const std::string* newNames, int count)
{
    if (newNames == nullptr || count <= 0)
        return;
    names.assign(newNames, newNames + count);

    StateAutomat* root = Root();
    // The root lists the names being loaded. The name is added before the states are made, because
    // their constructors call GetSubAutomat: if A embeds B and B embeds A, the list is A, B when A
    // is asked for again, and the request is refused.
    root->loading.push_back(names[0]);
    auto found = s_datas.find(names[0]);
    if (found == s_datas.end())
        found = s_datas.emplace(names[0], new Data(names[0], callbacks)).first;
    data = found->second;
    ++data->ref_count;

    state_count = data->state_count;
    states.assign(static_cast<std::size_t>(state_count), nullptr);
    for (int i = 0; i < state_count; ++i)
    {
        const Structs::SA_State* tpl = data->templates[static_cast<std::size_t>(i)];
        if (tpl != nullptr)
            states[static_cast<std::size_t>(i)] = callbacks.SA_CreateState(*this, *tpl);
    }
    root->loading.pop_back();
}

StateAutomat* StateAutomat::GetSubAutomat(const std::string* subNames, int count)
{
    if (subNames == nullptr || count <= 0)
        return nullptr;
    StateAutomat* root = Root();
    // Children are shared across the whole tree, so two states naming the same automaton drive one
    // instance with one current state. Only the first name is compared.
    if (root != this)
        return root->GetSubAutomat(subNames, count);

    for (int i = 0; i < child_automat_count; ++i)
    {
        if (child_automats[i]->names[0] == subNames[0])
            return child_automats[i];
    }
    if (std::find(loading.begin(), loading.end(), subNames[0]) != loading.end())
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton \"%s\" embeds itself; the state gets none",
                                  subNames[0].c_str());
        return nullptr;
    }
    if (child_automat_count >= kMaxChildAutomats)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "automaton \"%s\": more than %d sub-automata; \"%s\" is not loaded",
            names.empty() ? "" : names[0].c_str(), kMaxChildAutomats, subNames[0].c_str());
        return nullptr;
    }
    auto* child = new StateAutomat(callbacks, this);
    // Nested children register during this call, before their parent: with A embedding B and B
    // embedding C the array is C, B. The save methods rely on this order being repeatable.
    child->Load(subNames, count);
    // Loading it may have registered others until the root is full.
    if (child_automat_count >= kMaxChildAutomats)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "automaton \"%s\": more than %d sub-automata; \"%s\" is not loaded",
            names.empty() ? "" : names[0].c_str(), kMaxChildAutomats, subNames[0].c_str());
        delete child;
        return nullptr;
    }
    child_automats[child_automat_count++] = child;
    return child;
}

StateAutomat::State* StateAutomat::GetState(int number) const
{
    if (number < 0 || number >= state_count)
        return nullptr;
    return states[static_cast<std::size_t>(number)];
}

int StateAutomat::GetStateId(const State* state) const
{
    if (state == nullptr)
        return -1;
    for (int i = 0; i < state_count; ++i)
    {
        if (states[static_cast<std::size_t>(i)] == state)
            return i;
    }
    return -1;
}

// Only records the request; Update carries it out, and a later call replaces an earlier one. A
// number without a state leaves the automaton with no current state.
void StateAutomat::RequestTransitionTo(int n)
{
    next_state = GetState(n);
    transition_requested = true;
}

void StateAutomat::Enter()
{
    // An automaton without states (a missing or empty file) stays not entered.
    if (state_count == 0)
        return;
    current_state = nullptr;
    next_state = GetState(0);
    transition_requested = true;
    time = 0;
    Update(0);
}

void StateAutomat::Resume()
{
    if (current_state == nullptr)
    {
        Enter();
        return;
    }
    // Only the entry hook runs again; enter time, entry count and random values stay as they were.
    callbacks.SA_OnFocusGain(*current_state);
    if (current_state->child_automat != nullptr)
        current_state->child_automat->Resume();
}

void StateAutomat::Exit()
{
    if (current_state != nullptr)
    {
        next_state = nullptr;
        OnFocusLost(*current_state);
        current_state = nullptr;
    }
    for (int i = 0; i < child_automat_count; ++i)
        child_automats[i]->Exit();
}

// Calls no hooks: the request for state 0 waits for the next Update, and the state left gets no
// SA_OnFocusLost.
void StateAutomat::ResetAllStates()
{
    current_state = nullptr;
    next_state = GetState(0);
    transition_requested = true;
    time = 0;
    for (int i = 0; i < child_automat_count; ++i)
        child_automats[i]->ResetAllStates();
}

void StateAutomat::Update(int elapsedMs)
{
    bool again = true;
    // One call can pass through several states, each updated with the full elapsedMs. At time 500,
    // with A entered at 200, the chain A, B, A, B stops at the second B, whose enter_time is
    // already 500; a request it makes waits for the next call.
    do
    {
        again = true;
        if (transition_requested)
        {
            State* previous = current_state;
            if (current_state != nullptr)
                OnFocusLost(*current_state);
            current_state = next_state;
            transition_requested = false;
            if (current_state != nullptr)
            {
                current_state->entry_count = current_state == previous ? current_state->entry_count + 1 : 0;
                // A state entered twice at the same time ends the chain.
                again = current_state->enter_time != time;
                // Must follow the test of enter_time, which this call sets to time.
                OnFocusGain(*current_state);
            }
        }
        if (current_state != nullptr)
        {
            OnUpdate(*current_state, elapsedMs);
            // The update may have left the state (an owner hook exiting the automaton).
            if (current_state != nullptr)
            {
                // The order of the list is the priority: the first transition whose condition
                // holds wins. The last token is the target state, the tokens before it the
                // condition in prefix form.
                for (const std::vector<int>& tokens : current_state->state_template->transitions)
                {
                    // Transitions without a complete condition were emptied when read.
                    if (tokens.size() < 2)
                        continue;
                    const int* p = tokens.data();
                    if (CheckConditions(*current_state, p, true) != 0)
                    {
                        RequestTransitionTo(tokens.back());
                        break;
                    }
                }
            }
        }
    } while (again && transition_requested);
    // Added once after the chain, so a state entered in this call sees zero time in state until
    // the next one.
    time += elapsedMs;
}

void StateAutomat::OnFocusGain(State& state)
{
    // The hook runs before enter_time and the random values are renewed, so it still sees the old
    // ones.
    callbacks.SA_OnFocusGain(state);
    random_percent = std::rand() % 100;
    state.enter_time = time;
    const int bagSize = state.state_template->bag_size;
    if (bagSize <= 0)
    {
        random_draw = -1;
    }
    else
    {
        // The bag hands out each number from 0 to bagSize - 1 once per round: size 3 yields 0, 1
        // and 2 in shuffled order over three entries, then is refilled.
        if (state.draw_bag.empty())
        {
            state.draw_bag.resize(static_cast<std::size_t>(bagSize));
            for (int i = 0; i < bagSize; ++i)
                state.draw_bag[static_cast<std::size_t>(i)] = i;
            for (int i = bagSize - 1; i > 0; --i)
                std::swap(state.draw_bag[static_cast<std::size_t>(i)],
                          state.draw_bag[static_cast<std::size_t>(std::rand() % (i + 1))]);
        }
        random_draw = state.draw_bag.back();
        state.draw_bag.pop_back();
    }
    if (state.child_automat != nullptr)
    {
        if (state.state_template->name == kSecondaryNoReenter)
            state.child_automat->Resume();
        else
            state.child_automat->Enter();
    }
}

void StateAutomat::OnUpdate(State& state, int elapsedMs)
{
    if (state.child_automat != nullptr)
    {
        // The child takes the step in place of the owner's SA_OnUpdate; one that is not entered is
        // not restarted here.
        if (state.child_automat->IsEntered())
            state.child_automat->Update(elapsedMs);
        return;
    }
    callbacks.SA_OnUpdate(state, elapsedMs);
}

void StateAutomat::OnFocusLost(State& state)
{
    // The child is left as it is, because Resume depends on its current state being kept.
    callbacks.SA_OnFocusLost(state);
}

// Evaluates one prefix expression and moves p just past it, so the tokens must form a complete
// expression. 0 negates, 1 to 9 combine two operands, and the rest are conditions or constants
// stored with 325 added. For 6, 330, 327 the operands are 5 and 2, and 5 > 2 gives 1.
int StateAutomat::CheckConditions(State& state, const int*& p, bool evaluate)
{
    const int token = *p++;
    if (token == 0)
        return CheckConditions(state, p, evaluate) == 0 ? 1 : 0;
    if (token >= 1 && token <= 9)
    {
        const int left = CheckConditions(state, p, evaluate);
        const bool decided = (token == 1 && left == 0) || (token == 2 && left != 0);
        // A decided "and" or "or" still has to walk its right operand, because p must end behind
        // it; evaluate is false then, so no hook is called for it.
        const int right = CheckConditions(state, p, evaluate && !decided);
        switch (token)
        {
        case 1:
            return left != 0 && right != 0 ? 1 : 0;
        case 2:
            return left != 0 || right != 0 ? 1 : 0;
        case 3:
            return (left != 0) != (right != 0) ? 1 : 0;
        case 4:
            return left < right ? 1 : 0;
        case 5:
            return left <= right ? 1 : 0;
        case 6:
            return left > right ? 1 : 0;
        case 7:
            return left >= right ? 1 : 0;
        case 8:
            return left == right ? 1 : 0;
        default:
            return left != right ? 1 : 0;
        }
    }
    if (!evaluate)
        return 1;
    if (token > 324)
        return token - 325;
    return CheckCondition(state, token);
}

int StateAutomat::CheckCondition(State& state, int condition)
{
    switch (condition)
    {
    case COND_SUB_AUTOMAT:
        if (state.child_automat != nullptr)
            return CheckCondition(state, COND_SUB_AUTOMAT_FINISHED);
        return callbacks.SA_CheckCondition(state, condition);
    case COND_SUB_AUTOMAT_FINISHED:
        return state.child_automat == nullptr || !state.child_automat->IsEntered() ? 1 : 0;
    case COND_TIME_IN_STATE_MS:
        return time - state.enter_time;
    case COND_TIME_IN_STATE_S:
        return (time - state.enter_time) / 1000;
    case COND_RANDOM_PERCENT:
        return random_percent;
    case COND_RANDOM_PERMILLE:
        return random_percent * 10;
    case COND_RANDOM_DRAW:
        return random_draw;
    case COND_ZERO:
        return 0;
    case COND_ENTRY_COUNT:
        return current_state != nullptr ? current_state->entry_count : 0;
    default:
        return callbacks.SA_CheckCondition(state, condition);
    }
}

void StateAutomat::SaveSave(CMemoryStream* stream)
{
    stream->Write(GetStateId(current_state));
    stream->Write(GetStateId(next_state));
    stream->Write(transition_requested);
    stream->Write(random_percent);
    stream->Write(time);
    stream->Write(random_draw);
    for (State* state : states)
    {
        // A state the owner could not make has nothing to save; its slot keeps the layout.
        stream->Write(state != nullptr ? state->enter_time : -1);
        stream->Write(state != nullptr ? state->entry_count : 0);
        stream->Write(state != nullptr ? state->draw_bag : std::vector<int>());
    }
    // Written without names or a count, in registration order, so loading needs the same children
    // in the same order.
    for (int i = 0; i < child_automat_count; ++i)
        child_automats[i]->SaveSave(stream);
}

void StateAutomat::SaveLoad(CMemoryStream* stream)
{
    current_state = GetState(stream->ReadInt());
    next_state = GetState(stream->ReadInt());
    stream->Read(transition_requested);
    random_percent = stream->ReadInt();
    time = stream->ReadInt();
    random_draw = stream->ReadInt();
    for (State* state : states)
    {
        const int enterTime = stream->ReadInt();
        const int entryCount = stream->ReadInt();
        std::vector<int> bag;
        stream->Read(bag);
        // Tested only after reading, so the stream stays aligned for the next state.
        if (state == nullptr)
            continue;
        state->enter_time = enterTime;
        state->entry_count = entryCount;
        // A bag never holds more than its size: more is damage, and it refills on the next entry.
        const int bagSize = state->state_template->bag_size;
        if (static_cast<long long>(bag.size()) > std::max(bagSize, 0))
        {
            vitrel::os::Printer::logf(
                vitrel::ELL_ERROR, "automaton \"%s\": checkpoint bag of %d for a size of %d",
                names.empty() ? "" : names[0].c_str(), static_cast<int>(bag.size()), bagSize);
            bag.clear();
        }
        state->draw_bag.swap(bag);
    }
    for (int i = 0; i < child_automat_count; ++i)
        child_automats[i]->SaveLoad(stream);
}
