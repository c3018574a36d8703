#include "game/level/CZone.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentMetaZone.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"

#include <algorithm>

using vitrel::os::Printer;

namespace
{

constexpr int kEventObjectUnloaded = 36;
constexpr int kEventWaypointUnloaded = 37;
constexpr short kDoorTemplateId = 20001;

bool WantsZone(int id)
{
    CLevel* level = CLevel::GetLevel();
    return level == nullptr || level->ShouldLoadZone(id);
}

} // namespace

CZone::CZone() = default;

CZone::~CZone()
{
    UpdateAddRemoveLists();
    Unload(true);
}

bool CZone::Create(CMemoryStream* stream)
{
    CComponentBase head;
    const bool headOk = head.Load(stream);
    m_id = head.m_id;
    if (headOk)
    {
        stream->ReadString(m_batchFile);
        stream->ReadString(m_ambianceSound);
        m_bloom = stream->ReadFloat();
        m_exterior = stream->ReadBool();
    }
    if (!headOk || stream->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "zone %d: record cut off", m_id);
        return false;
    }
    if (WantsZone(m_id))
        Load();
    return true;
}

bool CZone::CreateMetaZone(CMemoryStream* stream)
{
    CComponentBase head;
    CComponentMetaZone members;
    std::string batchFile;
    bool ok = head.Load(stream) && members.Load(stream);
    if (ok)
        ok = stream->ReadString(batchFile) && !stream->HasError();
    if (!ok)
    {
        Printer::logf(vitrel::ELL_ERROR, "meta zone %d: record cut off", head.m_id);
        m_id = head.m_id;
        return false;
    }
    CreateMetaZone(head.m_id, members.m_zones, batchFile);
    return true;
}

void CZone::CreateMetaZone(int id, const std::vector<int>& members, const std::string& batchFile)
{
    m_id = id;
    m_memberIds = members;
    m_batchFile = batchFile;
    if (WantsZone(m_id))
        Load();
}

void CZone::Load()
{
    m_contentLoaded = true;
}

void CZone::Unload(bool global)
{
    GlobalEventManager* events = GlobalEventManager::Singleton;
    // Spawn points that never joined the objects (the zone unloads before its Init2) are deleted
    // here; the others go with the objects, so they are sorted out before any is deleted.
    std::vector<CSpawnPointObject*> unjoined;
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        if (spawnPoint->GetZone() != this)
            unjoined.push_back(spawnPoint);
    for (CGameObject* object : m_objects)
    {
        if (events != nullptr)
            events->raiseAsync(EvGenericParam(kEventObjectUnloaded, object));
        if (object->GetPool() == nullptr)
            delete object;
    }
    m_objects.clear();
    m_coverPoints.clear();
    for (CSpawnPointObject* spawnPoint : unjoined)
        delete spawnPoint;
    m_spawnPoints.clear();
    for (CWayPointObject* waypoint : m_waypoints)
    {
        if (events != nullptr)
            events->raiseAsync(EvGenericParam(kEventWaypointUnloaded, waypoint));
        delete waypoint;
    }
    m_waypoints.clear();
    m_contentLoaded = false;
    if (global)
    {
        if (events != nullptr)
            for (const auto& entry : GetReceiverMap())
                events->detach(entry.first, this);
    }
    else
    {
        for (const auto& entry : GetReceiverMap())
            for (IEventRecv* receiver : std::vector<IEventRecv*>(entry.second.begin(), entry.second.end()))
                detach(entry.first, receiver);
    }
}

void CZone::Init1()
{
    for (CWayPointObject* waypoint : m_waypoints)
        waypoint->Init(this);
    UpdateAddRemoveLists();
}

void CZone::InitZones()
{
    for (CGameObject* object : std::vector<CGameObject*>(m_objects))
        if (object->GetTemplateId() != kDoorTemplateId && object->GetHomeZone() != nullptr)
            object->SetZone(object->GetHomeZone());
    UpdateAddRemoveLists();
}

void CZone::Init2()
{
    if (CZonesManager::Singleton != nullptr)
        for (int member : m_memberIds)
            if (CZone* zone = CZonesManager::Singleton->FindZone(member))
                zone->m_metaZones.push_back(this);
    m_coverPoints.clear();
    UpdateAddRemoveLists();
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        spawnPoint->Init(this);
    for (CGameObject* object : std::vector<CGameObject*>(m_objects))
        object->Init(this);
    UpdateAddRemoveLists();
}

void CZone::UpdateAddRemoveLists()
{
    for (CGameObject* object : m_pendingAdd)
    {
        auto removal = std::find(m_pendingRemove.begin(), m_pendingRemove.end(), object);
        if (removal != m_pendingRemove.end())
            m_pendingRemove.erase(removal);
        else
            m_objects.push_back(object);
    }
    m_pendingAdd.clear();
    for (CGameObject* object : m_pendingRemove)
    {
        auto found = std::find(m_objects.begin(), m_objects.end(), object);
        if (found != m_objects.end())
            m_objects.erase(found);
    }
    m_pendingRemove.clear();
}

void CZone::AddSpawnPoint(CSpawnPointObject* spawnPoint)
{
    if (spawnPoint->GetZone() != this)
        m_spawnPoints.push_back(spawnPoint);
}

void CZone::AddWayPoint(CWayPointObject* waypoint)
{
    m_waypoints.push_back(waypoint);
}

CSpawnPointObject* CZone::FindSpawnPoint(int id) const
{
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        if (spawnPoint->GetId() == id)
            return spawnPoint;
    return nullptr;
}

CSpawnPointObject* CZone::FindFirstSpawnPointEnabled() const
{
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        if (spawnPoint->IsSpawnEnabled())
            return spawnPoint;
    return nullptr;
}

CWayPointObject* CZone::GetWayPoint(int id) const
{
    for (CWayPointObject* waypoint : m_waypoints)
        if (waypoint->m_id == id)
            return waypoint;
    return nullptr;
}

IZone* CZone::CheckChangedZone(const vitrel::core::vector3d<float>& from,
                               const vitrel::core::vector3d<float>& to)
{
    // Portals do not test crossings yet, so a movement stays in its zone.
    return this;
}

void CZone::AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints)
{
    m_coverPoints.insert(m_coverPoints.end(), coverPoints.begin(), coverPoints.end());
}

CGameObject* CZone::FindObject(int id)
{
    for (CGameObject* object : m_objects)
        if (object->GetId() == id)
            return object;
    return nullptr;
}

void CZone::onEvent(const IEvent* event, const EventManager* manager)
{
    // Global events reach the zone's objects only while the zone is active.
    if (m_activeCount > 0 && event != nullptr)
        raiseAsync(*event);
}
