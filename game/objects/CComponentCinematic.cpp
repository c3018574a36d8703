/*
 * Reads a cinematic record as a tree. The component reads its settings and five lists, the
 * elements of those lists read their own fields and nested lists, and the events are the leaves.
 * Each level opens its own reader on the same stream, so reading continues where the previous
 * element stopped. The order of the reads is therefore the data format: one read added, dropped or
 * moved shifts everything after it.
 */
#include "game/objects/CComponentCinematic.h"

#include "game/objects/CRecordReader.h"

bool CContainerTrackCinematicGameEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicGameEvent");
    reader.Read(m_values);
    return reader.Ok();
}

// With no events, the value and the list count still take 4 + 4 = 8 bytes, which is the kMinBytes
// of this type.
bool CContainerTracksGame::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTracksGame");
    reader.Read(m_value);
    reader.ReadList(m_events);
    return reader.Ok();
}

// With an empty text this takes 4 + 4 + 2 + 1 = 11 bytes. kMinBytes has to follow any change to
// these fields, or the check on list counts would no longer fit the data.
bool CContainerTrackCinematicSoundEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicSoundEvent");
    reader.Read(m_value1);
    reader.Read(m_value2);
    reader.Read(m_text);
    reader.Read(m_flag);
    return reader.Ok();
}

bool CContainerTrackCinematicSound::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicSound");
    reader.ReadList(m_events);
    return reader.Ok();
}

// The time comes first here and in camera events, while position, rotation and scale keys store it
// after their payload.
bool CContainerTrackCinematicScriptEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicScriptEvent");
    reader.Read(m_time);
    reader.Read(m_value);
    reader.Read(m_source);
    return reader.Ok();
}

bool CContainerTrackCinematicScript::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicScript");
    reader.ReadList(m_events);
    return reader.Ok();
}

// The size is fixed: two ints and two vectors, 8 + 24 = 32 bytes.
bool CContainerTrackCinematicCameraEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicCameraEvent");
    reader.Read(m_time);
    reader.Read(m_value);
    reader.Read(m_eyeOffset);
    reader.Read(m_targetOffset);
    return reader.Ok();
}

bool CContainerTrackCinematicCamera::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackCinematicCamera");
    reader.Read(m_name);
    reader.ReadList(m_events);
    return reader.Ok();
}

// m_offset, m_start and m_end are all ints, so reading them in the wrong order would still succeed
// and show only in playback.
bool CContainerTrackAnimatedEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedEvent");
    reader.Read(m_animation);
    reader.Read(m_offset);
    reader.Read(m_speed);
    reader.Read(m_start);
    reader.Read(m_end);
    return reader.Ok();
}

bool CContainerTrackPosEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackPosEvent");
    reader.Read(m_offset);
    reader.Read(m_time);
    reader.Read(m_value);
    return reader.Ok();
}

bool CContainerTracksAnimatedPos::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTracksAnimatedPos");
    reader.Read(m_name);
    reader.ReadList(m_events);
    return reader.Ok();
}

// Unlike position and scale keys, a rotation key starts with a string, hence 2 + 12 + 4 + 4 = 22
// bytes at least instead of 20.
bool CContainerTrackRotEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackRotEvent");
    reader.Read(m_text);
    reader.Read(m_rotation);
    reader.Read(m_time);
    reader.Read(m_value);
    return reader.Ok();
}

bool CContainerTracksAnimatedRot::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTracksAnimatedRot");
    reader.Read(m_name);
    reader.ReadList(m_events);
    return reader.Ok();
}

bool CContainerTrackAnimatedScaleEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedScaleEvent");
    reader.Read(m_factors);
    reader.Read(m_time);
    reader.Read(m_value);
    return reader.Ok();
}

bool CContainerTracksAnimatedScale::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTracksAnimatedScale");
    reader.Read(m_name);
    reader.ReadList(m_events);
    return reader.Ok();
}

bool CContainerTrackAnimatedScriptEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedScriptEvent");
    reader.Read(m_time);
    reader.Read(m_value);
    reader.Read(m_source);
    return reader.Ok();
}

bool CContainerTrackAnimatedScript::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedScript");
    reader.ReadList(m_events);
    return reader.Ok();
}

// A string leads this event, which the cinematic's own sound event does not have, so the two
// layouts are not interchangeable.
bool CContainerTrackAnimatedSoundEvent::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedSoundEvent");
    reader.Read(m_text1);
    reader.Read(m_value1);
    reader.Read(m_value2);
    reader.Read(m_text2);
    reader.Read(m_flag);
    return reader.Ok();
}

bool CContainerTrackAnimatedSound::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTrackAnimatedSound");
    reader.ReadList(m_events);
    return reader.Ok();
}

// The id and six list counts take 4 + 6 × 4 = 28 bytes even when the object has no tracks. Each
// list is read whole, nested events included, before the count of the next one.
bool CContainerTracksAnimatedObject::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerTracksAnimatedObject");
    reader.Read(m_objectId);
    reader.ReadList(m_animations);
    reader.ReadList(m_posTracks);
    reader.ReadList(m_rotTracks);
    reader.ReadList(m_scaleTracks);
    reader.ReadList(m_scriptTracks);
    reader.ReadList(m_soundTracks);
    return reader.Ok();
}

bool CComponentCinematic::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentCinematic");
    reader.Read(m_length);
    reader.Read(m_loop);
    reader.Read(m_speed);
    reader.Read(m_playAtStart);
    reader.Read(m_noCutscene);
    reader.Read(m_startParameter);
    // Each list is emptied by its read, so a record can be read again in place.
    reader.ReadList(m_gameTracks);
    reader.ReadList(m_soundTracks);
    reader.ReadList(m_scriptTracks);
    reader.ReadList(m_cameraTracks);
    // The deepest branch of the record: objects hold tracks, and most of those tracks hold events
    // of their own.
    reader.ReadList(m_animatedObjects);
    return reader.Ok();
}
