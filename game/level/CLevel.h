#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "engine/core/vector3d.h"

#include <string>
#include <vector>

class CCollisionManager;
class CGameCamera;
class CGameObject;
class PostEffects;
class CWeaponManager;

namespace vitrel
{
namespace io
{
class IReadFile;
class IWriteFile;
} // namespace io
} // namespace vitrel

/// The level being played. This form holds what the game's scene reads of it: the current-level
/// singleton, the debug display switches, the render down-scale with its viewport, the post
/// effects made with the level (through `ILevelPresentation`) and the game camera object.
/// Game thread only.
class CLevel
{
public:
    /// Becomes the current level; its post effects are made at once when a presentation is
    /// installed.
    CLevel();
    /// Frees the post effects; the level stops being the current one.
    virtual ~CLevel();

    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    /// The current level, or null when none exists.
    static CLevel* GetLevel();

    /// Collision debug display (the level's properties, the debug menu and the saved settings set
    /// it).
    static bool s_bDebugCol;
    /// Trigger debug display; nothing sets it, so it stays off.
    static bool s_bDebugTrigger;
    /// True while the interface is hidden.
    static bool s_bHideInterface;

    /// The render down-scale factor (1.0 = full size).
    void SetDownScale(float scale) { m_downScale = scale; }
    float GetDownScale() const { return m_downScale; }
    /// (0, 0, screen size × device scale × down-scale), in pixels.
    vitrel::core::rect<int> GetDownScaleViewport() const;

    /// Draws the active collision triangles while `s_bDebugCol` is set. A level without a
    /// collision manager has none, so nothing is drawn.
    void RenderActiveCollisions();

    /// The level's post effects; null when no presentation was installed.
    PostEffects* GetPostEffects() const { return m_postEffects; }
    /// The level's camera object; null until the level has created it.
    CGameCamera* GetGameCamera() const { return m_gameCamera; }
    /// Sets the camera object (not owned here; the level's objects own it).
    void SetGameCamera(CGameCamera* camera) { m_gameCamera = camera; }

    /// The local player's object; null until the level has created it.
    CGameObject* GetPlayer() const { return m_player; }
    /// Sets the local player's object (not owned here; the level's objects own it).
    void SetPlayer(CGameObject* player) { m_player = player; }

    /// Shows (`ShowAll`) or hides (`HideAll`) every HUD control.
    void ShowAllControls(bool show);

    /// Letterbox: the bars move in (target 1) or out (target 0) over `ms`; 0 or less jumps.
    void StartCinematicEffect(int ms);
    void EndCinematicEffect(int ms);
    /// Moves the letterbox factor towards its target by `elapsedMs` / the transition time, never
    /// past it; real (not bullet-time) frame time.
    void UpdateCinematcTimer(int elapsedMs);
    /// The letterbox factor, 0 (no bars) … 1 (full bars).
    float GetCinematicFactor() const { return m_cinematicFactor; }
    /// Height of each bar in pixels: int(20 × factor).
    int GetCinematicLineHeight() const;
    /// int((1 − factor) × 255).
    int GetCinematicAlpha() const;

    /// Enters cinematic mode: the sniper scope zoomed out when zoomed in, the sound manager's
    /// cinematic start, the player's cinematic start with `direction` and `parameter`, HUD
    /// controls hidden, letterbox in, crosshair hidden, the skip button shown when `showSkip`, the
    /// running script thread marked as a cinematic's, the text hint hidden.
    void StartCinematic(const vitrel::core::vector3d<float>& direction, float parameter, bool showSkip);
    /// Leaves cinematic mode: the sound manager's cinematic stop, the player's cinematic end, HUD
    /// controls shown when `showControls`, letterbox out, the sniper view or the crosshair back,
    /// the skip button hidden, the running script thread's cinematic mark ended, the text hint
    /// hidden.
    void EndCinematic(bool showControls);
    /// Asks the script host to skip the running cinematic, then tells the sound manager.
    void SkipCinematic();
    /// The level's collision geometry, made with the level and owned by it.
    CCollisionManager* GetCollisionManager() const { return m_collisionManager; }
    /// Set while the HUD's sniper scope is zoomed in.
    bool IsSniperZoomed() const { return m_sniperZoom; }
    void SetSniperZoom(bool zoomed) { m_sniperZoom = zoomed; }
    /// The level file's name (for instance "weapons_room.lvc"); empty until set.
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    /// The player's weapon manager; null until the level has one. Not owned here.
    CWeaponManager* GetWeaponManager() const { return m_weaponManager; }
    void SetWeaponManager(CWeaponManager* manager) { m_weaponManager = manager; }

    /// Positions of the HUD's customisable buttons in slot order, screen pixels.
    std::vector<vitrel::core::position2d<int>>& GetInterfacePositions() { return m_interfacePositions; }
    /// Writes the interface positions: int32 version 1, int32 count, then count pairs of int32 x, y,
    /// little-endian. False when the file takes fewer bytes than given.
    bool SaveInterface(vitrel::io::IWriteFile* file);
    /// Reads what `SaveInterface` wrote into the interface positions; true only for version 1. A
    /// count that is negative or larger than the file, or a file that ends early, leaves the
    /// positions empty and gives false (logged).
    bool LoadInterface(vitrel::io::IReadFile* file);

private:
    PostEffects* m_postEffects = nullptr;
    CGameCamera* m_gameCamera = nullptr;
    CGameObject* m_player = nullptr;
    float m_cinematicFactor = 0.0f;
    float m_cinematicTarget = 0.0f;
    int m_cinematicTime = 0;
    float m_downScale = 1.0f;
    CCollisionManager* m_collisionManager = nullptr;
    bool m_sniperZoom = false;
    std::string m_fileName;

    CWeaponManager* m_weaponManager = nullptr;
    std::vector<vitrel::core::position2d<int>> m_interfacePositions;
};
