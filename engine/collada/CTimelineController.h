#pragma once

#include "engine/scene/ITimelineController.h"

namespace vitrel
{
namespace collada
{

struct SLibraryAnimationClips;

/// The playback-time controller of every Collada animator: keeps a current time inside a range (a
/// clip of a clip library, or a range set directly), advances it by the caller's clock steps times
/// a speed scale, wraps when looping or holds at the end otherwise, and calls the end callback when
/// the end is passed. Times at the interface are ms; the controller keeps float seconds. Created
/// with count 1. Main thread only.
class CTimelineController : public scene::ITimelineController
{
public:
    /// Called when the range's end is passed: (controller, callback data).
    using EndCallback = void (*)(scene::ITimelineController*, void*);

    CTimelineController() = default;

    void update(int time) override;
    void jumpTo(int time) override;
    /// Without a clip library only stores the index; an index outside the library is refused
    /// (logged, nothing changed).
    void setClip(int index) override;
    int setClip(const char* name) override;
    int getClipIndex(const char* name) const override;
    int getClipCount() const override;
    /// 0 for an index outside the library.
    int getClipStart(int index) const override;
    int getClipEnd(int index) const override;
    int getClipLength(int index) const override { return getClipEnd(index) - getClipStart(index); }
    /// Without a clip library: the range set with `setRange`.
    int getCurrentClipStart() const override;
    int getCurrentClipEnd() const override;
    int getCurrentClipLength() const override { return getCurrentClipEnd() - getCurrentClipStart(); }
    int getCurrentClipIndex() const override { return m_currentClip; }
    /// "" for an index outside the library.
    const char* getClipName(int index) const override;
    void setLoop(bool loop) override { m_loop = loop; }
    bool getLoop() const override { return m_loop; }
    void setScale(float scale) override { m_scale = scale; }
    float getScale() const override { return m_scale; }
    /// Without a clip library sets the range; with one the range stays the current clip's.
    void setRange(int start, int end, bool jump) override;

    /// The clip library (not owned; null for none). Does not change the range.
    void setClipLibrary(SLibraryAnimationClips* clips) { m_clips = clips; }
    SLibraryAnimationClips* getClipLibrary() const { return m_clips; }
    /// Sets the range's ends only (no seconds fields, no jump).
    void presetRange(int start, int end)
    {
        m_rangeStart = start;
        m_rangeEnd = end;
    }
    int getRangeStart() const { return m_rangeStart; }
    int getRangeEnd() const { return m_rangeEnd; }
    /// Wraps made by the last update, signed by direction.
    int getLoopCount() const { return m_loopCount; }
    /// Takes every field of `other` but the clip library: position, range, loop, scale, clip
    /// index, clock, end callback and its data, flags and the last loop change. Afterwards this
    /// controller advances exactly as `other` would.
    void copyPlayState(const CTimelineController& other);

    EndCallback m_endCallback = nullptr;
    void* m_callbackData = nullptr;

private:
    void callEnd();

    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    bool m_loop = true;
    float m_lastStep = 0.0f;
    float m_rangeStartSeconds = 0.0f;
    float m_rangeLengthSeconds = 0.0f;
    float m_lastClock = 0.0f;
    float m_playbackTime = 0.0f;
    float m_scale = 1.0f;
    SLibraryAnimationClips* m_clips = nullptr;
    int m_currentClip = 0;
    bool m_ended = false;
    bool m_started = false;
    int m_loopCount = 0;
};

} // namespace collada
} // namespace vitrel
