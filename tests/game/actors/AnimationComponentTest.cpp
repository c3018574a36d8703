// The generic animation component on a writer-made library bound to a real skeleton: its own time
// stepping (wraps, holds, reverse play), events over wrapped ranges, the end of a clip as event 0,
// cross-fades, animation-event sounds, the head turn, checkpoints and hostile input, and the
// object-level animation calls.

#include "AnimatorFixture.h"

#include "engine/core/matrix4.h"
#include "engine/io/CMemoryStream.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/CAnimationComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IComponentEventListener.h"
#include "game/objects/ISoundServices.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/AnimationRecordWriter.h"
#include "tools/lvc/CollisionRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/services/CNullSoundServices.h"

namespace
{

using testsupport::AnimatedRecord;
using vector3df = vitrel::core::vector3d<float>;

/// The door library: "open" 0–1000 (spine x 0 → 10) with events at 50 "SFX_Door_Creak", 120
/// "ENV_Wind", 300 "MARK_MID" and 950 "MARK_LATE"; "shut" 1000–2000 (spine x 20 → 30); "flat"
/// 2000–2000 (no length); "pause" 1000–1000 (no length, between two clips: spine x 10).
testsupport::VdaeAnimationLibrary DoorLibrary()
{
    // The default clip spans the whole timeline, 0 to 2000, so it covers the key range of all four
    // named clips.
    testsupport::VdaeAnimationLibrary lib;
    lib.defaultClip = {"", 0, 2000};
    // The keys at 1000 and 1001 make the spine jump from 10 to 20 within one millisecond. A time
    // that slips past the end of "open" therefore shows up as a jump of 10 units rather than as a
    // small error the tolerances could hide.
    lib.animations.push_back(vitrel::test::positionKeys("Bip01_Spine-node", {0, 1000, 1001, 2000},
                                                        {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0}));
    // A clip's id is its place in this list: "open" is 0, "shut" is 1, "flat" is 2 and "pause" is
    // 3. Several tests compare or pass these numbers directly, so a new clip belongs at the end.
    lib.clips = {{"open", 0, 1000}, {"shut", 1000, 2000}, {"flat", 2000, 2000}, {"pause", 1000, 1000}};
    lib.hasEvents = true;
    lib.events.encoding = 4;
    // Key times are timeline times and all lie within "open". An event heard during a fade from
    // "open" to "shut" can thus come only from the old clip.
    lib.events.keys = {
        {50, {"SFX_Door_Creak"}}, {120, {"ENV_Wind"}}, {300, {"MARK_MID"}}, {950, {"MARK_LATE"}}};
    return lib;
}

/// Records the component events it receives.
struct Listener : IComponentEventListener
{
    explicit Listener(int type) : type(type) {}
    void OnEvent(int id, const void* data) override
    {
        // The data of an animation event is a pointer to the name pointer, hence the double
        // indirection. The text and the end records are copied, so a test can compare them after
        // the update has returned.
        if (id == CAnimationComponent::kEventAnimationEvent)
            names.emplace_back(*static_cast<const char* const*>(data));
        else if (id == CAnimationComponent::kEventClipFinished)
            finished.push_back(*static_cast<const CAnimationComponent::SClipFinished*>(data));
    }
    int GetType() const override { return type; }
    int type;
    std::vector<std::string> names;
    std::vector<CAnimationComponent::SClipFinished> finished;
};

/// Records the sounds asked of the sound services.
struct SoundRecorder : CNullSoundServices
{
    // Installing the recorder keeps the service that was set before, and the destructor puts it
    // back. Recorders must therefore end in the reverse order of their creation, which a local
    // variable in a test gives.
    SoundRecorder() : previous(ISoundServices::Get()) { ISoundServices::Set(this); }
    ~SoundRecorder() override { ISoundServices::Set(previous); }
    void SetListenerPos(const vector3df&, const vector3df&, const vector3df&) override {}
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* label, const vector3df& position, int, bool) override
    {
        // The word in front of the label tells which of the two calls was made, so one list checks
        // both the choice of call and the order.
        played.push_back(std::string("sound ") + label);
        where = position;
        return 1;
    }
    long long PlayEvent(const char* label, const vector3df& position, int) override
    {
        played.push_back(std::string("event ") + label);
        where = position;
        return 1;
    }
    ISoundServices* previous;
    std::vector<std::string> played;
    vector3df where;
};

