// The game sound's components: voices, footsteps and sound portals, made from their records by the
// object manager, and what each asks of the sound services.

#include "engine/core/quaternion.h"
#include "engine/io/CMemoryStream.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IEnemySounds.h"
#include "game/sound/CEnemySoundsComponent.h"
#include "game/sound/CFootstepSoundsComponent.h"
#include "game/sound/CSoundPortalComponent.h"
#include "game/sound/EnemySoundsManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/game/objects/ObjectFakes.h"
#include "tests/game/sound/RecordingSoundServices.h"
#include "tools/gol/SoundRecordWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using soundtest::RecordingSoundServices;
using soundtest::vector3df;
using testsupport::FootstepRecord;
using testsupport::GolBytes;
using testsupport::SoundPortalRecord;
using Lines = std::vector<std::string>;

/// Object placement as the base record holds it: id, position, rotation, scale, visible.
GolBytes Placement(std::int32_t id, const vector3df& position, const vector3df& scale)
{
    // The rotation is written as zero, so an object made from these bytes stands unrotated. The
    // portal tests further down turn a scene node instead.
    GolBytes bytes;
    bytes.Int(id)
        .Vec3(position.X, position.Y, position.Z)
        .Vec3(0, 0, 0)
        .Vec3(scale.X, scale.Y, scale.Z)
        .Flag(true);
    return bytes;
}

/// A library of one template (id 900) whose components are all read per object.
class SoundComponentsTest : public ::testing::Test
{
protected:
    // Registers the sound component kinds, then loads a library written in memory, so that Make
    // can create objects from template 900. ASSERT_TRUE ends the set-up at once if the library
    // doesn't load, since without the template no test here could make its object.
    void SetUp() override
    {
        SOUND_RegisterComponents();
        testsupport::GolTemplate entry;
        entry.id = 900;
        entry.name = "sound_things";
        // The order of this list is a contract with Make, which appends the per-object records in
        // the same order: placement, voice, portal, footsteps. Change one without the other and a
        // component would read bytes meant for its neighbour.
        entry.components = {{0, false, Placement(0, {0, 0, 0}, {1, 1, 1})},
                            {CEnemySoundsComponent::kType, false, testsupport::EnemySoundsRecord(0, 0)},
                            {CSoundPortalComponent::kType, false, SoundPortalRecord().Write()},
                            {CFootstepSoundsComponent::kType, false, FootstepRecord().Write()}};
        testsupport::GolLibraryWriter writer;
        writer.Add(entry);
        const std::vector<std::uint8_t> library = writer.Write();
        CMemoryStream stream(library.data(), static_cast<unsigned>(library.size()), false);
        ASSERT_TRUE(m_manager.Load(&stream));
    }

    /// An object of the template from per-object records, as a level makes it.
    std::unique_ptr<CGameObject> Make(const GolBytes& voice, const SoundPortalRecord& portal,
                                      const FootstepRecord& steps, const vector3df& position = {0, 0, 0},
                                      const vector3df& scale = {1, 1, 1})
    {
        // The base record comes first and the three component records follow in the template's
        // order. Object id 77 belongs to this instance; 900, passed to CreateObject, picks the
        // template.
        GolBytes instance = Placement(77, position, scale);
        instance.Append(voice).Append(portal.Write()).Append(steps.Write());
        CMemoryStream stream(instance.Data().data(), static_cast<unsigned>(instance.Size()), false);
        std::unique_ptr<CGameObject> object(m_manager.CreateObject(900, &stream, nullptr));
        // A null object is handed back for the caller to assert on, so the position check runs
        // just when there is something to check.
        if (object)
        {
            // The components must together consume the instance to its last byte. A component that
            // reads one field too many or too few shows up here, even if its own values happen to
            // look right.
            EXPECT_EQ(stream.GetPos(), static_cast<int>(instance.Size()));
        }
        return object;
    }

    // Declared before the manager, so it is built first and destroyed last. Tests read what was
    // asked of the sound services from its plays, stops and states.
    RecordingSoundServices sound;
    CGameObjectManager m_manager{nullptr};
};

