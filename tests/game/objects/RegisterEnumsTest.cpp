// The script enumeration tables.

#include "game/objects/RegisterEnums.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace
{

// Each test gets its own Lua state, opened before it and closed after it, so a script that alters
// a table in one test cannot affect another. One value is already on the stack when the tables are
// registered, which lets a test see whether registration leaves the stack balanced.
class RegisterEnumsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushinteger(L, 1234); // something already on the stack stays there
        RegisterEnums(L);
    }
    void TearDown() override { lua_close(L); }

    /// Runs `expression` and returns its value as a number, or -1000 for nil.
    lua_Integer Eval(const std::string& expression)
    {
        const std::string chunk = "return " + expression;
        // Success leaves the expression's value on the stack and failure leaves the error message
        // there, so the single pop below restores the height either way.
        EXPECT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        // nil needs a number of its own because lua_tointeger turns it into 0, which is also the
        // value of the first entry in each table. With -1000 a missing key cannot pass for an
        // entry.
        const lua_Integer value = lua_isnil(L, -1) ? -1000 : lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State* L = nullptr;
};

TEST_F(RegisterEnumsTest, EveryTableHasItsEntriesNumberedFromZero)
{
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 1234);

    // The entry count includes a closing Count or count where a table has one, so the last value
    // is one less: WeaponType has 8 entries and its Count is 7.
    struct TableCase
    {
        const char* name;
        int entries;
        const char* first;
        // Null skips the check of the last name, as in the row for Team.
        const char* last;
    };
    const std::vector<TableCase> tables = {
        {"AIMoodType", 10, "Agile", "ElDiablo"},
        {"AI_IdleType", 18, "Default", "MP5LookDownIlde"},
        {"Achievement", 7, "Mailman", "count"},
        {"BehaviorType", 2, "Idle", "Patrol"},
        {"BulletCategory", 11, "None", "Count"},
        {"CinematicSubTrackTemplates", 5, "Pos", "Script"},
        {"CinematicTrackTemplates", 5, "GameEvent", "AnimatedObject"},
        {"CollisionTypes", 20, "NotSet", "NoMaterial"},
        {"DamageType", 19, "None", "ChargeAttack"},
        {"EnemySoundGroups", 20, "Latino1", "count"},
        {"GameEvents", 37, "Fire", "EndPortal"},
        {"HUDButtonIDs", 16, "Jog", "Sprint_Area"},
        {"HintButtonIDs", 17, "Pad_Up", "Count"},
        {"InteractionType", 4, "Use", "Mesh"},
        {"NPC_Group_Objectives", 2, "None", "KillTarget"},
        {"PickableIcon", 25, "Berreta", "Count"},
        {"PickableType", 2, "Weapon", "Ammo"},
        {"PlayerCapsuleState", 3, "Default", "Jump"},
        {"PostEffectIDs", 10, "HURT", "KILL_CAM"},
        {"PowerUps_Weapons", 1, "RocketLauncher", "RocketLauncher"},
        {"Relation", 3, "Friendly", "Enemy"},
        {"RoadSign", 3, "Left", "Top"},
        {"StateTemplates", 12, "Opened", "Strafe"},
        {"Team", 3, "Cops", nullptr},
        {"TrackTemplates", 5, "GameEvent", "Position"},
        {"WeaponType", 8, "None", "Count"},
    };
    // Count the keys of every table and check that the values are exactly 0 .. n-1.
    ASSERT_EQ(luaL_dostring(L, R"(
        function Check(t)
            local n, seen = 0, {}
            for k, v in pairs(t) do
                if type(k) ~= "string" or type(v) ~= "number" or v ~= math.floor(v) or seen[v] then return -1 end
                seen[v] = true
                n = n + 1
            end
            for i = 0, n - 1 do if not seen[i] then return -2 end end
            return n
        end
        local outer = 0
        for _ in pairs(Enum) do outer = outer + 1 end
        OuterCount = outer
    )"),
              0);
    // The loop below visits only the names listed above, so this comparison is what catches a
    // table that was added to Enum without a row here.
    EXPECT_EQ(Eval("OuterCount"), static_cast<lua_Integer>(tables.size()));
    for (const TableCase& table : tables)
    {
        SCOPED_TRACE(table.name);
        const std::string path = std::string("Enum.") + table.name;
        // Check gives -1 for a key that is no string, a value that is not whole or a value used
        // twice, and -2 for a gap, none of which equals a listed count. Values 0, 1 and 3 give n =
        // 3, the search for 2 fails and the result is -2.
        EXPECT_EQ(Eval("Check(" + path + ")"), table.entries);
        EXPECT_EQ(Eval(path + "." + table.first), 0);
        if (table.last != nullptr)
        {
            // CollisionTypes has 20 entries, so NoMaterial must be 19. PowerUps_Weapons has one
            // entry, so its first and last names are the same and both checks expect 0.
            EXPECT_EQ(Eval(path + "[\"" + table.last + "\"]"), table.entries - 1);
        }
    }
    EXPECT_EQ(lua_gettop(L), 1);
}

// Scripts look entries up by their exact text, so spellings such as HandguMajor are part of what
// is checked. Achievement shows that case matters: count is 6, while Count is nil and comes back
// from Eval as -1000.
TEST_F(RegisterEnumsTest, ValuesScriptsAndRecordsRelyOn)
{
    struct ValueCase
    {
        const char* expression;
        lua_Integer value;
    };
    const std::vector<ValueCase> values = {
        {"Enum.CollisionTypes.Count", 18},
        {"Enum.CollisionTypes.NoMaterial", 19},
        {"Enum.CollisionTypes.Extinguisher", 17},
        {"Enum.GameEvents.EndPortal", 36},
        {"Enum.GameEvents.Dead", 27},
        {"Enum.PickableIcon.Count", 24},
        {"Enum.PickableIcon.DesetEagleAkimbo", 16},
        {"Enum.WeaponType.RPG", 6},
        {"Enum.Achievement.count", 6},
        {"Enum.Achievement.Count", -1000},
        {"Enum.CinematicTrackTemplates.Sound", 1},
        {"Enum.CinematicTrackTemplates.Script", 2},
        {"Enum.CinematicSubTrackTemplates.Sound", 3},
        {"Enum.CinematicSubTrackTemplates.Script", 4},
        {"Enum.BulletCategory.HandguMajor", 2},
        {"Enum.DamageType.Rocket", 13},
        {"Enum.Team.Latinos", 1},
        {"Enum.InteractionType.SloMo", 2},
        {"Enum.EnemySoundGroups.NoSounds", 18},
        {"Enum.HintButtonIDs.hint_reload", 15},
        {"Enum.AI_IdleType.BerettaIlde", 15},
    };
    for (const ValueCase& c : values)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(RegisterEnumsTest, ScriptsMayChangeTheTablesAndANewStateStartsFresh)
{
    ASSERT_EQ(luaL_dostring(L, "Enum.WeaponType.RPG = 99"), 0);
    EXPECT_EQ(Eval("Enum.WeaponType.RPG"), 99);
    // This second registration runs on the same state and brings RPG back from 99 to 6, so it
    // overwrites what a script has changed.
    RegisterEnums(L);
    EXPECT_EQ(Eval("Enum.WeaponType.RPG"), 6);
}

} // namespace
