/*
 * Checks that component records are parsed from a binary stream byte for byte. A table pairs each
 * type id with a writer that encodes a sample record and a checker that inspects the parsed
 * object; one test runs the whole table, first with complete data and then with each possible
 * truncation. Writers and checkers must agree on field order, since the stream holds no field
 * names or tags. The remaining tests cover type ids that yield no record, and list counts that are
 * negative, zero or larger than the data.
 */
#include "engine/io/CMemoryStream.h"
#include "game/objects/GenerateComponentTemplate.h"

#include "game/objects/CComponentAIController.h"
#include "game/objects/CComponentAffectable.h"
#include "game/objects/CComponentBase.h"
#include "game/objects/CComponentBuiltinBox.h"
#include "game/objects/CComponentBuiltinCollisionBox.h"
#include "game/objects/CComponentBuiltinCollisionPlane.h"
#include "game/objects/CComponentBuiltinCover.h"
#include "game/objects/CComponentBuiltinCylinder.h"
#include "game/objects/CComponentBuiltinEffect.h"
#include "game/objects/CComponentBuiltinPlane.h"
#include "game/objects/CComponentBuiltinSkyBox.h"
#include "game/objects/CComponentBuiltinTerrain.h"
#include "game/objects/CComponentBullet.h"
#include "game/objects/CComponentCivilianAI.h"
#include "game/objects/CComponentDebugDraw.h"
#include "game/objects/CComponentDecal.h"
#include "game/objects/CComponentDogFight.h"
#include "game/objects/CComponentEnemyGroup.h"
#include "game/objects/CComponentEnemySpawnPoint.h"
#include "game/objects/CComponentFollowWaypoint.h"
#include "game/objects/CComponentLensFlare.h"
#include "game/objects/CComponentLight.h"
#include "game/objects/CComponentMesh.h"
#include "game/objects/CComponentPlayerBaseComponent.h"
#include "game/objects/CComponentRunScript.h"
#include "game/objects/CComponentThrowable.h"
#include "game/objects/CComponentZonesOcclusion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// Writes record fields in their stream encodings.
struct Bytes
{
    // Writes the most significant byte first, so -5 becomes FF FF FF FB. The cast to unsigned
    // keeps the right shift of negative values free of sign extension. Like the other writers it
    // returns the object itself, so that calls can be chained in field order.
    Bytes& Int(std::int32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> shift));
        return *this;
    }
    Bytes& Float(float v)
    {
        // The bit pattern is copied rather than the value converted, so 1.0f is written as 3F 80
        // 00 00. Converting to an integer would lose fractions such as 0.25f.
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return Int(bits);
    }
    Bytes& Byte(unsigned char v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        // The length takes two bytes, high byte first, and no terminator follows the characters:
        // "sky" becomes 00 03 and three letters. An empty string still takes two bytes. A length
        // above 65535 would lose its upper bits here, so samples must stay shorter.
        Byte(static_cast<unsigned char>(s.size() >> 8)).Byte(static_cast<unsigned char>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<unsigned char> data;
};

// Placed behind a record so that there is something left to read. A parser that takes one byte too
// many then shows up as a wrong stream position instead of merely running out of data.
constexpr unsigned char kSentinel = 0xA5;

template <class Record>
const Record& As(const IComponentBase* record)
{
    // A record of the wrong class, or a null one, is reported as a failure, but the caller still
    // gets a valid reference. The default-constructed fallback lets the remaining checks run
    // without dereferencing null; it is static because the returned reference must outlive the
    // call.
    const auto* typed = dynamic_cast<const Record*>(record);
    EXPECT_NE(typed, nullptr);
    static const Record empty{};
    return typed != nullptr ? *typed : empty;
}

// One table entry. The type selects the parser, and the checker must expect exactly the values
// that the writer put in, in the same order.
struct Case
{
    int type;
    std::function<void(Bytes&)> write;
    std::function<void(const IComponentBase*)> check;
};

std::vector<Case> AllRecords()
{
    using vitrel::video::SColor;
    return {
        {0,
         [](Bytes& b) {
             // The layout is an id, three vectors of three floats for position, rotation and
             // scale, and one flag byte: 4 + 36 + 1 = 41 bytes.
             b.Int(42)
                 .Float(1)
                 .Float(2)
                 .Float(3)
                 .Float(90)
                 .Float(0)
                 .Float(-45)
                 .Float(1)
                 .Float(2)
                 .Float(3)
                 .Byte(0);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBase>(r);
             EXPECT_EQ(x.m_id, 42);
             EXPECT_EQ(x.m_position.Z, 3.0f);
             EXPECT_EQ(x.m_rotation.X, 90.0f);
             EXPECT_EQ(x.m_rotation.Z, -45.0f);
             EXPECT_EQ(x.m_scale.Y, 2.0f);
             EXPECT_FALSE(x.m_visible);
         }},
        {1, [](Bytes& b) { b.Str("crate.vdae").Byte(1).Byte(0).Byte(0x80).Byte(0).Byte(2).Str("12, 13, "); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentMesh>(r);
             EXPECT_EQ(x.m_meshFile, "crate.vdae");
             EXPECT_TRUE(x.m_screenTexture);
             EXPECT_FALSE(x.m_scrolling);
             EXPECT_TRUE(x.m_fadeIn) << "any nonzero byte is true";
             EXPECT_FALSE(x.m_fadeOut);
             EXPECT_TRUE(x.m_pointLight);
             // The text is kept as it was written, including the trailing comma and space; parsing
             // does not split or trim it.
             EXPECT_EQ(x.m_batchIds, "12, 13, ");
         }},
        {3, [](Bytes& b) { b.Int(4).Int(-5); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentZonesOcclusion>(r).m_zone1, 4);
             EXPECT_EQ(As<CComponentZonesOcclusion>(r).m_zone2, -5);
         }},
        {11, [](Bytes& b) { b.Byte(1); },
         [](const IComponentBase* r) { EXPECT_TRUE(As<CComponentDogFight>(r).m_flag); }},
        {59,
         [](Bytes& b)
         {
             // The two equal threes have different roles: the first is the limit of living
             // enemies, the second is the number of template ids that follow. A parser that mixed
             // up list length and contents would read the spawn delay from the wrong place.
             b.Byte(0).Byte(2).Int(500).Int(-1).Int(3).Int(3).Int(9001).Int(9002).Int(9003).Int(1500);
             // The second list is again preceded by its count. Its values are a negative number
             // and one above 65535, so reading the ids as unsigned or as 16-bit numbers would fail
             // the check.
             b.Int(2).Int(-7).Int(70000);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentEnemySpawnPoint>(r);
             EXPECT_FALSE(x.m_checkCameraView);
             EXPECT_TRUE(x.m_forceCover) << "any nonzero byte is true";
             EXPECT_EQ(x.m_minPlayerDistance, 500);
             EXPECT_EQ(x.m_maxSpawnCount, -1);
             EXPECT_EQ(x.m_maxAliveCount, 3);
             EXPECT_EQ(x.m_enemyTemplateIds, (std::vector<int>{9001, 9002, 9003}));
             EXPECT_EQ(x.m_spawnDelay, 1500);
             EXPECT_EQ(x.m_waypointIds, (std::vector<int>{-7, 70000}));
         }},
        {15,
         [](Bytes& b) { b.Int(7).Byte(0xFF).Byte(0x10).Byte(0x20).Byte(0x30).Byte(1).Float(5).Float(50); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentLight>(r);
             EXPECT_EQ(x.m_value, 7);
             EXPECT_EQ(x.m_color, SColor(0xFF, 0x10, 0x20, 0x30));
             // Full intensity in the red channel ties the first color byte to red, which the
             // comparison of whole colors above cannot show by itself. The byte 0xFF maps to 1.0.
             EXPECT_EQ(vitrel::video::SColorf(x.m_color).r, 1.0f);
             EXPECT_TRUE(x.m_switch);
             EXPECT_EQ(x.m_near, 5.0f);
             EXPECT_EQ(x.m_far, 50.0f);
         }},
        {20, [](Bytes& b) { b.Str("print(1)"); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentRunScript>(r).m_script, "print(1)"); }},
        {22, [](Bytes& b) { b.Int(60); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentAIController>(r).m_percentage, 60); }},
        {23, [](Bytes& b) { b.Byte(0); },
         [](const IComponentBase* r) { EXPECT_FALSE(As<CComponentThrowable>(r).m_flag); }},
        {26,
         [](Bytes& b)
         {
             // After the five integers comes a list count of 2, then the ids 60 and 61. The 7 on
             // the next line is the first value behind the list, so checking it shows that the
             // list ended in the right place.
             b.Str("bullet").Int(1).Int(2).Int(3).Int(4).Int(5).Int(2).Int(60).Int(61);
             b.Int(7).Int(8).Int(9).Float(0.5f).Float(-0.5f).Byte(1);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBullet>(r);
             EXPECT_EQ(x.m_textureName, "bullet");
             EXPECT_EQ(x.m_maxSurfaces, 5);
             EXPECT_EQ(x.m_passableTypes, (std::vector<int>{60, 61}));
             EXPECT_EQ(x.m_unused1, 7);
             EXPECT_EQ(x.m_splashCenterDamage, -0.5f);
             EXPECT_TRUE(x.m_unused2);
         }},
        {27, [](Bytes& b) { b.Int(3); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentEnemyGroup>(r).m_groupId, 3); }},
        {29, [](Bytes& b) { b.Float(2.5f).Float(3000); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentPlayerBaseComponent>(r).m_healthPerSecond, 2.5f);
             EXPECT_EQ(As<CComponentPlayerBaseComponent>(r).m_delay, 3000.0f);
         }},
        {31, [](Bytes& b) { b.Float(0.1f).Float(1).Float(2).Int(100).Int(200); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentDecal>(r);
             EXPECT_EQ(x.m_startScale, 0.1f);
             EXPECT_EQ(x.m_targetScaleMax, 2.0f);
             EXPECT_EQ(x.m_growTimeMin, 100);
             EXPECT_EQ(x.m_growTimeMax, 200);
         }},
        {36, [](Bytes& b) { b.Int(-1); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentDebugDraw>(r).m_value, -1); }},
        {40,
         [](Bytes& b)
         {
             // The final integer is the number of flares. Their strings make them differ in size:
             // the first takes 2 + 10 + 1 + 8 = 21 bytes, the second 11, so the position of one
             // flare depends on having read the previous one correctly.
             b.Float(30).Float(45).Float(1000).Float(2).Int(2);
             b.Str("flare0.png").Byte(1).Float(0.25f).Float(0.5f);
             b.Str("").Byte(0).Float(1).Float(2);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentLensFlare>(r);
             EXPECT_EQ(x.m_azimuth, 30.0f);
             EXPECT_EQ(x.m_scale, 2.0f);
             ASSERT_EQ(x.m_flares.size(), 2u);
             EXPECT_EQ(x.m_flares[0].m_texture, "flare0.png");
             EXPECT_TRUE(x.m_flares[0].m_flag);
             EXPECT_EQ(x.m_flares[0].m_value2, 0.5f);
             EXPECT_EQ(x.m_flares[1].m_texture, "");
             EXPECT_EQ(x.m_flares[1].m_value1, 1.0f);
         }},
        {44, [](Bytes& b) { b.Str("civilian.graphml"); },
         [](const IComponentBase* r)
         { EXPECT_EQ(As<CComponentCivilianAI>(r).m_automatFile, "civilian.graphml"); }},
        {48, [](Bytes&) {}, [](const IComponentBase*) {}},
        {51, [](Bytes& b) { b.Int(250).Int(-1); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentFollowWaypoint>(r).m_speed, 250);
             EXPECT_EQ(As<CComponentFollowWaypoint>(r).m_startWaypoint, -1);
         }},
        {53, [](Bytes& b) { b.Float(12.5f); },
         [](const IComponentBase* r) { EXPECT_EQ(As<CComponentAffectable>(r).m_radius, 12.5f); }},
        {63, [](Bytes&) {}, [](const IComponentBase*) {}},
        {64,
         [](Bytes& b)
         {
             // Three floats and six faces of eight bytes each make 60 bytes. The face index goes
             // into both the face type and the second color byte, so checking the last face also
             // shows that the five before it were read at full length.
             b.Float(1).Float(2).Float(3);
             for (int face = 0; face < 6; ++face)
                 b.Int(face).Byte(0xFF).Byte(static_cast<unsigned char>(face)).Byte(0).Byte(0x80);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinBox>(r);
             EXPECT_EQ(x.m_size[2], 3.0f);
             EXPECT_EQ(x.m_faces[5].m_faceType, 5);
             EXPECT_EQ(x.m_faces[5].m_color, SColor(0xFF, 5, 0, 0x80));
         }},
        {65, [](Bytes& b) { b.Float(4).Float(8).Int(9).Byte(1).Byte(2).Byte(3).Byte(4); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinPlane>(r);
             EXPECT_EQ(x.m_width, 4.0f);
             EXPECT_EQ(x.m_height, 8.0f);
             EXPECT_EQ(x.m_value, 9);
             EXPECT_EQ(x.m_color, SColor(1, 2, 3, 4));
         }},
        {66,
         [](Bytes& b)
         {
             // Top and bottom, and likewise even and odd faces, get different numbers, so swapping
             // two neighboring fields of the same kind would be noticed. The record takes 45 bytes
             // in all.
             b.Float(1).Float(2).Byte(1).Int(3).Byte(4).Byte(5).Byte(6).Byte(7).Int(8);
             b.Byte(9).Byte(10).Byte(11).Byte(12).Int(16).Int(12).Int(13);
             b.Byte(14).Byte(15).Byte(16).Byte(17).Byte(18).Byte(19).Byte(20).Byte(21);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinCylinder>(r);
             EXPECT_EQ(x.m_height, 2.0f);
             EXPECT_TRUE(x.m_closed);
             EXPECT_EQ(x.m_topFaceType, 3);
             EXPECT_EQ(x.m_topColor, SColor(4, 5, 6, 7));
             EXPECT_EQ(x.m_bottomFaceType, 8);
             EXPECT_EQ(x.m_bottomColor, SColor(9, 10, 11, 12));
             EXPECT_EQ(x.m_sectors, 16);
             EXPECT_EQ(x.m_sectorsEnabled, 12);
             EXPECT_EQ(x.m_sectorFaceType, 13);
             EXPECT_EQ(x.m_evenFacesColor, SColor(14, 15, 16, 17));
             EXPECT_EQ(x.m_oddFacesColor, SColor(18, 19, 20, 21));
         }},
        {67, [](Bytes& b) { b.Str("sky").Byte(1); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentBuiltinSkyBox>(r).m_name, "sky");
             EXPECT_TRUE(As<CComponentBuiltinSkyBox>(r).m_flag);
         }},
        {68, [](Bytes&) {}, [](const IComponentBase*) {}},
        {69, [](Bytes&) {}, [](const IComponentBase*) {}},
        {70, [](Bytes& b) { b.Int(1).Int(2).Int(3).Int(4).Float(5).Str("terrain"); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinTerrain>(r);
             EXPECT_EQ(x.m_values[3], 4);
             EXPECT_EQ(x.m_float, 5.0f);
             EXPECT_EQ(x.m_name, "terrain");
         }},
        {71, [](Bytes& b) { b.Str("smoke").Int(77).Str("").Byte(1); },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinEffect>(r);
             EXPECT_EQ(x.m_effectName, "smoke");
             EXPECT_EQ(x.m_attachObject, 77);
             EXPECT_EQ(x.m_attachNode, "");
             EXPECT_TRUE(x.m_startOn);
         }},
        {72, [](Bytes& b) { b.Float(1).Float(2).Float(3).Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentBuiltinCollisionBox>(r).m_floats[2], 3.0f);
             EXPECT_EQ(As<CComponentBuiltinCollisionBox>(r).m_values[6], 7);
         }},
        {73, [](Bytes& b) { b.Float(1).Float(2).Int(3).Int(4); },
         [](const IComponentBase* r)
         {
             EXPECT_EQ(As<CComponentBuiltinCollisionPlane>(r).m_floats[1], 2.0f);
             EXPECT_EQ(As<CComponentBuiltinCollisionPlane>(r).m_values[1], 4);
         }},
        {74, [](Bytes&) {}, [](const IComponentBase*) {}},
        {75, [](Bytes&) {}, [](const IComponentBase*) {}},
        {76,
         [](Bytes& b)
         {
             // The count comes first, then 31 bytes for each cover point: six floats, three flag
             // bytes and a closing float. The whole record is 4 + 2 * 31 = 66 bytes.
             b.Int(2);
             b.Float(1).Float(2).Float(3).Float(90).Float(7).Float(8).Byte(1).Byte(0).Byte(1).Float(60);
             b.Float(4).Float(5).Float(6).Float(-90).Float(0).Float(0).Byte(0).Byte(1).Byte(0).Float(30);
         },
         [](const IComponentBase* r)
         {
             const auto& x = As<CComponentBuiltinCover>(r);
             ASSERT_EQ(x.m_coverPoints.size(), 2u);
             EXPECT_EQ(x.m_coverPoints[0].m_position.Y, 2.0f);
             EXPECT_EQ(x.m_coverPoints[0].m_facing, 90.0f);
             EXPECT_EQ(x.m_coverPoints[0].m_spare2, 8.0f);
             EXPECT_TRUE(x.m_coverPoints[0].m_flag3);
             EXPECT_EQ(x.m_coverPoints[0].m_angle, 60.0f);
             EXPECT_TRUE(x.m_coverPoints[1].m_flag2);
             EXPECT_EQ(x.m_coverPoints[1].m_angle, 30.0f);
         }},
    };
}

