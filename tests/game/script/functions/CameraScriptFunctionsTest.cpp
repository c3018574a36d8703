// The camera and effect script functions on the script test level: animated cameras with their
// zone choice, look-at turns, field of view, shakes, fades and post effects.

#include "ScriptLevelFixture.h"

#include "engine/collada/CCameraSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CEffectsManager.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleSystemSceneNode.h"
#include "game/level/CPool.h"
#include "game/objects/CContainerPool.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/fpsfx/FpsFxWriter.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CCinematicComponent.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CCustomColladaFactory.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/script/CLuaScriptManager.h"
#include "tools/gol/CinematicRecordWriter.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/vdae/VdaeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scripttest
{
namespace
{

using vitrel::collada::CCameraSceneNode;

/// The camera rig: a scene with two cameras, "shot02-camera" first at the rig's origin and
/// "shot01-camera" 1000 units along x; clips "shot" (1200 ms) and "pan" (800 ms); a cinematic
/// component; it starts disabled at (200, 0, 0) in zone 1.
constexpr int kRig = 330;
constexpr int kShotMs = 1200;
constexpr int kPanMs = 800;
constexpr float kShot01OffsetX = 1000.0f;

/// Zones for the camera's zone choice: 11 and 12 hold one box each, x over [0, 1000] and
/// [500, 1500] (y and z over [−1000, 1000]); meta zone 10 links 11 then 12.
constexpr int kLinkedZone = 10;
constexpr int kShotZoneA = 11;
constexpr int kShotZoneB = 12;

/// The effect "spark": one system that emits for 100 ms and does not restart. Its pool (template
/// 5010) holds one object; object 340 of zone 1 shows it through an effect component of its own.
constexpr int kSparkTemplate = 5010;
constexpr int kEffectObject = 340;

struct CameraSpec
{
    std::string id;
    float x;
};

/// A scene with `cameras`, each under a node of its own placed at (x, 0, 0); near 1, far 500.
std::vector<std::uint8_t> CamerasScene(const std::vector<CameraSpec>& cameras)
{
    testsupport::VdaeWriter w;
    std::vector<testsupport::VdaeNode> nodes;
    for (const CameraSpec& camera : cameras)
    {
        testsupport::VdaeNode node;
        node.id = camera.id + "-node";
        node.name = camera.id + "-node";
        node.position[0] = camera.x;
        node.instances.push_back({1, "#" + camera.id, "", 0, {}});
        nodes.push_back(node);
    }
    testsupport::writeScene(w, nodes);
    const auto count = static_cast<std::uint32_t>(cameras.size());
    const testsupport::VdaePlace records = w.array(w.root() + 60, count, 28);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        w.refStr(records + 28 * i, cameras[i].id);
        w.putFloats(records + 28 * i + 8, {60.0f, 1.5f, 1.0f, 500.0f});
    }
    return w.build();
}

/// A scene node with a fixed box, standing for a zone's content.
class BoxNode : public vitrel::scene::ISceneNode
{
public:
    explicit BoxNode(const vitrel::core::aabbox3d<float>& box) : m_box(box) {}
    void render(void*) override {}
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }

private:
    vitrel::core::aabbox3d<float> m_box;
};

/// A host function that puts the calling thread into a cinematic.
int EnterCinematic(lua_State*)
{
    CLuaScriptManager::Singleton->StartCinematic();
    return 0;
}

fpsfx::Bytes SparkEffect()
{
    CFpsParticleBoxEmitter emitter(vitrel::core::aabbox3d<float>(-1, -1, -1, 1, 1, 1), vector3df(0, 0, 0), 0,
                                   0, 0, 1.0f, 1.0f, 0, vitrel::video::SColor(255, 255, 255, 255),
                                   vitrel::video::SColor(255, 255, 255, 255), 100, 100, 0, 0, 0, 0, 0);
    fpsfx::SParticleSystemRecord record;
    record.name = "spark-system";
    record.sysMinLifeTime = 100;
    record.sysMaxLifeTime = 100;
    record.emitterRecord = fpsfx::EmitterRecord(emitter);
    return fpsfx::WriteEffectsLibrary(
        {{"spark", fpsfx::WriteEffectData("spark", {fpsfx::WriteParticleSystem(record)})}});
}

/// Hides the effect's systems and lets them end.
void HideAndEnd(CEffectComponent* effect)
{
    effect->SetVisible(false);
    for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
    {
        auto* node = static_cast<CFpsParticleSystemSceneNode*>(system);
        node->doParticleSystem(1000);
        node->doParticleSystem(1200);
    }
}

/// Whether every system of the effect is shown.
bool Shown(CEffectComponent* effect)
{
    for (IFpsParticleSystemSceneNode* system : effect->GetSystems())
        if (!system->isVisible())
            return false;
    return !effect->GetSystems().empty();
}

