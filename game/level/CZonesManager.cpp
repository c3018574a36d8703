/*
 * Keeps the level's zones, its portals and the objects outside every zone in flat lists, and works
 * out each frame which zone the camera is in. The lists are filled first, then Init links them in
 * passes and moves doors into meta zones. After that Update advances the zones and objects, while
 * UpdateVisibility follows the camera from zone to zone and starts the traversal there.
 * Checkpoints rely on list order, and zones and portals are only ever appended.
 */
#include "game/level/CZonesManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CComponentDoor.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/IComponent.h"

#include <algorithm>

using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::os::Printer;
using vitrel::scene::SViewFrustum;

CZonesManager* CZonesManager::Singleton = nullptr;
const SViewFrustum* CZonesManager::Frustum = nullptr;
int CLevel::s_iDebugInfoActiveEnemies = 0;

namespace
{

constexpr int kDoorComponent = 43;

/// The scene's root node, reached from the game's global root; null without a scene.
vitrel::scene::ISceneNode* sceneRoot()
{
    ILevelSystems* systems = ILevelSystems::Get();
    vitrel::scene::ISceneNode* global = systems != nullptr ? systems->GetGlobalRoot() : nullptr;
    if (global == nullptr)
        return nullptr;
    if (vitrel::scene::CSceneManager* manager = global->getSceneManager())
        return manager->getRootSceneNode();
    return global->getParent();
}

} // namespace

// The object's own component is tried first, and the library record by template id only if there
// is no such component or its template is not a CComponentDoor. Passing null for objects skips the
// second step.
int CZonesManager::DoorPortalId(const CGameObject* object, const CGameObjectManager* objects)
{
    if (IComponent* component = object->GetComponent(kDoorComponent))
        if (auto* door = dynamic_cast<CComponentDoor*>(component->GetTemplate()))
            return door->m_value;
    if (objects != nullptr)
        if (auto* door = dynamic_cast<CComponentDoor*>(
                objects->GetComponentTemplateFromObject(object->GetTemplateId(), kDoorComponent)))
            return door->m_value;
    return 0;
}

CZonesManager::CZonesManager()
{
    Singleton = this;
}

CZonesManager::~CZonesManager()
{
    // Zones first: their destruction still sees the portals they list.
    for (CZone* zone : m_zones)
        delete zone;
    m_zones.clear();
    for (CZonePortal* portal : m_portals)
        delete portal;
    m_portals.clear();
    // Objects still global belong to no zone that would delete them (a door whose portal is
    // missing): they go with the manager instead of leaking.
    for (CGameObject* object : m_globalObjects)
        delete object;
    m_globalObjects.clear();
    if (Singleton == this)
        Singleton = nullptr;
    Frustum = nullptr;
}

void CZonesManager::Reset()
{
    m_cameraZone = nullptr;
    m_teleported = false;
}

void CZonesManager::ResetZones()
{
    for (CZone* zone : m_zones)
        zone->Reset();
}

