/*
 * Exercises destructible props, rolling barrels, the affectable component and the drop tables
 * without a level file or real engine services. A typical test fills an lvc record, serialises it
 * to bytes, wraps those in a rewound memory stream and passes them through a component's Load and
 * then Init. Damage goes in through the owning object, and the outcome is read from the component
 * and from the logs of the Services fake. That fake installs itself as the global script, sound,
 * player and level service, so it must exist before components are used. Tests that depend on a
 * random draw set the global seed first, which makes every draw repeatable.
 */
#include "tests/support/services/CNullDamageReceiver.h"
#include "tests/support/services/CNullPlayerServices.h"
#include "tests/support/services/CNullScriptServices.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "game/level/CAffectableComponent.h"
#include "game/level/CDestroyableComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CPool.h"
#include "game/level/CRollingBarrelComponent.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/fx/FxComponents.h"
#include "game/level/DroppableItemsManager.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CComponentAffectable.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentDestroyable.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CContainerPool.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/CComponentRollingBarrel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "game/objects/IDamageReceiver.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/GolEffectRecord.h"
#include "tools/gol/GolWriter.h"
#include "tools/lvc/PropRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoundServices.h"
#include "tests/support/services/CNullSoldierAI.h"
#include "tests/support/services/CNullLevelSystems.h"

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Copies the first `length` bytes of a record into a fresh stream, so a test can cut a record
// anywhere by passing less than its full size. A length of 0 is valid and gives a stream with
// nothing to read.
std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes, std::size_t length)
{
    // The extra byte keeps the capacity above zero when `length` is 0, as in the first pass of the
    // cut loops. It does not count as content: the full-record test expects the read position to
    // equal the stream's size at the end.
    auto stream = std::make_unique<CMemoryStream>(static_cast<int>(length) + 1);
    stream->WriteData(bytes.Data().data(), static_cast<int>(length));
    // Writing moves the stream's position to the end, so without this rewind the component's Load
    // would find nothing to read.
    stream->SetPos(0);
    return stream;
}

std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes)
{
    return StreamOf(bytes, bytes.Size());
}

/// A level whose zones manager exists without a level file; the test owns the player.
class TestLevel : public CLevel
{
public:
    TestLevel() { m_zonesManager = new CZonesManager(); }
    // This body runs before the CLevel destructor, so the base finds no player pointer. The player
    // is a plain member of the fixture and must not be deleted through the level.
    ~TestLevel() override { m_player = nullptr; }
};

/// A component of any id doing nothing.
class PlainComponent : public IComponent
{
public:
    // The id is passed in by the caller, so one class can stand in for whichever component the
    // code under test looks up, such as the decal with id 31.
    PlainComponent(CGameObject* owner, int type) : IComponent(owner), m_type(type) {}
    int GetType() const override { return m_type; }
    void Update(int) override {}
    int m_type;
};

// A soldier reduced to the flag that an alert sets. It is both a component, found by its id 45,
// and a soldier AI, which is the interface that SetAffected arrives through.
class FakeSoldier : public PlainComponent, public CNullSoldierAI
{
public:
    explicit FakeSoldier(CGameObject* owner) : PlainComponent(owner, 45) {}
    int GetTeam() const override { return 1; }
    int GetKeepUpdating() const override { return 0; }
    void SetAffected(bool affected) override { m_affected = affected; }
    bool IsAffected() const override { return m_affected; }
    bool m_affected = false;
};

/// A health component with a fixed verdict that counts its hits.
class FakeHealth : public PlainComponent, public CNullDamageReceiver
{
public:
    // The verdict is fixed at construction and hits do not change it. A test can therefore make
    // the health component claim to be dead and check whether the object listens to it or to
    // another component.
    FakeHealth(CGameObject* owner, bool dead) : PlainComponent(owner, 17), m_dead(dead) {}
    void ReceiveDamage(CDamage& damage) override { m_hits.push_back(damage.m_amount); }
    bool IsDead() const override { return m_dead; }
    bool m_dead;
    std::vector<float> m_hits;
};

/// An object that records the damage it receives (the player in these tests).
class DamageTarget : public CGameObject
{
public:
    DamageTarget() : CGameObject(1) {}
    // Keeps a copy of the whole damage, not just the amount, because the blast tests also check
    // the weapon id, the attacker and the flags after the sender's own damage object may be gone.
    void ReceiveDamage(CDamage& damage) override { m_hits.push_back(damage); }
    std::vector<CDamage> m_hits;
};