TEST(ComponentTemplateTest, EveryRecordConsumesExactlyItsBytesAndFillsItsFields)
{
    for (const Case& c : AllRecords())
    {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Bytes bytes;
        c.write(bytes);
        // The size is taken before the sentinel is added, because it is both the expected end
        // position and the limit for the truncations below.
        const std::size_t recordSize = bytes.data.size();
        bytes.Byte(kSentinel);
        CMemoryStream stream(bytes.data.data(), static_cast<unsigned>(bytes.data.size()), false);
        // The generator hands over a raw pointer, which the test owns and frees.
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(c.type, &stream));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(stream.GetPos(), static_cast<int>(recordSize));
        EXPECT_FALSE(stream.HasError());
        c.check(record.get());

        // Every truncation of a record with fields is refused, inside the buffer.
        for (std::size_t cut = 0; cut < recordSize; ++cut)
        {
            // The buffer stays complete and only the stated length shrinks, so the parser has to
            // respect that length. For a 41-byte record the cuts run from 0 to 40; each must give
            // null and leave the stream in its error state.
            CMemoryStream truncated(bytes.data.data(), static_cast<unsigned>(cut), false);
            EXPECT_EQ(GenerateComponentTemplate(c.type, &truncated), nullptr) << "cut at " << cut;
            EXPECT_TRUE(truncated.HasError());
        }
    }
}

