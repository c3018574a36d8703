// The player's body animation of 32 actors per frame (the tree of state layers flattened into five
// running clips, with the additive shoot and hurt layers and the masked torso layer) beside the same
// eight clips sampled by plain engine set animators onto the same skeletons.
#include "../BaselineRatio.h"

#include "engine/collada/CAnimationStreamingManager.h"
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSceneNodeAnimatorSet.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/ITimelineController.h"
#include "engine/video/CNullDriver.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CGameObject.h"
#include "tools/TempFolder.h"
#include "tools/vdae/VdaeAnimations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace vitrel;

const int Actors = 32;
// Length of each clip's slot on the common time line: clip c starts at c * ClipMs, so the eight
// clips fill 0 to 8000 ms.
const int ClipMs = 1000;
const int KeyStepMs = 33;

/// The eight clips the actors play: five run directions (flattened), shoot, hurt and reload.
const char* const Clips[] = {"mc_pistol_run",
                             "mc_pistol_run_left",
                             "mc_pistol_run_right",
                             "mc_pistol_run_left_backwards",
                             "mc_pistol_run_right_backwards",
                             "mc_pistol_aim_shoot",
                             "mc_pistol_hurt",
                             "mc_pistol_aim_reload"};
// Must match the number of names in Clips: the library is cut into this many clips and each plain
// skeleton gets this many sets.
const int ClipCount = 8;

// Listed from the root outwards. skeleton() nests them in this order and library() gives each name
// a position and a rotation track, so 21 bones make 42 tracks.
const char* const Bones[] = {
    "Bip01-node",           "Bip01_Pelvis-node",  "Bip01_Spine-node",      "Bip01_Spine1-node",
    "Bip01_Neck-node",      "Bip01_Head-node",    "Bip01_L_Clavicle-node", "Bip01_L_UpperArm-node",
    "Bip01_L_Forearm-node", "Bip01_L_Hand-node",  "Bip01_R_Clavicle-node", "Bip01_R_UpperArm-node",
    "Bip01_R_Forearm-node", "Bip01_R_Hand-node",  "Bip01_L_Thigh-node",    "Bip01_L_Calf-node",
    "Bip01_L_Foot-node",    "Bip01_R_Thigh-node", "Bip01_R_Calf-node",     "Bip01_R_Foot-node",
    "Bip01_Prop1-node"};
const int BoneCount = static_cast<int>(sizeof Bones / sizeof Bones[0]);

std::vector<testsupport::VdaeNode> skeleton()
{
    // A chain is enough: every bone has its own position and rotation tracks.
    std::vector<testsupport::VdaeNode> nodes;
    // Runs from the last bone to the first and wraps the chain built so far as the only child of
    // the next node. Bones[0] therefore ends up as the single root and the last name as the
    // innermost leaf.
    for (int b = BoneCount - 1; b >= 0; --b)
    {
        testsupport::VdaeNode n;
        n.id = Bones[b];
        if (!nodes.empty())
            n.children = nodes;
        nodes = {n};
    }
    return nodes;
}

testsupport::VdaeAnimationLibrary library()
{
    testsupport::VdaeAnimationLibrary lib;
    const int total = ClipCount * ClipMs;
    lib.defaultClip = {"", 0, total};
    lib.sharedKeys = true;
    std::vector<std::int32_t> times;
    // Keys fall at 0, 33, 66 and so on. 8000 is no multiple of 33, so the last of the 243 keys is
    // at 7986 ms, a little before the end of the last clip.
    for (int t = 0; t <= total; t += KeyStepMs)
        times.push_back(t);
    for (int b = 0; b < BoneCount; ++b)
    {
        std::vector<float> positions;
        std::vector<float> rotations;
        for (std::int32_t t : times)
        {
            // Seconds from here on. The bone index b is added to the phase below, so that the
            // bones do not all carry the same curve.
            const float s = static_cast<float>(t) * 0.001f;
            positions.insert(positions.end(), {std::sin(s + b) * 5.0f, s * 10.0f, std::cos(s * 2.0f) + b});
            // Half the turning angle: the four values are a unit quaternion about the X axis, with
            // the scalar part last. At s = 0 and b = 0 the half angle is 0 and the key is (0, 0,
            // 0, 1), no rotation.
            const float half = 0.5f * std::sin(s * 3.0f + b);
            rotations.insert(rotations.end(), {std::sin(half), 0.0f, 0.0f, std::cos(half)});
        }
        testsupport::VdaeAnimation p;
        p.id = std::string(Bones[b]) + "-position";
        p.target = Bones[b];
        p.type = 1;
        p.components = 3;
        p.msKeys(times).values(positions);
        lib.animations.push_back(p);
        testsupport::VdaeAnimation r;
        r.id = std::string(Bones[b]) + "-rotation";
        r.target = Bones[b];
        r.type = 5;
        r.components = 4;
        r.msKeys(times).values(rotations);
        lib.animations.push_back(r);
    }
    for (int c = 0; c < ClipCount; ++c)
        lib.clips.push_back({Clips[c], c * ClipMs, c * ClipMs + ClipMs - 1});
    return lib;
}