/// The script host, the sounds, the animation components and the level systems as props use them.
class Services : public CNullScriptServices,
                 public CNullSoundServices,
                 public CNullPlayerServices,
                 public CNullLevelSystems
{
public:
    // What the fake knows about one object's animation: its clip names with their ids, and the
    // state of the clip being played. `current` has meaning once `hasCurrent` is true, which
    // PlayAnimation sets.
    struct SClip
    {
        std::map<std::string, int> ids;
        IPlayerServices::SAnimationState current;
        bool hasCurrent = false;
    };

    // Registers this one object behind all four global service interfaces, so components reach it
    // without being handed a pointer. Two live instances would overwrite each other's
    // registration.
    Services()
    {
        IScriptServices::Set(this);
        ISoundServices::Set(this);
        IPlayerServices::Set(this);
        ILevelSystems::Set(this);
    }
    // Clears the four globals again, so no later test can reach this object through a dangling
    // pointer.
    ~Services() override
    {
        IScriptServices::Set(nullptr);
        ISoundServices::Set(nullptr);
        IPlayerServices::Set(nullptr);
        ILevelSystems::Set(nullptr);
    }

    // Scripts: every "Obj<id>_<event>" named in `handlers` has a reference; the started ones are
    // recorded by name.
    int LoadFromBuffer(const char*, int, const char* chunkName, bool) override
    {
        chunks.push_back(chunkName);
        // Zero stands for a successful compile. A test sets another value, such as 3, to make the
        // prop treat its script as broken.
        return compileStatus;
    }
    // A reference is the index of the name in `refNames`. Looking up the same name twice gives two
    // references, say 0 and 1, that both lead back to that name. Names missing from `handlers`
    // give -1 and take up no index.
    int GetFuncRef(const char* name) override
    {
        if (handlers.count(name) == 0)
            return -1;
        refNames.push_back(name);
        return static_cast<int>(refNames.size()) - 1;
    }
    void SetGlobal(const char*, int) override {}
    int StartFunction(int ref, int, ScriptParam*) override
    {
        // `at` checks the range, so starting a missing handler (-1, a huge value after the cast)
        // or an unknown reference throws and fails the test instead of passing unnoticed.
        started.push_back(refNames.at(static_cast<std::size_t>(ref)));
        return 1;
    }
    void SetCurrentObject(void*, int) override {}
    void StartCinematic() override {}
    void EndCinematic() override {}
    void SkipCinematic() override {}

    // Sounds.
    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vector3df&, int, bool) override
    {
        played.push_back(label);
        // Play and PlayEvent share one counter, so sound ids are unique across both. The first
        // sound gets 100, the next 101, which lets a test tell which start a component remembered.
        return nextEmitter++;
    }
    long long PlayEvent(const char* event, const vector3df&, int) override
    {
        events.push_back(event);
        return nextEmitter++;
    }
    void StopByHandleId(const char* label, long long id, int) override
    {
        // Joins label and id into one string, so a single comparison checks both. A component that
        // stops a sound it never started shows up with the id -1.
        stopped.push_back(std::string(label) + " " + std::to_string(id));
    }

    // Animation components of the objects listed in `clips`.
    bool ReadPlayer(CGameObject*, SPlayerView&) override { return false; }
    bool IsWatchingCinematic(CGameObject*) override { return false; }
    void StartCinematic(CGameObject*, const vector3df&, float) override {}
    void EndCinematic(CGameObject*) override {}
    bool IsCurrentWeaponSniper(CGameObject*) override { return false; }
    bool HasAnimationComponent(CGameObject* object) override { return clips.count(object) != 0; }
    // Stricter than HasAnimationComponent: an object that is listed in `clips` but has no clip
    // names has the component and yet no animator.
    bool HasAnimator(CGameObject* object) override
    {
        return clips.count(object) != 0 && !clips[object].ids.empty();
    }
    CComponentListenerArray* GetAnimationEventListeners(CGameObject*) override { return nullptr; }
    CComponentListenerArray* GetAnimationSecondEventListeners(CGameObject*) override { return nullptr; }
    // Uses `find` rather than the map's index operator, because the latter would add an entry for
    // an unlisted object and make it look animated from then on.
    int GetAnimationIdFromName(CGameObject* object, const char* name) override
    {
        auto it = clips.find(object);
        if (it == clips.end() || it->second.ids.count(name) == 0)
            return -1;
        return it->second.ids[name];
    }
    // Turns the id back into its clip name and logs it, then installs a fresh state for that
    // object. An id that matches no clip logs nothing but still counts as a current animation.
    void PlayAnimation(CGameObject* object, int id) override
    {
        for (const auto& entry : clips[object].ids)
            if (entry.second == id)
                animations.push_back(entry.first);
        SClip& clip = clips[object];
        clip.hasCurrent = true;
        // Starting a clip discards the previous loop, speed and end settings. A component
        // therefore has to set loop and speed after playing, and a test has to set `Ended` after
        // the clip has been started.
        clip.current = IPlayerServices::SAnimationState();
        // Looping is the fake's starting value, so a test that later finds it off knows that the
        // component switched it off.
        clip.current.Loop = true;
        clip.current.Length = 1000;
    }
    bool GetCurrentAnimation(CGameObject* object, SAnimationState& out) override
    {
        // `count` comes first so that asking about an unlisted object does not create an entry for
        // it. The caller's `out` stays untouched when the answer is false.
        if (clips.count(object) == 0 || !clips[object].hasCurrent)
            return false;
        out = clips[object].current;
        return true;
    }
    void SetCurrentAnimationLoop(CGameObject* object, bool loop) override
    {
        clips[object].current.Loop = loop;
    }
    void SetCurrentAnimationSpeed(CGameObject* object, float speed) override
    {
        clips[object].current.Speed = speed;
    }
    void SetCurrentAnimationPosition(CGameObject*, int) override {}

    // Level systems.
    CWeaponManager* CreateWeaponManager() override { return nullptr; }
    void DestroyWeaponManager(CWeaponManager*) override {}
    void EnsureEnemySounds() override {}
    void CreateAIController() override {}
    void DestroyAIController() override {}
    void CreateScriptHost() override {}
    void DestroyScriptHost() override {}
    vitrel::io::IFileSystem* GetFileSystem() override { return nullptr; }
    vitrel::scene::ISceneNode* GetGlobalRoot() override { return nullptr; }
    void UpdateScene(float) override {}
    void DrawScene() override {}
    void ClearScene() override {}
    void ClearActiveCamera() override {}
    void SwitchToNormalCamera() override {}
    void ReleaseRenderResources() override {}
    void ClearScriptAnimatedObject() override {}
    void ResetAI() override {}
    void UpdateAI(int) override {}
    void WeaponsOnLevelStart() override {}
    void AddLevelWeapons() override {}
    void UpdateWeapons(int) override {}
    void SetWeaponsPlayer(CGameObject*) override {}
    void DrawCrosshair(int) override {}
    void InitPickups() override {}
    void UpdatePickups(int) override {}
    void ResetPickups() override {}
    void UpdateQuickTap(int) override {}
    void ResetQuickTap() override {}
    void UpdateShaker(int) override {}
    void ResetShaker() override {}
    void UpdateEnemySounds(int) override {}
    CGameCamera* AsGameCamera(CGameObject*) override { return nullptr; }
    CPlayerBaseComponent* GetPlayerBaseComponent(CGameObject*) override { return nullptr; }
    PlayerComponent* GetPlayerComponent(CGameObject*) override { return nullptr; }
    void SetPlayerIndex(PlayerComponent*, int) override {}
    void SetPlayerCamera(PlayerComponent*, CGameCamera*) override {}
    void SetCameraTarget(CGameCamera*, CGameObject*, float, const vector3df&) override {}
    void ActivateDecal(IComponent* decal) override { decals.push_back(decal); }
    void RestartEffect(IComponent* effect) override { restarted.push_back(effect); }
    void DropItems(CGameObject* object) override { drops.push_back(object); }
    // Counts the reports of destroyed props. Props that die as children of another prop are
    // expected not to add to it.
    void OnObjectDestroyed() override { ++destroyedProps; }

    int compileStatus = 0;
    // Names of the script functions that exist, in the form `Obj<id>_OnEnter` for the on-hit
    // handler and `Obj<id>_OnExit` for the on-die handler. Fill it before the prop is initialised,
    // since the handlers are looked up by then.
    std::set<std::string> handlers;
    std::vector<std::string> refNames;
    std::vector<std::string> chunks;
    std::vector<std::string> started;
    std::vector<std::string> played;
    std::vector<std::string> events;
    std::vector<std::string> stopped;
    long long nextEmitter = 100;
    // Keyed by object address. An object that is not in the map has no animation component at all,
    // which is how a test makes an unanimated prop.
    std::map<CGameObject*, SClip> clips;
    std::vector<std::string> animations;
    std::vector<IComponent*> decals;
    std::vector<IComponent*> restarted;
    std::vector<CGameObject*> drops;
    int destroyedProps = 0;
};

// Builds a damage with nothing but the amount set; weapon, attacker and flags keep the defaults of
// CDamage.
CDamage Hit(float amount)
{
    CDamage damage;
    damage.m_amount = amount;
    return damage;
}

/// A level with one zone (and a second one for strangers), the player at the origin facing +Y and
/// the fake services.
class PropsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_zone = new CZone();
        m_otherZone = new CZone();
        m_level.GetZonesManager()->AddZone(m_zone);
        m_level.GetZonesManager()->AddZone(m_otherZone);
        // The player is known to the level but is put in neither zone. Anything that walks a
        // zone's objects does not meet it and has to reach it through the level.
        m_level.SetPlayer(&m_player);
    }

    /// An object of id `id` at `position` in `zone` (the zone owns it).
    CGameObject* Place(int id, const vector3df& position, CZone* zone = nullptr)
    {
        // The object is handed to its zone below and the tests keep a plain pointer to it, which
        // they must not delete.
        auto* object = new CGameObject(1);
        object->SetPosition(position);
        // Must come after SetPosition: SetId copies the object's current position into the record
        // it loads, so the record and the object agree on where the prop stands.
        SetId(object, id);
        zone = zone ? zone : m_zone;
        object->SetZone(zone);
        // Applies the zone's pending additions at once, so the object can be found in the zone
        // without running a level update first.
        zone->UpdateAddRemoveLists();
        return object;
    }

    // Gives the object its id the way a level does, by loading a base record from bytes. It is a
    // separate void function because ASSERT_TRUE can only be used in one; a failure leaves SetId,
    // while Place carries on with an object that has no id.
    static void SetId(CGameObject* object, int id)
    {
        lvc::Head head = lvc::HeadWithId(id);
        head.position[0] = object->GetPosition().X;
        head.position[1] = object->GetPosition().Y;
        head.position[2] = object->GetPosition().Z;
        auto stream = StreamOf(lvc::HeadBytes(head));
        auto* record = new CComponentBase();
        ASSERT_TRUE(record->Load(stream.get()));
        object->InitComponentBase(record, true);
    }

    /// A destroyable prop of id `id` from `record`, initialised.
    CDestroyableComponent* Destroyable(int id, const lvc::Destroyable& record, const vector3df& position,
                                       CZone* zone = nullptr)
    {
        // The component joins its object before Load and Init, and the object is already in its
        // zone with its id by then. The id matters because the script handler names are built from
        // it.
        CGameObject* object = Place(id, position, zone);
        auto* component = new CDestroyableComponent(object);
        object->AddComponent(component);
        // The stream ends with this function, so the component has to take everything it needs
        // during Load. Script handlers a test wants must be in `m_services` before the call; clips
        // can be added after it, followed by a second Init.
        auto stream = StreamOf(lvc::DestroyableBytes(record));
        component->Load(stream.get());
        component->Init();
        return component;
    }

    // Members are destroyed in reverse order: first the player, then the level, then the services.
    // The level is therefore torn down while the global services still answer, and its pointer to
    // the dead player is merely set to null.
    Services m_services;
    TestLevel m_level;
    DamageTarget m_player;
    CZone* m_zone = nullptr;
    CZone* m_otherZone = nullptr;
};

TEST(DroppableItemsManagerTest, TablesHoldTheirEntriesAndTotals)
{
    struct SCase
    {
        int level;
        std::size_t entries;
        int total;
    };
    // The totals are sums of weights and need not be 100: level 0 ends at 93 and level 7 at 109.
    // Levels outside the tables, here -1 and 12, must give an empty list and a total of 0.
    const SCase cases[] = {{0, 9, 93},    {1, 14, 100},  {2, 18, 100}, {3, 1, 100}, {4, 21, 100},
                           {5, 27, 104},  {6, 30, 103},  {7, 32, 109}, {8, 1, 100}, {9, 32, 106},
                           {10, 36, 107}, {11, 29, 108}, {-1, 0, 0},   {12, 0, 0}};
    DroppableItemsManager drops;
    for (const SCase& c : cases)
    {
        // The same manager is initialised again for every case, so Init must replace the old
        // table. If it appended, level 1 would show 9 + 14 = 23 entries instead of 14.
        drops.Init(c.level);
        EXPECT_EQ(drops.GetEntries().size(), c.entries) << "level " << c.level;
        EXPECT_EQ(drops.GetTotal(), c.total) << "level " << c.level;
    }
}

