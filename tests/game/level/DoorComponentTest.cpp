/*
 * Runs CDoorComponent inside a small real level: SetUp writes a level file with two zones and one
 * portal and loads it step by step, while fakes record the clips, sounds and script strings the
 * door asks for. MakeDoor feeds a door record through a stream, adds the component to an object
 * and initialises it, so a test starts from a door that has already taken its first pose. The
 * tests then switch, touch or step the door and read the result from the door itself, the level's
 * portal, the linked collision meshes or the fakes. Init leaves traces in those fakes too, so
 * several tests empty them before the action they measure.
 */
#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GlobalEventManager.h"
#include "tests/engine/video/LogCapture.h"
#include "tests/game/level/LevelObjectsTestSupport.h"
#include "tools/TempFolder.h"
#include "tools/lvc/CollisionRecords.h"
#include "tools/lvc/DoorInteractiveLightRecords.h"
#include "tools/lvc/LvcWriter.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace levelobjects;

// Literal strings in the tests repeat this number: the handler globals begin with Obj30_ and the
// expected chunks call DoorOpen(30, ...). Changing the id means changing those strings as well.
constexpr int kDoorId = 30;
constexpr int kPortalId = 7;
// Both link ids must differ from 99, which a later test uses as an id that names no object.
constexpr int kLinkA = 41;
constexpr int kLinkB = 42;

/// Gives `object` a level id through a placement record, then places it.
void Place(CGameObject& object, int id, const vector3df& position)
{
    auto* base = new CComponentBase();
    base->m_id = id;
    base->m_visible = true;
    object.InitComponentBase(base, true);
    object.SetPosition(position);
}

