// The actors' archives of the demo set opened by the game's own readers: the object library, the
// behaviour automata stepped through their states, and the characters' and weapons' scenes with
// the bones, nodes and clips the game looks for.
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CEventsManager.h"
#include "engine/collada/CResFileManager.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SCollada.h"
#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CCustomFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CNullDriver.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentCivilianAI.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CComponentNPCAnimated.h"
#include "game/objects/CComponentPickableItem.h"
#include "game/objects/CComponentPlayerAnimation.h"
#include "game/objects/CComponentSoldierAI.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/SceneSearch.h"
#include "game/script/StateAutomat.h"
#include "game/script/StateAutomatStructs.h"
#include "tests/engine/io/DiskFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/actors/ActorIds.h"
#include "tools/demodata/actors/ObjectTemplates.h"
#include "tools/demodata/level/MultiplayerLevel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace vitrel;

/// The actors' and the level's archives written into a fresh folder and mounted, as the game
/// mounts them, on the file system of a null-driver device standing in that folder.
class ActorsDataTest : public DiskFixture
{
protected:
    void SetUp() override
    {
        DiskFixture::SetUp();
        ASSERT_TRUE(demodata::WriteActors(m_root));
        ASSERT_TRUE(demodata::WriteLevel(m_root));
        m_savedHooks = getDeviceHooks();
        video::installDeviceHooks();
        getDeviceHooks().createFileSystem = []() -> io::IFileSystem*
        {
            io::IFileSystem* fileSystem = new CCustomFileSystem();
            fileSystem->grab();
            return fileSystem;
        };
        m_device = createDevice(video::EDT_NULL, {1024, 600});
        ASSERT_NE(m_device, nullptr);
        m_files = dynamic_cast<CCustomFileSystem*>(m_device->getFileSystem().get());
        ASSERT_NE(m_files, nullptr);
        ASSERT_TRUE(m_files->changeWorkingDirectoryTo(m_root.c_str()));
        for (const char* archive : {"location_004_urban_street.qva", "weapons.qva", "levels.qva",
                                    "actors.qva", "entities.qva", "automat.qva"})
            ASSERT_TRUE(m_files->addCustomPakArchive(archive, true, true)) << archive;
        m_manager = new collada::CResFileManager(m_device);
        StateAutomat::SetFileSystem(m_files);
    }

    void TearDown() override
    {
        StateAutomat::SetFileSystem(nullptr);
        if (m_manager)
            m_manager->drop();
        if (m_device)
            m_device->drop();
        getDeviceHooks() = m_savedHooks;
        DiskFixture::TearDown();
    }

    /// Whether a mounted archive serves `name` with some bytes.
    bool Served(const std::string& name) const
    {
        io::IReadFile* file = m_files->customCreateAndOpenFile(name.c_str());
        const bool served = file != nullptr && file->getSize() > 0;
        if (file)
            file->drop();
        return served;
    }

    IDevice* m_device = nullptr;
    CCustomFileSystem* m_files = nullptr;
    collada::CResFileManager* m_manager = nullptr;
    SDeviceHooks m_savedHooks;
};

template <class Record>
const Record* RecordOf(const CGameObjectManager& library, int templateId, int type)
{
    return dynamic_cast<const Record*>(library.GetComponentTemplateFromObject(templateId, type));
}

// ---- The object library ----

