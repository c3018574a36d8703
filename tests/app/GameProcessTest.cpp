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
};

std::string makeTempDir()
{
    char name[] = "/tmp/quillori-run-XXXXXX";
    const char* dir = mkdtemp(name);
    return dir ? dir : "";
}

/// Runs the game in `dir` with the environment assignments and arguments; ends by itself after
/// the frames asked for, through a pushed quit.
RunResult runGame(const std::string& dir, const std::string& environment, const std::string& arguments)
{
    const std::string out = dir + "/stdout.txt";
    // The game's memory errors still stop it; leaks are not looked for in the child, because Mesa,
    // unloaded as the window closes, leaves behind what its shader compiler kept, where the leak
    // checker can no longer tell whose it is. The libraries' own tests check their leaks.
    // A game that does not end by itself is stopped after two minutes (status 124).
    const std::string command = "cd '" + dir + "' && env ASAN_OPTIONS=detect_leaks=0 " + environment +
                                " timeout 120 " QUILLORI_EXE " " + arguments + " > '" + out + "' 2> '" + dir +
                                "/stderr.txt'";
    const int raw = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(GameProcess, RunsHeadlessForAFewFramesAndEndsWithStatusZero)
{
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/app/native/data' '" + dir + "/data'").c_str()), 0);

    const RunResult run = runGame(dir, "SDL_AUDIODRIVER=dummy", "--headless --frames 5");
    EXPECT_EQ(run.status, 0) << run.out;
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
    EXPECT_EQ(run.status, 0) << "124 means it was still running after two minutes\n" << run.out;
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
        EXPECT_EQ(run.status, 1) << c.message << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