class CameraScriptTest : public ScriptLevelFixture
{
protected:
    void SetUp() override
    {
        ScriptLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_savedManager = g_sceneManager;
        m_sceneManager = new CVeshSceneManager(m_device->getVideoDriver(), m_device->getFileSystem(), nullptr,
                                               nullptr, nullptr);
        g_sceneManager = m_sceneManager;
        CCameraShaker::GetInstance()->Reset();

        // The player's camera looks through a camera of its own scene, near 7 and far 900.
        writeBytes("game.vdae", CamerasScene({{"game-camera", 0.0f}}));
        m_gameScene = ConstructColladaScene("game.vdae");
        ASSERT_NE(m_gameScene, nullptr);
        m_gameCameraNode = dynamic_cast<CCameraSceneNode*>(m_gameScene->getSceneNodeFromUID("game-camera"));
        ASSERT_NE(m_gameCameraNode, nullptr);
        m_gameCamera = std::make_unique<CGameCamera>();
        m_cameraObjectNode = new vitrel::scene::CEmptySceneNode(-1);
        m_gameCamera->SetSceneNode(m_cameraObjectNode);
        m_gameCamera->SetVitrelCamera(m_gameCameraNode);
        m_gameCameraNode->setNearValue(7.0f);
        m_gameCameraNode->setFarValue(900.0f);
        Component()->camera = m_gameCamera.get();
        Level()->SetGameCamera(m_gameCamera.get());

        MakeRig();
        MakeShotZones();
        MakeEffects();
    }

    void TearDown() override
    {
        if (m_sceneManager != nullptr)
        {
            CGameCamera::s_animObject = nullptr;
            CGameCamera::FOV = CGameCamera::DEFAULT_FOV;
            CCameraShaker::GetInstance()->Reset();
            if (Component() != nullptr)
                Component()->camera = nullptr;
            Level()->SetGameCamera(nullptr);
            m_sceneManager->setActiveCamera(nullptr);
            m_gameCamera->SetSceneNode(nullptr);
            m_gameCamera.reset();
            m_cameraObjectNode->drop();
            m_gameScene->drop();
        }
        ScriptLevelFixture::TearDown();
        m_effects.reset();
        m_library.reset();
        m_libraryFiles.reset();
        if (m_sceneManager != nullptr)
        {
            m_sceneManager->drop();
            g_sceneManager = m_savedManager;
        }
    }

    /// A visible object of level id `id` at `position`, not yet in a zone (the caller hands it on).
    static CGameObject* NewObject(int id, const vector3df& position)
    {
        auto* object = new CGameObject(static_cast<short>(id));
        auto* base = new CComponentBase();
        base->m_id = id;
        base->m_position = position;
        base->m_scale = vector3df(1.0f, 1.0f, 1.0f);
        base->m_visible = true;
        object->InitComponentBase(base, true);
        return object;
    }

    void MakeRig()
    {
        writeBytes("rig.vdae", CamerasScene({{"shot02-camera", 0.0f}, {"shot01-camera", kShot01OffsetX}}));
        CGameObject* rig = NewObject(kRig, vector3df(200.0f, 0.0f, 0.0f));
        vitrel::collada::CRootSceneNode* scene = ConstructColladaScene("rig.vdae");
        ASSERT_NE(scene, nullptr);
        rig->SetSceneNode(scene); // the object holds the constructed reference
        testsupport::CinematicRecord record;
        const std::vector<std::uint8_t> bytes = record.Write().Data();
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        auto* cinematic = new CCinematicComponent(rig);
        cinematic->Load(&stream);
        rig->AddComponent(cinematic);
        m_rigAnimation = new CAnimationComponent(rig);
        rig->AddComponent(m_rigAnimation);
        rig->SetHomeZone(Zone());
        rig->Init(Zone()); // the zone owns it from here on
        Zone()->UpdateAddRemoveLists();
        m_rigAnimation->AddClip("shot", kShotMs);
        m_rigAnimation->AddClip("pan", kPanMs);
        m_rigAnimation->AddClip("idle", 500);
        rig->Enable(false);
        m_rig = rig;
    }

    void MakeShotZones()
    {
        CZonesManager* zones = Level()->GetZonesManager();
        for (int id : {kShotZoneA, kShotZoneB, kLinkedZone})
        {
            CZone* zone = zones->FindZone(id);
            ASSERT_NE(zone, nullptr) << id;
            zone->UpdateAddRemoveLists();
        }
        const float x0[2] = {0.0f, 500.0f};
        const int ids[2] = {kShotZoneA, kShotZoneB};
        for (int i = 0; i < 2; ++i)
        {
            CZone* zone = zones->FindZone(ids[i]);
            CGameObject* holder = NewObject(900 + i, vector3df(0.0f, 0.0f, 0.0f));
            holder->SetSceneNode(new BoxNode(vitrel::core::aabbox3d<float>(
                vector3df(x0[i], -1000.0f, -1000.0f), vector3df(x0[i] + 1000.0f, 1000.0f, 1000.0f))));
            holder->SetHomeZone(zone);
            holder->SetZone(zone);
            zone->Init2(); // the zone's box is its content's
        }
    }