TEST_F(ActorsDataTest, LibraryReadsEveryComponentOfEveryTemplate)
{
    test::LogCapture log;
    CGameObjectManager library(m_files);
    for (const test::LogCapture::SEntry& entry : log.entries)
        EXPECT_LT(entry.level, ELL_WARNING) << entry.text;
    // A record the reader reads shorter or longer than written stops its template at the next
    // component: every component written must be there.
    for (const testsupport::GolTemplate& written : demodata::ObjectTemplates())
    {
        SCOPED_TRACE(written.name);
        const auto found = library.GetTemplates().find(written.id);
        ASSERT_NE(found, library.GetTemplates().end());
        std::set<int> types;
        for (const testsupport::GolComponent& component : written.components)
            types.insert(component.type);
        std::set<int> read;
        for (const auto& entry : found->second)
            read.insert(entry.first);
        EXPECT_EQ(read, types);
        const auto named = library.GetNames().find(written.name.c_str());
        ASSERT_NE(named, library.GetNames().end());
        EXPECT_EQ(named->second, written.id);
    }
    // The ids the game itself asks for.
    for (int id : {demodata::kPlayerTemplate, demodata::kCameraTemplate, demodata::kAIControllerTemplate,
                   demodata::kPistolTemplate, 9074})
        EXPECT_EQ(library.GetTemplates().count(id), 1u) << id;
}

TEST_F(ActorsDataTest, WeaponsFireThePooledBulletAndMatchTheirPickups)
{
    CGameObjectManager library(m_files);
    struct Case
    {
        int weapon;
        int type;
        int category;
        int clip;
        int pickup;
        int ammo;
    };
    const Case cases[] = {
        {demodata::kPistolTemplate, 1, 1, 12, -1, demodata::kPistolAmmoTemplate},
        {demodata::kRifleTemplate, 4, 2, 30, demodata::kRiflePickupTemplate, demodata::kRifleAmmoTemplate},
        {demodata::kSoldierWeaponTemplate, 1, 1, 12, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weapon);
        const auto* weapon = RecordOf<CComponentWeapon>(library, c.weapon, 30);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->m_weaponType, c.type);
        EXPECT_EQ(weapon->m_upgradeItem, c.category);
        EXPECT_EQ(weapon->m_clipSize, c.clip);
        EXPECT_EQ(weapon->m_pellets, 1);
        EXPECT_EQ(weapon->m_bulletObject, demodata::kBulletTemplate);
        EXPECT_NE(library.GetComponentTemplateFromObject(weapon->m_bulletObject, 26), nullptr);
        // The flash shown at the muzzle is an effect object of the effect database's flash.
        const auto* flash = RecordOf<CComponentBuiltinEffect>(library, weapon->m_muzzleEffect, 71);
        ASSERT_NE(flash, nullptr);
        EXPECT_STREQ(flash->m_effectName.c_str(), "muzzle_flash");
        EXPECT_EQ(weapon->m_bulletTimeMuzzleEffect, weapon->m_muzzleEffect);
        EXPECT_EQ(weapon->m_pickupObject, c.pickup);
        EXPECT_EQ(weapon->m_ammunitionObject, c.ammo);
        for (int pickup : {c.pickup, c.ammo})
        {
            if (pickup < 0)
                continue;
            // The pickup left for this weapon gives this weapon or its rounds.
            const auto* item = RecordOf<CComponentPickableItem>(library, pickup, 54);
            ASSERT_NE(item, nullptr) << pickup;
            EXPECT_EQ(item->m_weapon, c.weapon);
            EXPECT_EQ(item->m_weaponType, c.type);
            EXPECT_EQ(item->m_ammunitionKind, c.category);
            EXPECT_GT(item->m_amount, 0);
        }
    }
}

TEST_F(ActorsDataTest, EveryFileATemplateNamesIsInTheArchives)
{
    CGameObjectManager library(m_files);
    std::set<std::string> files;
    for (const auto& [id, components] : library.GetTemplates())
        for (const auto& [type, data] : components)
        {
            // Per-instance meshes come with the level's records.
            if (const auto* mesh = dynamic_cast<const CComponentMesh*>(data.m_record))
                if (data.m_fixed)
                    files.insert(mesh->m_meshFile.c_str());
            if (const auto* npc = dynamic_cast<const CComponentNPCAnimated*>(data.m_record))
                for (const auto& file : npc->m_files)
                    files.insert(file.m_file.c_str());
            if (const auto* player = dynamic_cast<const CComponentPlayerAnimation*>(data.m_record))
                for (const auto& file : player->m_files)
                    files.insert(file.m_file.c_str());
            if (const auto* soldier = dynamic_cast<const CComponentSoldierAI*>(data.m_record))
                files.insert(std::string(soldier->m_automaton.c_str()) + ".graphml");
            if (const auto* civilian = dynamic_cast<const CComponentCivilianAI*>(data.m_record))
                files.insert(std::string(civilian->m_automatFile.c_str()) + ".graphml");
        }
    // Characters, the player's arms, weapons, pickups, the level's door and barrel, automata.
    EXPECT_GE(files.size(), 12u);
    for (const std::string& file : files)
        EXPECT_TRUE(Served(file)) << file;
}