void CZonesManager::Init()
{
    for (CZonePortal* portal : m_portals)
        portal->Init();
    // Pairs are applied after the portal loop because CZonePortal::Init empties the occluding
    // sets. Each pair is entered on both portals so that IsOccludedBy answers the same either way
    // round, and a pair naming an unknown portal is skipped.
    for (const std::pair<int, int>& pair : m_occlusions)
    {
        CZonePortal* a = FindPortal(pair.first);
        CZonePortal* b = FindPortal(pair.second);
        if (a == nullptr || b == nullptr)
            continue;
        a->AddOcclusion(b);
        b->AddOcclusion(a);
    }
    // Each pass runs over every zone before the next begins; the door meta zones made below are
    // appended and take part from the next Init on.
    const std::size_t count = m_zones.size();
    for (std::size_t i = 0; i < count; ++i)
        m_zones[i]->Init1();
    for (std::size_t i = 0; i < count; ++i)
        m_zones[i]->InitZones();
    for (std::size_t i = 0; i < count; ++i)
        m_zones[i]->Init2();
    for (std::size_t i = 0; i < count; ++i)
        m_zones[i]->UpdateAddRemoveLists();
    for (std::size_t i = 0; i < m_globalObjects.size(); ++i)
        m_globalObjects[i]->Init(nullptr);

    // Doors are collected first because the loop below erases from m_globalObjects, which would
    // invalidate an iteration over that list.
    std::vector<CGameObject*> doors;
    for (CGameObject* object : m_globalObjects)
        if (object->GetTemplateId() == kDoorTemplateId)
            doors.push_back(object);
    CLevel* level = CLevel::GetLevel();
    const CGameObjectManager* objects = level != nullptr ? level->LoadingObjects() : nullptr;
    for (CGameObject* door : doors)
    {
        const CZonePortal* portal = FindPortal(DoorPortalId(door, objects));
        if (portal == nullptr || portal->GetZone1() == nullptr || portal->GetZone2() == nullptr)
            continue;
        // Doors between the same two zones share one meta zone: a portal joining 4 and 7 and
        // another joining 7 and 4 both give the zone whose members are 4 and 7.
        CZone* meta = FindOrCreateMetaZone(portal->GetZoneId1(), portal->GetZoneId2());
        door->SetZone(meta);
        meta->UpdateAddRemoveLists();
        // Left in the list, the door would still be updated, saved and drawn by this manager and
        // deleted by its destructor, although it now has a zone.
        RemoveGlobalObject(door);
    }
}

void CZonesManager::AddZone(CZone* zone)
{
    m_zones.push_back(zone);
    if (vitrel::scene::ISceneNode* root = sceneRoot())
        if (vitrel::scene::ISceneNode* node = zone->GetSceneNode())
            root->addChild(node);
}

void CZonesManager::AddPortal(CZonePortal* portal)
{
    m_portals.push_back(portal);
}

void CZonesManager::RemoveGlobalObject(CGameObject* object)
{
    auto found = std::find(m_globalObjects.begin(), m_globalObjects.end(), object);
    if (found != m_globalObjects.end())
        m_globalObjects.erase(found);
}

CZone* CZonesManager::FindZone(int id) const
{
    for (CZone* zone : m_zones)
        if (zone->GetZoneId() == id)
            return zone;
    return nullptr;
}

int CZonesManager::FindZoneIndex(int id) const
{
    for (std::size_t i = 0; i < m_zones.size(); ++i)
        if (m_zones[i]->GetZoneId() == id)
            return static_cast<int>(i);
    return -1;
}

CZone* CZonesManager::GetZoneFromIndex(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_zones.size())
        return nullptr;
    return m_zones[static_cast<std::size_t>(index)];
}

CZonePortal* CZonesManager::FindPortal(int id) const
{
    for (CZonePortal* portal : m_portals)
        if (portal->GetId() == id)
            return portal;
    return nullptr;
}

CWayPointObject* CZonesManager::FindWayPoint(int id) const
{
    for (CZone* zone : m_zones)
        if (CWayPointObject* waypoint = zone->GetWayPoint(id))
            return waypoint;
    return nullptr;
}

CGameObject* CZonesManager::FindObject(int id)
{
    for (CZone* zone : m_zones)
        if (CGameObject* object = zone->FindObject(id))
            return object;
    return nullptr;
}

CZone* CZonesManager::GetZoneFromPos(const vector3d<float>& position) const
{
    for (CZone* zone : m_zones)
        if (zone->GetBoundingBox().isPointInside(position))
            return zone;
    return nullptr;
}

