/*
 * Runs a movie's menu screens as a stack of states bound to clips. States are registered first,
 * because pushing and switching find them by name and ignore unknown ones. Pushing covers the top
 * state, popping uncovers the one beneath, and switching replaces the top alone. A leaving state
 * only starts its hide animation; the regular update hides the clip once playback stops. Both
 * lists hold bare pointers, so a state must outlive its entries in them.
 */
#include "game/ui/flash/MenuFX.h"

#include "flashrt/flashrt_log.h"
#include "flashrt/sprite_instance.h"

#include <cstring>

MenuFX::State::State(const char* name) : m_owner(nullptr), m_status(STATUS_REGISTERED)
{
    std::strncpy(m_name, name != nullptr ? name : "", sizeof(m_name) - 1);
    // `strncpy` writes no terminator when the name fills the 63 bytes it may use, so the last byte
    // is set by hand.
    m_name[sizeof(m_name) - 1] = '\0';
}

MenuFX::State::~State()
{
    m_clip = nullptr;
    m_rememberedFocus = nullptr;
}

MenuFX::MenuFX()
{
    SetEventListener(this);
}

MenuFX::~MenuFX()
{
    m_states.reserve(0);
    m_stack.reserve(0);
}

void MenuFX::Append(flashrt::array<State*>& list, State* state)
{
    // Lists grow to one and a half times the size they need.
    if (list.size() == list.capacity())
    {
        // A full list of 4 needs 5 and reserves 5 + 2 = 7; an empty one reserves 1.
        const int needed = list.size() + 1;
        list.reserve(needed + needed / 2);
    }
    list.push_back(state);
}

void MenuFX::RegisterState(State* state, const char* clipPath)
{
    if (state == nullptr)
        return;
    state->m_owner = this;
    Append(m_states, state);
    flashrt::character* clip = Find(clipPath != nullptr ? clipPath : state->m_name);
    state->m_clip = clip;
    if (clip != nullptr)
        clip->set_visible(false);
    // Runs last, so that an override of `Create` already finds the owner and the clip set. The
    // clip is null when the path matched nothing.
    state->Create();
}

MenuFX::State* MenuFX::GetState(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < m_states.size(); ++i)
        if (std::strcmp(m_states[i]->m_name, name) == 0)
            return m_states[i];
    return nullptr;
}

MenuFX::State* MenuFX::GetCurrentState() const
{
    return m_stack.size() > 0 ? m_stack.back() : nullptr;
}

void MenuFX::ShowOnTop(State* state)
{
    // Pushed before the hooks run, so `GetCurrentState` called from `Show` or `GotFocus` already
    // returns this state.
    Append(m_stack, state);
    flashrt::character* clip = state->m_clip.get_ptr();
    if (clip != nullptr)
    {
        clip->set_visible(true);
        SetContextCharacter(clip);
    }
    PlayAnim(clip, "show", 0);
    state->Show();
    state->GotFocus();
    state->m_status = State::STATUS_SHOWN;
}

void MenuFX::LeaveTop(State* top)
{
    top->LostFocus();
    top->Hide();
    PlayAnim(top->m_clip.get_ptr(), "hide", 0);
    // The clip stays visible here so that the animation can be seen; `Update` looks for this
    // status and hides it later.
    top->m_status = State::STATUS_HIDING;
    m_stack.pop_back();
}

void MenuFX::PushMenu(const char* name)
{
    State* next = GetState(name);
    if (next == nullptr)
        return;
    if (State* top = GetCurrentState())
    {
        top->LostFocus();
        flashrt::character* clip = top->m_clip.get_ptr();
        // Falls back to "hide" when "focus_out" does not play. If neither plays, the status stays
        // as it was.
        if (PlayAnim(clip, "focus_out", 0))
            top->m_status = State::STATUS_COVERED;
        else if (PlayAnim(clip, "hide", 0))
            top->m_status = State::STATUS_HIDING;
        top->m_rememberedFocus = GetFocus(0);
    }
    ShowOnTop(next);
}

