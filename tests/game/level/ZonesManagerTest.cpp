#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/scene/CEmptySceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonePortal.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/CGameObjectManager.h"
#include "tools/TempFolder.h"
#include "tests/support/services/CNullSoundServices.h"
#include "tools/lvc/LvcWriter.h"
#include "tools/lvc/RoomLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using lvc::HeadWithId;
using lvc::LvcWriter;
using lvc::RoomGrid;
using vitrel::core::plane3d;
using vitrel::scene::SViewFrustum;
using vec = vitrel::core::vector3d<float>;

namespace
{

/// Room markers get a unit-box node, so that each room's zone spans the room.
vitrel::scene::ISceneNode* UnitBoxScene(const char*)
{
    return new vitrel::scene::CEmptySceneNode(-1);
}

/// A view that holds the whole level: axis-aligned sides 10^5 units from the camera.
SViewFrustum WideView(const vec& camera)
{
    const float r = 100000.0f;
    SViewFrustum f;
    f.CameraPosition = camera;
    f.Planes[SViewFrustum::VF_LEFT_PLANE] = plane3d<float>(vec(-1, 0, 0), camera.X - r);
    f.Planes[SViewFrustum::VF_RIGHT_PLANE] = plane3d<float>(vec(1, 0, 0), -camera.X - r);
    f.Planes[SViewFrustum::VF_BOTTOM_PLANE] = plane3d<float>(vec(0, -1, 0), camera.Y - r);
    f.Planes[SViewFrustum::VF_TOP_PLANE] = plane3d<float>(vec(0, 1, 0), -camera.Y - r);
    f.Planes[SViewFrustum::VF_FAR_PLANE] = plane3d<float>(vec(0, 0, -1), camera.Z - r);
    f.Planes[SViewFrustum::VF_NEAR_PLANE] = plane3d<float>(vec(0, 0, 1), -camera.Z - r);
    f.BoundingBox.reset(camera - vec(r, r, r));
    f.BoundingBox.addInternalPoint(camera + vec(r, r, r));
    return f;
}

/// The middle of room (column, row) of a grid of 1000-unit rooms, at eye height.
vec RoomCentre(int column, int row)
{
    return vec(column * 1000.0f + 500.0f, row * 1000.0f + 500.0f, 150.0f);
}

/// Writes a level and the room library into a folder of its own, loads it as the loading state
/// does and initialises the zones.
class ZonesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(m_folder), nullptr);
        m_fileSystem = vitrel::io::createFileSystem();
        ASSERT_TRUE(m_fileSystem->addFolderFileArchive(m_folder));
        CGameObject::SetSceneConstructor(&UnitBoxScene);
    }
    void TearDown() override
    {
        m_level.reset();
        CGameObject::SetSceneConstructor(nullptr);
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder);
    }

    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = std::string(m_folder) + "/" + name;
        ASSERT_TRUE(lvc::WriteFile(path, bytes));
        m_files.push_back(path);
    }

    CZonesManager& Load(const LvcWriter& writer, std::int32_t doorPortal = 1000)
    {
        // A new level deletes the previous one itself; it goes first here so that it is deleted once.
        m_level.reset();
        Put("gol.bin", lvc::RoomLibrary(doorPortal));
        Put("level.lvc", writer.Write());
        m_objects = std::make_unique<CGameObjectManager>(m_fileSystem.get());
        m_level = std::make_unique<CLevel>();
        m_level->SetLoadingSources(m_fileSystem.get(), m_objects.get());
        EXPECT_GT(m_level->InitLoading("level.lvc"), 0);
        for (int step = 0; step < 100 && m_level->LoadStep() != 0; ++step)
        {
        }
        CZonesManager* zones = m_level->GetZonesManager();
        EXPECT_NE(zones, nullptr);
        zones->Init();
        return *zones;
    }

    /// The ids of the visible zones, in list order.
    static std::vector<int> Visible(const CZonesManager& zones)
    {
        std::vector<int> ids;
        for (const CZone* zone : zones.GetZones())
            if (zone->IsVisible())
                ids.push_back(zone->GetZoneId());
        return ids;
    }

    testsupport::TempPattern m_folder{"zones-test-"};
    std::vector<std::string> m_files;
    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::unique_ptr<CGameObjectManager> m_objects;
    std::unique_ptr<CLevel> m_level;
};

} // namespace

