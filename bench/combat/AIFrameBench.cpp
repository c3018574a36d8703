// One AI frame of 30 soldiers (soldier AI with its automaton off, and awareness), every awareness
// pass due, in a written shooting range: the AI controller's update, then each soldier's AI
// components (its awareness gathers the five enemy
// dummies standing 1200 ahead, grades each with a line-of-sight test and publishes the best). Beside
// it, the same 150 line-of-sight tests made directly between the same eye and aim points.

#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/actors/ActorComponents.h"
#include "game/combat/CAIController.h"
#include "game/combat/CAwarenessComponent.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/FxComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "tools/TempFolder.h"
#include "tools/gol/AwarenessRecordWriter.h"
#include "tools/gol/SoldierRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/lvc/ShootingLevel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

constexpr int kSoldiers = 30;
constexpr int kEnemies = 5;
constexpr int kFrameMs = 33;
constexpr int kSoldierTeam = 1;
constexpr int kEnemyTeam = 2;
/// Soldiers float above the floor so that eye and aim points (the dummies have no height) clear it.
constexpr float kStandZ = 100.0f;

int FrameTime()
{
    return kFrameMs;
}

/// A soldier of team 1 whose enemies are team 2, its automaton off (no automaton file), no weapon
/// in the range's library.
testsupport::SoldierRecord Soldier()
{
    testsupport::SoldierRecord record;
    record.automatEnabled = false;
    record.team = kSoldierTeam;
    record.teamRelations = {{kEnemyTeam, 2}};
    return record;
}

testsupport::AwarenessRecord Perception()
{
    testsupport::AwarenessRecord record;
    record.calmViewDistance = 3000.0f;
    record.calmFieldOfView = 120.0f;
    record.alertViewDistance = 3000.0f;
    record.alertFieldOfView = 180.0f;
    record.senseDistance = 200.0f;
    record.attackRange = 1500.0f;
    record.meleeRange = 100.0f;
    record.eyeHeightPercent = 90.0f;
    return record;
}

/// The range on disk and loaded: soldiers in three rows of ten, 100 apart, facing +y; the enemies
/// 1200 ahead of the middle of the first row, 150 apart.
struct Range
{
    Range()
    {
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        FX_RegisterComponents();
        COMBAT_RegisterComponents();
        savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = savedShell;
        shell.getFrameTime = &FrameTime;
        LEVEL_InstallShellServices(shell);
        if (!mkdtemp(folder))
            return;
        lvc::ShootingRange range;
        testsupport::TargetableRecord bodies;
        testsupport::TargetableBodyRecord torso;
        torso.length = 100.0f;
        torso.radius = 20.0f;
        bodies.bodies = {torso};
        range.targetable = bodies.Write();
        range.bulletPool = 1;
        for (int i = 0; i < kSoldiers; ++i)
            range.dummies.push_back(lvc::ShootingDummy{100 + i, 100.0f * static_cast<float>(i % 10 - 5),
                                                       -100.0f * static_cast<float>(i / 10), 0.0f});
        for (int i = 0; i < kEnemies; ++i)
            range.dummies.push_back(
                lvc::ShootingDummy{200 + i, 150.0f * static_cast<float>(i - kEnemies / 2), 1200.0f, 0.0f});
        levelPath = std::string(folder) + "/level.lvc";
        if (!lvc::WriteFile(levelPath, lvc::ShootingLevel(range).Write()))
            return;
        fileSystem = vitrel::io::createFileSystem();
        fileSystem->addFolderFileArchive(folder);
        level = std::make_unique<CLevel>();
        const std::vector<std::uint8_t> library = lvc::ShootingLibrary(range);
        CMemoryStream libraryStream(static_cast<int>(library.size()) + 1);
        libraryStream.WriteData(library.data(), static_cast<int>(library.size()));
        libraryStream.SetPos(0);
        CGameObjectManager* objects = level->GetGameObjectManager();
        if (!objects->Load(&libraryStream))
            return;
        level->SetLoadingSources(fileSystem.get(), objects);
        if (level->InitLoading("level.lvc") < 0)
            return;
        for (int step = 0; step < 100 && level->LoadStep() != 0; ++step)
        {
        }
        level->GetZonesManager()->Init();
        zone = level->GetZonesManager()->FindZone(lvc::kShootingZone);
        if (!zone)
            return;
        zone->RegisterActive();
        zone->UpdateAddRemoveLists();

        controller = std::make_unique<CAIController>(nullptr);
        const testsupport::GolBytes record = Perception().Write();
        const testsupport::GolBytes soldierRecord = Soldier().Write();
        for (int i = 0; i < kSoldiers; ++i)
        {
            CGameObject* soldier = zone->FindObject(100 + i);
            if (!soldier)
                return;
            soldier->SetPosition(soldier->GetPosition() + vector3df(0.0f, 0.0f, kStandZ));
            auto* brain = new CSoldierAIComponent(soldier);
            soldier->AddComponent(brain);
            CMemoryStream soldierStream(soldierRecord.Data().data(),
                                        static_cast<unsigned>(soldierRecord.Size()), false);
            brain->Load(&soldierStream);
            brain->Init();
            auto* awareness = new CAwarenessComponent(soldier);
            soldier->AddComponent(awareness);
            CMemoryStream stream(record.Data().data(), static_cast<unsigned>(record.Size()), false);
            awareness->Load(&stream);
            awareness->Init();
            controller->RegisterEnemy(soldier);
            soldiers.push_back(soldier);
            perceptions.push_back(awareness);
        }
        for (int i = 0; i < kEnemies; ++i)
        {
            CGameObject* enemy = zone->FindObject(200 + i);
            if (!enemy)
                return;
            enemy->SetTeam(static_cast<char>(kEnemyTeam));
            enemy->SetPosition(enemy->GetPosition() + vector3df(0.0f, 0.0f, kStandZ));
            enemies.push_back(enemy);
        }
        ready = true;
    }
    ~Range()
    {
        controller.reset();
        level.reset();
        LEVEL_InstallShellServices(savedShell);
        std::remove(levelPath.c_str());
        rmdir(folder);
    }

