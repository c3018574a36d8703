#pragma once

#include <cstddef>

class CGameObject;

/// One row of a surface sound table: a surface (`ECollisionTypes`) and two sound names. In the
/// footstep table they are the run and the walk sound, in the jump table the jump start and the
/// body roll.
struct SMaterialSoundEvents
{
    int surface;
    const char* first;
    const char* second;
};

/// The footstep and jump sounds of each surface, shared by the local and the remote player. The
/// "Plastic" surface (11) has no row.
extern const SMaterialSoundEvents MATERIAL_FOOTSTEP_EVENTS[19];
extern const SMaterialSoundEvents MATERIAL_JUMP_EVENTS[19];

/// The footstep sound of `surface`: its run sound when `run`, else its walk sound; a surface with
/// no row takes the first row's (concrete).
const char* GetFootstepSoundEvent(int surface, bool run);

/// Writes `format` with `name` (one "%s") into `out`, cut to its 64 bytes. False, logged, when the
/// result does not fit or an argument is null: the caller then plays nothing.
bool FormatSoundName(char (&out)[64], const char* format, const char* name);

/// Probes the level from `object`'s position `depth` units straight down, stores the surface hit
/// (`ECT_NotSet` when none) in the object and returns it; without a level the stored surface is
/// kept and returned.
int TestGroundSurface(CGameObject* object, float depth);