TEST(DroppableItemsManagerTest, ADrawGivesTheFirstEntryWhoseRunningSumReachesIt)
{
    struct SCase
    {
        int level;
        int draw;
        int id;
    };
    // Level 0 sums: 5, 30, 50, ... 93. Level 7: 9135 ends at 75, the two 9175 entries at 77 and
    // 83, 9141 at 85.
    const SCase cases[] = {{0, 0, -3},    {0, 5, -3},    {0, 6, -2},     {0, 30, -2},   {0, 31, 9138},
                           {0, 93, 5028}, {0, 94, 0},    {3, 0, -3},     {3, 100, -3},  {8, 57, -3},
                           {7, 75, 9135}, {7, 76, 9175}, {7, 77, 9175},  {7, 78, 9175}, {7, 83, 9175},
                           {7, 84, 9141}, {-1, 0, 0},    {11, 108, 9180}};
    DroppableItemsManager drops;
    for (const SCase& c : cases)
    {
        drops.Init(c.level);
        // For level 0, a draw of 5 still belongs to the first entry, whose sum is 5, while 6 falls
        // to the second, whose sum is 30. A draw of 94 lies beyond the last sum of 93 and gives 0,
        // the value for no item.
        EXPECT_EQ(drops.GetIdForDraw(c.draw), c.id) << "level " << c.level << " draw " << c.draw;
    }
}

TEST(DroppableItemsManagerTest, ThePickDrawsFromZeroToTheTotalWithTheGameRandom)
{
    // getRand(0, 93) is the second draw mod 94: seeds 0, 1 and 3 give 20, 42 and 87.
    struct SCase
    {
        std::uint32_t seed;
        int id;
    };
    DroppableItemsManager drops;
    drops.Init(0);
    for (const SCase& c : {SCase{0, -2}, SCase{1, 9138}, SCase{3, 5028}})
    {
        // The generator is global and each draw moves it on, so the seed is set again right before
        // every pick. With the sums 5, 30 and 50, the draw 20 gives -2 and 42 gives 9138; 87 falls
        // to 5028, whose sum is 93.
        g_nRandomSeed = c.seed;
        EXPECT_EQ(drops.GetRandomDroppableObjectID(), c.id) << "seed " << c.seed;
    }
    // Both levels hold a single entry of weight 100, so whatever is drawn from 0 to 100 must give
    // -3. Fifty seeds cover a spread of draws.
    for (int level : {3, 8})
    {
        drops.Init(level);
        for (std::uint32_t seed = 0; seed < 50; ++seed)
        {
            g_nRandomSeed = seed;
            EXPECT_EQ(drops.GetRandomDroppableObjectID(), -3) << "level " << level;
        }
    }
    // An empty table has a total of 0 and no entry to reach, and the pick must still return 0.
    drops.Init(-1);
    EXPECT_EQ(drops.GetRandomDroppableObjectID(), 0);
}

TEST(DestroyableRecordTest, ReadsEveryFieldInStreamOrder)
{
    lvc::Destroyable written;
    written.hitPoints = 77;
    written.children = {4, 5};
    // Nothing below checks this text, yet it has to be consumed: if the reader skipped it wrongly,
    // every field after it would be read from the wrong place.
    written.text = "unused";
    written.destroyAnimation = "break";
    // Two stages with different values, one without a sound, show that the entries keep their
    // order and that an empty string takes its place in the stream.
    written.hitProperties = {{10, "hit1", "snd1"}, {20, "hit2", ""}};
    written.hitEffect = 9001;
    written.hitEffectNode = "fx_hit";
    written.dieEffect = 9002;
    written.dieEffectNode = "fx_die";
    written.destroySounds = {"boom", ""};
    written.script = "function Obj1_OnEnter() end";
    written.decalObject = 12;
    written.blastRadius = 150;
    written.blastEdgeDamage = 5.0f;
    written.blastCentreDamage = 80.0f;
    // The four flags are not all equal, and the one false value sits between true ones. A reader
    // that drops a flag or reads them in another order is likely to show up here.
    written.blastHitsPlayer = true;
    written.blastFlag = false;
    written.disableCollision = true;
    written.hideWhenUnseen = true;
    auto stream = StreamOf(lvc::DestroyableBytes(written));
    // Goes through the template generator with component id 47 instead of creating the record
    // directly, so the link from id to record type is tested too. The cast gives null if another
    // type came back.
    std::unique_ptr<IComponentBase> base(GenerateComponentTemplate(47, stream.get()));
    auto* record = dynamic_cast<CComponentDestroyable*>(base.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_hitPoints, 77);
    EXPECT_EQ(record->m_children, (std::vector<int>{4, 5}));
    EXPECT_TRUE(record->m_hitStages);
    EXPECT_STREQ(record->m_destroyAnimation.c_str(), "break");
    ASSERT_EQ(record->m_hitProperties.size(), 2u);
    EXPECT_EQ(record->m_hitProperties[1].m_threshold, 20);
    EXPECT_STREQ(record->m_hitProperties[0].m_hitSound.c_str(), "snd1");
    EXPECT_EQ(record->m_hitEffect, 9001);
    EXPECT_STREQ(record->m_dieEffectNode.c_str(), "fx_die");
    ASSERT_EQ(record->m_destroySounds.size(), 2u);
    EXPECT_STREQ(record->m_script.c_str(), "function Obj1_OnEnter() end");
    EXPECT_EQ(record->m_decalObject, 12);
    EXPECT_EQ(record->m_blastRadius, 150);
    EXPECT_EQ(record->m_blastEdgeDamage, 5.0f);
    EXPECT_EQ(record->m_blastCentreDamage, 80.0f);
    EXPECT_TRUE(record->m_blastHitsPlayer);
    EXPECT_FALSE(record->m_blastFlag);
    EXPECT_TRUE(record->m_disableCollision);
    EXPECT_TRUE(record->m_hideWhenUnseen);
    // The reader must stop exactly at the end of the record. Bytes left over would be taken as the
    // start of whatever follows in a real file.
    EXPECT_EQ(stream->GetPos(), stream->GetSize());
}

TEST(DestroyableRecordTest, HostileRecordsFailWithoutCrashing)
{
    lvc::Destroyable full;
    full.children = {1, 2, 3};
    full.hitProperties = {{10, "a", "b"}};
    full.destroySounds = {"x"};
    const testsupport::GolBytes bytes = lvc::DestroyableBytes(full);
    vitrel::test::LogCapture log;
    // Every cut inside the record fails the read.
    for (std::size_t length = 0; length < bytes.Size(); ++length)
    {
        // The loop stops one byte short of the full record, because the complete length is the one
        // that loads. A new stream and a new record per pass keep one failed read from influencing
        // the next.
        auto stream = StreamOf(bytes, length);
        CComponentDestroyable record;
        EXPECT_FALSE(record.Load(stream.get())) << "cut at " << length;
    }
    // Huge counts claim more than the bytes left.
    for (int which = 0; which < 3; ++which)
    {
        lvc::Destroyable huge;
        testsupport::GolBytes hostile;
        // Written by hand up to the third list, in the reader's order: hit points, children count,
        // stage flag, two strings, hit stage count, two effects with their nodes, destroy sound
        // count. The counts not under test are 0, so the reader gets as far as the huge one.
        hostile.Int(10);
        // 0x7fffffff is the largest positive int, so a check for negative counts would let it
        // through. The reader has to compare the count with the bytes that are left before it
        // reserves memory or loops.
        hostile.Int(which == 0 ? 0x7fffffff : 0).Flag(true).Str("").Str("");
        hostile.Int(which == 1 ? 0x7fffffff : 0).Int(0).Str("").Int(0).Str("");
        hostile.Int(which == 2 ? 0x7fffffff : 0);
        auto stream = StreamOf(hostile);
        CComponentDestroyable record;
        EXPECT_FALSE(record.Load(stream.get())) << "count " << which;
    }
    // The same for the barrel and the affectable.
    const testsupport::GolBytes barrel = lvc::RollingBarrelBytes(lvc::RollingBarrel());
    for (std::size_t length = 0; length < barrel.Size(); ++length)
    {
        auto stream = StreamOf(barrel, length);
        CComponentRollingBarrel record;
        EXPECT_FALSE(record.Load(stream.get())) << "barrel cut at " << length;
    }
    // Three bytes cannot hold the four-byte float of the radius, so the shortest possible cut from
    // the end must already fail.
    auto shortAffectable = StreamOf(lvc::AffectableBytes(1.0f), 3);
    CComponentAffectable affectable;
    EXPECT_FALSE(affectable.Load(shortAffectable.get()));
}

