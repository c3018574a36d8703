#pragma once

// Writes level files (".lvc"): the header (magic, version, record count), records framed by type
// and body size, and the end marker. One helper per record body the level reads itself; object
// records take their per-instance bytes from the object library's writer. Options damage the
// file on purpose for the loader's tests.

#include "tools/gol/GolWriter.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lvc
{

using testsupport::GolBytes;

/// The placement record that zones, meta zones, portals, the sun and spawn points begin with.
struct Head
{
    std::int32_t id = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool visible = true;
};

/// The 41 bytes of a placement record.
GolBytes HeadBytes(const Head& head);
inline Head HeadWithId(std::int32_t id)
{
    Head head;
    head.id = id;
    return head;
}

/// One pool of the level-pools record.
struct PoolEntry
{
    std::int32_t templateId = 0;
    std::int32_t initialCount = 0;
    std::int32_t maximumCount = 0;
};

/// One flare of the sun record.
struct SunFlare
{
    std::string texture;
    bool flag = false;
    float first = 0.0f;
    float second = 0.0f;
};

/// A zone group of the level properties: zone ids, then meta-zone ids.
struct ZoneGroup
{
    std::vector<std::int32_t> zones;
    std::vector<std::int32_t> metaZones;
};

/// One bullet category of a starting ammunition set: the category and the rounds given.
struct AmmoAmount
{
    std::int32_t category = 0;
    std::int32_t amount = 0;
};

/// The level-properties body with everything but the fog, the starting weapons and ammunition and
/// the zone groups left empty.
struct LevelProperties
{
    std::uint8_t fog[4] = {128, 128, 128, 255};
    float fogStart = 100.0f;
    float fogEnd = 1000.0f;
    float fadeNear = 50.0f;
    float fadeFar = 500.0f;
    std::string name = "level";
    /// Weapon template ids the player starts with.
    std::vector<std::int32_t> startingWeapons;
    /// The starting ammunition set (written as the record's only set when not empty).
    std::vector<AmmoAmount> startingAmmunition;
    std::vector<ZoneGroup> zoneGroups;
    bool debugCollision = false;
};

/// Every field of a waypoint record.
struct WayPointRecord
{
    std::int32_t id = 0;
    bool enabled = true;
    float position[3] = {0.0f, 0.0f, 0.0f};
    /// Negative: the path ends here.
    std::int32_t next = -1;
    bool options[5] = {false, false, false, false, false};
    float value = 0.0f;
    bool option = false;
};

/// Ways to damage a written file.
struct Corruption
{
    std::int16_t magic = 20054;
    std::int16_t version = 3;
    /// Added to the true record count in the header.
    std::int32_t countDelta = 0;
    /// False leaves out the end marker.
    bool endMarker = true;
    /// Bytes cut from the end of the file.
    std::size_t truncateBy = 0;
};

class LvcWriter
{
public:
    static constexpr std::int16_t kMagic = 20054;
    static constexpr std::int16_t kVersion = 3;

    /// Any record: type and body; the size written is the body's plus `sizeDelta` (a wrong size
    /// puts the file out of step on purpose).
    LvcWriter& Record(std::int32_t type, const GolBytes& body, std::int32_t sizeDelta = 0);

    LvcWriter& Pools(const std::vector<PoolEntry>& pools, bool useLibraryPools = false);
    LvcWriter& AIGroup(std::int32_t groupId);
    LvcWriter& Occlusion(std::int32_t portalA, std::int32_t portalB);
    LvcWriter& Zone(const Head& head, const std::string& batchFile = "", const std::string& ambiance = "",
                    float bloom = 0.0f, bool exterior = true);
    LvcWriter& MetaZone(const Head& head, const std::vector<std::int32_t>& members,
                        const std::string& batchFile = "");
    LvcWriter& Portal(const Head& head, std::int32_t zone1, std::int32_t zone2, float width, float height,
                      std::int32_t fadeDistance = 0, bool link = false);
    LvcWriter& SpawnPoint(const Head& head, bool levelStart, bool forCops = false, bool enabled = true,
                          const std::string& script = "");
    LvcWriter& WayPoint(std::int32_t id, bool enabled, float x, float y, float z, std::int32_t next);
    LvcWriter& WayPoint(const WayPointRecord& waypoint);
    LvcWriter& Sun(const Head& head, float azimuth, float elevation, float distance, float scale,
                   const std::vector<SunFlare>& flares);
    LvcWriter& SkyBox(const std::string& model, bool ignoreCameraHeight, std::int32_t id);
    LvcWriter& Properties(const LevelProperties& properties);
    /// A game object of template `templateId` with its per-instance component records (the
    /// object library's bytes, in ascending component type).
    LvcWriter& Object(std::int32_t templateId, const GolBytes& instance);
    /// A navigation mesh for the zone written last: record type 1001, or 13579 with `otherType`
    /// (both read alike; the zone's first mesh is its default one, the second its alternate).
    LvcWriter& NavMesh(const navmesh::Mesh& mesh, bool otherType = false,
                       const navmesh::Options& options = navmesh::Options());

    /// The body bytes of the level-properties record.
    static GolBytes PropertiesBody(const LevelProperties& properties);
    // Record bodies, for tests that read one record by itself.
    static GolBytes ZoneBody(const Head& head, const std::string& batchFile = "",
                             const std::string& ambiance = "", float bloom = 0.0f, bool exterior = true);
    static GolBytes PortalBody(const Head& head, std::int32_t zone1, std::int32_t zone2, float width,
                               float height, std::int32_t fadeDistance = 0, bool link = false);

    std::size_t RecordCount() const { return m_records.size(); }
    /// The body of record `index` as written (for feeding one record to its reader).
    const GolBytes& Body(std::size_t index) const { return m_records[index].body; }
    /// The file, damaged as `corruption` asks.
    std::vector<std::uint8_t> Write(const Corruption& corruption = Corruption()) const;

private:
    struct Entry
    {
        std::int32_t type = 0;
        GolBytes body;
        std::int32_t sizeDelta = 0;
    };
    std::vector<Entry> m_records;
};

/// Writes `data` to `path`; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& data);

} // namespace lvc