TEST_F(ZonesManagerTest, LookUpsAnswerNullOutsideTheirLists)
{
    RoomGrid grid;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    ASSERT_EQ(zones.GetZones().size(), 2u);
    EXPECT_EQ(zones.GetZoneFromIndex(1), zones.FindZone(2));
    for (int index : {-1, 2, 1000})
        EXPECT_EQ(zones.GetZoneFromIndex(index), nullptr) << index;
    EXPECT_EQ(zones.FindZoneIndex(2), 1);
    EXPECT_EQ(zones.FindZoneIndex(3), -1);
    EXPECT_EQ(zones.FindZone(3), nullptr);
    EXPECT_EQ(zones.FindPortal(1001), nullptr);
    EXPECT_NE(zones.FindObject(5001), nullptr);
    EXPECT_EQ(zones.FindObject(6000), nullptr);
}

TEST_F(ZonesManagerTest, TheCameraZoneIsFoundByPositionThenFollowsTheCamerasMovement)
{
    RoomGrid grid;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    CZone* room1 = zones.FindZone(1);
    CZone* room2 = zones.FindZone(2);

    struct Case
    {
        const char* name;
        vec position;
        CZone* expected;
    };
    // Rooms 1 and 2 share the wall x = 1000: a point on it lies in both boxes, and the first wins.
    const Case byPosition[] = {{"room 1", RoomCentre(0, 0), room1},
                               {"room 2", RoomCentre(1, 0), room2},
                               {"on the common wall", vec(1000, 500, 150), room1},
                               {"outside every room", vec(-50, 500, 150), nullptr}};
    for (const Case& c : byPosition)
    {
        SCOPED_TRACE(c.name);
        zones.Reset();
        const SViewFrustum view = WideView(c.position);
        zones.UpdateVisibility(&view);
        EXPECT_EQ(zones.GetCurrentZone(), c.expected);
        EXPECT_EQ(CZonesManager::Frustum, &view);
    }

    struct Move
    {
        const char* name;
        vec to;
        CZone* expected;
    };
    // From the middle of room 1; the doorway spans y 400..600 and z 0..300 on x = 1000.
    const Move moves[] = {{"through the doorway", RoomCentre(1, 0), room2},
                          {"through the wall beside it", vec(1500, 900, 150), room1},
                          {"staying in the room", vec(700, 700, 150), room1}};
    for (const Move& m : moves)
    {
        SCOPED_TRACE(m.name);
        zones.Reset();
        const SViewFrustum start = WideView(RoomCentre(0, 0));
        zones.UpdateVisibility(&start);
        const SViewFrustum next = WideView(m.to);
        zones.UpdateVisibility(&next);
        EXPECT_EQ(zones.GetCurrentZone(), m.expected);
        EXPECT_EQ(zones.GetLastCameraPosition(), m.to);
    }
}

TEST_F(ZonesManagerTest, ATeleportHoldsForOneUpdateAndTrackingGoesOnFromThatUpdatesPosition)
{
    RoomGrid grid;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    CZone* room1 = zones.FindZone(1);
    CZone* room2 = zones.FindZone(2);
    const SViewFrustum inRoom2 = WideView(RoomCentre(1, 0));
    zones.UpdateVisibility(&inRoom2);
    ASSERT_EQ(zones.GetCurrentZone(), room2);

    zones.TeleportInZone(room1);
    EXPECT_EQ(zones.GetCurrentZone(), room1);
    EXPECT_TRUE(room1->IsVisible());
    EXPECT_FALSE(room2->IsVisible()) << "every zone is hidden first";
    // The camera moved back through the doorway, yet the teleport's zone stays.
    const SViewFrustum moved = WideView(vec(1600, 500, 150));
    zones.UpdateVisibility(&moved);
    EXPECT_EQ(zones.GetCurrentZone(), room1);
    EXPECT_FALSE(zones.IsTeleported());
    // Tracking resumes from (1600, 500): crossing the doorway westwards leaves zone 1 for zone 2.
    const SViewFrustum crossed = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&crossed);
    EXPECT_EQ(zones.GetCurrentZone(), room2);
}