TEST_F(SoundComponentsTest, TheObjectManagerMakesAllThreeFromTheirRecords)
{
    // Opened before Make, so that whatever is logged while the object is being created is caught.
    // The loop below then looks for a complaint about an unregistered kind.
    vitrel::test::LogCapture log;
    FootstepRecord steps;
    steps.stepIntervalMs = 400;
    steps.surfaces = {{ECT_Metal, {"sfx_step_metal_1"}}};
    SoundPortalRecord portal;
    portal.front = {{"m_radio", "near"}};
    std::unique_ptr<CGameObject> object = Make(testsupport::EnemySoundsRecord(6, 1), portal, steps);
    ASSERT_NE(object, nullptr);
    for (const auto& line : log.entries)
        EXPECT_EQ(line.text.find("no component of kind"), std::string::npos) << line.text;

    // The lookups use the plain numbers 46, 52 and 49, while the template is built from the kType
    // constants. If a constant changed, the object would still be created but these lookups would
    // fail, which guards the numbers used in data.
    auto* voice = dynamic_cast<CEnemySoundsComponent*>(object->GetComponent(46));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->GetType(), 46);
    EXPECT_EQ(voice->GetSoundGroup(), 6);
    EXPECT_TRUE(voice->GetDuckMusic());
    auto* footsteps = dynamic_cast<CFootstepSoundsComponent*>(object->GetComponent(52));
    ASSERT_NE(footsteps, nullptr);
    EXPECT_EQ(footsteps->GetType(), 52);
    auto* portalComponent = dynamic_cast<CSoundPortalComponent*>(object->GetComponent(49));
    ASSERT_NE(portalComponent, nullptr);
    EXPECT_EQ(portalComponent->GetType(), 49);

    // Init runs before the surface lists and the portal's plane are checked, because the plane is
    // worked out there. The current surface is still ECT_NoMaterial afterwards: nothing has called
    // SetCurrentSurface yet.
    object->Init(nullptr);
    ASSERT_EQ(footsteps->GetSurfaceSounds(ECT_Metal).size(), 1u);
    EXPECT_STREQ(footsteps->GetSurfaceSounds(ECT_Metal)[0], "sfx_step_metal_1");
    EXPECT_EQ(footsteps->GetCurrentSurface(), ECT_NoMaterial);
    // Without a scene node the portal stands unrotated: the plane z = 0 through the object.
    EXPECT_EQ(portalComponent->GetPlaneNormal(), vector3df(0, 0, 1));
    // The object stands at the origin, so the plane passes through it at distance 0.
    EXPECT_EQ(portalComponent->GetPlaneDistance(), 0.0f);
}

TEST_F(SoundComponentsTest, AVoiceSpeaksInItsRecordsGroupAndDucksTheMusicWhenItsFlagIsSet)
{
    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
    // Flag 2 is there to show that the byte is tested for being non-zero, not for being equal to
    // 1.
    const struct
    {
        std::int32_t group;
        std::uint8_t flag;
        bool ducks;
    } cases[] = {{6, 1, true}, {6, 0, false}, {9, 2, true}};
    for (const auto& c : cases)
    {
        // Group and flag are folded into one number for the trace: group 9 with flag 2 reads as
        // 92.
        SCOPED_TRACE(c.group * 10 + c.flag);
        std::unique_ptr<CGameObject> object =
            Make(testsupport::EnemySoundsRecord(c.group, c.flag), {}, {}, vector3df(5, 6, 7));
        ASSERT_NE(object, nullptr);
        // The recorder belongs to the fixture and outlives each pass of the loop, so the plays of
        // the case before are dropped; otherwise the count of one below would fail from the second
        // case on.
        sound.plays.clear();
        // The sounds manager is a singleton whose talk timing carries over from case to case and
        // from test to test. Passing a full interval keeps an earlier line from holding this one
        // back.
        EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
        const auto* voice = dynamic_cast<const IEnemySounds*>(object->GetComponent(46));
        ASSERT_NE(voice, nullptr);
        voice->PlayTalkSound();
        ASSERT_EQ(sound.plays.size(), 1u);
        const Lines& talk = EnemySoundsManager::GetInstance()->GetGroup(c.group).talkSounds;
        // Which line of the group is spoken is left open: membership in the group's talk list is
        // enough, so the test doesn't depend on the random pick.
        EXPECT_NE(std::find(talk.begin(), talk.end(), sound.plays[0].label), talk.end())
            << sound.plays[0].label;
        EXPECT_EQ(sound.plays[0].duckMusic, c.ducks);
        // The position is the one written into the placement record, so the voice is heard from
        // its owner and not from the origin.
        EXPECT_EQ(sound.plays[0].position, vector3df(5, 6, 7));
    }
}

