#include "tools/demodata/actors/ClipNames.h"

#include "game/actors/AnimationClipNames.h"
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
    return names;
}

} // namespace demodata