    void MakeEffects()
    {
        CFpsParticleSystemSceneNode::m_bInterrupt = false;
        writeBytes("effects.bin", SparkEffect());
        m_effects = std::make_unique<CEffectsManager>(m_device->getFileSystem().get());
        ASSERT_EQ(m_effects->Deserialize("effects.bin"), 0);
        CContainerPool entry;
        entry.m_templateId = kSparkTemplate;
        entry.m_initialCount = 1;
        entry.m_limit = 1;
        // The pool makes its objects from the level's object library.
        m_libraryFiles = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_libraryFiles->addFolderFileArchive(m_root.c_str()));
        m_library = std::make_unique<CGameObjectManager>(m_libraryFiles.get());
        Level()->SetPoolObjectManager(m_library.get());
        Level()->Load(std::vector<CContainerPool>{entry});
        m_pool = Level()->FindPool(kSparkTemplate);
        ASSERT_NE(m_pool, nullptr);
        m_pool->Init();
        ASSERT_EQ(m_pool->GetFreeList().size(), 1u);
        m_pooled = m_pool->GetFreeList().front();
        m_pooledEffect = dynamic_cast<CEffectComponent*>(m_pooled->GetComponent(CEffectComponent::Id));
        ASSERT_NE(m_pooledEffect, nullptr);
        ASSERT_EQ(m_pooledEffect->GetSystems().size(), 1u);

        CGameObject* object = NewObject(kEffectObject, vector3df(0.0f, 300.0f, 0.0f));
        const testsupport::GolBytes record = testsupport::GolEffectRecord("spark");
        CMemoryStream stream(record.Data().data(), static_cast<unsigned>(record.Size()), false);
        m_objectEffect = new CEffectComponent(object);
        m_objectEffect->Load(&stream);
        object->AddComponent(m_objectEffect);
        object->SetHomeZone(Zone());
        object->Init(Zone());
        Zone()->UpdateAddRemoveLists();
        ASSERT_EQ(m_objectEffect->GetSystems().size(), 1u);
    }

    void AddTemplates(testsupport::GolLibraryWriter& library) const override
    {
        ScriptLevelFixture::AddTemplates(library);
        library.Add(testsupport::GolTemplate{
            kSparkTemplate,
            "spark",
            {},
            {testsupport::GolComponent{71, true, testsupport::GolEffectRecord("spark")}}});
    }

    void AddZones(lvc::LvcWriter& level) const override
    {
        ScriptLevelFixture::AddZones(level);
        level.Zone(lvc::HeadWithId(kShotZoneA));
        level.Zone(lvc::HeadWithId(kShotZoneB));
        level.MetaZone(lvc::HeadWithId(kLinkedZone), {kShotZoneA, kShotZoneB});
    }

    /// The scene manager's active camera's UID, or "" for none or another kind of camera.
    std::string ActiveCameraUid() const
    {
        auto* camera = dynamic_cast<CCameraSceneNode*>(m_sceneManager->getActiveCamera());
        return camera != nullptr ? camera->getUID() : "";
    }
    CCameraSceneNode* RigCamera(const char* uid) const
    {
        return dynamic_cast<CCameraSceneNode*>(m_rig->GetSceneNode()->getSceneNodeFromUID(uid));
    }
    std::string RigClip() const
    {
        if (!m_rigAnimation->HasCurrentAnimation())
            return "";
        return m_rigAnimation->GetClips()[m_rigAnimation->GetCurrentAnimation().id].name;
    }
    /// Runs `script` and counts the frames until it ends (at most `limit`); −1 when it is still busy.
    int FramesUntilEnd(const std::string& script, int limit = 100)
    {
        EXPECT_EQ(RunScript(script), 1) << script;
        for (int frames = 0; frames <= limit; ++frames)
        {
            if (!ScriptBusy())
                return frames;
            Frame();
        }
        return -1;
    }
    CZone* FindZone(int id) const { return Level()->GetZonesManager()->FindZone(id); }

    /// Back to the start between cases: the game camera active, both rig cameras with their own
    /// planes and a fixed up vector, the rig disabled playing "idle" with `loop`, and the menu's
    /// spun object set.
    void ResetRig(bool loop)
    {
        m_sceneManager->switchToNormalCamera();
        for (const char* uid : {"shot01-camera", "shot02-camera"})
        {
            CCameraSceneNode* camera = RigCamera(uid);
            ASSERT_NE(camera, nullptr) << uid;
            camera->setNearValue(1.0f);
            camera->setFarValue(500.0f);
            if (auto* custom = dynamic_cast<CCustomCameraSceneNode*>(camera))
                custom->m_fixedUpVector = true;
        }
        m_rig->Enable(false);
        m_rigAnimation->PlayAnimation(m_rigAnimation->GetAnimnationIdFromName("idle"), 0);
        m_rigAnimation->SetCurrentLoop(loop);
        CGameCamera::s_animObject = Player();
    }

    CVeshSceneManager* m_sceneManager = nullptr;
    CVeshSceneManager* m_savedManager = nullptr;
    vitrel::collada::CRootSceneNode* m_gameScene = nullptr;
    CCameraSceneNode* m_gameCameraNode = nullptr;
    vitrel::scene::ISceneNode* m_cameraObjectNode = nullptr;
    std::unique_ptr<CGameCamera> m_gameCamera;
    CGameObject* m_rig = nullptr;
    CAnimationComponent* m_rigAnimation = nullptr;
    std::unique_ptr<CEffectsManager> m_effects;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_libraryFiles;
    std::unique_ptr<CGameObjectManager> m_library;
    CPool* m_pool = nullptr;
    CGameObject* m_pooled = nullptr;
    CEffectComponent* m_pooledEffect = nullptr;
    CEffectComponent* m_objectEffect = nullptr;
};

