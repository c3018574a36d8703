/*
 * Keeps one level zone's content and runs it from loading to unloading. Create reads the record
 * and may load the batch; Init1 links waypoints, and Init2 links meta zones, initialises objects
 * and computes the bounding box. Objects join and leave through two pending lists applied by
 * UpdateAddRemoveLists, so loops over the object vector are not disturbed. Visibility spreads
 * through portals and raises an active count, which Update compares with the last frame's to send
 * activity events and to decide which objects run. Movements are followed through the same
 * portals, and checkpoints hold one block per saved object.
 */
#include "game/level/CZone.h"

#include "engine/core/IDevice.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/scene/CBatchMesh.h"
#include "engine/scene/CBatchSceneNode.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZoneSceneNode.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/DebugRender.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"

#include <algorithm>
#include <limits>

using vitrel::os::Printer;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

// The first two ids are raised through the global event manager; the two component ids are handed
// straight to each object's OnEvent.
constexpr int kEventObjectUnloaded = 36;
constexpr int kEventWaypointUnloaded = 37;
constexpr int kComponentEventBecameActive = 17;
constexpr int kComponentEventBecameInactive = 18;
constexpr short kDoorTemplateId = 20001;
/// Length of the debug line drawn up from each cover point.
constexpr float kCoverLineHeight = 600.0f;
/// Room a visibility traversal reserves for its visited portals.
constexpr std::size_t kVisitedReserve = 32;

// Without a level every zone is wanted, so a zone created on its own still loads its content.
bool WantsZone(int id)
{
    CLevel* level = CLevel::GetLevel();
    return level == nullptr || level->ShouldLoadZone(id);
}

// Null when no level exists, which Update checks for before both of its uses.
CCollisionManager* LevelCollisionManager()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetCollisionManager() : nullptr;
}

/// The segment of a batch handle: the handle indexes the mesh's table of (batch, position) pairs,
/// and the segment's storage position is the batch's first segment plus that position. Null for a
/// handle that names nothing of the mesh.
const vitrel::scene::CBatchMesh::SSegment* BatchSegment(const vitrel::scene::CBatchMesh& mesh,
                                                        std::int32_t handle)
{
    const vitrel::scene::CBatchMesh::SegmentInfoTable& infos = mesh.getSegmentInfos();
    if (handle < 0 || static_cast<std::size_t>(handle) >= infos.size())
        return nullptr;
    const vitrel::scene::CBatchMesh::SSegmentInfo& info = infos[static_cast<std::size_t>(handle)];
    if (info.Batch >= mesh.getBatches().size())
        return nullptr;
    // The sum is made in 64 bits because a 32-bit one could wrap round to a small index that looks
    // valid. A first segment of 40 and a position of 3 give 43, which is narrowed again only after
    // the check against the segment count.
    const std::uint64_t position =
        static_cast<std::uint64_t>(mesh.getBatches()[info.Batch].FirstSegment) + info.Position;
    if (position >= mesh.getSegmentCount())
        return nullptr;
    return mesh.getSegment(static_cast<std::uint32_t>(position));
}

/// The tight axis-aligned box of `box` transformed by `m`: from the translation, each output axis
/// adds per input axis the smaller and the larger of the element times the box's minimum and
/// maximum.
vitrel::core::aabbox3d<float> TransformBoxTight(const vitrel::core::CMatrix4<float>& m,
                                                const vitrel::core::aabbox3d<float>& box)
{
    const float minIn[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const float maxIn[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    // Both corners start at the translation, elements 12 to 14, and grow from there by one
    // contribution per input axis.
    float minOut[3] = {m[12], m[13], m[14]};
    float maxOut[3] = {m[12], m[13], m[14]};
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in)
        {
            const float element = m[static_cast<unsigned>(in * 4 + out)];
            // A negative element swaps the ends of the range: element -2 with a box side from 1 to
            // 3 gives a = -2 and b = -6, so the minimum takes -6 and the maximum -2. This makes
            // transforming all eight corners unnecessary.
            const float a = element * minIn[in];
            const float b = element * maxIn[in];
            minOut[out] += std::min(a, b);
            maxOut[out] += std::max(a, b);
        }
    return vitrel::core::aabbox3d<float>(vector3df(minOut[0], minOut[1], minOut[2]),
                                         vector3df(maxOut[0], maxOut[1], maxOut[2]));
}

} // namespace

// Templates

bool CTemplateZone::Load(CMemoryStream* stream)
{
    bool ok = CComponentBase::Load(stream);
    if (ok)
    {
        stream->ReadString(m_batchFile);
        stream->ReadString(m_ambianceSound);
        m_bloom = stream->ReadFloat();
        m_exterior = stream->ReadBool();
        // One check after the last field covers all four reads, so a record that ends in the
        // middle is refused as a whole.
        ok = !stream->HasError();
    }
    if (!ok)
        Printer::logf(vitrel::ELL_ERROR, "zone %d: record cut off", m_id);
    return ok;
}

