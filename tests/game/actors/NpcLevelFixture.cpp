#include "NpcLevelFixture.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/level/CZone.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace npctest
{

namespace
{

constexpr std::uint8_t kNotSet = 0;

testsupport::GolBytes HealthRecord(float health)
{
    testsupport::GolBytes record;
    // The fields go out in the order in which CHealthComponent::Load reads them, so a change to
    // that format must be mirrored here.
    record.Float(health).Flag(false).Int(0).Count(0).Count(0).Count(0).Str("").Str("").Str("").Str("");
    return record;
}

/// A name, then seven (clip, value) pairs of which the seventh is the forward jump.
testsupport::GolBytes MotionRecord(const char* forwardJump, float speed)
{
    testsupport::GolBytes record;
    record.Str("npc motion");
    // Six filler pairs put the jump at zero-based entry 6.
    for (int i = 0; i < 6; ++i)
        record.Str("").Float(0.0f);
    record.Str(forwardJump).Float(speed);
    return record;
}

// Lays the clips end to end on one shared time line. Lengths 1000 and 500 give the ranges 0–1000
// and 1001–1501, and the default clip then spans 0–1502.
testsupport::VdaeAnimationLibrary ClipLibrary(const std::vector<NpcClip>& clips)
{
    testsupport::VdaeAnimationLibrary lib;
    std::vector<std::int32_t> times;
    std::vector<float> root;
    std::vector<float> rest;
    int start = 0;
    for (const NpcClip& clip : clips)
    {
        lib.clips.push_back({clip.name, start, start + clip.length});
        times.push_back(start);
        // Each clip's root track restarts at the origin and ends at its travel, so clips don't
        // inherit each other's displacement.
        root.insert(root.end(), {0, 0, 0});
        times.push_back(start + clip.length);
        root.insert(root.end(), {clip.travel.X, clip.travel.Y, clip.travel.Z});
        // Two constant keys per clip keep this track as long as the shared list of times.
        rest.insert(rest.end(), {1, 0, 0, 1, 0, 0});
        // The extra millisecond keeps one clip's last key and the next clip's first key from
        // sharing a time.
        start += clip.length + 1;
    }
    lib.defaultClip = {"", 0, start};
    lib.animations.push_back(vitrel::test::positionKeys("Bip01-node", times, root));
    for (const char* bone : {"Bip01_Spine-node", "Bip01_Spine1-node", "Bip01_Head-node"})
        lib.animations.push_back(vitrel::test::positionKeys(bone, times, rest));
    return lib;
}

// The stream lives only for this call, so Load has to take all it needs from the bytes. The caller
// must attach the returned component to the object.
template <class T>
T* Loaded(CGameObject* object, const testsupport::GolBytes& bytes)
{
    auto* component = new T(object);
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    component->Load(&stream);
    return component;
}

} // namespace

int EventCounter::Count(int id) const
{
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

void NpcLevelFixture::SetUp()
{
    PlayerLevelFixture::SetUp();
    // The player stands far off unless a test moves it.
    Place(vector3df(-1800.0f, -1800.0f, 0.0f));
}

void NpcLevelFixture::AddGeometry(lvc::CollisionMesh& mesh) const
{
    // A railing along the ledge's east edge, facing out (east), of untyped surface.
    mesh.Wall(NavLayout::kRailingX, 1000.0f, NavLayout::kRailingX, 1400.0f, playertest::Layout::kLedgeTop,
              playertest::Layout::kLedgeTop + NavLayout::kRailingHeight, kNotSet);
}

void NpcLevelFixture::AddRecords(lvc::LvcWriter& level) const
{
    // 2000 units in cells of 500 give 4 cells a side.
    const int floorCells = static_cast<int>((NavLayout::kFloorMax - NavLayout::kFloorMin) / NavLayout::kCell);
    navmesh::Mesh mesh = navmesh::Grid(floorCells, floorCells, NavLayout::kCell, 0.0f, NavLayout::kFloorMin,
                                       NavLayout::kFloorMin);
    // Four by two cells of 200 cover the ledge's 800 by 400 top.
    navmesh::Append(mesh, navmesh::Grid(4, 2, NavLayout::kLedgeCell, playertest::Layout::kLedgeTop, -400.0f,
                                        playertest::Layout::kLedgeEdgeY));
    level.NavMesh(mesh);
    level.WayPoint(NavLayout::kWaypointId, true, 300.0f, -300.0f, 0.0f, -1);
}

Npc& NpcLevelFixture::AddNpc(const vector3df& position, float yaw, int objectId,
                             const std::vector<NpcClip>* clips)
{
    // Held by pointer so that the returned reference, and the address of events registered below,
    // stay valid when the vector grows.
    m_npcs.push_back(std::make_unique<Npc>());
    Npc& npc = *m_npcs.back();
    npc.object = new CGameObject(400);
    auto* base = new CComponentBase();
    base->m_id = objectId;
    base->m_position = position;
    base->m_rotation = vector3df(0.0f, 0.0f, yaw);
    base->m_scale = vector3df(1.0f, 1.0f, 1.0f);
    base->m_visible = true;
    npc.object->InitComponentBase(base, true);

    npc.object->AddComponent(Loaded<CHealthComponent>(npc.object, HealthRecord(100.0f)));
    // Without clips the character has no scene node from here, and npc.animation stays null.
    if (clips != nullptr)
    {
        // The count already includes this character, so the first file is npc1.vdae and later
        // characters don't overwrite it.
        const std::string file = "npc" + std::to_string(m_npcs.size()) + ".vdae";
        writeFile(file, animtest::skeleton(), ClipLibrary(*clips));
        vitrel::scene::ISceneNode* scene = vitrel::collada::CColladaDatabase::constructScene(
            m_device->getVideoDriver(), file.c_str(), nullptr);
        // ASSERT_NE can't be used in a function that returns a value, hence the separate null
        // check.
        EXPECT_NE(scene, nullptr);
        if (scene != nullptr)
        {
            scene->removeAnimators();
            npc.object->SetSceneNode(scene); // the object holds the constructed reference
        }
        npc.animation =
            Loaded<NPCAnimationComponent>(npc.object, testsupport::NpcAnimatedRecord{{file}}.Write());
        npc.object->AddComponent(npc.animation);
        npc.animation->SetMoveAnimations(2);
    }
    npc.soldier = new FakeSoldier(npc.object);
    npc.object->AddComponent(npc.soldier);
    npc.awareness = new FakeAwareness(npc.object);
    npc.object->AddComponent(npc.awareness);
    npc.motion = Loaded<CMotionComponent>(npc.object, MotionRecord(kForwardJumpClip, kForwardJumpSpeed));
    npc.object->AddComponent(npc.motion);

    npc.object->SetHomeZone(Zone());
    npc.object->Init(Zone()); // the zone owns it from here on
    Zone()->UpdateAddRemoveLists();
    // Registered after Init, so events raised during set-up are not counted.
    npc.motion->GetListeners().AddComponent(&npc.events);
    // Overrides whatever loading and Init left in the flag.
    npc.motion->chase = false;
    return npc;
}

// Makes no call on npc.animation, so a test that needs clip time to pass must update that
// component itself.
void NpcLevelFixture::Step(Npc& npc, int frameMs, const vector3df& local)
{
    npc.motion->Update(frameMs);
    npc.motion->OnEvent(2, &local);
}

} // namespace npctest
