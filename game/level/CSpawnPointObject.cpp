/*
 * Builds a spawn point from a level stream and ties it to the level's scripts. Create reads the
 * record and runs its Lua chunk, Init then looks up the enter handler the chunk defined, and
 * SpawnedHere starts it, so the calls have to come in that order. The static startPointSet is
 * shared by all spawn points and lets one of them claim the level start while none is set.
 */
#include "game/level/CSpawnPointObject.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/objects/IScriptServices.h"

#include <cstdio>

bool CSpawnPointObject::startPointSet = false;

bool CTemplateSpawnpoint::Load(CMemoryStream* stream)
{
    if (!CComponentBase::Load(stream))
        return false;
    m_levelStart = stream->ReadBool();
    m_forCops = stream->ReadBool();
    m_enabledAtStart = stream->ReadBool();
    // The error check covers the three flags at once; the script is read only when they came
    // through.
    if (!stream->HasError())
        stream->ReadString(m_script);
    if (stream->HasError())
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "spawn point %d: record cut off", m_id);
        return false;
    }
    return true;
}

CSpawnPointObject::CSpawnPointObject() : CGameObject(kTemplateId), m_record(new CTemplateSpawnpoint)
{
    InitComponentBase(m_record, true);
}

bool CSpawnPointObject::Create(CMemoryStream* stream)
{
    if (!m_record->Load(stream))
        return false;
    // Takes the read id, position, rotation and scale.
    InitComponentBase(m_record, true);
    // Running the chunk defines the spawn point's handlers as globals of the level's script state.
    if (IScriptServices* scripts = IScriptServices::Get())
    {
        const std::string& script = m_record->m_script;
        const int status =
            scripts->LoadFromBuffer(script.c_str(), static_cast<int>(script.size()), kChunkName, true);
        // A failing script is only logged: Create still returns true, so the spawn point exists
        // even when its handlers stay undefined.
        if (status != 0)
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "spawn point %d: its script fails (Lua status %d)",
                                      m_record->m_id, status);
    }
    return true;
}

void CSpawnPointObject::Init(IZone* zone)
{
    CGameObject::Init(zone);
    if (!startPointSet)
    {
        // Without a flagged level start the first spawn point initialised becomes it.
        startPointSet = true;
        if (CLevel* level = CLevel::GetLevel())
            level->SetStartSpawnPointIds(GetId(), GetId());
    }
    m_enterHandler = -1;
    if (IScriptServices* scripts = IScriptServices::Get())
    {
        char name[32];
        // Id 42 gives "Obj42_OnEnter". The longest int takes 11 characters, which makes 22 plus
        // the terminator and fits the buffer.
        std::snprintf(name, sizeof(name), "Obj%d_OnEnter", GetId());
        m_enterHandler = scripts->GetFuncRef(name);
    }
    ReInit(zone);
}

void CSpawnPointObject::ReInit(IZone* zone)
{
    CGameObject::ReInit(zone);
    // Drops any change made through SetSpawnEnabled since the last initialisation.
    m_spawnEnabled = m_record->m_enabledAtStart;
}

void CSpawnPointObject::SpawnedHere()
{
    if (m_enterHandler < 0)
        return;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartFunction(m_enterHandler, 0, nullptr);
}
