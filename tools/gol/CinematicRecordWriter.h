/*
 * Holds a cinematic as a tree of plain structs and flattens it depth first into one byte buffer.
 * Lists go out as a count followed by their elements, so an empty list still leaves its zero count
 * and the next list stays findable. The record's own tracks come first, then the objects with
 * their tracks, through shared private helpers. Keys and events are written in the order the
 * caller stored them, without sorting or checks on times.
 */
#pragma once

// Writes cinematic component records (component 41) in the object-template encoding, for the
// template library and for per-instance data. Header-only, over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

// Used for offsets, angles, scale factors and camera points alike; the member that holds it gives
// the meaning.
struct CinematicVec
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct CinematicPosKey
{
    CinematicVec offset;
    std::int32_t time = 0;
    std::int32_t unused = 0;
};

// The text is written ahead of the rotation, although it is declared after the time.
struct CinematicRotKey
{
    /// Euler degrees.
    CinematicVec rotation;
    std::int32_t time = 0;
    std::string text;
    std::int32_t unused = 0;
};

// The factors start at 1, so a key left at its defaults keeps the size unchanged instead of
// collapsing it to zero.
struct CinematicScaleKey
{
    CinematicVec factors{1.0f, 1.0f, 1.0f};
    std::int32_t time = 0;
    std::int32_t unused = 0;
};

// Stored as time, unused, eye, target: the unused value moves up to second place, and the vectors
// come last, unlike in the object keys.
struct CinematicCameraKey
{
    std::int32_t time = 0;
    CinematicVec eye;
    CinematicVec target;
    std::int32_t unused = 0;
};

// Serves both the record's script tracks and those of an object; the unused value is written
// between time and source.
struct CinematicScriptEvent
{
    std::int32_t time = 0;
    std::string source;
    std::int32_t unused = 0;
};

struct CinematicAnimationEvent
{
    std::string name;
    std::int32_t offset = 0;
    float speed = 1.0f;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

struct CinematicSoundEvent
{
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::string text;
    bool flag = false;
};

// Differs from CinematicSoundEvent by a leading text, which is why the two have separate write
// loops.
struct CinematicObjectSoundEvent
{
    std::string text1;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::string text2;
    bool flag = false;
};

// The value belongs to the track and precedes the event count. An event is exactly four integers,
// fixed by the array type, so no inner count is stored.
struct CinematicGameTrack
{
    std::int32_t value = 0;
    std::vector<std::array<std::int32_t, 4>> events;
};

// The name and key count are laid out alike for the key types, but the fields inside a key are
// ordered differently, so the loops that write them stay separate.
template <class Key>
struct CinematicNamedTrack
{
    std::string name;
    std::vector<Key> keys;
};

// Animations are one flat list, while the other members are lists of tracks. Script and sound
// tracks have no name to store.
struct CinematicObject
{
    std::int32_t id = 0;
    std::vector<CinematicAnimationEvent> animations;
    std::vector<CinematicNamedTrack<CinematicPosKey>> positions;
    std::vector<CinematicNamedTrack<CinematicRotKey>> rotations;
    std::vector<CinematicNamedTrack<CinematicScaleKey>> scales;
    std::vector<std::vector<CinematicScriptEvent>> scripts;
    std::vector<std::vector<CinematicObjectSoundEvent>> sounds;
};

/// One cinematic record; `Write` gives its bytes in stream order.
struct CinematicRecord
{
    std::int32_t length = 0;
    bool loop = false;
    float speed = 1.0f;
    bool playAtStart = false;
    bool noCutscene = true;
    bool startParameter = false;
    std::vector<CinematicGameTrack> gameTracks;
    std::vector<std::vector<CinematicSoundEvent>> soundTracks;
    std::vector<std::vector<CinematicScriptEvent>> scriptTracks;
    std::vector<CinematicNamedTrack<CinematicCameraKey>> cameraTracks;
    std::vector<CinematicObject> objects;