/// A level of two zones (1 and 2) joined by portal 7, loaded from a level file, with the services
/// above the level stood in for and a player at the origin facing +Y.
class DoorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the pattern's tail in place, so from here on m_folder holds the name of
        // the real directory and can be used for the archive, the level path and the clean-up.
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        // The folder becomes an archive of the file system, which is what lets InitLoading below
        // find the level by its bare name instead of its full path.
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        lvc::LvcWriter writer;
        writer.Zone(lvc::HeadWithId(1));
        writer.Zone(lvc::HeadWithId(2));
        writer.Portal(lvc::HeadWithId(kPortalId), 1, 2, 4.0f, 3.0f, 0);
        m_path = std::string(m_folder) + "/level.lvc";
        ASSERT_TRUE(lvc::WriteFile(m_path, writer.Write()));

        m_level = std::make_unique<CLevel>();
        m_level->SetLoadingSources(m_fileSystem.get(), nullptr);
        ASSERT_GE(m_level->InitLoading("level.lvc"), 0);
        // LoadStep returns 0 when there is nothing left to do. The cap of 100 steps turns a load
        // that does not finish into a failed test instead of a hang, and the portal check after it
        // catches a level that came out incomplete.
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        ASSERT_NE(Portal(), nullptr);
        m_player = new CGameObject(1);
        Place(*m_player, 0, vector3df(0.0f, 0.0f, 0.0f));
        m_level->SetPlayer(m_player);
        // A precondition of the distance and side tests: with the player at the origin looking
        // along +Y, a door at negative y lies behind and one at positive y lies ahead.
        ASSERT_NEAR(m_player->GetFront().Y, 1.0f, 1e-6f);
    }

    void TearDown() override
    {
        // Doors go before the level because they hold pointers to collision components whose
        // objects belong to the level's zones. The opposite order would leave live doors pointing
        // at freed objects.
        m_doors.clear();
        m_level.reset();
        // The file has to go first, since rmdir removes just an empty directory.
        std::remove(m_path.c_str());
        rmdir(m_folder);
    }

    CZonePortal* Portal() { return m_level->GetZonesManager()->FindPortal(kPortalId); }

    /// A door object at `position` (facing +Y) with interactive, door and, when `clips`, an
    /// animation component holding the four clips of `DefaultRecord`.
    CDoorComponent* MakeDoor(const lvc::DoorRecord& record, const vector3df& position = {0.0f, 100.0f, 0.0f},
                             bool clips = true, bool interactive = true)
    {
        // The unique_ptr holds the object during set-up, and m_doors takes it over at the end. The
        // returned component pointer is therefore good until m_doors is cleared.
        auto object = std::make_unique<CGameObject>(CGameObject::kZoneLinkDoorTemplateId);
        Place(*object, kDoorId, position);
        if (interactive)
        {
            // The interactive component is loaded, added and initialised ahead of the door, so it
            // is already present on the owner when the door's own Init runs.
            auto* component = new CInteractiveComponent(object.get());
            lvc::InteractiveRecord r;
            r.areaHeight = 200.0f;
            r.areaHalfWidth = 50.0f;
            auto stream = StreamOf(lvc::InteractiveRecordBytes(r));
            component->Load(stream.get());
            object->AddComponent(component);
            component->Init();
        }
        // The clips are registered under the owner's address before the door's Init, because Init
        // already plays one: a door recorded as opened shows its "open" clip there. Without them
        // the door counts as having no animation.
        if (clips)
            m_players.animations[object.get()].clips = {"open_side", "close_side", "open", "close"};
        auto* door = new CDoorComponent(object.get());
        auto stream = StreamOf(lvc::DoorRecordBytes(record));
        door->Load(stream.get());
        // Together these two checks prove that the reader and the record writer agree on the
        // layout: no read failed, and not a byte was left over.
        EXPECT_FALSE(stream->HasError());
        EXPECT_EQ(stream->GetPos(), stream->GetSize());
        object->AddComponent(door);
        door->Init();
        m_events.UpdateEvents(0);
        // Moving the unique_ptr leaves the object at its address, and growth of the vector moves
        // just the owning pointers, so the component pointer and the address used as a key for the
        // fake's clips stay valid.
        m_doors.push_back(std::move(object));
        return door;
    }

    // The common starting point, which a test copies and changes in the fields it is about. The
    // clip names have to match those MakeDoor registers with the fake. The links are left at −1,
    // meaning no linked collision.
    static lvc::DoorRecord DefaultRecord()
    {
        lvc::DoorRecord record;
        record.portalId = kPortalId;
        record.openClipSide = "open_side";
        record.closeClipSide = "close_side";
        record.openClip = "open";
        record.closeClip = "close";
        record.openSound = "door_open";
        record.closeSound = "door_close";
        return record;
    }

    /// An object of zone `zone` with a collision mesh whose flag is on.
    CCollisionComponent* MakeLinkedCollision(int id, int zoneId)
    {
        // The result is used without a check, so zoneId has to be 1 or 2, the zones SetUp wrote.
        CZone* zone = m_level->GetZonesManager()->FindZone(zoneId);
        auto* object = new CGameObject(1);
        Place(*object, id, vector3df(0.0f, 0.0f, 0.0f));
        auto* collision = new CCollisionComponent(object);
        lvc::CollisionMesh mesh;
        mesh.Floor(0, 0, 1, 1, 0, 1);
        auto stream = StreamOf(lvc::CollisionRecordBytes(mesh));
        collision->Load(stream.get());
        object->AddComponent(collision);
        // The flag starts on, so that finding it off later can be credited to the door.
        collision->SetCollisionEnabledFlag(true);
        object->SetZone(zone); // the zone owns it from here on
        // Applies the zone's pending additions at once, so the object can be found by its id when
        // a door made next resolves its links.
        zone->UpdateAddRemoveLists();
        return collision;
    }

    CGameObject* Owner(CDoorComponent* door) { return door->GetOwner(); }
    FakePlayers::Animation& Anim(CDoorComponent* door) { return m_players.animations[Owner(door)]; }

    testsupport::TempPattern m_folder{"door-test-"};
    std::string m_path;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    // The event manager and the fakes are declared ahead of the level and the doors. Members are
    // destroyed in reverse order, so these services outlast whatever may still call them while
    // being torn down.
    GlobalEventManager m_events;
    FakePlayers m_players;
    FakeScripts m_scripts;
    FakeSound m_sound;
    FakeHud m_hud;
    FakePresentation m_presentation;
    std::unique_ptr<CLevel> m_level;
    CGameObject* m_player = nullptr;
    // Doors made in a loop pile up here until TearDown. They share one id and one portal, but a
    // test steps just the door it made last.
    std::vector<std::unique_ptr<CGameObject>> m_doors;
};

