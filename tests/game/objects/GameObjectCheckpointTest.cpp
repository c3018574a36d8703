/*
 * Checks the checkpoint record that a game object writes and reads back through a memory stream.
 * SaveSave produces the bytes, and the tests either compare them directly or rewind the stream and
 * hand it to SaveLoad on a second object. The record holds the object's own state, a zone id and a
 * counted list of component blocks, each with a type, a length and an end byte. The fixture's
 * level lists two zones, so that a saved zone id can be turned back into a zone.
 */
#include "ObjectFakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fakes;

namespace
{

// Copies from the start of the buffer up to the stream's size, whatever the current position is.
std::vector<unsigned char> Bytes(const CMemoryStream& stream)
{
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

class GameObjectCheckpointTest : public testing::Test
{
protected:
    GameObjectCheckpointTest() { m_level.m_zones = {&m_zoneA, &m_zoneB}; }

    FakeLevel m_level;
    FakeZone m_zoneA{7};
    FakeZone m_zoneB{8};
};

// Pins the format byte by byte, with numbers stored high byte first: 1.0 is 3F 80 00 00. The
// offsets used by the other tests follow from it: zone id at 37, component count at 41, first
// component type at 43, its length at 47 and its block at 49. The whole record is 51 bytes.
TEST_F(GameObjectCheckpointTest, RecordHasTheExactLayout)
{
    CGameObject object(100);
    object.SetZone(&m_zoneA);
    object.SetPosition(vector3df(1.0f, 0.0f, -2.0f));
    auto* component = new FakeComponent(&object, 17); // default: its enabled flag
    object.AddComponent(component);
    CMemoryStream stream(64);
    ASSERT_TRUE(object.SaveSave(&stream));

    const std::vector<unsigned char> expected = {
        0x01,                                                                   // enabled
        0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, // position
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // rotation
        0x3F, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, // scale
        0x00, 0x00, 0x00, 0x07,                                                 // zone id
        0x00, 0x01,                                                             // components
        0x00, 0x00, 0x00, 0x11, 0x00, 0x01, 0x01, 0x55};                        // type, block
    EXPECT_EQ(Bytes(stream), expected);
}

TEST_F(GameObjectCheckpointTest, ObjectWithoutZoneWritesMinusOneAndLoadingKeepsTheZone)
{
    CGameObject saved(100);
    CMemoryStream stream(64);
    ASSERT_TRUE(saved.SaveSave(&stream));
    // Bytes 37 and 40 are the first and last of the zone id, and −1 is stored as FF FF FF FF.
    EXPECT_EQ(Bytes(stream)[37], 0xFF);
    EXPECT_EQ(Bytes(stream)[40], 0xFF);

    CGameObject loaded(100);
    // The loading object starts in a zone, to show that a stored −1 leaves that zone alone rather
    // than clearing it.
    loaded.SetZone(&m_zoneB);
    stream.SetPos(0);
    ASSERT_TRUE(loaded.SaveLoad(&stream));
    EXPECT_EQ(loaded.GetZone(), &m_zoneB);
    loaded.SetZone(nullptr);
}

TEST_F(GameObjectCheckpointTest, LoadingFindsTheZoneExceptForZoneLinkDoors)
{
    // Both objects are saved in zone B and loaded while in zone A. The ordinary template moves to
    // B, and the zone link door stays in A although its record names B.
    for (short templateId : {short(100), CGameObject::kZoneLinkDoorTemplateId})
    {
        CGameObject saved(templateId);
        saved.SetZone(&m_zoneB);
        CMemoryStream stream(64);
        ASSERT_TRUE(saved.SaveSave(&stream));
        saved.SetZone(nullptr);

        CGameObject loaded(templateId);
        loaded.SetZone(&m_zoneA);
        stream.SetPos(0);
        ASSERT_TRUE(loaded.SaveLoad(&stream));
        EXPECT_EQ(loaded.GetZone(), templateId == 100 ? &m_zoneB : &m_zoneA);
        loaded.SetZone(nullptr);
    }
}

// Blocks are matched to components by type, so the two objects may hold them in different orders.
// The stored length decides where the next block begins, which keeps the rest readable after an
// unknown type or a component that reads too little or too much.
TEST_F(GameObjectCheckpointTest, RoundTripReachesComponentsByTypeAndKeepsBlocksInStep)
{
    CGameObject saved(100);
    saved.SetPosition(vector3df(5, 6, 7));
    saved.SetRotation(vector3df(10, 20, 30));
    // Saving writes `bytes` values counting up from `payload`, so 3 and 10 give 10, 11, 12 and
    // each block can be told apart.
    auto add = [](CGameObject& object, int type, int bytes, int payload)
    {
        auto* component = new FakeComponent(&object, type);
        component->m_saveBytes = bytes;
        component->m_loadBytes = bytes;
        component->m_payload = payload;
        object.AddComponent(component);
        return component;
    };
    add(saved, 12, 3, 10);
    add(saved, 99, 2, 20); // a kind the loading object does not have
    add(saved, 17, 4, 30);
    add(saved, 19, 2, 40);
    add(saved, 45, 3, 50);
    auto* savedFlag = new FakeComponent(&saved, 21);
    saved.AddComponent(savedFlag);
    savedFlag->Enable(false);
    saved.Enable(false);
    CMemoryStream stream(16);
    ASSERT_TRUE(saved.SaveSave(&stream));

    // Another order; one component reads less than its block, one reads more.
    CGameObject loaded(100);
    auto* flag = new FakeComponent(&loaded, 21);
    loaded.AddComponent(flag);
    auto* c45 = add(loaded, 45, 3, 0);
    auto* c17 = add(loaded, 17, 4, 0);
    c17->m_loadBytes = 1; // too little
    auto* c12 = add(loaded, 12, 3, 0);
    // Reads 9 bytes from a block of 3. The six reads beyond its end give 0 and take nothing from
    // the component that follows in the record.
    c12->m_loadBytes = 9; // too much
    auto* c19 = add(loaded, 19, 2, 0);
    stream.SetPos(0);
    ASSERT_TRUE(loaded.SaveLoad(&stream));

    EXPECT_FALSE(loaded.IsEnabled());
    EXPECT_EQ(loaded.GetPosition().Y, 6.0f);
    EXPECT_EQ(loaded.GetRotation().Z, 30.0f);
    EXPECT_FALSE(flag->IsEnabled());
    EXPECT_EQ(c12->m_loaded, (std::vector<int>{10, 11, 12, 0, 0, 0, 0, 0, 0})) << "stops at its block";
    EXPECT_EQ(c17->m_loaded, (std::vector<int>{30}));
    EXPECT_EQ(c19->m_loaded, (std::vector<int>{40, 41}));
    EXPECT_EQ(c45->m_loaded, (std::vector<int>{50, 51, 52}));
    // The over-long read must not leave an error on the main stream, and skipped or half-read
    // blocks must still bring it exactly to the end.
    EXPECT_EQ(stream.GetPos(), stream.GetSize());
    EXPECT_FALSE(stream.HasError());
}

TEST_F(GameObjectCheckpointTest, OversizedComponentBlockFailsVisibly)
{
    CGameObject object(100);
    auto* component = new FakeComponent(&object, 17);
    // The length field has two bytes, so 65535 is the largest block. Cut to 16 bits, 70000 would
    // become 4464 and the record could no longer be read in step.
    component->m_saveBytes = 70000;
    object.AddComponent(component);
    CMemoryStream stream(16);
    EXPECT_FALSE(object.SaveSave(&stream));
    EXPECT_TRUE(stream.HasError());
}

TEST_F(GameObjectCheckpointTest, DamagedRecordsFailWithoutReadingPastTheData)
{
    CGameObject saved(100);
    auto* component = new FakeComponent(&saved, 17);
    component->m_saveBytes = 6;
    saved.AddComponent(component);
    CMemoryStream full(16);
    ASSERT_TRUE(saved.SaveSave(&full));
    const std::vector<unsigned char> bytes = Bytes(full);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> data;
    };
    std::vector<Case> cases;
    // With a 6-byte block the record is 56 bytes. The cuts fall inside the position, just before
    // the component count, inside the component type, inside the block (53) and just before the
    // end byte (55).
    for (std::size_t cut :
         {std::size_t(10), std::size_t(41), std::size_t(46), bytes.size() - 3, bytes.size() - 1})
        cases.push_back({"truncated", std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut)});
    std::vector<unsigned char> wrongEnd = bytes;
    wrongEnd.back() = 0x00;
    cases.push_back({"wrong end byte", wrongEnd});
    std::vector<unsigned char> hugeCount = bytes;
    // Changes the high byte of the count, so 1 becomes 0x7F01, or 32513 components.
    hugeCount[41] = 0x7F; // component count
    cases.push_back({"count beyond the data", hugeCount});
    std::vector<unsigned char> longBlock = bytes;
    // Changes the high byte of the length, so 6 becomes 0x4006, or 16390 bytes.
    longBlock[47] = 0x40; // block length
    cases.push_back({"block beyond the data", longBlock});

    for (const Case& c : cases)
    {
        CGameObject loaded(100);
        // The target has the same type and block size as the saved component, so the damage is the
        // only reason for loading to fail.
        auto* target = new FakeComponent(&loaded, 17);
        target->m_saveBytes = 6;
        target->m_loadBytes = 6;
        loaded.AddComponent(target);
        CMemoryStream stream(c.data.data(), static_cast<unsigned>(c.data.size()), false);
        EXPECT_FALSE(loaded.SaveLoad(&stream)) << c.name << " " << c.data.size();
    }
}

TEST(ComponentTest, DefaultCheckpointIsTheEnabledFlagInOneByte)
{
    CGameObject object(100);
    FakeComponent component(&object, 17);
    component.Enable(false);
    CMemoryStream stream(8);
    component.SaveSave(&stream);
    ASSERT_EQ(stream.GetSize(), 1);
    EXPECT_EQ(stream.GetBuffer()[0], 0x00);

    // A new component starts enabled, so the false below can only have come from the stream.
    FakeComponent other(&object, 17);
    stream.SetPos(0);
    other.SaveLoad(&stream);
    EXPECT_FALSE(other.IsEnabled());
}

} // namespace