TEST_F(ZonesManagerTest, ACameraPathDecidesTheNextUpdateOnly)
{
    RoomGrid grid;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    CZone* room1 = zones.FindZone(1);
    CZone* room2 = zones.FindZone(2);
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    ASSERT_EQ(zones.GetCurrentZone(), room1);

    zones.SetCamPath({RoomCentre(0, 0), vec(1000 - 1, 500, 150), RoomCentre(1, 0)}, room1);
    EXPECT_TRUE(zones.IsCamPathPending());
    // The camera itself does not move: only the path takes the zone into room 2.
    zones.UpdateVisibility(&view);
    EXPECT_EQ(zones.GetCurrentZone(), room2);
    EXPECT_FALSE(zones.IsCamPathPending());
    zones.UpdateVisibility(&view);
    EXPECT_EQ(zones.GetCurrentZone(), room2) << "the path is not followed again";
}

TEST_F(ZonesManagerTest, TwoDoorwaysIntoOneRoomGiveItTwoFrustums)
{
    RoomGrid grid;
    LvcWriter level = lvc::RoomLevel(grid);
    lvc::Head second = lvc::EastDoorway(grid, 0, 0, 1001);
    second.position[1] = 850.0f;
    level.Portal(second, 1, 2, grid.doorHeight, grid.doorWidth);
    CZonesManager& zones = Load(level);
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    EXPECT_EQ(Visible(zones), (std::vector<int>{1, 2}));
    EXPECT_EQ(zones.FindZone(1)->GetClipFrustums().size(), 1u);
    ASSERT_EQ(zones.FindZone(2)->GetClipFrustums().size(), 2u);
    // Each frustum is narrowed to its own doorway: the first ends at y 600 + 100 on x = 1500, the
    // second begins at y 750 - ... on it; the doorway centres each lie inside their own only.
    const SViewFrustum& first = zones.FindZone(2)->GetClipFrustums()[0];
    const SViewFrustum& other = zones.FindZone(2)->GetClipFrustums()[1];
    auto inside = [](const SViewFrustum& f, const vec& p)
    {
        for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
            if (f.Planes[plane].Normal.dotProduct(p) + f.Planes[plane].D > 0.0f)
                return false;
        return true;
    };
    EXPECT_TRUE(inside(first, vec(1000, 500, 150)));
    EXPECT_FALSE(inside(first, vec(1000, 850, 150)));
    EXPECT_TRUE(inside(other, vec(1000, 850, 150)));
    EXPECT_FALSE(inside(other, vec(1000, 500, 150)));
}

