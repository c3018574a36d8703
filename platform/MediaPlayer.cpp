/*
 * Plays a video file: FFmpeg decodes it, OpenGL ES 2 draws the pictures and an audio sink takes
 * the sound. After open and play, the caller repeats update, which decodes until a picture later
 * than the clock is queued and shows the newest one due. Time comes from the clock alone; sound is
 * written as soon as it is decoded and does not steer the pictures. pause drops queued sound, so
 * playback continues through resume, which seeks back to a position. Drawing, and destroying a
 * player that has drawn, need the GL context current.
 */
#include "platform/MediaPlayer.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

// FFmpeg's headers are plain C without linkage guards; included bare, their functions would not
// link from C++.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace platform
{

namespace
{

/// How far the data may end before the length the header gives without a word about it.
const std::int64_t kDataEndToleranceMs = 100;

/// The sound through SDL's queued audio output.
class SdlAudioSink : public IMediaAudioSink
{
public:
    ~SdlAudioSink() override { close(); }

    bool open(int sampleRate, int channels) override
    {
        close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            std::fprintf(stderr, "MediaPlayer: no audio output: %s\n", SDL_GetError());
            return false;
        }
        // Set before the device is opened, so close gives the subsystem back if that fails.
        m_ownsAudio = true;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 1024;
        // Allowing no changes makes SDL convert to whatever the hardware wants, so write can rely
        // on the format asked for here.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_device == 0)
        {
            std::fprintf(stderr, "MediaPlayer: no audio output: %s\n", SDL_GetError());
            close();
            return false;
        }
        m_channels = channels;
        // SDL opens a device paused; queued sound would stay silent without this.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }
    void write(const std::int16_t* samples, int frameCount) override
    {
        // Bytes are frames × channels × 2: 1024 stereo frames make 4096. SDL copies them, so the
        // caller's buffer may go afterwards.
        if (m_device)
            SDL_QueueAudio(m_device, samples, static_cast<Uint32>(frameCount * m_channels * 2));
    }
    void setPaused(bool paused) override
    {
        if (m_device)
            SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }
    void clear() override
    {
        if (m_device)
            SDL_ClearQueuedAudio(m_device);
    }
    void close() override
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
        m_device = 0;
        if (m_ownsAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_ownsAudio = false;
    }

private:
    SDL_AudioDeviceID m_device = 0;
    int m_channels = 2;
    bool m_ownsAudio = false;
};

// A monotonic clock, so setting the system time does not make playback jump.
std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// For example, a timestamp of 45000 in units of 1/90000 s is 500 ms.
std::int64_t toMs(std::int64_t timestamp, AVRational timeBase)
{
    return av_rescale_q(timestamp, timeBase, AVRational{1, 1000});
}

const char* const kVertexShader = "attribute vec2 aPos;\n"
                                  "attribute vec2 aUV;\n"
                                  "varying vec2 vUV;\n"
                                  "void main() { vUV = aUV; gl_Position = vec4(aPos, 0.0, 1.0); }\n";
const char* const kFragmentShader = "precision mediump float;\n"
                                    "varying vec2 vUV;\n"
                                    "uniform sampler2D uTex;\n"
                                    "void main() { gl_FragColor = texture2D(uTex, vUV); }\n";

// Returns 0 on failure, which GL never uses as a shader name.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

/// Keeps the parts of the GL state that drawing a picture changes and puts them back afterwards, so
/// that a renderer which shadows the GL state finds it as it left it.
class GLStateGuard
{
public:
    GLStateGuard()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        // The active unit is saved first, then unit 0 is selected, because the binding read next
        // belongs to the active unit and drawing uses unit 0.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_unpackAlignment);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColour);
        for (int i = 0; i < 4; ++i)
            m_caps[i] = glIsEnabled(kCaps[i]);
        for (GLuint i = 0; i < 2; ++i)
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_attribEnabled[i]);
    }
    ~GLStateGuard()
    {
        for (GLuint i = 0; i < 2; ++i)
            m_attribEnabled[i] ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
        for (int i = 0; i < 4; ++i)
            m_caps[i] ? glEnable(kCaps[i]) : glDisable(kCaps[i]);
        glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
        // Restored while unit 0 is still active; switching units first would put the binding on
        // the wrong one.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
        glActiveTexture(static_cast<GLenum>(m_activeTexture));
        glUseProgram(static_cast<GLuint>(m_program));
    }
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

private:
    // Saving and restoring both walk this table, so an added capability also needs the array sizes
    // and both loop limits raised.
    static constexpr GLenum kCaps[4] = {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE};
    GLint m_program = 0;
    GLint m_activeTexture = GL_TEXTURE0;
    GLint m_texture = 0;
    GLint m_arrayBuffer = 0;
    GLint m_viewport[4] = {};
    GLint m_unpackAlignment = 4;
    GLfloat m_clearColour[4] = {};
    GLboolean m_caps[4] = {};
    GLint m_attribEnabled[2] = {};
};