void MenuFX::PopMenu()
{
    State* top = GetCurrentState();
    if (top == nullptr)
    {
        flashrt::log_msg("MenuFX::PopMenu: the menu stack is empty\n");
        return;
    }
    LeaveTop(top);
    // Reset first, so lookups do not stay inside the departed clip when the stack is now empty or
    // the next state has no clip.
    SetContextCharacter(GetFlashRoot());
    State* next = GetCurrentState();
    if (next == nullptr)
        return;
    flashrt::character* clip = next->m_clip.get_ptr();
    if (clip != nullptr)
    {
        // A state covered by way of "hide" may have had its clip hidden by `Update` meanwhile.
        clip->set_visible(true);
        SetContextCharacter(clip);
    }
    if (!PlayAnim(clip, "focus_in", 0))
        PlayAnim(clip, "show", 0);
    next->GotFocus();
    // Replaces a possible hiding status, which would make `Update` hide the clip again as soon as
    // its animation stopped.
    next->m_status = State::STATUS_UNCOVERED;
}

void MenuFX::PopAll()
{
    while (m_stack.size() > 0)
    {
        State* top = m_stack.back();
        // No label is played and no state below is uncovered; `Update` hides each clip once it is
        // stopped.
        top->Hide();
        top->m_status = State::STATUS_HIDING;
        m_stack.pop_back();
    }
    SetContextCharacter(GetFlashRoot());
}

void MenuFX::SwitchMenu(const char* name)
{
    // The current state leaves as on a pop, without uncovering the one below, and the new one
    // comes as on a push.
    State* next = GetState(name);
    if (next == nullptr)
        return;
    if (State* top = GetCurrentState())
    {
        LeaveTop(top);
        SetContextCharacter(GetFlashRoot());
    }
    ShowOnTop(next);
}

void MenuFX::SetFocusDefault()
{
    State* top = GetCurrentState();
    flashrt::character* clip = top != nullptr ? top->m_clip.get_ptr() : nullptr;
    if (clip == nullptr)
        return;
    flashrt::array<flashrt::character*>& buttons = FindCharacters(clip, "btn", 1 | 2 | 4);
    if (buttons.size() > 0)
        m_controllers[0].focus = buttons[0];
}

void MenuFX::Unload()
{
    Flumex::Unload();
    // The states get no `Hide` or `LostFocus` call and must be registered again before they can be
    // pushed.
    m_states.resize(0);
    m_stack.resize(0);
}

void MenuFX::Update(int milliseconds, bool catchUp)
{
    Flumex::Update(milliseconds, catchUp);
    const int depth = m_stack.size();
    if (depth > 0)
        m_stack[depth - 1]->Update(milliseconds);
    // A state's update may change the stack; the background pass reads it afresh.
    for (int i = m_stack.size() - 2; i >= 0 && i < m_stack.size(); --i)
    {
        flashrt::character* clip = m_stack[i]->m_clip.get_ptr();
        if (clip != nullptr && clip->get_visible())
            m_stack[i]->UpdateBackground(milliseconds);
    }
    // Goes through the registered states, not the stack, because a popped state has left the stack
    // while its clip is still playing "hide".
    for (int i = 0; i < m_states.size(); ++i)
    {
        State* state = m_states[i];
        if (state->m_status != State::STATUS_HIDING)
            continue;
        flashrt::character* clip = state->m_clip.get_ptr();
        if (clip != nullptr && clip->get_play_state() == flashrt::character::STOP && clip->get_visible())
            clip->set_visible(false);
    }
}

MenuFX::State* MenuFX::StateOfCharacter(flashrt::character* ch) const
{
    for (int i = m_stack.size() - 1; i >= 0; --i)
    {
        flashrt::character* clip = m_stack[i]->m_clip.get_ptr();
        // Climbs from the character through its parents until it meets the state's clip; a state
        // without a clip is passed over.
        for (flashrt::character* c = ch; c != nullptr && clip != nullptr; c = c->get_parent())
            if (c == clip)
                return m_stack[i];
    }
    return nullptr;
}

void MenuFX::OnEvent(Flumex::Event& event)
{
    if (State* state = StateOfCharacter(event.character))
        state->OnEvent(event);
}

void MenuFX::OnFSCommand(const char* command, const char* arguments)
{
    if (State* top = GetCurrentState())
        top->OnFSCommand(command, arguments);
}

bool MenuFX::CanHandleEvent(Flumex::Event& event)
{
    State* state = StateOfCharacter(event.character);
    // A character outside every stacked menu is not blocked.
    return state == nullptr || state->CanHandleEvent(event);
}
