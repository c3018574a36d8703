// Death motions: the ordinary death, the fall from a ledge or over a railing, and the explosion throw.

#include "game/actors/CMotionComponent.h"

#include "game/objects/CGameObject.h"

const char* const CMotionComponent::FALL_ANIMS[3][3] = {
    {"gang_fallof_front", "gang_fallof_falling_front", "gang_fallof_landed_front"},
    {"gang_fallof_front_railing", "gang_fallof_falling_front", "gang_fallof_landed_front"},
    {"gang_fallof_front", "gang_fallof_falling_front", "gang_fallof_landed_back"},
};

const char* const CMotionComponent::FALL_SOUNDS[4] = {"sfx_npc_body_fall_1", "sfx_npc_body_fall_2",
                                                      "sfx_npc_body_fall_3", "sfx_npc_body_fall_4"};

// TEMP_PLACEHOLDER: the bodies below keep the component compiling; the falls and the throw are
// completed in this file.

void CMotionComponent::StartDying(CDamage* /*damage*/)
{
    state = STATE_DYING;
    dyingPhase = DYING_CHECK_FALL;
}

void CMotionComponent::StartExplosionDeath(const vector3df& /*source*/) {}

void CMotionComponent::UpdateDying()
{
    if (m_owner != nullptr)
        m_owner->SetPosition(m_owner->GetPosition() + moveDelta);
}