    /// One AI frame with every soldier's pass due: the controller, then each soldier's AI
    /// components (its soldier AI and its awareness) in the object's order.
    void AIFrame()
    {
        for (CAwarenessComponent* awareness : perceptions)
            awareness->ResetComponent();
        controller->Update(kFrameMs);
        for (CGameObject* soldier : soldiers)
        {
            soldier->m_soldierAIComponent->Update(kFrameMs);
            soldier->m_awarenessComponent->Update(kFrameMs);
        }
    }

    /// The line-of-sight tests of those passes, made directly.
    int Direct()
    {
        int visible = 0;
        const float eyeShare = Perception().eyeHeightPercent / 100.0f;
        for (CGameObject* soldier : soldiers)
        {
            const vector3df eye =
                soldier->GetPosition() + vector3df(0.0f, 0.0f, soldier->GetHeight() * eyeShare);
            for (CGameObject* enemy : enemies)
            {
                const vector3df aim =
                    enemy->GetPosition() + vector3df(0.0f, 0.0f, 0.75f * enemy->GetHeight());
                if (level->VisibilityCheck(eye, zone, aim, zone, true, false))
                    ++visible;
            }
        }
        return visible;
    }

    SLevelShellServices savedShell;
    testsupport::TempPattern folder{"ai-bench-"};
    std::string levelPath;
    boost::intrusive_ptr<vitrel::io::IFileSystem> fileSystem;
    std::unique_ptr<CLevel> level;
    std::unique_ptr<CAIController> controller;
    CZone* zone = nullptr;
    std::vector<CGameObject*> soldiers;
    std::vector<CAwarenessComponent*> perceptions;
    std::vector<CGameObject*> enemies;
    bool ready = false;
};

void BM_AIFrameOf30Soldiers(benchmark::State& state)
{
    Range range;
    if (!range.ready || range.Direct() != kSoldiers * kEnemies)
    {
        state.SkipWithError("the range did not load, or a soldier cannot see every enemy");
        return;
    }
    range.AIFrame();
    for (CAwarenessComponent* awareness : range.perceptions)
        if (!awareness->IsTargetVisible())
        {
            state.SkipWithError("a soldier's pass found no visible target");
            return;
        }
    for (auto _ : state)
        range.AIFrame();
    bench::setBaselineRatio(
        state, "vs_direct_visibility_checks", [&] { range.AIFrame(); },
        [&] { benchmark::DoNotOptimize(range.Direct()); });
}
BENCHMARK(BM_AIFrameOf30Soldiers)->Unit(benchmark::kMicrosecond);

} // namespace
