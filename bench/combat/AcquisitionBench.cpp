// The player's per-frame target acquisition in a written shooting range with 30 targetable dummies
// of 6 capsule bodies each, the camera on a null-driver screen looking at one of them; beside the
// same calls made directly: the ray from the screen centre, the hit test of the camera ray against
// the actors, the wall test to the hit, and the visibility test along it.

#include "bench/BaselineRatio.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CCameraSceneNode.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/video/CNullDriver.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/fx/FxComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/Capsule.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "tools/TempFolder.h"
#include "tools/gol/BulletRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"
#include "tools/lvc/ShootingLevel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

constexpr int kActors = 30;
constexpr float kEye = 170.0f;
constexpr int kFrameMs = 33;

/// The application's clock: each reading is one frame later, as when the game reads it once a frame.
int s_frames = 0;
// The count goes up before it is used, so the first reading is 33 and the second 66. The counter
// is shared by the whole program and is not reset when a new Range is built.
int TotalTime()
{
    return ++s_frames * kFrameMs;
}
int FrameTime()
{
    return kFrameMs;
}

/// Six capsules standing like a body: legs, hips, torso, arms, neck and head.
testsupport::TargetableRecord BodyRecord()
{
    testsupport::TargetableRecord record;
    const float bodies[6][5] = {// length, radius, offset x, y, z
                                {80, 12, -12, 0, 40},  {80, 12, 12, 0, 40},  {50, 25, 0, 0, 110},
                                {60, 10, -35, 0, 115}, {60, 10, 35, 0, 115}, {20, 14, 0, 0, 165}};
    for (const auto& b : bodies)
    {
        testsupport::TargetableBodyRecord body;
        body.length = b[0];
        body.radius = b[1];
        body.offset[0] = b[2];
        body.offset[1] = b[3];
        body.offset[2] = b[4];
        record.bodies.push_back(body);
    }
    return record;
}

/// The range on disk and loaded, the dummies in a row 200 apart across the view 1500 ahead, the
/// player at the origin aiming along +y, the camera at his eye looking at the middle dummy.
struct Range
{
    Range()
    {
        ACTORS_RegisterComponents();
        LEVEL_RegisterComponents();
        FX_RegisterComponents();
        COMBAT_RegisterComponents();
        // The copy keeps every service except the two clocks as it was. The saved original is put
        // back by the destructor.
        savedShell = LEVEL_GetShellServices();
        SLevelShellServices shell = savedShell;
        shell.getTotalTime = &TotalTime;
        shell.getFrameTime = &FrameTime;
        LEVEL_InstallShellServices(shell);
        // Any return before the end leaves ready false, and the benchmark checks that before it
        // touches the range. The destructor runs even so, which is why it tests scene.
        if (!mkdtemp(folder))
            return;
        lvc::ShootingRange range;
        range.targetable = BodyRecord().Write();
        range.bullet = testsupport::BulletRecord().Write();
        range.bulletPool = 1;
        // The x positions run from -3000 to 2800. Dummy 115 (i = 15) stands at x = 0, straight
        // ahead of the player.
        for (int i = 0; i < kActors; ++i)
            range.dummies.push_back(
                lvc::ShootingDummy{100 + i, 200.0f * static_cast<float>(i - kActors / 2), 1500.0f, 0.0f});
        levelPath = std::string(folder) + "/level.lvc";
        if (!lvc::WriteFile(levelPath, lvc::ShootingLevel(range).Write()))
            return;
        fileSystem = vitrel::io::createFileSystem();
        fileSystem->addFolderFileArchive(folder);
        level = std::make_unique<CLevel>();
        const std::vector<std::uint8_t> library = lvc::ShootingLibrary(range);
        CMemoryStream libraryStream(static_cast<int>(library.size()) + 1);
        libraryStream.WriteData(library.data(), static_cast<int>(library.size()));
        // Writing leaves the position at the end of the data; Load has to start from the
        // beginning.
        libraryStream.SetPos(0);
        CGameObjectManager* objects = level->GetGameObjectManager();
        if (!objects->Load(&libraryStream))
            return;
        level->SetLoadingSources(fileSystem.get(), objects);
        if (level->InitLoading("level.lvc") < 0)
            return;
        // LoadStep returns 0 once there is nothing left to do. The limit of 100 steps prevents an
        // endless loop; reaching it is not reported here, so the zone lookup below is the next
        // check.
        for (int step = 0; step < 100 && level->LoadStep() != 0; ++step)
        {
        }
        level->GetZonesManager()->Init();
        zone = level->GetZonesManager()->FindZone(lvc::kShootingZone);
        if (!zone)
            return;
        zone->RegisterActive();
        zone->UpdateAddRemoveLists();
        // The zone's list may contain null entries. Each object gets one update of a frame's
        // length before the range is used.
        for (CGameObject* object : zone->GetObjects())
            if (object)
                object->Update(33);

        player = new CGameObject(13580);
        component = new PlayerComponent(player);
        player->AddComponent(component);
        player->SetPosition(vector3df(0, 0, kEye));
        player->SetZone(zone);
        // Called a second time because the player joined the zone after the first call.
        zone->UpdateAddRemoveLists();
        level->SetPlayer(player);
        component->RequestAiming(1000000);
        arsenal.SetPlayerObject(player);

        driver.reset(new vitrel::video::CNullDriver(static_cast<vitrel::IDevice*>(nullptr)));
        // The screen size must agree with the camera's aspect ratio below and with the centre
        // point (512, 300) used in Direct().
        driver->pushRenderTarget(new vitrel::video::CNullDriver::CFramebuffer(driver.get(), {1024, 600}));
        scene = new CVeshSceneManager(driver.get(), nullptr, nullptr, nullptr, nullptr);
        // The global scene manager is replaced while the range lives, so two ranges must be
        // destroyed in the reverse order of their creation.
        savedScene = g_sceneManager;
        g_sceneManager = scene;
        // The view drops from height 170 to 100 over 1500 units, which leads the ray to the middle
        // dummy's trunk rather than over its head.
        camera = new vitrel::scene::CCameraSceneNode(-1, vector3df(0, 0, kEye), vector3df(0, 1500, 100));
        camera->setAspectRatio(1024.0f / 600.0f);
        // No frame is drawn in this benchmark, so the camera's position and view are brought up to
        // date by hand before any ray is taken from it.
        camera->updateAbsolutePosition();
        camera->onRegisterSceneNode();
        scene->setActiveCamera(camera);
        // Set last, so it is true only if every step above was reached.
        ready = true;
    }
    ~Range()
    {
        // The scene lets go of the camera before the camera is dropped, and the global pointer is
        // restored before the scene is dropped, so neither is left pointing at a released object.
        if (scene)
        {
            scene->setActiveCamera(nullptr);
            camera->drop();
            g_sceneManager = savedScene;
            scene->drop();
        }
        // The level is destroyed while the benchmark's clocks are still installed, and before its
        // file is deleted.
        level.reset();
        LEVEL_InstallShellServices(savedShell);
        std::remove(levelPath.c_str());
        rmdir(folder);
    }

