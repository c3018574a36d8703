// Jump zones on the writer-made player level: which movers may vault over a zone and in which
// direction, the player starting the fence jump, the zone's cinematic jumps and their checkpoint.

#include "tests/support/services/CNullBuiltinShapeSource.h"
#include "PlayerLevelFixture.h"

#include "engine/io/CMemoryStream.h"
#include "game/actors/ActorComponents.h"
#include "game/actors/JumpZoneComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CZone.h"
#include "game/level/IBuiltinShapeSource.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentJumpZone.h"
#include "game/objects/CGameObject.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/lvc/TriggerRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using playertest::vector3df;
using testsupport::GolBytes;
using vitrel::test::LogCapture;

/// The built-in box node (64) as far as its record goes.
class BoxSource : public IComponent, public CNullBuiltinShapeSource
{
public:
    explicit BoxSource(CGameObject* owner) : IComponent(owner) {}
    int GetType() const override { return 64; }
    void Update(int) override {}
    const CComponentBuiltinBox* GetBuiltinBox() const override { return &box; }
    CComponentBuiltinBox box;
};

// Compares each axis within 1e-5, because a direction worked out from a yaw such as 180 degrees
// need not come out as exact zeros and ones. The label tells which case failed.
void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f) << what;
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f) << what;
}

/// A fence zone over x in [−100, 100], y in [450, 550] (100 high), its forward axis +y. A mover
/// is in it when the axis of its body crosses that box.
class JumpZoneTest : public playertest::PlayerLevelFixture
{
protected:
    /// A zone object of `templateId` in the player's zone (the zone owns it).
    CJumpZoneComponent* AddZone(int cinematicJumps, short templateId = PlayerComponent::kJumpZoneTemplateId,
                                bool withBox = true)
    {
        // Builds the object in a fixed order: position, optional box, zone component with its
        // record, then membership in the player's zone, and Init at the end. Without the box the
        // zone component is still made and loaded, which is how the refusal of a boxless zone is
        // tested.
        auto* object = new CGameObject(templateId);
        object->SetPosition(vector3df(0, 500, 0));
        if (withBox)
        {
            auto* box = new BoxSource(object);
            // The sizes are full extents centred on the object. 200 around x = 0 gives −100 to
            // 100, and 100 around y = 500 gives 450 to 550.
            box->box.m_size[0] = 200.0f;
            box->box.m_size[1] = 100.0f;
            box->box.m_size[2] = 100.0f;
            object->AddComponent(box);
        }
        auto* zone = new CJumpZoneComponent(object);
        const GolBytes bytes = lvc::JumpZoneRecordBytes(cinematicJumps);
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
        zone->Load(&stream);
        // Shows that the written record is long enough for what Load reads. It is an EXPECT
        // because gtest's fatal assertions cannot be used in a function that returns a value.
        EXPECT_FALSE(stream.HasError());
        object->AddComponent(zone);
        object->SetZone(Zone());
        Zone()->UpdateAddRemoveLists();
        // Init comes last, when both components are attached and the object already has its zone.
        object->Init(Zone());
        return zone;
    }
};