TEST(ComponentTemplateTest, TypesWithoutARecordClassReadNothing)
{
    const unsigned char data[8] = {0, 0, 0, 1, 0, 0, 0, 2};
    // 2 (no record) and types out of range.
    for (int type : {2, 77, -1})
    {
        CMemoryStream stream(data, sizeof data, false);
        EXPECT_EQ(GenerateComponentTemplate(type, &stream), nullptr) << type;
        // Eight readable bytes were available, so a position of 0 means that the type was turned
        // down before any reading, not that the data ran short.
        EXPECT_EQ(stream.GetPos(), 0);
    }
}

TEST(ComponentTemplateTest, ListCountsAndEncodingEdges)
{
    // A negative count reads no element; the next field follows the count directly.
    {
        Bytes b;
        // Four floats and the count take 16 + 4 = 20 bytes, which leaves the sentinel unread.
        b.Float(1).Float(2).Float(3).Float(4).Int(-3).Byte(kSentinel);
        CMemoryStream stream(b.data.data(), static_cast<unsigned>(b.data.size()), false);
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(40, &stream));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(As<CComponentLensFlare>(record.get()).m_flares.empty());
        EXPECT_EQ(stream.GetPos(), 20);
    }
    // A cover record with count 0 is four bytes; a count beyond the data fails before allocating.
    {
        Bytes b;
        b.Int(0);
        CMemoryStream stream(b.data.data(), 4, false);
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(76, &stream));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(stream.GetPos(), 4);
    }
    // With 2, the first point is complete but only 16 bytes remain for the second. With
    // 0x7FFFFFFF, the points would need more than 66 billion bytes, a product that does not fit in
    // 32 bits, so the request must be refused without reserving room for it.
    for (std::int32_t count : {2, 0x7FFFFFFF})
    {
        Bytes b;
        b.Int(count).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6).Byte(0).Byte(0).Byte(0).Float(7);
        b.Int(0).Int(0).Int(0).Int(0); // 16 bytes: less than a second 31-byte element
        CMemoryStream stream(b.data.data(), static_cast<unsigned>(b.data.size()), false);
        EXPECT_EQ(GenerateComponentTemplate(76, &stream), nullptr) << count;
        EXPECT_TRUE(stream.HasError());
    }
    // An empty mesh record takes 2 + 5 + 2 bytes.
    {
        Bytes b;
        b.Str("").Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Str("");
        CMemoryStream stream(b.data.data(), static_cast<unsigned>(b.data.size()), false);
        std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(1, &stream));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(stream.GetPos(), 9);
    }
}

} // namespace
