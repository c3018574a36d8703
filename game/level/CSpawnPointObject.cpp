#include "game/level/CSpawnPointObject.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/objects/IScriptServices.h"

bool CSpawnPointObject::startPointSet = false;

bool CTemplateSpawnpoint::Load(CMemoryStream* stream)
{
    if (!CComponentBase::Load(stream))
        return false;
    m_levelStart = stream->ReadBool();
    m_forCops = stream->ReadBool();
    m_enabledAtStart = stream->ReadBool();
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
    // The spawn point's handlers are compiled by the level's script host when one is installed.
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
    ReInit(zone);
}

void CSpawnPointObject::ReInit(IZone* zone)
{
    CGameObject::ReInit(zone);
    m_spawnEnabled = m_record->m_enabledAtStart;
}

void CSpawnPointObject::SpawnedHere()
{
    if (m_enterHandler < 0)
        return;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartFunction(m_enterHandler, 0, nullptr);
}