// Fixture with one object on the skeleton scene and the door library on disk. Each test builds its
// component through Make, then drives time by hand with Update, so every expected time and
// position follows from the steps the test passes.
class GenericAnimationTest : public animtest::AnimatorFixture
{
protected:
    void SetUp() override
    {
        AnimatorFixture::SetUp();
        // The library must be written before a component loads, because the record names it only
        // by file name.
        writeFile("door.vdae", animtest::skeleton(), DoorLibrary());
        ASSERT_NE(makeScene(), nullptr);
        m_object.reset(new CGameObject(300));
        m_scene->grab(); // the object holds its own reference
        m_object->SetSceneNode(m_scene);
    }
    void TearDown() override
    {
        // The object goes first, in the reverse order of SetUp, while the scene and device of the
        // base fixture are still there.
        m_object.reset();
        AnimatorFixture::TearDown();
    }

    /// A component loaded from `record` and added to the object, then initialised.
    CAnimationComponent* Make(const AnimatedRecord& record)
    {
        // The record goes through its written byte form, so the tests cover Load as well. The
        // bytes and the stream are locals: the component outlives both and may not keep pointers
        // into them.
        const testsupport::GolBytes bytes = record.Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* component = new CAnimationComponent(m_object.get());
        component->Load(&stream);
        // The component is attached before Init, and Init comes after Load because it needs the
        // file name and flags from the record. No test deletes the returned pointer; it is good
        // only as long as m_object keeps this object.
        m_object->AddComponent(component);
        component->Init();
        return component;
    }

    // Starts on "open", clip 0. A test picks looping and blending here, and the remaining record
    // fields keep their defaults unless it sets them before calling Make.
    static AnimatedRecord Door(bool loop = true, bool blending = false)
    {
        AnimatedRecord record;
        record.animationFile = "door.vdae";
        record.defaultClip = "open";
        record.defaultLoop = loop;
        record.blending = blending;
        return record;
    }

    /// The spine bone's animated x.
    float SpineX() const { return m_scene->getSceneNodeFromUID("Bip01_Spine-node")->getPosition().X; }

    // Tests that loop over cases replace this object for each case, so that no component of the
    // previous case still drives the skeleton.
    std::unique_ptr<CGameObject> m_object;
};

// 900 + 250 = 1150 runs past the length of 1000, so the time wraps to 150 with one loop counted.
// The events come from two ranges in play order: 900 to 1000 holds the key at 950, and 0 to 150
// holds those at 50 and 120. The key at 300 is not reached.
TEST_F(GenericAnimationTest, ALoopingClipWrapsFiringTheEventsToItsEndThenFromItsStart)
{
    CAnimationComponent* door = Make(Door(true));
    Listener events(21);
    door->GetEventListeners().AddComponent(&events);
    door->GetFinishedListeners().AddComponent(&events);
    // The listener is already attached here, yet the keys at 50, 120 and 300 are missing from the
    // expected list: setting the position is a jump and fires nothing.
    door->SetCurrentPosition(900);
    door->Update(250);
    const CAnimationComponent::AnimController& c = door->GetController(0);
    EXPECT_EQ(c.time, 150);
    EXPECT_EQ(c.loopCount, 1);
    // A looping clip may carry the finished flag; only the flag together with a cleared loop
    // counts as an end.
    EXPECT_FALSE(c.finished && !c.loop);
    EXPECT_EQ(events.names, (std::vector<std::string>{"MARK_LATE", "SFX_Door_Creak", "ENV_Wind"}));
    EXPECT_TRUE(events.finished.empty()) << "a looping clip sends no end";
    EXPECT_NEAR(SpineX(), 1.5f, 1e-4f) << "the node shows time 150";
}

