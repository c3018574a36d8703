#include "game/script/CLuaScriptManager.h"
#include "game/script/functions/ScriptFunctionLibrary.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>

namespace
{

// Every registered global is a host function, and nothing but the library's names is registered
// as one: the host's own globals are tables or Lua functions.
TEST(ScriptFunctionRegistration, RegistersOnlyLibraryNamesAsHostFunctions)
{
    CLuaScriptManager host;
    lua_State* L = host.GetState();
    std::set<std::string> names(kScriptFunctionNames, kScriptFunctionNames + kScriptFunctionCount);
    EXPECT_EQ(201u, names.size());

    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
        {
            const std::string name = lua_tostring(L, -2);
            // The standard libraries' own C functions live in their tables; the base library's
            // globals are the only other host functions.
            static const std::set<std::string> base = {
                "assert", "collectgarbage", "error",  "gcinfo",   "getfenv",      "getmetatable", "ipairs",
                "load",   "loadstring",     "next",   "pairs",    "pcall",        "print",        "rawequal",
                "rawget", "rawset",         "select", "setfenv",  "setmetatable", "tonumber",     "tostring",
                "type",   "unpack",         "xpcall", "newproxy", "require",      "module"};
            if (base.count(name) == 0)
            {
                EXPECT_EQ(1u, names.count(name)) << name;
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
}

} // namespace

namespace
{

// Every name of the library is a host function global once the host is built.
TEST(ScriptFunctionRegistration, EveryLibraryNameIsAHostFunction)
{
    CLuaScriptManager host;
    lua_State* L = host.GetState();
    for (int i = 0; i < kScriptFunctionCount; ++i)
    {
        const char* name = kScriptFunctionNames[i];
        lua_getglobal(L, name);
        EXPECT_NE(lua_iscfunction(L, -1), 0) << name;
        lua_pop(L, 1);
    }
}

} // namespace
