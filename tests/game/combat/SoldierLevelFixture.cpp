/*
 * Builds, loads and steps a tiny level for tests of soldier behaviour. SetUp replaces process-wide
 * services with fixed ones and registers the component makers. Load turns a layout and two
 * automata into level data, loads it and places the player, and Frame then advances everything by
 * one fixed step. The lookup methods read the result through zone 1, so they are useful only after
 * Load has finished. TearDown puts the shared services back, since they outlive a single test.
 * Load may be called again within a test and then starts from a fresh level.
 */
#include "SoldierLevelFixture.h"
#include "tests/game/actors/LivingHealth.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/FxComponents.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameText.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/StateAutomat.h"
#include "tools/gol/AwarenessRecordWriter.h"
#include "tools/gol/CoverRecordWriter.h"
#include "tools/gol/GolWriter.h"
#include "tools/gol/MotionRecordWriter.h"
#include "tools/gol/SoldierRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/navmesh/NavMeshWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C"
{
#include <lua.h>
}

namespace soldiertest
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;
using testsupport::GraphmlState;
using testsupport::GraphmlTransition;

namespace
{

// These numbers tie the two outputs of Load together: the library defines a template under each,
// and the objects in the level file name the template they are built from.
constexpr std::int32_t kSoldierTemplateA = 20510;
constexpr std::int32_t kSoldierTemplateB = 20511;
constexpr std::int32_t kCoverTemplateA = 20512;
constexpr std::int32_t kCoverTemplateB = 20513;
// Object ids, not template ids: both floors use the one collision template and differ in the mesh
// appended to their records.
constexpr std::int32_t kFloorA = 10;
constexpr std::int32_t kFloorB = 11;

// Installed as the shell's frame time, so level time does not follow the real clock: three frames
// are 99 ms however long they take to run.
int FrameTime()
{
    return kFrameMs;
}
int English()
{
    return ELANG_EN;
}

IComponent* MakeSoldier(CGameObject* owner)
{
    return new CSoldierAIComponent(owner);
}

// `fixed` is false for the placement and collision components, whose records the level's objects
// write for themselves. For the others the template's record is the only one written.
GolComponent Component(std::int16_t type, bool fixed, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = record;
    return component;
}

/// Maximum health 100, not immortal, no clips or materials.
GolBytes HealthRecord()
{
    // The values are written without names, so the order of these calls is the record's layout.
    // Moving or adding one shifts everything read after it.
    GolBytes record;
    record.Float(100.0f).Flag(false).Int(0);
    record.Count(0).Count(0).Count(0);
    record.Str("").Str("").Str("").Str("");
    return record;
}

/// The automaton (on), the cover search distance, team 1 with team 0 an enemy from the start, no
/// weapons named (the library's default weapon).
GolBytes SoldierRecord(const std::string& automaton, float coverSearchDistance)
{
    testsupport::SoldierRecord record;
    record.automatNames = automaton;
    record.coverSearchDistance = coverSearchDistance;
    record.team = kSoldierTeam;
    // The 2 is the relation that makes the player's team an enemy; without this entry the soldiers
    // would not start out hostile.
    record.teamRelations = {{kPlayerTeam, 2}};
    return record.Write();
}

/// Sees all around within 3000 units; melee range 100.
GolBytes AwarenessRecord()
{
    testsupport::AwarenessRecord record;
    record.calmViewDistance = 3000.0f;
    record.calmFieldOfView = 360.0f;
    record.alertViewDistance = 3000.0f;
    // The alert values equal the calm ones, so becoming alert does not change what a soldier can
    // see. In the default layout soldier B is about 1118 units from the player, well inside 3000.
    record.alertFieldOfView = 360.0f;
    record.senseDistance = 0.0f;
    record.attackRange = 1000.0f;
    record.meleeRange = kMeleeRange;
    record.eyeHeightPercent = 80.0f;
    return record.Write();
}

lvc::Head At(std::int32_t id, const vector3df& position)
{
    lvc::Head head = lvc::HeadWithId(id);
    head.position[0] = position.X;
    head.position[1] = position.Y;
    head.position[2] = position.Z;
    return head;
}

} // namespace