// Two steps of 600 make 1200, past the length of 1000, and the time is held at length − 1 = 999.
// The end is reported in the step that reaches it and not again by later steps, including one of 0
// ms.
TEST_F(GenericAnimationTest, ANonLoopingClipHoldsItsLastFrameAndReportsItsEndOnce)
{
    CAnimationComponent* door = Make(Door(false));
    Listener finished(21);
    door->GetFinishedListeners().AddComponent(&finished);
    EXPECT_FALSE(CAnimationComponent::IsCurrentAnimationFinished(door));
    door->Update(600);
    door->Update(600);
    EXPECT_EQ(door->GetController(0).time, 999);
    ASSERT_EQ(finished.finished.size(), 1u);
    EXPECT_EQ(finished.finished[0].clipId, 0);
    EXPECT_EQ(finished.finished[0].slot, 0);
    door->Update(100);
    door->Update(0);
    door->Update(100);
    EXPECT_EQ(finished.finished.size(), 1u) << "held clips report their end once";
    EXPECT_EQ(door->GetController(0).time, 999);
    EXPECT_TRUE(CAnimationComponent::IsCurrentAnimationFinished(door));
    // No component counts as finished, so a caller waiting for an end does not wait forever on an
    // object without one.
    EXPECT_TRUE(CAnimationComponent::IsCurrentAnimationFinished(nullptr));
}

// The time always counts upward, and a negative speed reads the timeline from the clip's end.
// Changing the sign therefore mirrors the time to keep the pose: 1000 − 1 − 200 = 799, which shows
// timeline 1000 − 799 = 201, one millisecond from where forward play stood.
TEST_F(GenericAnimationTest, ReversingTheSpeedMirrorsTheTimeAndPlaysBackward)
{
    CAnimationComponent* door = Make(Door(true));
    door->SetCurrentPosition(200);
    door->SetCurrentSpeed(-1.0f);
    EXPECT_EQ(door->GetController(0).time, 799);
    Listener events(21);
    door->GetEventListeners().AddComponent(&events);
    // Timeline 1000 − 799 = 201 back to 1000 − 899 = 101: the 120 key passes.
    door->Update(100);
    EXPECT_EQ(events.names, (std::vector<std::string>{"ENV_Wind"}));
    EXPECT_NEAR(SpineX(), 1.01f, 1e-4f);
    // Only a change of sign mirrors. Mirroring again here would turn 899 into 100 and make the
    // pose jump.
    door->SetCurrentSpeed(-2.0f);
    EXPECT_EQ(door->GetController(0).time, 899) << "same sign: the time stays";
}

// With blending, one slot has two controllers: input 0 of its blender plays the new clip and input
// 1 the old one. Starting a clip moves the running one to input 1 at full weight, and the weights
// then cross over the blend time.
TEST_F(GenericAnimationTest, BlendingCrossFadesFromTheOldClipOverTheBlendTime)
{
    CAnimationComponent* door = Make(Door(true, true));
    ASSERT_EQ(door->GetControllerCount(), 2);
    door->SetCurrentPosition(500);
    door->Update(0); // spine at 5
    door->PlayAnimation(door->GetAnimnationIdFromName("shut"), 300);
    EXPECT_EQ(door->GetBlender(0)->getWeight(0), 0.0f);
    EXPECT_EQ(door->GetBlender(0)->getWeight(1), 1.0f);
    // Half of the 300 ms has passed, so both weights are 0.5. The old clip keeps moving during the
    // fade, from 500 to 650, and the result is about 0.5 × 21.491 + 0.5 × 6.5 = 13.996.
    door->Update(150);
    // New clip at timeline 1150 (20 + 10 × 149 / 999), old at 650 (6.5), half each.
    EXPECT_NEAR(SpineX(), 0.5f * (20.0f + 1490.0f / 999.0f) + 0.5f * 6.5f, 1e-3f);
    door->Update(150);
    EXPECT_NEAR(SpineX(), 20.0f + 2990.0f / 999.0f, 1e-3f) << "after 300 ms only the new clip shows";
    EXPECT_FLOAT_EQ(door->GetBlender(0)->getWeight(1), 0.0f);
    door->Update(150);
    EXPECT_NEAR(SpineX(), 20.0f + 4490.0f / 999.0f, 1e-3f);

    door->PlayAnimation(door->GetAnimnationIdFromName("open"), 0);
    // A step of 0 ms evaluates the pose without moving time, which makes the switch visible at
    // time 0 of "open".
    door->Update(0);
    EXPECT_NEAR(SpineX(), 0.0f, 1e-3f) << "without a blend the new clip shows at once";
}