// The whole set-up of the benchmark: a device on the null driver, one animation file in a
// temporary folder, and for each actor two skeletons, one moved by the player component and one by
// plain sets. The constructor returns early when a step fails and leaves m_ready false; the
// destructor copes with such a half-built crowd, so the caller only has to test m_ready.
struct Crowd
{
    Crowd()
    {
        testsupport::TempPattern folder{"animation-tree-bench-"};
        if (!mkdtemp(folder))
            return;
        // mkdtemp has written the real name into the pattern. m_folder is set only after it
        // succeeded, so the destructor removes nothing when no folder was made.
        m_folder = folder;
        video::installDeviceHooks();
        m_device = createDevice(video::EDT_NULL, {64, 64});
        // The working folder is also a file archive: the loaders look in the archives first, and a
        // file found only by the plain open behind them is reported as missing on every load.
        if (!m_device || !m_device->getFileSystem()->changeWorkingDirectoryTo(folder) ||
            !m_device->getFileSystem()->addFolderFileArchive("."))
            return;
        m_manager = new collada::CResFileManager(m_device);
        // Made only when no manager is installed yet; m_streaming stays empty otherwise, and the
        // destructor then leaves the existing one alone.
        if (!collada::CAnimationStreamingManager::Instance)
            m_streaming.reset(new collada::CAnimationStreamingManager());
        testsupport::VdaeWriter w;
        testsupport::writeScene(w, skeleton());
        const std::vector<std::uint8_t> bytes =
            testsupport::buildWithStream(w, testsupport::writeAnimations(w, library()));
        FILE* f = std::fopen((m_folder + "/body.vdae").c_str(), "wb");
        if (!f)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);

