/*
 * Chooses which sound an event plays and lets callers inspect, reset or edit events. Names are
 * first resolved to a uid, which then indexes m_events directly; a name that is not found becomes
 * -1 and fails the range check. Selection changes the event: kind 0 moves sounds between the pool
 * and the recent list, while kinds 1 and 2 advance a cursor. ResetEvent brings the recent sounds
 * back and sets the cursor anew.
 */
#include "extern/qoro/src/QoroSoundPackXML.h"

#include <cstdlib>
#include <strings.h>

namespace qoro
{

int QoroSoundPackXML::GetEventUid(const char* name)
{
    if (name)
        for (const EventXMLDef& e : m_events)
            if (e.hasLabel && strcasecmp(e.label.c_str(), name) == 0)
                return e.uid;
    return -1;
}

// Returns 0 and leaves soundUid alone for an unknown uid or an empty pool. A result of 1 does not
// promise a sound: soundUid is -1 when the probability roll fails, and keeps the caller's value
// when the event has no selection rule.
int QoroSoundPackXML::GetEventSoundUid(int uid, int& soundUid)
{
    if (!EventInRange(uid))
        return 0;
    EventXMLDef& e = m_events[static_cast<std::size_t>(uid)];
    const int n = static_cast<int>(e.sounds.size());
    if (n == 0)
        return 0;
    // The roll is 0 to 99, so a probability of 100 always passes, 0 never does, and 30 passes for
    // rolls 0 to 29.
    if (std::rand() % 100 >= e.probability)
    {
        soundUid = -1;
        return 1;
    }
    if (e.kind == 0)
    {
        const int i = std::rand() % n;
        soundUid = e.sounds[static_cast<std::size_t>(i)];
        e.recent.push_back(soundUid);
        // The last sound fills the gap, which avoids shifting the rest but does not keep the
        // pool's order.
        e.sounds[static_cast<std::size_t>(i)] = e.sounds.back();
        e.sounds.pop_back();
        // The oldest recent sound returns once the window is exceeded, or at once if the pool ran
        // empty, so a one-sound event can repeat. With window 1 and pool {5, 6, 7}, picking 5
        // leaves {7, 6}; picking 7 next makes recent {5, 7}, so 5 returns and the pool is {6, 5}.
        if (static_cast<int>(e.recent.size()) > e.window || e.sounds.empty())
        {
            e.sounds.push_back(e.recent.front());
            e.recent.erase(e.recent.begin());
        }
        return 1;
    }
    if (e.kind == 1 || e.kind == 2)
    {
        // The cursor may be -1, one past the end, or outside a pool the caller has shortened. With
        // 3 sounds, a cursor of 3 wraps to 0 here before it is used as an index.
        if (e.cursor < 0 || e.cursor >= n)
            e.cursor = 0;
        soundUid = e.sounds[static_cast<std::size_t>(e.cursor)];
        ++e.cursor;
        return 1;
    }
    return 1;
}

int QoroSoundPackXML::GetEventSoundUid(const char* name, int& soundUid)
{
    return GetEventSoundUid(GetEventUid(name), soundUid);
}

int QoroSoundPackXML::ResetEvent(int uid)
{
    if (!EventInRange(uid))
        return 0;
    EventXMLDef& e = m_events[static_cast<std::size_t>(uid)];
    const int n = static_cast<int>(e.sounds.size());
    // An empty "pl_random" pool starts at 0 rather than dividing by zero.
    e.cursor = static_cast<int16_t>(e.kind == 2 ? (n > 0 ? std::rand() % n : 0) : n);
    // Returned sounds go to the end, so a kind 0 pool holds the same sounds as before but perhaps
    // in another order.
    for (int32_t sound : e.recent)
        e.sounds.push_back(sound);
    e.recent.clear();
    return 1;
}

int QoroSoundPackXML::ResetEvent(const char* name)
{
    return ResetEvent(GetEventUid(name));
}

int QoroSoundPackXML::GetEventInfo(int uid, EventInfoXML& info)
{
    if (!EventInRange(uid) || m_events[static_cast<std::size_t>(uid)].uid != uid)
        return 0;
    const EventXMLDef& e = m_events[static_cast<std::size_t>(uid)];
    info = {e.uid,          e.hasLabel ? e.label.c_str() : nullptr,
            &e.sounds,      e.kind,
            e.window,       e.probability,
            e.custom.count, e.custom.params.empty() ? nullptr : e.custom.params.data()};
    return 1;
}

int QoroSoundPackXML::GetEventInfo(const char* name, EventInfoXML& info)
{
    return GetEventInfo(GetEventUid(name), info);
}

// Counts the current pool, without recent sounds: a kind 0 event with 5 sounds and window 2
// reports 3 after two picks. An unknown event gives -1, which differs from an empty one.
int QoroSoundPackXML::GetEventSize(int uid)
{
    return EventInRange(uid) ? static_cast<int>(m_events[static_cast<std::size_t>(uid)].sounds.size()) : -1;
}

int QoroSoundPackXML::GetEventSize(const char* name)
{
    return GetEventSize(GetEventUid(name));
}

int QoroSoundPackXML::GetEventCustomParam(int uid, int index, const char*& param)
{
    if (!EventInRange(uid))
        return 0;
    return m_events[static_cast<std::size_t>(uid)].custom.Get(index, param);
}

int QoroSoundPackXML::GetEventCustomParam(const char* name, int index, const char*& param)
{
    return GetEventCustomParam(GetEventUid(name), index, param);
}

int QoroSoundPackXML::GetEventEditableParam(int uid, EventXmlEditable& editable)
{
    // The reset moves recent sounds back first, so the caller edits the complete list.
    if (!ResetEvent(uid))
        return 0;
    EventXMLDef& e = m_events[static_cast<std::size_t>(uid)];
    editable = {&e.sounds, &e.kind, &e.window, &e.probability};
    return 1;
}

int QoroSoundPackXML::GetEventEditableParam(const char* name, EventXmlEditable& editable)
{
    return GetEventEditableParam(GetEventUid(name), editable);
}

// A sound label takes precedence over an event of the same name. The event path makes a real
// selection, so each such call advances the event's state, and it returns 0 when the probability
// roll yields no sound.
int QoroSoundPackXML::GetEmitterInfoFromSoundOrEvent(const char* name, EmitterInfoXML& info)
{
    const int sound = GetSoundUid(name);
    if (sound >= 0)
        return GetEmitterInfo(sound, info);
    int soundUid = -1;
    if (!GetEventSoundUid(name, soundUid) || soundUid < 0)
        return 0;
    return GetEmitterInfo(soundUid, info);
}

} // namespace qoro