// The fade's last step, the one whose time left comes to 0 exactly, still steps the old clip (at
// weight 0) and so fires its events; only a step that runs the time below 0 ends the fade first.
TEST_F(GenericAnimationTest, AFadeEndingOnZeroStillStepsTheOldClipOnce)
{
    struct Case
    {
        // 150 + 150 uses up the 300 ms exactly, while 150 + 151 leaves −1. The final weights are
        // equal in both cases, so only the events and the clip id left in controller 1 tell them
        // apart.
        int lastStep;
        std::vector<std::string> events;
        int oldClip;
    };
    // The old "open" from 700: the first 150 ms reach 850; the last step passes 950 ("MARK_LATE")
    // while the fade still runs, that is when it leaves exactly 0 ms.
    const Case cases[] = {{150, {"MARK_LATE"}, 0}, {151, {}, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lastStep);
        // A fresh object per case needs its own grab of the shared scene, just as in SetUp.
        m_object.reset(new CGameObject(300));
        m_scene->grab();
        m_object->SetSceneNode(m_scene);
        CAnimationComponent* door = Make(Door(true, true));
        door->SetCurrentPosition(700);
        door->PlayAnimation(door->GetAnimnationIdFromName("shut"), 300);
        Listener events(21);
        door->GetEventListeners().AddComponent(&events);
        door->Update(150);
        EXPECT_TRUE(events.names.empty());
        door->Update(c.lastStep);
        EXPECT_EQ(events.names, c.events);
        EXPECT_EQ(door->GetController(1).clipId, c.oldClip);
        EXPECT_FLOAT_EQ(door->GetBlender(0)->getWeight(0), 1.0f);
        EXPECT_FLOAT_EQ(door->GetBlender(0)->getWeight(1), 0.0f);
        // The looping old clip would now pass its keys at 50 and 120 if it were still stepped, so
        // an unchanged list proves that the fade has ended.
        door->Update(150);
        EXPECT_EQ(events.names, c.events) << "the fade is over";
    }
}

// One step from 0 to 400 passes three keys. Every name reaches the listener unchanged, while the
// prefix picks the sound: "SFX_" goes to Play, "ENV_" to PlayEvent, both with a lower-cased label,
// and "MARK_MID" plays nothing.
TEST_F(GenericAnimationTest, AnimationEventsReachListenersAndPlaySoundsByPrefix)
{
    SoundRecorder sounds;
    CAnimationComponent* door = Make(Door(true));
    m_object->SetPosition(vector3df(5, 6, 7));
    Listener events(21);
    door->GetEventListeners().AddComponent(&events);
    door->Update(400);
    EXPECT_EQ(events.names, (std::vector<std::string>{"SFX_Door_Creak", "ENV_Wind", "MARK_MID"}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"sound sfx_door_creak", "event env_wind"}));
    EXPECT_EQ(sounds.where, vector3df(5, 6, 7));
    // Only the first of these calls may add a sound: "SFXA" lacks the underscore of the prefix,
    // and a null name is ignored. The total of 3 is the two sounds from the update plus this one.
    door->HandleEvents("sfx_x");
    door->HandleEvents("SFXA");
    door->HandleEvents(nullptr);
    EXPECT_EQ(sounds.played.back(), "sound sfx_x");
    EXPECT_EQ(sounds.played.size(), 3u);
}