bool CTemplateMetaZone::Load(CMemoryStream* stream)
{
    // The two base parts are read in stream order, and the second is not touched once the first
    // has failed.
    bool ok = CComponentBase::Load(stream) && CComponentMetaZone::Load(stream);
    if (ok)
        ok = stream->ReadString(m_batchFile) && !stream->HasError();
    if (!ok)
        Printer::logf(vitrel::ELL_ERROR, "meta zone %d: record cut off", m_id);
    return ok;
}

// Construction

CZone::CZone()
{
    // The node gets the address of the zone's own frustum list, which SetVisible fills and
    // SetInvisible clears, so the zone must not move in memory while the node uses it. The id -1
    // holds until a record supplies the real one.
    m_sceneNode = new CZoneSceneNode(-1, &m_clipFrustums);
    m_sceneNode->setVisible(false);
}

CZone::~CZone()
{
    // Objects still waiting to join are moved into the vector first, so that Unload deletes them
    // too. Unload also has to come before the scene node goes, because the batch node it releases
    // is a child of that node.
    UpdateAddRemoveLists();
    Unload(true);
    m_sceneNode->remove();
    m_sceneNode->drop();
    m_sceneNode = nullptr;
}

bool CZone::Create(CMemoryStream* stream)
{
    CTemplateZone record;
    const bool ok = record.Load(stream);
    // The id is kept even when the record is cut off; the other fields are taken over only after a
    // complete read.
    m_id = record.m_id;
    if (!ok)
        return false;
    m_ambianceSound = record.m_ambianceSound;
    m_bloom = record.m_bloom;
    m_exterior = record.m_exterior;
    m_sceneNode->updateAbsolutePosition(false);
    m_sceneNode->setID(m_id);
    // The file name is stored even when the level does not want the zone now, so that a later Load
    // can find it.
    m_batchFile = record.m_batchFile;
    if (WantsZone(m_id))
        Load();
    return true;
}

bool CZone::CreateMetaZone(CMemoryStream* stream)
{
    CTemplateMetaZone record;
    if (!record.Load(stream))
    {
        m_id = record.m_id;
        return false;
    }
    CreateMetaZone(&record);
    return true;
}

// Serves the stream version above and callers that already hold a filled record. The member ids
// are only stored here; Init2 looks them up through the zones manager.
void CZone::CreateMetaZone(const CTemplateMetaZone* record)
{
    m_id = record->m_id;
    m_sceneNode->updateAbsolutePosition(false);
    m_sceneNode->setID(m_id);
    m_memberIds = record->m_zones;
    m_batchFile = record->m_batchFile;
    if (WantsZone(m_id))
        Load();
}

// Content

void CZone::Load()
{
    // Set before anything can fail: a zone without a batch file, or with one that cannot be
    // opened, still counts as loaded.
    m_contentLoaded = true;
    if (m_batchFile.empty())
        return;
    // A reload runs after an unload; a second load must not leak the first batch.
    ReleaseBatch();
    // A missing driver, device or file system leaves the file null, so each of these cases ends in
    // the warning below.
    vitrel::video::IVideoDriver* driver = LEVEL_GetVideoDriver();
    vitrel::io::IFileSystem* fileSystem = driver != nullptr && driver->getDevice() != nullptr
                                              ? driver->getDevice()->getFileSystem().get()
                                              : nullptr;
    vitrel::io::IReadFile* file =
        fileSystem != nullptr ? fileSystem->createAndOpenFile(m_batchFile.c_str()) : nullptr;
    if (file == nullptr)
    {
        Printer::logf(vitrel::ELL_WARNING, "zone %d: batch file \"%s\" cannot be opened", m_id,
                      m_batchFile.c_str());
        return;
    }
    // The reference from this new belongs to the zone and is given up in ReleaseBatch; the parent
    // node's link is separate and is cut there by remove().
    m_batchNode = new vitrel::scene::CBatchSceneNode(-1);
    m_sceneNode->addChild(m_batchNode);
    if (const boost::intrusive_ptr<vitrel::scene::CBatchMesh>& mesh = m_batchNode->getBatchMesh())
    {
        ILevelLoadingServices* services = ILevelLoadingServices::Get();
        mesh->load(file, driver, fileSystem, nullptr,
                   services != nullptr ? services->GetColladaFactory() : nullptr);
        m_batchNode->setup(false, driver);
    }
    file->drop();
}

