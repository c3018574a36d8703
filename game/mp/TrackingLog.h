#pragma once

/// The usage-event log: fixed-size events (a type, the time, twelve details) held in memory in
/// the order they happened. One instance, reached through `TrackingLog::Singleton` (null while none
/// exists: then events are not recorded). Main thread only.
class TrackingLog
{
public:
    static constexpr int MAX_ENTRIES = 2000;
    /// Integers per entry: the type, the time, the twelve details.
    static constexpr int ENTRY_INTS = 14;

    static TrackingLog* Singleton;

    TrackingLog();
    ~TrackingLog();
    TrackingLog(const TrackingLog&) = delete;
    TrackingLog& operator=(const TrackingLog&) = delete;

    /// Every entry zeroed, no event held.
    void Init();

    /// Appends one event stamped with the current time (seconds since 1970). A detail of -1 (or any
    /// negative value) means none and is kept; other details are mapped to the ids the tracking
    /// server expects: d1 + 1961, d2 through the map names, d3 through the game-mode names, d5 + 2015,
    /// d6 + 2088, d7, d9 and d10 through the item names, d8 through the achievement names (a value
    /// beyond its table is kept unmapped); d4, d11 and d12 are kept. Dropped when the log is full.
    void AddEntry(int type, int d1, int d2, int d3, int d4, int d5, int d6, int d7, int d8, int d9, int d10,
                  int d11, int d12);

    /// Events held, 0 to `MAX_ENTRIES`.
    int GetCount() const { return m_count; }
    /// The `ENTRY_INTS` integers of event `index` (0 to `MAX_ENTRIES` - 1); entries at and after the
    /// count are zero.
    const int* GetEntry(int index) const { return m_entries[index]; }

private:
    int m_entries[MAX_ENTRIES][ENTRY_INTS];
    int m_count = 0;
    /// Events contained in the last upload; 0 while none is pending.
    int m_sentCount = 0;
};

/// Stores the current time in seconds since 1970-01-01 UTC in `out` (when not null) and returns it.
int GetCurrentDate(int* out);