// Each case changes one thing from an accepted approach, either position, yaw or velocity, so a
// failure points at one condition. The direction handed back follows the side the mover comes
// from: +y from y = 470 and −y from y = 530.
TEST_F(JumpZoneTest, AMoverFacingAndMovingAcrossTheFenceIntoItVaultsAwayFromItsSide)
{
    CJumpZoneComponent* zone = AddZone(0);
    struct Case
    {
        const char* what;
        vector3df position;
        float yaw;
        vector3df velocity;
        bool accepted;
        vector3df direction;
    };
    // The pairs close in on the limits. A yaw 35 degrees off is accepted and 40 refused, so the
    // facing limit lies between cosines 0.819 and 0.766. A speed of exactly 50 is refused and 50.5
    // accepted, so the speed must be above 50, not equal to it.
    const Case cases[] = {
        {"from the near side", {0, 470, 0}, 0.0f, {0, 100, 0}, true, {0, 1, 0}},
        {"from the far side", {0, 530, 0}, 180.0f, {0, -100, 0}, true, {0, -1, 0}},
        {"35 degrees off (cos 0.819)", {0, 470, 0}, 35.0f, {0, 100, 0}, true, {0, 1, 0}},
        {"40 degrees off (cos 0.766)", {0, 470, 0}, 40.0f, {0, 100, 0}, false, {}},
        {"exactly 50 units per second", {0, 470, 0}, 0.0f, {0, 50, 0}, false, {}},
        {"just above 50", {0, 470, 0}, 0.0f, {0, 50.5f, 0}, true, {0, 1, 0}},
        {"backing away", {0, 470, 0}, 0.0f, {0, -100, 0}, false, {}},
        {"facing away", {0, 470, 0}, 180.0f, {0, 100, 0}, false, {}},
        {"short of the fence", {0, 400, 0}, 0.0f, {0, 100, 0}, false, {}},
        {"beside its end", {300, 470, 0}, 0.0f, {0, 100, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        Place(c.position, c.yaw);
        // The value 7, 7, 7 is no possible vault direction. Finding it unchanged after a refusal
        // shows that CheckTarget writes its output only when it accepts.
        vector3df direction(7, 7, 7);
        bool sprint = false;
        EXPECT_EQ(zone->CheckTarget(Player(), c.velocity, direction, sprint), c.accepted) << c.what;
        ExpectNear(direction, c.accepted ? c.direction : vector3df(7, 7, 7), c.what);
    }

    // The same placement and velocity as the first accepted case, so only the Enable(false) below
    // can be the cause of the refusal.
    Place(vector3df(0, 470, 0), 0.0f);
    vector3df direction;
    bool sprint = false;
    zone->Enable(false);
    EXPECT_FALSE(zone->CheckTarget(Player(), vector3df(0, 100, 0), direction, sprint)) << "disabled";
}

TEST_F(JumpZoneTest, AZoneWithoutABoxAcceptsNobody)
{
    // The capture has to exist before AddZone, because the message about the absent box is logged
    // while the zone is being set up and not when a mover is tested.
    LogCapture log;
    CJumpZoneComponent* zone = AddZone(0, PlayerComponent::kJumpZoneTemplateId, false);
    EXPECT_FALSE(log.entries.empty());
    Place(vector3df(0, 470, 0), 0.0f);
    vector3df direction;
    bool sprint = false;
    EXPECT_FALSE(zone->CheckTarget(Player(), vector3df(0, 100, 0), direction, sprint));
}

TEST_F(JumpZoneTest, ThePlayerJumpsAtTheFirstAcceptingJumpZoneOfItsZone)
{
    // Added first, over the same ground, but with a template id one higher. If the scan took it
    // for a jump zone, it would be the first to accept and its count would drop from 5.
    CJumpZoneComponent* other = AddZone(5, PlayerComponent::kJumpZoneTemplateId + 1);
    // These two zones are identical and overlap, so only the order in which they were added
    // decides which one the player uses.
    CJumpZoneComponent* first = AddZone(1);
    CJumpZoneComponent* second = AddZone(1);
    Place(vector3df(0, 470, 0), 0.0f);
    Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
    Component()->sprinting = true;
    // The control velocity is per millisecond: 0.1 × 1000 gives 100 units per second, above the
    // zone's limit of 50.
    Component()->controlVelocity = vector3df(0, 0.1f, 0); // 100 units per second

    Component()->CheckJumpZones();
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_FENCE_JUMP);
    // The offset is the unit direction the accepting zone returned, here +y because the player
    // stands on the near side at y = 470.
    ExpectNear(Component()->obstacleJumpOffset, vector3df(0, 1, 0), "offset");
    EXPECT_TRUE(Component()->obstacleJumpFromSprint);
    EXPECT_EQ(first->GetCinematicJumpsLeft(), 0) << "its cinematic jump used";
    EXPECT_EQ(second->GetCinematicJumpsLeft(), 1) << "the scan stopped";
    EXPECT_EQ(other->GetCinematicJumpsLeft(), 5) << "not a jump-zone object";

    // Too slow: nothing happens.
    Component()->state = PlayerComponent::PLAYER_STATE_NORMAL;
    // 0.05 per millisecond is exactly 50 units per second, the speed a zone still refuses. The
    // state is reset first, as the jump before had changed it.
    Component()->controlVelocity = vector3df(0, 0.05f, 0);
    Component()->CheckJumpZones();
    EXPECT_EQ(Component()->state, PlayerComponent::PLAYER_STATE_NORMAL);
    EXPECT_EQ(second->GetCinematicJumpsLeft(), 1);
}

// Each successful CheckCinematicCamera uses up one jump. The count goes 2 to 1 before the save, 1
// to 0 after it, and back to 1 when the save is loaded.
TEST(JumpZoneComponentTest, CinematicJumpsCountDownAndSurviveACheckpoint)
{
    CGameObject object(PlayerComponent::kJumpZoneTemplateId);
    CJumpZoneComponent zone(&object);
    const GolBytes bytes = lvc::JumpZoneRecordBytes(2, true);
    CMemoryStream record(bytes.Data().data(), static_cast<unsigned int>(bytes.Size()), false);
    zone.Load(&record);
    EXPECT_TRUE(zone.CheckCinematicCamera());

    CMemoryStream saved(16);
    zone.SaveSave(&saved);
    ASSERT_EQ(saved.GetSize(), 4);
    // The saved block is the remaining count alone, 1, as four bytes with the highest first.
    // Changing the width or the byte order would change the checkpoint format.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(saved.GetBuffer(), saved.GetBuffer() + 4), expected);

    EXPECT_TRUE(zone.CheckCinematicCamera());
    // At zero the call returns false and leaves the count there. The second refusal shows that it
    // does not go on below zero.
    EXPECT_FALSE(zone.CheckCinematicCamera());
    EXPECT_FALSE(zone.CheckCinematicCamera());
    EXPECT_EQ(zone.GetCinematicJumpsLeft(), 0);

    // Writing left the position at the end of the block, so it must go back to the start before
    // the same stream is read.
    saved.SetPos(0);
    zone.SaveLoad(&saved);
    EXPECT_EQ(zone.GetCinematicJumpsLeft(), 1);
    EXPECT_TRUE(zone.CheckCinematicCamera());

    // Two bytes where the count needs four. The restored jump was used just above, so the count
    // held before this load is 0.
    const std::uint8_t cut[] = {0, 0};
    CMemoryStream shortBlock(cut, 2, false);
    LogCapture log;
    zone.SaveLoad(&shortBlock);
    EXPECT_EQ(zone.GetCinematicJumpsLeft(), 0) << "a cut block changes nothing";
}

TEST(JumpZoneComponentTest, TheFactoryMakesItOnTheLibraryRecord)
{
    ACTORS_RegisterComponents();
    CGameObject object(PlayerComponent::kJumpZoneTemplateId);
    CComponentJumpZone record;
    // The library record's count, 3, is what the component starts from when Load gets no stream of
    // its own.
    record.m_cameraSwitches = 3;
    std::unique_ptr<IComponent> made(
        CComponentFactory::CreateComponent(CJumpZoneComponent::kType, &object, &record));
    auto* zone = dynamic_cast<CJumpZoneComponent*>(made.get());
    ASSERT_NE(zone, nullptr);
    zone->Load(nullptr);
    EXPECT_EQ(zone->GetCinematicJumpsLeft(), 3);

    LogCapture log;
    // Two bytes are too few for a record, so the count of 3 taken from the library must stay in
    // place.
    const std::uint8_t cut[] = {1, 0};
    CMemoryStream stream(cut, 2, false);
    zone->Load(&stream);
    EXPECT_EQ(zone->GetCinematicJumpsLeft(), 3) << "a cut record keeps the library's";
}

} // namespace