GraphmlState ProbeState(const std::string& name, std::vector<GraphmlTransition> transitions,
                        std::int32_t instruction, std::int32_t parameter)
{
    // Transitions name their target by its position in the automaton's list, so `name` is only a
    // comment and several states may share one.
    GraphmlState state;
    state.type = 1;
    state.objectState = true;
    state.comment = name;
    state.transitions = std::move(transitions);
    state.entryInstruction = instruction;
    state.entryParameter = parameter;
    return state;
}

std::vector<GraphmlState> Follow(const std::vector<std::int32_t>& expression)
{
    // Operators stand before their operands, and the leading 0 negates what follows. Follow({49})
    // therefore goes from state 0 to 1 on {49} and from 1 back to 0 on {0, 49}.
    std::vector<std::int32_t> negated = {0};
    negated.insert(negated.end(), expression.begin(), expression.end());
    return {ProbeState("false", {{expression, 1}}), ProbeState("true", {{negated, 0}})};
}

std::vector<GraphmlState> RunOnFlag(std::int32_t instruction, std::int32_t parameter)
{
    // State 1 has no transitions, so the instruction runs on a single entry; clearing the flag
    // afterwards does not bring the automaton back to waiting.
    return {ProbeState("wait", {{{53}, 1}}), ProbeState("run", {}, instruction, parameter)};
}

SoldierLevelFixture::SoldierLevelFixture() = default;
SoldierLevelFixture::~SoldierLevelFixture() = default;

void SoldierLevelFixture::SetUp()
{
    // The test's name in the path keeps tests from overwriting each other's files. The closing
    // slash matters because Put appends the file name directly.
    m_folder = testing::TempDir() + "soldier_level_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    ASSERT_EQ(std::system(("mkdir -p '" + m_folder + "'").c_str()), 0);
    SetGameLanguageSource(&English);
    // The whole table is copied before the change so that TearDown can reinstall it. The installed
    // copy differs only in getFrameTime.
    m_savedShell = std::make_unique<SLevelShellServices>(LEVEL_GetShellServices());
    SLevelShellServices shell = *m_savedShell;
    shell.getFrameTime = &FrameTime;
    LEVEL_InstallShellServices(shell);
    ACTORS_RegisterComponents();
    LEVEL_RegisterComponents();
    FX_RegisterComponents();
    COMBAT_RegisterComponents();
    CComponentFactory::RegisterMaker(CSoldierAIComponent::kType, &MakeSoldier);
    m_fileSystem = vitrel::io::createFileSystem();
    // TearDown's drop releases this reference.
    m_fileSystem->grab();
    ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder.c_str()));
    StateAutomat::SetFileSystem(m_fileSystem);
}

void SoldierLevelFixture::TearDown()
{
    // The script threads may wait on objects: the host goes before the level.
    m_scripts.reset();
    m_level.reset();
    m_controller.reset();
    m_events.ClearEventsFromQueue();
    // The automata's pointer is cleared before the drop, so it cannot be left pointing at a
    // destroyed file system. The null test covers a SetUp that stopped early.
    StateAutomat::SetFileSystem(nullptr);
    if (m_fileSystem != nullptr)
        m_fileSystem->drop();
    LEVEL_InstallShellServices(*m_savedShell);
    SetGameLanguageSource(nullptr);
    // A test that loads twice lists the same paths twice; the second removal fails and its result
    // is ignored. The folder itself stays.
    for (const std::string& file : m_files)
        std::remove(file.c_str());
}

void SoldierLevelFixture::Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    // A second load reuses the names and overwrites the files. The stream closes on return, so the
    // bytes are written out before the level loader opens the file.
    const std::string path = m_folder + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    m_files.push_back(path);
}

