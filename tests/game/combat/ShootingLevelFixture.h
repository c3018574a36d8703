#pragma once

// A small shooting range loaded headless from written files: a level file and an object library
// made by the range writer, read through a file system rooted in a folder of the test's own. The
// level runs frame by frame at a fixed real frame time, each frame followed by the flush of the
// global event manager that delivers the bullets' travel events to the dummies.

#include "engine/io/IFileSystem.h"
#include "game/actors/ActorComponents.h"
#include "game/combat/CombatComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "tools/lvc/ShootingLevel.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace shooting
{

/// The real frame time of every frame, ms.
constexpr int kFrameMs = 33;

inline int FrameTime()
{
    return kFrameMs;
}
inline int English()
{
    return ELANG_EN;
}

class ShootingLevelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        SetGameLanguageSource(&English);
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.getFrameTime = &FrameTime;
        LEVEL_InstallShellServices(shell);
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        COMBAT_RegisterComponents();
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }

    void TearDown() override
    {
        m_level.reset();
        m_objects.reset();
        LEVEL_InstallShellServices(m_savedShell);
        SetGameLanguageSource(nullptr);
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder);
    }

    /// Writes the range's files, loads the level record by record, initialises its zones and
    /// makes the range's zone active.
    void Load(const lvc::ShootingRange& range)
    {
        Put("gol.bin", lvc::ShootingLibrary(range));
        Put("level.lvc", lvc::ShootingLevel(range).Write());
        m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
        m_level = std::make_unique<CLevel>();
        m_level->SetLoadingSources(m_fileSystem.get(), m_objects.get());
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        m_level->GetZonesManager()->Init();
        m_zone = m_level->GetZonesManager()->FindZone(lvc::kShootingZone);
        ASSERT_NE(m_zone, nullptr);
        m_zone->RegisterActive();
        m_zone->UpdateAddRemoveLists();
        // Subscriptions requested while loading take effect at the first flush.
        m_events.UpdateEvents(0);
    }

    /// One frame: the level's update with the fixed frame time, then the global flush.
    void Frame()
    {
        m_level->Update();
        m_events.UpdateEvents(kFrameMs);
    }

    CGameObject* Dummy(int id) const { return m_zone->FindObject(id); }
    /// A bullet object from the level's pool, or null when none is free.
    CGameObject* TakeBullet() { return m_level->GetElementById(lvc::kShootingBulletTemplate, true, false); }
    /// The bullet objects handed out and not yet given back.
    std::size_t BulletsInFlight() const
    {
        CPool* pool = m_level->FindPool(lvc::kShootingBulletTemplate);
        return pool ? pool->GetUsedList().size() : 0;
    }

    GlobalEventManager m_events;
    std::unique_ptr<CGameObjectManager> m_objects;
    std::unique_ptr<CLevel> m_level;
    CZone* m_zone = nullptr;

private:
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = std::string(m_folder) + "/" + name;
        ASSERT_TRUE(lvc::WriteFile(path, bytes));
        m_files.push_back(path);
    }

    char m_folder[32] = "/tmp/range-test-XXXXXX";
    std::vector<std::string> m_files;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    SLevelShellServices m_savedShell;
};

} // namespace shooting