// With `global` set the whole level goes: links from other zones are left alone and the zone's
// registrations with the global event manager end. Without it the zone itself stays, so links into
// it are cut and only the receivers of its content are dropped.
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
        // An object that has a pool is not the zone's to delete; the zone only forgets it.
        if (object->GetPool() == nullptr)
            delete object;
    }
    m_objects.clear();
    m_coverPoints.clear();
    for (CSpawnPointObject* spawnPoint : unjoined)
        delete spawnPoint;
    m_spawnPoints.clear();
    // A zone-group switch keeps the other zones: their waypoints may link into this one, and those
    // links end here instead of pointing at deleted waypoints. (A global unload is the level going,
    // every zone with it.)
    if (!global && CZonesManager::Singleton != nullptr && !m_waypoints.empty())
        for (CZone* zone : CZonesManager::Singleton->GetZones())
            if (zone != this)
                for (CWayPointObject* other : zone->m_waypoints)
                    if (other->GetNext() != nullptr && std::find(m_waypoints.begin(), m_waypoints.end(),
                                                                 other->GetNext()) != m_waypoints.end())
                        other->Unlink(other->GetNext());
    for (CWayPointObject* waypoint : m_waypoints)
    {
        if (events != nullptr)
            events->raiseAsync(EvGenericParam(kEventWaypointUnloaded, waypoint));
        delete waypoint;
    }
    m_waypoints.clear();
    ReleaseNavMeshes();
    ReleaseBatch();
    m_contentLoaded = false;
    if (global)
        DetachAllEventsFromGlobalEventManager();
    else
        DetachObjectEvents();
}

// A next waypoint may lie in another zone, so the waypoints of all zones must have been added
// before the first zone runs this. One that is not found leaves the link null.
void CZone::Init1()
{
    for (CWayPointObject* waypoint : m_waypoints)
        waypoint->Init(this);
    UpdateAddRemoveLists();
}

// Sends the objects back to their home zones, except those with the door template id, which keep
// the zone they are in.
void CZone::InitZones()
{
    // An object without a start zone (one that joined the zone at run time) leaves it.
    for (CGameObject* object : m_objects)
        if (object->GetTemplateId() != kDoorTemplateId)
            object->SetZone(object->GetHomeZone());
    // Changes queued on this zone by the loop are applied only now, after the walk over the vector
    // has ended.
    UpdateAddRemoveLists();
}

// Depth-first search along the links from a zone to its meta zones, with an explicit stack; `seen`
// keeps a zone reached by two ways from being expanded twice. Equal arguments give true at once,
// which catches a meta zone naming itself. If 20 has already listed 10 as a member, 10 links to
// 20, so when 10 lists 20 the search from 10 finds it and the link is refused.
bool CZone::ReachesThroughMetaZones(const CZone* from, const CZone* to)
{
    std::vector<const CZone*> pending{from};
    std::vector<const CZone*> seen;
    while (!pending.empty())
    {
        const CZone* zone = pending.back();
        pending.pop_back();
        if (zone == to)
            return true;
        if (std::find(seen.begin(), seen.end(), zone) != seen.end())
            continue;
        seen.push_back(zone);
        pending.insert(pending.end(), zone->m_metaZones.begin(), zone->m_metaZones.end());
    }
    return false;
}

void CZone::Init2()
{
    if (CZonesManager::Singleton != nullptr)
        for (int member : m_memberIds)
            if (CZone* zone = CZonesManager::Singleton->FindZone(member))
            {
                // Meta zones may nest, but a link that closes a loop (a meta zone naming itself,
                // or one that its own member already leads to) would make the traversal run
                // round the loop without end.
                if (ReachesThroughMetaZones(this, zone))
                {
                    Printer::logf(vitrel::ELL_WARNING,
                                  "meta zone %d: member %d would close a loop of meta zones; ignored", m_id,
                                  member);
                    continue;
                }
                // The link runs from the member to its meta zone, so that showing the member shows
                // the meta zone as well.
                zone->m_metaZones.push_back(this);
            }
    // Cover points added before this are forgotten, so AddCoverPoints has to be called later than
    // this line to have a lasting effect.
    m_coverPoints.clear();
    UpdateAddRemoveLists();
    // Objects queued by these calls, or by the object loop below, join in the last list pass only,
    // so that loop does not call Init on them.
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        spawnPoint->Init(this);
    // The box starts inside out, so the first box added replaces both corners: a side from 0 to 5
    // gives min(largest, 0) = 0 and max(-largest, 5) = 5. A zone with neither scene nodes nor a
    // batch keeps the inverted box.
    const float largest = std::numeric_limits<float>::max();
    m_boundingBox = vitrel::core::aabbox3d<float>(vector3df(largest, largest, largest),
                                                  vector3df(-largest, -largest, -largest));
    // Objects join and leave through the pending lists only, so the vector stays as it is here.
    for (CGameObject* object : m_objects)
    {
        object->Init(this);
        if (vitrel::scene::ISceneNode* node = object->GetSceneNode())
        {
            // Init may have moved the object, so the absolute transformation is refreshed before
            // the transformed box is taken from it.
            node->updateAbsolutePosition(true);
            m_boundingBox.addInternalBox(node->getTransformedBoundingBox());
        }
    }
    if (m_batchNode != nullptr)
        m_boundingBox.addInternalBox(m_batchNode->getTransformedBoundingBox());
    UpdateAddRemoveLists();
}

