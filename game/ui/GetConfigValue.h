#pragma once

#include "flashrt/rt_string.h"

/// The configured value of `name`. The game keeps no configuration table, so every name yields
/// `defaultValue` (the Flash front end asks for "WorkingFolder" with "./").
flashrt::rt_string GetConfigValue(const char* name, const char* defaultValue);
