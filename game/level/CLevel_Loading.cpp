// The level file (".lvc") and its staged loading: the header, the framed records read a few per
// frame, zone groups and the reload queue run under a per-frame time budget.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CSpawnPointObject.h"
#include "game/level/CWayPointObject.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelLoadingServices.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CComponentLevelProperties.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameText.h"
#include "game/objects/IComponent.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

using vitrel::os::Printer;

namespace
{

// LoadRawLvl refuses a file whose first two shorts differ from this value and the version below.
constexpr short kMagic = 20054;
constexpr short kVersion = 3;
// Two bytes of magic, two of version and four of record count.
constexpr int kHeaderSize = 8;
/// A record's type and size.
constexpr int kRecordFrameSize = 8;
// Stands where a record's type would and has no size after it, so it takes 4 bytes and not 8.
constexpr int kEndMarker = -1;
// The time one ReloadStep may spend before it starts no further task.
constexpr std::uint32_t kReloadBudgetMs = 50;

// A type without a case in HandleRecord is taken as that of a game object and goes to
// LoadObjectRecord. Doors go that way too and are told apart there.
enum ERecordType : std::int32_t
{
    kLevelPools = 1,
    kNavMesh = 1001,
    kAIGroup = 1025,
    kOcclusionPair = 3001,
    kMetaZone = 3002,
    kUnused = 13514,
    kSun = 13571,
    kLevelProperties = 13572,
    kNavMeshAlternate = 13579,
    kZonePortal = 13591,
    kSkyBox = 13593,
    kSpawnPoint = 13596,
    kWayPoint = 13608,
    kZone = 13612,
    kDoorObject = 20001,
};

// The values follow the order in which ReloadInit queues the tasks, but it is the queue and not
// the value that decides what runs next.
enum EReloadTask : std::int32_t
{
    kTaskUnload = 0,
    kTaskLoad = 1,
    kTaskRecord = 2,
    kTaskInit1 = 3,
    kTaskInitZones = 4,
    kTaskInit2 = 5,
    kTaskPendingLists = 6,
    kTaskFinish = 7,
};

/// Records per `LoadStep`: more in the languages whose text costs less to lay out per record.
int RecordsPerStep()
{
    const int language = GetGameLanguage();
    return language >= 5 && language <= 9 ? 30 : 10;
}

/// The ids of `a` that are not in `b` (both sorted).
std::vector<int> Difference(const std::vector<int>& a, const std::vector<int>& b)
{
    // With 1, 3, 5 in a and 3, 4 in b the result is 1, 5. It comes out sorted, which the binary
    // search in ShouldLoadZone relies on.
    std::vector<int> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Takes the pointer by reference so that the member itself becomes null, which LoadNextObject
// treats as the end of the file. Closing twice does no harm, since deleting null does nothing.
void CloseLevelStream(CMemoryStream*& stream)
{
    delete stream;
    stream = nullptr;
}

} // namespace

// What is set here wins over the defaults in LoadingFileSystem and LoadingObjects; passing null
// brings the defaults back.
void CLevel::SetLoadingSources(vitrel::io::IFileSystem* fileSystem, CGameObjectManager* objects)
{
    m_loadingFileSystem = fileSystem;
    m_loadingObjects = objects;
}

// The cast holds because the zone records store nothing but CZone pointers or null in
// m_loadingZone.
CZone* CLevel::LoadingZone() const
{
    return static_cast<CZone*>(m_loadingZone);
}

// The result is null when neither a source was set nor the level systems exist, so callers test it
// before use.
vitrel::io::IFileSystem* CLevel::LoadingFileSystem() const
{
    if (m_loadingFileSystem != nullptr)
        return m_loadingFileSystem;
    ILevelSystems* systems = ILevelSystems::Get();
    return systems != nullptr ? systems->GetFileSystem() : nullptr;
}

CGameObjectManager* CLevel::LoadingObjects() const
{
    return m_loadingObjects != nullptr ? m_loadingObjects : m_gameObjectManager;
}

// Opens the level and prepares the managers; the records themselves are read later by LoadStep.
// The result is LoadRawLvl's record count or -1, and the managers and the file name are set up in
// both cases.
int CLevel::InitLoading(const char* fileName)
{
    if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
        services->PrepareBulletTime();
    const int result = LoadRawLvl(fileName);
    // The zone records register their zones with this manager, so the new one must stand before
    // the first record is read.
    delete m_collisionManager;
    m_collisionManager = new CCollisionManager;
    // The pointer from new is not kept here; the next statement picks the manager up from
    // Singleton.
    if (CZonesManager::Singleton == nullptr)
        new CZonesManager;
    m_zonesManager = CZonesManager::Singleton;
    std::string base = fileName != nullptr ? fileName : "";
    if (LoadingFileSystem() != nullptr)
        base = LoadingFileSystem()->getFileBasename(vitrel::core::stringc(base.c_str()), false).c_str();
    else
    {
        // Without a file system the name is cut by hand at the last separator and the last dot:
        // "levels/a.b.lvc" becomes "a.b".
        const std::size_t slash = base.find_last_of("/\\");
        if (slash != std::string::npos)
            base.erase(0, slash + 1);
        const std::size_t dot = base.find_last_of('.');
        if (dot != std::string::npos)
            base.erase(dot);
    }
    // ReloadInit opens the level again by this name, so the file system has to find it without its
    // directory.
    m_fileName = base + ".lvc";
    return result;
}

// Reads the whole file into memory, checks the header and leaves the stream at the first record.
// Returns the record count, which may be 0, or -1 with m_levelStream null.
int CLevel::LoadRawLvl(const char* fileName)
{
    CloseLevelStream(m_levelStream);
    vitrel::io::IReadFile* file = LoadingFileSystem() != nullptr && fileName != nullptr
                                      ? LoadingFileSystem()->createAndOpenFile(fileName)
                                      : nullptr;
    if (file == nullptr)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: not found",
                      fileName != nullptr ? fileName : "(none)");
        return -1;
    }
    const long size = file->getSize();
    if (size < 0 || size > 0x7FFFFFFF)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: unusable size %ld", fileName, size);
        file->drop();
        return -1;
    }
    // At least one byte is allocated, so an empty file also has a buffer and goes on to the header
    // check.
    unsigned char* data = new unsigned char[size > 0 ? static_cast<std::size_t>(size) : 1];
    const int read = size > 0 ? file->read(data, static_cast<unsigned int>(size)) : 0;
    // The file is dropped before the result is judged, so the exits below have only the buffer or
    // the stream to release.
    file->drop();
    if (read != size)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: read %d of %ld bytes", fileName, read, size);
        delete[] data;
        return -1;
    }
    // The stream takes the buffer over here (third argument true), which is why the later exits
    // close the stream and do not delete the data.
    m_levelStream = new CMemoryStream(data, static_cast<unsigned int>(size), true);
    const short magic = m_levelStream->ReadShort();
    const short version = m_levelStream->ReadShort();
    const int count = m_levelStream->ReadInt();
    if (m_levelStream->HasError() || magic != kMagic || version != kVersion)
    {
        Printer::logf(vitrel::ELL_ERROR,
                      "level file %s: not a level file of version %d (magic %d, version %d)", fileName,
                      kVersion, magic, version);
        CloseLevelStream(m_levelStream);
        return -1;
    }
    // Every record takes at least its type and size, and the end marker follows them.
    const long room = (size - kHeaderSize - 4) / kRecordFrameSize;
    // A file of 100 bytes has room for (100 - 8 - 4) / 8 = 11 records. ReloadInit queues one task
    // per counted record, so a count beyond the room must not get out of here.
    if (count < 0 || count > room)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: %d records cannot fit in %ld bytes", fileName, count,
                      size);
        CloseLevelStream(m_levelStream);
        return -1;
    }
    // A zone left from an earlier reading must not receive the records that come before this
    // file's first zone.
    m_loadingZone = nullptr;
    return count;
}