// ---- PlayCameraAnim ----

TEST_F(CameraScriptTest, PlayCameraAnimPlaysTheClipThroughTheChosenCameraAndWaitsUnlessItLoops)
{
    struct Case
    {
        const char* script;
        /// Frames of 33 ms until the script ends: 0 returns at once, 37 waits 1200 ms (36 frames
        /// are 1188 ms), 25 waits 800 ms.
        int frames;
        const char* clip;
        bool loop;
        const char* camera;
        /// The chosen camera's near value: the player camera's 7 with the camera settings, else
        /// its own 1.
        float nearValue;
    };
    const Case cases[] = {
        {"PlayCameraAnim(330, 'shot')", 37, "shot", false, "shot02-camera", 7.0f},
        {"PlayCameraAnim(330, 'pan', true)", 0, "pan", true, "shot02-camera", 7.0f},
        {"PlayCameraAnim(330, 'pan', true, true)", 25, "pan", true, "shot02-camera", 7.0f},
        {"PlayCameraAnim(330, 'shot', false, false)", 0, "shot", false, "shot02-camera", 7.0f},
        // An explicit nil is a loop flag that is given and false, so the wait defaults to true.
        {"PlayCameraAnim(330, 'pan', nil)", 25, "pan", false, "shot02-camera", 7.0f},
        // Numbers and numeric strings convert; 0 is a true flag.
        {"PlayCameraAnim('330', 'shot', 0)", 0, "shot", true, "shot02-camera", 7.0f},
        {"PlayCameraAnim(330, 'shot', false, false, false)", 0, "shot", false, "shot02-camera", 1.0f},
        {"PlayCameraAnim(330, 'shot', false, false, true, 0, 'shot01')", 0, "shot", false, "shot01-camera",
         7.0f},
        // Without a clip name the camera still cuts and the clip already playing ("idle", 500 ms:
        // 15 frames are 495 ms) gets the loop flag and is waited for.
        {"PlayCameraAnim(330)", 16, "idle", false, "shot02-camera", 7.0f},
        {"PlayCameraAnim(330, {}, true)", 0, "idle", true, "shot02-camera", 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ResetRig(!c.loop);
        EXPECT_EQ(FramesUntilEnd(c.script), c.frames);
        EXPECT_EQ(RigClip(), c.clip);
        EXPECT_EQ(m_rigAnimation->GetCurrentAnimation().loop, c.loop);
        EXPECT_EQ(ActiveCameraUid(), c.camera);
        EXPECT_TRUE(m_sceneManager->isCinematicCameraActive());
        CCameraSceneNode* camera = RigCamera(c.camera);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->getNearValue(), c.nearValue);
        EXPECT_EQ(camera->getFarValue(), c.nearValue == 7.0f ? 900.0f : 500.0f);
        auto* custom = dynamic_cast<CCustomCameraSceneNode*>(camera);
        ASSERT_NE(custom, nullptr);
        EXPECT_FALSE(custom->m_fixedUpVector) << "the animation rolls the camera";
        // Its cinematic component enables the object; a normal level forgets the menu's object.
        EXPECT_TRUE(m_rig->IsEnabled());
        EXPECT_EQ(CGameCamera::s_animObject, nullptr);
    }
}