// Returns null when no decoder exists or it cannot be opened; otherwise the caller owns the
// context.
AVCodecContext* openDecoder(AVFormatContext* format, int stream)
{
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    // The stream's parameters carry setup data that many codecs cannot decode without, so they are
    // copied before opening.
    if (avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0)
    {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

} // namespace

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer()
{
    close();
    if (m_texture)
        glDeleteTextures(1, &m_texture);
    if (m_program)
        glDeleteProgram(m_program);
}

// An empty clock means the steady clock. Change it only while not playing: the base taken by play
// belongs to the old clock.
void MediaPlayer::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// The sink is not owned and must outlive its use. Set it while no sound is open, since every call
// picks m_sink first and a new sink would get samples without having been opened.
void MediaPlayer::setAudioSink(IMediaAudioSink* sink)
{
    m_sink = sink;
}

void MediaPlayer::setOutput(int width, int height, Present present)
{
    m_outputWidth = width;
    m_outputHeight = height;
    m_present = std::move(present);
}

// Returns false so that open can return it directly; close releases whatever open had built up to
// then.
bool MediaPlayer::fail(const std::string& message)
{
    m_lastError = message;
    std::fprintf(stderr, "MediaPlayer: %s\n", message.c_str());
    close();
    return false;
}

bool MediaPlayer::open(const char* path)
{
    close();
    // The player reports its own failures; the libraries' notes would only repeat them.
    av_log_set_level(AV_LOG_QUIET);
    m_path = path ? path : "";
    int result = avformat_open_input(&m_format, m_path.c_str(), nullptr, nullptr);
    if (result < 0)
    {
        m_format = nullptr;
        return fail("cannot open '" + m_path + "': " + avError(result));
    }
    // Reads ahead in the file to fill in what the header leaves out, such as the picture size in
    // some formats.
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0)
        return fail("no stream information in '" + m_path + "': " + avError(result));

    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_videoStream < 0 || m_format->streams[m_videoStream]->codecpar->width <= 0 ||
        m_format->streams[m_videoStream]->codecpar->height <= 0)
        return fail("no playable video stream in '" + m_path + "'");
    m_video = openDecoder(m_format, m_videoStream);
    if (!m_video)
        return fail("cannot decode the video of '" + m_path + "'");
    // Sound is optional: a failure here is logged and the video plays on silently.
    if (m_audioStream >= 0)
    {
        m_audio = openDecoder(m_format, m_audioStream);
        if (!m_audio)
            std::fprintf(stderr, "MediaPlayer: cannot decode the sound of '%s'; playing without it\n",
                         m_path.c_str());
    }
    if (m_audio)
    {
        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        // Only layout and sample format change, to interleaved 16-bit stereo. The rate stays, so
        // sample counts still convert to time with the decoder's rate.
        if (swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_S16, m_audio->sample_rate, &m_audio->ch_layout,
                                m_audio->sample_fmt, m_audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_swr) < 0)
        {
            swr_free(&m_swr);
            // The decoder goes together with the converter, so a non-null m_audio means that m_swr
            // is ready.
            avcodec_free_context(&m_audio);
            std::fprintf(stderr, "MediaPlayer: cannot convert the sound of '%s'; playing without it\n",
                         m_path.c_str());
        }
    }
    m_packet = av_packet_alloc();
    m_decoded = av_frame_alloc();
    if (!m_packet || !m_decoded)
        return fail("out of memory");

    // FFmpeg gives microseconds: 12345678 becomes 12345 ms. 0 stands for an unknown length, and
    // update then goes by the last picture's time.
    m_durationMs = m_format->duration != AV_NOPTS_VALUE ? static_cast<int>(m_format->duration / 1000) : 0;
    m_positionMs = 0;
    m_positionBase = 0;
    m_audioFromMs = 0;
    m_endOfFile = m_drained = false;
    m_lastPtsMs = 0;
    m_videoEndMs = m_audioEndMs = 0;
    m_lastError.clear();
    return true;
}

