/*
 * Lets a civilian react to a running player by feeding a small classification into its state
 * automaton. Each update derives a dodge direction from the player's position and velocity, and
 * the automaton reads it back through the overridden conditions. The overridden script
 * instructions aim the civilian at the player or release him; numbers not handled here go to the
 * base class.
 */
#include "game/combat/CCivilianAIComponent.h"

#include "game/actors/CMotionComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentCivilianAI.h"
#include "game/objects/CGameObject.h"
#include "game/objects/OwnedComponentRecord.h"

#include <cmath>
#include <cstdio>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// (x, y, 0) at unit length; a zero vector stays zero.
vector3df Flat(const vector3df& v)
{
    vector3df flat(v.X, v.Y, 0.0f);
    if (flat.getLength() != 0.0f)
        flat.normalize();
    return flat;
}

float Dot2(const vector3df& a, const vector3df& b)
{
    return a.X * b.X + a.Y * b.Y;
}

} // namespace

CCivilianAIComponent::CCivilianAIComponent(CGameObject* owner) : CStateAutomatComponent(owner) {}

CCivilianAIComponent::~CCivilianAIComponent()
{
    // A record taken from the template is not this component's to free.
    if (ownsSettings)
        delete settings;
}

void CCivilianAIComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), settings, ownsSettings))
        std::printf("CCivilianAIComponent: object %d: its record does not read; keeping the previous one\n",
                    m_owner->GetId());
    // After a failed read the previous record, if there is one, still goes on to load its
    // automaton; only with none at all is there no file name to use.
    if (settings == nullptr)
    {
        std::printf("CCivilianAIComponent: object %d has no civilian record; no automaton\n",
                    m_owner->GetId());
        return;
    }
    CStateAutomatComponent::Load(settings->m_automatFile.c_str());
}

void CCivilianAIComponent::Init()
{
    m_owner->GetListeners().AddComponent(this);
}

void CCivilianAIComponent::Update(int elapsedMs)
{
    // The order matters: the automaton's conditions read the direction set here. `CheckJumpDir`
    // returns early without touching it, so the reset after the step is what keeps an old dodge
    // out of the next frame.
    CheckJumpDir();
    CStateAutomatComponent::Update(elapsedMs);
    dodgeDirection = 0;
}

void CCivilianAIComponent::CheckJumpDir()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr)
        return;
    const vector3df& own = m_owner->GetPosition();
    // Compares squares to save a root: 90000 is 300 units, and exactly 300 still counts as near.
    if (own.getDistanceFromSQ(player->GetPosition()) > 90000.0f)
        return;
    auto* control = static_cast<PlayerComponent*>(player->GetComponent(PlayerComponent::kType));
    if (control == nullptr)
        return;
    // The control velocity is in units per millisecond; below 200 units per second the player
    // walks and nobody dodges.
    if (control->controlVelocity.getLength() * 1000.0f < 200.0f)
        return;
    const vector3df facing = Flat(m_owner->GetFront());
    const vector3df right = Flat(m_owner->GetSide());
    const vector3df velocity = Flat(control->controlVelocity);
    // With facing (0, 1), right (1, 0) and the player towards (-0.6, 0.8), velocity (0, -1) gives
    // -1 against the facing, so he passes alongside, and -0.6 against the right gives 2. Velocity
    // (1, 0) gives 0, so he crosses, and 0.8 against the facing gives 4.
    const vector3df toPlayer = Flat(player->GetPosition() - own);
    // Within 45 degrees of the facing axis (the boundary included) the player passes alongside.
    if (std::fabs(Dot2(velocity, facing)) >= std::sqrt(2.0f) * 0.5f)
        dodgeDirection = Dot2(right, toPlayer) < 0.0f ? 2 : 1;
    else
        dodgeDirection = Dot2(toPlayer, facing) < 0.0f ? 3 : 4;
}

int CCivilianAIComponent::SA_CheckCondition(const StateAutomat::State& state, int condition)
{
    // The condition number minus 82 is the direction asked for; once `Update` has finished, all
    // four answer 0.
    switch (condition)
    {
    case 83:
        return dodgeDirection == 1;
    case 84:
        return dodgeDirection == 2;
    case 85:
        return dodgeDirection == 3;
    case 86:
        return dodgeDirection == 4;
    default:
        return CStateAutomatComponent::SA_CheckCondition(state, condition);
    }
}

void CCivilianAIComponent::SA_ProcessScriptInstruction(int instruction, int parameter)
{
    switch (instruction)
    {
    case 7:
    {
        auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
        CLevel* level = CLevel::GetLevel();
        CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        if (motion != nullptr && player != nullptr)
        {
            motion->LookAtYaw(player, 360.0f);
            motion->LockTarget(player);
        }
        return;
    }
    case 8:
    {
        auto* motion = static_cast<CMotionComponent*>(m_owner->GetComponent(CMotionComponent::kType));
        if (motion != nullptr)
            motion->ReleaseTarget();
        return;
    }
    // Does nothing and is kept from the base class.
    case 12:
        return;
    default:
        CStateAutomatComponent::SA_ProcessScriptInstruction(instruction, parameter);
        return;
    }
}
