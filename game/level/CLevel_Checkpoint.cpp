// The level's part of the checkpoint ("save.dat") and the HUD layout file ("interface.dat").
#include "game/level/CLevel.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/IReadFile.h"
#include "engine/io/IWriteFile.h"
#include "engine/os/Printer.h"
#include "game/level/CZonesManager.h"
#include "game/level/ILevelCheckpoint.h"
#include "game/objects/CGameObject.h"

#include <algorithm>
#include <cstdint>

namespace
{
/// Written after the objective and ignored when read back.
constexpr int kCheckpointMarker = 40971;
/// The fewest bytes one persisted pooled object takes: its template id.
constexpr int kMinPooledEntryBytes = 4;

// The unread remainder of the stream, which Load uses to bound the count of pooled objects before
// it starts its loop.
int BytesLeft(const CMemoryStream* stream)
{
    return stream->GetSize() - stream->GetPos();
}

// The result is false in every case, so Load can log the failed part and give up in one statement.
bool Damaged(const char* what)
{
    vitrel::os::Printer::logf(vitrel::ELL_ERROR, "checkpoint: the level's block is damaged (%s)", what);
    return false;
}

// The zones block: the zones, the portals and the global objects, each list a 16-bit count and the
// entries' blocks. A level without a zones manager writes three empty lists and accepts only those.
void SaveZonesBlock(CZonesManager* zones, CMemoryStream* stream)
{
    if (zones != nullptr)
    {
        zones->SaveSave(stream);
        return;
    }
    for (int list = 0; list < 3; ++list)
        stream->WriteShort(0);
}

bool LoadZonesBlock(CZonesManager* zones, CMemoryStream* stream)
{
    if (zones != nullptr)
        return zones->SaveLoad(stream);
    for (int list = 0; list < 3; ++list)
    {
        // Without a manager nothing could read the entries behind a non-zero count, and every
        // later block would be read from the wrong position, so the load stops here.
        const short count = stream->ReadShort();
        if (stream->HasError() || count != 0)
            return false;
    }
    return true;
}

// "interface.dat" holds raw 4-byte integers in the device's (little-endian) order.
bool WriteInt32(vitrel::io::IWriteFile* file, std::int32_t value)
{
    // The shifts work on the value and not on its bytes in memory, so the file's order does not
    // depend on the processor: 258 is written as 2, 1, 0, 0.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return file->write(bytes, 4) == 4;
}

bool ReadInt32(vitrel::io::IReadFile* file, std::int32_t& value)
{
    unsigned char bytes[4];
    if (file->read(bytes, 4) != 4)
        return false;
    // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more would
    // otherwise reach the sign bit of an int. The bytes 2, 1, 0, 0 give 258, and four bytes of 255
    // give -1.
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
    return true;
}
} // namespace

// The fields carry no tags, so Load finds them by order and width alone; a change here needs the
// same change there.
bool CLevel::Save(CMemoryStream* stream)
{
    if (stream == nullptr)
        return false;
    // Tested before the first write, so a refused save leaves the stream as it was.
    if (m_player == nullptr)
    {
        vitrel::os::Printer::log("checkpoint: the level has no player; nothing is saved", vitrel::ELL_ERROR);
        return false;
    }
    // When this is null its blocks are left out and nothing in the stream says so. A load
    // therefore has to run with the services present or absent just as they were at the save.
    ILevelCheckpoint* parts = ILevelCheckpoint::Get();

    stream->WriteInt(m_levelTime);
    stream->WriteChar(s_bHideInterface ? 1 : 0);
    // The colour goes out as alpha, red, green, blue, one byte each, while the SColor that Load
    // builds takes alpha last.
    stream->WriteChar(static_cast<char>(m_fogColor.getAlpha()));
    stream->WriteChar(static_cast<char>(m_fogColor.getRed()));
    stream->WriteChar(static_cast<char>(m_fogColor.getGreen()));
    stream->WriteChar(static_cast<char>(m_fogColor.getBlue()));
    stream->WriteFloat(m_fogNear);
    stream->WriteFloat(m_fogFar);
    stream->WriteInt(m_objectiveMessageId);
    stream->WriteInt(kCheckpointMarker);

    if (parts)
        parts->SaveBulletTime(stream);
    SaveZonesBlock(m_zonesManager, stream);
    m_player->SaveSave(stream);
    if (parts)
    {
        parts->SaveWeapons(m_weaponManager, stream);
        parts->SaveSounds(stream);
    }

    stream->WriteInt(static_cast<int>(m_persistedPooledObjects.size()));
    for (CGameObject* object : m_persistedPooledObjects)
    {
        // The id stands ahead of the object's block because Load must get an object from a pool
        // before it has anything to read the block into.
        stream->WriteInt(static_cast<int>(object->GetTemplateId())); // 16-bit id, sign-extended
        object->SaveSave(stream);
    }
    stream->WriteInt(m_maxSpawnedEnemies);

    if (parts)
    {
        parts->SaveTrophies(stream);
        // This call gets no stream, so the zone group is not part of the block and Load does not
        // set it.
        parts->StoreZoneGroup(m_currentZoneGroup);
        parts->ShowCheckpointNotice();
    }
    return true;
}