// May be called repeatedly and on a half-opened player. The GL objects and the last picture are
// kept, so draw can still repaint it and the next file reuses the program.
void MediaPlayer::close()
{
    m_playing = false;
    clearQueue();
    if (m_audioOpen)
    {
        IMediaAudioSink* sink = m_sink ? m_sink : m_sdlSink.get();
        if (sink)
            sink->close();
        m_audioOpen = false;
    }
    sws_freeContext(m_sws);
    // Unlike the FFmpeg calls below, sws_freeContext does not null the pointer.
    m_sws = nullptr;
    swr_free(&m_swr);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    avformat_close_input(&m_format);
    av_packet_free(&m_packet);
    av_frame_free(&m_decoded);
    m_videoStream = m_audioStream = -1;
    m_durationMs = 0;
}

void MediaPlayer::clearQueue()
{
    for (SQueuedFrame& queued : m_queue)
        av_frame_free(&queued.frame);
    m_queue.clear();
}

// While playing, the start position plus the time elapsed: base 4000, clock base 10000 and a clock
// of 10250 give 4250. Otherwise the stored position.
std::int64_t MediaPlayer::mediaTime() const
{
    if (!m_playing)
        return m_positionMs;
    const std::int64_t now = m_clock ? m_clock() : steadyMs();
    return m_positionBase + (now - m_clockBase);
}

bool MediaPlayer::play()
{
    if (!m_format)
        return false;
    // The sink is opened at the first play and then kept across pauses. If it does not open, the
    // video runs silently and the next play tries again.
    if (m_audio && !m_audioOpen)
    {
        if (!m_sink)
        {
            if (!m_sdlSink)
                m_sdlSink.reset(new SdlAudioSink());
        }
        IMediaAudioSink* sink = m_sink ? m_sink : m_sdlSink.get();
        m_audioOpen = sink->open(m_audio->sample_rate, 2);
    }
    if (m_audioOpen)
        (m_sink ? m_sink : m_sdlSink.get())->setPaused(false);
    // Read after the sink is opened, so a slow audio start does not count as playing time.
    m_clockBase = m_clock ? m_clock() : steadyMs();
    m_positionBase = m_positionMs;
    m_playing = true;
    return true;
}

void MediaPlayer::pause()
{
    if (!m_playing)
        return;
    // Must be computed before m_playing is cleared, because mediaTime then returns the old stored
    // position. A known length caps the result.
    m_positionMs =
        static_cast<int>(std::min<std::int64_t>(mediaTime(), m_durationMs > 0 ? m_durationMs : mediaTime()));
    m_playing = false;
    if (m_audioOpen)
    {
        IMediaAudioSink* sink = m_sink ? m_sink : m_sdlSink.get();
        sink->setPaused(true);
        // The sound already queued is dropped: playback resumes by seeking to the position.
        sink->clear();
    }
}

// Same as pause: the file stays open and the position is kept, so resume works afterwards.
void MediaPlayer::stop()
{
    pause();
}

bool MediaPlayer::resume(int positionMs)
{
    if (!m_format)
        return false;
    // Freezes the clock and drops queued sound before the seek, which does not touch the clock
    // base; play then restarts time from the new position. If the seek fails, the player stays
    // paused.
    pause();
    if (!seek(positionMs))
        return false;
    return play();
}