/// Big-endian 32-bit ints of a level file.
std::int32_t BigEndianInt(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | bytes.at(at + i);
    return static_cast<std::int32_t>(value);
}

TEST_F(ActorsDataTest, EveryObjectTheLevelsPlaceOrPoolHasItsTemplate)
{
    // Record types the level reads itself; any other type is an object of that template.
    const std::set<std::int32_t> levelRecords = {1,     1001,  1025,  3001,  3002,  13514, 13571,
                                                 13572, 13579, 13591, 13593, 13596, 13608, 13612};
    CGameObjectManager library(m_files);
    for (const char* levelFile :
         {demodata::kMissionLevelFile, demodata::kMenuLevelFile, demodata::kMultiplayerLevelFile})
    {
        SCOPED_TRACE(levelFile);
        io::IReadFile* file = m_files->customCreateAndOpenFile(levelFile);
        ASSERT_NE(file, nullptr);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->getSize()));
        EXPECT_EQ(file->read(bytes.data(), static_cast<unsigned int>(bytes.size())),
                  static_cast<int>(bytes.size()));
        file->drop();
        const std::int32_t count = BigEndianInt(bytes, 4);
        std::size_t at = 8;
        int objects = 0;
        for (std::int32_t record = 0; record < count; ++record)
        {
            const std::int32_t type = BigEndianInt(bytes, at);
            const std::int32_t size = BigEndianInt(bytes, at + 4);
            ASSERT_GE(size, 0);
            if (type == 1)
            {
                // The pools: template id, initial and largest count each.
                const std::int32_t pools = BigEndianInt(bytes, at + 8);
                for (std::int32_t pool = 0; pool < pools; ++pool)
                {
                    const std::int32_t pooled =
                        BigEndianInt(bytes, at + 12 + 12 * static_cast<std::size_t>(pool));
                    EXPECT_EQ(library.GetTemplates().count(pooled), 1u) << "pool of " << pooled;
                }
            }
            else if (levelRecords.count(type) == 0)
            {
                EXPECT_EQ(library.GetTemplates().count(type), 1u) << "object of template " << type;
                ++objects;
            }
            at += 8 + static_cast<std::size_t>(size);
        }
        EXPECT_EQ(BigEndianInt(bytes, at), -1);
        EXPECT_GT(objects, 0);
    }
}

// ---- The automata ----

/// Steps an automaton with conditions the test sets and records the instructions its states run
/// on entry.
class ScriptedBrain : public StateAutomat::Interface
{
public:
    Structs::SA_State* SA_CreateStateData(int type, CMemoryStream* stream) override
    {
        return type == 1 && stream != nullptr ? Structs::GameObjectState::Read(*stream) : nullptr;
    }
    int SA_CheckCondition(const StateAutomat::State&, int condition) override
    {
        const auto found = conditions.find(condition);
        if (found != conditions.end())
            return found->second;
        // Condition 135 (health plus one, 0 when dead): alive at full health unless a case says.
        return condition == 135 ? 101 : 0;
    }
    void SA_OnFocusGain(StateAutomat::State& state) override
    {
        const auto* record = dynamic_cast<const Structs::GameObjectState*>(state.state_template);
        if (record != nullptr && record->entry_instruction != -1)
            instructions.emplace_back(record->entry_instruction, record->entry_parameter);
    }

