#include "game/objects/CGameObject.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "game/objects/IComponent.h"
#include "game/objects/ILevelServices.h"
#include "game/objects/IZone.h"

#include <cstdint>

using vitrel::os::Printer;

namespace
{

void WriteVector(CMemoryStream* stream, const vitrel::core::vector3d<float>& v)
{
    stream->WriteFloat(v.X);
    stream->WriteFloat(v.Y);
    stream->WriteFloat(v.Z);
}

bool ReadVector(CMemoryStream* stream, vitrel::core::vector3d<float>& v)
{
    return stream->Read(v.X) && stream->Read(v.Y) && stream->Read(v.Z);
}

} // namespace

bool CGameObject::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(m_enabled);
    WriteVector(stream, m_position);
    WriteVector(stream, m_rotation);
    WriteVector(stream, m_scale);
    // An object outside every zone (never the case for saved level objects) writes −1, which
    // names no zone.
    stream->WriteInt(m_zone != nullptr ? m_zone->GetZoneId() : -1);
    stream->WriteShort(static_cast<short>(m_components.size()));
    bool ok = m_components.size() <= 0x7FFF;
    for (IComponent* component : m_components)
    {
        stream->WriteInt(component->GetType());
        stream->WriteBlockStart();
        component->SaveSave(stream);
        if (!stream->WriteBlockEnd())
        {
            Printer::logf(vitrel::ELL_ERROR,
                          "CGameObject %d: checkpoint block of component %d does not fit 65535 bytes", m_id,
                          component->GetType());
            ok = false;
        }
    }
    return ok && !stream->HasError();
}

bool CGameObject::SaveLoad(CMemoryStream* stream)
{
    bool enabled = false;
    vector3df position;
    vector3df rotation;
    vector3df scale;
    std::int32_t zoneId = -1;
    short count = 0;
    if (!stream->Read(enabled) || !ReadVector(stream, position) || !ReadVector(stream, rotation) ||
        !ReadVector(stream, scale) || !stream->Read(zoneId) || !stream->Read(count))
    {
        Printer::logf(vitrel::ELL_ERROR, "CGameObject %d: checkpoint record is truncated", m_id);
        return false;
    }
    Enable(enabled);
    SetPosition(position);
    SetRotation(rotation);
    SetScale(scale);

    ILevelServices* level = ILevelServices::Get();
    IZone* zone = (zoneId >= 0 && level != nullptr) ? level->FindZone(zoneId) : nullptr;
    if (zone != nullptr && m_templateId != kZoneLinkDoorTemplateId)
        SetZone(zone);

    // Each component record takes at least its type, a block length and the end byte.
    const std::int64_t left = static_cast<std::int64_t>(stream->GetSize()) - stream->GetPos();
    if (count < 0 || static_cast<std::int64_t>(count) * 7 > left)
    {
        Printer::logf(vitrel::ELL_ERROR, "CGameObject %d: checkpoint claims %d component blocks", m_id,
                      count);
        return false;
    }

    const int componentCount = static_cast<int>(m_components.size());
    int running = 0; // -1: outside the list, so the next record is found by search
    for (int record = 0; record < count; ++record)
    {
        std::int32_t type = 0;
        if (!stream->Read(type))
            return false;
        IComponent* target = nullptr;
        if (running >= 0 && running < componentCount && m_components[running]->GetType() == type)
        {
            target = m_components[running];
            ++running;
        }
        else
        {
            running = -1;
            for (int i = componentCount - 1; i >= 0; --i)
            {
                if (m_components[i]->GetType() == type)
                {
                    target = m_components[i];
                    running = i + 1;
                    break;
                }
            }
        }
        if (target == nullptr)
        {
            if (!stream->SkipBlock())
                return false;
            continue;
        }

        unsigned short length = 0;
        if (!stream->Read(length))
            return false;
        const int start = stream->GetPos();
        if (static_cast<std::int64_t>(start) + length + 1 > stream->GetSize())
        {
            Printer::logf(vitrel::ELL_ERROR, "CGameObject %d: checkpoint block of component %d is truncated",
                          m_id, type);
            return false;
        }
        // The component reads from a stream over its own block only, so that a component that
        // reads too much or too little leaves the next block where it is.
        CMemoryStream block(stream->GetBuffer() + start, length, false);
        target->SaveLoad(&block);
        if (block.HasError() || block.GetPos() != length)
            Printer::logf(vitrel::ELL_WARNING,
                          "CGameObject %d: component %d read %d of its %u checkpoint bytes", m_id, type,
                          block.GetPos(), static_cast<unsigned>(length));
        stream->SetPos(start + length);
        // The block's length and its end marker must agree: a different byte means the lengths of
        // this record cannot be trusted, so reading stops here.
        unsigned char endByte = 0;
        if (!stream->Read(endByte) || endByte != 0x55)
        {
            Printer::logf(vitrel::ELL_ERROR,
                          "CGameObject %d: checkpoint block of component %d has no end marker", m_id, type);
            return false;
        }
    }
    return true;
}
