/*
 * Feeds serialized records to interactive, light and lens flare components and checks what they do
 * with them. The interactive fixture sets up fake services, a scene constructor for icons and a
 * level with a player; its helper builds an object, loads the component from a stream, attaches
 * and initialises it, and keeps the object until teardown. Tests then apply touches, angles,
 * states, script events and save streams, and read the result from the component or from what the
 * fakes recorded. The light tests create a level of their own where its list of lights matters,
 * because lights join and leave that list as they load, are disabled or are destroyed.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/CLightSceneNode.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLensFlareComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CLightComponent.h"
#include "game/level/CZone.h"
#include "game/level/LevelComponents.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentLensFlare.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ScriptEventData.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/game/level/LevelObjectsTestSupport.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace levelobjects;

// Every object that Make builds gets this id, which is why the handlers the tests expect to run
// carry the prefix Obj5_.
constexpr int kObjectId = 5;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The record supplies the id and the visible flag. The position is set last, so it is the argument
// that counts, whatever the record holds.
void Place(CGameObject& object, int id, const vector3df& position)
{
    auto* base = new CComponentBase();
    base->m_id = id;
    base->m_visible = true;
    object.InitComponentBase(base, true);
    object.SetPosition(position);
}

/// Makes `object` face `degrees` to the left of +Y, horizontally.
void Face(CGameObject& object, double degrees)
{
    // 0 degrees gives (0, 1, 0) and 90 gives (-1, 0, 0), so positive angles turn towards -X and
    // negative ones towards +X. Up stays +Z.
    const vector3df direction(static_cast<float>(-std::sin(degrees * kDegToRad)),
                              static_cast<float>(std::cos(degrees * kDegToRad)), 0.0f);
    object.SetOrientation(direction, vector3df(0.0f, 0.0f, 1.0f));
}

// One active and one inactive clip for each of the three states. The timeline built from this list
// lets tests compare clip names instead of indices.
const std::vector<std::string> kIconClipNames = {"icon_active_far",     "icon_inactive_far",
                                                 "icon_active_close",   "icon_inactive_close",
                                                 "icon_active_pressed", "icon_inactive_pressed"};

/// Icon scenes: "icon.vdae" is a node with an animator whose timeline holds the six icon clips;
/// any other file cannot be built.
vitrel::scene::ISceneNode* BuildIcon(const char* file)
{
    if (std::string(file) != "icon.vdae")
        return nullptr;
    auto* node = new vitrel::scene::CEmptySceneNode();
    auto* animator = new TimelineAnimator();
    auto* timeline = new NamedClipsTimeline(kIconClipNames);
    // The reference from new is dropped only after the timeline has been handed to the animator,
    // and likewise for the animator and the node. Dropping earlier would destroy them before they
    // had another holder. The node is returned undropped, so its reference passes to the caller.
    animator->setTimelineCtrl(timeline);
    timeline->drop();
    node->addAnimator(animator);
    animator->drop();
    return node;
}

class InteractiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is static and would carry over into later tests, so TearDown resets it. It has
        // to be in place before Make, which is where icons get built.
        CGameObject::SetSceneConstructor(&BuildIcon);
        m_player = new CGameObject(1);
        Place(*m_player, 0, vector3df(0.0f, 0.0f, 0.0f));
        // The fixture keeps a raw pointer to move and turn the player and never deletes it.
        m_level->SetPlayer(m_player);
    }
    void TearDown() override
    {
        // Objects go first, while the level and the fakes still exist; as members of the fixture,
        // those are destroyed only after TearDown has returned.
        m_objects.clear();
        CGameObject::SetSceneConstructor(nullptr);
    }

    // The baseline that tests alter one or two fields of. With Make's default position the object
    // is 100 units straight ahead of the player at the origin, so it starts inside both the 500
    // prompt distance and the 45 degree limit.
    static lvc::InteractiveRecord IconRecord()
    {
        lvc::InteractiveRecord record;
        record.areaHeight = 180.0f;
        record.areaHalfWidth = 40.0f;
        record.promptDistance = 500.0f;
        record.allowedAngle = 45.0f;
        record.luaSource = "function Obj5_OnEnter() end";
        record.kind = CInteractiveComponent::kKindIcon;
        record.iconScene = "icon.vdae";
        return record;
    }

    // Takes a component through load, attach and initialise. The returned pointer stays valid
    // until TearDown because the owning object is kept in m_objects. Script globals and the scene
    // constructor must be set up before the call, since handlers and icon are settled during it.
    CInteractiveComponent* Make(const lvc::InteractiveRecord& record, short templateId = 1,
                                const vector3df& position = {0.0f, 100.0f, 0.0f})
    {
        auto object = std::make_unique<CGameObject>(templateId);
        Place(*object, kObjectId, position);
        auto* interactive = new CInteractiveComponent(object.get());
        auto stream = StreamOf(lvc::InteractiveRecordBytes(record));
        interactive->Load(stream.get());
        // The component must consume exactly its own bytes; reading too few or too many would put
        // whatever follows in a level stream out of step.
        EXPECT_EQ(stream->GetPos(), stream->GetSize());
        object->AddComponent(interactive);
        interactive->Init();
        m_objects.push_back(std::move(object));
        return interactive;
    }

    /// The icon timeline's current clip name.
    static std::string IconClip(CInteractiveComponent* interactive)
    {
        // Needs an icon that was built: the node and its first animator are used unchecked, and
        // BuildIcon adds exactly one animator.
        vitrel::scene::ITimelineController* timeline =
            interactive->GetIconNode()->getAnimators().front()->getTimelineCtrl();
        return timeline->getClipName(timeline->getCurrentClipIndex());
    }

    // Members are constructed in this order and destroyed in reverse, so the level is created
    // after the event manager and the fakes and is gone before them.
    GlobalEventManager m_events;
    FakePlayers m_players;
    FakeScripts m_scripts;
    FakeHud m_hud;
    FakePresentation m_presentation;
    std::unique_ptr<CLevel> m_level = std::make_unique<CLevel>();
    CGameObject* m_player = nullptr;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
};

TEST_F(InteractiveTest, LoadRunsTheChunkResolvesTheHandlersAndStartsThem)
{
    // Maps global names to the handles the fake reports when they start. Obj6_OnEnter is a decoy:
    // its 9 must not turn up, because the object's id is 5.
    m_scripts.globals = {{"Obj5_OnEnter", 1}, {"Obj5_OnExit", 2}, {"Obj5_WhileOut", 3}, {"Obj6_OnEnter", 9}};
    CInteractiveComponent* interactive = Make(IconRecord());
    ASSERT_EQ(m_scripts.chunks.size(), 1u);
    EXPECT_EQ(m_scripts.chunks[0].first, "interactive");
    EXPECT_EQ(m_scripts.chunks[0].second, "function Obj5_OnEnter() end");
    EXPECT_EQ(interactive->GetKind(), CInteractiveComponent::kKindIcon);
    EXPECT_TRUE(interactive->IsEnabled());
    interactive->Activate();
    interactive->Deactivate();
    interactive->Unavailable();
    // Any object other than a door runs its on-activate handler when used.
    interactive->Interact(m_player);
    // Activate starts 1, Deactivate 2 and Unavailable 3; Interact then starts 1 again, as OnEnter
    // doubles as the on-activate handler.
    EXPECT_EQ(m_scripts.started, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(interactive->GetState(), CInteractiveComponent::EIIS_PRESSED);

    // Handlers are looked up while a component is being made, so the globals are emptied before
    // the second one is built. It carries the same chunk but finds no names, and its three calls
    // must start nothing.
    m_scripts.started.clear();
    m_scripts.globals.clear();
    CInteractiveComponent* bare = Make(IconRecord());
    bare->Activate();
    bare->Deactivate();
    bare->Unavailable();
    EXPECT_TRUE(m_scripts.started.empty()) << "undefined handlers are not run";
}

TEST_F(InteractiveTest, AnIconThatCannotBeBuiltLeavesNoPrompt)
{
    // The failed build is expected to report itself; the capture collects that report so the test
    // can require at least one entry.
    vitrel::test::LogCapture log;
    lvc::InteractiveRecord record = IconRecord();
    record.iconScene = "missing.vdae";
    CInteractiveComponent* interactive = Make(record);
    // The record asked for the icon kind, but without a node the component falls back to kind 0.
    EXPECT_EQ(interactive->GetKind(), 0);
    EXPECT_EQ(interactive->GetIconNode(), nullptr);
    EXPECT_FALSE(log.entries.empty());
    // No touch interaction without a prompt, not even at the screen centre.
    interactive->CheckTouchInteract(LEVEL_GetScreenWidth() / 2, LEVEL_GetScreenHeight() / 2, m_player);
    // Far is the state a new component starts in, so finding it unchanged shows that the touch was
    // refused.
    EXPECT_EQ(interactive->GetState(), CInteractiveComponent::EIIS_FAR);
}

TEST_F(InteractiveTest, FacingTestAgainstTheAllowedAngle)
{
    struct Case
    {
        float allowed;
        double facing;
        bool expected;
    };
    CInteractiveComponent* interactive = nullptr;
    // The object is straight ahead, so the facing angle is also the angle off target: 40 passes a
    // limit of 45 and 50 does not, to either side. Limits of 0 and -1 accept 170 and 90 degrees,
    // so they act as no limit.
    for (const Case& c : {Case{45.0f, 40.0, true}, Case{45.0f, 50.0, false}, Case{45.0f, -40.0, true},
                          Case{45.0f, -50.0, false}, Case{0.0f, 170.0, true}, Case{-1.0f, 90.0, true}})
    {
        lvc::InteractiveRecord record = IconRecord();
        record.allowedAngle = c.allowed;
        interactive = Make(record);
        // The player is shared by all cases, so its facing is set again in each one.
        Face(*m_player, c.facing);
        EXPECT_EQ(interactive->CheckAngle(m_player), c.expected) << c.allowed << " " << c.facing;
    }
}

TEST_F(InteractiveTest, ADoorIsFacedAlongItsAxisFromEitherSide)
{
    lvc::InteractiveRecord record = IconRecord();
    // Ten degrees is less than the 16.7 between the door's axis and the line to its centre (atan
    // of 30/100). An object judged by its axis and one judged by its centre therefore give
    // opposite answers at the same spot.
    record.allowedAngle = 10.0f;
    // A door at (0, 100) facing +Y; its centre lies 16.7° off a player at (30, 0) facing +Y.
    CInteractiveComponent* door = Make(record, CGameObject::kZoneLinkDoorTemplateId);
    // Same place and same record as the door; only the template id differs, so that alone must
    // select the way of measuring.
    CInteractiveComponent* lever = Make(record, 1);
    struct Case
    {
        const char* what;
        vector3df player;
        double facing;
        bool door;
        bool lever;
    };
    // In the first two rows the player looks along the axis, 0 degrees off for the door but 16.7
    // off the lever's centre. In the third the player stands behind the door and looks away from
    // it, which neither accepts. In the last the player aims at the centre, which is right for the
    // lever and 16.7 degrees off the door's axis.
    for (const Case& c :
         {Case{"in front, along the axis", {30.0f, 0.0f, 0.0f}, 0.0, true, false},
          Case{"behind, along the reversed axis", {30.0f, 200.0f, 0.0f}, 180.0, true, false},
          Case{"behind, facing the way the door faces", {30.0f, 200.0f, 0.0f}, 0.0, false, false},
          Case{"towards the centre", {30.0f, 0.0f, 0.0f}, 16.7, false, true}})
    {
        m_player->SetPosition(c.player);
        Face(*m_player, c.facing);
        EXPECT_EQ(door->CheckAngle(m_player), c.door) << c.what;
        EXPECT_EQ(lever->CheckAngle(m_player), c.lever) << c.what;
    }
}

TEST_F(InteractiveTest, TouchesAtTheScreenCentreInteractUnlessAHudButtonHoldsThem)
{
    const int cx = LEVEL_GetScreenWidth() / 2;
    const int cy = LEVEL_GetScreenHeight() / 2;
    struct Case
    {
        const char* what;
        std::map<int, int> buttons;
        bool camera;
        int x;
        int y;
        bool interacts;
    };
    // Each map pairs a HUD button with its state, and both matter: state 2 blocks the touch on
    // button 1 but not on button 7, and button 1 blocks it in state 2 but not in state 1.
    // Projection is not switched on here, so the target is the screen centre itself and even cx +
    // 1 misses.
    const Case cases[] = {
        {"centre", {}, true, cx, cy, true},
        {"fire held", {{1, 2}}, true, cx, cy, false},
        {"sprint releasing", {{15, 5}}, true, cx, cy, false},
        {"stance hidden, fire disabled", {{13, 4}, {1, 1}}, true, cx, cy, true},
        {"another widget pressed", {{7, 2}}, true, cx, cy, true},
        {"one pixel off the centre", {}, true, cx + 1, cy, false},
        {"no camera", {}, false, cx, cy, false},
    };
    for (const Case& c : cases)
    {
        m_hud.buttons = c.buttons;
        m_presentation.hasCamera = c.camera;
        // A new component for each case starts in the far state, so a press from one case cannot
        // be mistaken for a press in the next.
        CInteractiveComponent* interactive = Make(IconRecord());
        interactive->CheckTouchInteract(c.x, c.y, m_player);
        EXPECT_EQ(interactive->GetState() == CInteractiveComponent::EIIS_PRESSED, c.interacts) << c.what;
    }
}

TEST_F(InteractiveTest, TheScreenRectangleSpansTheProjectedCorners)
{
    // Projection × view maps a point's x and z to the screen: its screen position is the centre
    // plus half the screen times x across and z up. Looking along +Y, the area's sides run along x.
    m_presentation.projects = true;
    // The entries 2, 6 and 10 set below read (0, 1, 0), the look direction along +Y, from which
    // the area's sides are laid out.
    m_presentation.view.makeIdentity();
    m_presentation.view.M[2] = 0.0f;
    m_presentation.view.M[6] = 1.0f;
    m_presentation.view.M[10] = 0.0f;
    m_presentation.projection.makeIdentity();
    m_presentation.projection.M[5] = 0.0f;
    m_presentation.projection.M[9] = 1.0f;
    lvc::InteractiveRecord record = IconRecord();
    // The sizes are fractions because one world unit spans half a screen here: a half width of
    // 0.25 reaches an eighth of the screen to each side of the object.
    record.areaHeight = 0.5f;
    record.areaHalfWidth = 0.25f;
    const int hw = LEVEL_GetScreenWidth() / 2;
    const int hh = LEVEL_GetScreenHeight() / 2;
    // Corners at x = 0.5 ± 0.25 and z = 0 … 0.5 (the object's position is (0.5, 0, 0)).
    struct Case
    {
        int x;
        int y;
        bool interacts;
    };
    // The corners project to x from hw + hw/4 to hw + hw*3/4 and y from hh up to hh - hh/2. Points
    // exactly on a corner count as hits, and two pixels beyond the right or lower edge miss. The
    // screen centre hits although it lies left of the corners, while one pixel further left does
    // not.
    for (const Case& c : {Case{hw + hw * 3 / 4, hh - hh / 2, true}, Case{hw + hw * 3 / 4 + 2, hh, false},
                          Case{hw + hw / 4, hh, true}, Case{hw - 1, hh, false}, Case{hw, hh, true},
                          Case{hw + hw / 2, hh + 2, false}})
    {
        CInteractiveComponent* interactive = Make(record, 1, {0.5f, 0.0f, 0.0f});
        interactive->CheckTouchInteract(c.x, c.y, m_player);
        EXPECT_EQ(interactive->GetState() == CInteractiveComponent::EIIS_PRESSED, c.interacts)
            << c.x << ", " << c.y;
    }
}

TEST_F(InteractiveTest, IconClipsFollowTheStateAndALockedDoorShowsInactiveOnes)
{
    struct Case
    {
        bool locked;
        CInteractiveComponent::EInteractiveIconState state;
        const char* clip;
    };
    for (const Case& c : {Case{false, CInteractiveComponent::EIIS_FAR, "icon_active_far"},
                          Case{false, CInteractiveComponent::EIIS_CLOSE, "icon_active_close"},
                          Case{false, CInteractiveComponent::EIIS_PRESSED, "icon_active_pressed"},
                          Case{true, CInteractiveComponent::EIIS_FAR, "icon_inactive_far"},
                          Case{true, CInteractiveComponent::EIIS_CLOSE, "icon_inactive_close"},
                          Case{true, CInteractiveComponent::EIIS_PRESSED, "icon_inactive_pressed"}})
    {
        CInteractiveComponent* interactive = Make(IconRecord(), CGameObject::kZoneLinkDoorTemplateId);
        // The door joins the owner after the interactive component was initialised, and is locked
        // later still. The lock therefore has to be looked up when the clip is chosen; a value
        // remembered from Init would miss it.
        auto* door = new CDoorComponent(interactive->GetOwner());
        interactive->GetOwner()->AddComponent(door);
        door->SetLocked(c.locked);
        interactive->SetState(c.state);
        // The state and the lock must both be set before this call, which turns them into a clip:
        // locked and close gives icon_inactive_close.
        interactive->UpdateIconAnimation();
        EXPECT_EQ(IconClip(interactive), c.clip);
    }
    // Showing the prompt moves a kind-3 object between far and close.
    CInteractiveComponent* lever = Make(IconRecord());
    // The state returns to far when the prompt is hidden, so showing and hiding are symmetrical
    // for icons.
    lever->ShowInteractInterface(true);
    EXPECT_EQ(lever->GetState(), CInteractiveComponent::EIIS_CLOSE);
    lever->ShowInteractInterface(false);
    EXPECT_EQ(lever->GetState(), CInteractiveComponent::EIIS_FAR);
    // Kind 2 drives the HUD's slow-motion button instead.
    lvc::InteractiveRecord record = IconRecord();
    record.kind = CInteractiveComponent::kKindHudButton;
    Make(record)->ShowInteractInterface(true);
    // The list must hold this one call only, which also shows that the icon kind's show and hide
    // above never reached the HUD button.
    EXPECT_EQ(m_hud.slomoInteract, (std::vector<bool>{true}));
}

TEST_F(InteractiveTest, TheIconShowsOnlyNearInAnActiveZoneOutsideCinematics)
{
    auto zone = std::make_unique<CZone>();
    CInteractiveComponent* interactive = Make(IconRecord());
    CGameObject* object = interactive->GetOwner();
    object->SetZone(zone.get());
    // The zone has to count as active before the first case. The inactive row takes this
    // registration back and restores it afterwards, so the rows that follow begin from the same
    // state.
    zone->RegisterActive();
    struct Case
    {
        const char* what;
        vector3df player;
        bool watching;
        bool active;
        bool enabled;
        bool shown;
    };
    // The first row meets every condition, and each of the others breaks just one. In the far row
    // the player is at y = 700 and the object at y = 100, so the 600 between them exceeds the
    // prompt distance of 500.
    for (const Case& c : {Case{"near", {0.0f, 0.0f, 0.0f}, false, true, true, true},
                          Case{"cinematic", {0.0f, 0.0f, 0.0f}, true, true, true, false},
                          Case{"zone inactive", {0.0f, 0.0f, 0.0f}, false, false, true, false},
                          Case{"far", {0.0f, 700.0f, 0.0f}, false, true, true, false},
                          Case{"disabled", {0.0f, 0.0f, 0.0f}, false, true, false, false}})
    {
        m_player->SetPosition(c.player);
        m_players.watching = c.watching;
        if (!c.active)
            zone->UnregisterActive();
        interactive->Enable(c.enabled);
        // Visibility is worked out during the update, so the player, zone and enabled flag have to
        // be in place before it.
        interactive->Update(16);
        EXPECT_EQ(interactive->GetIconNode()->isVisible(), c.shown) << c.what;
        if (!c.active)
            zone->RegisterActive();
    }
    // The zone is a local and dies with this function, while the object lives on until TearDown;
    // without this the object would keep a pointer to a destroyed zone.
    object->SetZone(nullptr);
    zone->UpdateAddRemoveLists();
}

TEST_F(InteractiveTest, CheckpointRestoresADisabledComponentWithItsIconState)
{
    CInteractiveComponent* interactive = Make(IconRecord());
    interactive->Enable(false);
    interactive->SetState(CInteractiveComponent::EIIS_CLOSE);
    CMemoryStream stream(16);
    interactive->SaveSave(&stream);
    // The bytes are pinned as well as the round trip, so a change in width or order that save and
    // load shared would still be noticed.
    ASSERT_EQ(stream.GetPos(), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.GetBuffer(), stream.GetBuffer() + 5),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1}));

    // A new component is enabled and far, the opposite of what was saved, so both checks below can
    // pass only if loading really overwrote the values.
    CInteractiveComponent* restored = Make(IconRecord());
    stream.SetPos(0);
    restored->SaveLoad(&stream);
    EXPECT_FALSE(restored->IsEnabled());
    EXPECT_EQ(restored->GetState(), CInteractiveComponent::EIIS_CLOSE);
}

TEST_F(InteractiveTest, AScriptEventNamedInteractiveEnablesOrDisables)
{
    CInteractiveComponent* interactive = Make(IconRecord());
    SScriptEventData::SArgument off;
    // The event holds only a pointer to its argument, so the argument must stay alive and
    // unchanged until OnEvent returns.
    off.number = 0;
    SScriptEventData event;
    event.name = "Interactive";
    event.argumentCount = 1;
    event.arguments = &off;
    // The event goes to the owner, not to the component, so this also covers the object passing it
    // on.
    interactive->GetOwner()->OnEvent(SScriptEventData::Id, &event);
    EXPECT_FALSE(interactive->IsEnabled());

    SScriptEventData::SArgument on;
    on.number = 1;
    event.arguments = &on;
    // The argument is already 1, which would enable the component if the name were not compared.
    event.name = "Other";
    interactive->GetOwner()->OnEvent(SScriptEventData::Id, &event);
    EXPECT_FALSE(interactive->IsEnabled()) << "another name is ignored";
    event.name = "Interactive";
    interactive->GetOwner()->OnEvent(SScriptEventData::Id, &event);
    EXPECT_TRUE(interactive->IsEnabled());

    // The argument is read as a one-byte boolean: 256 has a low byte of 0, 257 of 1.
    for (int number : {256, 257})
    {
        // The component comes in enabled. 256 has to switch it off and 257 on again, so neither
        // pass can succeed by the event being ignored.
        SScriptEventData::SArgument wide;
        wide.number = number;
        event.arguments = &wide;
        interactive->GetOwner()->OnEvent(SScriptEventData::Id, &event);
        EXPECT_EQ(interactive->IsEnabled(), number == 257) << number;
    }
}

TEST_F(InteractiveTest, CutInteractiveRecordsFailTheStreamWithoutCrashing)
{
    const testsupport::GolBytes whole = lvc::InteractiveRecordBytes(IconRecord());
    // From an empty stream to one lacking only its last byte, which shows that the final byte of
    // the record is needed too.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{19}, whole.Size() - 1})
    {
        vitrel::test::LogCapture log;
        testsupport::GolBytes bytes;
        for (std::size_t i = 0; i < cut; ++i)
            bytes.Byte(whole.Data()[i]);
        CGameObject object(1);
        auto* interactive = new CInteractiveComponent(&object);
        // The object takes the component before loading, so a failed load still leaves it with an
        // owner to delete it.
        object.AddComponent(interactive);
        auto stream = StreamOf(bytes);
        interactive->Load(stream.get());
        // Updates and touches still reach a component whose load failed, and they have to cope
        // without an icon node.
        interactive->Update(16);
        interactive->CheckTouchInteract(0, 0, m_player);
        EXPECT_TRUE(stream->HasError()) << cut;
        EXPECT_EQ(interactive->GetIconNode(), nullptr) << cut;
    }
}

// ---- Lights and lens flares ----

class LightTest : public ::testing::Test
{
protected:
    // No level is created here: tests that look at the list of lights make their own, and one test
    // depends on there being none.
    void SetUp() override { LEVEL_RegisterComponents(); }

    // Channel values of 255, 128 and 0 cover both ends and the middle: 128 / 255 is the 0.50196
    // expected after conversion.
    static lvc::LightRecord Orange()
    {
        lvc::LightRecord record;
        record.red = 255;
        record.green = 128;
        record.blue = 0;
        record.alpha = 255;
        record.nearDistance = 50.0f;
        record.farDistance = 400.0f;
        return record;
    }

    /// A light on `object` (which owns it), loaded and initialised.
    static CLightComponent* AddLight(CGameObject& object, const lvc::LightRecord& record)
    {
        // Loading already creates the node and can list the light; attaching and initialising
        // follow.
        auto* light = new CLightComponent(&object);
        auto stream = StreamOf(lvc::LightRecordBytes(record));
        light->Load(stream.get());
        EXPECT_EQ(stream->GetPos(), stream->GetSize());
        object.AddComponent(light);
        light->Init();
        return light;
    }

    FakePresentation m_presentation;
};

TEST_F(LightTest, TheRecordColourBecomesTheNodeColourAndTheStoredColour)
{
    // Declared before the object, so the level is destroyed after it and the light can still take
    // itself off the list.
    CLevel level;
    CGameObject object(1);
    Place(object, 3, vector3df(1.0f, 2.0f, 3.0f));
    CLightComponent* light = AddLight(object, Orange());
    ASSERT_NE(light->GetLightNode(), nullptr);
    EXPECT_EQ(object.GetSceneNode(), light->GetLightNode()) << "an object without a node takes the light's";
    auto* node = static_cast<vitrel::scene::CLightSceneNode*>(light->GetLightNode());
    const vitrel::video::SColorf& diffuse = node->getLight()->DiffuseColor;
    EXPECT_FLOAT_EQ(diffuse.r, 1.0f);
    EXPECT_NEAR(diffuse.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(diffuse.a, 1.0f);
    EXPECT_EQ(node->getRenderingLayer(), CLightComponent::kLightLayer);
    // The stored colour keeps red, green and blue in X, Y and Z.
    EXPECT_FLOAT_EQ(light->GetColor().X, 1.0f);
    EXPECT_NEAR(light->GetColor().Y, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(light->GetColor().Z, 0.0f);

    // Objects gathering lights read the owner's position and the record's distances.
    ILevelServices::SLight read;
    // This overload fills a description of the light instead of returning the component, and
    // reports failure through its result.
    ASSERT_TRUE(level.getLight(0, read));
    EXPECT_EQ(read.Position, vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(read.Near, 50.0f);
    EXPECT_EQ(read.Far, 400.0f);
}

TEST_F(LightTest, AnObjectWithANodeCarriesTheLightAsAChild)
{
    CGameObject object(1);
    auto* own = new vitrel::scene::CEmptySceneNode();
    // The node must be set before the light loads: the light becomes the object's own node only if
    // there is none yet.
    object.SetNode(own);
    CLightComponent* light = AddLight(object, Orange());
    EXPECT_EQ(object.GetSceneNode(), own);
    EXPECT_EQ(light->GetLightNode()->getParent(), own);
}

TEST_F(LightTest, DisablingTheObjectTakesTheLightOutOfTheListAndEnablingPutsItBackOnce)
{
    CLevel level;
    CGameObject object(1);
    CLightComponent* light = AddLight(object, Orange());
    ASSERT_EQ(level.getLightsCount(), 1);
    object.Enable(false);
    EXPECT_EQ(level.getLightsCount(), 0);
    object.Enable(true);
    // A count of exactly 1 rules out a second entry for the same light.
    ASSERT_EQ(level.getLightsCount(), 1);
    EXPECT_EQ(level.getLight(0), light);
}

TEST_F(LightTest, ALightOnAnObjectThatStartsDisabledIsListedOnlyWhileItsObjectIsEnabled)
{
    // The object disables itself at Init before its components listen: the light must not stay
    // listed, and enabling the object later must list it once, so destroying it leaves nothing.
    CLevel level;
    auto object = std::make_unique<CGameObject>(1);
    auto* record = new CComponentBase();
    record->m_id = 9;
    record->m_scale = vector3df(1.0f, 1.0f, 1.0f);
    // Not visible in the record means disabled once the object is initialised.
    record->m_visible = false;
    object->InitComponentBase(record, true);
    auto* light = new CLightComponent(object.get());
    auto stream = StreamOf(lvc::LightRecordBytes(Orange()));
    light->Load(stream.get());
    object->AddComponent(light);
    // The object's Init is used instead of AddLight, which initialises only the light and would
    // not let the object disable itself.
    object->Init(nullptr);
    EXPECT_FALSE(object->IsEnabled());
    EXPECT_EQ(level.getLightsCount(), 0);
    object->Enable(true);
    ASSERT_EQ(level.getLightsCount(), 1);
    EXPECT_EQ(level.getLight(0), light);
    object.reset();
    EXPECT_EQ(level.getLightsCount(), 0) << "a destroyed light left in the level's list";
}

TEST_F(LightTest, DestroyingTheLightLeavesTheObjectWithoutNodeAndTheLevelWithoutTheLight)
{
    CLevel level;
    CGameObject object(1);
    {
        // The light lives on the stack and is never added to the object, so it is destroyed at the
        // end of this block while the object survives. That isolates what the light's destructor
        // undoes.
        CLightComponent light(&object);
        auto stream = StreamOf(lvc::LightRecordBytes(Orange()));
        light.Load(stream.get());
        ASSERT_EQ(object.GetSceneNode(), light.GetLightNode());
        EXPECT_EQ(level.getLightsCount(), 1);
    }
    EXPECT_EQ(object.GetSceneNode(), nullptr);
    EXPECT_EQ(level.getLightsCount(), 0);
    // An object deleted with its light node drops the node once (the sanitizer checks the count).
    auto owner = std::make_unique<CGameObject>(1);
    AddLight(*owner, Orange());
    owner.reset();
    EXPECT_EQ(level.getLightsCount(), 0);
}

TEST_F(LightTest, ALightMadeOrDestroyedWithoutALevelSkipsTheList)
{
    auto object = std::make_unique<CGameObject>(1);
    // Made with no level present, so there is no list to enter. The level created next must not
    // pick the light up, and once that level is gone the object is destroyed without one as well.
    AddLight(*object, Orange());
    {
        CLevel level;
        EXPECT_EQ(level.getLightsCount(), 0);
    }
    object.reset();
}

TEST_F(LightTest, ALensFlareReadsItsRecordAndCutRecordsFailTheStream)
{
    lvc::LensFlareRecord record;
    record.azimuth = 30.0f;
    record.elevation = 45.0f;
    record.distance = 1000.0f;
    record.scale = 2.0f;
    record.billboards = {{"flare0.png", true, 64.0f, 0.0f}, {"flare1.png", false, 32.0f, 0.5f}};
    CGameObject object(1);
    auto* flare = new CLensFlareComponent(&object);
    object.AddComponent(flare);
    testsupport::GolBytes bytes = lvc::LensFlareRecordBytes(record);
    bytes.Int(0x12345678); // the next record's first bytes
    auto stream = StreamOf(bytes);
    flare->Load(stream.get());
    ASSERT_NE(flare->GetRecord(), nullptr);
    EXPECT_EQ(stream->GetPos(), stream->GetSize() - 4) << "the stream stays in step";
    ASSERT_EQ(flare->GetRecord()->m_flares.size(), 2u);
    EXPECT_EQ(flare->GetRecord()->m_flares[1].m_texture, "flare1.png");
    EXPECT_EQ(flare->GetRecord()->m_flares[1].m_value2, 0.5f);

    struct Case
    {
        const char* what;
        testsupport::GolBytes bytes;
    };
    const testsupport::GolBytes whole = lvc::LensFlareRecordBytes(record);
    testsupport::GolBytes cut;
    // Stops three bytes short of the end, so the last value of the last billboard is incomplete.
    for (std::size_t i = 0; i + 3 < whole.Size(); ++i)
        cut.Byte(whole.Data()[i]);
    // The second argument replaces the stored count while the same two billboards follow. The huge
    // count cannot be met by the stream and must fail without leaving a partly filled record.
    for (const Case& c : {Case{"huge count", lvc::LensFlareRecordBytes(record, 0x7FFFFFF0)},
                          Case{"negative count", lvc::LensFlareRecordBytes(record, -100)}, Case{"cut", cut}})
    {
        vitrel::test::LogCapture log;
        CGameObject other(1);
        auto* hostile = new CLensFlareComponent(&other);
        other.AddComponent(hostile);
        auto hostileStream = StreamOf(c.bytes);
        hostile->Load(hostileStream.get());
        if (std::string(c.what) == "negative count")
        {
            // A negative count is an empty list; the billboards that follow are the next record's.
            ASSERT_NE(hostile->GetRecord(), nullptr);
            EXPECT_TRUE(hostile->GetRecord()->m_flares.empty());
        }
        else
        {
            EXPECT_TRUE(hostileStream->HasError()) << c.what;
            EXPECT_EQ(hostile->GetRecord(), nullptr) << c.what;
        }
    }

    // A cut light record makes no node.
    vitrel::test::LogCapture log;
    CGameObject dark(1);
    auto* light = new CLightComponent(&dark);
    dark.AddComponent(light);
    // One integer and a single further byte, far less than a light record needs.
    auto lightStream = StreamOf(testsupport::GolBytes().Int(0).Byte(255));
    light->Load(lightStream.get());
    EXPECT_TRUE(lightStream->HasError());
    EXPECT_EQ(light->GetLightNode(), nullptr);
}

} // namespace
