/*
 * Picks the sound names for footsteps, jumps and body rolls from the surface under a game object.
 * TestGroundSurface traces down through the level and stores the surface it hits in the object.
 * That number then selects a row in one of two constant tables, and FormatSoundName turns the
 * row's name into the final one in a caller's 64-byte buffer. The surface kept in the object lets
 * a later sound reuse the last probe.
 */
#include "game/actors/PlayerSounds.h"

#include "engine/core/triangle3d.h"
#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ECollisionTypes.h"

#include <cstring>
#include <string>

// Surface 11 is missing, so row index and surface number part ways after 10: surface 12 sits at
// index 11. Search by the surface field instead of indexing. Row 0 must stay the concrete row, as
// it is the fallback of GetFootstepSoundEvent.
const SMaterialSoundEvents MATERIAL_FOOTSTEP_EVENTS[19] = {
    {0, "env_fs_run_concrete", "env_fs_walk_concrete"},
    {1, "env_fs_run_concrete", "env_fs_walk_concrete"},
    {2, "env_fs_run_concrete", "env_fs_walk_concrete"},
    {3, "env_fs_run_concrete", "env_fs_walk_concrete"},
    {4, "env_fs_run_wet_floor", "env_fs_walk_wet_floor"},
    {5, "env_fs_run_concrete_int", "env_fs_walk_concrete_int"},
    {6, "env_fs_run_wood", "env_fs_walk_wood"},
    {7, "env_fs_run_wood_planks", "env_fs_walk_wood_planks"},
    {8, "env_fs_run_metal", "env_fs_walk_metal"},
    {9, "env_fs_run_gravel", "env_fs_walk_gravel"},
    {10, "env_fs_run_wet_floor", "env_fs_walk_wet_floor"},
    {12, "env_fs_run_grass", "env_fs_walk_grass"},
    {13, "env_fs_run_concrete_int", "env_fs_walk_concrete_int"},
    {14, "env_fs_run_wood_planks", "env_fs_walk_wood_planks"},
    {15, "env_fs_run_gravel", "env_fs_walk_gravel"},
    {16, "env_fs_run_sand", "env_fs_walk_sand"},
    {17, "env_fs_run_metal", "env_fs_walk_metal"},
    {18, "env_fs_run_concrete", "env_fs_walk_concrete"},
    {19, "env_fs_run_concrete", "env_fs_walk_concrete"},
};

const SMaterialSoundEvents MATERIAL_JUMP_EVENTS[19] = {
    {0, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
    {1, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
    {2, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
    {3, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
    {4, "sfx_fs_jump_wet_floor", "sfx_body_roll_wet_floor"},
    {5, "sfx_fs_jump_concrete_int", "sfx_body_roll_concrete_int"},
    {6, "sfx_fs_jump_wood", "sfx_body_roll_wood"},
    {7, "sfx_fs_jump_wood_plank", "sfx_body_roll_wood_plank"},
    {8, "sfx_fs_jump_metal", "sfx_body_roll_metal"},
    {9, "sfx_fs_jump_gravel", "sfx_body_roll_gravel"},
    {10, "sfx_fs_jump_wet_floor", "sfx_body_roll_wet_floor"},
    {12, "sfx_fs_jump_grass", "sfx_body_roll_grass"},
    {13, "sfx_fs_jump_concrete_int", "sfx_body_roll_concrete_int"},
    {14, "sfx_fs_jump_wood_planks", "sfx_body_roll_wood_planks"},
    {15, "sfx_fs_jump_wet_gravel", "sfx_body_roll_wet_gravel"},
    {16, "sfx_fs_jump_sand", "sfx_body_roll_sand"},
    {17, "sfx_fs_jump_metal", "sfx_body_roll_metal"},
    {18, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
    {19, "sfx_fs_jump_concrete", "sfx_body_roll_concrete"},
};

const char* GetFootstepSoundEvent(int surface, bool run)
{
    // Start at the fallback row, so a search that finds nothing, as for surface 11, still yields a
    // name and not null.
    const SMaterialSoundEvents* row = &MATERIAL_FOOTSTEP_EVENTS[0];
    for (const SMaterialSoundEvents& candidate : MATERIAL_FOOTSTEP_EVENTS)
        if (candidate.surface == surface)
        {
            row = &candidate;
            break;
        }
    return run ? row->first : row->second;
}

bool FormatSoundName(char (&out)[64], const char* format, const char* name)
{
    // Emptied first, so a failure leaves a valid empty string in the buffer.
    out[0] = '\0';
    if (!format || !name)
        return false;
    // The one "%s" of the format takes the name; the rest is copied as it stands.
    const char* slot = std::strstr(format, "%s");
    // "%s_mp" with "env_fs_walk_wood" gives "env_fs_walk_wood_mp"; slot + 2 steps over the two
    // characters of "%s".
    std::string text = slot ? std::string(format, slot) + name + (slot + 2) : std::string(format);
    // The terminator needs a byte too: 63 characters fit, 64 are refused.
    if (text.size() >= sizeof(out))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "PlayerSounds: sound name from \"%s\" is too long; not played", name);
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

int TestGroundSurface(CGameObject* object, float depth)
{
    if (!object)
        return ECT_NotSet;
    if (CLevel* level = CLevel::GetLevel())
    {
        const vitrel::core::vector3d<float> from = object->GetPosition();
        // Z points up: from height 100 a depth of 40 ends the trace at height 60.
        const vitrel::core::vector3d<float> to = from - vitrel::core::vector3d<float>(0.0f, 0.0f, depth);
        vitrel::core::vector3d<float> point;
        vitrel::core::triangle3d<float> triangle;
        // Starts as ECT_NotSet so that a trace which writes no type does not leave the object with
        // its previous surface.
        ECollisionTypes type = ECT_NotSet;
        level->CollisionCheck(from, object->GetZone(), to, point, triangle, type, false);
        object->SetGroundSurface(type);
    }
    return object->GetGroundSurface();
}