bool MediaPlayer::seek(int positionMs)
{
    positionMs = std::max(0, positionMs);
    const std::int64_t target = static_cast<std::int64_t>(positionMs) * 1000;
    // Stream -1 means the target is in microseconds. The backward flag lands on a point at or
    // before it, since decoding has to start at a key frame; update discards the earlier pictures
    // and queueAudio the earlier sound.
    const int result = av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0)
    {
        m_lastError = "cannot seek in '" + m_path + "': " + avError(result);
        std::fprintf(stderr, "MediaPlayer: %s\n", m_lastError.c_str());
        return false;
    }
    // Drops frames from the old position and lets a decoder that was drained at the end of the
    // file accept packets again.
    avcodec_flush_buffers(m_video);
    if (m_audio)
        avcodec_flush_buffers(m_audio);
    if (m_swr)
    {
        // Closing and initialising again discards samples the converter still holds from before
        // the seek.
        swr_close(m_swr);
        swr_init(m_swr);
    }
    clearQueue();
    m_endOfFile = m_drained = false;
    m_videoEndMs = m_audioEndMs = 0;
    m_positionMs = positionMs;
    // Sound that starts earlier than this is cut in queueAudio.
    m_audioFromMs = positionMs;
    return true;
}

void MediaPlayer::queueAudio(AVFrame* frame)
{
    if (!m_audioOpen || !m_swr)
        return;
    const int rate = m_audio->sample_rate;
    // An upper bound that includes samples buffered in the converter; the number really written
    // comes from swr_convert.
    const int capacity = swr_get_out_samples(m_swr, frame->nb_samples);
    if (capacity <= 0)
        return;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(capacity) * 2);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(samples.data());
    const int converted = swr_convert(
        m_swr, &out, capacity, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted <= 0)
        return;
    int skip = 0;
    const std::int64_t pts = frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE)
    {
        const std::int64_t startMs = toMs(pts, m_format->streams[m_audioStream]->time_base);
        m_audioEndMs = std::max(m_audioEndMs, startMs + static_cast<std::int64_t>(converted) * 1000 / rate);
        // After a seek, cuts the part before the target: sound starting at 980 ms with a target of
        // 1000 at 48000 Hz skips 20 × 48 = 960 of 1024 frames and plays 64. Without a timestamp
        // nothing is cut.
        if (startMs < m_audioFromMs)
            skip =
                static_cast<int>(std::min<std::int64_t>(converted, (m_audioFromMs - startMs) * rate / 1000));
    }
    // Two interleaved values per frame, hence skip * 2 for the offset but not for the count.
    if (converted > skip)
        (m_sink ? m_sink : m_sdlSink.get())->write(samples.data() + skip * 2, converted - skip);
}

void MediaPlayer::receiveFrames(AVCodecContext* decoder, bool video)
{
    // One packet may yield no frame or several; the loop ends when the decoder wants more input or
    // is finished.
    while (avcodec_receive_frame(decoder, m_decoded) == 0)
    {
        if (video)
        {
            const std::int64_t pts = m_decoded->best_effort_timestamp;
            // A picture without a timestamp takes the time of the one before it.
            const std::int64_t ms =
                pts != AV_NOPTS_VALUE ? toMs(pts, m_format->streams[m_videoStream]->time_base) : m_lastPtsMs;
            m_lastPtsMs = ms;
            const AVRational rate = m_format->streams[m_videoStream]->avg_frame_rate;
            // 25 pictures a second give 40 ms, 30000/1001 gives 33; an unknown rate counts as 0.
            // It lets the data's end include the time the last picture stays up.
            const std::int64_t frameMs = rate.num > 0 && rate.den > 0 ? 1000 * rate.den / rate.num : 0;
            m_videoEndMs = std::max(m_videoEndMs, ms + frameMs);
            // The clone is a new reference to the same picture data, so it survives the unref
            // below. The queue owns it until it is shown or cleared.
            AVFrame* copy = av_frame_clone(m_decoded);
            if (copy)
                m_queue.push_back(SQueuedFrame{ms, copy});
        }
        else
        {
            queueAudio(m_decoded);
        }
        av_frame_unref(m_decoded);
    }
}