// A turn to the right is a negative angle about X and is limited to 50 degrees: a target 70
// degrees to the right gives −50, read as 310. At −30 the turn is +30. The targets at 130 and −150
// degrees are behind, and the head stays straight.
TEST_F(GenericAnimationTest, TheHeadTurnsTowardATargetOnTheSideButNotBehind)
{
    CAnimationComponent* door = Make(Door(true));
    ASSERT_NE(door->GetHeadNode(), nullptr);
    // The object faces +Y; right is +X.
    struct Case
    {
        float degreesRight;
        float headX;
    };
    const Case cases[] = {{70.0f, 310.0f}, {-30.0f, 30.0f}, {130.0f, 0.0f}, {-150.0f, 0.0f}};
    for (const Case& c : cases)
    {
        vitrel::scene::ISceneNode* head = door->GetHeadNode();
        // The head starts each case without rotation, and its absolute position is refreshed
        // because the target is placed around it at the same height. That leaves a purely
        // horizontal angle.
        head->setRelativeTransformation(vitrel::core::CMatrix4<float>());
        head->updateAbsolutePosition();
        const vector3df from = head->getAbsolutePosition();
        const float a = c.degreesRight * 3.14159265f / 180.0f;
        CGameObject target(301);
        target.SetPosition(vector3df(from.X + 100.0f * std::sin(a), from.Y + 100.0f * std::cos(a), from.Z));
        door->RotateHeadTo(&target);
        // The rotation is cleared again so that what is read after the update is the turn alone.
        // The full angle appears after a step of 0 ms, so this component turns the head at once
        // and not at a speed.
        head->setRelativeTransformation(vitrel::core::CMatrix4<float>());
        door->Update(0);
        const float x = head->getRelativeTransformation().getRotationDegrees().X;
        EXPECT_NEAR(std::fmod(x + 360.0f, 360.0f), c.headX, 0.05f) << c.degreesRight;
        // The target is a local of this iteration and must be released before it goes out of
        // scope.
        door->RotateHeadTo(nullptr);
    }
}

// The component keeps a plain pointer to its target and relies on event 36 to drop it. The event's
// parameter is compared with the target, so the first event, which carries another object, changes
// nothing.
TEST_F(GenericAnimationTest, AHeadTargetThatAZoneDeletesIsForgotten)
{
    // The event manager has to exist before RotateHeadTo, which subscribes to the event.
    GlobalEventManager events;
    CAnimationComponent* door = Make(Door(true));
    auto* target = new CGameObject(303);
    CGameObject other(304);
    door->RotateHeadTo(target);
    events.update(0); // the subscription takes effect
    events.raiseAsync(EvGenericParam(36, &other));
    EXPECT_EQ(door->GetHeadTarget(), target);
    events.raiseAsync(EvGenericParam(36, target));
    EXPECT_EQ(door->GetHeadTarget(), nullptr);
    delete target;
    door->Update(16); // reads nothing of the deleted object
}

// Mixing adds a second slot. Without blending there is one controller per slot and the mixer is
// the only blender; with blending there are two controllers per slot, and each slot's own blender
// adds to the mixer, giving 4 and 3. Slot 1 starts at weight 0 with no clip, so a step past the
// end reports only slot 0.
TEST_F(GenericAnimationTest, MixedSlotsStepApartAndReportTheirOwnEnds)
{
    struct Case
    {
        bool blending;
        int controllers;
        int blenders;
    };
    for (const Case& c : {Case{false, 2, 1}, Case{true, 4, 3}})
    {
        SCOPED_TRACE(c.blending);
        m_object.reset(new CGameObject(300));
        m_scene->grab();
        m_object->SetSceneNode(m_scene);
        AnimatedRecord record = Door(false, c.blending);
        record.mixing = true;
        CAnimationComponent* door = Make(record);
        ASSERT_EQ(door->GetControllerCount(), c.controllers);
        EXPECT_EQ(door->GetBlenderCount(), c.blenders);
        ASSERT_NE(door->GetMixer(), nullptr);
        EXPECT_EQ(door->GetRootAnimator(), door->GetMixer());
        EXPECT_EQ(door->GetMixer()->getWeight(0), 1.0f);
        EXPECT_EQ(door->GetMixer()->getWeight(1), 0.0f);
        Listener finished(21);
        door->GetFinishedListeners().AddComponent(&finished);
        door->Update(1200);
        ASSERT_EQ(finished.finished.size(), 1u) << "slot 1 plays nothing yet";
        EXPECT_EQ(finished.finished[0].slot, 0);
    }
}