        CComponentPlayerAnimation record;
        record.m_files.emplace_back();
        record.m_files.back().m_file = "body.vdae";
        // The false makes the pointer take over the reference that new gave, without adding
        // another. This one compiled set serves all 32 × 8 = 256 plain animator sets.
        boost::intrusive_ptr<collada::CAnimationSet> shared(new collada::CAnimationSet(), false);
        shared->addAnimationLibrary(collada::CColladaDatabase("body.vdae", nullptr));
        shared->compile();
        for (int a = 0; a < Actors; ++a)
        {
            // The tree's actor.
            collada::CRootSceneNode* body =
                collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), "body.vdae", nullptr);
            if (!body)
                return;
            // Drops what constructScene attached, so that the skeleton is moved only by the
            // animators set up here.
            body->removeAnimators();
            CGameObject* actor = new CGameObject(1);
            // The object takes over the scene's reference.
            actor->SetSceneNode(body);
            auto* animation = new PlayerAnimationComponent(actor);
            actor->AddComponent(animation);
            m_actors.push_back(actor);
            animation->Load(record);
            // Passed by address from the crowd's own fields, so all actors share one set of
            // intensities. The fields outlive the actors, which the destructor's body deletes
            // before any member goes.
            animation->SetMoveIntensities(&m_left, &m_right, &m_backLeft, &m_backRight, &m_forward,
                                          &m_backward);
            animation->StateAnimStop(0);
            animation->StateAnimStart(4, 1.0f, 0);
            animation->ShootAnimStart("mc_pistol_aim_shoot", true, 1.0f, 0.5f);
            animation->HurtAnimStart("mc_pistol_hurt", true, 1.0f, 0.3f);
            animation->TorsoAnimStart("mc_pistol_aim_reload", true, 1.0f, 0);
            m_components.push_back(animation);

            // The plain sets' actor: the same eight clips straight onto its own skeleton.
            collada::CRootSceneNode* plain =
                collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), "body.vdae", nullptr);
            if (!plain)
                return;
            plain->removeAnimators();
            m_bodies.push_back(plain);
            // One set for each clip, each with a timeline of its own, all bound to the same
            // skeleton; this is the plain counterpart of the tree's five flat clips and three
            // upper layers.
            for (int c = 0; c < ClipCount; ++c)
            {
                auto* set = new collada::CSceneNodeAnimatorSet(shared);
                set->getTimelineCtrl()->setClip(Clips[c]);
                set->onBind(plain);
                m_plain.push_back(set);
            }
        }
        // The measured work must be the real one: five flat clips and the three upper layers.
        treeFrame();
        treeFrame();
        // Safe to take the front: the loop above either built all actors or left the constructor.
        // One component stands for the rest, since all were set up by the same calls.
        PlayerAnimationComponent* first = m_components.front();
        int flat = 0;
        for (CustomSceneNodeAnimatorSet* source : first->flatSources)
            flat += source != nullptr;
        // If a layer did not start, or fewer than five flat slots are filled, the benchmark ends
        // with an error instead of timing less work than it claims.
        m_ready =
            flat == 5 && first->ShootAnimRunning() && first->HurtAnimRunning() && first->TorsoAnimRunning();
    }
    // Takes things down from the users to what they use: sets before the skeletons they are bound
    // to, scenes before the managers, and the device last. The tree's skeletons are not dropped
    // here, because each actor took over that reference.
    ~Crowd()
    {
        for (collada::CSceneNodeAnimatorSet* set : m_plain)
            set->drop();
        for (CGameObject* actor : m_actors)
            delete actor;
        for (collada::CRootSceneNode* body : m_bodies)
            body->drop();
        m_streaming.reset();
        if (m_manager)
            m_manager->drop();
        if (m_device)
            m_device->drop();
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    // One frame of the measured side. Update is given the step of 16, while the plain sets below
    // are given a running clock that grows by the same 16.
    void treeFrame()
    {
        for (PlayerAnimationComponent* animation : m_components)
            animation->Update(16);
    }
    void plainFrame()
    {
        m_clock += 16;
        for (collada::CSceneNodeAnimatorSet* set : m_plain)
            set->animateNode(nullptr, m_clock);
    }

    bool m_ready = false;
    std::string m_folder;
    IDevice* m_device = nullptr;
    collada::CResFileManager* m_manager = nullptr;
    std::unique_ptr<collada::CAnimationStreamingManager> m_streaming;
    // Only the plain skeletons; the tree's belong to their actors.
    std::vector<collada::CRootSceneNode*> m_bodies;
    std::vector<CGameObject*> m_actors;
    // Borrowed pointers: each component was handed to its actor with AddComponent and is not
    // deleted here.
    std::vector<PlayerAnimationComponent*> m_components;
    std::vector<collada::CSceneNodeAnimatorSet*> m_plain;
    unsigned int m_clock = 0;
    // Five run directions with weight, the sixth at rest: five flat slots in use.
    float m_left = 0.2f, m_right = 0.1f, m_backLeft = 0.1f, m_backRight = 0.1f, m_forward = 0.5f,
          m_backward = 0.0f;
};

// Builds the crowd outside the timed loop. The ratio afterwards runs both sides again in batches
// of its own, on the same crowd: 300 µs for the tree and 200 µs for the plain sets would give 1.5.
void BM_PlayerAnimationTree32(benchmark::State& state)
{
    Crowd crowd;
    if (!crowd.m_ready)
    {
        state.SkipWithError("crowd not built");
        return;
    }
    for (auto _ : state)
        crowd.treeFrame();
    bench::setBaselineRatio(
        state, "vs_plain_sets", [&] { crowd.treeFrame(); }, [&] { crowd.plainFrame(); });
}
BENCHMARK(BM_PlayerAnimationTree32)->Unit(benchmark::kMicrosecond);

} // namespace
