#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

struct RunResult
{
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string makeTempDir()
{
    testsupport::TempPattern name{"quillori-run-"};
    const char* dir = mkdtemp(name);
    return dir ? dir : "";
}

/// Runs the game in `dir` with the environment assignments and arguments; ends by itself after
/// the frames asked for, through a pushed quit.
RunResult runGame(const std::string& dir, const std::string& environment, const std::string& arguments)
{
    const std::string out = dir + "/stdout.txt";
    const std::string err = dir + "/stderr.txt";
    // In the sanitizer build the game's memory errors and leaks end it with status 1 and a report
    // on stderr. A game that does not end by itself is stopped after two minutes (status 124).
    const std::string command = "cd '" + dir + "' && env ASAN_OPTIONS=detect_leaks=1 " + environment +
                                " timeout 120 " QUILLORI_EXE " " + arguments + " > '" + out + "' 2> '" + err +
                                "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
}

TEST(GameProcess, RunsHeadlessForAFewFramesAndEndsWithStatusZero)
{
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/app/native/data' '" + dir + "/data'").c_str()), 0);

    const RunResult run = runGame(dir, "SDL_AUDIODRIVER=dummy", "--headless --frames 5");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string data = dir + "/app/native/data/";
    const std::size_t dataLine = run.out.find("data: " + data + "\n");
    const std::size_t workingLine = run.out.find("Working Dir: " + data + "\n");
    const std::size_t videoLine = run.out.find("video path: " + data + "quillori.m4v\n");
    EXPECT_NE(dataLine, std::string::npos) << run.out;
    EXPECT_NE(workingLine, std::string::npos) << run.out;
    EXPECT_NE(videoLine, std::string::npos) << run.out;
    EXPECT_LT(dataLine, workingLine);
    EXPECT_LT(workingLine, videoLine);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(GameProcess, OnTheOffscreenDriverWithoutAFrameCountItRunsThreeHundredFrames)
{
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/app/native/data' '" + dir + "/data'").c_str()), 0);
    const RunResult run = runGame(dir, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "");
    EXPECT_EQ(run.status, 0) << "124 means it was still running after two minutes\n" << run.out << run.err;
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Playing the intro leaves blocks that the graphics driver holds until the process ends; the run
// still ends with status 0 and nothing reported as leaked.
TEST(GameProcess, ARunThatPlaysTheIntroEndsCleanly)
{
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/app/native/data' '" + dir + "/data'").c_str()), 0);
    // One second of 64 x 48 red picture with a 440 Hz tone, H.264 and AAC in MP4.
    const std::string video = dir + "/app/native/data/quillori.m4v";
    const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y "
                             "-f lavfi -i color=c=red:s=64x48:r=25:d=1 "
                             "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                             "-map 0:v -map 1:a -c:v libx264 -pix_fmt yuv420p -c:a aac -t 1 -f mp4 '" +
                             video + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the intro";

    const RunResult run = runGame(dir, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "--frames 5");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
    // The player opened and played the intro: it says nothing when all goes well.
    EXPECT_EQ(run.err.find("MediaPlayer:"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("video path: " + video + "\n"), std::string::npos) << run.out;
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(GameProcess, StartUpFailuresEndWithStatusOneAndAMessage)
{
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    // A working directory longer than the game's 512-byte paths.
    std::string deep = dir;
    while (deep.size() < 600)
        deep += "/ffffffffffffffffffffffffffffffffffffffffffffffff";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);

    struct Case
    {
        std::string where;
        std::string environment;
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {deep, "SDL_AUDIODRIVER=dummy", "--headless --frames 5", "too long"},
        {dir, "SDL_VIDEODRIVER=no_such_driver SDL_AUDIODRIVER=dummy", "--frames 5", "no window"},
    };
    for (const Case& c : cases)
    {
        const RunResult run = runGame(c.where, c.environment, c.arguments);
        EXPECT_EQ(run.status, 1) << c.message << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
