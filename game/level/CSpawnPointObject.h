#pragma once

#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"

#include <string>

class CMemoryStream;

/// The record of a spawn point: the placement record, three flags and the spawn point's script.
class CTemplateSpawnpoint : public CComponentBase
{
public:
    /// Reads the whole record; false when the stream ends inside it (logged).
    bool Load(CMemoryStream* stream);

    bool m_levelStart = false;
    bool m_forCops = false;
    bool m_enabledAtStart = false;
    /// Lua source of the spawn point's handlers.
    std::string m_script;
};

/// A place where the player starts, respawns, or where multiplayer players of a side appear. A
/// game object of template 13596 that owns its record.
class CSpawnPointObject : public CGameObject
{
public:
    static constexpr short kTemplateId = 13596;

    CSpawnPointObject();
    ~CSpawnPointObject() override = default;

    /// The chunk name the spawn points' scripts are compiled under.
    static constexpr const char* kChunkName = "spawnpoint";

    /// Reads the spawn point's record, takes it as the object's base record (placing the object)
    /// and compiles and runs its script so that its handlers become defined; false when the record
    /// is cut off (logged, nothing compiled).
    bool Create(CMemoryStream* stream);
    /// Joins the zone; the first spawn point initialised in a level without a flagged start becomes
    /// the start; resolves the "Obj<id>_OnEnter" handler; then `ReInit`.
    void Init(IZone* zone) override;
    /// The object's re-initialisation, then the enabled flag back to the record's.
    void ReInit(IZone* zone) override;
    /// Starts the enter handler, when the script defines one, with no parameters.
    void SpawnedHere();

    const CTemplateSpawnpoint& GetRecord() const { return *m_record; }
    bool IsLevelStartPoint() const { return m_record->m_levelStart; }
    bool IsForCops() const { return m_record->m_forCops; }
    bool IsSpawnEnabled() const { return m_spawnEnabled; }
    void SetSpawnEnabled(bool enabled) { m_spawnEnabled = enabled; }
    /// The enter handler's script reference; negative when the script has none.
    int GetEnterHandler() const { return m_enterHandler; }

    /// The level already has a start spawn point (cleared when a level is constructed).
    static bool startPointSet;

private:
    bool m_spawnEnabled = true;
    /// Owned through the object's base record.
    CTemplateSpawnpoint* m_record;
    int m_enterHandler = -1;
};