TEST_F(CameraScriptTest, PlayCameraAnimShowsTheZoneTheCameraStandsIn)
{
    struct Case
    {
        const char* script;
        int object;
        /// Where the object stands (x; y and z 0) and whether it is in the linked meta zone (else
        /// in zone 1, which links none).
        float x;
        bool linked;
        /// The camera zone afterwards; it is zone 2 before.
        int zone;
    };
    const Case cases[] = {
        // Linked zones: every zone whose box holds the camera is teleported into; the last wins.
        {"PlayCameraAnim(330, 'pan', true)", kRig, 200.0f, true, kShotZoneA},
        {"PlayCameraAnim(330, 'pan', true)", kRig, 700.0f, true, kShotZoneB},
        {"PlayCameraAnim(330, 'pan', true)", kRig, 1000.0f, true, kShotZoneB},
        {"PlayCameraAnim(330, 'pan', true)", kRig, 1200.0f, true, kShotZoneB},
        {"PlayCameraAnim(330, 'pan', true)", kRig, 3000.0f, true, ScriptLevel::kZoneB},
        // The camera's place counts, not the object's: "shot01" stands 1000 units further on.
        {"PlayCameraAnim(330, 'pan', true, false, true, 0, 'shot01')", kRig, 200.0f, true, kShotZoneB},
        // A zone id of 1 or more names the zone; one that does not exist changes nothing.
        {"PlayCameraAnim(330, 'pan', true, false, true, 1)", kRig, 200.0f, true, ScriptLevel::kZoneA},
        {"PlayCameraAnim(330, 'pan', true, false, true, 9999)", kRig, 200.0f, true, ScriptLevel::kZoneB},
        // A zone without links is itself the zone to show.
        {"PlayCameraAnim(330, 'pan', true)", kRig, 200.0f, false, ScriptLevel::kZoneA},
        {"PlayCameraAnim(330, 'pan', true, false, true, -4)", kRig, 200.0f, false, ScriptLevel::kZoneA},
        // Linked zones but no camera to place: the camera zone stays.
        {"PlayCameraAnim(310, 'spin', true)", ScriptLevel::kProp, 200.0f, true, ScriptLevel::kZoneB},
    };
    CZonesManager* zones = Level()->GetZonesManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.script) + " at x " + std::to_string(c.x) + (c.linked ? " linked" : ""));
        ResetRig(false);
        CGameObject* object = Object(c.object);
        ASSERT_NE(object, nullptr);
        object->SetZone(FindZone(c.linked ? kLinkedZone : ScriptLevel::kZoneA));
        object->SetPosition(vector3df(c.x, 0.0f, 0.0f));
        zones->SetCurrentZone(FindZone(ScriptLevel::kZoneB));
        EXPECT_EQ(FramesUntilEnd(c.script), 0);
        ASSERT_NE(zones->GetCurrentZone(), nullptr);
        EXPECT_EQ(zones->GetCurrentZone()->GetZoneId(), c.zone);
        EXPECT_TRUE(zones->IsTeleported() || c.zone == ScriptLevel::kZoneB);
    }
}

TEST_F(CameraScriptTest, PlayCameraAnimDoesNothingForAMissingObjectOrInASkippedCinematic)
{
    // (A missing id reads as 0, the player, which is an object.)
    for (const char* script : {"PlayCameraAnim(9999, 'shot')", "PlayCameraAnim(9999)"})
    {
        SCOPED_TRACE(script);
        ResetRig(false);
        EXPECT_EQ(FramesUntilEnd(script), 0) << "nothing to wait for";
        EXPECT_EQ(RigClip(), "idle");
        EXPECT_EQ(ActiveCameraUid(), "game-camera");
        EXPECT_FALSE(m_rig->IsEnabled());
        EXPECT_EQ(CGameCamera::s_animObject, Player());
    }

    // In a cinematic being skipped the camera stays and nothing waits: the skipped thread runs on
    // through the call to its end within one frame.
    ResetRig(false);
    Scripts().RegisterCFunction("EnterCinematic", &EnterCinematic);
    ASSERT_EQ(
        RunScript("EnterCinematic(); coroutine.yield(2, 5000); PlayCameraAnim(330, 'shot'); reached = true"),
        1);
    Scripts().SkipCinematic();
    Frame();
    EXPECT_FALSE(ScriptBusy());
    EXPECT_TRUE(Boolean("reached"));
    EXPECT_EQ(RigClip(), "idle");
    EXPECT_EQ(ActiveCameraUid(), "game-camera");
}

// ---- The player camera ----