TEST_F(PropsTest, ADamagedRecordLeavesAnInertProp)
{
    vitrel::test::LogCapture log;
    CGameObject* object = Place(1, vector3df(0, 0, 0));
    auto* component = new CDestroyableComponent(object);
    object->AddComponent(component);
    // Six bytes hold the complete hit points and half of the children count. The load therefore
    // fails after a usable value has been read, which is the case where a half-filled prop could
    // slip through.
    auto stream = StreamOf(lvc::DestroyableBytes(lvc::Destroyable()), 6);
    component->Load(stream.get());
    // Init is run on purpose after the failed load, since a level would carry on the same way. The
    // prop must then ignore a hit of 500, five times the default hit points, and count as alive.
    component->Init();
    CDamage damage = Hit(500.0f);
    object->ReceiveDamage(damage);
    EXPECT_FALSE(component->IsDestroyed());
    EXPECT_FALSE(object->IsDead());
}

TEST_F(PropsTest, HitStagesPlayOnePerHitOnceTheDamageTakenPassesTheThreshold)
{
    // Each case lists the hits in order and what they must cause together. For {25, 1, 1, 50} the
    // damage taken is 25, 26, 27 and 77: the first two hits play one stage each, the last two stay
    // below the closing 100, and 100 - 77 leaves 23.
    struct SCase
    {
        const char* name;
        std::vector<float> hits;
        std::vector<std::string> clips;
        std::vector<std::string> sounds;
        int hitPoints;
    };
    // Thresholds 10 and 20, then the closing 100. Damage taken must be strictly above a threshold.
    const SCase cases[] = {
        {"25 plays only the first stage", {25}, {"hit1"}, {"snd1"}, 75},
        {"then any hit plays the second", {25, 1}, {"hit1", "hit2"}, {"snd1", "snd2"}, 74},
        {"the closing entry is the full hit points", {25, 1, 1, 50}, {"hit1", "hit2"}, {"snd1", "snd2"}, 23},
        {"exactly at the threshold is not past it", {10}, {}, {}, 90},
        {"0.5 on the hit points truncates", {0.5f}, {}, {}, 99},
    };
    int id = 1;
    for (const SCase& c : cases)
    {
        lvc::Destroyable record;
        record.hitProperties = {{10, "hit1", "snd1"}, {20, "hit2", "snd2"}};
        CGameObject* object = Place(id, vector3df(0, 0, 0));
        // Listed before Load and Init, so the component can turn the clip names into ids there.
        // Each case uses a new id, which also gives it a handler name of its own.
        m_services.clips[object].ids = {{"hit1", 0}, {"hit2", 1}};
        m_services.handlers.insert("Obj" + std::to_string(id) + "_OnEnter");
        auto* component = new CDestroyableComponent(object);
        object->AddComponent(component);
        auto stream = StreamOf(lvc::DestroyableBytes(record));
        component->Load(stream.get());
        component->Init();
        // The logs are shared by all cases and may hold entries from setting up. Clearing them
        // here leaves just what the hits cause.
        m_services.animations.clear();
        m_services.played.clear();
        m_services.started.clear();
        for (float amount : c.hits)
        {
            CDamage damage = Hit(amount);
            // The hit goes through the object and not straight to the component, so the object's
            // choice of who receives damage is part of the test.
            object->ReceiveDamage(damage);
        }
        EXPECT_EQ(m_services.animations, c.clips) << c.name;
        EXPECT_EQ(m_services.played, c.sounds) << c.name;
        EXPECT_EQ(component->GetHitPoints(), c.hitPoints) << c.name;
        EXPECT_EQ(m_services.started.size(), c.hits.size()) << c.name << ": one on-hit run per hit";
        ++id;
    }
    // The name under which the prop hands its script to the script host. No case clears `chunks`,
    // so the first entry comes from the first prop.
    EXPECT_EQ(m_services.chunks.front(), "destroyableScript");
}

TEST_F(PropsTest, AfterAReInitTheClosingStageIsTheHitPointsItFoundThere)
{
    // Thresholds 10 and 20 on 100 hit points. A hit of 25 leaves 75; ReInit then closes the stage
    // list with 75 and heals to 100. Damage taken 11 (> 10), 21 (> 20), 76 (> 75): three stages,
    // the third wrapping to the first clip and sound.
    lvc::Destroyable record;
    record.hitProperties = {{10, "hit1", "snd1"}, {20, "hit2", "snd2"}};
    CGameObject* object = Place(1, vector3df(0, 0, 0));
    m_services.clips[object].ids = {{"hit1", 0}, {"hit2", 1}};
    auto* component = new CDestroyableComponent(object);
    object->AddComponent(component);
    auto stream = StreamOf(lvc::DestroyableBytes(record));
    component->Load(stream.get());
    component->Init();
    CDamage first = Hit(25);
    object->ReceiveDamage(first);
    component->ReInit();
    EXPECT_EQ(component->GetHitPoints(), 100);
    m_services.animations.clear();
    m_services.played.clear();
    // The hit points go from 100 to 89, 79 and 24. Had the closing stage stayed at 100, the 76
    // taken by the last hit would not pass it, and just two clips would play.
    for (float amount : {11.0f, 10.0f, 55.0f})
    {
        CDamage damage = Hit(amount);
        object->ReceiveDamage(damage);
    }
    EXPECT_EQ(m_services.animations, (std::vector<std::string>{"hit1", "hit2", "hit1"}));
    EXPECT_EQ(m_services.played, (std::vector<std::string>{"snd1", "snd2", "snd1"}));
    EXPECT_EQ(component->GetHitPoints(), 24);
}

TEST_F(PropsTest, ZeroPointFiveOnTenLeavesNine)
{
    lvc::Destroyable record;
    // 10 - 0.5 is 9.5, which is cut to 9. The difference is truncated, not the amount: cutting 0.5
    // to 0 first would leave 10, so even a tiny hit costs a whole point.
    record.hitPoints = 10;
    CDestroyableComponent* prop = Destroyable(1, record, vector3df(0, 0, 0));
    CDamage damage = Hit(0.5f);
    prop->GetOwner()->ReceiveDamage(damage);
    EXPECT_EQ(prop->GetHitPoints(), 9);
}

TEST_F(PropsTest, AmountsBeyondTheHitPointRangeSaturateAndNaNChangesNothing)
{
    // Blast and weapon amounts come from data files; 100 - amount may not fit an int.
    struct SCase
    {
        const char* name;
        float amount;
        int hitPoints;
        bool destroyed;
    };
    // The new hit points are worked out as a float and then limited to the int range. Healing is
    // not capped by the 100 of the record, which is why a huge negative amount ends at the largest
    // int.
    const SCase cases[] = {
        {"a huge hit destroys", 1e30f, std::numeric_limits<int>::min(), true},
        {"a huge negative hit heals to the top", -1e30f, std::numeric_limits<int>::max(), false},
        {"not a number is no damage", std::numeric_limits<float>::quiet_NaN(), 100, false},
    };
    int id = 1;
    for (const SCase& c : cases)
    {
        lvc::Destroyable record;
        CDestroyableComponent* prop = Destroyable(id++, record, vector3df(0, 0, 0));
        CDamage damage = Hit(c.amount);
        prop->GetOwner()->ReceiveDamage(damage);
        EXPECT_EQ(prop->GetHitPoints(), c.hitPoints) << c.name;
        EXPECT_EQ(prop->IsDestroyed(), c.destroyed) << c.name;
    }
}

TEST_F(PropsTest, TheKillingHitDropsTheDecalAndRunsOnlyTheDieHandler)
{
    CGameObject* decal = Place(50, vector3df(0, 0, 0));
    auto* decalComponent = new PlainComponent(decal, 31);
    decal->AddComponent(decalComponent);
    // Both handlers exist, so the missing `Obj1_OnEnter` in the log below proves that the killing
    // hit skips the on-hit handler.
    m_services.handlers = {"Obj1_OnEnter", "Obj1_OnExit"};
    lvc::Destroyable record;
    record.hitPoints = 10;
    record.decalObject = 50;
    // The hit of 10 is far above this threshold of 1 and would normally play the stage. Its clip
    // and sound must be absent, because a killing hit plays the destruction instead.
    record.hitProperties = {{1, "hit1", "snd1"}};
    record.destroyAnimation = "break";
    record.destroySounds = {"boom"};
    CDestroyableComponent* prop = Destroyable(1, record, vector3df(0, 0, 0));
    m_services.clips[prop->GetOwner()].ids = {{"hit1", 0}, {"break", 1}};
    // The clips can be listed only once the object exists, by which time the helper has already
    // run Init without them. The second Init lets the prop find "break".
    prop->Init();
    CDamage damage = Hit(10.0f);
    prop->GetOwner()->ReceiveDamage(damage);
    // The hit takes exactly the 10 hit points there are: reaching 0 is enough to be destroyed.
    EXPECT_TRUE(prop->IsDestroyed());
    EXPECT_TRUE(prop->GetOwner()->IsDead());
    EXPECT_EQ(m_services.decals, (std::vector<IComponent*>{decalComponent}));
    EXPECT_EQ(m_services.started, (std::vector<std::string>{"Obj1_OnExit"}));
    EXPECT_EQ(m_services.animations, (std::vector<std::string>{"break"}));
    EXPECT_EQ(m_services.played, (std::vector<std::string>{"boom"}));
    EXPECT_EQ(m_services.destroyedProps, 1);
    // Dying starts the countdown at its full length; it runs down in Update, not during the hit.
    EXPECT_EQ(prop->GetHideCountdown(), CDestroyableComponent::kHideDelay);
    // A destroyed prop ignores further hits.
    prop->GetOwner()->ReceiveDamage(damage);
    EXPECT_EQ(m_services.destroyedProps, 1);
    EXPECT_EQ(m_services.decals.size(), 1u);
}