// Returns 1 while there may be more to read and 0 once the loading has ended; the caller repeats
// it until then. The header's count plays no part here, as the end marker or a damaged frame ends
// the reading.
int CLevel::LoadStep()
{
    const int limit = RecordsPerStep();
    for (int i = 0; i < limit; ++i)
    {
        if (LoadNextObject() == 0)
        {
            // Runs after a damaged file as well, since LoadNextObject returns 0 for both kinds of
            // end.
            ObjectLoadingFinished();
            return 0;
        }
    }
    return 1;
}

// Returns 1 for each record it has passed, even when the loader refused what was in it, and 0 at
// the end marker, on a bad frame or without a stream.
int CLevel::LoadNextObject()
{
    if (m_levelStream == nullptr)
        return 0;
    const std::int32_t type = m_levelStream->ReadInt();
    if (m_levelStream->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: ends without its end marker", m_fileName.c_str());
        // With the stream closed, any record tasks still queued by ReloadInit return at once.
        CloseLevelStream(m_levelStream);
        return 0;
    }
    if (type == kEndMarker)
        return 0;
    const std::int32_t size = m_levelStream->ReadInt();
    const int bodyStart = m_levelStream->GetPos();
    // The size is compared with what is left and not added to the position, so a huge size cannot
    // overflow the test. In a stream of 100 bytes with the body at 60, a size of 41 is refused.
    if (m_levelStream->HasError() || size < 0 || size > m_levelStream->GetSize() - bodyStart)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: record of type %d at byte %d has a bad size %d",
                      m_fileName.c_str(), type, bodyStart - kRecordFrameSize, size);
        CloseLevelStream(m_levelStream);
        return 0;
    }
    // The body is read through a view of its own bytes, so that no reader runs into the next
    // record; the next record starts at body start + size whatever the reader took.
    CMemoryStream body(m_levelStream->GetBuffer() + bodyStart, static_cast<unsigned int>(size), false);
    // Points to a local view and is valid only while HandleRecord runs, so a loader must not keep
    // it.
    m_record = &body;
    HandleRecord(type);
    m_record = nullptr;
    // Only logged: the frame around the body is still good, so the reading goes on with the next
    // record.
    if (body.HasError())
        Printer::logf(vitrel::ELL_ERROR, "level file %s: record of type %d at byte %d is cut off",
                      m_fileName.c_str(), type, bodyStart - kRecordFrameSize);
    // Asked again because the stream is a member that could have been closed while the record was
    // handled, and SetPos needs it.
    if (m_levelStream == nullptr)
        return 0;
    m_levelStream->SetPos(bodyStart + size);
    return 1;
}

