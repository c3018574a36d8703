// The save folder on the demo set: a game started with no save folder makes it and saves its
// checkpoint there; a save folder that cannot be made is reported on the error stream, as is every
// save that then cannot be written.
#include "tools/demorun/DemoRun.h"

#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace demorun;

TEST(DemoEndToEndSaveFolder, AMissingSaveFolderIsMadeAtStartAndTheCheckpointIsSavedInIt)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    const std::filesystem::path saves = run.Folder() + "/data";
    std::filesystem::remove_all(saves);
    ASSERT_FALSE(std::filesystem::exists(saves));
    ASSERT_TRUE(run.Start(error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(saves));
    ASSERT_TRUE(run.IntroToFirstHub(error)) << error;
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(30);

    // The walk to the door's hint trigger, which saves a checkpoint: forward to x 500, across to
    // y 500, forward again.
    auto at = [] { return CLevel::GetLevel()->GetPlayer()->GetPosition(); };
    ASSERT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return at().X >= 500.0f; }));
    ASSERT_TRUE(run.HoldStickUntil(-40, 0, 120, [&] { return at().Y >= 500.0f; }));
    EXPECT_TRUE(run.HoldStickUntil(0, -40, 80, [&] { return std::filesystem::exists(saves / "save.dat"); }));

    DemoRun::RequestQuit();
    EXPECT_FALSE(run.Frame());
    // Leaving saves the settings and the progress beside the checkpoint.
    for (const char* name : {"save.dat", "settings.dat"})
        EXPECT_TRUE(std::filesystem::is_regular_file(saves / name)) << name;
}

TEST(DemoEndToEndSaveFolder, ASaveFolderThatCannotBeMadeAndSavesThatFailAreReportedOnTheErrorStream)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.WriteData(error)) << error;
    // A plain file where the save folder should be: the folder cannot be made.
    const std::filesystem::path saves = run.Folder() + "/data";
    std::filesystem::remove_all(saves);
    std::ofstream(saves.string()) << "not a folder";
    testing::internal::CaptureStderr();
    const bool started = run.Start(error);
    run.Frames(5);
    DemoRun::RequestQuit();
    run.Frame();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << error;
    EXPECT_NE(errors.find("The save folder " + saves.string() + "/ could not be made"), std::string::npos)
        << errors;
    // Leaving tries to save the settings: the failure is said, not swallowed.
    EXPECT_NE(errors.find("settings.dat"), std::string::npos) << errors;
}

} // namespace