    /// The same calls the acquisition makes, made directly.
    bool Direct()
    {
        vitrel::core::line3d<float> ray = scene->getSceneCollisionManager()->getRayFromScreenCoordinates(
            vitrel::core::position2d<int>(512, 300), camera);
        TTarget target;
        TTarget mate;
        // A capsule of radius 0 is the bare line segment of the ray. The hit point stored in
        // target is the end point of both tests that follow.
        const bool hit =
            level->GetTargetHitByRay(target, mate, Capsule(ray.start, ray.end, 0.0f), player, true, 0);
        vector3df wall;
        vitrel::core::triangle3d<float> triangle;
        ECollisionTypes type = ECT_NotSet;
        // Only the yes or no matters here; the wall point, triangle and type are required outputs
        // that go unused.
        const bool blocked =
            level->CollisionCheck(ray.start, zone, target.hitPoint, wall, triangle, type, false);
        const bool clear = level->VisibilityCheck(ray.start, zone, target.hitPoint, zone, true, true);
        // The three answers are combined only now, so a miss or a wall does not shorten the work
        // and each run makes all the calls.
        return hit && !blocked && clear;
    }

    SLevelShellServices savedShell;
    testsupport::TempPattern folder{"aim-bench-"};
    std::string levelPath;
    boost::intrusive_ptr<vitrel::io::IFileSystem> fileSystem;
    std::unique_ptr<CLevel> level;
    CZone* zone = nullptr;
    CGameObject* player = nullptr;
    PlayerComponent* component = nullptr;
    CWeaponManager arsenal;
    boost::intrusive_ptr<vitrel::video::CNullDriver> driver;
    CVeshSceneManager* scene = nullptr;
    CVeshSceneManager* savedScene = nullptr;
    vitrel::scene::CCameraSceneNode* camera = nullptr;
    bool ready = false;
};

void BM_TargetAcquisitionOfOneFrame(benchmark::State& state)
{
    Range range;
    // Direct() doubles as a check of the setup: unless the middle of the screen gives a clear hit,
    // the timings would describe a different case.
    if (!range.ready || !range.Direct())
    {
        state.SkipWithError("the range did not load, or the camera ray misses the middle dummy");
        return;
    }
    // One acquisition before timing confirms that a target is found. Nothing in the loop moves the
    // camera or the dummies, so the iterations repeat the same view.
    range.arsenal.UpdateTargeting();
    if (!range.arsenal.HasCurrentTarget())
    {
        state.SkipWithError("the acquisition found no target");
        return;
    }
    for (auto _ : state)
        range.arsenal.UpdateTargeting();
    // The ratio sets the full acquisition against the bare calls in the same range, which shows
    // what its own bookkeeping adds.
    bench::setBaselineRatio(
        state, "vs_direct_hit_wall_visibility_calls", [&] { range.arsenal.UpdateTargeting(); },
        [&] { benchmark::DoNotOptimize(range.Direct()); });
}
BENCHMARK(BM_TargetAcquisitionOfOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