void CLevel::HandleRecord(std::int32_t type)
{
    // A reload reads the same file again, so records that set up the level as a whole are skipped.
    // Zones, navigation meshes, spawn points, waypoints and game objects are handled both times,
    // and their loaders pick what is wanted.
    const bool reload = !m_bFirstLoad;
    switch (type)
    {
    case kLevelPools:
        if (!reload)
            LoadPoolsRecord();
        return;
    case kNavMesh:
    case kNavMeshAlternate:
        LoadNavMeshRecord();
        return;
    case kAIGroup:
        if (!reload)
        {
            const std::int32_t group = m_record->ReadInt();
            if (!m_record->HasError())
                if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
                    services->CreateAIGroup(group);
        }
        return;
    case kOcclusionPair:
        if (!reload)
        {
            const std::int32_t a = m_record->ReadInt();
            const std::int32_t b = m_record->ReadInt();
            // The value is dropped, but the read still counts: a record shorter than 12 bytes sets
            // the error and adds no occlusion.
            m_record->ReadInt();
            if (!m_record->HasError() && m_zonesManager != nullptr)
                m_zonesManager->AddOcclusion(a, b);
        }
        return;
    case kMetaZone:
        LoadZoneRecord(true);
        return;
    case kZone:
        LoadZoneRecord(false);
        return;
    // Needs its own case, since the default would try to make a game object of it.
    case kUnused:
        return;
    case kSun:
        if (!reload)
            LoadSunRecord();
        return;
    case kLevelProperties:
        // The null test lets the first record that loads count; later ones are ignored.
        if (!reload && m_levelProperties == nullptr)
            LoadLevelPropertiesRecord();
        return;
    case kZonePortal:
        if (!reload && m_zonesManager != nullptr)
        {
            // The portal is released to the manager only after Create succeeds; otherwise it is
            // freed here.
            auto portal = std::make_unique<CZonePortal>();
            if (portal->Create(m_record))
                m_zonesManager->AddPortal(portal.release());
        }
        return;
    case kSkyBox:
        if (!reload)
            LoadSkyBoxRecord();
        return;
    case kSpawnPoint:
        LoadSpawnPointRecord();
        return;
    case kWayPoint:
        LoadWayPointRecord();
        return;
    default:
        LoadObjectRecord(type);
        return;
    }
}