CZone* CZonesManager::FindOrCreateMetaZone(int zoneA, int zoneB)
{
    for (CZone* zone : m_zones)
    {
        // The shared id only marks candidates; the two member ids, compared both ways round, tell
        // one door meta zone from another.
        if (zone->GetZoneId() != kDoorMetaZoneId)
            continue;
        const std::vector<int>& members = zone->GetMemberZoneIds();
        if (members.size() == 2 &&
            ((members[0] == zoneA && members[1] == zoneB) || (members[0] == zoneB && members[1] == zoneA)))
            return zone;
    }
    CTemplateMetaZone record;
    record.m_id = kDoorMetaZoneId;
    record.m_position.set(0.0f, 0.0f, 0.0f);
    record.m_rotation.set(0.0f, 0.0f, 0.0f);
    record.m_scale.set(0.0f, 0.0f, 0.0f);
    record.m_zones = {zoneA, zoneB};
    auto* meta = new CZone;
    meta->CreateMetaZone(&record);
    CLevel* level = CLevel::GetLevel();
    if (CCollisionManager* collision = level != nullptr ? level->GetCollisionManager() : nullptr)
        meta->SetCollisionZoneIndex(collision->AddCollisionZone(meta));
    AddZone(meta);
    meta->Init1();
    meta->Init2();
    return meta;
}

void CZonesManager::Update(float elapsed)
{
    CLevel::s_iDebugInfoActiveZones.clear();
    CLevel::s_iDebugInfoActiveMetaZones.clear();
    CLevel::s_iDebugInfoActiveEnemies = 0;
    // The fraction is dropped, not carried over: 16.7 becomes 16 on each call.
    const int ms = static_cast<int>(elapsed);
    for (std::size_t i = 0; i < m_zones.size(); ++i)
    {
        CZone* zone = m_zones[i];
        // Door meta zones have id -13 and so stay out of the debug lists, but they are updated
        // like the others.
        if (zone->IsActive() && zone->GetZoneId() > 0)
        {
            if (zone->IsMetaZone())
                CLevel::s_iDebugInfoActiveMetaZones.push_back(zone->GetZoneId());
            else
                CLevel::s_iDebugInfoActiveZones.push_back(zone->GetZoneId());
        }
        zone->Update(ms);
    }
    for (std::size_t i = 0; i < m_globalObjects.size(); ++i)
        m_globalObjects[i]->Update(ms);
}

void CZonesManager::UpdateVisibility(const SViewFrustum* frustum)
{
    if (frustum == nullptr)
        return;
    // Just the pointer is kept, so the caller's frustum has to stay alive for as long as Draw may
    // read it.
    Frustum = frustum;
    const vector3d<float>& camera = frustum->CameraPosition;
    if (m_cameraZone != nullptr)
    {
        // Done before the zone can change, since afterwards m_cameraZone may name another zone and
        // the one last shown would no longer be at hand.
        m_cameraZone->SetInvisible();
        if (m_camPathPending)
        {
            // A path without a start zone is dropped: the camera keeps its zone this frame.
            m_camPathPending = false;
            if (m_camPathZone != nullptr)
                if (CZone* reached = m_camPathZone->CheckChangedZone(m_camPath))
                    m_cameraZone = reached;
        }
        else if (!m_teleported)
        {
            // Normal movement is tested along the segment from the last camera position to the
            // present one; null means no change of zone. After a teleport that segment would join
            // two unrelated places, so the test is skipped once and the zone set by TeleportInZone
            // stands.
            if (CZone* reached = m_cameraZone->CheckChangedZone(m_lastCameraPosition, camera, nullptr))
                m_cameraZone = reached;
        }
    }
    // The position search is used only when no zone is known, as at the start or after Reset.
    // Otherwise the tracked zone is kept even if the camera lies outside its box.
    if (m_cameraZone == nullptr)
        m_cameraZone = GetZoneFromPos(camera);
    // Recorded after a path or teleport too, so that the next frame's segment begins where the
    // camera really is.
    m_lastCameraPosition = camera;
    m_teleported = false;
    if (m_cameraZone != nullptr)
        m_cameraZone->SetVisible(frustum);
}