// An addition and a removal of the same object cancel out, whichever was queued first. With A and
// B waiting to join and A also waiting to leave, only B is added; an object already in the zone
// that was removed and added again simply stays. Duplicates are not checked, so an object that is
// already listed must not be queued for joining alone.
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
    // Only removals without a matching addition are left here; one for an object that is not in
    // the vector has no effect.
    for (CGameObject* object : m_pendingRemove)
    {
        auto found = std::find(m_objects.begin(), m_objects.end(), object);
        if (found != m_objects.end())
            m_objects.erase(found);
    }
    m_pendingRemove.clear();
}

// Contents

void CZone::AddObject(CGameObject* object)
{
    // Takes effect at the next list pass; until then FindObject does not see the object.
    m_pendingAdd.push_back(object);
}

// The object is only taken off the list at the next pass and is not deleted, so from then on
// Unload will not free it either.
void CZone::RemoveObject(CGameObject* object)
{
    m_pendingRemove.push_back(object);
}

void CZone::AddSpawnPoint(CSpawnPointObject* spawnPoint)
{
    // A spawn point that already has this zone is not listed again. Unload uses the same test to
    // tell the joined spawn points from those it must delete itself.
    if (spawnPoint->GetZone() != this)
        m_spawnPoints.push_back(spawnPoint);
}

// The zone takes ownership: Unload deletes the waypoint.
void CZone::AddWayPoint(CWayPointObject* waypoint)
{
    m_waypoints.push_back(waypoint);
}

// Only cover points whose Init accepts this zone are kept. The zone does not own them; Unload just
// empties the list.
void CZone::AddCoverPoints(const std::vector<CCoverPoint*>& coverPoints)
{
    for (CCoverPoint* coverPoint : coverPoints)
        if (coverPoint->Init(this))
            m_coverPoints.push_back(coverPoint);
}

// The portal is not owned. Reset empties this list, so portals have to be added again after a
// restart.
void CZone::AddPortal(CZonePortal* portal)
{
    m_portals.push_back(portal);
}

