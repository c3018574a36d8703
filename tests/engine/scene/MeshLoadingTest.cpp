/*
 * Checks how the scene manager turns a file name or an open file into a cached mesh. A request is
 * answered from the cache if the name is known; otherwise the file is opened and the loaders are
 * asked in turn until one makes a mesh. The loaders share one log, so its contents show both the
 * order of the questions and whether any were asked. Failures return null, log an error and leave
 * the cache empty.
 */
#include "SceneFileFixture.h"

#include "engine/scene/IAnimatedMesh.h"
#include "engine/scene/IMeshCache.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using namespace scenetest;
using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;

class MeshLoadingTest : public SceneFileFixture
{
};

TEST_F(MeshLoadingTest, LoadersAreAskedNewestFirstAndTheMeshIsCachedUnderItsName)
{
    ASSERT_EQ(mkdir((m_root + "/Models").c_str(), 0700), 0);
    WriteFile("Models/Box.TST", "0123456789");
    addLoader(manager, "older", ".tst");
    // Accepts the extension but makes no mesh, so the search has to go on to the older loader.
    addLoader(manager, "refusing", ".tst", false);
    addLoader(manager, "other", ".abc");
    ASSERT_EQ(manager->getMeshLoaderCount(), 3u) << "no built-in loader without the asset library";

    test::LogCapture capture;
    const intrusive_ptr<IAnimatedMesh> mesh = manager->getMesh("Models/Box.TST");
    ASSERT_TRUE(mesh);
    // The lower-case copy serves the extension tests; the accepting loader gets the file rewound.
    EXPECT_EQ(loaderLog, (std::vector<std::string>{"other asked models/box.tst",
                                                   "refusing asked models/box.tst", "refusing loads at 0",
                                                   "older asked models/box.tst", "older loads at 0"}));
    // The message keeps the caller's spelling, while the cache stores the name in lower case.
    EXPECT_EQ(capture.only(), "Loaded mesh: Models/Box.TST");
    EXPECT_EQ(manager->getMeshCache()->getMeshByFilename("models/box.tst"), mesh);

    // Cached: no loader is asked, and no file is needed any more.
    loaderLog.clear();
    // With the file gone, the next request can succeed only from the cache.
    ASSERT_EQ(std::remove((m_root + "/Models/Box.TST").c_str()), 0);
    EXPECT_EQ(manager->getMesh("MODELS/box.tst"), mesh);
    EXPECT_TRUE(loaderLog.empty());
    EXPECT_EQ(mesh->getReferenceCount(), 2) << "the cache and this pointer";
}

TEST_F(MeshLoadingTest, OpenFileFormUsesTheFilesNameAndKeepsTheFile)
{
    WriteFile("crate.tst", "abc");
    addLoader(manager, "loader", ".tst");
    io::IReadFile* file = fileSystem->createAndOpenFile("crate.tst");
    ASSERT_NE(file, nullptr);
    // Moved off the start on purpose: a load at 0 then shows that the manager rewinds the file.
    file->seek(2, false);
    const intrusive_ptr<IAnimatedMesh> mesh = manager->getMesh(file);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(loaderLog.back(), "loader loads at 0");
    EXPECT_EQ(manager->getMesh(file), mesh);
    EXPECT_EQ(file->getReferenceCount(), 1) << "the file stays the caller's";
    file->drop();
    // The cast selects the overload for open files; a null file gives a null mesh.
    EXPECT_FALSE(manager->getMesh(static_cast<io::IReadFile*>(nullptr)));
}

TEST_F(MeshLoadingTest, MissingFilesAndUnreadFormatsAreLoggedAsErrors)
{
    addLoader(manager, "loader", ".tst");
    {
        test::LogCapture capture;
        EXPECT_FALSE(manager->getMesh("missing.tst"));
        ASSERT_EQ(capture.entries.size(), 1u);
        EXPECT_EQ(capture.entries[0].text,
                  "Could not load mesh, because file could not be opened.: missing.tst");
        EXPECT_EQ(capture.entries[0].level, ELL_ERROR);
    }
    // The file exists and opens, so the error can come only from no loader accepting ".obj".
    WriteFile("model.obj", "v 0 0 0");
    {
        test::LogCapture capture;
        EXPECT_FALSE(manager->getMesh("model.obj"));
        ASSERT_EQ(capture.entries.size(), 1u);
        EXPECT_EQ(capture.entries[0].text,
                  "Could not load mesh, file format seems to be unsupported: model.obj");
        EXPECT_EQ(capture.entries[0].level, ELL_ERROR);
    }
    EXPECT_EQ(manager->getMeshCache()->getMeshCount(), 0u);
}

} // namespace