// Everything is read and checked in locals first, so a refused record leaves m_poolRecord and the
// pools as they were.
void CLevel::LoadPoolsRecord()
{
    std::vector<SLevelPoolEntry> entries;
    const std::int32_t count = m_record->ReadInt();
    // Each entry takes 12 bytes; a count the file cannot hold is refused before anything is kept.
    if (m_record->HasError() || count < 0 || count > (m_record->GetSize() - m_record->GetPos()) / 12)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: level pools record with a bad count %d",
                      m_fileName.c_str(), count);
        return;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        SLevelPoolEntry entry;
        entry.templateId = m_record->ReadInt();
        entry.initialCount = m_record->ReadInt();
        entry.maximumCount = m_record->ReadInt();
        entries.push_back(entry);
    }
    // Read past and dropped; it stands between the entries and the library flag.
    m_record->ReadInt();
    const bool useLibrary = m_record->ReadBool();
    if (m_record->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: level pools record cut off", m_fileName.c_str());
        return;
    }
    // Counts the larger of the initial and maximum count per entry, with negatives as 0: entries
    // of 5 and 20, and of -1 and -1, ask for 20 together. The 64-bit sum keeps large counts from
    // overflowing below the limit.
    std::int64_t asked = 0;
    for (const SLevelPoolEntry& entry : entries)
        asked += std::max<std::int64_t>({0, entry.initialCount, entry.maximumCount});
    // A record past the pools' bound on its own is refused whole.
    if (asked > kMaxPooledObjects)
    {
        Printer::logf(vitrel::ELL_ERROR,
                      "level file %s: level pools record asks for %lld objects, more than %lld; refused",
                      m_fileName.c_str(), static_cast<long long>(asked),
                      static_cast<long long>(kMaxPooledObjects));
        return;
    }
    std::vector<CContainerPool> pools;
    for (const SLevelPoolEntry& entry : entries)
    {
        CContainerPool pool;
        pool.m_templateId = entry.templateId;
        pool.m_initialCount = entry.initialCount;
        pool.m_limit = entry.maximumCount;
        pools.push_back(pool);
    }
    // The entries are moved away only now, because the loop above still had to copy them into the
    // pools.
    m_poolRecord = std::move(entries);
    m_poolRecordUsesLibrary = useLibrary;
    ApplyPoolsRecord(pools, useLibrary);
}