    std::map<int, int> conditions;
    std::vector<std::pair<int, int>> instructions;
};

struct AutomatCase
{
    const char* what;
    std::map<int, int> conditions;
    int state;
    std::vector<std::pair<int, int>> instructions;
};

/// Enters the automaton `name` with `conditions` set and lets it step once.
void RunCase(const std::string& name, const AutomatCase& c)
{
    SCOPED_TRACE(c.what);
    ScriptedBrain brain;
    brain.conditions = c.conditions;
    StateAutomat automat(brain, nullptr);
    automat.Load(&name, 1);
    ASSERT_GT(automat.GetStateCount(), 0);
    automat.Enter();
    automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), c.state);
    EXPECT_EQ(brain.instructions, c.instructions);
}

// Conditions: 36 target in attack range, 39 has a waypoint, 41 clip empty, 42 target visible and
// no shot running, 44 heard a shot, 73 ms since the last mark, 118 has a target, 147 target in
// view and visible. Instructions: 4 alert, 10 fire, 12 mark the time, 21 run to the waypoint,
// 22 approach, 36 refill the clip. States: 0 idle, 1 alerted, 2 fire, 3 reload, 4 approach,
// 5 stop, 6 pause, 7 refill, 8 dead, 9 patrol; 135 is the health plus one, 0 when dead.
TEST_F(ActorsDataTest, SoldierAutomatFightsItsTarget)
{
    const AutomatCase cases[] = {
        {"dead with a visible target in range", {{135, 0}, {118, 1}, {36, 1}, {42, 1}}, 8, {}},
        {"nobody around", {}, 0, {}},
        {"a target in range but hidden", {{118, 1}, {36, 1}}, 1, {{4, 0}}},
        {"a visible target in range", {{118, 1}, {36, 1}, {42, 1}}, 6, {{4, 0}, {10, 0}, {12, 0}}},
        {"an empty clip", {{118, 1}, {36, 1}, {41, 1}}, 3, {{4, 0}, {12, 0}}},
        {"a target out of range", {{118, 1}}, 4, {{4, 0}, {22, 0}}},
        {"sent to a waypoint", {{39, 1}}, 9, {{21, 0}}},
        {"sent to a waypoint, a target in range but hidden", {{39, 1}, {118, 1}, {36, 1}}, 9, {{21, 0}}},
        {"sent to a waypoint, a target in sight", {{39, 1}, {118, 1}, {36, 1}, {147, 1}}, 1, {{4, 0}}},
        {"sent to a waypoint, a shot heard", {{39, 1}, {44, 1}, {118, 1}, {36, 1}}, 1, {{4, 0}}},
        {"sent to a waypoint and dead", {{39, 1}, {135, 0}}, 8, {}},
    };
    for (const AutomatCase& c : cases)
        RunCase(demodata::kSoldierAutomat, c);
}

/// The number of times `instruction` ran.
int Count(const ScriptedBrain& brain, int instruction)
{
    int count = 0;
    for (const auto& run : brain.instructions)
        count += run.first == instruction ? 1 : 0;
    return count;
}