TEST_F(DoorTest, LinkedCollisionFollowsTheOpeningSideAndNoLinksTouchNothing)
{
    CCollisionComponent* a = MakeLinkedCollision(kLinkA, 1);
    CCollisionComponent* b = MakeLinkedCollision(kLinkB, 2);

    // Both ids −1: the door never looks the meshes up, so their flags stay as they were.
    CDoorComponent* unlinked = MakeDoor(DefaultRecord());
    // Opened with the side set and then closed with it clear, so both argument values pass through
    // a door that has no links.
    unlinked->SetOpened(true, true, false, false);
    unlinked->SetOpened(false, false, false, false);
    EXPECT_TRUE(a->GetCollisionEnabledFlag());
    EXPECT_TRUE(b->GetCollisionEnabledFlag());
    EXPECT_EQ(unlinked->GetCollisionA(), nullptr);

    lvc::DoorRecord record = DefaultRecord();
    record.linkA = kLinkA;
    record.linkB = kLinkB;
    CDoorComponent* door = MakeDoor(record);
    // Init closes it: both leaves off.
    EXPECT_EQ(door->GetCollisionA(), a);
    EXPECT_EQ(door->GetCollisionB(), b);
    EXPECT_FALSE(a->GetCollisionEnabledFlag());
    EXPECT_FALSE(b->GetCollisionEnabledFlag());
    struct Case
    {
        bool open;
        bool side;
        bool expectA;
        bool expectB;
    };
    // The cases run in order on one door, so each starts from the flags the previous one left. The
    // second must switch A off as well as B on, and the third must switch B off although its side
    // argument is set: a closed door has both leaves off whatever the side.
    for (const Case& c :
         {Case{true, true, true, false}, Case{true, false, false, true}, Case{false, true, false, false}})
    {
        door->SetOpened(c.open, c.side, false, false);
        // On failure the two flags print as adjacent digits: 10 means open with the side clear.
        EXPECT_EQ(a->GetCollisionEnabledFlag(), c.expectA) << c.open << c.side;
        EXPECT_EQ(b->GetCollisionEnabledFlag(), c.expectB) << c.open << c.side;
    }

    // A linked id naming no object leaves that link null.
    record.linkB = 99;
    CDoorComponent* half = MakeDoor(record);
    EXPECT_EQ(half->GetCollisionA(), a);
    EXPECT_EQ(half->GetCollisionB(), nullptr);
}

TEST_F(DoorTest, UnloadingALinkedObjectsZoneDropsOnlyThatLink)
{
    // The returned pointer is not kept, because unloading zone 1 below deletes this object.
    MakeLinkedCollision(kLinkA, 1);
    CCollisionComponent* b = MakeLinkedCollision(kLinkB, 2);
    lvc::DoorRecord record = DefaultRecord();
    record.linkA = kLinkA;
    record.linkB = kLinkB;
    CDoorComponent* door = MakeDoor(record);

    // Deletes A's object while the door still links to it. The door must forget that pointer and
    // keep the one into zone 2, which is still loaded.
    m_level->GetZonesManager()->FindZone(1)->Unload(false);
    EXPECT_EQ(door->GetCollisionA(), nullptr);
    EXPECT_EQ(door->GetCollisionB(), b);
    // The door no longer reaches the deleted object when it switches its leaves: a checkpoint of
    // an open door with the side clear turns B on and touches nothing else.
    CMemoryStream stream(8);
    // One value for each checkpoint flag: open, not locked, enabled, no auto-close and side clear.
    // Five bytes fit the eight reserved.
    for (bool flag : {true, false, true, false, false})
        stream.WriteBool(flag);
    // Writing left the position behind the fifth byte, so it has to go back to the start before
    // the door reads.
    stream.SetPos(0);
    door->SaveLoad(&stream);
    EXPECT_TRUE(b->GetCollisionEnabledFlag());
}

TEST_F(DoorTest, ClosingUsesTheClipOfTheSideTheDoorWasOpenedWith)
{
    CDoorComponent* door = MakeDoor(DefaultRecord());
    // Drops the closed pose that Init played, so the list compared below begins with the opening
    // clip.
    Anim(door).played.clear();
    door->SetOpened(true, true, false, true);
    EXPECT_FALSE(Anim(door).loop) << "the door's clips play once";
    // Closed by a touch from the other side: the side argument is ignored.
    door->Interact(m_player);
    // Touching an open door closes it within the call, whereas touching a closed one hands a
    // script to the engine and leaves the door shut for the moment.
    EXPECT_FALSE(door->IsOpened());
    EXPECT_TRUE(door->GetSide());
    EXPECT_EQ(Anim(door).played, (std::vector<std::string>{"open_side", "close_side"}));

    // The mirrored round: opened with the side clear, closed with it set. Playing "close" and not
    // "close_side" shows that the closing call's own side has no say.
    door->SetOpened(true, false, false, true);
    door->SetOpened(false, true, false, true);
    EXPECT_EQ(Anim(door).played.back(), "close");
}

