#include "tools/TempFolder.h"
#include "tools/qvapack/CQvaPacker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{

/// Runs the game headless for five frames in `dir`, with its file look-ups traced when `verbose`;
/// answers its exit status and its output.
std::pair<int, std::string> runHeadless(const std::string& dir, bool verbose = true)
{
    const std::string command =
        "cd '" + dir + "' && env ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy timeout 120 " +
        QUILLORI_EXE + " --headless --frames 5" + (verbose ? " --verbose" : "") + " > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    std::ifstream in(dir + "/out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// Start-up brings the Flash UI up only once "strings.qva" is mounted: its runtime then looks for
// its drawing effect "flashrt_effects.vdae". The run ends cleanly either way.
TEST(FlashUiStart, AHeadlessRunWithAStringsArchiveBringsTheFlashUiUpAndEndsWithStatusZero)
{
    testsupport::TempPattern name{"quillori-flash-"};
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir(name);
    const std::string data = dir + "/app/native/data";
    ASSERT_EQ(std::system(("mkdir -p '" + data + "' '" + dir + "/data'").c_str()), 0);

    const auto without = runHeadless(dir);
    EXPECT_EQ(without.first, 0) << without.second;
    EXPECT_EQ(without.second.find("flashrt_effects.vdae"), std::string::npos) << without.second;

    CQvaPacker strings;
    strings.addFile("readme.txt", "strings");
    std::string error;
    ASSERT_TRUE(strings.writeFile(data + "/strings.qva", error)) << error;
    const auto with = runHeadless(dir);
    EXPECT_EQ(with.first, 0) << with.second;
    EXPECT_NE(with.second.find("flashrt_effects.vdae"), std::string::npos) << with.second;
    // Without --verbose the look-ups are not traced.
    const auto quiet = runHeadless(dir, false);
    EXPECT_EQ(quiet.first, 0) << quiet.second;
    EXPECT_EQ(quiet.second.find("createAndOpenFile("), std::string::npos) << quiet.second;
    EXPECT_EQ(quiet.second.find("fopen("), std::string::npos) << quiet.second;
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