    // Builds a new buffer and leaves the record untouched, so it can be called again after a field
    // is changed. A default record gives the six header values followed by five zero counts.
    GolBytes Write() const
    {
        GolBytes out;
        out.Int(length).Flag(loop).Float(speed).Flag(playAtStart).Flag(noCutscene).Flag(startParameter);
        out.Count(Size(gameTracks));
        for (const CinematicGameTrack& track : gameTracks)
        {
            out.Int(track.value).Count(Size(track.events));
            for (const auto& event : track.events)
                out.Int(event[0]).Int(event[1]).Int(event[2]).Int(event[3]);
        }
        out.Count(Size(soundTracks));
        for (const auto& track : soundTracks)
        {
            // With no track name, the event count comes first; a track without events is just a
            // zero count.
            out.Count(Size(track));
            for (const CinematicSoundEvent& event : track)
                out.Int(event.value1).Int(event.value2).Str(event.text).Flag(event.flag);
        }
        out.Count(Size(scriptTracks));
        for (const auto& track : scriptTracks)
            WriteScripts(out, track);
        out.Count(Size(cameraTracks));
        for (const auto& track : cameraTracks)
        {
            out.Str(track.name).Count(Size(track.keys));
            for (const CinematicCameraKey& key : track.keys)
                out.Int(key.time).Int(key.unused).Append(Vec(key.eye)).Append(Vec(key.target));
        }
        out.Count(Size(objects));
        for (const CinematicObject& object : objects)
            WriteObject(out, object);
        return out;
    }

private:
    // Narrows the container's size to the signed 32-bit value that is passed to Count.
    template <class List>
    static std::int32_t Size(const List& list)
    {
        return static_cast<std::int32_t>(list.size());
    }
    // Gives the three floats as a buffer of their own, so that Append can place them in the middle
    // of a chained write.
    static GolBytes Vec(const CinematicVec& v)
    {
        GolBytes out;
        out.Vec3(v.x, v.y, v.z);
        return out;
    }
    // Writes one track including its event count; the number of tracks is written by the caller
    // beforehand.
    static void WriteScripts(GolBytes& out, const std::vector<CinematicScriptEvent>& events)
    {
        out.Count(Size(events));
        for (const CinematicScriptEvent& event : events)
            out.Int(event.time).Int(event.unused).Str(event.source);
    }
    // Six parts in fixed order, with no end marker, so the next object follows directly. An object
    // with id 7 and a single position track "a" of two keys gives 7, 0 animations, 1 track, "a",
    // 2, the two keys, then four zero counts for rotations, scales, scripts and sounds.
    static void WriteObject(GolBytes& out, const CinematicObject& object)
    {
        out.Int(object.id).Count(Size(object.animations));
        for (const CinematicAnimationEvent& event : object.animations)
            out.Str(event.name).Int(event.offset).Float(event.speed).Int(event.start).Int(event.end);
        out.Count(Size(object.positions));
        for (const auto& track : object.positions)
        {
            out.Str(track.name).Count(Size(track.keys));
            for (const CinematicPosKey& key : track.keys)
                out.Append(Vec(key.offset)).Int(key.time).Int(key.unused);
        }
        out.Count(Size(object.rotations));
        for (const auto& track : object.rotations)
        {
            out.Str(track.name).Count(Size(track.keys));
            for (const CinematicRotKey& key : track.keys)
                out.Str(key.text).Append(Vec(key.rotation)).Int(key.time).Int(key.unused);
        }
        out.Count(Size(object.scales));
        for (const auto& track : object.scales)
        {
            out.Str(track.name).Count(Size(track.keys));
            for (const CinematicScaleKey& key : track.keys)
                out.Append(Vec(key.factors)).Int(key.time).Int(key.unused);
        }
        out.Count(Size(object.scripts));
        for (const auto& track : object.scripts)
            WriteScripts(out, track);
        out.Count(Size(object.sounds));
        for (const auto& track : object.sounds)
        {
            out.Count(Size(track));
            for (const CinematicObjectSoundEvent& event : track)
                out.Str(event.text1).Int(event.value1).Int(event.value2).Str(event.text2).Flag(event.flag);
        }
    }
};

} // namespace testsupport