// A null packet tells the decoder that no more input comes, and receiveFrames then collects the
// frames it held back.
void MediaPlayer::decodePacket(AVCodecContext* decoder, const AVPacket* packet, bool video)
{
    if (avcodec_send_packet(decoder, packet) < 0 && packet)
    {
        // A damaged packet is dropped; decoding goes on with the next one.
        return;
    }
    receiveFrames(decoder, video);
}

// Decodes until a picture later than timeMs is queued, so that every picture due by then is known.
// Sound met on the way goes straight to the sink.
void MediaPlayer::fillUntil(std::int64_t timeMs)
{
    while (!m_drained && (m_queue.empty() || m_queue.back().ptsMs <= timeMs))
    {
        if (!m_endOfFile)
        {
            const int result = av_read_frame(m_format, m_packet);
            if (result < 0)
            {
                // Any read error counts as the end of the file; the next pass drains the decoders.
                m_endOfFile = true;
                continue;
            }
            if (m_packet->stream_index == m_videoStream)
                decodePacket(m_video, m_packet, true);
            else if (m_audio && m_packet->stream_index == m_audioStream)
                decodePacket(m_audio, m_packet, false);
            // Runs for packets of other streams too, since each read hands over a reference.
            av_packet_unref(m_packet);
        }
        else
        {
            decodePacket(m_video, nullptr, true);
            if (m_audio)
                decodePacket(m_audio, nullptr, false);
            // Ends the loop even when the queue is empty, and tells update that no further picture
            // will come.
            m_drained = true;
        }
    }
}

bool MediaPlayer::update()
{
    if (!m_playing)
        return false;
    // Read once, so that decoding, picture choice and end test agree on the time.
    const std::int64_t now = mediaTime();
    fillUntil(now);

    AVFrame* due = nullptr;
    // Late pictures are skipped: with 40, 80 and 120 queued at 90 ms, 40 is freed, 80 is shown and
    // 120 stays.
    while (!m_queue.empty() && m_queue.front().ptsMs <= now)
    {
        if (due)
            av_frame_free(&due);
        due = m_queue.front().frame;
        m_queue.pop_front();
    }
    if (due)
    {
        showFrame(due);
        av_frame_free(&due);
    }

    const std::int64_t end = m_durationMs > 0 ? m_durationMs : m_lastPtsMs;
    m_positionMs = static_cast<int>(std::min(now, end));
    // A file cut short (its index at the front still gives the whole length, an hour in a hostile
    // one) ends with its data: once the decoders are drained and no picture is left, past the end
    // of the last picture and sound.
    const std::int64_t dataEnd = std::max(m_videoEndMs, m_audioEndMs);
    if (m_drained && m_queue.empty() && (now >= end || now >= dataEnd))
    {
        // Small gaps pass silently: with a length of 10000, data ending at 9950 prints nothing, at
        // 9000 it does.
        if (now < end && dataEnd + kDataEndToleranceMs < end)
            std::fprintf(stderr,
                         "MediaPlayer: the data of '%s' ends at %lld ms, before the %d ms its header gives\n",
                         m_path.c_str(), static_cast<long long>(dataEnd), m_durationMs);
        m_playing = false;
        if (m_audioOpen)
            (m_sink ? m_sink : m_sdlSink.get())->setPaused(true);
    }
    return m_playing;
}

// How long the caller may wait before the next update. With the next picture 25 ms away, a limit
// of 50 gives 25 and a limit of 10 gives 10; an overdue picture gives 0. Playing with an empty
// queue waits at most 5 ms.
int MediaPlayer::msUntilNextFrame(int maxMs) const
{
    if (!m_playing || m_queue.empty())
        return m_playing ? std::min(maxMs, 5) : maxMs;
    const std::int64_t wait = m_queue.front().ptsMs - mediaTime();
    return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(wait, maxMs)));
}

