#pragma once

#include "engine/core/vitrelString.h"

class CMemoryStream;

// The field layouts that several template-record element classes share. Each element class
// derives from its layout and only names itself for log lines; `CRecordReader::ReadList` reads a
// list of any of them.

/// A string and one 4-byte value (`Value` is int or float).
template <class Value>
class CContainerNamedValue
{
public:
    /// The fewest bytes one element occupies in a stream.
    static constexpr int kMinBytes = 6;

    vitrel::core::stringc m_name;
    Value m_value = 0;

protected:
    /// Reads the fields in stream order; false when the stream ends inside them (logged under
    /// `record`).
    bool LoadFields(CMemoryStream* stream, const char* record);
};

/// A file name.
class CContainerFileName
{
public:
    static constexpr int kMinBytes = 2;

    vitrel::core::stringc m_file;

protected:
    bool LoadFields(CMemoryStream* stream, const char* record);
};

/// A sound name.
class CContainerSoundName
{
public:
    static constexpr int kMinBytes = 2;

    vitrel::core::stringc m_name;

protected:
    bool LoadFields(CMemoryStream* stream, const char* record);
};

/// A zone number.
class CContainerZoneNumber
{
public:
    static constexpr int kMinBytes = 4;

    int m_zone = 0;

protected:
    bool LoadFields(CMemoryStream* stream, const char* record);
};

/// A weapon of a weapon variation.
class CContainerWeaponChoice
{
public:
    static constexpr int kMinBytes = 8;

    /// Weapon template id.
    int m_weapon = 0;
    /// Cumulative weight; rises along the list.
    int m_weight = 0;

protected:
    bool LoadFields(CMemoryStream* stream, const char* record);
};

/// An interactive music and the state to put it in.
class CContainerMusicState
{
public:
    static constexpr int kMinBytes = 4;

    vitrel::core::stringc m_music;
    vitrel::core::stringc m_state;

protected:
    bool LoadFields(CMemoryStream* stream, const char* record);
};