TEST_F(PropsTest, TheDestroySoundIsDrawnAmongAllNamesSkippingEmptyOnes)
{
    struct SCase
    {
        std::vector<std::string> names;
        std::set<std::string> heard;
    };
    const SCase cases[] = {{{"boom"}, {"boom"}}, {{"boom", "", "crash"}, {"boom", "crash"}}, {{""}, {}}};
    int id = 1;
    for (const SCase& c : cases)
    {
        std::set<std::string> heard;
        for (std::uint32_t seed = 0; seed < 20; ++seed)
        {
            // Each pass gets its own seed and so its own draw, and the same draws come up in every
            // run.
            g_nRandomSeed = seed;
            lvc::Destroyable record;
            record.hitPoints = 1;
            record.destroySounds = c.names;
            // A new prop with a new id for every pass, since a destroyed one ignores hits and
            // would make no second sound.
            CDestroyableComponent* prop = Destroyable(id++, record, vector3df(0, 0, 0));
            m_services.played.clear();
            CDamage damage = Hit(1.0f);
            prop->GetOwner()->ReceiveDamage(damage);
            // One destruction makes one sound at most. None is allowed as well, because a list
            // whose name is empty has nothing to play.
            EXPECT_LE(m_services.played.size(), 1u);
            heard.insert(m_services.played.begin(), m_services.played.end());
        }
        // The sounds of all 20 seeds are gathered before comparing, so with three names both real
        // ones must turn up at least once and the empty one must never reach the sound service.
        EXPECT_EQ(heard, c.heard) << c.names.size() << " names";
    }
}

TEST_F(PropsTest, ANonKillingHitAlsoDropsTheDecal)
{
    CGameObject* decal = Place(50, vector3df(0, 0, 0));
    decal->AddComponent(new PlainComponent(decal, 31));
    lvc::Destroyable record;
    record.decalObject = 50;
    CDestroyableComponent* prop = Destroyable(1, record, vector3df(0, 0, 0));
    // One point off the default 100 leaves the prop standing, yet the decal must be dropped just
    // as for a killing hit.
    CDamage damage = Hit(1.0f);
    prop->GetOwner()->ReceiveDamage(damage);
    EXPECT_EQ(m_services.decals.size(), 1u);
}

TEST(DestroyableBlastTest, TheAmountRunsFromTheCentreToTheEdge)
{
    struct SCase
    {
        float distance;
        float radius;
        float amount;
    };
    // Centre 50, edge 10.
    const SCase cases[] = {{0, 100, 50}, {50, 100, 30}, {100, 100, 10}, {0, 0, 30}};
    // The amount falls in a straight line: halfway out it is 50 + (10 - 50) * 50 / 100 = 30. A
    // radius of 0 would mean dividing by zero, and the expected answer there is 30, the mean of
    // centre and edge.
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(CDestroyableComponent::BlastAmount(c.distance, c.radius, 50.0f, 10.0f), c.amount)
            << c.distance << " of " << c.radius;
}

TEST_F(PropsTest, TheBlastDamagesItsZoneWithinTheRadiusAndThePlayerWhenAsked)
{
    lvc::Destroyable target;
    target.hitPoints = 100;
    // Three targets around the origin: one exactly at the radius of 100, one a single unit beyond
    // it, and one right beside the bomb but in another zone.
    CDestroyableComponent* atRadius = Destroyable(2, target, vector3df(100, 0, 0));
    CDestroyableComponent* outside = Destroyable(3, target, vector3df(0, 101, 0));
    CDestroyableComponent* otherZone = Destroyable(4, target, vector3df(1, 0, 0), m_otherZone);
    m_player.SetPosition(vector3df(0, 50, 0));

    lvc::Destroyable bomb;
    bomb.hitPoints = 1;
    bomb.blastRadius = 100;
    bomb.blastCentreDamage = 50.0f;
    bomb.blastEdgeDamage = 10.0f;
    bomb.blastHitsPlayer = true;
    bomb.blastFlag = false;
    // The bomb has 1 hit point, so the hit of 5 sets it off within the same call and all blast
    // damage has been dealt when ReceiveDamage returns.
    CDestroyableComponent* prop = Destroyable(1, bomb, vector3df(0, 0, 0));
    CDamage damage = Hit(5.0f);
    prop->GetOwner()->ReceiveDamage(damage);

    // At the full radius the edge damage of 10 still applies, leaving 90, so the limit is
    // inclusive. The neighbour in the other zone keeps its 100 although it is just one unit away.
    EXPECT_EQ(atRadius->GetHitPoints(), 90);
    EXPECT_EQ(outside->GetHitPoints(), 100);
    EXPECT_EQ(otherZone->GetHitPoints(), 100);
    ASSERT_EQ(m_player.m_hits.size(), 1u);
    // The player stands at 50 of 100 and takes the halfway amount of 30. Being in no zone, it is
    // hit because the record asks for it.
    EXPECT_FLOAT_EQ(m_player.m_hits[0].m_amount, 30.0f);
    // A blast has neither a weapon nor an attacker, so code that handles such damage must cope
    // with -1 and null. Flag 2 sets it apart from a barrel's explosion, which leaves that flag
    // off.
    EXPECT_EQ(m_player.m_hits[0].m_weaponId, -1);
    EXPECT_EQ(m_player.m_hits[0].m_attacker, nullptr);
    EXPECT_TRUE(m_player.m_hits[0].m_flags[2]);
}

TEST_F(PropsTest, ABlastOfRadiusZeroOrWithoutPlayerFlagSparesThePlayer)
{
    struct SCase
    {
        int radius;
        bool hitsPlayer;
    };
    int id = 1;
    // The player stays at the origin, right where the bomb goes off, so distance cannot be what
    // spares it. In the first case it is the zero radius, in the second the record's flag.
    for (const SCase& c : {SCase{0, true}, SCase{100, false}})
    {
        m_player.m_hits.clear();
        lvc::Destroyable bomb;
        bomb.hitPoints = 1;
        bomb.blastRadius = c.radius;
        bomb.blastCentreDamage = 50.0f;
        bomb.blastHitsPlayer = c.hitsPlayer;
        CDestroyableComponent* prop = Destroyable(id++, bomb, vector3df(0, 0, 0));
        CDamage damage = Hit(5.0f);
        prop->GetOwner()->ReceiveDamage(damage);
        EXPECT_TRUE(m_player.m_hits.empty()) << c.radius;
    }
}

TEST_F(PropsTest, ChildrenDieWithTheirParentButNeverTwice)
{
    m_services.handlers = {"Obj2_OnExit", "Obj3_OnExit", "Obj3_OnEnter", "Obj4_OnExit"};
    lvc::Destroyable child;
    child.hitPoints = 10;
    CDestroyableComponent* dead = Destroyable(2, child, vector3df(0, 0, 0));
    // Put in the other zone to show that children are found by id across the whole level, unlike
    // the targets of a blast.
    CDestroyableComponent* alive = Destroyable(3, child, vector3df(0, 0, 0), m_otherZone);
    child.children = {3};
    lvc::Destroyable chained = child;
    chained.children = {3};
    CDestroyableComponent* middle = Destroyable(4, chained, vector3df(0, 0, 0));
    CDamage kill = Hit(10.0f);
    // Child 2 dies on its own first, which runs its die handler and counts as a destroyed prop.
    // Both logs are reset afterwards, so any new trace of it would mean that it died twice.
    dead->GetOwner()->ReceiveDamage(kill);
    m_services.started.clear();
    m_services.destroyedProps = 0;

    lvc::Destroyable parent;
    parent.hitPoints = 1;
    // One child that is already dead, one that has a child of its own, and an id that no object
    // has. The unknown id must simply be passed over.
    parent.children = {2, 4, 99};
    CDestroyableComponent* prop = Destroyable(1, parent, vector3df(0, 0, 0));
    CDamage damage = Hit(1.0f);
    prop->GetOwner()->ReceiveDamage(damage);
    // The middle prop's handler runs before that of its own child, so the chain goes from parent
    // to child. `Obj3_OnEnter` exists but is not run: dying with a parent does not count as a hit.
    EXPECT_EQ(m_services.started, (std::vector<std::string>{"Obj4_OnExit", "Obj3_OnExit"}));
    // A prop killed through its parent ends at -1, while the one killed by an exact hit stays at
    // 0. That 0 also shows that the parent left the dead child alone.
    EXPECT_EQ(alive->GetHitPoints(), -1);
    EXPECT_EQ(middle->GetHitPoints(), -1);
    EXPECT_EQ(dead->GetHitPoints(), 0);
    // Just the parent is reported to the level systems; the two children that went with it are
    // not.
    EXPECT_EQ(m_services.destroyedProps, 1);
}

