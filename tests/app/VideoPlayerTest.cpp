#include "app/AppPlatform.h"
#include "app/EventHandler.h"
#include "app/QVGame.h"
#include "app/Screen.h"
#include "app/VideoPlayer.h"
#include "platform/GLWindow.h"
#include "tools/TempFolder.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The intro's fixture lies where the game looks for it: the data folder below the working
// directory. 8 s of 64 × 48 picture, red for 4 s then blue, with a 440 Hz tone, H.264 and AAC in MP4.
const char* const kDataFolder = "app/native/data";
const char* const kVideo = "app/native/data/quillori.m4v";

class CaptureSink : public platform::IMediaAudioSink
{
public:
    bool open(int sampleRate, int channels) override
    {
        rate = sampleRate;
        this->channels = channels;
        return true;
    }
    void write(const std::int16_t* data, int frameCount) override
    {
        samples.insert(samples.end(), data, data + frameCount * channels);
    }
    void setPaused(bool) override {}
    void clear() override {}
    void close() override {}

    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

struct Pixel
{
    int r, g, b, a;
};

class VideoPlayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::system("mkdir -p app/native/data data");
        struct stat info;
        if (stat(kVideo, &info) == 0 && info.st_size > 0)
            return;
        // Tests run in parallel processes: each makes its own copy and renames it into place, so no
        // reader ever sees a half-written file.
        const std::string part = std::string(kVideo) + "." + std::to_string(getpid()) + ".part";
        const std::string command =
            std::string("ffmpeg -nostdin -hide_banner -loglevel error -y ") +
            "-f lavfi -i color=c=red:s=64x48:r=25:d=4 -f lavfi -i color=c=blue:s=64x48:r=25:d=4 "
            "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 "
            "-filter_complex \"[0:v][1:v]concat=n=2:v=1:a=0[v]\" -map \"[v]\" -map 2:a "
            "-c:v libx264 -pix_fmt yuv420p -c:a aac -t 8 -f mp4 " +
            part;
        ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the fixture";
        ASSERT_EQ(std::rename(part.c_str(), kVideo), 0);
    }

    void SetUp() override { ASSERT_TRUE(m_window.create(kWidth, kHeight)) << m_window.lastError(); }

    /// A player on the test's clock and sound sink that reads the middle and the left edge of
    /// every picture it presents.
    std::unique_ptr<VideoPlayer> makePlayer()
    {
        auto player = std::make_unique<VideoPlayer>(kWidth, kHeight, [this]() { readBack(); });
        player->media().setClock([this]() { return m_now; });
        player->media().setAudioSink(&m_sink);
        return player;
    }

    void readBack()
    {
        unsigned char p[4];
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        m_centre = {p[0], p[1], p[2], p[3]};
        glReadPixels(2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        m_edge = {p[0], p[1], p[2], p[3]};
        ++m_presented;
    }

    bool centreIs(int r, int g, int b) const
    {
        return std::abs(m_centre.r - r) < 40 && std::abs(m_centre.g - g) < 40 &&
               std::abs(m_centre.b - b) < 40;
    }

    // 64 × 48 in 256 × 150 keeps its aspect as 200 × 150, with black bars of 28 pixels.
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 150;
    platform::GLWindow m_window;
    CaptureSink m_sink;
    std::int64_t m_now = 0;
    Pixel m_centre{};
    Pixel m_edge{};
    int m_presented = 0;
};

TEST_F(VideoPlayerTest, DrawsTheFramesDueOnTheClockKeepingTheAspect)
{
    auto player = makePlayer();
    player->play(kVideo);
    m_now = 1000;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getPosition(), 1000);
    EXPECT_TRUE(centreIs(255, 0, 0)) << m_centre.r << "," << m_centre.g << "," << m_centre.b;
    EXPECT_EQ(m_edge.r + m_edge.g + m_edge.b, 0) << "outside the picture stays black";

    m_now = 6000;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_TRUE(centreIs(0, 0, 255)) << m_centre.r << "," << m_centre.g << "," << m_centre.b;

    m_now = 8100;
    EXPECT_FALSE(player->isPlaying()) << "the video ended";
}