CGameObject* CZone::FindObject(int id)
{
    // Objects waiting to leave are still found, as they stay in the vector until the next list
    // pass.
    for (CGameObject* object : m_objects)
        if (object->GetId() == id)
            return object;
    return nullptr;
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

// With duplicate ids the waypoint added first wins.
CWayPointObject* CZone::GetWayPoint(int id) const
{
    for (CWayPointObject* waypoint : m_waypoints)
        if (waypoint->m_id == id)
            return waypoint;
    return nullptr;
}

// True means the zone has taken the mesh over and will destroy it; after false it is still the
// caller's. A mesh is refused while no destroy hook is set, because the zone could not free it.
// For meshes A, B and C in turn, A becomes the first mesh, B the alternate, and C destroys B and
// takes its place.
bool CZone::SetNavMesh(CNavMesh* mesh)
{
    if (mesh == nullptr || s_navMeshHooks.destroy == nullptr)
        return false;
    if (m_navMesh == nullptr)
    {
        m_navMesh = mesh;
        return true;
    }
    // The last mesh read is the alternate one.
    if (m_altNavMesh != nullptr && m_altNavMesh != mesh)
        s_navMeshHooks.destroy(m_altNavMesh);
    m_altNavMesh = mesh;
    return true;
}

// There is no fallback to the first mesh: the result is null when the alternate one is selected
// but was never set.
CNavMesh* CZone::GetNavMesh() const
{
    return m_useAltNavMesh ? m_altNavMesh : m_navMesh;
}

// Hands the level's debug switch to the mesh in use; without a mesh or a hook nothing happens.
void CZone::UpdateNavMeshVisibility()
{
    if (CNavMesh* mesh = GetNavMesh())
        if (s_navMeshHooks.setVisible != nullptr)
            s_navMeshHooks.setVisible(mesh, CLevel::s_bDebugNavMesh);
}

void CZone::ReleaseNavMeshes()
{
    // Going through the addresses lets the loop clear the members themselves, so the next mesh set
    // after an unload is the first mesh again.
    for (CNavMesh** mesh : {&m_navMesh, &m_altNavMesh})
    {
        if (*mesh != nullptr && s_navMeshHooks.destroy != nullptr)
            s_navMeshHooks.destroy(*mesh);
        *mesh = nullptr;
    }
}

// May be called again when the batch is already gone, as happens when Load follows Unload.
void CZone::ReleaseBatch()
{
    if (m_batchNode == nullptr)
        return;
    m_batchNode->remove();
    m_batchNode->drop();
    m_batchNode = nullptr;
}

// Activity and per-frame update

void CZone::RegisterActive()
{
    // Only the count changes here. Update turns a change into events once per frame, so an
    // activation that is taken back before the next Update goes unnoticed.
    ++m_activeCount;
}

// Has to match an earlier RegisterActive: below zero the zone is not active, yet Update's test for
// exactly zero would send no inactive event.
void CZone::UnregisterActive()
{
    --m_activeCount;
}

void CZone::OnBecomeActive()
{
    for (CGameObject* object : m_objects)
        object->OnEvent(kComponentEventBecameActive, nullptr);
}

void CZone::OnBecomeInactive()
{
    for (CGameObject* object : m_objects)
        object->OnEvent(kComponentEventBecameInactive, nullptr);
}

void CZone::Update(int elapsedMs)
{
    CCollisionManager* collisions = LevelCollisionManager();
    // This call and the one at the end bracket the whole update, so the forced zone applies only
    // while this zone runs. A return added between them would leave it set.
    if (collisions != nullptr)
        collisions->ForceCheckZone(this);
    // Only a change between zero and non-zero sends events: a count going from 0 to 2 activates
    // once, 2 to 1 sends nothing, and 1 to 0 deactivates.
    if (m_activeCount > 0 && m_previousActiveCount == 0)
        OnBecomeActive();
    else if (m_activeCount == 0 && m_previousActiveCount != 0)
        OnBecomeInactive();
    m_previousActiveCount = m_activeCount;
    // Objects queued since the last frame, or by the activity events just sent, join or leave
    // before events and object updates run.
    UpdateAddRemoveLists();
    UpdateEvents(elapsedMs);
    const bool multiplayer = MpManager::InMultiplayerGame();
    const bool active = m_activeCount > 0;
    // Last to first; nothing joins or leaves the vector before the next pending-list pass.
    for (std::size_t i = m_objects.size(); i-- > 0;)
    {
        CGameObject* object = m_objects[i];
        // In multiplayer every object runs whether or not the zone is active, and its node's
        // transformation is refreshed here as well. Otherwise an inactive zone runs only the
        // objects that ask for it through ForceUpdate.
        if (multiplayer)
        {
            object->Update(elapsedMs);
            if (vitrel::scene::ISceneNode* node = object->GetSceneNode())
                node->updateAbsolutePosition(true);
        }
        else if (active || object->ForceUpdate())
        {
            object->Update(elapsedMs);
        }
    }
    if (collisions != nullptr)
        collisions->ForceCheckZone(nullptr);
}

// Event relay

void CZone::OnReceiverAttached(unsigned int id, bool first)
{
    // The zone registers itself once per event id, for the first local receiver. A global event
    // thus reaches onEvent once, and the zone raises it again for its own receivers.
    if (first && GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->attach(id, static_cast<IEventRecv*>(this));
}

void CZone::OnReceiverDetached(unsigned int id, bool last)
{
    // The registration must last as long as one local receiver for the id is left.
    if (last && GlobalEventManager::Singleton != nullptr)
        GlobalEventManager::Singleton->detach(id, static_cast<IEventRecv*>(this));
}

void CZone::onEvent(const IEvent* event, const EventManager* manager)
{
    if (event == nullptr)
        return;
    // An inactive zone drops the event instead of keeping it, so its receivers do not get it later
    // when the zone becomes active.
    if (m_activeCount > 0)
    {
        raiseAsync(*event);
        return;
    }
    // A multiplayer server keeps every zone's objects informed; elsewhere far zones stay quiet.
    if (MpManager::InMultiplayerGame() && MpManager::Singleton->IsServer())
        raiseAsync(*event);
}

// Ends the registrations for all ids in the table, including those whose receiver list
// DetachObjectEvents has emptied. The table itself is left as it is.
void CZone::DetachAllEventsFromGlobalEventManager()
{
    GlobalEventManager* events = GlobalEventManager::Singleton;
    if (events == nullptr)
        return;
    for (const auto& entry : m_receivers)
        events->detach(entry.first, static_cast<IEventRecv*>(this));
}

// The ids stay in the table and the zone stays registered for them, so a later
// DetachAllEventsFromGlobalEventManager still finds each one.
void CZone::DetachObjectEvents()
{
    for (auto& entry : m_receivers)
        entry.second.clear();
    // Requests still waiting for a flush name receivers of the content just freed: none may be
    // applied later.
    m_pendingAttach.clear();
    m_pendingDetach.clear();
}

// Visibility

void CZone::SetVisible(const vitrel::scene::SViewFrustum* frustum)
{
    // One visited list is shared by the whole recursion from this zone. Each combination of zone,
    // portal and entry is taken at most once, which is what ends the traversal when portals form a
    // loop.
    VisitedList visited;
    visited.reserve(kVisitedReserve);
    SetVisible(frustum, nullptr, visited);
}

// `entry` is the portal the traversal came through, null for the zone it starts in. Nothing is
// marked when the entry test fails, so a zone whose entry portal is out of view does not become
// active through it.
void CZone::SetVisible(const vitrel::scene::SViewFrustum* frustum, const CZonePortal* entry,
                       VisitedList& visited)
{
    // Working on a copy keeps the caller's frustum unchanged, whatever the portal tests below do
    // to this one.
    vitrel::scene::SViewFrustum working = *frustum;
    if (entry != nullptr)
    {
        // The traversal never comes back into the camera zone.
        if (CZonesManager::Singleton != nullptr && CZonesManager::Singleton->GetCurrentZone() == this)
            return;
        if (!entry->IntersectsFrustum(working))
            return;
    }
    for (CZone* meta : m_metaZones)
    {
        // A meta zone whose traversal (through its own portals) led back here is seen already.
        if (meta->m_metaTraversal)
            continue;
        // The flag is up only during the nested call, where it stops a way back into the same meta
        // zone. It must come down afterwards, or the meta zone could not be shown through another
        // member or in a later traversal.
        meta->m_metaTraversal = true;
        // A meta zone is started afresh, with the caller's frustum, no entry portal and a visited
        // list of its own.
        meta->SetVisible(frustum);
        meta->m_metaTraversal = false;
    }
    // A zone reached through several portals collects one frustum for each arrival; they stay
    // until SetInvisible clears them.
    m_clipFrustums.push_back(working);
    for (CZonePortal* portal : m_portals)
    {
        // Going back through the portal just entered would only return to the zone the traversal
        // came from.
        if (portal == entry)
            continue;
        // The entry is part of the comparison because the view through a portal depends on how the
        // zone was entered: the same portal may be taken again after coming in by another one.
        const bool taken =
            std::any_of(visited.begin(), visited.end(),
                        [&](const SVisitedPortal& step)
                        { return step.zone == this && step.portal == portal && step.entry == entry; });
        if (taken)
            continue;
        if (entry != nullptr && portal->IsOccludedBy(entry))
            continue;
        if (!portal->IntersectsWithFrustum(working))
            continue;
        // Recorded before the recursion, so that a loop leading back to this zone already finds
        // the step taken.
        visited.push_back({this, portal, entry});
        if (CZone* other = portal->GetOtherZone(this))
            other->SetVisible(&working, portal, visited);
    }
    MarkVisible();
}

// However many portals lead here, the zone is registered once, which matches the single
// UnregisterActive in SetInvisible.
void CZone::MarkVisible()
{
    if (m_visible)
        return;
    RegisterActive();
    m_sceneNode->setVisible(true);
    m_sceneNode->setPosition(m_sceneNode->getPosition());
    m_visible = true;
}

void CZone::SetInvisible()
{
    if (!m_visible)
        return;
    // Cleared before the recursion, because neighbours call back through the same portals and must
    // stop at the test above. The spread also ends at any zone that is already invisible.
    m_visible = false;
    UnregisterActive();
    m_sceneNode->setVisible(false);
    m_clipFrustums.clear();
    for (CZonePortal* portal : m_portals)
        if (CZone* other = portal->GetOtherZone(this))
            other->SetInvisible();
    for (CZone* meta : m_metaZones)
        meta->SetInvisible();
}

// Shows the zone without a camera: no frustum is stored and no portal is followed. Only the zone
// and the meta zones it links to directly are affected.
void CZone::ForceVisible()
{
    if (m_visible)
        return;
    RegisterActive();
    m_sceneNode->setVisible(true);
    m_visible = true;
    for (CZone* meta : m_metaZones)
    {
        // A meta zone shared with another visible member is already registered; counting it twice
        // would leave it active after SetInvisible.
        if (meta->m_visible)
            continue;
        meta->RegisterActive();
        meta->m_sceneNode->setVisible(true);
        meta->m_visible = true;
    }
}

// Zone change along a movement

CZone* CZone::CheckChangedZone(const vector3df& from, const vector3df& to)
{
    return CheckChangedZone(from, to, nullptr);
}

CZone* CZone::CheckChangedZone(const vector3df& from, const vector3df& to, const CZonePortal* excluded)
{
    // A fresh budget for each movement; the recursion counts it down by reference.
    int budget = CrossingBudget();
    return FollowMovement(from, to, excluded, budget, nullptr, nullptr);
}

CZone* CZone::CheckChangedZone(const std::vector<vector3df>& path)
{
    CZone* zone = this;
    // Each leg starts in the zone where the one before it ended, so three points make two legs.
    // Writing the test as i + 1 < size keeps an empty path from wrapping the unsigned size; with
    // fewer than two points the result is this zone.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        zone = zone->CheckChangedZone(path[i], path[i + 1], nullptr);
    return zone;
}

// The two lists run in parallel: points[i] is where the movement leaves zones[i], or its end for
// the last zone. Starting with empty lists, a move from A through a portal at p into B gives zones
// A, B and points p, `to`. Entries already in the lists are kept.
CZone* CZone::CheckChangedZone(const vector3df& from, const vector3df& to, std::vector<CZone*>& zones,
                               std::vector<vector3df>& points, const CZonePortal* excluded)
{
    int budget = CrossingBudget();
    return FollowMovement(from, to, excluded, budget, &zones, &points);
}

// Without a zones manager only this zone's own portals are counted. With a budget of zero the
// movement never leaves its zone.
int CZone::CrossingBudget() const
{
    if (CZonesManager::Singleton != nullptr)
        return static_cast<int>(CZonesManager::Singleton->GetPortals().size());
    return static_cast<int>(m_portals.size());
}

// Returns the zone in which the movement ends, which is this one when no portal is accepted. Each
// crossing hands the rest of the movement, from the crossing point on, to the zone behind the
// portal.
CZone* CZone::FollowMovement(const vector3df& from, const vector3df& to, const CZonePortal* excluded,
                             int& budget, std::vector<CZone*>* zones, std::vector<vector3df>* points)
{
    CZone* result = this;
    // Entries before the mark belong to zones passed earlier, or were there already, and must
    // survive the resizing below.
    const std::size_t mark = zones != nullptr ? zones->size() : 0;
    if (zones != nullptr)
    {
        zones->push_back(this);
        points->push_back(to);
    }
    // Used to test that a crossing lies ahead. Moving from x = 2 to x = 10, a hit at x = 5 gives 3
    // * 8 = 24 and counts, while a hit at the start point gives 0 and does not.
    const vector3df direction = to - from;
    for (CZonePortal* portal : m_portals)
    {
        if (portal == excluded)
            continue;
        vector3df hit;
        if (!portal->PassedTroughPortal(from, to, &hit))
            continue;
        // A non-finite crossing is ignored.
        if (!(from.getDistanceFromSQ(hit) < std::numeric_limits<float>::max()))
            continue;
        // Only crossings past the point where the movement entered this zone, and no more of them
        // than the level has portals: coplanar or touching portals would otherwise hand the
        // movement back and forth without end.
        if (!((hit - from).dotProduct(direction) > 0.0f) || budget <= 0)
            continue;
        CZone* other = portal->GetOtherZone(this);
        if (other == nullptr)
            continue;
        // The budget is shared by the whole recursion, so it limits the crossings in total and not
        // per zone.
        --budget;
        if (zones != nullptr)
        {
            // Drops this zone's provisional end point and any route recorded by an earlier portal
            // of this loop. The last accepted portal therefore decides both the lists and the
            // returned zone.
            zones->resize(mark);
            points->resize(mark);
            zones->push_back(this);
            points->push_back(hit);
        }
        result = other->FollowMovement(hit, to, portal, budget, zones, points);
    }
    return result;
}

// Batch segments

void CZone::SetBatchVisibility(std::int32_t handle, bool visible)
{
    if (m_batchNode == nullptr || !m_batchNode->getBatchMesh())
        return;
    vitrel::scene::CBatchMesh& mesh = *m_batchNode->getBatchMesh();
    // BatchSegment serves as the range check; the writable segment is then fetched with the same
    // sum, already known to be below the segment count.
    if (BatchSegment(mesh, handle) == nullptr)
        return;
    const vitrel::scene::CBatchMesh::SSegmentInfo& info =
        mesh.getSegmentInfos()[static_cast<std::size_t>(handle)];
    mesh.getSegment(mesh.getBatches()[info.Batch].FirstSegment + info.Position)->Visible = visible ? 1 : 0;
}

void CZone::SetBatchVisibility(const std::vector<std::int32_t>& handles, bool visible)
{
    for (std::int32_t handle : handles)
        SetBatchVisibility(handle, visible);
}

// Grows `box` and never resets it, so the caller must pass one with a meaningful start value.
// Handles that name no segment, or a segment without a box, leave it unchanged.
void CZone::GetBatchTransformedBoundingBox(const std::vector<std::int32_t>& handles,
                                           vitrel::core::aabbox3d<float>& box) const
{
    if (m_batchNode == nullptr || !m_batchNode->getBatchMesh())
        return;
    const vitrel::scene::CBatchMesh& mesh = *m_batchNode->getBatchMesh();
    const vitrel::core::CMatrix4<float>& transform = m_batchNode->getAbsoluteTransformation();
    for (std::int32_t handle : handles)
    {
        const vitrel::scene::CBatchMesh::SSegment* segment = BatchSegment(mesh, handle);
        if (segment == nullptr || segment->Box == nullptr)
            continue;
        box.addInternalBox(TransformBoxTight(transform, *segment->Box));
    }
}

// Checkpoint

void CZone::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(m_useAltNavMesh);
    // Pooled objects are skipped, so the count is known only after the loop and this place is
    // written twice. With five objects, two of them pooled, 5 is written first and then replaced
    // by 3.
    const int countPosition = stream->GetPos();
    stream->WriteShort(static_cast<short>(m_objects.size()));
    short written = 0;
    for (CGameObject* object : m_objects)
    {
        if (object->GetPool() != nullptr)
            continue;
        // The id stands outside the block, so that SaveLoad can look the object up first and skip
        // the block when there is none.
        stream->WriteInt(object->GetId());
        stream->WriteBlockStart();
        object->SaveSave(stream);
        stream->WriteBlockEnd();
        ++written;
    }
    const int end = stream->GetPos();
    stream->SetPos(countPosition);
    stream->WriteShort(written);
    // Back to the end, or whatever is saved next would overwrite the first entries.
    stream->SetPos(end);
}

bool CZone::ReadObjectBlock(CMemoryStream* stream, CGameObject* object)
{
    const unsigned short length = stream->ReadBlockStart();
    if (stream->HasError())
        return false;
    const int start = stream->GetPos();
    // Checked before the object reads anything: with 100 bytes in the stream and a block starting
    // at 90, a length of 20 exceeds the 10 left and is refused.
    if (length > stream->GetSize() - start)
    {
        Printer::logf(vitrel::ELL_ERROR, "zone %d: block of object %d passes the end of the checkpoint", m_id,
                      object->GetId());
        return false;
    }
    object->SaveLoad(stream);
    // Whatever the object read, the next entry starts after its block.
    stream->SetPos(start + length);
    return stream->ReadBlockEnd() && !stream->HasError();
}

bool CZone::SaveLoad(CMemoryStream* stream)
{
    m_useAltNavMesh = stream->ReadBool();
    // Going through unsigned short restores counts above 32767: 40000 is stored as the short
    // -25536 and becomes 40000 again.
    const int count = static_cast<unsigned short>(stream->ReadShort());
    if (stream->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "zone %d: checkpoint block cut off", m_id);
        return false;
    }
    // Points to the object expected next. Entries were saved in vector order, so while that order
    // still holds each id is matched with a single comparison; otherwise the whole vector is
    // searched.
    std::size_t cursor = 0;
    for (int n = 0; n < count; ++n)
    {
        const int id = stream->ReadInt();
        if (stream->HasError())
        {
            Printer::logf(vitrel::ELL_ERROR, "zone %d: checkpoint block cut off", m_id);
            return false;
        }
        CGameObject* object = nullptr;
        if (!m_objects.empty())
        {
            if (cursor >= m_objects.size())
                cursor = 0;
            if (m_objects[cursor]->GetId() == id)
            {
                object = m_objects[cursor];
                ++cursor;
            }
            else
            {
                for (std::size_t i = m_objects.size(); i-- > 0;)
                    if (m_objects[i]->GetId() == id)
                    {
                        object = m_objects[i];
                        cursor = i;
                        break;
                    }
            }
        }
        if (object == nullptr)
        {
            // Moved to another zone since the checkpoint: bring it back here.
            object = CZonesManager::Singleton != nullptr ? CZonesManager::Singleton->FindObject(id) : nullptr;
            if (object != nullptr)
                object->SetZone(this);
        }
        // The block of an object that no longer exists is skipped, which keeps the stream at the
        // start of the next entry. After a failure that position is unknown, so loading stops;
        // objects already read keep their loaded state.
        const bool ok = object != nullptr ? ReadObjectBlock(stream, object) : stream->SkipBlock();
        if (!ok || stream->HasError())
        {
            Printer::logf(vitrel::ELL_ERROR, "zone %d: block of object %d damaged", m_id, id);
            return false;
        }
    }
    return true;
}