TEST_F(PropsTest, ADestroyedPropHidesOnceTheDelayHasRunAndThePlayerLooksAway)
{
    struct SCase
    {
        const char* name;
        float propY;
        std::vector<int> steps;
        std::vector<bool> visibleAfter;
    };
    // The player stands at the origin facing +Y.
    const SCase cases[] = {
        {"behind the player: hidden when the delay has run", -100, {1999, 1}, {true, false}},
        {"in front: stays visible", 100, {2000, 5000}, {true, true}},
    };
    int id = 1;
    for (const SCase& c : cases)
    {
        lvc::Destroyable record;
        record.hitPoints = 1;
        record.hideWhenUnseen = true;
        CDestroyableComponent* prop = Destroyable(id++, record, vector3df(0, c.propY, 0));
        // Five seconds pass while the prop is whole. If the countdown ran before its destruction,
        // the first step of 1999 below would already hide the prop behind the player.
        prop->Update(5000);
        EXPECT_TRUE(prop->GetOwner()->IsVisible()) << c.name << ": an intact prop never hides";
        CDamage damage = Hit(1.0f);
        prop->GetOwner()->ReceiveDamage(damage);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            // For the prop behind the player, 1999 leaves one unit on the countdown and the next
            // step of 1 uses it up: 1999 + 1 = 2000. The prop in front stays visible even after
            // 7000.
            prop->Update(c.steps[i]);
            EXPECT_EQ(prop->GetOwner()->IsVisible(), c.visibleAfter[i]) << c.name << " step " << i;
        }
    }
    // The player walks past the one in front: it is now behind.
    m_player.SetPosition(vector3df(0, 200, 0));
    // Id 2 belongs to the second case, the prop at y = 100 that was still visible. With the player
    // now at y = 200 and facing +Y, it lies behind.
    auto* prop = dynamic_cast<CDestroyableComponent*>(m_zone->FindObject(2)->GetComponent(47));
    // A short frame is enough, because the delay ran out long ago and the prop was just waiting
    // for the player to look away.
    prop->Update(16);
    EXPECT_FALSE(prop->GetOwner()->IsVisible());

    // A prop whose record gives it no hit points counts as destroyed but never died: its idle
    // countdown hides nothing, behind the player or not.
    lvc::Destroyable none;
    none.hitPoints = 0;
    none.hideWhenUnseen = true;
    CDestroyableComponent* idle = Destroyable(id++, none, vector3df(0, 100, 0));
    ASSERT_TRUE(idle->IsDestroyed());
    idle->Update(5000);
    EXPECT_TRUE(idle->GetOwner()->IsVisible());
}

TEST_F(PropsTest, DamageGoesToHealthFirstThenTheAffectableAlertsTheZone)
{
    // 30 and 40 are the sides of a 3-4-5 triangle, so the distance is exactly 50, the alert radius
    // used below. The second soldier is half a unit too far, and the third is close but in another
    // zone.
    CGameObject* near = Place(10, vector3df(30, 40, 0));
    auto* nearSoldier = new FakeSoldier(near);
    near->AddComponent(nearSoldier);
    CGameObject* far = Place(11, vector3df(0, 50.5f, 0));
    auto* farSoldier = new FakeSoldier(far);
    far->AddComponent(farSoldier);
    CGameObject* stranger = Place(12, vector3df(1, 0, 0), m_otherZone);
    auto* strangerSoldier = new FakeSoldier(stranger);
    stranger->AddComponent(strangerSoldier);

    CGameObject* object = Place(1, vector3df(0, 0, 0));
    // This health component claims to be dead from the start. The object must still give it the
    // hit, and yet ask the destroyable whether the object is dead.
    auto* health = new FakeHealth(object, true);
    object->AddComponent(health);
    lvc::Destroyable record;
    record.hitPoints = 10;
    auto* destroyable = new CDestroyableComponent(object);
    object->AddComponent(destroyable);
    auto stream = StreamOf(lvc::DestroyableBytes(record));
    destroyable->Load(stream.get());
    destroyable->Init();
    auto* affectable = new CAffectableComponent(object);
    object->AddComponent(affectable);
    auto radius = StreamOf(lvc::AffectableBytes(50.0f));
    affectable->Load(radius.get());

    CDamage damage = Hit(5.0f);
    object->ReceiveDamage(damage);
    EXPECT_EQ(health->m_hits, (std::vector<float>{5.0f}));
    // The hit stops at the health component, so the destroyable keeps all of its 10 hit points.
    EXPECT_EQ(destroyable->GetHitPoints(), 10);
    EXPECT_FALSE(object->IsDead()) << "the destroyable decides, not the dead health component";
    EXPECT_TRUE(nearSoldier->IsAffected()) << "exactly at the radius";
    EXPECT_FALSE(farSoldier->IsAffected());
    EXPECT_FALSE(strangerSoldier->IsAffected());
}

TEST_F(PropsTest, WithoutHealthTheDestroyableTakesTheHitAndAnswersIsDead)
{
    // An object with neither component has nothing that could say it is alive and so counts as
    // dead. Tests that ask whether an object is dead need to give it one of the two first.
    CGameObject* plain = Place(2, vector3df(0, 0, 0));
    EXPECT_TRUE(plain->IsDead()) << "neither health nor destroyable";
    lvc::Destroyable record;
    record.hitPoints = 3;
    CDestroyableComponent* prop = Destroyable(1, record, vector3df(0, 0, 0));
    EXPECT_FALSE(prop->GetOwner()->IsDead());
    CDamage damage = Hit(3.0f);
    prop->GetOwner()->ReceiveDamage(damage);
    EXPECT_TRUE(prop->GetOwner()->IsDead());
    // Init makes it whole again.
    prop->ResetComponent();
    EXPECT_FALSE(prop->GetOwner()->IsDead());
    EXPECT_EQ(prop->GetHitPoints(), 3);
}

TEST_F(PropsTest, PropsSharingALibraryRecordKeepTheirOwnHitPoints)
{
    // Shared by both props and owned by the test. The props may read it but must not delete it,
    // and it is gone before the fixture tears down their objects.
    CComponentDestroyable shared;
    shared.m_hitPoints = 10;
    CDestroyableComponent* props[2];
    for (int i = 0; i < 2; ++i)
    {
        CGameObject* object = Place(i + 1, vector3df(0, 0, 0));
        props[i] = new CDestroyableComponent(object);
        // The template is set before Load, which then gets a null stream: all values come from the
        // shared record.
        props[i]->SetTemplate(&shared);
        object->AddComponent(props[i]);
        props[i]->Load(nullptr);
        props[i]->Init();
    }
    CDamage damage = Hit(10.0f);
    props[0]->GetOwner()->ReceiveDamage(damage);
    EXPECT_TRUE(props[0]->IsDestroyed());
    EXPECT_FALSE(props[1]->IsDestroyed());
    EXPECT_EQ(props[1]->GetHitPoints(), 10);
    // The props must count down their own copies. If the hit were written back to the record, the
    // second prop and every later user of it would start with less.
    EXPECT_EQ(shared.m_hitPoints, 10);
}

TEST_F(PropsTest, ACompileFailureLeavesBothHandlersUndefined)
{
    // Both functions would be found if the prop looked for them, so the -1 results below come from
    // the failed compile alone.
    m_services.handlers = {"Obj1_OnEnter", "Obj1_OnExit"};
    m_services.compileStatus = 3;
    CDestroyableComponent* prop = Destroyable(1, lvc::Destroyable(), vector3df(0, 0, 0));
    EXPECT_EQ(prop->GetOnHitHandler(), -1);
    EXPECT_EQ(prop->GetOnDieHandler(), -1);
}