TEST_F(DoorTest, ALockedDoorTouchedRunsItsUnavailableHandlerAndShowsThePressedIcon)
{
    // The handler's name is built from the owner's id, 30. The value 12 is an arbitrary handle,
    // which must turn up in the fake's list of started scripts.
    m_scripts.globals["Obj30_WhileOut"] = 12;
    lvc::DoorRecord record = DefaultRecord();
    record.locked = true;
    CDoorComponent* door = MakeDoor(record);
    auto* interactive =
        static_cast<CInteractiveComponent*>(Owner(door)->GetComponent(CInteractiveComponent::Id));
    // The touch goes through the interactive component, not straight to the door, because the
    // pressed state checked at the end belongs to that component.
    interactive->Interact(m_player);
    EXPECT_FALSE(door->IsOpened());
    // No chunk was run as a string, so the locked door did not take the path that opens it.
    EXPECT_TRUE(m_scripts.strings.empty());
    EXPECT_EQ(m_scripts.started, (std::vector<int>{12}));
    EXPECT_EQ(interactive->GetState(), CInteractiveComponent::EIIS_PRESSED);
}

TEST_F(DoorTest, AutoCloseAtThreeHundredUnitsOnlyBehindThePlayer)
{
    struct Case
    {
        const char* what;
        vector3df door;
        bool closes;
    };
    // The limit is inclusive, 300 closing and 299 not, and distance alone is not enough: the door
    // at x = 300 is just as far away but lies at a right angle to the player's view, so it stays
    // open.
    for (const Case& c :
         {Case{"exactly 300 behind", {0.0f, -300.0f, 0.0f}, true},
          Case{"299 behind", {0.0f, -299.0f, 0.0f}, false}, Case{"300 ahead", {0.0f, 300.0f, 0.0f}, false},
          Case{"far ahead", {0.0f, 5000.0f, 0.0f}, false},
          Case{"beside, not behind", {300.0f, 0.0f, 0.0f}, false}})
    {
        lvc::DoorRecord record = DefaultRecord();
        record.autoClosed = true;
        CDoorComponent* door = MakeDoor(record, c.door);
        door->SetOpened(true, false, true, false);
        // Forgets the sounds made so far, so that the count below covers the single Update: one
        // closing sound, or none.
        m_sound.played.clear();
        door->Update(16);
        EXPECT_EQ(door->IsOpened(), !c.closes) << c.what;
        EXPECT_EQ(m_sound.played.size(), c.closes ? 1u : 0u) << c.what;
    }
}

TEST_F(DoorTest, InitiallyOpenedShowsTheEndPoseSilentlyWithoutHandlers)
{
    // Registering a handler gives the last check its meaning: a door that called its enter handler
    // at load would show up as a started script 5.
    m_scripts.globals["Obj30_OnEnter"] = 5;
    lvc::DoorRecord record = DefaultRecord();
    record.opened = true;
    // Locked and disabled are set on purpose, to show that neither keeps Init from putting the
    // door into its recorded open state.
    record.locked = true;
    record.enabled = false;
    record.autoClosed = true;
    CDoorComponent* door = MakeDoor(record);
    EXPECT_TRUE(door->IsOpened());
    EXPECT_TRUE(door->IsLocked());
    EXPECT_FALSE(door->IsEnabled());
    EXPECT_TRUE(door->IsAutoClosed());
    // The clip without a side is used, as no one has opened this door and its side is still clear.
    // The position is the clip's last one, so the door appears open rather than swinging.
    EXPECT_EQ(Anim(door).played, (std::vector<std::string>{"open"}));
    EXPECT_EQ(Anim(door).position, FakePlayers::kClipLength - 1);
    EXPECT_TRUE(m_sound.played.empty());
    EXPECT_TRUE(m_scripts.started.empty());
}