TEST_F(ActorsDataTest, SoldierFiresOneRoundASecondAndReloadsInOneAndAHalf)
{
    ScriptedBrain brain;
    brain.conditions = {{118, 1}, {36, 1}, {42, 1}};
    StateAutomat automat(brain, nullptr);
    const std::string name = demodata::kSoldierAutomat;
    automat.Load(&name, 1);
    automat.Enter();
    automat.Update(33);
    ASSERT_EQ(automat.GetStateId(automat.GetCurrentState()), 6);
    EXPECT_EQ(Count(brain, 10), 1);
    // Within the second after the mark nothing more is fired, the target in sight or not.
    brain.conditions[73] = 1000;
    for (int frame = 0; frame < 5; ++frame)
        automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 6);
    EXPECT_EQ(Count(brain, 10), 1);
    // Past it, with the target hidden: back to alerted, no shot.
    brain.conditions = {{118, 1}, {36, 1}, {73, 1001}};
    automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 1);
    EXPECT_EQ(Count(brain, 10), 1);
    // The target shows again: the second round, and the clip is then empty: the reload begins
    // with a mark and refills the clip 1.5 s later.
    brain.conditions = {{118, 1}, {36, 1}, {42, 1}};
    automat.Update(33);
    EXPECT_EQ(Count(brain, 10), 2);
    brain.conditions = {{118, 1}, {36, 1}, {41, 1}};
    automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 3);
    EXPECT_EQ(Count(brain, 36), 0);
    brain.conditions = {{118, 1}, {36, 1}, {73, 1500}};
    automat.Update(33);
    EXPECT_EQ(Count(brain, 36), 0);
    brain.conditions = {{118, 1}, {36, 1}, {73, 1501}};
    automat.Update(33);
    EXPECT_EQ(Count(brain, 36), 1);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 1);
}

TEST_F(ActorsDataTest, ASoldierKilledInAFightFiresNoMore)
{
    ScriptedBrain brain;
    brain.conditions = {{118, 1}, {36, 1}, {42, 1}};
    StateAutomat automat(brain, nullptr);
    const std::string name = demodata::kSoldierAutomat;
    automat.Load(&name, 1);
    automat.Enter();
    automat.Update(33);
    ASSERT_EQ(Count(brain, 10), 1);
    // Killed during the pause after his round; the target stays in sight and the pause runs out.
    brain.conditions = {{135, 0}, {118, 1}, {36, 1}, {42, 1}, {73, 5000}};
    for (int frame = 0; frame < 10; ++frame)
        automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 8);
    EXPECT_EQ(Count(brain, 10), 1);
}

// Conditions 83 to 86: the player runs past or across; 19 clip finished. Instructions: 7 watch the
// player, 8 stop watching. States: 0 idle, 1 watch, 2 release.
TEST_F(ActorsDataTest, CivilianWatchesThePlayerRunningBy)
{
    const AutomatCase cases[] = {
        {"nobody around", {}, 0, {}},
        {"passes on the right", {{83, 1}}, 1, {{7, 0}}},
        {"crosses ahead", {{86, 1}}, 1, {{7, 0}}},
        // The watch clip ends while the player still passes: it lets go, stands idle and watches
        // again, where the step ends (a state entered twice at one time ends the step).
        {"passes on, watch over", {{84, 1}, {19, 1}}, 1, {{7, 0}, {8, 0}, {7, 0}}},
    };
    for (const AutomatCase& c : cases)
        RunCase(demodata::kCivilianAutomat, c);

    // The player has gone by the time the watch clip ends: idle again for good.
    ScriptedBrain brain;
    brain.conditions = {{85, 1}};
    StateAutomat automat(brain, nullptr);
    const std::string name = demodata::kCivilianAutomat;
    automat.Load(&name, 1);
    automat.Enter();
    automat.Update(33);
    ASSERT_EQ(automat.GetStateId(automat.GetCurrentState()), 1);
    brain.conditions = {{19, 1}};
    automat.Update(33);
    automat.Update(33);
    EXPECT_EQ(automat.GetStateId(automat.GetCurrentState()), 0);
    const std::vector<std::pair<int, int>> watchedOnce = {{7, 0}, {8, 0}};
    EXPECT_EQ(brain.instructions, watchedOnce);
}

// ---- Characters and weapons ----

struct SceneCase
{
    const char* file;
    std::vector<const char*> nodes;
    std::vector<const char*> clips;
};