// The node moves in both cases; the record flag alone decides whether the collision triangles are
// moved with it. Halfway through "slide" the node is at x 5, so the first corner is at 5 with the
// flag and stays at 0 without.
TEST_F(GenericAnimationTest, AnAnimatedCollisionMeshFollowsItsNodeWhenTheRecordAsks)
{
    CLevel level;
    // A crate whose "collision-node" the library moves along x, 0 → 10 over "slide".
    testsupport::VdaeAnimationLibrary lib;
    lib.defaultClip = {"", 0, 1000};
    lib.animations.push_back(vitrel::test::positionKeys("collision-node", {0, 1000}, {0, 0, 0, 10, 0, 0}));
    lib.clips = {{"slide", 0, 1000}};
    for (bool follow : {true, false})
    {
        SCOPED_TRACE(follow);
        writeFile("crate.vdae", {animtest::bone("collision-node")}, lib);
        vitrel::scene::ISceneNode* crate = vitrel::collada::CColladaDatabase::constructScene(
            m_device->getVideoDriver(), "crate.vdae", nullptr);
        ASSERT_NE(crate, nullptr);
        m_object.reset(new CGameObject(300));
        // There is no grab here, unlike for m_scene: the test keeps no use of the crate node
        // beyond the object and hands over the reference it got.
        m_object->SetSceneNode(crate);

        lvc::CollisionMesh mesh;
        mesh.isStatic = false;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        const testsupport::GolBytes bytes = lvc::CollisionRecordBytes(mesh);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        auto* collision = new CCollisionComponent(m_object.get());
        collision->Load(&stream);
        m_object->AddComponent(collision);
        collision->InitDinamicCollision();

        // The record names no default clip, and Update(500) must still show the library at 500.
        AnimatedRecord record;
        record.animationFile = "crate.vdae";
        record.updateCollision = follow;
        CAnimationComponent* animation = Make(record);
        animation->Update(500);
        EXPECT_NEAR(collision->GetWorldTriangles()[0].pointA.X, follow ? 5.0f : 0.0f, 1e-3f);
    }
}

// A checkpoint is 9 bytes, big-endian: clip id in four, loop flag in one, time in four. Here that
// is clip 1, loop 0 and time 420 = 0x1A4.
TEST_F(GenericAnimationTest, CheckpointsHoldClipLoopAndTimeAndRefuseForeignClips)
{
    CAnimationComponent* door = Make(Door(true));
    door->PlayAnimation(1, 0);
    door->SetCurrentLoop(false);
    door->Update(420);
    CMemoryStream out(64);
    door->SaveSave(&out);
    const unsigned char expected[] = {0, 0, 0, 1, 0, 0, 0, 1, 0xA4};
    ASSERT_EQ(out.GetSize(), 9);
    EXPECT_EQ(std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + 9),
              std::vector<unsigned char>(expected, expected + 9));

    // Switching to another clip first makes sure that the values checked below come from the
    // stream and not from the earlier state.
    door->PlayAnimation(0, 0);
    CMemoryStream in(out.GetBuffer(), 9, false);
    door->SaveLoad(&in);
    EXPECT_EQ(door->GetController(0).clipId, 1);
    EXPECT_FALSE(door->GetController(0).loop);
    EXPECT_EQ(door->GetController(0).time, 420);

    struct Hostile
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The ids are 1,000,000 and −2. The cut record holds a valid clip 0 and loop flag but no time,
    // so it shows that nothing is applied until the whole block has been read: otherwise the clip
    // would become 0.
    const Hostile hostile[] = {
        {"clip 10^6", {0x00, 0x0F, 0x42, 0x40, 1, 0, 0, 0, 5}},
        {"negative clip", {0xFF, 0xFF, 0xFF, 0xFE, 1, 0, 0, 0, 5}},
        {"cut off", {0, 0, 0, 0, 1}},
    };
    for (const Hostile& h : hostile)
    {
        vitrel::test::LogCapture log;
        CMemoryStream stream(h.bytes.data(), static_cast<unsigned int>(h.bytes.size()), false);
        door->SaveLoad(&stream);
        EXPECT_EQ(door->GetController(0).clipId, 1) << h.what;
        EXPECT_EQ(door->GetController(0).time, 420) << h.what;
        EXPECT_FALSE(log.entries.empty()) << h.what;
    }
}

