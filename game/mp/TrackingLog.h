#pragma once

#include <string>

/// The usage-event log: fixed-size events (a type, the time, twelve details) held in memory in
/// the order they happened, kept across runs in the save file "tracklog.dat" and uploaded to the
/// tracking server as a URL-encoded form by HTTP POST. Events leave the log only once the server
/// has acknowledged an upload. One instance, reached through `TrackingLog::Singleton` (null while
/// none exists: then events are not recorded). Main thread only; the upload blocks its caller.
class TrackingLog
{
public:
    static constexpr int MAX_ENTRIES = 2000;
    /// Integers per entry: the type, the time, the twelve details.
    static constexpr int ENTRY_INTS = 14;
    /// Bytes of one entry in "tracklog.dat".
    static constexpr int ENTRY_SIZE = ENTRY_INTS * 4;
    /// Events sent by one upload at most.
    static constexpr int MAX_SENT = 100;
    /// Fewer events than this are uploaded only once the oldest is `BATCH_AGE_SECONDS` old.
    static constexpr int BATCH_COUNT = 5;
    static constexpr int BATCH_AGE_SECONDS = 43200;
    /// An upload still running this long (milliseconds of the online library's clock) is abandoned
    /// as a failure; its events stay for the next upload.
    static constexpr int UPLOAD_DEADLINE_MS = 15000;
    /// The tracking server used unless SetTrackingServer names another: this host, as for the
    /// online configuration server.
    static constexpr const char* DEFAULT_TRACKING_SERVER = "localhost";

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

    /// Appends the events of "tracklog.dat" after those held. When both do not fit, the newest
    /// events held are overwritten. A file whose entry size is not 56 leaves the log unchanged; a
    /// stored count outside 0..2000 is clamped and only whole entries present are read.
    void LoadLog();
    /// Writes the events held to "tracklog.dat" so that a failed write keeps the last file. False
    /// when nothing could be written.
    bool SaveLog();
    /// Uploads the oldest events (at most 100) when a tracking server is set, the device can reach
    /// the internet, and at least five events are held or the oldest is 12 hours old. Blocks until
    /// the exchange has ended or the deadline has passed.
    void SendData();
    /// The server's answer to an upload (null: none came): exactly "200" removes the events sent
    /// and saves the log; anything else keeps them for the next upload.
    void TrackingLogCallback(const char* response);
    /// Called by nothing; kept for the sender interface.
    static void TrackingSenderCallback() {}

    /// Names the tracking server, "host" or "host:port"; the upload goes to "http://<server>/".
    /// Null: the default. Empty: no server, nothing is uploaded. The game keeps the default; tests
    /// name a server on loopback so that the upload reaches a local peer of their own.
    static void SetTrackingServer(const char* hostPort);
    static const std::string& GetTrackingServer();

    /// Events held, 0 to `MAX_ENTRIES`.
    int GetCount() const { return m_count; }
    /// Events of the upload waiting for its answer; 0 when none is pending.
    int GetSentCount() const { return m_sentCount; }
    /// The `ENTRY_INTS` integers of event `index` (0 to `MAX_ENTRIES` - 1); entries at and after the
    /// count are zero.
    const int* GetEntry(int index) const { return m_entries[index]; }
    /// The URL-encoded form of the last upload.
    const std::string& GetPostData() const { return m_postData; }

private:
    /// The form of the oldest events (before URL encoding); counts them in `m_sentCount`.
    std::string BuildForm();

    std::string m_postData;
    int m_entries[MAX_ENTRIES][ENTRY_INTS];
    int m_count = 0;
    /// Events contained in the last upload; 0 while none is pending.
    int m_sentCount = 0;
};

/// Stores the current time in seconds since 1970-01-01 UTC in `out` (when not null) and returns it.
int GetCurrentDate(int* out);

/// The form encoding of the tracking upload: A-Z, a-z, 0-9 and ~ ! * ( ) ' & ? = stay; every other
/// byte becomes "%" and its value in lower-case hexadecimal without leading zeros.
std::string urlencode(const std::string& text);

/// Runs one blocking form POST of `text` to `url` (the host is the text between the second and the
/// third "/"), polling until the exchange has ended or `TrackingLog::UPLOAD_DEADLINE_MS` has passed.
/// True with the answer's body in `response` when an answer came; false after a failure or the
/// deadline.
bool SendPOST(const char* url, const char* text, std::string& response);

/// The device id sent with uploads: always the empty text.
void GetDeviceUDID(char* buffer);