TEST_F(SoundComponentsTest, AVoiceCriesWhenHurtAndCutsItsOwnTalkLineWhenItDies)
{
    std::unique_ptr<CGameObject> object = Make(testsupport::EnemySoundsRecord(0, 0), {}, {});
    ASSERT_NE(object, nullptr);
    const auto* voice = dynamic_cast<const IEnemySounds*>(object->GetComponent(46));
    ASSERT_NE(voice, nullptr);
    // Lets the talk interval pass first, so that the talk line is certain to be play 0, the hurt
    // cry play 1 and the death cry play 2. The checks below rely on those indices.
    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
    voice->PlayTalkSound();
    voice->PlayHurtSound();
    voice->PlayDieSound();
    ASSERT_EQ(sound.plays.size(), 3u);
    const EnemySoundsManager::EnemySoundGroup& gangster = EnemySoundsManager::GetInstance()->GetGroup(0);
    const auto holds = [](const Lines& lines, const std::string& label)
    { return std::find(lines.begin(), lines.end(), label) != lines.end(); };
    EXPECT_TRUE(holds(gangster.hurtSounds, sound.plays[1].label)) << sound.plays[1].label;
    EXPECT_TRUE(holds(gangster.dieSounds, sound.plays[2].label)) << sound.plays[2].label;
    // Three sounds were started but one is stopped: dying cuts the talk line and leaves the hurt
    // cry to finish.
    ASSERT_EQ(sound.stops.size(), 1u);
    EXPECT_EQ(sound.stops[0].label, sound.plays[0].label);
    // The stop carries the id that the talk play returned, not just the label, so another enemy
    // speaking the same line would not be silenced.
    EXPECT_EQ(sound.stops[0].id, sound.plays[0].id);
    EXPECT_EQ(sound.stops[0].fadeOutMs, 5);
}

TEST_F(SoundComponentsTest, AVoiceWithoutARecordSaysNothing)
{
    CGameObject owner(5);
    CEnemySoundsComponent voice(&owner);
    // A null stream stands for a missing record. The component has to accept it and stay without a
    // group to speak in.
    voice.Load(nullptr);
    // With the interval passed, the silence below can't be put down to the talk timing.
    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kTalkIntervalMs);
    voice.PlayTalkSound();
    voice.PlayHurtSound();
    voice.PlayDieSound();
    EXPECT_TRUE(sound.plays.empty());
}

// Footsteps --------------------------------------------------------------------------------------

/// A footstep component read from `record`, initialised, on `surface`.
struct Steps
{
    // Loads, initialises and then sets the surface, in that order: a footstep component comes out
    // of Init on ECT_NoMaterial, where no step is heard. The component is built on the address of
    // owner, so owner must be declared before it.
    Steps(const FootstepRecord& record, ECollisionTypes surface) : owner(3), component(&owner)
    {
        const GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        component.Load(&stream);
        component.Init();
        component.SetCurrentSurface(surface);
    }
    CGameObject owner;
    CFootstepSoundsComponent component;
};