TEST_F(ActorsDataTest, ScenesHoldTheNodesAndClipsTheGameUses)
{
    const std::vector<const char*> bones = {"Bip01-node",       "Bip01_Head-node",  "Bip01_Spine1-node",
                                            "Bip01_Prop1-node", "Bip01_Prop2-node", "body-node"};
    const SceneCase cases[] = {
        {demodata::kSoldierAMesh, bones, {"npc_idle", "npc_aim_shoot", "npc_aim_reload", "npc_death_back"}},
        {demodata::kSoldierBMesh, bones, {"npc_aim_pause", "npc_hurt_front"}},
        {demodata::kCivilianMesh, bones, {"civ_idle", "civ_idle_watch"}},
        {demodata::kPlayerMesh, bones, {"mc_pistol_idle_all", "mc_pistol_run", "mc_pistol_aim_shoot"}},
        {demodata::kPistolMesh, {"weapon-node", "muzzle-node", "shell-node"}, {}},
        {demodata::kRifleMesh, {"weapon-node", "muzzle-node", "shell-node"}, {}},
        {demodata::kSoldierWeaponMesh, {"muzzle-node"}, {}},
        {demodata::kAmmoBoxMesh, {"ammo-node"}, {}},
    };
    // The material sets the characters' health records name.
    {
        const collada::CColladaDatabase sets(demodata::kMaterialSets, nullptr);
        for (const char* material : {"hurt", "dead"})
            EXPECT_NE(sets.constructMaterial(m_device->getVideoDriver(), material, nullptr), nullptr)
                << material;
    }
    for (const SceneCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), c.file, nullptr);
        ASSERT_NE(root, nullptr);
        for (const char* node : c.nodes)
            EXPECT_NE(root->getSceneNodeFromUID(node), nullptr) << node;
        root->drop();
        const collada::CColladaDatabase database(c.file, nullptr);
        for (const char* clip : c.clips)
        {
            const collada::SAnimationClip* found = database.getAnimationClip(clip);
            ASSERT_NE(found, nullptr) << clip;
            EXPECT_LT(found->Start, found->End) << clip;
        }
    }
}

// A match draws each player index with its own model (the level's per-index list) from the
// library's match templates: every one is a whole body with the hands' prop bones and the player's
// body clips, its deaths among them.
TEST_F(ActorsDataTest, MatchTemplatesAndEveryPlayerIndexsModelAreServed)
{
    CGameObjectManager library(m_files);
    for (int id : {1004, 1002})
    {
        ASSERT_EQ(library.GetTemplates().count(id), 1u) << id;
        std::set<int> types;
        for (const auto& [type, data] : library.GetTemplates().at(id))
            types.insert(type);
        // The mesh and the player's body animation; the local player's component (33) or the
        // remote avatar's (34).
        for (int type : {1, 32, id == 1004 ? 33 : 34})
            EXPECT_EQ(types.count(type), 1u) << id << " component " << type;
    }
    const char* const models[12] = {"MC.vdae",          "el_diablo.vdae", "mex_gang_05.vdae", "zavizuv.vdae",
                                    "mex_gang_04.vdae", "tovarine.vdae",  "mex_gang_02.vdae", "swat_03.vdae",
                                    "mex_gang_05.vdae", "swat_03.vdae",   "mex_gang_04.vdae", "swat_03.vdae"};
    for (const char* model : models)
    {
        SCOPED_TRACE(model);
        ASSERT_TRUE(Served(model));
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), model, nullptr);
        ASSERT_NE(root, nullptr);
        for (const char* node : {"Bip01-node", "Bip01_Head-node", "Bip01_Prop1-node", "Bip01_Prop2-node"})
            EXPECT_NE(root->getSceneNodeFromUID(node), nullptr) << node;
        root->drop();
        const collada::CColladaDatabase database(model, nullptr);
        // Besides moving, a match's avatar dies with one of its death clips.
        for (const char* clip :
             {"mc_pistol_idle_all", "mc_pistol_run", "mc_death_front", "mc_pistol_death1", "mc_pistol_death4",
              "mc_pistol_zw_hit_head_die_02", "mc_pistol_instant_death2"})
            EXPECT_NE(database.getAnimationClip(clip), nullptr) << clip;
    }
}