// The automata and the level go to disk because loading finds them by file name, while the object
// library is passed through memory. The library must be loaded before the level, whose objects
// refer to its templates.
void SoldierLevelFixture::Load(const Layout& layout, const std::vector<GraphmlState>& automatA,
                               const std::vector<GraphmlState>& automatB)
{
    // A second load replaces the first level, with what it queued.
    m_scripts.reset();
    m_level.reset();
    m_controller.reset();
    m_events.ClearEventsFromQueue();
    Put("probe_a.graphml", testsupport::GraphmlWriter::File(automatA));
    Put("probe_b.graphml", testsupport::GraphmlWriter::File(automatB));

    const GolComponent placement = Component(0, false, lvc::HeadBytes(lvc::Head()));
    GolLibraryWriter library;
    // The two templates differ only in id and automaton name, which is how each soldier runs its
    // own automaton.
    for (const auto& soldier :
         {std::make_pair(kSoldierTemplateA, "probe_a"), std::make_pair(kSoldierTemplateB, "probe_b")})
        library.Add(GolTemplate{
            soldier.first,
            "soldier",
            {},
            {placement, Component(17, true, HealthRecord()), Component(21, true, AwarenessRecord()),
             Component(19, true, testsupport::MotionRecord()),
             Component(45, true, SoldierRecord(soldier.second, layout.coverSearchDistance))}});
    testsupport::CoverRecord coversA;
    for (const auto& point : layout.coversA)
    {
        testsupport::CoverPointRecord record;
        record.x = point[0];
        record.y = point[1];
        record.yaw = point[2];
        record.angle = 0.5f;
        coversA.points.push_back(record);
    }
    testsupport::CoverRecord coversB;
    coversB.points.push_back(testsupport::CoverPointRecord{});
    coversB.points.back().yaw = 180.0f;
    coversB.points.back().angle = 0.5f;
    library.Add(
        GolTemplate{kCoverTemplateA, "cover_a", {}, {placement, Component(76, true, coversA.Write())}});
    library.Add(
        GolTemplate{kCoverTemplateB, "cover_b", {}, {placement, Component(76, true, coversB.Write())}});
    // The weapon a soldier's record that names none is given.
    testsupport::WeaponRecord weapon;
    weapon.clipSize = kClipSize;
    library.Add(GolTemplate{CSoldierAIComponent::kDefaultWeaponId,
                            "weapon",
                            {},
                            {placement, Component(30, true, weapon.Write())}});
    library.Add(
        GolTemplate{lvc::kCollisionTemplate,
                    "collision",
                    {},
                    {placement, Component(14, false, lvc::CollisionRecordBytes(lvc::CollisionMesh()))}});

    // Order decides membership here: an object belongs to the zone written last before it, so
    // moving a line past the second Zone call moves that object to zone 2.
    lvc::LvcWriter level;
    lvc::LevelProperties properties;
    properties.name = "soldiers";
    level.Properties(properties);
    level.Pools({});
    level.Zone(lvc::HeadWithId(kZoneA), "", "", 0.0f, true);
    // Four cells of 500 units from -1000 reach 1000 on both axes, the same square as zone 1's
    // floor.
    level.NavMesh(navmesh::Grid(4, 4, 500.0f, 0.0f, -1000.0f, -1000.0f));
    GolBytes floorA = lvc::HeadBytes(lvc::HeadWithId(kFloorA));
    floorA.Append(
        lvc::CollisionRecordBytes(lvc::CollisionMesh().Floor(-1000.0f, -1000.0f, 1000.0f, 1000.0f, 0.0f, 1)));
    level.Object(lvc::kCollisionTemplate, floorA);
    level.Object(kCoverTemplateA, lvc::HeadBytes(lvc::HeadWithId(kCoverObjectA)));
    level.Object(kSoldierTemplateA, lvc::HeadBytes(At(kSoldierA, layout.soldierA)));
    level.Object(kSoldierTemplateB, lvc::HeadBytes(At(kSoldierB, layout.soldierB)));
    level.Zone(lvc::HeadWithId(kZoneB), "", "", 0.0f, true);
    GolBytes floorB = lvc::HeadBytes(lvc::HeadWithId(kFloorB));
    // This floor runs from x = 1000 to 3000 and so meets zone 1's floor along x = 1000.
    floorB.Append(
        lvc::CollisionRecordBytes(lvc::CollisionMesh().Floor(1000.0f, -1000.0f, 3000.0f, 1000.0f, 0.0f, 1)));
    level.Object(lvc::kCollisionTemplate, floorB);
    // The point lies at (0, 50), over zone 1's floor, yet belongs to zone 2. A cover search that
    // went by distance alone would pick it.
    if (layout.coverInZoneB)
        level.Object(kCoverTemplateB, lvc::HeadBytes(At(kCoverObjectB, vector3df(0.0f, 50.0f, 0.0f))));
    Put("soldiers.lvc", level.Write());

    m_controller = std::make_unique<CAIController>(nullptr);
    m_scripts = std::make_unique<CLuaScriptManager>();
    m_level = std::make_unique<CLevel>();
    const std::vector<std::uint8_t> bytes = library.Write();
    CMemoryStream libraryStream(static_cast<int>(bytes.size()) + 1);
    libraryStream.WriteData(bytes.data(), static_cast<int>(bytes.size()));
    // Writing left the position at the end; the library is read from the start.
    libraryStream.SetPos(0);
    CGameObjectManager* objects = m_level->GetGameObjectManager();
    ASSERT_TRUE(objects->Load(&libraryStream));
    m_level->SetLoadingSources(m_fileSystem, objects);
    ASSERT_GE(m_level->InitLoading("soldiers.lvc"), 0);
    // LoadStep returns 0 when there is nothing left to do. The limit of 100 keeps a load that
    // never finishes from hanging the test run.
    for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
    {
    }
    m_level->GetZonesManager()->Init();
    m_zoneA = m_level->GetZonesManager()->FindZone(kZoneA);
    m_zoneB = m_level->GetZonesManager()->FindZone(kZoneB);
    ASSERT_NE(m_zoneA, nullptr);
    ASSERT_NE(m_zoneB, nullptr);

    // The player is not in the level file. It is built only now because SetZone needs the zone
    // found above, and before activation so that the first frames already run with it in place.
    m_player = new CGameObject(13580);
    m_playerComponent = new PlayerComponent(m_player);
    m_player->AddComponent(m_playerComponent);
    testsupport::AddLivingHealth(m_player);
    m_player->SetTeam(static_cast<char>(kPlayerTeam));
    m_player->SetPosition(layout.player);
    m_player->SetZone(m_zoneA);
    m_level->SetPlayer(m_player);

    m_zoneA->RegisterActive();
    m_zoneA->UpdateAddRemoveLists();
    Frame();
    Frame();
}