void CZonesManager::TeleportInZone(CZone* zone)
{
    for (CZone* each : m_zones)
        each->SetInvisible();
    m_cameraZone = zone;
    // Makes the next UpdateVisibility skip the crossing test; that update clears the flag again. A
    // pending camera path still takes precedence over it.
    m_teleported = true;
    if (zone != nullptr)
        zone->ForceVisible();
    CLevel* level = CLevel::GetLevel();
    if (CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr)
        player->ResetOldPosition();
}

void CZonesManager::SetCamPath(const std::vector<vector3d<float>>& path, CZone* zone)
{
    // The path is copied and used once, by the next UpdateVisibility that has a camera zone; a
    // second call before then replaces the first. The zone is held by pointer and must still exist
    // at that time.
    m_camPathPending = true;
    m_camPath = path;
    m_camPathZone = zone;
}

void CZonesManager::UpdateNavMeshVisibility()
{
    for (CZone* zone : m_zones)
        zone->UpdateNavMeshVisibility();
}

void CZonesManager::SaveSave(CMemoryStream* stream)
{
    // Each list is written as a count followed by its entries in list order. SaveLoad reads in the
    // same order, so a change here needs the same change there.
    stream->WriteShort(static_cast<short>(m_zones.size()));
    for (CZone* zone : m_zones)
        zone->SaveSave(stream);
    stream->WriteShort(static_cast<short>(m_portals.size()));
    for (CZonePortal* portal : m_portals)
        portal->SaveSave(stream);
    stream->WriteShort(static_cast<short>(m_globalObjects.size()));
    for (CGameObject* object : m_globalObjects)
        object->SaveSave(stream);
}

bool CZonesManager::SaveLoad(CMemoryStream* stream)
{
    // The block belongs to this level's lists: a count that does not match means the blocks would
    // be read into the wrong zones, portals or objects.
    unsigned short count = 0;
    if (!stream->Read(count) || count != m_zones.size())
    {
        Printer::logf(vitrel::ELL_ERROR, "checkpoint: %u zones saved, the level has %zu", count,
                      m_zones.size());
        return false;
    }
    // Each block is applied as it is read, so a later mismatch returns false with the earlier
    // zones already changed; nothing is rolled back.
    for (CZone* zone : m_zones)
        if (!zone->SaveLoad(stream))
            return false;
    if (!stream->Read(count) || count != m_portals.size())
    {
        Printer::logf(vitrel::ELL_ERROR, "checkpoint: %u portals saved, the level has %zu", count,
                      m_portals.size());
        return false;
    }
    // CZonePortal::SaveLoad returns nothing, so a stream that fails here is noticed at the next
    // Read or by the HasError test at the end.
    for (CZonePortal* portal : m_portals)
        portal->SaveLoad(stream);
    // Fewer saved objects than listed are accepted: with 3 saved and 5 in the list, the first 3
    // are loaded and the other 2 are left as they are.
    if (!stream->Read(count) || count > m_globalObjects.size())
    {
        Printer::logf(vitrel::ELL_ERROR, "checkpoint: %u global objects saved, the level has %zu", count,
                      m_globalObjects.size());
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!m_globalObjects[i]->SaveLoad(stream))
            return false;
    return !stream->HasError();
}

void CZonesManager::Draw()
{
    for (CZone* zone : m_zones)
        zone->Draw();
    if (m_cameraZone != nullptr && Frustum != nullptr)
    {
        for (const CZonePortal* portal : m_cameraZone->GetPortals())
        {
            aabbox3d<float> box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
            for (int i = 0; i < 4; ++i)
                box.addInternalPoint(portal->GetVertex(i));
            bool seen = !Frustum->missesBoundingBox(box);
            for (int plane = 0; seen && plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
                seen = !Frustum->isOutside(box, plane);
            if (seen)
                portal->Draw();
        }
    }
    for (CGameObject* object : m_globalObjects)
        object->Draw();
}