TEST_F(CameraScriptTest, CameraLookToWaypointTurnsThePlayerCameraAndWaitsUnlessTold)
{
    struct Case
    {
        const char* script;
        /// Frames of 33 ms until the script ends; whether the camera turns (state 1).
        int frames;
        bool turns;
    };
    const Case cases[] = {
        {"CameraLookToWaypoint(700, 500)", 16, true}, // 15 frames are 495 ms
        {"CameraLookToWaypoint(700, 500, true)", 0, true},
        {"CameraLookToWaypoint(700, 500, false)", 16, true},
        {"CameraLookToWaypoint('700', '99')", 3, true},
        {"CameraLookToWaypoint(701, 66, nil)", 2, true}, // a waypoint of the inactive zone
        {"CameraLookToWaypoint(9999, 500)", 0, false},
        {"CameraLookToWaypoint()", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        m_gameCamera->SwitchToPlayerCamera();
        ASSERT_EQ(m_gameCamera->GetCameraState(), 0);
        EXPECT_EQ(FramesUntilEnd(c.script), c.frames);
        EXPECT_EQ(m_gameCamera->GetCameraState(), c.turns ? 1 : 0);
    }
}

TEST_F(CameraScriptTest, CameraSwitchToPlayerAndResetPlayerCameraGiveTheViewBack)
{
    m_gameCamera->LookTo(vector3df(300.0f, -300.0f, 0.0f), 1000);
    ASSERT_EQ(m_gameCamera->GetCameraState(), 1);
    EXPECT_EQ(FramesUntilEnd("CameraSwitchToPlayer()"), 0);
    EXPECT_EQ(m_gameCamera->GetCameraState(), 0);

    // From a cinematic camera back to the game camera, the player's aim straight ahead.
    m_sceneManager->switchToCinematicCamera(RigCamera("shot01-camera"));
    Component()->SetAimYawOffset(40.0f);
    Component()->SetAimPitch(0.3f);
    EXPECT_EQ(FramesUntilEnd("ResetPlayerCamera()"), 0);
    EXPECT_EQ(ActiveCameraUid(), "game-camera");
    EXPECT_FALSE(m_sceneManager->isCinematicCameraActive());
    EXPECT_EQ(Component()->GetAimYawOffset(), 0.0f);
    EXPECT_EQ(Component()->GetAimPitch(), 0.0f);
}

TEST_F(CameraScriptTest, TheFieldOfViewChangesAndComesBackTo75)
{
    struct Case
    {
        const char* script;
        float fov;
    };
    const Case cases[] = {
        {"ChangeDefaultFov(60)", 60.0f},
        {"ChangeDefaultFov('50.5')", 50.5f},
        {"RestoreDefaultFov()", 75.0f},
        {"ChangeDefaultFov(90); RestoreDefaultFov()", 75.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        CGameCamera::FOV = 10.0f;
        EXPECT_EQ(FramesUntilEnd(c.script), 0);
        EXPECT_EQ(CGameCamera::FOV, c.fov);
    }
}

// ---- Shakes, fades and post effects ----

TEST_F(CameraScriptTest, ShakesHandTheirVectorsToTheShaker)
{
    using V = vector3df;
    struct Case
    {
        const char* script;
        int ms;
        V rotationSpeed, rotationAmplitude, translationSpeed, translationAmplitude;
    };
    const V zero(0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"StartCameraShake(500, 0.5, 2)", 500, V(0.5f, 0.5f, 0.5f), V(2.0f, 2.0f, 2.0f), zero, zero},
        {"StartCameraShake('120', '0.25', -1)", 120, V(0.25f, 0.25f, 0.25f), V(-1.0f, -1.0f, -1.0f), zero,
         zero},
        {"StartIntenseCameraShake(300)", 300, V(0.0215f, 0.0215f, 0.0215f), V(0.4f, 0.4f, 0.4f), zero, zero},
        {"StartHandheldCameraShake(250.9)", 250, V(0.0015f, 0.0015f, 0.0015f), V(0.7f, 0.7f, 0.7f), zero,
         zero},
        {"StartCustomCameraShake(400, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", 400, V(1.0f, 2.0f, 3.0f),
         V(4.0f, 5.0f, 6.0f), V(7.0f, 8.0f, 9.0f), V(10.0f, 11.0f, 12.0f)},
        // Missing numbers read 0.
        {"StartCustomCameraShake(400, 1, 2)", 400, V(1.0f, 2.0f, 0.0f), zero, zero, zero},
    };
    CCameraShaker* shaker = CCameraShaker::GetInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        shaker->Reset();
        EXPECT_EQ(FramesUntilEnd(c.script), 0);
        EXPECT_TRUE(shaker->IsShaking());
        EXPECT_EQ(shaker->GetShakeTimeLeft(), c.ms);
        EXPECT_EQ(shaker->GetRotationSpeed(), c.rotationSpeed);
        EXPECT_EQ(shaker->GetRotationAmplitude(), c.rotationAmplitude);
        EXPECT_EQ(shaker->GetTranslationSpeed(), c.translationSpeed);
        EXPECT_EQ(shaker->GetTranslationAmplitude(), c.translationAmplitude);
    }

    // A duration below 1 stops the shake that runs.
    for (const char* stop : {"StartCameraShake(0, 1, 1)", "StartIntenseCameraShake(-5)",
                             "StartHandheldCameraShake()", "StartCustomCameraShake()"})
    {
        SCOPED_TRACE(stop);
        EXPECT_EQ(FramesUntilEnd("StartCameraShake(500, 1, 1)"), 0);
        ASSERT_TRUE(shaker->IsShaking());
        EXPECT_EQ(FramesUntilEnd(stop), 0);
        EXPECT_FALSE(shaker->IsShaking());
    }
}