TEST_F(ZonesManagerTest, TheTraversalThroughARingOfRoomsEndsAndSeesOnlyThroughDoorways)
{
    // Rooms 1 2 / 3 4 joined in a ring: 1-2, 1-3, 2-4, 3-4. From the middle of room 1 the doorways
    // of rooms 2 and 3 towards room 4 lie outside the views through room 1's doorways.
    RoomGrid grid;
    grid.columns = 2;
    grid.rows = 2;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    ASSERT_EQ(zones.GetPortals().size(), 4u);
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    EXPECT_EQ(Visible(zones), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(zones.FindZone(1)->GetClipFrustums().size(), 1u) << "the camera zone is never entered again";
    // Standing in the doorway corner every doorway is in view: the ring is walked both ways and
    // still ends, never coming back into room 1.
    zones.TeleportInZone(zones.FindZone(1));
    const SViewFrustum corner = WideView(vec(990, 990, 150));
    zones.UpdateVisibility(&corner);
    EXPECT_EQ(zones.GetCurrentZone(), zones.FindZone(1));
    EXPECT_EQ(zones.FindZone(1)->GetClipFrustums().size(), 1u);
}

TEST_F(ZonesManagerTest, AnOccludingEntryPortalHidesTheRoomBeyond)
{
    RoomGrid grid;
    grid.columns = 3;
    for (bool occluded : {false, true})
    {
        SCOPED_TRACE(occluded ? "occluded" : "open");
        LvcWriter level = lvc::RoomLevel(grid);
        if (occluded)
            level.Occlusion(1000, 1001);
        CZonesManager& zones = Load(level);
        EXPECT_EQ(zones.FindPortal(1000)->IsOccludedBy(zones.FindPortal(1001)), occluded);
        EXPECT_EQ(zones.FindPortal(1001)->IsOccludedBy(zones.FindPortal(1000)), occluded);
        const SViewFrustum view = WideView(RoomCentre(0, 0));
        zones.UpdateVisibility(&view);
        EXPECT_EQ(Visible(zones), occluded ? (std::vector<int>{1, 2}) : (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(ZonesManagerTest, AMetaZoneIsSeenWithTheFrustumThatReachedItsMember)
{
    RoomGrid grid;
    LvcWriter level = lvc::RoomLevel(grid);
    level.MetaZone(HeadWithId(50), {2});
    CZonesManager& zones = Load(level);
    CZone* meta = zones.FindZone(50);
    ASSERT_NE(meta, nullptr);
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    EXPECT_EQ(Visible(zones), (std::vector<int>{1, 2, 50}));
    ASSERT_EQ(meta->GetClipFrustums().size(), 1u);
    ASSERT_EQ(zones.FindZone(2)->GetClipFrustums().size(), 1u);
    // The member's own frustum is narrowed to the doorway; the meta zone's is the one that came in.
    for (int plane = 0; plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
        EXPECT_EQ(meta->GetClipFrustums()[0].Planes[plane], view.Planes[plane]) << plane;
    EXPECT_NE(zones.FindZone(2)->GetClipFrustums()[0].Planes[SViewFrustum::VF_TOP_PLANE],
              view.Planes[SViewFrustum::VF_TOP_PLANE]);
}

TEST_F(ZonesManagerTest, HidingSpreadsOnlyIntoVisibleZonesAndForcingLeavesAVisibleZonesMetaZones)
{
    RoomGrid grid;
    grid.columns = 3;
    LvcWriter level = lvc::RoomLevel(grid);
    level.Zone(HeadWithId(9));
    level.MetaZone(HeadWithId(50), {2});
    CZonesManager& zones = Load(level);
    CZone* z1 = zones.FindZone(1);
    CZone* z2 = zones.FindZone(2);
    CZone* z3 = zones.FindZone(3);
    CZone* z9 = zones.FindZone(9);
    CZone* meta = zones.FindZone(50);

    // Zone 2 between them is hidden: hiding zone 1 stops there.
    z1->ForceVisible();
    z3->ForceVisible();
    z1->SetInvisible();
    EXPECT_EQ(Visible(zones), (std::vector<int>{3}));

    // Through a disabled portal, and on to the meta zone, but not into the unlinked zone 9.
    z3->SetInvisible();
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    z9->ForceVisible();
    ASSERT_EQ(Visible(zones), (std::vector<int>{1, 2, 3, 9, 50}));
    zones.FindPortal(1001)->SetEnabled(false);
    z1->SetInvisible();
    EXPECT_EQ(Visible(zones), (std::vector<int>{9}));

    // Forcing a hidden zone shows its meta zones; forcing a visible one leaves them as they are.
    z2->ForceVisible();
    EXPECT_TRUE(meta->IsVisible());
    meta->SetInvisible();
    z2->ForceVisible();
    EXPECT_FALSE(meta->IsVisible());
    EXPECT_TRUE(meta->GetClipFrustums().empty());
}

TEST_F(ZonesManagerTest, DoorsMoveIntoOneMetaZoneOfTheirPortalsZonesAcrossRespawns)
{
    RoomGrid grid;
    grid.columns = 3;
    LvcWriter level = lvc::RoomLevel(grid);
    lvc::Head door = lvc::EastDoorway(grid, 0, 0, 7000);
    door.rotation[1] = 0.0f;
    level.Object(lvc::kRoomDoorTemplate, lvc::HeadBytes(door));
    CZonesManager& zones = Load(level, 1000);
    CZone* meta = zones.FindZone(CZonesManager::kDoorMetaZoneId);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetMemberZoneIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(zones.GetZones().back(), meta);
    EXPECT_GE(meta->GetCollisionZoneIndex(), 0);
    // Its collision zone is the meta zone's own, searched only while the meta zone is active.
    EXPECT_EQ(m_level->GetCollisionManager()->GetCollisionZoneZone(meta->GetCollisionZoneIndex()), meta);
    EXPECT_TRUE(zones.GetGlobalObjects().empty());
    ASSERT_EQ(meta->GetObjects().size(), 1u);
    CGameObject* doorObject = meta->GetObjects()[0];
    EXPECT_EQ(doorObject->GetZone(), meta);
    EXPECT_EQ(zones.FindOrCreateMetaZone(2, 1), meta);

    // A respawn: the same meta zone, no second one; the members list it once more.
    zones.Reset();
    zones.ResetZones();
    zones.Init();
    int metaZones = 0;
    for (const CZone* zone : zones.GetZones())
        metaZones += zone->GetZoneId() == CZonesManager::kDoorMetaZoneId ? 1 : 0;
    EXPECT_EQ(metaZones, 1);
    EXPECT_EQ(doorObject->GetZone(), meta);
    EXPECT_EQ(zones.FindZone(1)->GetMetaZones(), (std::vector<CZone*>{meta, meta}));
    const SViewFrustum view = WideView(RoomCentre(0, 0));
    zones.UpdateVisibility(&view);
    EXPECT_EQ(Visible(zones), (std::vector<int>{1, 2, 3, CZonesManager::kDoorMetaZoneId}));
}

TEST_F(ZonesManagerTest, ADoorWhosePortalIsMissingStaysGlobal)
{
    RoomGrid grid;
    LvcWriter level = lvc::RoomLevel(grid);
    level.Object(lvc::kRoomDoorTemplate, lvc::HeadBytes(HeadWithId(7000)));
    CZonesManager& zones = Load(level, 4242);
    // The loader keeps it as a global object only when it names a portal at all.
    EXPECT_EQ(zones.GetGlobalObjects().size(), 1u);
    EXPECT_EQ(zones.FindZone(CZonesManager::kDoorMetaZoneId), nullptr);
}

TEST_F(ZonesManagerTest, TheZonesBlockRestoresPortalFlagsAndMovesObjectsBack)
{
    RoomGrid grid;
    grid.columns = 3;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    CZone* z1 = zones.FindZone(1);
    CZone* z2 = zones.FindZone(2);
    CGameObject* marker = zones.FindObject(5000);
    ASSERT_EQ(marker->GetZone(), z1);
    zones.FindPortal(1001)->SetEnabled(false);
    CMemoryStream saved(64);
    zones.SaveSave(&saved);
    ASSERT_FALSE(saved.HasError());

    zones.FindPortal(1000)->SetEnabled(false);
    zones.FindPortal(1001)->SetEnabled(true);
    marker->SetZone(z2);
    z1->UpdateAddRemoveLists();
    z2->UpdateAddRemoveLists();
    ASSERT_EQ(zones.FindObject(5000), marker);
    ASSERT_EQ(marker->GetZone(), z2);

    saved.SetPos(0);
    ASSERT_TRUE(zones.SaveLoad(&saved));
    EXPECT_TRUE(zones.FindPortal(1000)->IsEnabled());
    EXPECT_FALSE(zones.FindPortal(1001)->IsEnabled());
    EXPECT_EQ(marker->GetZone(), z1);
    z1->UpdateAddRemoveLists();
    z2->UpdateAddRemoveLists();
    EXPECT_EQ(z1->FindObject(5000), marker);
    EXPECT_EQ(z2->FindObject(5000), nullptr);
    EXPECT_EQ(saved.GetPos(), saved.GetSize());
}

TEST_F(ZonesManagerTest, AZonesBlockOfAnotherShapeIsRefused)
{
    RoomGrid grid;
    grid.columns = 3;
    CZonesManager& zones = Load(lvc::RoomLevel(grid));
    CMemoryStream good(64);
    zones.SaveSave(&good);
    const std::vector<unsigned char> bytes(good.GetBuffer(), good.GetBuffer() + good.GetSize());

    // Offsets of the three counts: the zones' count first; the portals' after the zone blocks.
    // Each zone block here is the flag, the count and one marker (id and an object block).
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    auto setShort = [](std::vector<unsigned char>& b, std::size_t at, int value)
    {
        b[at] = static_cast<unsigned char>(value >> 8);
        b[at + 1] = static_cast<unsigned char>(value);
    };
    const std::size_t portalsAt = bytes.size() - 2 - 2 * 1 - 2;
    const std::size_t globalsAt = bytes.size() - 2;
    const Case cases[] = {
        {"one zone more", [&](std::vector<unsigned char>& b) { setShort(b, 0, 4); }},
        {"one zone fewer", [&](std::vector<unsigned char>& b) { setShort(b, 0, 2); }},
        {"one portal fewer", [&](std::vector<unsigned char>& b) { setShort(b, portalsAt, 1); }},
        {"a global object that does not exist",
         [&](std::vector<unsigned char>& b) { setShort(b, globalsAt, 1); }},
        {"cut inside the portals", [&](std::vector<unsigned char>& b) { b.resize(portalsAt + 3); }},
    };
    ASSERT_EQ(bytes[portalsAt + 1], 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> damaged = bytes;
        c.damage(damaged);
        CMemoryStream stream(damaged.data(), static_cast<unsigned>(damaged.size()), false);
        EXPECT_FALSE(zones.SaveLoad(&stream));
    }
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    EXPECT_TRUE(zones.SaveLoad(&stream));
}

namespace
{

/// Each call the ambience makes on the sounds, as "play label" or "label=volume".
class AmbienceSounds : public CNullSoundServices
{
public:
    long long Play(const char* label, const vec&, int, bool) override
    {
        calls.push_back(std::string("play ") + label);
        playing.push_back(label);
        return 1;
    }
    bool IsPlaying(const char* label) override
    {
        return std::find(playing.begin(), playing.end(), label) != playing.end();
    }
    void SetVolume(const char* label, float volume) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s=%.3f", label, volume);
        calls.push_back(text);
    }
    std::vector<std::string> calls;
    std::vector<std::string> playing;
};

} // namespace

TEST_F(ZonesManagerTest, TheCameraZonesAmbienceCrossFadesWithNeighboursWithinTheirPortalsDistance)
{
    // Three rooms in a row, each with its own ambiance; both doorways cross-fade over 400 units.
    RoomGrid grid;
    grid.columns = 3;
    LvcWriter writer;
    const char* ambiance[] = {"amb_west", "amb_middle", "amb_east"};
    for (int column = 0; column < 3; ++column)
    {
        writer.Zone(HeadWithId(lvc::RoomZoneId(grid, column, 0)), "", ambiance[column]);
        writer.Object(lvc::kRoomMarkerTemplate,
                      lvc::HeadBytes(lvc::RoomMarker(grid, column, 0, grid.firstMarkerId + column)));
    }
    writer.Portal(lvc::EastDoorway(grid, 0, 0, 1000), 1, 2, grid.doorHeight, grid.doorWidth, 400);
    writer.Portal(lvc::EastDoorway(grid, 1, 0, 1001), 2, 3, grid.doorHeight, grid.doorWidth, 400);
    CZonesManager& zones = Load(writer);
    const SViewFrustum view = WideView(RoomCentre(1, 0));
    zones.UpdateVisibility(&view);
    ASSERT_EQ(zones.GetCurrentZone(), zones.FindZone(2));

    AmbienceSounds sounds;
    ISoundServices* saved = ISoundServices::Get();
    ISoundServices::Set(&sounds);
    CGameObject player(1);
    m_level->SetPlayer(&player);

    struct Case
    {
        const char* name;
        vec position;
        std::vector<std::string> calls;
    };
    // The doorways' centres are (1000, 500, 150) and (2000, 500, 150). 300 from the west one and
    // 700 from the east one: weight (400 - 300) / 400 = 0.25 for the west room, the east room beyond
    // reach; S = 0.25, so the west room plays at 0.25 / 1.25 and the middle at 1 / 1.25.
    // Midway, both doorways are 500 away: both neighbours silent, the middle room at full volume.
    // 100 from the east doorway: 0.75 / 1.75 and 1 / 1.75.
    const Case cases[] = {
        {"near the west doorway",
         vec(1300, 500, 150),
         {"amb_east=0.000", "play amb_west", "amb_west=0.200", "play amb_middle", "amb_middle=0.800"}},
        {"midway", vec(1500, 500, 150), {"amb_west=0.000", "amb_east=0.000", "amb_middle=1.000"}},
        {"near the east doorway",
         vec(1900, 500, 150),
         {"amb_west=0.000", "play amb_east", "amb_east=0.429", "amb_middle=0.571"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sounds.calls.clear();
        player.SetPosition(c.position);
        m_level->UpdateAmbientSounds();
        EXPECT_EQ(sounds.calls, c.calls);
    }

    // Without a player there is nothing to mix.
    m_level->SetPlayer(nullptr);
    sounds.calls.clear();
    m_level->UpdateAmbientSounds();
    EXPECT_TRUE(sounds.calls.empty());
    ISoundServices::Set(saved);
}
