/*
 * Connects a state automaton to a level object. `Load` builds the automaton from a list of names,
 * `Update` enters and advances it, and the SA_ methods supply it with state records, state
 * objects, condition values and instruction effects. They draw on the object's awareness, motion,
 * animation and health parts, which may be absent, so lookups can give null. Events are collected
 * between updates and dropped at the end of each one, even when the automaton is missing or
 * disabled.
 */
#include "game/script/CStateAutomatComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IAwareness.h"
#include "game/objects/IHealthListeners.h"
#include "game/script/GameObjectState.h"
#include "game/script/StateAutomatStructs.h"

#include <cstdint>
#include <limits>

namespace
{

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

// A run of separators counts as one, so "Idle, Patrol;;Attack" gives three words. Separators at
// the end leave an empty last word, which the length test drops.
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

NPCAnimationComponent* NpcAnimation(const CGameObject* owner)
{
    return dynamic_cast<NPCAnimationComponent*>(owner->m_npcAnimationComponent);
}

CMotionComponent* Motion(const CGameObject* owner)
{
    return dynamic_cast<CMotionComponent*>(owner->m_motionComponent);
}

const IHealthListeners* Health(const CGameObject* owner)
{
    return dynamic_cast<const IHealthListeners*>(owner->m_healthComponent);
}

// A hit-point value truncated toward zero into the int range; NaN reads 0.
int TruncateToInt(double value)
{
    // NaN is the only value unequal to itself. It would pass both range tests below and reach a
    // cast that is undefined for it.
    if (!(value == value))
        return 0;
    // The limits are tested in double precision before the cast, since converting a value outside
    // the int range is undefined. 99.9 gives 99 and −0.5 gives 0.
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

CStateAutomatComponent::CStateAutomatComponent(CGameObject* owner) : IComponent(owner) {}

CStateAutomatComponent::~CStateAutomatComponent() = default;

IAwareness* CStateAutomatComponent::Awareness() const
{
    return IAwareness::Of(m_owner);
}

void CStateAutomatComponent::Load(const std::string& names)
{
    const std::vector<std::string> words = SplitNames(names);
    // The old automaton goes first, so an empty list leaves the component without one.
    automat.reset();
    if (words.empty())
        return;
    automat = std::make_unique<StateAutomat>(*this, nullptr);
    automat->Load(words.data(), static_cast<int>(words.size()));
}

void CStateAutomatComponent::Update(int elapsedMs)
{
    if (automat && automat_enabled)
    {
        // Entry is put off from `Load` to the first enabled update, which then also advances the
        // automaton by its elapsed time.
        if (!automat->IsEntered())
            automat->Enter();
        automat->Update(elapsedMs);
    }
    // Emptied with their storage: a burst of events does not keep its memory for the level's life.
    std::vector<int>().swap(pending_event_ids);
    std::vector<std::uintptr_t>().swap(pending_event_data);
}

void CStateAutomatComponent::OnEvent(int eventId, const void* data)
{
    // Both lists grow and are emptied together, so an event's id and data share the same index.
    pending_event_ids.push_back(eventId);
    // Only the address: the data lives while its sender's call lasts.
    pending_event_data.push_back(reinterpret_cast<std::uintptr_t>(data));
}

void CStateAutomatComponent::ResetComponent()
{
    if (automat)
        automat->ResetAllStates();
    automat_enabled = true;
}

void CStateAutomatComponent::SaveSave(CMemoryStream* stream)
{
    // The automaton's data comes before the flag, and `SaveLoad` reads in the same order. Without
    // an automaton only the flag is written, so the loading side must agree on whether there is
    // one.
    if (automat)
        automat->SaveSave(stream);
    stream->WriteBool(automat_enabled);
}

void CStateAutomatComponent::SaveLoad(CMemoryStream* stream)
{
    if (automat)
        automat->SaveLoad(stream);
    // Read into a copy, so a stream that ends early leaves the current setting untouched.
    bool enabled = automat_enabled;
    if (stream->Read(enabled))
        automat_enabled = enabled;
    else
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "CStateAutomatComponent: object %d: checkpoint ends before the automaton's "
                                  "enabled flag; it stays %s",
                                  static_cast<int>(m_owner->GetId()), automat_enabled ? "on" : "off");
}

Structs::SA_State* CStateAutomatComponent::SA_CreateStateData(int type, CMemoryStream* stream)
{
    if (type == 1 && stream != nullptr)
        return Structs::GameObjectState::Read(*stream);
    return nullptr;
}

StateAutomat::State* CStateAutomatComponent::SA_CreateState(StateAutomat& automat,
                                                            const Structs::SA_State& tpl)
{
    if (tpl.type != 1)
        return nullptr;
    // The cast guards against a record that carries type 1 but is of another class; it yields
    // null. The new state belongs to the caller.
    const auto* record = dynamic_cast<const Structs::GameObjectState*>(&tpl);
    return record != nullptr ? new GameObjectState(automat, *record, m_owner) : nullptr;
}

// Answers are integers: 115 and 135 give quantities, the other conditions 0 or 1. Condition −1
// holds unconditionally, and unknown numbers give 0.
int CStateAutomatComponent::SA_CheckCondition(const StateAutomat::State& state, int condition)
{
    IAwareness* awareness = Awareness();
    switch (condition)
    {
    case -1:
        return 1;
    case 19:
    {
        const NPCAnimationComponent* npc = NpcAnimation(m_owner);
        // An object without this animation component counts as finished, so a state waiting for
        // the end of an animation is not held up.
        return npc == nullptr || npc->IsCurrentAnimFinished() ? 1 : 0;
    }
    case 20:
    {
        const NPCAnimationComponent* npc = NpcAnimation(m_owner);
        return npc == nullptr || npc->TorsoAnimFinished() ? 1 : 0;
    }
    case 22:
        return NpcAnimation(m_owner) != nullptr ? 1 : 0;
    case 30:
        return CLevel::s_iDebugInfoActiveEnemies > 4 ? 1 : 0;
    case 31:
        return awareness != nullptr && awareness->IsAlerted() ? 1 : 0;
    case 32:
        return awareness != nullptr && awareness->IsFacingTarget(awareness->GetCurrentTarget()) ? 1 : 0;
    case 36:
        return awareness != nullptr && awareness->IsTargetInAttackRange() ? 1 : 0;
    case 37:
        return awareness != nullptr && awareness->IsTargetInCloseRange() ? 1 : 0;
    case 60:
    {
        CLevel* level = CLevel::GetLevel();
        const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        if (player == nullptr)
            return 0;
        // Tests whether the owner lies in the half-space in front of the player. For a player at
        // the origin facing +x, an owner at (3, 4, 0) gives 0.6 and so 1, while (−3, 4, 0) gives
        // −0.6 and so 0. When both stand on the same point the vector stays zero and the answer is
        // 1.
        vitrel::core::vector3df toOwner = m_owner->GetPosition() - player->GetPosition();
        if (toOwner.getLengthSQ() > 0.0f)
            toOwner.normalize();
        return toOwner.dotProduct(player->GetFront()) >= 0.0f ? 1 : 0;
    }
    case 115:
    {
        // Health as a whole percentage, truncated: 45 of 120 is 37.5 and gives 37. The test for a
        // positive maximum also prevents a division by zero.
        const IHealthListeners* health = Health(m_owner);
        if (health == nullptr || health->GetMaxHealth() <= 0.0f)
            return 0;
        // Single precision as the percentage is specified; only the result is clamped.
        return TruncateToInt(health->GetHealth() / health->GetMaxHealth() * 100.0f);
    }
    case 118:
        return awareness != nullptr && awareness->GetCurrentTarget() != nullptr ? 1 : 0;
    case 135:
    {
        const IHealthListeners* health = Health(m_owner);
        if (health == nullptr || m_owner->IsDead())
            return 0;
        // Adding one after truncation keeps a living object with a fraction of a point from
        // reading 0: 0.4 gives 1 and 12.7 gives 13. The largest int is returned unchanged, as
        // adding to it would overflow.
        const int truncated = TruncateToInt(health->GetHealth());
        return truncated < std::numeric_limits<int>::max() ? truncated + 1 : truncated;
    }
    case 147:
        if (awareness == nullptr || !awareness->IsTargetInView())
            return 0;
        return awareness->IsTargetVisible() ? 1 : 0;
    default:
        return 0;
    }
}

// Only instruction 9 uses `parameter`. Instructions whose component is absent, and unknown
// numbers, are ignored without a message.
void CStateAutomatComponent::SA_ProcessScriptInstruction(int instruction, int parameter)
{
    IAwareness* awareness = Awareness();
    CMotionComponent* motion = Motion(m_owner);
    switch (instruction)
    {
    case 1:
        m_owner->Enable(false);
        break;
    case 2:
        m_owner->Enable(true);
        break;
    case 4:
        if (awareness != nullptr)
            awareness->Alert(true, false);
        break;
    case 6:
        if (awareness != nullptr)
            awareness->Alert(false, false);
        break;
    case 7:
        if (motion != nullptr && awareness != nullptr)
            motion->LockTarget(awareness->GetCurrentTarget());
        break;
    case 8:
        if (motion != nullptr)
            motion->ReleaseTarget();
        break;
    case 9:
        if (motion != nullptr && awareness != nullptr && awareness->GetCurrentTarget() != nullptr)
            motion->LookAtYaw(awareness->GetCurrentTarget(), static_cast<float>(parameter));
        break;
    case 32:
        if (motion != nullptr)
            motion->StopMotion(false);
        break;
    case 182:
        if (awareness != nullptr)
            awareness->Alert(true, true);
        break;
    default:
        break;
    }
}

// The animation is started before the entry instruction runs, so an instruction such as 32, which
// stops motion, acts after it.
void CStateAutomatComponent::SA_OnFocusGain(StateAutomat::State& state)
{
    const auto* tpl = dynamic_cast<const Structs::GameObjectState*>(state.state_template);
    if (tpl == nullptr)
        return;
    NPCAnimationComponent* npc = NpcAnimation(m_owner);
    CMotionComponent* motion = Motion(m_owner);
    // A dying object keeps the animation it has, but its entry instruction below is still carried
    // out.
    if (!tpl->animation.empty() && npc != nullptr &&
        (motion == nullptr || motion->state != CMotionComponent::STATE_DYING))
    {
        if (motion != nullptr && !m_owner->IsDead())
            motion->StopMotion(true);
        npc->PlayAnimation(tpl->animation.c_str(), tpl->animation_blend, tpl->animation_loop != 0);
        // The record holds the speed in percent: 150 becomes 1.5. It is set after `PlayAnimation`
        // because it applies to the current animation.
        npc->SetCurrentAnimationSpeed(static_cast<float>(tpl->animation_speed) * 0.01f);
    }
    if (tpl->entry_instruction != -1)
        SA_ProcessScriptInstruction(tpl->entry_instruction, tpl->entry_parameter);
}
