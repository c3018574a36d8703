/*
 * Builds a small level for the script function tests and runs Lua code in it. SetUp puts the
 * language source, shell services, component makers, AI controller and script host in place, lets
 * the base fixture load a level from the records the Add methods write, and then assembles a door
 * and a prop by hand. RunScript starts a script body as a Lua thread, Frame moves the level and
 * the event queue on by one step, and ScriptBusy and ScriptStatus follow the thread of the latest
 * script. Scripts hand their results back through Lua globals, which the typed readers fetch by
 * name. TearDown puts the global state back in an order that matters.
 */
#include "ScriptLevelFixture.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/io/CMemoryStream.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/CMotionComponent.h"
#include "game/actors/HealthComponent.h"
#include "game/combat/CAIController.h"
#include "game/combat/CSoldierAIComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/fx/FxComponents.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameText.h"
#include "game/script/CLuaScriptManager.h"
#include "game/script/LuaThread.h"
#include "game/script/StateAutomat.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/gol/AwarenessRecordWriter.h"
#include "tools/gol/EnemySpawnPointRecordWriter.h"
#include "tools/gol/HealthRecordWriter.h"
#include "tools/gol/MotionRecordWriter.h"
#include "tools/gol/SoldierRecordWriter.h"
#include "tools/gol/WeaponRecordWriter.h"
#include "tools/graphml/GraphmlWriter.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace scripttest
{

using testsupport::GolBytes;
using testsupport::GolComponent;
using testsupport::GolLibraryWriter;
using testsupport::GolTemplate;

namespace
{

constexpr std::int32_t kSoldierTemplate = ScriptLevel::kSoldierTemplate;
// These ids tie the templates of AddTemplates to the placed objects of AddRecords and AddZones, so
// both sides have to use the same constant and no two templates may share a number.
constexpr std::int32_t kSpawnerTemplate = 20601;
constexpr std::int32_t kPlainTemplate = 20602;

// Stands in for the shell's frame clock. It returns the same constant that Frame passes to
// SetStep, so both sources of time agree.
int FrameTime()
{
    return ScriptLevel::kFrameMs;
}

int English()
{
    return ELANG_EN;
}

IComponent* MakeSoldier(CGameObject* owner)
{
    return new CSoldierAIComponent(owner);
}

GolComponent Record(std::int16_t type, bool fixed, const GolBytes& record)
{
    GolComponent component;
    component.type = type;
    component.fixed = fixed;
    component.record = record;
    return component;
}

// Calm and alert share one view distance and a full 360 degree field of view, so the direction the
// soldier faces does not limit the field set here.
GolBytes AwarenessRecord()
{
    testsupport::AwarenessRecord record;
    record.calmViewDistance = 3000.0f;
    record.calmFieldOfView = 360.0f;
    record.alertViewDistance = 3000.0f;
    record.alertFieldOfView = 360.0f;
    record.attackRange = 1000.0f;
    record.meleeRange = 100.0f;
    record.eyeHeightPercent = 80.0f;
    return record.Write();
}

lvc::Head At(std::int32_t id, const float position[3])
{
    lvc::Head head = lvc::HeadWithId(id);
    for (int i = 0; i < 3; ++i)
        head.position[i] = position[i];
    return head;
}

/// Clips of one library: (name, start, end) with animation events (time, name).
testsupport::VdaeAnimationLibrary Library(const std::vector<testsupport::VdaeClip>& clips, int end,
                                          const std::vector<std::pair<int, std::string>>& events)
{
    // The unnamed default clip spans the whole library. The single track has two keys of three
    // values each: the spine node is at (0, 0, 0) at time 0 and at (10, 0, 0) at `end`.
    testsupport::VdaeAnimationLibrary lib;
    lib.defaultClip = {"", 0, end};
    lib.animations.push_back(vitrel::test::positionKeys("Bip01_Spine-node", {0, end}, {0, 0, 0, 10, 0, 0}));
    lib.clips = clips;
    // A library without events leaves the flag and the event track at their defaults, as the
    // door's does.
    if (!events.empty())
    {
        lib.hasEvents = true;
        lib.events.encoding = 4;
        for (const auto& event : events)
            lib.events.keys.push_back({event.first, {event.second}});
    }
    return lib;
}

// Creates a component for the object and fills it from record bytes. The stream ends with this
// function and the bytes are often a caller's temporary, so the component has to take what it
// needs during Load. The raw pointer is for the caller to pass to AddComponent.
template <class T>
T* Loaded(CGameObject* object, const GolBytes& bytes)
{
    auto* component = new T(object);
    CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    component->Load(&stream);
    return component;
}

} // namespace

// Defined here, where the types behind the owning pointers are complete, as deleting them
// requires.
ScriptLevelFixture::ScriptLevelFixture() = default;
ScriptLevelFixture::~ScriptLevelFixture() = default;

void ScriptLevelFixture::SetUp()
{
    SetGameLanguageSource(&English);
    // The services are saved before anything is replaced. The installed copy differs from them in
    // the frame clock alone, and TearDown puts the saved set back.
    m_savedShell = std::make_unique<SLevelShellServices>(LEVEL_GetShellServices());
    SLevelShellServices shell = *m_savedShell;
    shell.getFrameTime = &FrameTime;
    LEVEL_InstallShellServices(shell);
    // The makers have to be registered before the base SetUp loads the level, because the soldier
    // records need them to become components.
    FX_RegisterComponents();
    COMBAT_RegisterComponents();
    CComponentFactory::RegisterMaker(CSoldierAIComponent::kType, &MakeSoldier);
    // The AI controller and the script host exist before the level, as the game's level systems
    // make them.
    m_controller = std::make_unique<CAIController>(nullptr);
    m_scripts = std::make_unique<CLuaScriptManager>();
    NpcLevelFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the code below would go on with a level that may not exist.
    if (HasFatalFailure())
        return;
    SetStep(ScriptLevel::kFrameMs);
    // The player was handed to the level outside `CreatePlayers`.
    Level()->SetPlayerComponent(Component());
    // The player stands at the spawn point, in reach of nothing.
    Place(vector3df(0.0f, 0.0f, 0.0f));
    m_zoneB = Level()->GetZonesManager()->FindZone(ScriptLevel::kZoneB);
    ASSERT_NE(m_zoneB, nullptr);
    // Takes in what the zone has queued, so that the lookup of kObjectB below does not depend on a
    // frame having run.
    m_zoneB->UpdateAddRemoveLists();
    MakeDoor();
    MakeProp();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may use
    // these objects without checking for them first.
    ASSERT_NE(Soldier(), nullptr);
    ASSERT_NE(Object(ScriptLevel::kEnemySpawner), nullptr);
    ASSERT_NE(Object(ScriptLevel::kObjectB), nullptr);
    // The subscriptions made while loading take effect.
    Frame();
}

// GoogleTest calls this even after a fatal failure in SetUp. The saved shell services can still be
// read then, because they are stored before the first step that can fail.
void ScriptLevelFixture::TearDown()
{
    // The script threads may wait on objects: the host goes before the level.
    m_scripts.reset();
    NpcLevelFixture::TearDown();
    m_controller.reset();
    m_events.ClearEventsFromQueue();
    // StateAutomat was given a raw pointer to the file system, so it is cleared before the owner
    // lets go of it.
    StateAutomat::SetFileSystem(nullptr);
    m_automatFiles.reset();
    LEVEL_InstallShellServices(*m_savedShell);
    SetGameLanguageSource(nullptr);
}

// Writes the one-state automaton under the name the soldier record refers to: "idle" there,
// "idle.graphml" here. The assertion needs a void function, so a failure shows through the test's
// failure state and not through a return value.
void ScriptLevelFixture::WriteAutomat()
{
    // The soldier's automaton is read when its object loads, from the level's folder.
    m_automatFiles = vitrel::io::createFileSystem();
    ASSERT_TRUE(m_automatFiles->addFolderFileArchive(m_root.c_str()));
    StateAutomat::SetFileSystem(m_automatFiles.get());
    testsupport::GraphmlState idle;
    idle.type = 1;
    idle.objectState = true;
    idle.comment = "idle";
    writeBytes("idle.graphml", testsupport::GraphmlWriter::File({idle}));
}

void ScriptLevelFixture::AddTemplates(GolLibraryWriter& library) const
{
    // The library is written once the level's folder exists, before the level loads.
    const_cast<ScriptLevelFixture*>(this)->WriteAutomat();
    // One default placement serves as the first component of each template here. The real id and
    // position come from the head written with each placed object.
    const GolComponent placement = Record(0, false, lvc::HeadBytes(lvc::Head()));
    testsupport::SoldierRecord soldier;
    soldier.automatNames = "idle";
    soldier.team = 1;
    soldier.teamRelations = {{0, 2}};
    library.Add(GolTemplate{kSoldierTemplate,
                            "soldier",
                            {},
                            {placement, Record(17, true, testsupport::HealthRecord(100.0f)),
                             Record(19, true, testsupport::MotionRecord()),
                             Record(21, true, AwarenessRecord()), Record(45, true, soldier.Write())}});
    testsupport::WeaponRecord weapon;
    // Filed under the soldier's default weapon id, so that a soldier looking up that id finds a
    // template in this library.
    library.Add(GolTemplate{
        CSoldierAIComponent::kDefaultWeaponId, "weapon", {}, {placement, Record(30, true, weapon.Write())}});
    testsupport::EnemySpawnPointRecord spawner;
    // One spawn in total and one alive at a time, in step with the pool of one soldier that
    // AddZones declares.
    spawner.maxSpawnCount = 1;
    spawner.maxAliveCount = 1;
    spawner.enemyTemplateIds = {kSoldierTemplate};
    library.Add(GolTemplate{kSpawnerTemplate, "spawner", {}, {placement, Record(59, true, spawner.Write())}});
    library.Add(GolTemplate{kPlainTemplate, "plain", {}, {placement}});
}

void ScriptLevelFixture::AddRecords(lvc::LvcWriter& level) const
{
    // The base fixture's own records go in first; the soldier and the spawner are added to them.
    NpcLevelFixture::AddRecords(level);
    level.Object(kSoldierTemplate, lvc::HeadBytes(At(ScriptLevel::kSoldier, ScriptLevel::kSoldierPosition)));
    const float spawner[3] = {-600.0f, 600.0f, 0.0f};
    level.Object(kSpawnerTemplate, lvc::HeadBytes(At(ScriptLevel::kEnemySpawner, spawner)));
}

void ScriptLevelFixture::AddZones(lvc::LvcWriter& level) const
{
    // The level's own fog, and a pool of one soldier for the enemy spawn point.
    lvc::LevelProperties properties;
    properties.name = "scripts";
    for (int i = 0; i < 4; ++i)
        properties.fog[i] = ScriptLevel::kFog[i];
    properties.fogStart = ScriptLevel::kFogStart;
    properties.fogEnd = ScriptLevel::kFogEnd;
    level.Properties(properties);
    level.Pools({{kSoldierTemplate, 1, 1}});
    lvc::Head zone = lvc::HeadWithId(ScriptLevel::kZoneB);
    zone.position[0] = 3000.0f;
    level.Zone(zone);
    level.WayPoint(ScriptLevel::kWaypointB, true, ScriptLevel::kWaypointBPosition[0],
                   ScriptLevel::kWaypointBPosition[1], ScriptLevel::kWaypointBPosition[2], -1);
    level.Object(kSoldierTemplate,
                 lvc::HeadBytes(At(ScriptLevel::kSoldierB, ScriptLevel::kSoldierBPosition)));
    const float plain[3] = {2600.0f, 0.0f, 0.0f};
    level.Object(kPlainTemplate, lvc::HeadBytes(At(ScriptLevel::kObjectB, plain)));
    // Both portals join zones A and B at x = 2000, 1000 units apart along y. MakeDoor binds its
    // door to portal A, which leaves portal B without one from this fixture.
    const float portalA[3] = {2000.0f, -500.0f, 100.0f};
    const float portalB[3] = {2000.0f, 500.0f, 100.0f};
    level.Portal(At(ScriptLevel::kPortalA, portalA), ScriptLevel::kZoneA, ScriptLevel::kZoneB, 200.0f,
                 300.0f);
    level.Portal(At(ScriptLevel::kPortalB, portalB), ScriptLevel::kZoneA, ScriptLevel::kZoneB, 200.0f,
                 300.0f);
}

// Makes an object with a placement and a scene built from `file`, which must already be written.
// The caller adds the components and then calls Init.
CGameObject* ScriptLevelFixture::MakeAnimated(int id, const vector3df& position, const std::string& file)
{
    // The object takes a short while the base component keeps the full int, so ids must stay
    // within 32767. An id of 40000 would become -25536 here and remain 40000 in the base.
    auto* object = new CGameObject(static_cast<short>(id));
    auto* base = new CComponentBase();
    base->m_id = id;
    base->m_position = position;
    base->m_scale = vector3df(1.0f, 1.0f, 1.0f);
    base->m_visible = true;
    object->InitComponentBase(base, true);
    vitrel::scene::ISceneNode* scene =
        vitrel::collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), file.c_str(), nullptr);
    // ASSERT cannot be used in a function that returns a value. A failed load is therefore
    // recorded and the object comes back without a scene node.
    EXPECT_NE(scene, nullptr) << file;
    if (scene != nullptr)
    {
        // Drops the animators that came with the constructed scene; the callers add an animation
        // component to drive the clips.
        scene->removeAnimators();
        object->SetSceneNode(scene); // the object holds the constructed reference
    }
    return object;
}

