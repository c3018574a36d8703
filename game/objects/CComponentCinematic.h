#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

// The parts of a cinematic record. Each is a plain value type with `Load`, which reads it in
// stream order and answers false when the stream cannot supply it whole (logged), and
// `kMinBytes`, the fewest bytes one element occupies, against which list counts are checked
// before anything is allocated. Values the game stores but does not use are kept so that the
// reads stay in step.

/// One event of a game track (four ints; no effect).
struct CContainerTrackCinematicGameEvent
{
    static constexpr int kMinBytes = 16;
    bool Load(CMemoryStream* stream);

    int m_values[4] = {};
};

/// A game track: stored, not played.
struct CContainerTracksGame
{
    static constexpr int kMinBytes = 8;
    bool Load(CMemoryStream* stream);

    int m_value = 0;
    std::vector<CContainerTrackCinematicGameEvent> m_events;
};

struct CContainerTrackCinematicSoundEvent
{
    static constexpr int kMinBytes = 11;
    bool Load(CMemoryStream* stream);

    int m_value1 = 0;
    int m_value2 = 0;
    vitrel::core::stringc m_text;
    bool m_flag = false;
};

/// A sound track of the cinematic: stored, not played.
struct CContainerTrackCinematicSound
{
    static constexpr int kMinBytes = 4;
    bool Load(CMemoryStream* stream);

    std::vector<CContainerTrackCinematicSoundEvent> m_events;
};

struct CContainerTrackCinematicScriptEvent
{
    static constexpr int kMinBytes = 10;
    bool Load(CMemoryStream* stream);

    /// Ms; the event fires once the timeline has passed it.
    int m_time = 0;
    int m_value = 0;
    /// Lua source defining the event's function.
    vitrel::core::stringc m_source;
};

/// A script track of the cinematic itself.
struct CContainerTrackCinematicScript
{
    static constexpr int kMinBytes = 4;
    bool Load(CMemoryStream* stream);

    std::vector<CContainerTrackCinematicScriptEvent> m_events;
};

/// A camera key: eye and look-at point relative to the cinematic's owner.
struct CContainerTrackCinematicCameraEvent
{
    static constexpr int kMinBytes = 32;
    bool Load(CMemoryStream* stream);

    int m_time = 0;
    int m_value = 0;
    vitrel::core::vector3d<float> m_eyeOffset{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> m_targetOffset{0.0f, 0.0f, 0.0f};
};

struct CContainerTrackCinematicCamera
{
    static constexpr int kMinBytes = 6;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    std::vector<CContainerTrackCinematicCameraEvent> m_events;
};

/// A skeletal animation played on an animated object for a span of the timeline.
struct CContainerTrackAnimatedEvent
{
    static constexpr int kMinBytes = 18;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_animation;
    /// Ms into the animation at the event's start.
    int m_offset = 0;
    /// Playback speed; its sign sets the direction.
    float m_speed = 1.0f;
    int m_start = 0;
    int m_end = 0;
};

/// A position key: offset from the object's initial position.
struct CContainerTrackPosEvent
{
    static constexpr int kMinBytes = 20;
    bool Load(CMemoryStream* stream);

    vitrel::core::vector3d<float> m_offset{0.0f, 0.0f, 0.0f};
    int m_time = 0;
    int m_value = 0;
};

struct CContainerTracksAnimatedPos
{
    static constexpr int kMinBytes = 6;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    std::vector<CContainerTrackPosEvent> m_events;
};

/// A rotation key: Euler degrees applied after the object's initial rotation.
struct CContainerTrackRotEvent
{
    static constexpr int kMinBytes = 22;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_text;
    vitrel::core::vector3d<float> m_rotation{0.0f, 0.0f, 0.0f};
    int m_time = 0;
    int m_value = 0;
};

struct CContainerTracksAnimatedRot
{
    static constexpr int kMinBytes = 6;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    std::vector<CContainerTrackRotEvent> m_events;
};

/// A scale key: factors multiplying the object's initial scale.
struct CContainerTrackAnimatedScaleEvent
{
    static constexpr int kMinBytes = 20;
    bool Load(CMemoryStream* stream);

    vitrel::core::vector3d<float> m_factors{1.0f, 1.0f, 1.0f};
    int m_time = 0;
    int m_value = 0;
};

struct CContainerTracksAnimatedScale
{
    static constexpr int kMinBytes = 6;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_name;
    std::vector<CContainerTrackAnimatedScaleEvent> m_events;
};

struct CContainerTrackAnimatedScriptEvent
{
    static constexpr int kMinBytes = 10;
    bool Load(CMemoryStream* stream);