TEST_F(VideoPlayerTest, ATapSkipsOnlyAfter7079Ms)
{
    struct Case
    {
        int releaseAtMs;
        bool skips;
    };
    for (const Case c : {Case{7079, false}, Case{7080, true}, Case{500, false}})
    {
        auto player = makePlayer();
        m_now = 0;
        player->play(kVideo);
        m_now = c.releaseAtMs;
        ASSERT_TRUE(player->isPlaying());
        player->onTouchPress(0, 5, 5);
        player->onTouchRelease(0, 5, 5);
        EXPECT_EQ(player->isPlaying(), !c.skips) << c.releaseAtMs;
    }
}

TEST_F(VideoPlayerTest, HidingAndShowingResumesInPlace)
{
    auto player = makePlayer();
    player->play(kVideo);
    m_now = 3000;
    ASSERT_TRUE(player->isPlaying());

    player->onMinimizedOrInvisible();
    m_now = 9000; // long past the end: a hidden video stands still and still counts as playing
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getPosition(), 3000);

    player->onFullScreen();
    m_now = 9500;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getPosition(), 3500);
    EXPECT_TRUE(centreIs(255, 0, 0));
    m_now = 10500;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getPosition(), 4500);
    EXPECT_TRUE(centreIs(0, 0, 255));
}

// A full-screen report while the video plays seeks back to the position last read.
TEST_F(VideoPlayerTest, AFullScreenReportWhilePlayingSeeksToThePositionLastRead)
{
    auto player = makePlayer();
    player->play(kVideo);
    m_now = 3000;
    ASSERT_TRUE(player->isPlaying());
    ASSERT_EQ(player->getPosition(), 3000);
    m_now = 3200; // no poll since 3000
    player->onFullScreen();
    m_now = 3500;
    ASSERT_TRUE(player->isPlaying());
    // Resumed at 3000 when the clock read 3200: 300 ms later the video stands at 3300.
    EXPECT_EQ(player->getPosition(), 3300);
}

TEST_F(VideoPlayerTest, AnExitWhileHiddenEndsPlayback)
{
    auto player = makePlayer();
    player->play(kVideo);
    m_now = 2000;
    ASSERT_TRUE(player->isPlaying());
    player->onMinimizedOrInvisible();
    player->onExit();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isExitRequested());
    player->onFullScreen(); // the window coming back does not restart it
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, AnOrientationReportDuringTheIntroTurnsTheWindow)
{
    m_window.destroy();
    ASSERT_TRUE(Screen::instance()->init(kWidth, kHeight));
    ASSERT_EQ(Screen::instance()->rotation(), 0) << "a new window is not turned";
    ASSERT_TRUE(EventHandler::instance()->init(kWidth, kHeight));
    auto player = makePlayer();
    EventHandler::instance()->setListener(player.get());
    player->play(kVideo);

    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    e.display.data1 = SDL_ORIENTATION_PORTRAIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EventHandler::instance()->handleEvents();
    EXPECT_EQ(Screen::instance()->rotation(), 90);
    m_now = 1000;
    EXPECT_TRUE(player->isPlaying()) << "the video plays on";

    EventHandler::instance()->setListener(nullptr);
    EventHandler::instance()->destroy();
    Screen::instance()->destroy();
}

TEST_F(VideoPlayerTest, SoundHasTheVideosLengthAndTone)
{
    auto player = makePlayer();
    player->play(kVideo);
    for (m_now = 0; player->isPlaying() && m_now < 20000; m_now += 40)
    {
    }
    ASSERT_EQ(m_sink.channels, 2);
    ASSERT_EQ(m_sink.rate, 44100);
    const std::size_t frames = m_sink.samples.size() / 2;
    EXPECT_NEAR(static_cast<double>(frames) / 44100.0, 8.0, 0.05);

    // Rising zero crossings of the left channel between 1 s and 7 s.
    int crossings = 0;
    for (std::size_t i = 44100; i + 1 < 7 * 44100 && i + 1 < frames; ++i)
        if (m_sink.samples[2 * i] < 0 && m_sink.samples[2 * (i + 1)] >= 0)
            ++crossings;
    EXPECT_NEAR(crossings / 6.0, 440.0, 2.0);
}

TEST_F(VideoPlayerTest, AFileThatCannotBePlayedEndsAtOnceWithALogLine)
{
    std::ifstream in(kVideo, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    // Written to a folder of their own, so running the test from a source tree leaves nothing behind.
    testsupport::TempPattern folder{"videoplayer-"};
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir(folder);
    std::ofstream(dir + "/empty.m4v", std::ios::binary | std::ios::trunc).close();
    std::ofstream(dir + "/truncated.m4v", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), bytes.size() / 2);

    for (const std::string& path : {dir + "/missing.m4v", dir + "/empty.m4v", dir + "/truncated.m4v"})
    {
        auto player = makePlayer();
        testing::internal::CaptureStderr();
        player->play(path.c_str());
        const bool playing = player->isPlaying();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(playing) << path;
        EXPECT_NE(log.find(path), std::string::npos) << path << ": " << log;
    }
    std::filesystem::remove_all(dir);
}

