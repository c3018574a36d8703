#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace platform
{

/// Receives the player's sound as signed 16-bit interleaved samples.
class IMediaAudioSink
{
public:
    virtual ~IMediaAudioSink() = default;
    /// Prepares for samples at `sampleRate` with `channels` channels; false when it cannot play.
    virtual bool open(int sampleRate, int channels) = 0;
    virtual void write(const std::int16_t* samples, int frameCount) = 0;
    virtual void setPaused(bool paused) = 0;
    /// Drops every sample written and not yet played.
    virtual void clear() = 0;
    virtual void close() = 0;
};

/// Plays one video file into the current OpenGL ES 2 context with its sound: FFmpeg demuxes and
/// decodes, the picture is converted to RGBA and drawn keeping its aspect (black around it), the
/// sound is resampled to 16-bit stereo for the audio sink. Playback follows a millisecond clock
/// (injectable); `update` does the work of the moment and must be called often. Main thread only.
class MediaPlayer
{
public:
    using Clock = std::function<std::int64_t()>;
    /// Called after a new picture was drawn, to present it (swap the window's buffers).
    using Present = std::function<void()>;

    MediaPlayer();
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    /// Null restores the steady system clock.
    void setClock(Clock clock);
    /// Not owned; null restores the SDL audio output.
    void setAudioSink(IMediaAudioSink* sink);
    /// The size of the drawing area; 0 × 0 (the default) draws nothing.
    void setOutput(int width, int height, Present present);

    /// Opens the file and its decoders; false, with a log line, when it cannot be played.
    bool open(const char* path);
    /// Starts playing from the current position (0 after `open`).
    bool play();
    /// Halts playback, keeping the position.
    void pause();
    /// Plays again from `positionMs`.
    bool resume(int positionMs);
    /// Halts playback for good; `resume` may still start it again.
    void stop();
    /// Closes the file and the decoders.
    void close();

    /// Decodes up to the clock's time, draws and presents the picture due, writes the sound read
    /// on the way. Returns `isPlaying()`.
    bool update();
    /// True from `play` until the end of the file, `pause` or `stop`.
    bool isPlaying() const { return m_playing; }
    /// The playback position in milliseconds.
    int position() const { return m_positionMs; }
    /// The length of the file in milliseconds (0 when unknown).
    int duration() const { return m_durationMs; }
    /// Milliseconds until the next picture is due (at least 0, at most `maxMs`).
    int msUntilNextFrame(int maxMs) const;

    /// The picture shown last, RGBA rows top down.
    const std::vector<std::uint8_t>& frame() const { return m_rgba; }
    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    const std::string& lastError() const { return m_lastError; }

private:
    struct SQueuedFrame
    {
        std::int64_t ptsMs;
        AVFrame* frame;
    };

    bool fail(const std::string& message);
    std::int64_t mediaTime() const;
    /// Reads and decodes until a picture later than `timeMs` is queued or the file ends.
    void fillUntil(std::int64_t timeMs);
    void decodePacket(AVCodecContext* decoder, const AVPacket* packet, bool video);
    void receiveFrames(AVCodecContext* decoder, bool video);
    void queueAudio(AVFrame* frame);
    void showFrame(AVFrame* frame);
    /// Draws the picture and presents it.
    void draw();
    void drawPicture();
    void clearQueue();
    bool seek(int positionMs);

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_decoded = nullptr;
    std::deque<SQueuedFrame> m_queue;
    bool m_endOfFile = false;
    bool m_drained = false;

    Clock m_clock;
    IMediaAudioSink* m_sink = nullptr;
    std::unique_ptr<IMediaAudioSink> m_sdlSink;
    bool m_audioOpen = false;
    std::int64_t m_audioFromMs = 0;

    bool m_playing = false;
    std::int64_t m_clockBase = 0;
    std::int64_t m_positionBase = 0;
    int m_positionMs = 0;
    int m_durationMs = 0;
    std::int64_t m_lastPtsMs = 0;
    /// Where the pictures and the sound decoded so far end: the true end of a cut file.
    std::int64_t m_videoEndMs = 0;
    std::int64_t m_audioEndMs = 0;

    int m_outputWidth = 0;
    int m_outputHeight = 0;
    Present m_present;
    std::vector<std::uint8_t> m_rgba;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_frameDirty = false;

    unsigned m_program = 0;
    unsigned m_texture = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;

    std::string m_path;
    std::string m_lastError;
};

} // namespace platform
