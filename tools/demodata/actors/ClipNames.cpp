#include "tools/demodata/actors/ClipNames.h"

#include "game/actors/AnimationClipNames.h"
#include "game/actors/PlayerComponent.h"
#include "game/actors/RemotePlayerComponent.h"
#include "tools/demodata/actors/Automata.h"

namespace demodata
{

namespace
{

template <std::size_t N>
void Add(std::vector<std::string>& names, const char* const (&table)[N])
{
    for (const char* name : table)
        if (name != nullptr && *name != '\0')
            names.emplace_back(name);
}

} // namespace

std::vector<std::string> PlayerClipNames()
{
    std::vector<std::string> names;
    Add(names, STATE_ANIM_NAMES);
    Add(names, SHOOT_ANIM_NAMES);
    Add(names, HURT_ANIM_NAMES);
    Add(names, SHOTGUN_RELOAD_ANIM_NAMES);
    for (const auto& row : PlayerComponent::SPECIAL_JUMPS_ANIMS)
        Add(names, row);
    // The deaths of a match's players (the first, "mc_death_front", is also the campaign's).
    Add(names, MP_DEATH_ANIMS);
    // The clips the player's code starts by name rather than through a table: the weapon change,
    // the shotgun's last shell, the head butt, the fence jumps, the dog fight and opening a door by
    // hand or with a kick.
    static const char* const kNamedClips[] = {"mc_weapon_change",
                                              "mc_remington_aim_reload_end",
                                              "mc_head_butt",
                                              "mc_jump_over_fence_sprint",
                                              "mc_jump_over_fence_standing",
                                              "mc_dogfight_attack",
                                              "mc_dogfight_loop",
                                              "mc_dogfight_mcloose",
                                              "mc_dogfight_mcwin",
                                              "mc_open_door",
                                              "mc_open_door_kick"};
    Add(names, kNamedClips);
    return names;
}

std::vector<std::string> NpcClipNames()
{
    std::vector<std::string> names;
    Add(names, MOVE_ANIM_NAMES);
    Add(names, NPC_HURT_ANIM_NAMES);
    Add(names, NPC_SHOOT_ANIM_NAMES);
    Add(names, NPC_IDLE_STANDING_ANIM_NAMES);
    for (const std::string& name : AutomatClipNames())
        names.push_back(name);
    // The hurt and death clips the characters' health records name.
    names.emplace_back("npc_hurt_front");
    names.emplace_back("npc_death_back");
    // The soldier's weapon change and fence jump, started by name.
    names.emplace_back("mc_weapon_change");
    names.emplace_back("mc_jump_over_fence_sprint");
    return names;
}

} // namespace demodata
