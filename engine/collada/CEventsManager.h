#pragma once

#include "engine/collada/IEventsManager.h"
#include "engine/collada/STriggeredEvent.h"

namespace vitrel
{
namespace collada
{

struct SAnimationEvents;

/// Reports the events of one event table of a loaded database to a callback. The table is read in
/// place and not owned; `create` checks it against the loaded image once, so the updates never
/// read outside it. Main thread only.
class CEventsManager : public IEventsManager
{
public:
    /// A manager (count 1) over `table` with the default callback, null user data and last
    /// dispatched key −1; null (logged) when the table is null or its key times (of a known
    /// encoding), event lists or name arrays do not lie in the loaded image. A table of another
    /// encoding reports nothing and its key times are never read. `name` names the file in the log.
    static CEventsManager* create(const SAnimationEvents* table, const char* name);

    void onUpdate(int from, int to) override;
    void onUpdate(int from, int to, int rangeStart, int rangeEnd) override;
    int getEventTimeFromEventName(const char* name) override;
    /// Reports the events of keys `first` to `last` (inclusive) at `time` (ms).
    void dispatchEvents(int first, int last, int time);

    /// Called once per reported event; read again before every event, so a callback may replace it.
    EventsCallback m_callback = &FxEchoNotHandledEvents;
    void* m_userData = nullptr;
    /// The last key reported by the looped update.
    int m_lastDispatchedKey = -1;

private:
    explicit CEventsManager(const SAnimationEvents* table);

    /// Keys walked: the smaller of the key and event-list counts.
    int keyCount() const;
    /// The lowest key whose time is above `t`; `keyCount()` when none.
    int firstKeyAfter(int t) const;
    /// The highest key whose time is at or below `t`; −1 when none.
    int lastKeyAtOrBefore(int t) const;
    /// Key k's time: frames for the frame encodings, ms otherwise.
    float keyValue(int k) const;
    /// `t` (ms) in the unit of the key times.
    float timeValue(int t) const;
    /// Key k's time in ms.
    float keyTimeMs(int k) const;

    const SAnimationEvents* m_table;
};

} // namespace collada
} // namespace vitrel