void ScriptLevelFixture::MakeDoor()
{
    // Four clips of 1000 lie end to end: "open" covers 0 to 1000 and "close_b" 3000 to 4000. The
    // record below names the "_b" pair as the side clips, so the names must match in both places.
    writeFile(
        "door.vdae", animtest::skeleton(),
        Library({{"open", 0, 1000}, {"close", 1000, 2000}, {"open_b", 2000, 3000}, {"close_b", 3000, 4000}},
                4000, {}));
    CGameObject* door = MakeAnimated(ScriptLevel::kDoor, vector3df(-300.0f, 0.0f, 0.0f), "door.vdae");
    testsupport::AnimatedRecord animated;
    animated.animationFile = "door.vdae";
    door->AddComponent(Loaded<CAnimationComponent>(door, animated.Write()));
    lvc::DoorRecord record;
    // The door belongs to its portal by id, not by place: it stands at x = -300 while portal A is
    // at x = 2000.
    record.portalId = ScriptLevel::kPortalA;
    record.openClipSide = "open_b";
    record.closeClipSide = "close_b";
    record.openClip = "open";
    record.closeClip = "close";
    door->AddComponent(Loaded<CDoorComponent>(door, lvc::DoorRecordBytes(record)));
    door->SetHomeZone(Zone());
    door->Init(Zone()); // the zone owns it from here on
    // Applies the queued addition at once, so that Object can find the door without waiting for a
    // frame.
    Zone()->UpdateAddRemoveLists();
}