// The record begins with a component head, which supplies the id, followed by the angles in
// degrees, the distance, the scale and the flares. No sun is created unless all of it could be
// read.
void CLevel::LoadSunRecord()
{
    SLevelSunRecord sun;
    CComponentBase head;
    if (!head.Load(m_record))
        return;
    sun.id = head.m_id;
    sun.azimuth = m_record->ReadFloat();
    sun.elevation = m_record->ReadFloat();
    sun.distance = m_record->ReadFloat();
    sun.scale = m_record->ReadFloat();
    const std::int32_t count = m_record->ReadInt();
    // A flare takes at least 11 bytes (empty name, flag, two floats).
    if (m_record->HasError() || count < 0 || count > (m_record->GetSize() - m_record->GetPos()) / 11)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: sun record damaged", m_fileName.c_str());
        return;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        SLevelSunRecord::SFlare flare;
        m_record->ReadString(flare.texture);
        flare.flag = m_record->ReadBool();
        flare.first = m_record->ReadFloat();
        flare.second = m_record->ReadFloat();
        sun.flares.push_back(flare);
    }
    if (m_record->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: sun record cut off", m_fileName.c_str());
        return;
    }
    // Z is the height. At distance 100, azimuth 0 with elevation 0 gives (0, 100, 0), azimuth 90
    // gives (-100, 0, 0), and elevation 90 gives (0, 0, 100), apart from rounding.
    const float a = sun.azimuth * vitrel::core::DEGTORAD;
    const float e = sun.elevation * vitrel::core::DEGTORAD;
    const float d = sun.distance;
    sun.position = vitrel::core::vector3d<float>(-d * std::cos(e) * std::sin(a),
                                                 d * std::cos(e) * std::cos(a), d * std::sin(e));
    m_sunFlareAlpha = 0;
    if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
        m_sunFlare = services->CreateSun(sun);
}

void CLevel::LoadSkyBoxRecord()
{
    std::string model;
    m_record->ReadString(model);
    const bool ignoreHeight = m_record->ReadBool();
    const std::int32_t id = m_record->ReadInt();
    if (m_record->HasError())
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: sky box record cut off", m_fileName.c_str());
        return;
    }
    vitrel::scene::ISceneNode* node = nullptr;
    if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
        node = services->CreateSkyBox(model, ignoreHeight, id);
    // The id is kept even when no service made a node, so an entry's node may be null.
    m_skyBoxes.emplace_back(id, node);
}

void CLevel::LoadLevelPropertiesRecord()
{
    auto properties = std::make_unique<CComponentLevelProperties>();
    if (!properties->Load(m_record))
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: level properties cut off", m_fileName.c_str());
        return;
    }
    // From here the level holds the properties; a record that failed to load was freed with its
    // unique_ptr above.
    m_levelProperties = properties.release();
    m_zoneGroups.clear();
    // Zones and meta zones go into one list per group, and a group's number is its index here. The
    // ids are sorted because Difference and the binary search need that: zones 7 and 2 with meta
    // zone 4 become 2, 4, 7.
    for (const CContainerGroup& group : m_levelProperties->m_zoneGroups)
    {
        std::vector<int> ids;
        for (const CContainerZone_& zone : group.m_zones)
            ids.push_back(zone.m_zone);
        for (const CContainerMetaZone& zone : group.m_metaZones)
            ids.push_back(zone.m_zone);
        std::sort(ids.begin(), ids.end());
        m_zoneGroups.push_back(std::move(ids));
    }
    ILevelLoadingServices* services = ILevelLoadingServices::Get();
    // Requests no reload, but fills m_zoneIdsToLoad, so the records that follow are already
    // filtered by the group. Until a group is set, ShouldLoadZone accepts every zone.
    SetZoneGroup(services != nullptr ? services->GetSavedZoneGroup() : 0, false, false);
    // The level's fog starts as its properties give it, in the level and in the driver.
    ResetFog();
}

// Makes the record's zone the target of the records after it. The first load creates zones of
// every group and leaves only their contents to the filter in ShouldLoadObject, so a later reload
// can find them by id.
void CLevel::LoadZoneRecord(bool meta)
{
    if (!m_bFirstLoad)
    {
        // A reload only routes the following records to the zone that already exists.
        CComponentBase head;
        if (!head.Load(m_record))
            return;
        CZone* zone = m_zonesManager != nullptr ? m_zonesManager->FindZone(head.m_id) : nullptr;
        if (zone == nullptr)
            Printer::logf(vitrel::ELL_WARNING, "level file %s: reload names zone %d, which does not exist",
                          m_fileName.c_str(), head.m_id);
        // Null for an unknown id, so that the records behind it do not end up in the zone read
        // before.
        m_loadingZone = zone;
        return;
    }
    if (m_zonesManager == nullptr || m_collisionManager == nullptr)
        return;
    auto zone = std::make_unique<CZone>();
    const bool ok = meta ? zone->CreateMetaZone(m_record) : zone->Create(m_record);
    if (!ok)
    {
        // The records that follow belong to a zone that could not be read.
        m_loadingZone = nullptr;
        return;
    }
    zone->SetCollisionZoneIndex(m_collisionManager->AddCollisionZone(zone.get()));
    // Taken before release() empties the unique_ptr; the zone is in the zones manager's hands
    // afterwards.
    m_loadingZone = zone.get();
    m_zonesManager->AddZone(zone.release());
}

