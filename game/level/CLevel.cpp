#include "game/level/CLevel.h"

#include "game/level/ILevelPresentation.h"
#include "game/level/LevelShellServices.h"

#include "engine/io/IReadFile.h"
#include "engine/io/IWriteFile.h"
#include "engine/os/Printer.h"

#include <cstdint>

namespace
{

CLevel* s_level = nullptr;

} // namespace

bool CLevel::s_bDebugCol = false;
bool CLevel::s_bDebugTrigger = false;
bool CLevel::s_bHideInterface = false;

CLevel::CLevel()
{
    s_level = this;
    if (ILevelPresentation* presentation = ILevelPresentation::Get())
        m_postEffects = presentation->CreatePostEffects();
}

CLevel::~CLevel()
{
    if (m_postEffects)
        if (ILevelPresentation* presentation = ILevelPresentation::Get())
            presentation->DestroyPostEffects(m_postEffects);
    m_postEffects = nullptr;
    if (s_level == this)
        s_level = nullptr;
}

CLevel* CLevel::GetLevel()
{
    return s_level;
}

vitrel::core::rect<int> CLevel::GetDownScaleViewport() const
{
    const float scale = LEVEL_GetDeviceScaleFactor();
    const int width = static_cast<int>(static_cast<float>(LEVEL_GetScreenWidth()) * scale * m_downScale);
    const int height = static_cast<int>(static_cast<float>(LEVEL_GetScreenHeight()) * scale * m_downScale);
    return vitrel::core::rect<int>(0, 0, width, height);
}

void CLevel::RenderActiveCollisions()
{
    if (!s_bDebugCol)
        return;
    // The collision triangles come with the level's collision manager; this level has none.
}

namespace
{

// "interface.dat" holds raw 4-byte integers in the device's (little-endian) order.
bool WriteInt32(vitrel::io::IWriteFile* file, std::int32_t value)
{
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
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
    return true;
}

} // namespace

bool CLevel::SaveInterface(vitrel::io::IWriteFile* file)
{
    if (!file)
        return false;
    bool ok = WriteInt32(file, 1) && WriteInt32(file, static_cast<std::int32_t>(m_interfacePositions.size()));
    for (const vitrel::core::position2d<int>& position : m_interfacePositions)
        ok = ok && WriteInt32(file, position.X) && WriteInt32(file, position.Y);
    return ok;
}

bool CLevel::LoadInterface(vitrel::io::IReadFile* file)
{
    m_interfacePositions.clear();
    if (!file)
        return false;
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!ReadInt32(file, version) || !ReadInt32(file, count))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s has no header",
                                  file->getFileName());
        return false;
    }
    const long left = file->getSize() - file->getPos();
    if (count < 0 || static_cast<long>(count) > left / 8)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s gives %d positions for %ld bytes",
                                  file->getFileName(), count, left);
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        vitrel::core::position2d<int> position;
        if (!ReadInt32(file, position.X) || !ReadInt32(file, position.Y))
        {
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "The interface file %s ends inside position %d",
                                      file->getFileName(), i);
            m_interfacePositions.clear();
            return false;
        }
        m_interfacePositions.push_back(position);
    }
    return version == 1;
}