void ScriptLevelFixture::MakeProp()
{
    // The prop's skeleton carries a shadow node beside its bones.
    std::vector<testsupport::VdaeNode> nodes = animtest::skeleton();
    nodes.push_back(animtest::bone("shadow-node"));
    // Both events, at 200 and 800, fall inside "swing", which runs from 0 to 1000. "spin" starts
    // at 1000 and holds none.
    writeFile("prop.vdae", nodes,
              Library({{"swing", 0, 1000}, {"spin", 1000, 1500}}, 1500, {{200, "MARK_A"}, {800, "MARK_B"}}));
    CGameObject* prop = MakeAnimated(ScriptLevel::kProp, vector3df(0.0f, -300.0f, 0.0f), "prop.vdae");
    testsupport::AnimatedRecord animated;
    animated.animationFile = "prop.vdae";
    // The looping default clip gives the prop an animation before a script asks for one.
    animated.defaultClip = "swing";
    animated.defaultLoop = true;
    prop->AddComponent(Loaded<CAnimationComponent>(prop, animated.Write()));
    prop->AddComponent(Loaded<CHealthComponent>(prop, testsupport::HealthRecord(ScriptLevel::kPropHealth)));
    prop->AddComponent(Loaded<CMotionComponent>(prop, testsupport::MotionRecord()));
    prop->SetHomeZone(Zone());
    prop->Init(Zone());
    Zone()->UpdateAddRemoveLists();
}

