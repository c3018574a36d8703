#pragma once

struct lua_State;

/// Publishes the game's named enumerations to scripts: the global table "Enum" holds one table per
/// enumeration, mapping each key to its value (its position in the enumeration, from 0). Leaves
/// the Lua stack as it found it.
void RegisterEnums(lua_State* L);
