/*
 * Plays the sound named by an animation event: SFX_ names go to Play, ENV_ names to PlayEvent,
 * both in lower case. The result tells whether the name had such a prefix, not whether anything
 * was played.
 */
#include "game/actors/AnimationSounds.h"

#include "game/objects/ISoundServices.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

bool HasPrefix(const char* name, const char* upper, const char* lower)
{
    // The length of `upper` serves both comparisons, so the two spellings must be equally long.
    // Mixed case such as Sfx_ does not match.
    const std::size_t n = std::strlen(upper);
    return std::strncmp(name, upper, n) == 0 || std::strncmp(name, lower, n) == 0;
}

std::string LowerCase(const char* name)
{
    std::string out(name);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool PlayAnimationEventSound(const char* name, const vitrel::core::vector3d<float>& position)
{
    if (name == nullptr)
        return false;
    const bool sound = HasPrefix(name, "SFX_", "sfx_");
    const bool event = !sound && HasPrefix(name, "ENV_", "env_");
    if (!sound && !event)
        return false;
    ISoundServices* services = ISoundServices::Get();
    if (services == nullptr)
        return true;
    const std::string label = LowerCase(name);
    if (sound)
        services->Play(label.c_str(), position, 0, false);
    else
        services->PlayEvent(label.c_str(), position, 0);
    return true;
}