TEST(FootstepSoundsTest, StepsFollowTheRecordsRhythmWhileRequested)
{
    // One update's input: whether a step is requested before it, and whether the services report
    // the step sound as still playing.
    struct Frame
    {
        bool requested;
        bool labelPlaying;
    };
    const Frame go{true, false}, idle{false, false}, busy{true, true};
    // With 100 ms frames and a 400 ms interval the count reaches 400 on frame 3, starts again from
    // 0 and reaches 400 on frame 7. With two idle frames in between it stands at 200 after frame 1
    // and reaches 400 on frame 5. When the label is busy on frame 3 the step is dropped, not
    // postponed: a postponed one would sound on frame 4, while the expected one comes on frame 7.
    const struct
    {
        const char* name;
        ECollisionTypes surface;
        std::vector<Frame> frames; // 100 ms each
        std::vector<int> stepFrames;
    } cases[] = {
        {"a step every fourth frame of 100 ms", ECT_Metal, {go, go, go, go, go, go, go, go, go}, {3, 7}},
        {"a frame without a request does not count", ECT_Metal, {go, go, idle, idle, go, go, go}, {5}},
        {"no surface: nothing", ECT_NoMaterial, {go, go, go, go, go, go, go, go}, {}},
        {"a surface without sounds: nothing", ECT_Rock, {go, go, go, go}, {}},
        {"a step still playing is skipped and the count starts again",
         ECT_Metal,
         {busy, busy, busy, busy, go, go, go, go},
         {7}},
    };
    FootstepRecord record;
    record.stepIntervalMs = 400;
    // A single label for the surface takes the random pick out of this test.
    record.surfaces = {{ECT_Metal, {"sfx_step_metal"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new recorder and a new component for each case, so that no count or play carries over.
        RecordingSoundServices sound;
        Steps steps(record, c.surface);
        std::vector<int> stepped;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            // Rebuilt on each frame, because the set holds what counts as playing at that moment.
            sound.playing.clear();
            if (c.frames[i].labelPlaying)
                sound.playing.insert("sfx_step_metal");
            // A request lasts for one update. The walker has to ask again on each frame, which is
            // why idle frames add nothing to the count.
            if (c.frames[i].requested)
                steps.component.RequestStep();
            // A play is tied to its frame by comparing the number of plays on both sides of
            // Update.
            const std::size_t before = sound.plays.size();
            steps.component.Update(100);
            if (sound.plays.size() != before)
                stepped.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(stepped, c.stepFrames);
        for (const auto& play : sound.plays)
        {
            EXPECT_EQ(play.label, "sfx_step_metal");
            EXPECT_EQ(play.fadeInMs, 0);
            EXPECT_FALSE(play.duckMusic);
        }
    }
}

TEST(FootstepSoundsTest, AStepPlaysOnlyFromWithinUpdate)
{
    RecordingSoundServices sound;
    FootstepRecord record;
    // With an interval of 0 a single requested update is enough, even one of 0 ms.
    record.stepIntervalMs = 0;
    record.surfaces = {{ECT_Wood, {"sfx_step_wood"}}};
    Steps steps(record, ECT_Wood);
    // The surface is set and has a sound, yet a direct call from outside Update plays nothing.
    steps.component.PlayRandomSound(ECT_Wood);
    EXPECT_TRUE(sound.plays.empty());
    steps.component.RequestStep();
    steps.component.Update(0);
    EXPECT_EQ(sound.Labels(), Lines{"sfx_step_wood"});
    // ReInit forgets the surface.
    steps.component.ReInit();
    steps.component.RequestStep();
    steps.component.Update(0);
    // Still the one play from before ReInit: the request and the update are the same as above, but
    // there is no surface to step on.
    EXPECT_EQ(sound.plays.size(), 1u);
}

TEST(FootstepSoundsTest, RecordEntriesAddUpPerSurfaceAndSurfacesWithoutListsAreLeftOut)
{
    RecordingSoundServices sound;
    FootstepRecord record;
    record.stepIntervalMs = 300;
    // Metal appears twice and collects 2 + 3 labels in record order. Grass has four entries, of
    // which the empty one is dropped, leaving 3. The lists for ECT_Count, ECT_NoMaterial, -1 and
    // 1000 name no usable surface and are left out whole.
    record.surfaces = {{ECT_Metal, {"m1", "m2"}},
                       {ECT_Grass, {"g1", "", "g2", "g3"}},
                       {ECT_Count, {"count"}},
                       {ECT_NoMaterial, {"none"}},
                       {-1, {"negative"}},
                       {1000, {"far"}},
                       {ECT_Metal, {"m3", "m4", "m5"}},
                       {ECT_NotSet, {"n1"}}};
    // Has to exist before Steps is built, since the record is read in that constructor.
    vitrel::test::LogCapture log;
    Steps steps(record, ECT_Metal);
    const auto names = [&](int surface)
    {
        Lines labels;
        for (const char* label : steps.component.GetSurfaceSounds(surface))
            labels.push_back(label);
        return labels;
    };
    EXPECT_EQ(names(ECT_Metal), (Lines{"m1", "m2", "m3", "m4", "m5"}));
    EXPECT_EQ(names(ECT_Grass), (Lines{"g1", "g2", "g3"}));
    EXPECT_EQ(names(ECT_NotSet), Lines{"n1"});
    std::size_t total = 0;
    for (int surface = 0; surface < CFootstepSoundsComponent::kSurfaceCount; ++surface)
        total += steps.component.GetSurfaceSounds(surface).size();
    // 5 for metal, 3 for grass and 1 for ECT_NotSet. Summing over the whole range shows that no
    // label of a rejected list ended up under some other surface.
    EXPECT_EQ(total, 9u);
    // At least one log line for each of the four rejected lists; the bound leaves room for further
    // lines.
    EXPECT_GE(log.entries.size(), 4u);

    // random(n) takes one draw: from seed 0 it is 15470, and 15470 mod 3 = 2, mod 5 = 0.
    const struct
    {
        int surface;
        const char* label;
    } picks[] = {{ECT_Grass, "g3"},         {ECT_Metal, "m1"}, {ECT_Rock, nullptr}, {ECT_Count, nullptr},
                 {ECT_NoMaterial, nullptr}, {-1, nullptr},     {1000, nullptr}};
    for (const auto& pick : picks)
    {
        SCOPED_TRACE(pick.surface);
        // Each draw moves the global seed on, so it is put back before each pick; otherwise the
        // results would depend on the order of the table.
        g_nRandomSeed = 0;
        const char* label = steps.component.GetRandomSoundId(static_cast<ECollisionTypes>(pick.surface));
        if (pick.label == nullptr)
        {
            EXPECT_EQ(label, nullptr);
        }
        else
        {
            EXPECT_STREQ(label, pick.label);
        }
    }
}

// Sound portals ----------------------------------------------------------------------------------

/// A portal on `owner` with `record` read from a stream, its plane fixed from `rotation`.
struct Portal
{
    // Rotation, position and scale are all in place before Init, because Init fixes the plane from
    // them. Whatever a test changes on the owner afterwards does not move the plane.
    Portal(const SoundPortalRecord& portal, const vitrel::core::quaternion& rotation,
           const vector3df& position, const vector3df& scale)
        : owner(49), component(&owner)
    {
        owner.SetSceneNode(&node);
        node.setRotation(rotation);
        owner.SetPosition(position);
        owner.SetScale(scale);
        const GolBytes bytes = portal.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        component.Load(&stream);
        component.Init();
    }
    // The node is a member of this struct and not the owner's, so it is taken off the owner before
    // either of them is destroyed.
    ~Portal() { owner.SetSceneNode(nullptr); }
    fakes::FakeSceneNode node;
    CGameObject owner;
    CSoundPortalComponent component;
};

class SoundPortalTest : public ::testing::Test
{
protected:
    // The portal is never handed the player; it finds the player through the level.
    void SetUp() override { level.SetPlayer(&player); }
    // The player is declared after the level and so is destroyed first. Clearing it here keeps the
    // level from holding a pointer to a dead object.
    void TearDown() override { level.SetPlayer(nullptr); }
    /// The player's last step.
    void Step(const vector3df& from, const vector3df& to)
    {
        // Two calls are needed: the first position becomes the previous one when the second is
        // set, and a crossing is judged on that pair.
        player.SetPosition(from);
        player.SetPosition(to);
    }

    CLevel level;
    CGameObject player{1};
    RecordingSoundServices sound;
};

TEST_F(SoundPortalTest, APlayerStepThroughTheRectangleIsSeenFromTheSideItCameFrom)
{
    // The sine and cosine of 45 degrees, the half angle of a quarter turn, as a quaternion needs
    // them.
    const float h = std::sqrt(0.5f);
    const vitrel::core::quaternion none;
    const vitrel::core::quaternion quarterTurnY(0.0f, h, 0.0f, h);
    // Result 0 is a crossing from the front, the side the normal points to; 1 is from the back and
    // 2 is none. At scale 1 the rectangle reaches just short of 50 each way: scale 2 makes that
    // 100, so x = 60 is inside, and 0.1 makes it 5, so y = 10 is outside. A step that ends on the
    // plane counts and one that starts there does not, so a player who halts at z = 0 and then
    // walks on is counted once.
    const struct
    {
        const char* name;
        vitrel::core::quaternion rotation;
        vector3df position, scale, from, to;
        int result;
    } cases[] = {
        {"front to back", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 5}, {10, 10, -5}, 0},
        {"back to front", none, {0, 0, 0}, {1, 1, 1}, {10, 10, -5}, {10, 10, 5}, 1},
        {"outside the rectangle at x = 60", none, {0, 0, 0}, {1, 1, 1}, {60, 10, 5}, {60, 10, -5}, 2},
        {"on the rectangle's edge", none, {0, 0, 0}, {1, 1, 1}, {50, 10, 5}, {50, 10, -5}, 2},
        {"just inside the edge", none, {0, 0, 0}, {1, 1, 1}, {49.9f, -49.9f, 5}, {49.9f, -49.9f, -5}, 0},
        {"scale 2 doubles the rectangle", none, {0, 0, 0}, {2, 2, 1}, {60, 10, 5}, {60, 10, -5}, 0},
        {"a thin scale in y", none, {0, 0, 0}, {1, 0.1f, 1}, {0, 10, 5}, {0, 10, -5}, 2},
        {"the previous position on the plane", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 0}, {10, 10, -5}, 2},
        {"a step ending on the plane", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 5}, {10, 10, 0}, 0},
        {"a step short of the plane", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 5}, {10, 10, 1}, 2},
        {"a step along the plane", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 5}, {20, 10, 5}, 2},
        {"no step", none, {0, 0, 0}, {1, 1, 1}, {10, 10, 5}, {10, 10, 5}, 2},
        {"the plane through the portal at z = 7", none, {0, 0, 7}, {1, 1, 1}, {0, 0, 10}, {0, 0, 5}, 0},
        {"a portal turned a quarter about y faces −x",
         quarterTurnY,
         {0, 0, 0},
         {1, 1, 1},
         {5, 10, 0},
         {-5, 10, 0},
         1},
        {"the turned portal from its front", quarterTurnY, {0, 0, 0}, {1, 1, 1}, {-5, 10, 0}, {5, 10, 0}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The record is empty, because this test asks for the crossing alone and sets no states.
        Portal portal({}, c.rotation, c.position, c.scale);
        Step(c.from, c.to);
        EXPECT_EQ(portal.component.PlayerHasPassedThrough(), c.result);
    }
}