// Wraps the body in a global function with a fresh name, "__script_1" for the first, and starts it
// as a thread so that it may wait. Returns what StartFunction reports, or 0 after recording a
// failure when the chunk does not load. Results must go to globals, since locals end with the
// function.
int ScriptLevelFixture::RunScript(const std::string& body)
{
    const std::string name = "__script_" + std::to_string(++m_scriptCount);
    // The newline before "end" keeps a body that finishes with a line comment from swallowing it.
    if (!RunChunk("function " + name + "()\n" + body + "\nend"))
    {
        ADD_FAILURE() << "the script does not compile:\n" << body;
        // Forgets the previous script, so that ScriptBusy does not answer for it after a failed
        // load.
        m_scriptRef = -1;
        return 0;
    }
    m_scriptRef = m_scripts->GetFuncRef(name.c_str());
    return m_scripts->StartFunction(m_scriptRef, 0, nullptr);
}

// Loads Lua text in the host and turns its zero-for-success code into true. RunScript relies on
// the chunk having run, since that is what defines the function it then looks up.
bool ScriptLevelFixture::RunChunk(const std::string& chunk)
{
    return m_scripts->LoadFromBuffer(chunk.data(), static_cast<int>(chunk.size()), "test", true) == 0;
}

LuaThread* ScriptLevelFixture::ScriptThread() const
{
    if (m_scriptRef < 0)
        return nullptr;
    for (int slot = 0; slot < CLuaScriptManager::kThreadCount; ++slot)
    {
        LuaThread& thread = m_scripts->GetThread(slot);
        // A slot counts only if it is busy and runs the latest script's function, so earlier
        // scripts that still wait are passed over.
        if (thread.IsBusy() && thread.GetFuncRef() == m_scriptRef)
            return &thread;
    }
    return nullptr;
}