// Without a file name there is no animator, yet every call still works: lookup gives −1, playing
// and stepping do nothing, and the clip counts as finished. The checkpoint keeps its 9 bytes, so
// whatever follows it in a save stays at the same offset.
TEST_F(GenericAnimationTest, ObjectsWithoutAnimationFileStayUnanimated)
{
    AnimatedRecord record;
    CAnimationComponent* plain = Make(record);
    EXPECT_FALSE(plain->HasAnimator());
    EXPECT_EQ(plain->GetAnimnationIdFromName("open"), -1);
    plain->PlayAnimation(0, 0);
    plain->Update(100);
    EXPECT_TRUE(CAnimationComponent::IsCurrentAnimationFinished(plain));
    CMemoryStream out(16);
    plain->SaveSave(&out);
    ASSERT_EQ(out.GetSize(), 9);
    EXPECT_EQ(out.GetBuffer()[0], 0xFF) << "clip −1 without animation";
}

// Wrapping by a length of 0 would divide by zero or subtract nothing forever. The clip simply
// shows its one frame, timeline 2000 with x 30, and as a looping clip it reports no end.
TEST_F(GenericAnimationTest, AZeroLengthClipNeitherDividesNorLoopsForever)
{
    CAnimationComponent* door = Make(Door(true));
    Listener finished(21);
    door->GetFinishedListeners().AddComponent(&finished);
    door->PlayAnimation(door->GetAnimnationIdFromName("flat"), 0);
    door->SetCurrentLoop(true);
    door->Update(16);
    door->Update(16);
    EXPECT_EQ(door->GetController(0).length, 0);
    EXPECT_NEAR(SpineX(), 30.0f, 1e-3f);
    EXPECT_TRUE(finished.finished.empty());
}

// The usual mirror, length − 1 − time, would give −1 for length 0 and so read timeline 1001, which
// belongs to "shut". The time must stay at 0, and the reversal must not clear the finished state
// or cause a second report.
TEST_F(GenericAnimationTest, ReversingAHeldZeroLengthClipKeepsItsOneFrameAndItsEnd)
{
    CAnimationComponent* door = Make(Door(false));
    Listener finished(21);
    door->GetFinishedListeners().AddComponent(&finished);
    door->PlayAnimation(door->GetAnimnationIdFromName("pause"), 0);
    door->Update(16);
    ASSERT_EQ(finished.finished.size(), 1u);
    ASSERT_NEAR(SpineX(), 10.0f, 1e-3f);
    // The mirrored time of a clip without length is its one frame, time 0: backward play shows
    // timeline 1000 − 0 = 1000 (x 10), not 1001 of the next clip (x 20.01).
    door->SetCurrentSpeed(-1.0f);
    EXPECT_EQ(door->GetController(0).time, 0);
    door->Update(0);
    EXPECT_NEAR(SpineX(), 10.0f, 1e-3f);
    EXPECT_TRUE(CAnimationComponent::IsCurrentAnimationFinished(door));
    door->Update(16);
    EXPECT_EQ(finished.finished.size(), 1u) << "the held clip reported its end once";
}

TEST_F(GenericAnimationTest, ObjectCallsGoToTheAnimationComponentElseTheNpcAnimation)
{
    ACTORS_RegisterComponents();
    for (int type :
         {CAnimationComponent::kType, NPCAnimationComponent::kType, PlayerAnimationComponent::kType})
    {
        // The components made here are never added to the object, so the test deletes them itself.
        std::unique_ptr<IComponent> made(CComponentFactory::CreateComponent(type, m_object.get(), nullptr));
        ASSERT_NE(made, nullptr) << type;
        EXPECT_EQ(made->GetType(), type);
    }

    CGameObject bare(302);
    EXPECT_TRUE(bare.IsCurrentAnimFinished()) << "nothing to play counts as finished";
    bare.PlayAnimation("open", 0);

    CAnimationComponent* door = Make(Door(true));
    m_object->PlayAnimation("shut", 0);
    EXPECT_EQ(door->GetController(0).clipId, 1);
    m_object->SetCurrentAnimationLoop(false);
    EXPECT_FALSE(m_object->IsCurrentAnimFinished());
    door->Update(1200);
    EXPECT_TRUE(m_object->IsCurrentAnimFinished());
    // An unknown name leaves the current clip as it is.
    m_object->PlayAnimation("missing", 0);
    EXPECT_EQ(door->GetController(0).clipId, 1);
}

} // namespace