// The index at the front gives the whole 8 s although the data stops after about one: playback
// ends with the data, with a log line, instead of showing the last picture until the 8 s are up.
TEST_F(VideoPlayerTest, ACutFileWithItsIndexInFrontEndsWithItsData)
{
    testsupport::TempPattern folder{"videoplayer-"};
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir(folder);
    const std::string whole = dir + "/faststart.m4v";
    const std::string command = std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -i ") + kVideo +
                                " -c copy -movflags +faststart -f mp4 " + whole;
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the fixture";
    std::ifstream in(whole, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The top-level boxes: the index ("moov") must come before the data ("mdat").
    std::size_t offset = 0, moov = 0, mdat = 0, mdatSize = 0;
    while (offset + 8 <= bytes.size())
    {
        const std::size_t size = (static_cast<std::uint8_t>(bytes[offset]) << 24) |
                                 (static_cast<std::uint8_t>(bytes[offset + 1]) << 16) |
                                 (static_cast<std::uint8_t>(bytes[offset + 2]) << 8) |
                                 static_cast<std::uint8_t>(bytes[offset + 3]);
        const std::string type(&bytes[offset + 4], 4);
        if (type == "moov")
            moov = offset + 1;
        if (type == "mdat")
        {
            mdat = offset;
            mdatSize = size;
        }
        if (size < 8)
            break;
        offset += size;
    }
    ASSERT_NE(moov, 0u);
    ASSERT_GT(mdat, moov);
    // Cut after an eighth of the data: about the first second.
    const std::string cut = dir + "/cut.m4v";
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), mdat + 8 + (mdatSize - 8) / 8);

    auto player = makePlayer();
    m_now = 0;
    player->play(cut.c_str());
    m_now = 300;
    ASSERT_TRUE(player->isPlaying());
    EXPECT_TRUE(centreIs(255, 0, 0)) << m_centre.r << "," << m_centre.g << "," << m_centre.b;
    EXPECT_GE(player->media().duration(), 7900);
    testing::internal::CaptureStderr();
    bool playing = true;
    for (m_now = 300; playing && m_now <= 4000; m_now += 100)
        playing = player->isPlaying();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(playing) << "still playing at " << m_now << " ms";
    EXPECT_LT(m_now, 3000);
    EXPECT_NE(log.find("ms its header gives"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
}

TEST_F(VideoPlayerTest, AnExitDuringTheHiddenIntroShutsTheGameDownWithoutAFrame)
{
    // The game's data folder is taken once per process, from the working directory of the moment
    // the game is first asked for it, which an earlier case of the process may have moved into a
    // folder of its own: the intro is looked for in this case's data folder, and the folder the
    // process had is put back after.
    struct DataFolder
    {
        DataFolder()
        {
            std::snprintf(saved, sizeof saved, "%s", m_gAppPath);
            char cwd[kPathBufferSize] = {};
            if (getcwd(cwd, sizeof cwd) == nullptr)
                return;
            const std::string folder = std::string(cwd) + "/" + kDataFolder + "/";
            here = folder.size() < kPathBufferSize;
            if (here)
                std::memcpy(m_gAppPath, folder.c_str(), folder.size() + 1);
        }
        ~DataFolder() { std::snprintf(m_gAppPath, kPathBufferSize, "%s", saved); }
        char saved[kPathBufferSize];
        bool here = false;
    } dataFolder;
    ASSERT_TRUE(dataFolder.here);

    m_window.destroy();
    ASSERT_TRUE(Screen::instance()->init(kWidth, kHeight));
    ASSERT_TRUE(EventHandler::instance()->init(kWidth, kHeight));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_HIDDEN;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    QVGame* game = QVGame::instance();
    const int framesBefore = game->getFrameCount();
    game->playIntroVideo();
    EXPECT_TRUE(game->isDestroyed());
    EXPECT_EQ(game->getFrameCount(), framesBefore);
    EXPECT_FALSE(EventHandler::instance()->isRunning());
    EXPECT_FALSE(Screen::instance()->isOpen());
}

} // namespace