bool ScriptLevelFixture::ScriptBusy() const
{
    return ScriptThread() != nullptr;
}

// Zero also stands for a script that has ended or did not start, so a caller should check
// ScriptBusy along with it.
int ScriptLevelFixture::ScriptStatus() const
{
    LuaThread* thread = ScriptThread();
    return thread != nullptr ? thread->GetStatus() : 0;
}

void ScriptLevelFixture::Frame()
{
    // The step is set again for each frame in case a test has changed it. Events are updated after
    // the level, so those queued by this level update are already in the queue.
    SetStep(ScriptLevel::kFrameMs);
    Level()->Update();
    m_events.UpdateEvents(ScriptLevel::kFrameMs);
}

void ScriptLevelFixture::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

namespace
{
/// Pushes the global on the host's stack; the caller pops it.
lua_State* PushGlobal(CLuaScriptManager& scripts, const char* name)
{
    lua_State* L = scripts.GetState();
    lua_getglobal(L, name);
    return L;
}
} // namespace

bool ScriptLevelFixture::IsNil(const char* name) const
{
    lua_State* L = PushGlobal(*m_scripts, name);
    const bool nil = lua_isnil(L, -1);
    // Clears the whole host stack and not just the pushed value. The readers therefore must not be
    // called while something else on that stack is still needed.
    lua_settop(L, 0);
    return nil;
}

