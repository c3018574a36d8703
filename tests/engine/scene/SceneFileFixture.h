#pragma once

// A scene manager on a recording null driver with a disk file system standing in a fresh
// temporary folder, for the scene-file and mesh-loading tests.

#include "MeshLoaderTestSupport.h"
#include "SceneManagerTestSupport.h"

#include "engine/io/IFileSystem.h"
#include "engine/scene/CSceneManager.h"
#include "tests/engine/io/DiskFixture.h"

namespace scenetest
{

class SceneFileFixture : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        // The file system starts without references.
        fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(fileSystem->changeWorkingDirectoryTo(m_root.c_str()));
        driver.reset(new RecordingDriver(&log));
        driver->m_logTransforms = false;
        manager = newManager();
    }
    void TearDown() override
    {
        if (manager)
            manager->drop();
        manager = nullptr;
        DiskFixture::TearDown();
    }

    /// A manager of its own (own mesh cache) on the same driver and file system.
    vitrel::scene::CSceneManager* newManager()
    {
        return new vitrel::scene::CSceneManager(driver.get(), fileSystem, nullptr, nullptr, nullptr);
    }

    /// Registers a test loader with `manager` (the manager holds it).
    void addLoader(vitrel::scene::CSceneManager* target, const char* name, const char* extension,
                   bool makesMesh = true)
    {
        auto* loader = new TestMeshLoader(name, extension, &loaderLog, makesMesh);
        target->addExternalMeshLoader(loader);
        loader->drop();
    }

    Log log;
    std::vector<std::string> loaderLog;
    boost::intrusive_ptr<vitrel::io::IFileSystem> fileSystem;
    boost::intrusive_ptr<RecordingDriver> driver;
    vitrel::scene::CSceneManager* manager = nullptr;
};

} // namespace scenetest
