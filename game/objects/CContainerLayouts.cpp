/*
 * Holds the shared field reads behind the element classes that differ only in name. Each derived
 * Load passes its own class name, which the reader uses for log lines, and the result comes back
 * from the reader's final state.
 */
#include "game/objects/CContainerLayouts.h"

#include "game/objects/CRecordReader.h"

template <class Value>
bool CContainerNamedValue<Value>::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_name);
    reader.Read(m_value);
    return reader.Ok();
}

// The template body is visible only here, so a further value type needs its own instantiation line
// or its users fail to link.
template class CContainerNamedValue<float>;
template class CContainerNamedValue<int>;

bool CContainerFileName::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_file);
    return reader.Ok();
}

bool CContainerSoundName::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_name);
    return reader.Ok();
}

bool CContainerZoneNumber::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_zone);
    return reader.Ok();
}

// The weight is kept as stored, already cumulative, so nothing is summed here.
bool CContainerWeaponChoice::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_weapon);
    reader.Read(m_weight);
    return reader.Ok();
}

bool CContainerMusicState::LoadFields(CMemoryStream* stream, const char* record)
{
    CRecordReader reader(stream, record);
    reader.Read(m_music);
    reader.Read(m_state);
    return reader.Ok();
}