void MediaPlayer::showFrame(AVFrame* frame)
{
    // Reuses the converter while size and format stay the same and replaces it when they change.
    // Only the pixel format is converted; scaling is left to GL.
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height,
                                 static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws)
        return;
    m_frameWidth = frame->width;
    m_frameHeight = frame->height;
    m_rgba.assign(static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4, 0);
    std::uint8_t* planes[4] = {m_rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {m_frameWidth * 4, 0, 0, 0};
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // Marks the pixels for upload, so a later draw can repaint the same picture without sending it
    // again.
    m_frameDirty = true;
    draw();
}

// Repaints the last picture; does nothing before the first one or without an output size. The GL
// state is already restored when the present callback runs.
void MediaPlayer::draw()
{
    if (m_outputWidth <= 0 || m_outputHeight <= 0 || m_rgba.empty())
        return;
    drawPicture();
    if (m_present)
        m_present();
}

void MediaPlayer::drawPicture()
{
    const GLStateGuard guard;
    // Built at the first drawing, when a context is sure to be needed, and kept for later files.
    if (!m_program)
    {
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs)
        {
            if (vs)
                glDeleteShader(vs);
            if (fs)
                glDeleteShader(fs);
            std::fprintf(stderr, "MediaPlayer: cannot build the drawing program\n");
            // Turns drawing off until setOutput is called again, so the failure is not repeated
            // for every picture.
            m_outputWidth = m_outputHeight = 0;
            return;
        }
        m_program = glCreateProgram();
        glAttachShader(m_program, vs);
        glAttachShader(m_program, fs);
        // Locations take effect at linking, so they are bound before it. 0 and 1 are the
        // attributes GLStateGuard saves.
        glBindAttribLocation(m_program, 0, "aPos");
        glBindAttribLocation(m_program, 1, "aUV");
        glLinkProgram(m_program);
        // Attached shaders live on until the program is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenTextures(1, &m_texture);
    }
    // Binds on unit 0, which the guard has made active.
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (m_frameDirty)
    {
        // Rows are packed. An alignment of 8 left by other drawing would misread odd widths: 3
        // pixels are 12 bytes, but 16 would be stepped.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (m_textureWidth != m_frameWidth || m_textureHeight != m_frameHeight)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // OpenGL ES 2 samples textures whose sides are not powers of two only with edge
            // clamping and no mipmaps.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_frameWidth, m_frameHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         m_rgba.data());
            m_textureWidth = m_frameWidth;
            m_textureHeight = m_frameHeight;
        }
        else
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_frameWidth, m_frameHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                            m_rgba.data());
        }
        m_frameDirty = false;
    }

    // The picture keeps its aspect: scaled to fit and centred, black around it.
    const double scale = std::min(static_cast<double>(m_outputWidth) / m_frameWidth,
                                  static_cast<double>(m_outputHeight) / m_frameHeight);
    // A 640 × 360 picture on 1024 × 768 scales by 1.6 to 1024 × 576, leaving bars of 96 above and
    // below.
    const int width = static_cast<int>(m_frameWidth * scale + 0.5);
    const int height = static_cast<int>(m_frameHeight * scale + 0.5);
    glViewport(0, 0, m_outputWidth, m_outputHeight);
    // Must precede the clear: a scissor left on would keep the bars from turning black. The
    // viewport does not limit a clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport((m_outputWidth - width) / 2, (m_outputHeight - height) / 2, width, height);

    // Rows run top down in the picture and bottom up in GL: the texture's v is flipped.
    static const GLfloat quad[] = {-1.f, -1.f, 0.f, 1.f, 1.f, -1.f, 1.f, 1.f,
                                   -1.f, 1.f,  0.f, 0.f, 1.f, 1.f,  1.f, 0.f};
    // With no buffer bound, the pointers below are read as memory addresses rather than buffer
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    // Each vertex is four floats, position then texture coordinate, so the second attribute starts
    // two floats in.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace platform