/// A scene node with an asset UID.
class UidNode : public vitrel::scene::CEmptySceneNode
{
public:
    explicit UidNode(const char* uid) : m_uid(uid) {}
    // The pointer stays valid as long as the node lives, because the node keeps its own copy of
    // the text.
    const char* getUID() const override { return m_uid.c_str(); }
    std::string m_uid;
};

/// An effect component that records being shown.
class ShownEffect : public PlainComponent
{
public:
    // Uses id 71, the same under which the fixture registers its maker, so effects built from the
    // library become this class.
    explicit ShownEffect(CGameObject* owner) : PlainComponent(owner, 71) {}
    void SetVisible(bool visible) override { shown = visible; }
    bool shown = false;
};

/// The level's pool of one effect template (id 7), whose objects carry a `ShownEffect`.
class PropEffectsTest : public PropsTest
{
protected:
    // Ties three things together: the id of the template in the library, the pool made from it,
    // and the hit effect that a prop's record asks for.
    static constexpr int kEffectTemplate = 7;

    void SetUp() override
    {
        PropsTest::SetUp();
        // Replaces what the factory builds for id 71, and has to happen before the pools are
        // filled, since their elements are made from the library template then.
        CComponentFactory::RegisterMaker(
            71, [](CGameObject* owner) -> IComponent* { return new ShownEffect(owner); });
        testsupport::GolTemplate effect;
        effect.id = kEffectTemplate;
        effect.name = "spark";
        effect.components = {testsupport::GolComponent{71, true, testsupport::GolEffectRecord("fx_spark")}};
        testsupport::GolLibraryWriter writer;
        writer.Add(effect);
        // The bytes are kept in a member, so they outlive the local stream that reads them.
        m_bytes = writer.Write();
        CMemoryStream stream(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), false);
        ASSERT_TRUE(m_manager.Load(&stream));
        m_level.SetPoolObjectManager(&m_manager);
        CContainerPool entry;
        entry.m_templateId = kEffectTemplate;
        entry.m_initialCount = 1;
        // With one element and a limit of one, the pool cannot grow. A second request while the
        // first effect is in use has to take that one over.
        entry.m_limit = 1;
        m_level.Load(std::vector<CContainerPool>{entry});
        m_level.InitPools();
        // Library objects without a mesh have no scene node: give the element one.
        for (CGameObject* element : m_level.FindPool(kEffectTemplate)->GetFreeList())
            element->SetSceneNode(new vitrel::scene::CEmptySceneNode());
    }
    void TearDown() override
    {
        // The level holds a pointer to `m_manager`, which is a member of this derived fixture and
        // dies before the base's level does. Emptying the level here lets its pools go while the
        // manager still exists.
        m_level.Destroy();
        // The maker set in SetUp belongs to the factory and not to this fixture, so the effect
        // components are registered again for the tests that follow.
        FX_RegisterComponents();
    }

    std::vector<std::uint8_t> m_bytes;
    CGameObjectManager m_manager{nullptr};
};