/// The events a clip of `database` fires when played from its start to its end, with their times
/// from the clip's start.
std::vector<std::pair<std::string, int>> EventsOfClip(const collada::CColladaDatabase& database,
                                                      const collada::SAnimationClip& clip)
{
    struct Sink
    {
        std::vector<std::pair<std::string, int>> events;
        int end = 0;
        int start = 0;
        static void On(const collada::STriggeredEvent& e, void* data)
        {
            Sink* sink = static_cast<Sink*>(data);
            // The offset is from the update's end back to the key.
            sink->events.push_back({e.Name, sink->end - sink->start - e.TimeOffset});
        }
    } sink;
    sink.start = clip.Start;
    sink.end = clip.End;
    const collada::SCollada* root = database.getRoot();
    collada::CEventsManager* manager =
        root != nullptr ? collada::CEventsManager::create(root->Events.get(), "clip events") : nullptr;
    if (manager == nullptr)
        return sink.events;
    manager->m_callback = &Sink::On;
    manager->m_userData = &sink;
    manager->onUpdate(clip.Start, clip.End, clip.Start, clip.End);
    manager->drop();
    return sink.events;
}

// Every clip the game starts on the player's arms or a soldier's body by name is in the scene, and
// plays the events the game waits for: the weapon change swaps the weapon midway (a 600 ms clip:
// at 300 ms), a reload loads the weapon near its end (a 1500 ms clip: at 1350 ms). The shotgun's
// pump and last-shell clips load nothing, or a full shotgun would start its last shell again.
TEST_F(ActorsDataTest, BodiesHoldTheClipsTheGameStartsByNameWithTheirEvents)
{
    using Events = std::vector<std::pair<std::string, int>>;
    struct ClipCase
    {
        const char* file;
        const char* clip;
        Events events;
    };
    const ClipCase cases[] = {
        {demodata::kPlayerMesh, "mc_weapon_change", {{"WEAPON_SWAP", 300}}},
        {demodata::kPlayerMesh, "mc_pistol_aim_reload", {{"RELOAD_END", 1350}}},
        {demodata::kPlayerMesh, "mc_m4a1_aim_reload", {{"RELOAD_END", 1350}}},
        {demodata::kPlayerMesh, "mc_remington_aim_reload", {{"RELOAD_END", 1350}}},
        {demodata::kPlayerMesh, "mc_remington_aim_reload_end", {}},
        {demodata::kPlayerMesh, "mc_remington_aim_shoot_reload", {}},
        {demodata::kPlayerMesh, "mc_remington_aim_shoot_reload_l", {}},
        {demodata::kPlayerMesh, "mc_death_front", {}},
        {demodata::kPlayerMesh, "mc_head_butt", {}},
        {demodata::kPlayerMesh, "mc_jump_over_fence_sprint", {}},
        {demodata::kPlayerMesh, "mc_jump_over_fence_standing", {}},
        {demodata::kPlayerMesh, "mc_fall_shoot_straight", {}},
        {demodata::kPlayerMesh, "mc_on_cargocart_01", {}},
        {demodata::kPlayerMesh, "jump_from_balcony_fall_150", {}},
        {demodata::kPlayerMesh, "mc_dogfight_loop", {}},
        {demodata::kPlayerMesh, "mc_pistol_aim_shoot", {}},
        {demodata::kPlayerMesh, "mc_pistol_idle_all", {}},
        // The door's: opened by hand, or kicked open.
        {demodata::kPlayerMesh, "mc_open_door", {}},
        {demodata::kPlayerMesh, "mc_open_door_kick", {}},
        {demodata::kSoldierAMesh, "mc_weapon_change", {{"WEAPON_SWAP", 300}}},
        {demodata::kSoldierAMesh, "mc_jump_over_fence_sprint", {}},
        {demodata::kSoldierBMesh, "mc_weapon_change", {{"WEAPON_SWAP", 300}}},
    };
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + c.clip);
        const collada::CColladaDatabase database(c.file, nullptr);
        const collada::SAnimationClip* clip = database.getAnimationClip(c.clip);
        ASSERT_NE(clip, nullptr);
        EXPECT_LT(clip->Start, clip->End);
        EXPECT_EQ(EventsOfClip(database, *clip), c.events);
    }
}

