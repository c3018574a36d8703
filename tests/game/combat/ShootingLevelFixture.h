#pragma once

// A small shooting range loaded headless from written files: a level file and an object library
// made by the range writer, read through a file system rooted in a folder of the test's own. The
// level runs frame by frame at a fixed real frame time, each frame followed by the flush of the
// global event manager that delivers the bullets' travel events to the dummies.

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/actors/ActorComponents.h"
#include "game/combat/CBulletComponent.h"
#include "game/combat/CProjectileComponent.h"
#include "game/combat/CTargetableComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/FxComponents.h"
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
#include "game/objects/IHealthServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "tests/game/actors/LivingHealth.h"
#include "tools/TempFolder.h"
#include "tools/lvc/ShootingLevel.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/services/CNullHealthServices.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tests/support/services/CNullSoldierAI.h"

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

/// Counts the player's achievement notices.
struct TrophyCounter : CNullHealthServices
{
    void OnHit() override { ++hits; }
    void OnDodgeBullet() override { ++dodges; }
    int hits = 0;
    int dodges = 0;
};

/// Records the plain sounds played, with where.
struct SoundRecorder : CNullSoundServices
{
    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int, bool) override
    {
        played.emplace_back(label, position);
        return static_cast<long long>(played.size());
    }
    std::vector<std::pair<std::string, vitrel::core::vector3d<float>>> played;
};

/// What makes an object the local player.
struct PlayerMark : IComponent
{
    explicit PlayerMark(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 33; }
    void Update(int) override {}
};

/// A soldier AI that only answers its team and mood.
struct SoldierStandIn : IComponent, CNullSoldierAI
{
    SoldierStandIn(CGameObject* owner, int mood) : IComponent(owner), mood(mood) {}
    int GetType() const override { return 45; }
    void Update(int) override {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool) override {}
    bool IsAffected() const override { return false; }
    int GetMood() const override { return mood; }
    int mood;
};

class ShootingLevelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's own services may be installed in this process: put them back afterwards.
        m_savedHealth = IHealthServices::Get();
        m_savedSounds = ISoundServices::Get();
        IHealthServices::Set(&m_trophies);
        ISoundServices::Set(&m_sounds);
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        SetGameLanguageSource(&English);
        m_savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = m_savedShell;
        shell.getFrameTime = &FrameTime;
        LEVEL_InstallShellServices(shell);
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        FX_RegisterComponents();
        COMBAT_RegisterComponents();
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
    }

    void TearDown() override
    {
        m_level.reset();
        m_events.ClearEventsFromQueue();
        IHealthServices::Set(m_savedHealth);
        ISoundServices::Set(m_savedSounds);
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
        // A second range replaces the first: its level goes, and with it what it queued.
        m_level.reset();
        m_events.ClearEventsFromQueue();
        m_trophies = TrophyCounter();
        m_sounds.played.clear();
        Put("level.lvc", lvc::ShootingLevel(range).Write());
        m_level = std::make_unique<CLevel>();
        // The level's own object manager makes the pools' objects: it reads the range's library.
        const std::vector<std::uint8_t> library = lvc::ShootingLibrary(range);
        CMemoryStream libraryStream(static_cast<int>(library.size()) + 1);
        libraryStream.WriteData(library.data(), static_cast<int>(library.size()));
        libraryStream.SetPos(0);
        CGameObjectManager* objects = m_level->GetGameObjectManager();
        ASSERT_TRUE(objects->Load(&libraryStream));
        m_level->SetLoadingSources(m_fileSystem.get(), objects);
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        m_level->GetZonesManager()->Init();
        m_zone = m_level->GetZonesManager()->FindZone(lvc::kShootingZone);
        ASSERT_NE(m_zone, nullptr);
        m_zone->RegisterActive();
        m_zone->UpdateAddRemoveLists();
        // Subscriptions requested while loading reach the dummies over the first frames' flushes
        // (global, zone, object).
        Frame();
        Frame();
    }

    /// The local player at `position`, alive, with hit bodies of `targetable`, in the range's zone;
    /// the level owns it.
    CGameObject* AddPlayer(const vitrel::core::vector3d<float>& position,
                           const testsupport::GolBytes& targetable)
    {
        auto* player = new CGameObject(13580);
        player->AddComponent(new PlayerMark(player));
        auto* bodies = new CTargetableComponent(player);
        player->AddComponent(bodies);
        CMemoryStream stream(static_cast<int>(targetable.Size()) + 1);
        stream.WriteData(targetable.Data().data(), static_cast<int>(targetable.Size()));
        stream.SetPos(0);
        bodies->Load(&stream);
        testsupport::AddLivingHealth(player);
        player->SetPosition(position);
        player->SetZone(m_zone);
        bodies->Init();
        m_level->SetPlayer(player);
        Frame();
        Frame();
        return player;
    }

    /// Launches a pooled bullet of `shooter` from `start` to `end`, ending on `surface`.
    CBulletComponent* Shoot(CGameObject* shooter, const vitrel::core::vector3d<float>& start,
                            const vitrel::core::vector3d<float>& end, float damage,
                            ECollisionTypes surface = ECT_NoMaterial)
    {
        CGameObject* object = TakeBullet();
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return nullptr;
        auto* bullet = dynamic_cast<CBulletComponent*>(object->GetComponent(CBulletComponent::kType));
        EXPECT_NE(bullet, nullptr);
        if (bullet == nullptr)
            return nullptr;
        bullet->SetSurfaceType(surface);
        bullet->Launch(start, end, false, 15, shooter, vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0,
                       damage, true, 9090, true);
        return bullet;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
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
    std::size_t BulletsInFlight() const { return HandedOut(lvc::kShootingBulletTemplate); }
    /// The objects of the pool of `templateId` handed out and not yet given back.
    std::size_t HandedOut(int templateId) const
    {
        CPool* pool = m_level->FindPool(templateId);
        return pool ? pool->GetUsedList().size() : 0;
    }

    /// Launches a pooled projectile of `shooter` from `start` to `end` (damage type 13).
    CProjectileComponent* LaunchProjectile(CGameObject* shooter, const vitrel::core::vector3d<float>& start,
                                           const vitrel::core::vector3d<float>& end)
    {
        CGameObject* object = m_level->GetElementById(lvc::kShootingProjectileTemplate, true, false);
        EXPECT_NE(object, nullptr);
        auto* projectile = object ? dynamic_cast<CProjectileComponent*>(object->GetComponent(28)) : nullptr;
        EXPECT_NE(projectile, nullptr);
        if (projectile)
            projectile->Launch(start, end, false, 13, shooter,
                               vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0, 1.0f);
        return projectile;
    }

    GlobalEventManager m_events;
    TrophyCounter m_trophies;
    SoundRecorder m_sounds;
    std::unique_ptr<CLevel> m_level;
    CZone* m_zone = nullptr;

private:
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = std::string(m_folder) + "/" + name;
        ASSERT_TRUE(lvc::WriteFile(path, bytes));
        if (std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(path);
    }

    testsupport::TempPattern m_folder{"range-test-"};
    std::vector<std::string> m_files;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    SLevelShellServices m_savedShell;
    IHealthServices* m_savedHealth = nullptr;
    ISoundServices* m_savedSounds = nullptr;
};

} // namespace shooting