TEST_F(DoorTest, ASoundIn3DPlaysAtTheDoorAndAnotherAtTheOrigin)
{
    // The opening label alone is registered as a 3D sound. The closing sound of the same door then
    // has to land at the origin, although the door stands at (10, 20, 30).
    m_sound.sounds3D.insert("door_open");
    CDoorComponent* door = MakeDoor(DefaultRecord(), {10.0f, 20.0f, 30.0f});
    door->SetOpened(true, false, false, true);
    door->SetOpened(false, false, false, true);
    ASSERT_EQ(m_sound.played.size(), 2u);
    EXPECT_EQ(m_sound.played[0].label, "door_open");
    EXPECT_EQ(m_sound.played[0].position, vector3df(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(m_sound.played[1].label, "door_close");
    EXPECT_EQ(m_sound.played[1].position, vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(DoorTest, ThePortalStaysOpenUntilTheClosingClipEnds)
{
    CDoorComponent* door = MakeDoor(DefaultRecord());
    // Init shows the closed pose; the clip ends at the animation's next step.
    m_players.Advance(Owner(door), 16);
    door->Update(16);
    EXPECT_FALSE(Portal()->IsEnabled()) << "closed at start";
    door->SetOpened(true, false, false, false);
    // Opening does not wait for a clip: the portal is enabled in the first Update after the
    // switch, with the animation not advanced at all.
    door->Update(16);
    EXPECT_TRUE(Portal()->IsEnabled());
    door->SetOpened(false, false, false, false);
    // The two advances add up to 600. The check after the first needs the closing clip to be
    // longer than 200, and the check after the second needs it to be over by 600, so the fake's
    // clip length must stay between them.
    m_players.Advance(Owner(door), 200);
    door->Update(16);
    EXPECT_TRUE(Portal()->IsEnabled()) << "closing clip still playing";
    m_players.Advance(Owner(door), 400);
    door->Update(16);
    EXPECT_FALSE(Portal()->IsEnabled()) << "closing clip ended";

    // Without an animator the portal closes in the same frame. The fake's clips are keyed by the
    // owner's address, which the next door's owner may reuse once the first is freed.
    m_doors.clear();
    m_players.animations.clear();
    CDoorComponent* still = MakeDoor(DefaultRecord(), {0.0f, 100.0f, 0.0f}, false);
    still->SetOpened(true, false, false, false);
    still->Update(16);
    EXPECT_TRUE(Portal()->IsEnabled());
    still->SetOpened(false, false, false, false);
    still->Update(16);
    EXPECT_FALSE(Portal()->IsEnabled());
}

TEST_F(DoorTest, CheckpointKeepsTheFiveFlagsAndResetClosesUnlocksAndEnables)
{
    CDoorComponent* door = MakeDoor(DefaultRecord());
    // The flags are moved away from what a reset gives, so that both the reset and the later load
    // have something to change.
    door->SetOpened(true, true, true, false);
    door->SetLocked(true);
    door->SetEnabled(false);
    door->SetAutoClosed(true);
    CMemoryStream stream(16);
    door->SaveSave(&stream);
    // One byte for each flag. The single 0 belongs to enabled, the one flag switched off above.
    const std::vector<std::uint8_t> expected = {1, 1, 0, 1, 1};
    // Fatal on purpose, because the next line reads five bytes straight from the buffer.
    ASSERT_EQ(stream.GetPos(), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.GetBuffer(), stream.GetBuffer() + 5), expected);

    door->ResetComponent();
    EXPECT_FALSE(door->IsOpened());
    EXPECT_FALSE(door->IsLocked());
    EXPECT_TRUE(door->IsEnabled());
    EXPECT_TRUE(door->IsAutoClosed()) << "reset leaves auto-close";
    EXPECT_TRUE(door->GetSide()) << "reset leaves the side";

    // The same stream is read back after the reset, so an open, locked and disabled door below can
    // have come just from the five bytes.
    stream.SetPos(0);
    door->SaveLoad(&stream);
    EXPECT_TRUE(door->IsOpened());
    EXPECT_TRUE(door->IsLocked());
    EXPECT_FALSE(door->IsEnabled());
    EXPECT_TRUE(door->IsAutoClosed());
    EXPECT_TRUE(door->GetSide());
}

TEST_F(DoorTest, TouchingAClosedDoorRunsTheOpeningChunk)
{
    struct Case
    {
        const char* what;
        bool forcedWalk;
        // Where the toucher stands. The door is at y = 100 facing +Y, so y = 200 is in front and y
        // = 0 behind. The last argument of the expected DoorOpen follows from it: false from the
        // front, true from behind.
        vector3df who;
        const char* chunk;
    };
    // The chunks are compared as exact text, line breaks included. A forced walk swaps the kick
    // animation for the one by hand and leaves out the smashing sound. The sound's position is the
    // door's own, printed with six decimals.
    const Case cases[] = {
        {"kicked from the front",
         false,
         {0.0f, 200.0f, 0.0f},
         "function kickDoor ()\n"
         "PlayMCBlockingAnimation(\"mc_open_door_kick\")\n"
         "Wait(700)\n"
         "PlaySoundAtPosition(\"sfx_smash_wood_door\", 1.500000, 100.000000, -2.250000)\n"
         "DoorOpen(30, true, false)\n"
         "end\n"
         "StartInNewThread(kickDoor)\n"},
        {"by hand from behind",
         true,
         {0.0f, 0.0f, 0.0f},
         "function kickDoor ()\n"
         "PlayMCBlockingAnimation(\"mc_open_door\")\n"
         "Wait(700)\n"
         "DoorOpen(30, true, true)\n"
         "end\n"
         "StartInNewThread(kickDoor)\n"},
    };
    for (const Case& c : cases)
    {
        m_scripts.strings.clear();
        m_players.forcedWalk = c.forcedWalk;
        // 1.5 and −2.25 have exact float values, so their decimal text carries no rounding error.
        CDoorComponent* door = MakeDoor(DefaultRecord(), {1.5f, 100.0f, -2.25f});
        // The toucher lives on the stack for one pass, which is enough because Interact builds the
        // chunk before it returns.
        CGameObject who(1);
        who.SetPosition(c.who);
        door->Interact(&who);
        ASSERT_EQ(m_scripts.strings.size(), 1u) << c.what;
        EXPECT_EQ(m_scripts.strings[0], c.chunk) << c.what;
        EXPECT_FALSE(door->IsOpened()) << c.what << ": the script opens it later";
    }
}

TEST_F(DoorTest, ADoorWithoutAnimationOrInteractiveComponentLogsOnceAndStillWorks)
{
    // Created before the door, so lines logged while it loads and initialises count as well.
    vitrel::test::LogCapture log;
    CDoorComponent* door = MakeDoor(DefaultRecord(), {0.0f, 100.0f, 0.0f}, false, false);
    // Makes certain that the fake has no entry under this owner's address before the door is
    // switched.
    m_players.animations.erase(Owner(door));
    door->SetOpened(true, false, false, true);
    door->Update(16);
    // A full open and close with an Update after each uses the missing parts repeatedly, while the
    // log may still grow by just one line for each of them.
    door->SetOpened(false, false, false, true);
    door->Update(16);
    door->Interact(m_player);
    EXPECT_EQ(log.entries.size(), 2u) << "one line for each missing component";
    EXPECT_EQ(m_sound.played.size(), 2u);
    // The door is closed again when touched, so the touch takes the opening path and runs one
    // chunk even without an interactive component.
    EXPECT_EQ(m_scripts.strings.size(), 1u);
}

TEST_F(DoorTest, CutDoorRecordsFailTheStreamWithoutCrashing)
{
    const testsupport::GolBytes whole = lvc::DoorRecordBytes(DefaultRecord());
    // The number of bytes kept: none, a few near the start, and the whole record short of its last
    // byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{10}, whole.Size() - 1})
    {
        vitrel::test::LogCapture log;
        testsupport::GolBytes bytes;
        for (std::size_t i = 0; i < cut; ++i)
            bytes.Byte(whole.Data()[i]);
        CGameObject object(CGameObject::kZoneLinkDoorTemplateId);
        auto* door = new CDoorComponent(&object);
        object.AddComponent(door);
        auto stream = StreamOf(bytes);
        door->Load(stream.get());
        // Init and Update run after the failed read on purpose: a component whose record was cut
        // must still get through its normal life cycle.
        door->Init();
        door->Update(16);
        EXPECT_TRUE(stream->HasError()) << cut;
        // Portal 7 is not kept even when a single byte is missing, so a failed load leaves no
        // half-read link behind.
        EXPECT_EQ(door->GetPortalId(), 0) << cut;
    }
}

} // namespace