void CLevel::LoadNavMeshRecord()
{
    if (m_loadingZone == nullptr)
    {
        Printer::logf(vitrel::ELL_WARNING, "level file %s: navigation mesh before any zone skipped",
                      m_fileName.c_str());
        return;
    }
    if (!ShouldLoadObject())
        return;
    // The mesh class lives with the AI's navigation above the level; it reads the record through
    // the zone's hooks. The first mesh of a zone becomes its default one, the last its alternate.
    const SZoneNavMeshHooks& hooks = CZone::GetNavMeshHooks();
    // Both hooks are needed before a mesh is made, because a mesh the zone refuses has to be
    // destroyed again.
    if (hooks.create == nullptr || hooks.destroy == nullptr)
        return;
    CNavMesh* mesh = hooks.create(m_record);
    if (mesh == nullptr)
        return;
    // False means that the zone did not take the mesh, so it is still ours to destroy, through the
    // hook that matches its creation.
    if (!LoadingZone()->SetNavMesh(mesh))
        hooks.destroy(mesh);
}

// Makes the spawn point when its zone is being loaded. Otherwise the record is only searched for
// the level's start flag, so the start is known even if its zone stays out.
void CLevel::LoadSpawnPointRecord()
{
    if (m_loadingZone == nullptr)
    {
        Printer::logf(vitrel::ELL_WARNING, "level file %s: spawn point before any zone skipped",
                      m_fileName.c_str());
        return;
    }
    if (ShouldLoadObject())
    {
        auto spawnPoint = std::make_unique<CSpawnPointObject>();
        if (!spawnPoint->Create(m_record))
            return;
        // Handled before the release below, while the spawn point is still held here.
        if (spawnPoint->IsLevelStartPoint())
        {
            SetStartSpawnPointIds(spawnPoint->GetId(), spawnPoint->GetId());
            CSpawnPointObject::startPointSet = true;
        }
        LoadingZone()->AddSpawnPoint(spawnPoint.release());
        return;
    }
    // A plain template takes the fields, so no spawn point object is created for a zone that is
    // not being loaded.
    CTemplateSpawnpoint record;
    if (record.Load(m_record) && record.m_levelStart)
    {
        m_levelStartSpawnPointId = record.m_id;
        CSpawnPointObject::startPointSet = true;
    }
}

void CLevel::LoadWayPointRecord()
{
    if (m_loadingZone == nullptr)
    {
        Printer::logf(vitrel::ELL_WARNING, "level file %s: waypoint before any zone skipped",
                      m_fileName.c_str());
        return;
    }
    if (!ShouldLoadObject())
        return;
    // The waypoint gets its zone when constructed, but the zone receives it only after Create
    // succeeds; a failed one is freed here.
    auto waypoint = std::make_unique<CWayPointObject>(LoadingZone());
    if (waypoint->Create(m_record))
        LoadingZone()->AddWayPoint(waypoint.release());
}

