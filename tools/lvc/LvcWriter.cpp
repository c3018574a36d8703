/*
 * Builds a level file in memory and can save it to disk. The record helpers serialise their
 * arguments into a body and hand it to Record, which queues it with its type; they return the
 * writer, so calls chain. Write then frames the queue in call order, and that order carries
 * meaning, since a navigation mesh belongs to the zone written before it. Write leaves the queue
 * untouched, so one writer can yield both a sound file and several damaged ones.
 */
#include "tools/lvc/LvcWriter.h"

#include <fstream>

namespace lvc
{

GolBytes HeadBytes(const Head& head)
{
    GolBytes bytes;
    // Id, nine floats and the flag make 4 + 36 + 1 bytes. Zones, meta zones, portals, spawn points
    // and the sun append their own fields to these, so a change here shifts all of those bodies.
    bytes.Int(head.id);
    for (float value : head.position)
        bytes.Float(value);
    for (float value : head.rotation)
        bytes.Float(value);
    for (float value : head.scale)
        bytes.Float(value);
    bytes.Flag(head.visible);
    return bytes;
}

LvcWriter& LvcWriter::Record(std::int32_t type, const GolBytes& body, std::int32_t sizeDelta)
{
    // The size delta is only stored here and applied in Write, so Body still returns the undamaged
    // bytes. Adding an entry may reallocate the vector, so a reference taken from Body must not be
    // kept across this call.
    m_records.push_back(Entry{type, body, sizeDelta});
    return *this;
}

LvcWriter& LvcWriter::Pools(const std::vector<PoolEntry>& pools, bool useLibraryPools)
{
    GolBytes body;
    body.Int(static_cast<std::int32_t>(pools.size()));
    for (const PoolEntry& pool : pools)
        body.Int(pool.templateId).Int(pool.initialCount).Int(pool.maximumCount);
    // A fixed zero stands between the pools and the flag. Two pools therefore give 4 + 2 × 12 + 4
    // + 1 = 33 bytes.
    body.Int(0).Flag(useLibraryPools);
    return Record(1, body);
}

LvcWriter& LvcWriter::NavMesh(const navmesh::Mesh& mesh, bool otherType, const navmesh::Options& options)
{
    // The choice affects the type in the frame only; the body is built the same way for both.
    return Record(otherType ? 13579 : 1001, navmesh::RecordBody(mesh, options));
}

LvcWriter& LvcWriter::AIGroup(std::int32_t groupId)
{
    return Record(1025, GolBytes().Int(groupId));
}

LvcWriter& LvcWriter::Occlusion(std::int32_t portalA, std::int32_t portalB)
{
    return Record(3001, GolBytes().Int(portalA).Int(portalB).Int(0));
}

GolBytes LvcWriter::ZoneBody(const Head& head, const std::string& batchFile, const std::string& ambiance,
                             float bloom, bool exterior)
{
    GolBytes body = HeadBytes(head);
    body.Str(batchFile).Str(ambiance).Float(bloom).Flag(exterior);
    return body;
}

LvcWriter& LvcWriter::Zone(const Head& head, const std::string& batchFile, const std::string& ambiance,
                           float bloom, bool exterior)
{
    return Record(13612, ZoneBody(head, batchFile, ambiance, bloom, exterior));
}

LvcWriter& LvcWriter::MetaZone(const Head& head, const std::vector<std::int32_t>& members,
                               const std::string& batchFile)
{
    GolBytes body = HeadBytes(head);
    body.Int(static_cast<std::int32_t>(members.size()));
    for (std::int32_t member : members)
        body.Int(member);
    body.Str(batchFile);
    return Record(3002, body);
}

GolBytes LvcWriter::PortalBody(const Head& head, std::int32_t zone1, std::int32_t zone2, float width,
                               float height, std::int32_t fadeDistance, bool link)
{
    GolBytes body = HeadBytes(head);
    // The byte order differs from the parameter order: the link flag goes before the fade
    // distance, and both precede width and height.
    body.Int(zone1).Int(zone2).Flag(link).Int(fadeDistance);
    body.Float(width).Float(height).Int(0).Color(255, 255, 255, 255);
    return body;
}

LvcWriter& LvcWriter::Portal(const Head& head, std::int32_t zone1, std::int32_t zone2, float width,
                             float height, std::int32_t fadeDistance, bool link)
{
    return Record(13591, PortalBody(head, zone1, zone2, width, height, fadeDistance, link));
}

LvcWriter& LvcWriter::SpawnPoint(const Head& head, bool levelStart, bool forCops, bool enabled,
                                 const std::string& script)
{
    GolBytes body = HeadBytes(head);
    body.Flag(levelStart).Flag(forCops).Flag(enabled).Str(script);
    return Record(13596, body);
}

LvcWriter& LvcWriter::WayPoint(std::int32_t id, bool enabled, float x, float y, float z, std::int32_t next)
{
    // What this short form does not take keeps the struct's defaults: five false options, value 0
    // and a false last option. The other overload does the writing, so the layout exists once.
    WayPointRecord waypoint;
    waypoint.id = id;
    waypoint.enabled = enabled;
    waypoint.position[0] = x;
    waypoint.position[1] = y;
    waypoint.position[2] = z;
    waypoint.next = next;
    return WayPoint(waypoint);
}

LvcWriter& LvcWriter::WayPoint(const WayPointRecord& waypoint)
{
    GolBytes body;
    body.Int(waypoint.id).Flag(waypoint.enabled);
    body.Vec3(waypoint.position[0], waypoint.position[1], waypoint.position[2]).Int(waypoint.next);
    for (bool option : waypoint.options)
        body.Flag(option);
    body.Float(waypoint.value).Flag(waypoint.option);
    return Record(13608, body);
}

LvcWriter& LvcWriter::Sun(const Head& head, float azimuth, float elevation, float distance, float scale,
                          const std::vector<SunFlare>& flares)
{
    GolBytes body = HeadBytes(head);
    // From here on the layout equals that of LensFlareRecordBytes; the sun record only puts a head
    // in front.
    body.Float(azimuth).Float(elevation).Float(distance).Float(scale);
    body.Int(static_cast<std::int32_t>(flares.size()));
    for (const SunFlare& flare : flares)
        body.Str(flare.texture).Flag(flare.flag).Float(flare.first).Float(flare.second);
    return Record(13571, body);
}

LvcWriter& LvcWriter::SkyBox(const std::string& model, bool ignoreCameraHeight, std::int32_t id)
{
    return Record(13593, GolBytes().Str(model).Flag(ignoreCameraHeight).Int(id));
}

GolBytes LvcWriter::PropertiesBody(const LevelProperties& properties)
{
    GolBytes body;
    // List lengths in this body go through Count, unlike the other records here, which write them
    // with Int.
    body.Int(0).Color(properties.fog[0], properties.fog[1], properties.fog[2], properties.fog[3]);
    body.Float(properties.fogStart)
        .Float(properties.fogEnd)
        .Float(properties.fadeNear)
        .Float(properties.fadeFar);
    body.Str(properties.name);
    // Sounds and ambients: empty lists.
    body.Count(0).Count(0);
    body.Count(static_cast<std::int32_t>(properties.startingWeapons.size()));
    for (std::int32_t weapon : properties.startingWeapons)
        body.Int(weapon);
    // Ammunition is a list of sets, so it needs two counts: two categories write 1, then 2, then
    // four integers. With no ammunition the set count 0 stands alone, and an inner count after it
    // would shift all that follows.
    if (properties.startingAmmunition.empty())
        body.Count(0);
    else
    {
        body.Count(1).Count(static_cast<std::int32_t>(properties.startingAmmunition.size()));
        for (const AmmoAmount& ammo : properties.startingAmmunition)
            body.Int(ammo.category).Int(ammo.amount);
    }
    // Weapon variations: an empty list.
    body.Count(0);
    body.Count(static_cast<std::int32_t>(properties.zoneGroups.size()));
    for (const ZoneGroup& group : properties.zoneGroups)
    {
        // Both lists of a group carry their own count, so an empty one still writes a zero and the
        // next list stays in step.
        body.Count(static_cast<std::int32_t>(group.zones.size()));
        for (std::int32_t zone : group.zones)
            body.Int(zone);
        body.Count(static_cast<std::int32_t>(group.metaZones.size()));
        for (std::int32_t zone : group.metaZones)
            body.Int(zone);
    }
    body.Flag(properties.debugCollision);
    for (int i = 0; i < 4; ++i)
        body.Float(0.0f);
    return body;
}

LvcWriter& LvcWriter::Properties(const LevelProperties& properties)
{
    return Record(13572, PropertiesBody(properties));
}

LvcWriter& LvcWriter::Object(std::int32_t templateId, const GolBytes& instance)
{
    // An object has no type number of its own: its template id fills the type field of the frame.
    return Record(templateId, instance);
}

std::vector<std::uint8_t> LvcWriter::Write(const Corruption& corruption) const
{
    GolBytes file;
    file.Short(corruption.magic).Short(corruption.version);
    // The end marker is not counted. A delta alters this number only; three records with a delta
    // of -1 announce 2, yet all three follow.
    file.Int(static_cast<std::int32_t>(m_records.size()) + corruption.countDelta);
    for (const Entry& entry : m_records)
    {
        // The size covers the body without the 8 bytes of type and size: an AIGroup body of 4
        // bytes takes 12 in the file. With a size delta of 2 it would announce 6 and still append
        // 4.
        file.Int(entry.type).Int(static_cast<std::int32_t>(entry.body.Size()) + entry.sizeDelta);
        file.Append(entry.body);
    }
    // The marker sits where the next record's type would be and has no size after it.
    if (corruption.endMarker)
        file.Int(-1);
    std::vector<std::uint8_t> data = file.Data();
    // The cut comes last, so it hits the end marker first: truncating by 4 removes just the
    // marker. The comparison keeps the unsigned subtraction from wrapping, and a cut as long as
    // the file or longer gives an empty result.
    data.resize(corruption.truncateBy < data.size() ? data.size() - corruption.truncateBy : 0);
    return data;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& data)
{
    // Binary mode keeps bytes that look like line ends from being translated on Windows. An
    // existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

} // namespace lvc