TEST_F(CameraScriptTest, ScreenAndColourFadesStartWithTheirKindTimeAndColour)
{
    struct ScreenCase
    {
        const char* script;
        int kind;
        int ms;
    };
    for (const ScreenCase& c :
         {ScreenCase{"StartFadeIn(500)", 1, 500}, ScreenCase{"StartFadeOut(250)", 2, 250},
          ScreenCase{"StartFadeOut('40')", 2, 40}})
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(FramesUntilEnd(c.script), 0);
        EXPECT_EQ(Level()->GetFadeKind(), c.kind);
        // The script ends before the level's frame counts the fade down.
        EXPECT_EQ(Level()->GetFadeRemaining(), c.ms);
    }

    struct ColourCase
    {
        const char* script;
        float r, g, b, a;
        int ms;
    };
    const ColourCase colours[] = {
        {"StartFadeAlpha(255, 400)", 0.0f, 0.0f, 0.0f, 1.0f, 400},
        {"StartFadeAlpha(128, 400, 255, 51, 0)", 1.0f, 0.2f, 0.0f, 128.0f / 255.0f, 400},
        // Each byte is taken modulo 256: 300 → 44, −1 → 255, 256 → 0, 511 → 255.
        {"StartFadeAlpha(300, 100, -1, 256, 511)", 1.0f, 0.0f, 1.0f, 44.0f / 255.0f, 100},
        {"StartFadeAlpha('64', '10', '102')", 0.4f, 0.0f, 0.0f, 64.0f / 255.0f, 10},
        // An explicit nil reads 0.
        {"StartFadeAlpha(0, 50, nil, 255)", 0.0f, 1.0f, 0.0f, 0.0f, 50},
    };
    for (const ColourCase& c : colours)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(FramesUntilEnd(c.script), 0);
        const vitrel::video::SColorf colour = Level()->GetFadeColour();
        EXPECT_FLOAT_EQ(colour.r, c.r);
        EXPECT_FLOAT_EQ(colour.g, c.g);
        EXPECT_FLOAT_EQ(colour.b, c.b);
        EXPECT_FLOAT_EQ(colour.a, c.a);
        EXPECT_EQ(Level()->GetFadeTime(), c.ms);
    }
}

TEST_F(CameraScriptTest, PostEffectsStartStopAndReportTheRunningOne)
{
    EXPECT_EQ(FramesUntilEnd(
                  "before = GetCurrentPostEffect(); StartPostEffect(3); running = GetCurrentPostEffect()"),
              0);
    EXPECT_EQ(Number("before"), -1.0);
    EXPECT_EQ(Number("running"), 3.0);
    EXPECT_EQ(Level()->GetCurrentPostEffect(), 3);
    EXPECT_EQ(FramesUntilEnd("StopPostEffect(); after = GetCurrentPostEffect()"), 0);
    EXPECT_EQ(Number("after"), -1.0);
    EXPECT_EQ(
        FramesUntilEnd("StartPostEffect('6'); SetDesaturationValue(0.5); running = GetCurrentPostEffect()"),
        0);
    EXPECT_EQ(Number("running"), 6.0);
}

// ---- Particle effects ----

TEST_F(CameraScriptTest, StartEffectShowsAndRestartsTheObjectsEffect)
{
    for (const char* script : {"StartEffect(340)", "StartEffect('340')"})
    {
        SCOPED_TRACE(script);
        HideAndEnd(m_objectEffect);
        ASSERT_FALSE(m_objectEffect->IsAlive());
        EXPECT_EQ(FramesUntilEnd(script), 0);
        EXPECT_TRUE(Shown(m_objectEffect));
        EXPECT_TRUE(m_objectEffect->IsAlive());
    }
    // Without the object or its effect component nothing happens.
    HideAndEnd(m_objectEffect);
    for (const char* script : {"StartEffect(9999)", "StartEffect(310)", "StartEffect()", "StartEffect({})"})
    {
        SCOPED_TRACE(script);
        EXPECT_EQ(FramesUntilEnd(script), 0);
        EXPECT_FALSE(m_objectEffect->IsAlive());
    }
}