void CLevel::LoadObjectRecord(std::int32_t type)
{
    const bool door = type == kDoorObject;
    // Doors pass this filter because it takes the created object to tell whether they belong to a
    // portal.
    if (!door && !ShouldLoadObject())
        return;
    if (LoadingObjects() == nullptr)
    {
        Printer::logf(vitrel::ELL_ERROR, "level file %s: no object library for a record of type %d",
                      m_fileName.c_str(), type);
        return;
    }
    if (!door)
    {
        // Only a zone owns a level object: one made without a zone would be lost.
        if (m_loadingZone == nullptr)
        {
            Printer::logf(vitrel::ELL_WARNING,
                          "level file %s: game object of type %d before any zone skipped", m_fileName.c_str(),
                          type);
            return;
        }
        LoadingObjects()->CreateObject(type, m_record, m_loadingZone);
        return;
    }
    // Made without a zone, so each path below must hand the door on or delete it.
    CGameObject* object = LoadingObjects()->CreateObject(type, m_record, nullptr);
    if (object == nullptr)
        return;
    // An id above 0 means the door stands in a portal. On a reload the zones manager already has
    // it from the first load, so the new copy is deleted.
    if (CZonesManager::DoorPortalId(object, LoadingObjects()) > 0)
    {
        // A door in a portal belongs to both its zones: the zones manager keeps it once.
        if (m_bFirstLoad && m_zonesManager != nullptr)
            m_zonesManager->AddGlobalObject(object);
        else
            delete object;
        return;
    }
    // Possible on the first load only, where ShouldLoadObject is true without a zone; the door
    // then falls through to the delete.
    if (ShouldLoadObject() && m_loadingZone == nullptr)
        Printer::logf(vitrel::ELL_WARNING, "level file %s: door object before any zone skipped",
                      m_fileName.c_str());
    else if (ShouldLoadObject())
    {
        // Takes the node from the parent it was created under before the door gets its zone.
        if (vitrel::scene::ISceneNode* node = object->GetSceneNode())
            node->remove();
        object->SetZone(m_loadingZone);
        object->SetHomeZone(m_loadingZone);
        return;
    }
    // Reached by doors of zones that are not being loaded and by a door before any zone.
    delete object;
}