void SoldierLevelFixture::Frame()
{
    // The level goes first, so global events queued during its update are handled within the same
    // frame. Both work with the same 33 ms.
    m_level->Update();
    m_events.UpdateEvents(kFrameMs);
}

void SoldierLevelFixture::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

CGameObject* SoldierLevelFixture::Object(std::int32_t id) const
{
    // Only zone 1 is searched, so the cover object of zone 2 is not found here. Before a load the
    // result is null.
    return m_zoneA != nullptr ? m_zoneA->FindObject(id) : nullptr;
}

CSoldierAIComponent* SoldierLevelFixture::Soldier(std::int32_t id) const
{
    CGameObject* object = Object(id);
    // Null stands both for a missing object and for one without a soldier component, so tests on
    // other ids need a check.
    return object != nullptr
               ? dynamic_cast<CSoldierAIComponent*>(object->GetComponent(CSoldierAIComponent::kType))
               : nullptr;
}

CMotionComponent* SoldierLevelFixture::Motion(std::int32_t id) const
{
    CGameObject* object = Object(id);
    return object != nullptr ? dynamic_cast<CMotionComponent*>(object->GetComponent(CMotionComponent::kType))
                             : nullptr;
}

int SoldierLevelFixture::State(std::int32_t id) const
{
    CSoldierAIComponent* soldier = Soldier(id);
    // The soldier, its automaton and the current state are tested in turn, as each may be absent;
    // -1 cannot be mistaken for a state, since numbering starts at 0.
    if (soldier == nullptr || soldier->GetAutomat() == nullptr ||
        soldier->GetAutomat()->GetCurrentState() == nullptr)
        return -1;
    return soldier->GetAutomat()->GetStateId(soldier->GetAutomat()->GetCurrentState());
}

CCoverPoint* SoldierLevelFixture::CoverAt(float x, float y) const
{
    // Positions are compared with a tolerance because they are computed floats. Points are found
    // by place rather than index, as choosing a cover can reorder the zone's list.
    for (CCoverPoint* point : m_zoneA->GetCoverPoints())
        if (std::fabs(point->position.X - x) < 0.01f && std::fabs(point->position.Y - y) < 0.01f)
            return point;
    return nullptr;
}

} // namespace soldiertest