TEST_F(PropEffectsTest, HitEffectsHangUnderTheirAttachNodeAndStealTheOldestWhenThePoolIsFull)
{
    lvc::Destroyable record;
    // Thresholds of 0 and 1 make two hits of 5 pass one stage each: 5 taken is above 0, then 10 is
    // above 1. The empty names leave the effect as the sole visible result of a stage.
    record.hitProperties = {{0, "", ""}, {1, "", ""}};
    record.hitEffect = kEffectTemplate;
    record.hitEffectNode = "muzzle";
    CGameObject* object = Place(1, vector3df(0, 0, 0));
    auto* root = new vitrel::scene::CEmptySceneNode();
    // The record names the node without the suffix the scene gives it.
    auto* attach = new UidNode("muzzle-node");
    root->addChild(attach);
    // Gives up the test's own reference; the root keeps the node alive. The pointer stays usable
    // as long as the root does.
    attach->drop();
    // The node tree has to be in place before Init, so the prop can look for its attach node
    // there.
    object->SetSceneNode(root);
    auto* prop = new CDestroyableComponent(object);
    object->AddComponent(prop);
    auto stream = StreamOf(lvc::DestroyableBytes(record));
    prop->Load(stream.get());
    prop->Init();

    CDamage damage = Hit(5.0f);
    object->ReceiveDamage(damage);
    ASSERT_EQ(m_services.restarted.size(), 1u);
    auto* effect = dynamic_cast<ShownEffect*>(m_services.restarted[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->shown);
    // The effect must hang under the named node and not under the object's root, otherwise it
    // would not follow that part of the prop.
    EXPECT_EQ(effect->GetOwner()->GetSceneNode()->getParent(), attach);
    // The pool's one element is in use: the second stage takes it over and restarts it.
    object->ReceiveDamage(damage);
    EXPECT_EQ(prop->GetStageCursor(), 2u);
    ASSERT_EQ(m_services.restarted.size(), 2u);
    EXPECT_EQ(m_services.restarted[1], m_services.restarted[0]);
}

/// Barrels: the object's animation has the clip "roll".
class BarrelTest : public PropsTest
{
protected:
    CRollingBarrelComponent* Barrel(const lvc::RollingBarrel& record, const vector3df& position,
                                    bool animated = true)
    {
        CGameObject* object = Place(m_nextId++, position);
        // Without this entry the object has no animation component, which gives the barrel nothing
        // to roll with.
        if (animated)
            m_services.clips[object].ids = {{"roll", 0}};
        auto* component = new CRollingBarrelComponent(object);
        object->AddComponent(component);
        auto stream = StreamOf(lvc::RollingBarrelBytes(record));
        component->Load(stream.get());
        component->Init();
        return component;
    }
    // Ids keep counting up through a test, so several barrels can share the zone without a clash.
    int m_nextId = 1;
};

TEST_F(BarrelTest, StartingDrawsTheExplosionDistanceFromTheMinimumBelowTheMaximum)
{
    lvc::RollingBarrel record;
    CRollingBarrelComponent* barrel = Barrel(record, vector3df(0, 0, 0));
    int lowest = 1000;
    int highest = 0;
    // The range has 300 values, and 2000 seeds are enough to meet both of its ends. The same
    // barrel is started each time, which is allowed and draws a new distance.
    for (std::uint32_t seed = 0; seed < 2000; ++seed)
    {
        g_nRandomSeed = seed;
        barrel->StartRolling();
        lowest = std::min(lowest, barrel->GetExplosionDistance());
        highest = std::max(highest, barrel->GetExplosionDistance());
    }
    EXPECT_EQ(lowest, 300);
    EXPECT_EQ(highest, 599);
    // Equal limits leave a span of zero, which a modulo cannot use. The distance then becomes 0
    // and not the minimum of 300.
    record.maxDistance = record.minDistance;
    CRollingBarrelComponent* flat = Barrel(record, vector3df(0, 0, 0));
    flat->StartRolling();
    EXPECT_EQ(flat->GetExplosionDistance(), 0);
}

TEST_F(BarrelTest, DistancesOutsideTheIntRangeSaturateAndNaNCountsAsZero)
{
    // A damaged record's distances must not be converted to int unchecked. The draw adds a 16-bit
    // random value modulo the span to the minimum.
    struct SCase
    {
        const char* name;
        float minDistance;
        float maxDistance;
        int lowest;
        int highest;
    };
    // In the second case the span is close to the top int, so the modulo leaves a 16-bit draw as
    // it is and the largest result is 300 + 65535 = 65835. The first case draws from 0 up to 599,
    // as if the minimum had been 0.
    const SCase cases[] = {
        {"NaN minimum is 0", std::numeric_limits<float>::quiet_NaN(), 600.0f, 0, 599},
        {"huge maximum is the top int", 300.0f, 1e30f, 300, 300 + 65535},
    };
    for (const SCase& c : cases)
    {
        lvc::RollingBarrel record;
        record.minDistance = c.minDistance;
        record.maxDistance = c.maxDistance;
        CRollingBarrelComponent* barrel = Barrel(record, vector3df(0, 0, 0));
        for (std::uint32_t seed = 0; seed < 50; ++seed)
        {
            g_nRandomSeed = seed;
            barrel->StartRolling();
            EXPECT_GE(barrel->GetExplosionDistance(), c.lowest) << c.name;
            EXPECT_LE(barrel->GetExplosionDistance(), c.highest) << c.name;
        }
    }
}

TEST_F(BarrelTest, ARollingBarrelExplodesOnClipEndDeathOrThePlayerComingNear)
{
    struct SCase
    {
        const char* name;
        float playerY;
        bool endClip;
        bool destroy;
        bool animated;
        int state;
    };
    // The explosion distance is drawn from [300, 301): 300. The barrel stands at the origin.
    const SCase cases[] = {
        {"rolling on", 1000, false, false, true, 1},
        {"the clip has ended", 1000, true, false, true, 2},
        {"destroyed", 1000, false, true, true, 2},
        {"the player is nearer than the distance", 299, false, false, true, 2},
        {"the player exactly at the distance", 300, false, false, true, 1},
        {"no animation", 1000, false, false, false, 2},
    };
    for (const SCase& c : cases)
    {
        lvc::RollingBarrel record;
        record.minDistance = 300;
        record.maxDistance = 301;
        // Puts the player out of reach again, because the previous case may have left it close
        // enough to set off the new barrel at once.
        m_player.SetPosition(vector3df(0, 1000, 0));
        CRollingBarrelComponent* barrel = Barrel(record, vector3df(0, 0, 0), c.animated);
        CGameObject* object = barrel->GetOwner();
        // The barrel is a destroyable prop: whole, it is not dead (an object with neither a
        // destroyable nor health would count as dead from the start).
        lvc::Destroyable destroyable;
        destroyable.hitPoints = 1;
        auto* prop = new CDestroyableComponent(object);
        object->AddComponent(prop);
        auto stream = StreamOf(lvc::DestroyableBytes(destroyable));
        prop->Load(stream.get());
        prop->Init();
        barrel->StartRolling();
        ASSERT_EQ(barrel->GetExplosionDistance(), 300);
        // An animated barrel must survive a quiet update first, which proves that the later change
        // is what sets it off. The one without animation would explode right here, before the
        // event log is cleared, so it skips this step.
        if (c.animated)
        {
            barrel->Update(16);
            EXPECT_EQ(barrel->GetState(), 1) << c.name << ": nothing happened yet";
        }
        m_player.SetPosition(vector3df(0, c.playerY, 0));
        // Has to follow StartRolling, since playing a clip replaces the state in which the end is
        // marked.
        if (c.endClip)
            m_services.clips[object].current.Ended = true;
        if (c.destroy)
        {
            CDamage damage = Hit(1.0f);
            object->ReceiveDamage(damage);
        }
        m_services.events.clear();
        // One update must be enough to notice the change. The player at 299 is inside the drawn
        // 300 and sets the barrel off; at exactly 300 it does not.
        barrel->Update(16);
        EXPECT_EQ(barrel->GetState(), c.state) << c.name;
        // The number of sound events doubles as a count of explosions: one when the barrel blew
        // up, none while it keeps rolling.
        EXPECT_EQ(m_services.events.size(), c.state == 2 ? 1u : 0u) << c.name;
    }
}

TEST_F(BarrelTest, TheExplosionDamagesThePlayerStrictlyInsideTheRadius)
{
    struct SCase
    {
        float playerX;
        std::size_t hits;
    };
    for (const SCase& c : {SCase{199.9f, 1}, SCase{200.0f, 0}})
    {
        m_player.m_hits.clear();
        m_player.SetPosition(vector3df(c.playerX, 0, 0));
        lvc::RollingBarrel record;
        // No barrel node: the object's position serves.
        CRollingBarrelComponent* barrel = Barrel(record, vector3df(0, 0, 0));
        // Entering the state does the work immediately, with no update in between: the sound is
        // played and the player is hurt inside this call.
        barrel->SetState(CRollingBarrelComponent::ES_EXPLODED);
        ASSERT_EQ(m_player.m_hits.size(), c.hits) << c.playerX;
        if (c.hits != 0)
        {
            // The full 50 applies even at 199.9 of 200. A barrel's explosion does not weaken with
            // distance, unlike a destroyable's blast, and its limit excludes the radius itself.
            EXPECT_FLOAT_EQ(m_player.m_hits[0].m_amount, 50.0f);
            EXPECT_FALSE(m_player.m_hits[0].m_flags[2]);
        }
    }
    // The player out of reach still hears the explosion, so both cases add an event.
    EXPECT_EQ(m_services.events,
              (std::vector<std::string>{"env_grenade_explosion", "env_grenade_explosion"}));
}

TEST_F(BarrelTest, StartedTwiceItRestartsTheClipAndKeepsTheLastSound)
{
    lvc::RollingBarrel record;
    CRollingBarrelComponent* bare = Barrel(record, vector3df(0, 0, 0));
    bare->StartRolling();
    // Without a barrel node no rolling sound starts.
    EXPECT_TRUE(m_services.played.empty());
    // -1 means that no rolling sound is held.
    EXPECT_EQ(bare->GetRollingSound(), -1);

    // Built by hand instead of through the helper, because the scene nodes must be attached before
    // Init, which looks up the node named "barrel".
    CGameObject* object = Place(m_nextId++, vector3df(0, 0, 0));
    auto* root = new vitrel::scene::CEmptySceneNode();
    auto* node = new vitrel::scene::CEmptySceneNode();
    node->setName("barrel");
    root->addChild(node);
    node->drop();
    object->SetSceneNode(root);
    m_services.clips[object].ids = {{"roll", 0}};
    auto* barrel = new CRollingBarrelComponent(object);
    object->AddComponent(barrel);
    auto stream = StreamOf(lvc::RollingBarrelBytes(record));
    barrel->Load(stream.get());
    barrel->Init();
    EXPECT_EQ(barrel->GetBarrelNode(), node);
    // The bare barrel above has played "roll" as well, which must not be counted here.
    m_services.animations.clear();
    barrel->StartRolling();
    barrel->StartRolling();
    EXPECT_EQ(m_services.animations, (std::vector<std::string>{"roll", "roll"}));
    EXPECT_EQ(m_services.played, (std::vector<std::string>(2, "sfx_metallic_barrel_roll_start_loop")));
    // The two starts received the ids 100 and 101. Just the last one is remembered, so a later
    // stop reaches the second sound.
    EXPECT_EQ(barrel->GetRollingSound(), 101);
    EXPECT_EQ(m_services.clips[barrel->GetOwner()].current.Speed, 1.0f);
    // The fake turns looping on with every start, so finding it off shows that the barrel switched
    // it off after playing. A looping clip would not come to the end that sets off the explosion.
    EXPECT_FALSE(m_services.clips[barrel->GetOwner()].current.Loop);
}

TEST_F(BarrelTest, ACheckpointStoresTheStateAndAnExplodedBarrelExplodesAgain)
{
    lvc::RollingBarrel record;
    // Ten units away is well inside the explosion radius, so each time the exploded state is
    // entered the player gets one more hit.
    m_player.SetPosition(vector3df(10, 0, 0));
    CRollingBarrelComponent* barrel = Barrel(record, vector3df(0, 0, 0));
    barrel->SetState(CRollingBarrelComponent::ES_EXPLODED);
    ASSERT_EQ(m_player.m_hits.size(), 1u);
    CMemoryStream saved(16);
    barrel->SaveSave(&saved);
    ASSERT_EQ(saved.GetPos(), 4);
    const unsigned char* bytes = saved.GetBuffer();
    // The whole save block is the state as a four-byte int, highest byte first: 2 becomes 0, 0, 0,
    // 2. The explosion distance is not part of it.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0, 0, 0, 2}));

    CRollingBarrelComponent* restored = Barrel(record, vector3df(0, 0, 0));
    m_services.events.clear();
    m_services.stopped.clear();
    // Saving left the position behind the block, so it is moved back before loading.
    saved.SetPos(0);
    restored->SaveLoad(&saved);
    EXPECT_EQ(restored->GetState(), CRollingBarrelComponent::ES_EXPLODED);
    // The state's entry actions run again: the sound, the player's damage within the radius.
    EXPECT_EQ(m_services.events, (std::vector<std::string>{"env_grenade_explosion"}));
    EXPECT_EQ(m_player.m_hits.size(), 2u);
    // Exploding stops the rolling sound without asking whether there is one. This barrel was never
    // started, so the id passed on is -1.
    EXPECT_EQ(m_services.stopped, (std::vector<std::string>{"sfx_metallic_barrel_roll_start_loop -1"}));

    // A rolling barrel rolls again without its sound and keeps its distance.
    CMemoryStream rolling(16);
    rolling.WriteInt(1);
    rolling.SetPos(0);
    m_services.played.clear();
    restored->SaveLoad(&rolling);
    EXPECT_EQ(restored->GetState(), CRollingBarrelComponent::ES_ROLLING);
    EXPECT_TRUE(m_services.played.empty());
    // 0 is the distance of a barrel that was never started by StartRolling. A new draw would have
    // given at least 300, so loading the rolling state does not draw.
    EXPECT_EQ(restored->GetExplosionDistance(), 0);

    // A cut block changes nothing.
    CMemoryStream cut(4);
    // Two bytes are half of the int that a load expects. Their value is 0 on purpose: if they were
    // taken as a state, the barrel would no longer be rolling.
    cut.WriteShort(0);
    cut.SetPos(0);
    vitrel::test::LogCapture log;
    restored->SaveLoad(&cut);
    EXPECT_EQ(restored->GetState(), CRollingBarrelComponent::ES_ROLLING);
}

} // namespace