// Turns the pending lists into the new loaded set: with 1, 2, 3 loaded, 1 to unload and 4 to load,
// it becomes 2, 3, 4. The merge needs sorted lists and gives one, which the next Difference
// depends on.
void CLevel::ObjectLoadingFinished()
{
    std::vector<int> kept = Difference(m_loadedZoneIds, m_zoneIdsToUnload);
    std::vector<int> merged;
    std::merge(kept.begin(), kept.end(), m_zoneIdsToLoad.begin(), m_zoneIdsToLoad.end(),
               std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    m_loadedZoneIds = std::move(merged);
    m_zoneIdsToUnload.clear();
    m_zoneIdsToLoad.clear();
    // From now on HandleRecord treats the file's records as a reload.
    m_bFirstLoad = false;
}

// Under a group only the zones still to be loaded are accepted, not those already in, so a reload
// does not create a loaded zone's contents twice.
bool CLevel::ShouldLoadZone(int zoneId) const
{
    if (m_currentZoneGroup < 0)
        return true;
    return std::binary_search(m_zoneIdsToLoad.begin(), m_zoneIdsToLoad.end(), zoneId);
}

bool CLevel::ShouldLoadObject() const
{
    if (m_loadingZone != nullptr)
        return ShouldLoadZone(LoadingZone()->GetZoneId());
    // Records before any zone count on the first load only; on a reload they, and those behind an
    // unknown zone, are left out.
    return m_bFirstLoad;
}

// Ignores the current group and any number outside the list. With 1, 2, 3 loaded, a group of 2, 3,
// 4 leaves 1 to unload and 4 to load; without reload only these lists are prepared.
void CLevel::SetZoneGroup(int group, bool reload, bool showLoadingScreen)
{
    if (group == m_currentZoneGroup || group < 0 || group >= static_cast<int>(m_zoneGroups.size()))
        return;
    m_currentZoneGroup = group;
    const std::vector<int>& ids = m_zoneGroups[static_cast<std::size_t>(group)];
    m_zoneIdsToUnload = Difference(m_loadedZoneIds, ids);
    m_zoneIdsToLoad = Difference(ids, m_loadedZoneIds);
    if (reload)
        ReloadRequest(showLoadingScreen);
}

void CLevel::ReloadRequest(bool showLoadingScreen)
{
    // Only raises the flag. The zones change once ReloadInit has filled the queue and ReloadStep
    // works it off; the last task clears the flag.
    m_bReloading = true;
    if (showLoadingScreen)
        if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
            services->ShowReloadScreen();
}

bool CLevel::ReloadDone()
{
    CLevel* level = GetLevel();
    // No level counts as done, so a caller waiting on this does not wait forever.
    return level == nullptr || !level->IsReloading();
}

// Queues the whole reload without running it. The tasks hold plain zone pointers, so the zones
// must stay alive until the queue is empty.
void CLevel::ReloadInit()
{
    m_reloadQueue.clear();
    std::vector<CZone*> loading;
    if (m_zonesManager != nullptr)
    {
        for (int id : m_zoneIdsToUnload)
            if (CZone* zone = m_zonesManager->FindZone(id))
                m_reloadQueue.push_back(SReloadTask{kTaskUnload, zone});
        for (int id : m_zoneIdsToLoad)
        {
            if (CZone* zone = m_zonesManager->FindZone(id))
                loading.push_back(zone);
            else
                Printer::logf(vitrel::ELL_WARNING, "level %s: zone %d of the zone group does not exist",
                              m_fileName.c_str(), id);
        }
    }
    if (ILevelLoadingServices* services = ILevelLoadingServices::Get())
        services->RemoveUnusedVideoResources();
    for (CZone* zone : loading)
        m_reloadQueue.push_back(SReloadTask{kTaskLoad, zone});
    // A failure gives -1, so no record tasks are queued, yet the finishing task still is and the
    // reload can end.
    const int records = LoadRawLvl(m_fileName.c_str());
    for (int i = 0; i < records; ++i)
        m_reloadQueue.push_back(SReloadTask{kTaskRecord, nullptr});
    // Goes stage by stage and not zone by zone: with zones A and B, Init1 runs for both before
    // InitZones runs for either, so a stage finds each loading zone past the stage before.
    for (std::int32_t kind : {kTaskInit1, kTaskInitZones, kTaskInit2, kTaskPendingLists})
        for (CZone* zone : loading)
            m_reloadQueue.push_back(SReloadTask{kind, zone});
    // Must stay last, since it closes the stream that the record tasks read and reports the reload
    // as done.
    m_reloadQueue.push_back(SReloadTask{kTaskFinish, nullptr});
}

// Returns 1 when it finds the queue empty and 0 when the time is used up. If the last task uses up
// the time, the next call returns the 1.
int CLevel::ReloadStep()
{
    const ReloadClock clock = m_reloadClock != nullptr ? m_reloadClock : &vitrel::os::Timer::getRealTime;
    const std::uint32_t start = clock();
    // The clock is read between tasks, so one long task can exceed the budget. The unsigned
    // difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32.
    while (clock() - start < kReloadBudgetMs)
    {
        if (m_reloadQueue.empty())
            return 1;
        // Copied before the pop, which destroys the queue's own element.
        const SReloadTask task = m_reloadQueue.front();
        m_reloadQueue.pop_front();
        RunReloadTask(task);
    }
    return 0;
}

void CLevel::RunReloadTask(const SReloadTask& task)
{
    switch (task.kind)
    {
    case kTaskUnload:
        task.zone->Unload(false);
        break;
    case kTaskLoad:
        task.zone->Load();
        break;
    case kTaskRecord:
        // The result is not needed, as there is one task per counted record and a damaged file
        // makes the remaining ones do nothing.
        LoadNextObject();
        break;
    case kTaskInit1:
        task.zone->Init1();
        break;
    case kTaskInitZones:
        task.zone->InitZones();
        break;
    case kTaskInit2:
        task.zone->Init2();
        break;
    case kTaskPendingLists:
        task.zone->UpdateAddRemoveLists();
        break;
    case kTaskFinish:
        CloseLevelStream(m_levelStream);
        ObjectLoadingFinished();
        // Cleared after the loaded set is updated, so whoever sees ReloadDone turn true finds the
        // new set in place.
        m_bReloading = false;
        break;
    default:
        break;
    }
}