TEST_F(SoundPortalTest, ThePlaneIsTheNodesLocalZAxisThroughTheObjectFixedAtInit)
{
    const float h = std::sqrt(0.5f);
    // The x of the turned axis is 2(XZ − WY) = −2·h·h = −1, so the front of this portal looks
    // along −x.
    Portal turned({}, vitrel::core::quaternion(0.0f, h, 0.0f, h), {3, 4, 5}, {1, 1, 1});
    EXPECT_NEAR(turned.component.GetPlaneNormal().X, -1.0f, 1e-6f);
    EXPECT_NEAR(turned.component.GetPlaneNormal().Y, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.component.GetPlaneNormal().Z, 0.0f, 1e-6f);
    // The distance is minus the dot product of normal and position: −(−1 · 3) = 3 here, and −(1 ·
    // 4) = −4 for the tilted portal below.
    EXPECT_NEAR(turned.component.GetPlaneDistance(), 3.0f, 1e-5f);
    // A quarter turn about x: y of the axis is 2(YZ + WX) = 2·h·h = 1.
    Portal tilted({}, vitrel::core::quaternion(h, 0.0f, 0.0f, h), {3, 4, 5}, {1, 1, 1});
    EXPECT_NEAR(tilted.component.GetPlaneNormal().Y, 1.0f, 1e-6f);
    EXPECT_NEAR(tilted.component.GetPlaneDistance(), -4.0f, 1e-5f);
    // An unnormalised rotation still gives a unit normal.
    Portal scaled({}, vitrel::core::quaternion(0.0f, 0.0f, 0.0f, 3.0f), {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(scaled.component.GetPlaneNormal(), vector3df(0, 0, 1));

    // Moving the portal later keeps the plane but moves the rectangle.
    Portal moved({}, vitrel::core::quaternion(), {0, 0, 0}, {1, 1, 1});
    // The step below crosses z = 0, the plane from Init, at x = 110. That is 10 from the new
    // centre at 100 but far outside a rectangle still centred on 0. Had the plane moved along to z
    // = 30, a step from 5 to −5 would not reach it.
    moved.owner.SetPosition(vector3df(100, 0, 30));
    Step({110, 0, 5}, {110, 0, -5});
    EXPECT_EQ(moved.component.PlayerHasPassedThrough(), 0);
}

TEST_F(SoundPortalTest, ACrossingSetsTheStatesOfItsSideInOrderEachTime)
{
    SoundPortalRecord record;
    // The front list is applied on result 0 and the back list on result 1, each from its first
    // entry to its last.
    record.front = {{"m_bar", "inside"}, {"m_radio", "far"}};
    record.back = {{"m_bar", "outside"}};
    Portal portal(record, {}, {0, 0, 0}, {1, 1, 1});
    using States = std::vector<std::pair<std::string, std::string>>;

    Step({0, 0, 5}, {0, 0, -5});
    portal.component.Update(33);
    EXPECT_EQ(sound.states, (States{{"m_bar", "inside"}, {"m_radio", "far"}}));
    // Standing still after the crossing sets nothing more.
    Step({0, 0, -5}, {0, 0, -5});
    // Previous and current position are now equal, so this update sees no crossing and the count
    // stays at 2.
    portal.component.Update(33);
    EXPECT_EQ(sound.states.size(), 2u);
    Step({0, 0, -5}, {0, 0, 5});
    portal.component.Update(33);
    Step({0, 0, 5}, {0, 0, -5});
    portal.component.Update(33);
    // The whole history: two states from the first crossing, one from the way back and two from
    // the third. The front states are sent again although they were sent before.
    EXPECT_EQ(sound.states, (States{{"m_bar", "inside"},
                                    {"m_radio", "far"},
                                    {"m_bar", "outside"},
                                    {"m_bar", "inside"},
                                    {"m_radio", "far"}}));
    // Beside the rectangle nothing is set.
    Step({70, 0, -5}, {70, 0, 5});
    portal.component.Update(33);
    // x = 70 lies beyond the half width of 50, so the five states from before are all there is.
    EXPECT_EQ(sound.states.size(), 5u);
}

TEST_F(SoundPortalTest, EmptyListsOrNoPlayerSetNothing)
{
    Portal empty({}, {}, {0, 0, 0}, {1, 1, 1});
    Step({0, 0, 5}, {0, 0, -5});
    empty.component.Update(33);
    EXPECT_TRUE(sound.states.empty());

    SoundPortalRecord record;
    record.front = {{"m_bar", "inside"}};
    Portal portal(record, {}, {0, 0, 0}, {1, 1, 1});
    // The player's last step is still the one through z = 0, which would set "inside" on this
    // portal. Taking the player away is thus the sole reason for the silence below.
    level.SetPlayer(nullptr);
    // Without a player the answer is 2, the same as for no crossing, so Update needs no separate
    // result for it.
    EXPECT_EQ(portal.component.PlayerHasPassedThrough(), 2);
    portal.component.Update(33);
    EXPECT_TRUE(sound.states.empty());
}

} // namespace
