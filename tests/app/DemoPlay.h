#pragma once

// How a player plays the demo level's yard, on a `DemoRun`: the view turned by dragging over the
// look area, soldiers shot with the HUD's fire button, the level walked with the move stick.

#include "game/objects/CGameObject.h"

#include <functional>
#include <string>

namespace demorun
{

class DemoRun;

/// The yaw (degrees) that faces from `from` to `to`: an object faces its +Y at yaw 0 and +X at -90.
float YawTowards(const CGameObject::vector3df& from, const CGameObject::vector3df& to);
/// `degrees` brought into [-180, 180].
float WrapDegrees(float degrees);
/// The view's yaw (degrees): the body's plus the offset the look gives it.
float ViewYaw();

/// The player's view turned towards the point `target` by dragging a finger over the look area
/// (the right half of the screen) as a player does: a drag to the right turns right, and the
/// finger moves a little each frame by how far the view is still off, until the view is within
/// `tolerance` degrees of the target (at most `limit` frames). Returns the angle still off.
float AimAt(DemoRun& run, const std::function<CGameObject::vector3df()>& target, float tolerance, int limit);

/// Aims at the soldier with object id `id` and fires a round with the HUD's fire button, again,
/// until he is dead or `rounds` rounds were fired. True when he is dead. When given, `fired` is
/// raised by the rounds the magazine lost and `hits` by each drop of his health.
bool ShootDead(DemoRun& run, int id, int rounds, int* fired = nullptr, int* hits = nullptr);

/// From where the player stands in the level's first room to the yard: forward to the door (past
/// the hint trigger), the door opened with the interact button, and a few steps into the yard.
/// False, with `error` set, at the first step that fails.
bool EnterYard(DemoRun& run, std::string& error);

/// What the player did in a level, counted as it happened.
struct Play
{
    int fired = 0;
    int hits = 0;
    int kills = 0;
};

/// From where the player stands in the level's first room (its start or the checkpoint before the
/// door) to its summary: forward to the door (past the hint trigger), the door opened with the
/// interact button, into the yard, both soldiers shot dead, then forward to the exit, which ends
/// the level. `play` counts the rounds fired, those that hit and the kills. False, with `error`
/// set, at the first step that fails.
bool WinLevel(DemoRun& run, std::string& error, Play& play);

/// Whether the Flash UI's clip `name` has its visible flag set (a clip inside a hidden one keeps
/// its own flag).
bool ClipShown(const char* name);
/// The text of the Flash UI's edit-text field `field` ("<missing>" without such a field).
std::string FieldText(const char* field);

/// Pauses, reads the pause menu's objective panel ("<hidden>" when the panel does not show it,
/// "<none>" when there is no panel) and resumes.
std::string ObjectiveShown(DemoRun& run);

} // namespace demorun
