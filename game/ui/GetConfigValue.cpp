/*
 * Answers every configuration lookup with the caller's default, ignoring the name.
 */
#include "game/ui/GetConfigValue.h"

flashrt::rt_string GetConfigValue(const char*, const char* defaultValue)
{
    return flashrt::rt_string(defaultValue);
}