// Lua's conversion gives 0 for nil, tables and other values that are not numbers, and reads a
// numeric string such as "12" as 12. TypeOf tells these cases apart.
double ScriptLevelFixture::Number(const char* name) const
{
    lua_State* L = PushGlobal(*m_scripts, name);
    const double value = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return value;
}

// Follows Lua's truth rule: nil and false give false, while 0 and the empty string give true. A
// global that was not set looks like false here, which is why tests also use IsNil or TypeOf.
bool ScriptLevelFixture::Boolean(const char* name) const
{
    lua_State* L = PushGlobal(*m_scripts, name);
    const bool value = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);
    return value;
}

std::string ScriptLevelFixture::Text(const char* name) const
{
    lua_State* L = PushGlobal(*m_scripts, name);
    const char* text = lua_tostring(L, -1);
    // Copied before the stack is cleared, because Lua may free the characters once the value is
    // gone. Nil, tables and booleans have no text and give an empty string.
    std::string value = text != nullptr ? text : "";
    lua_settop(L, 0);
    return value;
}

// Returns Lua's own type name, and "nil" for a global that does not exist.
std::string ScriptLevelFixture::TypeOf(const char* name) const
{
    lua_State* L = PushGlobal(*m_scripts, name);
    std::string type = lua_typename(L, lua_type(L, -1));
    lua_settop(L, 0);
    return type;
}

// Id 0 means the player, as in the script calls; other ids are searched for in the level's rooms.
// The result may be null.
CGameObject* ScriptLevelFixture::Object(int id) const
{
    return id == 0 ? Player() : Level()->FindObjectInRooms(id);
}

// Looks the soldier up afresh on each call, so no pointer outlives a removed object. Gives null if
// the object or the component is missing, since dynamic_cast passes null through. The getters
// below work the same way.
CSoldierAIComponent* ScriptLevelFixture::Soldier() const
{
    CGameObject* object = Object(ScriptLevel::kSoldier);
    return object != nullptr
               ? dynamic_cast<CSoldierAIComponent*>(object->GetComponent(CSoldierAIComponent::kType))
               : nullptr;
}

CDoorComponent* ScriptLevelFixture::Door() const
{
    CGameObject* object = Object(ScriptLevel::kDoor);
    return object != nullptr ? dynamic_cast<CDoorComponent*>(object->GetComponent(CDoorComponent::Id))
                             : nullptr;
}

CAnimationComponent* ScriptLevelFixture::DoorAnimation() const
{
    CGameObject* object = Object(ScriptLevel::kDoor);
    return object != nullptr
               ? dynamic_cast<CAnimationComponent*>(object->GetComponent(CAnimationComponent::kType))
               : nullptr;
}

CAnimationComponent* ScriptLevelFixture::PropAnimation() const
{
    CGameObject* object = Object(ScriptLevel::kProp);
    return object != nullptr
               ? dynamic_cast<CAnimationComponent*>(object->GetComponent(CAnimationComponent::kType))
               : nullptr;
}

CMotionComponent* ScriptLevelFixture::PropMotion() const
{
    CGameObject* object = Object(ScriptLevel::kProp);
    return object != nullptr ? dynamic_cast<CMotionComponent*>(object->GetComponent(CMotionComponent::kType))
                             : nullptr;
}

CHealthComponent* ScriptLevelFixture::PropHealth() const
{
    CGameObject* object = Object(ScriptLevel::kProp);
    return object != nullptr ? dynamic_cast<CHealthComponent*>(object->GetComponent(CHealthComponent::kType))
                             : nullptr;
}

} // namespace scripttest