// The head turn of players and soldiers adds its angle to the head bone's first Euler angle (a turn
// about the bone's X axis) and rebuilds the bone. Every character's head bone has its X axis up the
// neck, so that 30 degrees turn the face 30 degrees to the left about the vertical (a target on the
// right takes a negative angle) and leave the head upright where it was.
TEST_F(ActorsDataTest, HeadsTurnAboutTheNeck)
{
    for (const char* file : {demodata::kSoldierAMesh, demodata::kCivilianMesh, demodata::kMatchModels[0],
                             demodata::kMatchModels[1]})
    {
        SCOPED_TRACE(file);
        collada::CRootSceneNode* root =
            collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), file, nullptr);
        ASSERT_NE(root, nullptr);
        scene::ISceneNode* head = root->getSceneNodeFromUID("Bip01_Head-node");
        ASSERT_NE(head, nullptr);
        root->updateAbsolutePosition(true);
        const core::vector3d<float> place = head->getAbsolutePosition();
        const float* rest = head->getAbsoluteTransformation().pointer();
        // The bone's X axis is world up; its Y axis (the face) world forward.
        const float restX[3] = {rest[0], rest[1], rest[2]};
        const float restY[3] = {rest[4], rest[5], rest[6]};
        const float up[3] = {0, 0, 1};
        const float ahead[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(restX[i], up[i], 1e-4f) << i;
            EXPECT_NEAR(restY[i], ahead[i], 1e-4f) << i;
        }

        core::CMatrix4<float> m = head->getRelativeTransformation();
        core::vector3d<float> angles = m.getRotationDegrees();
        angles.X += 30.0f;
        const core::vector3d<float> translation = m.getTranslation();
        m.setRotationRadians(angles * core::DEGTORAD);
        m.setTranslation(translation);
        head->setRelativeTransformation(m);
        root->updateAbsolutePosition(true);
        const float* turned = head->getAbsoluteTransformation().pointer();
        // Forward (0, 1, 0) turned 30 degrees to the left (towards −X): (−sin 30°, cos 30°, 0).
        const float face[3] = {-0.5f, 0.8660254f, 0.0f};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(turned[4 + i], face[i], 1e-3f) << i;
            EXPECT_NEAR(turned[i], up[i], 1e-3f) << i;
        }
        EXPECT_NEAR(head->getAbsolutePosition().getDistanceFrom(place), 0.0f, 1e-3f);
        root->drop();
    }
}

TEST_F(ActorsDataTest, CameraSceneLooksWhereItsObjectFaces)
{
    CGameObjectManager library(m_files);
    const auto* mesh = RecordOf<CComponentMesh>(library, demodata::kCameraTemplate, 1);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->m_meshFile.c_str(), demodata::kCameraMesh);

    collada::CRootSceneNode* root =
        collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), demodata::kCameraMesh, nullptr);
    ASSERT_NE(root, nullptr);
    scene::ISceneNode* camera = GetColladaCameraFromVisualScene(root, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->getUID(), "camera");
    // With the object unturned, the camera's -Z (where it looks) is world +Y and its +Y is +Z.
    root->updateAbsolutePosition();
    camera->getParent()->updateAbsolutePosition();
    camera->updateAbsolutePosition();
    const float* m = camera->getAbsoluteTransformation().pointer();
    const float looks[3] = {-m[8], -m[9], -m[10]};
    const float up[3] = {m[4], m[5], m[6]};
    const float wantLooks[3] = {0, 1, 0};
    const float wantUp[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(looks[i], wantLooks[i], 1e-5f) << i;
        EXPECT_NEAR(up[i], wantUp[i], 1e-5f) << i;
    }
    root->drop();
}

} // namespace
