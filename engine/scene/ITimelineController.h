#pragma once

#include "engine/scene/ITimeController.h"

namespace vitrel
{
namespace scene
{

/// Turns the caller's clock into the playback time of an animation: a current time inside a range
/// (a whole animation or one of its clips). Reference-counted; an animator holds one reference.
class ITimelineController : public ITimeController
{
public:
    ~ITimelineController() override = default;

    /// Sets the current time (ms).
    virtual void jumpTo(int time) { m_currentTime = time; }
    /// Makes clip `index` the current one: its start and end become the playing range.
    virtual void setClip(int index) = 0;
    /// Selects the clip of that name; its index, or −1 (nothing changed) when there is none.
    virtual int setClip(const char* name) = 0;
    /// The index of the first clip whose name equals `name` ignoring case, or −1.
    virtual int getClipIndex(const char* name) const = 0;
    virtual int getClipCount() const = 0;
    virtual int getClipStart(int index) const = 0;
    virtual int getClipEnd(int index) const = 0;
    virtual int getClipLength(int index) const = 0;
    virtual int getCurrentClipStart() const = 0;
    virtual int getCurrentClipEnd() const = 0;
    virtual int getCurrentClipLength() const = 0;
    virtual int getCurrentClipIndex() const = 0;
    virtual const char* getClipName(int index) const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool getLoop() const { return false; }
    /// Speed factor applied to clock steps (negative plays backwards).
    virtual void setScale(float scale) {}
    virtual float getScale() const { return 1.0f; }
    /// Sets the playing range (ms); with `jump`, jumps to its start.
    virtual void setRange(int start, int end, bool jump) = 0;

    /// The playback time (ms) that animators read.
    int getCurrentTime() const { return m_currentTime; }

protected:
    int m_currentTime = 0;
};

} // namespace scene
} // namespace vitrel