// Restart and debug view

void CZone::Reset()
{
    // Both counts are cleared together, so the next Update sees no change and sends no inactive
    // event for the restart.
    m_activeCount = 0;
    m_previousActiveCount = 0;
    m_visible = false;
    m_useAltNavMesh = false;
    m_sceneNode->setVisible(false);
    for (CGameObject* object : m_objects)
        object->ResetObject();
    // Applies what the objects queued while they were being reset.
    UpdateAddRemoveLists();
    m_portals.clear();
}

void CZone::ReInit()
{
    // Done first, so that objects which have just joined are initialised again with the rest.
    UpdateAddRemoveLists();
    for (CSpawnPointObject* spawnPoint : m_spawnPoints)
        spawnPoint->ReInit(this);
    for (CGameObject* object : m_objects)
        object->ReInit(this);
}

void CZone::Draw()
{
    // Objects and cover points of an inactive zone are not drawn.
    if (m_activeCount <= 0)
        return;
    for (CGameObject* object : m_objects)
        object->Draw();
    for (CCoverPoint* coverPoint : m_coverPoints)
    {
        const vector3df& base = coverPoint->position;
        // Blue while an occupant holds the cover point, red while it is free (red, green, blue,
        // alpha).
        const vitrel::video::SColor colour = coverPoint->reservedBy != nullptr
                                                 ? vitrel::video::SColor(0, 0, 255, 255)
                                                 : vitrel::video::SColor(255, 0, 0, 255);
        DebugRenderLine(vitrel::core::line3d<float>(base, base + vector3df(0.0f, 0.0f, kCoverLineHeight)),
                        colour, true);
    }
}

// The zone keeps its reference, so the pointer is good only as long as the zone exists.
vitrel::scene::ISceneNode* CZone::GetSceneNode() const
{
    return m_sceneNode;
}