// Takes the blocks in Save's order and stops at the first that fails. What was applied before the
// failure stays applied, so after false the level may be partly restored.
bool CLevel::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
        return false;
    ILevelCheckpoint* parts = ILevelCheckpoint::Get();

    // The leading fields go into locals and are checked once together, so a block cut off within
    // them changes nothing in the level.
    const int levelTime = stream->ReadInt();
    const bool hideInterface = stream->ReadChar() != 0;
    const unsigned char alpha = static_cast<unsigned char>(stream->ReadChar());
    const unsigned char red = static_cast<unsigned char>(stream->ReadChar());
    const unsigned char green = static_cast<unsigned char>(stream->ReadChar());
    const unsigned char blue = static_cast<unsigned char>(stream->ReadChar());
    const float fogNear = stream->ReadFloat();
    const float fogFar = stream->ReadFloat();
    const int objective = stream->ReadInt();
    // The value is not compared; the read only moves the position past it so that the next block
    // lines up.
    stream->ReadInt(); // the marker
    if (stream->HasError())
        return Damaged("the level's fields are cut off");

    // A level time that is already running wins: with 5000 in the level and 90000 in the
    // checkpoint it stays 5000.
    if (m_levelTime == 0)
        m_levelTime = levelTime;
    s_bHideInterface = hideInterface;
    // Through the setters, so that the driver draws with the restored fog too.
    SetFogColor(vitrel::video::SColor(red, green, blue, alpha));
    SetFogDistance(fogNear, fogFar);
    m_objectiveMessageId = objective;

    if (parts && !parts->LoadBulletTime(stream))
        return Damaged("bullet time");
    if (!LoadZonesBlock(m_zonesManager, stream))
        return Damaged("zones");
    // The null test comes first, so SaveLoad is not called without a player. HasError is asked as
    // well, so that a read past the end fails even when SaveLoad reports success.
    if (m_player == nullptr || !m_player->SaveLoad(stream) || stream->HasError())
        return Damaged("player");
    if (parts && !parts->LoadWeapons(m_weaponManager, stream))
        return Damaged("arsenal");
    if (parts && !parts->LoadSounds(stream))
        return Damaged("sounds");

    const int count = stream->ReadInt();
    // With 40 bytes left a count above 10 is refused before any pool is asked for an object. The
    // bound is loose, since the fields after the objects take some of those bytes too.
    if (stream->HasError() || count < 0 || count > BytesLeft(stream) / kMinPooledEntryBytes)
        return Damaged("count of pooled objects");
    // Emptied only after the count has passed, so a bad count leaves the list untouched.
    m_persistedPooledObjects.clear();
    for (int i = 0; i < count; ++i)
    {
        const int templateId = stream->ReadInt();
        // After a failed read the id means nothing, so no pool is asked and the null takes the
        // same exit as a pool that gives no object.
        CGameObject* object = stream->HasError() ? nullptr : GetElementById(templateId, true, false);
        if (object == nullptr)
        {
            // Its block cannot be consumed without an object to read it into.
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "checkpoint: no pool gives an object of template %d",
                                      templateId);
            return false;
        }
        // Init comes before SaveLoad; the other way round it could overwrite the state just
        // restored.
        object->Init(nullptr);
        if (!object->SaveLoad(stream) || stream->HasError())
            return Damaged("pooled object");
    }

    const int maxSpawnedEnemies = stream->ReadInt();
    if (stream->HasError())
        return Damaged("maximum of spawned enemies");
    m_maxSpawnedEnemies = maxSpawnedEnemies;
    if (parts && !parts->LoadTrophies(stream))
        return Damaged("achievements");
    return true;
}

// The layout is the version, the count and then an X and Y pair per position, so three positions
// take 8 + 24 = 32 bytes.
bool CLevel::SaveInterface(vitrel::io::IWriteFile* file)
{
    if (!file)
        return false;
    bool ok = WriteInt32(file, 1) && WriteInt32(file, static_cast<std::int32_t>(m_interfacePositions.size()));
    // Once a write has failed, ok stays false and the short circuit keeps the remaining values
    // from being written.
    for (const vitrel::core::position2d<int>& position : m_interfacePositions)
        ok = ok && WriteInt32(file, position.X) && WriteInt32(file, position.Y);
    return ok;
}

bool CLevel::LoadInterface(vitrel::io::IReadFile* file)
{
    if (!file)
        return false;
    // The positions are read whatever the version; only version 1 counts as loaded. A damaged
    // file gives the pairs it holds whole.
    std::int32_t version = 0;
    std::int32_t count = 0;
    const bool head = ReadInt32(file, version) && ReadInt32(file, count);
    // Emptied before the head is judged, so a file without a whole head leaves no old positions
    // behind; a null file does leave them.
    m_interfacePositions.clear();
    if (!head)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s has no version or count",
                                  file->getFileName());
        return false;
    }
    const long left = file->getSize() - file->getPos();
    // A pair takes 8 bytes, so a count of 10 with 50 bytes left is cut to 6 and a negative one to
    // 0. The reserve below thus stays within what the file can hold.
    const std::int32_t held = count < 0 ? 0 : static_cast<std::int32_t>(std::min<long>(count, left / 8));
    m_interfacePositions.reserve(static_cast<std::size_t>(held));
    for (std::int32_t i = 0; i < held; ++i)
    {
        vitrel::core::position2d<int> position;
        if (!ReadInt32(file, position.X) || !ReadInt32(file, position.Y))
            break;
        m_interfacePositions.push_back(position);
    }
    // Compared with the file's own count and not with the clipped one, so a clipped count (6
    // against 10), a negative count and a failed read all end here.
    if (static_cast<std::int32_t>(m_interfacePositions.size()) != count)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s gives %d positions for %ld bytes",
                                  file->getFileName(), count, left);
        return false;
    }
    if (version != 1)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s is not of version 1",
                                  file->getFileName());
        return false;
    }
    return true;
}