    int m_time = 0;
    int m_value = 0;
    vitrel::core::stringc m_source;
};

/// A script track of one animated object.
struct CContainerTrackAnimatedScript
{
    static constexpr int kMinBytes = 4;
    bool Load(CMemoryStream* stream);

    std::vector<CContainerTrackAnimatedScriptEvent> m_events;
};

struct CContainerTrackAnimatedSoundEvent
{
    static constexpr int kMinBytes = 13;
    bool Load(CMemoryStream* stream);

    vitrel::core::stringc m_text1;
    int m_value1 = 0;
    int m_value2 = 0;
    vitrel::core::stringc m_text2;
    bool m_flag = false;
};

/// A sound track of one animated object: stored, not played.
struct CContainerTrackAnimatedSound
{
    static constexpr int kMinBytes = 4;
    bool Load(CMemoryStream* stream);

    std::vector<CContainerTrackAnimatedSoundEvent> m_events;
};

/// One game object that the cinematic animates, with its tracks.
struct CContainerTracksAnimatedObject
{
    static constexpr int kMinBytes = 28;
    bool Load(CMemoryStream* stream);

    /// Level id of the animated game object.
    int m_objectId = 0;
    std::vector<CContainerTrackAnimatedEvent> m_animations;
    std::vector<CContainerTracksAnimatedPos> m_posTracks;
    std::vector<CContainerTracksAnimatedRot> m_rotTracks;
    std::vector<CContainerTracksAnimatedScale> m_scaleTracks;
    std::vector<CContainerTrackAnimatedScript> m_scriptTracks;
    std::vector<CContainerTrackAnimatedSound> m_soundTracks;
};

/// The description of one level cinematic (component 41): timeline settings and tracks. Times are
/// ms on the cinematic's timeline.
class CComponentCinematic : public IComponentBase
{
public:
    /// Empties every list, then reads the record in stream order. False (logged) when the stream
    /// ends inside it or a count claims more elements than the bytes left could hold; the record
    /// must then not be used.
    bool Load(CMemoryStream* stream);

    int m_length = 0;
    /// At the end of the timeline, start over instead of ending.
    bool m_loop = false;
    /// Timeline ms per ms of game time; negative plays backwards from the end.
    float m_speed = 1.0f;
    bool m_playAtStart = false;
    /// The cinematic only animates its objects: it neither takes the view nor starts the level's
    /// cinematic mode.
    bool m_noCutscene = false;
    /// Handed to the level's cinematic start as 0.0 or 1.0.
    bool m_startParameter = false;
    std::vector<CContainerTracksGame> m_gameTracks;
    std::vector<CContainerTrackCinematicSound> m_soundTracks;
    std::vector<CContainerTrackCinematicScript> m_scriptTracks;
    std::vector<CContainerTrackCinematicCamera> m_cameraTracks;
    std::vector<CContainerTracksAnimatedObject> m_animatedObjects;
};

namespace vitrel
{
namespace core
{
class quaternion;
} // namespace core
} // namespace vitrel

// Key search for a time t: `previous` receives the key with the largest time in 0 … t and `next`
// the key with the smallest time in t … 99998 (the first key wins among equal times; keys need not
// be sorted); each is −1 when there is none, and `next` falls back to `previous`. A track whose
// next key is −1 contributes nothing.
void GetPosEventsForTime(const CContainerTracksAnimatedPos& track, int t, int& previous, int& next);
void GetRotEventsForTime(const CContainerTracksAnimatedRot& track, int t, int& previous, int& next);
void GetScaleEventsForTime(const CContainerTracksAnimatedScale& track, int t, int& previous, int& next);
void GetCamEventsForTime(const CContainerTrackCinematicCamera& track, int t, int& previous, int& next);

/// The animation event that governs the object at t: of the events started by t, the one with
/// the largest reference time (its end once ended, else its start), a later event winning ties;
/// null when none has started.
const CContainerTrackAnimatedEvent* GetLeftTrackEvent(const CContainerTracksAnimatedObject& object, int t);

/// a at ta to b at tb, linearly, with t held inside the span; a when ta equals tb.
vitrel::core::vector3d<float> GetInterpolatedPosition(const vitrel::core::vector3d<float>& a,
                                                      const vitrel::core::vector3d<float>& b, int ta, int tb,
                                                      int t);
/// The rotation between the Euler-degree triples a (at ta) and b (at tb), by spherical
/// interpolation of their quaternions; a's quaternion when ta equals tb.
vitrel::core::quaternion GetInterpolatedRotation(const vitrel::core::vector3d<float>& a,
                                                 const vitrel::core::vector3d<float>& b, int ta, int tb,
                                                 int t);
/// The quaternion of Euler angles in degrees, through the rotation matrix.
vitrel::core::quaternion CinematicEulerToQuaternion(const vitrel::core::vector3d<float>& degrees);