TEST_F(CameraScriptTest, PlayEffectOnObjectPlacesAPooledEffectAtTheObjectTurnedLikeIt)
{
    CGameObject* prop = Object(ScriptLevel::kProp);
    ASSERT_NE(prop, nullptr);
    prop->SetRotation(vector3df(0.0f, 0.0f, 90.0f));
    vitrel::core::quaternion propRotation;
    prop->GetQuaternionRotation(propRotation);

    // The effect name has no pool, the object does not exist or an argument is missing: the pooled
    // object stays free.
    HideAndEnd(m_pooledEffect);
    for (const char* script :
         {"PlayEffectOnObject('smoke', 310, 0, 0, 0)", "PlayEffectOnObject('spark', 9999)",
          "PlayEffectOnObject(nil, 310)", "PlayEffectOnObject()"})
    {
        SCOPED_TRACE(script);
        EXPECT_EQ(FramesUntilEnd(script), 0);
        EXPECT_EQ(m_pool->GetFreeList().size(), 1u);
        EXPECT_FALSE(m_pooledEffect->IsAlive());
    }

    // The prop stands at (0, −300, 0): the effect goes 10, 20 and 30 units off it.
    EXPECT_EQ(FramesUntilEnd("PlayEffectOnObject('spark', 310, 10, '20', 30.5)"), 0);
    ASSERT_EQ(m_pool->GetUsedList().size(), 1u);
    EXPECT_EQ(m_pool->GetUsedList().front(), m_pooled);
    EXPECT_EQ(m_pooled->GetPosition(), vector3df(10.0f, -280.0f, 30.5f));
    vitrel::core::quaternion effectRotation;
    m_pooled->GetQuaternionRotation(effectRotation);
    EXPECT_NEAR(effectRotation.X, propRotation.X, 1e-5f);
    EXPECT_NEAR(effectRotation.Y, propRotation.Y, 1e-5f);
    EXPECT_NEAR(effectRotation.Z, propRotation.Z, 1e-5f);
    EXPECT_NEAR(effectRotation.W, propRotation.W, 1e-5f);
    EXPECT_TRUE(Shown(m_pooledEffect));
    EXPECT_TRUE(m_pooledEffect->IsAlive());
}

TEST_F(CameraScriptTest, PlayEffectOnObjectNodeHangsAPooledEffectOnTheNamedNode)
{
    HideAndEnd(m_pooledEffect);
    for (const char* script : {"PlayEffectOnObjectNode('spark', 330, 'no-such-node')",
                               "PlayEffectOnObjectNode('smoke', 330, 'shot01-camera-node')",
                               "PlayEffectOnObjectNode('spark', 9999, 'shot01-camera-node')",
                               "PlayEffectOnObjectNode('spark', 330)"})
    {
        SCOPED_TRACE(script);
        EXPECT_EQ(FramesUntilEnd(script), 0);
        EXPECT_EQ(m_pool->GetFreeList().size(), 1u);
        EXPECT_FALSE(m_pooledEffect->IsAlive());
    }

    vitrel::scene::ISceneNode* node = m_pooled->GetSceneNode();
    ASSERT_NE(node, nullptr);
    node->setPosition(vector3df(5.0f, 6.0f, 7.0f));
    node->setRotation(vitrel::core::quaternion(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    // Names are compared without regard to case.
    EXPECT_EQ(FramesUntilEnd("PlayEffectOnObjectNode('spark', 330, 'SHOT01-Camera-Node')"), 0);
    EXPECT_EQ(m_pool->GetUsedList().size(), 1u);
    vitrel::scene::ISceneNode* parent = m_rig->GetSceneNode()->getSceneNodeFromName("shot01-camera-node");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(node->getParent(), parent);
    EXPECT_EQ(node->getPosition(), vector3df(0.0f, 0.0f, 0.0f));
    const vitrel::core::quaternion rotation = node->getRotation();
    EXPECT_EQ(rotation.X, 0.0f);
    EXPECT_EQ(rotation.Y, 0.0f);
    EXPECT_EQ(rotation.Z, 0.0f);
    EXPECT_EQ(rotation.W, 1.0f);
    EXPECT_TRUE(Shown(m_pooledEffect));
    EXPECT_TRUE(m_pooledEffect->IsAlive());
}

TEST_F(CameraScriptTest, APooledEffectOnceHungOnANodeIsPlacedInTheWorldWhenPlayedOnAnObject)
{
    // The rig stands at (200, 0, 0): its "shot01" node 1000 units further along x.
    EXPECT_EQ(FramesUntilEnd("PlayEffectOnObjectNode('spark', 330, 'shot01-camera-node')"), 0);
    vitrel::scene::ISceneNode* node = m_pooled->GetSceneNode();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getParent(), m_sceneManager->getGlobalRoot());
    m_pool->FreeElement(m_pooled);

    EXPECT_EQ(FramesUntilEnd("PlayEffectOnObject('spark', 310, 0, 0, 50)"), 0);
    EXPECT_EQ(node->getParent(), m_sceneManager->getGlobalRoot());
    node->updateAbsolutePosition();
    EXPECT_EQ(node->getAbsolutePosition(), vector3df(0.0f, -300.0f, 50.0f));
}

} // namespace
} // namespace scripttest
