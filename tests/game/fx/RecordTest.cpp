/*
 * Checks the binary records of the particle affectors and the box emitter in both directions: an
 * object with known values must write exact bytes, and an object that reads those bytes must
 * report the values and write the same bytes again. AffectorRecords supplies one table entry for
 * each affector, which one test reads whole and another with the last field cut off. The remaining
 * tests cover flag bytes, percents, and emitter widths that do not fit an unsigned integer.
 * Objects to be read into are built with placeholder values first, so that matching getters point
 * to the record as their source.
 */
#include "FxTestSupport.h"

#include "game/fx/CFpsParticleAttractionAffector.h"
#include "game/fx/CFpsParticleBoxEmitter.h"
#include "game/fx/CFpsParticleFadeOutAffector.h"
#include "game/fx/CFpsParticleGravityAffector.h"
#include "game/fx/CFpsParticleRotationAffector.h"
#include "game/fx/CFpsParticleSizeAffector.h"
#include "game/fx/CFpsParticleSpinAffector.h"

#include <functional>
#include <memory>

using namespace fxtest;
using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::video::SColor;

namespace
{

// Lets a unique_ptr give up an affector by dropping its reference instead of deleting it, as
// reference-counted objects require. The reference released is the one that came with new.
struct Dropper
{
    void operator()(vitrel::IReferenceCounted* object) const { object->drop(); }
};
using AffectorPtr = std::unique_ptr<IFpsParticleAffector, Dropper>;

// A stream error fails the calling test but does not stop it, so the bytes written so far are
// still returned and compared.
std::vector<unsigned char> Serialized(const IFpsParticleAffector& affector)
{
    CMemoryStream out(64);
    affector.Serialize(out);
    EXPECT_FALSE(out.HasError());
    return Bytes(out);
}

struct AffectorRecordCase
{
    const char* name;
    E_FPS_PARTICLE_AFFECTOR_TYPE type;
    // Builds a new affector holding the values that `bytes` encodes. The caller owns the reference
    // and has to drop it.
    std::function<IFpsParticleAffector*()> make;
    // Builds the affector that Deserialize fills, with values that differ from the record in at
    // least one field.
    std::function<IFpsParticleAffector*()> placeholder;
    std::vector<unsigned char> bytes;
    /// Checks the getters of an affector that read `bytes`.
    std::function<void(const IFpsParticleAffector&)> check;
    /// Width of the record's last field.
    int lastField;
};

std::vector<AffectorRecordCase> AffectorRecords()
{
    std::vector<AffectorRecordCase> cases;
    {
        // Point and speed as the bits of 32-bit floats: 0x3F800000 is 1, 0xC0000000 is −2,
        // 0x3F000000 is 0.5 and 0x40400000 is 3.
        std::vector<unsigned char> bytes = Words({0x3F800000, 0xC0000000, 0x3F000000, 0x40400000});
        // The flags take one byte each, in the order attract, X, Y, Z, so they are appended to the
        // four-byte words. The record is 16 + 4 = 20 bytes long and its last field is 1 byte wide.
        bytes.insert(bytes.end(), {1, 1, 0, 1});
        cases.push_back(
            {"attraction", EFPAT_ATTRACT,
             [] {
                 return new CFpsParticleAttractionAffector({1, -2, 0.5f}, 3, true, true, false, true);
             },
             [] { return new CFpsParticleAttractionAffector({}, 0, false, false, true, false); }, bytes,
             [](const IFpsParticleAffector& a)
             {
                 // A cast to a reference throws when the type is wrong, so a mismatched entry
                 // fails here and not in a getter.
                 auto& x = dynamic_cast<const IFpsParticleAttractionAffector&>(a);
                 EXPECT_EQ(x.getPoint(), vector3d<float>(1, -2, 0.5f));
                 EXPECT_EQ(x.getSpeed(), 3.0f);
                 EXPECT_TRUE(x.getAttract());
                 EXPECT_TRUE(x.getAffectX());
                 EXPECT_FALSE(x.getAffectY());
                 EXPECT_TRUE(x.getAffectZ());
             },
             1});
    }
    // Colours are packed alpha, red, green, blue from the high byte down.
    cases.push_back(
        {"fade-out", EFPAT_FADE_OUT,
         [] { return new CFpsParticleFadeOutAffector(SColor(0x10, 0x20, 0x30, 0x80), 0.25f, 1.0f); },
         [] { return new CFpsParticleFadeOutAffector(SColor(), 0, 0); }, Words({0x80102030, 25, 100}),
         [](const IFpsParticleAffector& a)
         {
             auto& x = dynamic_cast<const IFpsParticleFadeOutAffector&>(a);
             // SColor takes red, green, blue, alpha, so these four arguments are the word
             // 0x80102030 of the record, with alpha 0x80 on top.
             EXPECT_EQ(x.getTargetColor(), SColor(0x10, 0x20, 0x30, 0x80));
             EXPECT_EQ(x.getStartTimePercent(), 0.25f);
             EXPECT_EQ(x.getEndTimePercent(), 1.0f);
         },
         4});
    // The vector is stored as float bits (−0.5 is 0xBF000000), but the two times are stored as
    // integers in whole percent: the end time 0.5 is the integer 50.
    cases.push_back({"gravity", EFPAT_GRAVITY,
                     [] {
                         return new CFpsParticleGravityAffector({0, -0.5f, 2}, 0.0f, 0.5f);
                     },
                     [] { return new CFpsParticleGravityAffector({}, 0, 0); },
                     Words({0x00000000, 0xBF000000, 0x40000000, 0, 50}),
                     [](const IFpsParticleAffector& a)
                     {
                         auto& x = dynamic_cast<const IFpsParticleGravityAffector&>(a);
                         EXPECT_EQ(x.getGravity(), vector3d<float>(0, -0.5f, 2));
                         EXPECT_EQ(x.getStartTimePercent(), 0.0f);
                         EXPECT_EQ(x.getEndTimePercent(), 0.5f);
                     },
                     4});
    // 30 % reads as 0.3f, and 0.3f × 100 comes back as 30.
    cases.push_back(
        {"rotation", EFPAT_ROTATE,
         [] {
             // The constructor takes both speeds before the pivot, while the record starts with
             // the pivot (1, 2, 3), followed by the minimum and maximum speed. The speeds differ
             // in their Z value, 10 (0x41200000) against 20 (0x41A00000), so swapped fields would
             // show.
             return new CFpsParticleRotationAffector(nullptr, {0, 0, 10}, {0, 0, 20}, {1, 2, 3}, 0.3f, 0.9f);
         },
         [] { return new CFpsParticleRotationAffector(nullptr, {}, {}, {}, 0, 0); },
         Words({0x3F800000, 0x40000000, 0x40400000, 0, 0, 0x41200000, 0, 0, 0x41A00000, 30, 90}),
         [](const IFpsParticleAffector& a)
         {
             auto& x = dynamic_cast<const IFpsParticleRotationAffector&>(a);
             EXPECT_EQ(x.getPivotPoint(), vector3d<float>(1, 2, 3));
             EXPECT_EQ(x.getMinSpeed(), vector3d<float>(0, 0, 10));
             EXPECT_EQ(x.getMaxSpeed(), vector3d<float>(0, 0, 20));
             // Compared without tolerance: the percent 30 has to turn into exactly the float that
             // the literal 0.3f stands for.
             EXPECT_EQ(x.getStartTimePercent(), 0.3f);
             EXPECT_EQ(x.getEndTimePercent(), 0.9f);
         },
         4});
    // Width and height are floats in the record (20 is 0x41A00000, 40 is 0x42200000), but the
    // variation between them and the percents is an integer, 10.
    cases.push_back({"size", EFPAT_SCALE, [] { return new CFpsParticleSizeAffector(20, 40, 10, 0.0f, 1.0f); },
                     [] { return new CFpsParticleSizeAffector(0, 0, 0, 0, 0); },
                     Words({0x41A00000, 0x42200000, 10, 0, 100}),
                     [](const IFpsParticleAffector& a)
                     {
                         auto& x = dynamic_cast<const IFpsParticleSizeAffector&>(a);
                         EXPECT_EQ(x.getTargetWidth(), 20.0f);
                         EXPECT_EQ(x.getTargetHeight(), 40.0f);
                         EXPECT_EQ(x.getVariation(), 10);
                         EXPECT_EQ(x.getStartTimePercent(), 0.0f);
                         EXPECT_EQ(x.getEndTimePercent(), 1.0f);
                     },
                     4});
    // The spins are signed integers: −45 is stored in two's complement as 0xFFFFFFD3, which is
    // 2^32 − 45.
    cases.push_back({"spin", EFPAT_SPIN, [] { return new CFpsParticleSpinAffector(-45, 360, 0.3f, 0.6f); },
                     [] { return new CFpsParticleSpinAffector(0, 0, 0, 0); },
                     Words({0xFFFFFFD3, 360, 30, 60}),
                     [](const IFpsParticleAffector& a)
                     {
                         auto& x = dynamic_cast<const IFpsParticleSpinAffector&>(a);
                         EXPECT_EQ(x.getMinSpin(), -45);
                         EXPECT_EQ(x.getMaxSpin(), 360);
                         EXPECT_EQ(x.getStartTimePercent(), 0.3f);
                         EXPECT_EQ(x.getEndTimePercent(), 0.6f);
                     },
                     4});
    return cases;
}

TEST(FpsParticleRecordTest, EveryAffectorWritesAndReadsItsExactRecord)
{
    for (const AffectorRecordCase& c : AffectorRecords())
    {
        SCOPED_TRACE(c.name);
        AffectorPtr written(c.make());
        EXPECT_EQ(written->getType(), c.type);
        EXPECT_TRUE(written->getEnabled());
        EXPECT_EQ(Serialized(*written), c.bytes);

        CMemoryStream in(c.bytes.data(), static_cast<unsigned>(c.bytes.size()), false);
        AffectorPtr read(c.placeholder());
        read->Deserialize(in);
        EXPECT_FALSE(in.HasError());
        // Reading has to consume the record to its last byte and no further, or whatever follows
        // it in a stream would be read from the wrong place.
        EXPECT_EQ(in.GetPos(), static_cast<int>(c.bytes.size()));
        c.check(*read);
        // Writing again shows losses that the getters can hide, such as a percent that becomes a
        // fraction and comes back one lower.
        EXPECT_EQ(Serialized(*read), c.bytes);
    }
}

TEST(FpsParticleRecordTest, ARecordCutShortSetsTheStreamErrorAndReadsZeros)
{
    for (const AffectorRecordCase& c : AffectorRecords())
    {
        SCOPED_TRACE(c.name);
        // Removes just the last field: the attraction record keeps 20 − 1 = 19 bytes, the gravity
        // record 20 − 4 = 16.
        const unsigned cut = static_cast<unsigned>(c.bytes.size() - c.lastField);
        CMemoryStream in(c.bytes.data(), cut, false);
        AffectorPtr read(c.placeholder());
        read->Deserialize(in);
        EXPECT_TRUE(in.HasError());
        std::vector<unsigned char> expected = c.bytes;
        // The fields before the cut must survive as they were in the record, and the missing one
        // must be written back as zero.
        std::fill(expected.begin() + cut, expected.end(), 0);
        EXPECT_EQ(Serialized(*read), expected);
    }
}

TEST(FpsParticleRecordTest, AFlagByteIsTrueOnlyWhenItIsOne)
{
    std::vector<unsigned char> bytes = Words({0, 0, 0, 0});
    // The bytes are attract, X, Y and Z. Neither 2 nor 0xFF counts as true, although both are
    // non-zero.
    bytes.insert(bytes.end(), {2, 0xFF, 1, 0});
    CMemoryStream in(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    // Each flag starts as the opposite of what is expected below, so a flag that Deserialize
    // skipped would fail its check.
    CFpsParticleAttractionAffector attraction({}, 0, true, true, false, true);
    attraction.Deserialize(in);
    EXPECT_FALSE(attraction.getAttract());
    EXPECT_FALSE(attraction.getAffectX());
    EXPECT_TRUE(attraction.getAffectY());
    EXPECT_FALSE(attraction.getAffectZ());
}

struct PercentCase
{
    float fraction;
    // The whole percent expected in the record, signed because fractions below zero are written
    // too.
    int written;
};

TEST(FpsParticleRecordTest, PercentsAreWrittenTruncatedAndReadPercentsComeBackUnchanged)
{
    // 53 and 59 read as fractions whose product by 100 falls just below the whole percent; they
    // still come back as read. Other fractions are truncated, not rounded.
    const PercentCase cases[] = {{0.53f, 53},  {0.59f, 59},  {-0.53f, -53},  {1.5f, 150},
                                 {0.305f, 30}, {0.999f, 99}, {-0.999f, -99}, {0.0f, 0}};
    for (const PercentCase& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        CFpsParticleGravityAffector gravity({}, c.fraction, 0.0f);
        // Truncation goes towards zero: 0.305 gives 30, and −0.999 gives −99 where rounding down
        // would give −100. The cast to unsigned turns a negative percent into its two's complement
        // word.
        EXPECT_EQ(Serialized(gravity), Words({0, 0, 0, static_cast<unsigned>(c.written), 0}));
    }
    // Negative percents and percents above 100 are included: reading does not clamp them to the
    // range 0 to 100.
    for (int percent : {53, 59, -53, -59, 105, 117})
    {
        const std::vector<unsigned char> bytes = Words({0, 0, 0, static_cast<unsigned>(percent), 0});
        CMemoryStream in(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        CFpsParticleGravityAffector gravity({}, 0, 0);
        gravity.Deserialize(in);
        EXPECT_EQ(Serialized(gravity), bytes) << percent;
    }
}

// The emitter record of a box (−10, 0, −10)–(5, 30, 10): centre (−2.5, 15, 0), size (15, 30, 20);
// direction (0, 0.5, −1); speed variation 5; 5 to 10 particles a second; width 7 and height 5;
// size variation −3; start colours (r, g, b, a) = (11, 22, 33, 44) and (AA, BB, CC, FF); life
// 2000 to 4000 ms; spreads 30, −45 and 0 degrees; initial rotation −90 to 90.
const std::vector<unsigned char> kEmitterRecord =
    Words({0xC0200000, 0x41700000, 0x00000000, 0x41700000, 0x41F00000, 0x41A00000, 0x00000000, 0x3F000000,
           0xBF800000, 5,          5,          10,         0x40E00000, 0x40A00000, 0xFFFFFFFD, 0x44112233,
           0xFFAABBCC, 2000,       4000,       30,         0xFFFFFFD3, 0,          0xFFFFFFA6, 90});

// Unlike the affector overload, this one does not look at the stream's error state. A record that
// came out short shows up in the byte comparison.
std::vector<unsigned char> Serialized(const CFpsParticleBoxEmitter& emitter)
{
    CMemoryStream out(128);
    emitter.Serialize(out);
    return Bytes(out);
}

// Returned by value, so the tests hold emitters as locals with nothing to drop. The numbers are
// all zero, so a non-zero value found after Deserialize comes from the record.
CFpsParticleBoxEmitter Placeholder()
{
    return CFpsParticleBoxEmitter(aabbox3d<float>(), {}, 0, 0, 0, 0, 0, 0, SColor(), SColor(), 0, 0, 0, 0, 0,
                                  0, 0);
}

TEST(FpsParticleRecordTest, TheBoxEmitterWritesAndReadsItsExactRecord)
{
    // 24 words of four bytes. Later code patches and cuts the record at fixed byte positions,
    // which are right only for this size.
    ASSERT_EQ(kEmitterRecord.size(), 96u);
    // A width with a fraction is kept truncated.
    CFpsParticleBoxEmitter written(aabbox3d<float>(-10, 0, -10, 5, 30, 10), {0, 0.5f, -1}, 5, 5, 10, 7.9f, 5,
                                   -3, SColor(0x11, 0x22, 0x33, 0x44), SColor(0xAA, 0xBB, 0xCC, 0xFF), 2000,
                                   4000, 30, -45, 0, -90, 90);
    EXPECT_EQ(written.getType(), EFPET_BOX);
    EXPECT_EQ(Serialized(written), kEmitterRecord);

    CMemoryStream in(kEmitterRecord.data(), 96, false);
    CFpsParticleBoxEmitter read = Placeholder();
    read.Deserialize(in);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(in.GetPos(), 96);
    // The corners are rebuilt from centre and half size: −2.5 − 7.5 = −10 and −2.5 + 7.5 = 5.
    // These numbers are exact in binary, so they can be compared without tolerance.
    EXPECT_EQ(read.getBox(), aabbox3d<float>(-10, 0, -10, 5, 30, 10));
    EXPECT_EQ(read.getCenter(), vector3d<float>(-2.5f, 15, 0));
    EXPECT_EQ(read.getDirection(), vector3d<float>(0, 0.5f, -1));
    EXPECT_EQ(read.getSpeedVariation(), 5u);
    EXPECT_EQ(read.getMinParticlesPerSecond(), 5u);
    EXPECT_EQ(read.getMaxParticlesPerSecond(), 10u);
    // The record holds the float 7.0 (0x40E00000), while the getter returns a whole number.
    EXPECT_EQ(read.getParticleWidth(), 7u);
    EXPECT_EQ(read.getParticleHeight(), 5u);
    EXPECT_EQ(read.getSizeVariation(), -3);
    EXPECT_EQ(read.getMinStartColor(), SColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(read.getMaxStartColor(), SColor(0xAA, 0xBB, 0xCC, 0xFF));
    EXPECT_EQ(read.getMinLifeTime(), 2000u);
    EXPECT_EQ(read.getMaxLifeTime(), 4000u);
    EXPECT_EQ(read.getMaxAngleDegreesXY(), 30);
    EXPECT_EQ(read.getMaxAngleDegreesYZ(), -45);
    EXPECT_EQ(read.getMaxAngleDegreesXZ(), 0);
    EXPECT_EQ(read.getInitialRotMin(), -90);
    EXPECT_EQ(read.getInitialRotMax(), 90);
    EXPECT_EQ(Serialized(read), kEmitterRecord);
}

TEST(FpsParticleRecordTest, TheEmitterRecordKeepsWholeSizesAndSurvivesHostileValues)
{
    struct SizeCase
    {
        // The width as raw float bits, which allows values with no plain literal: 0x7FC00000 is a
        // NaN and 0x7F800000 is infinity. 0xBF800000 is −1.
        unsigned widthBits;
        unsigned width;
    };
    // 7.9 → 7; negative, NaN and huge widths cannot be held and clamp into the u32 range.
    const SizeCase cases[] = {{0x40FCCCCD, 7}, {0xBF800000, 0}, {0x7FC00000, 0}, {0x7F800000, 0xFFFFFFFF}};
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.widthBits);
        std::vector<unsigned char> bytes = kEmitterRecord;
        const std::vector<unsigned char> width = Words({c.widthBits});
        // Twelve words come before the width (centre, size and direction with three each, the
        // speed variation and two rates), so it starts at byte 12 × 4 = 48.
        std::copy(width.begin(), width.end(), bytes.begin() + 48);
        CMemoryStream in(bytes.data(), 96, false);
        CFpsParticleBoxEmitter read = Placeholder();
        read.Deserialize(in);
        // C++ leaves the conversion of a float outside the unsigned range undefined, so the result
        // has to come from explicit limits: −1 and NaN become 0, infinity becomes the largest
        // value.
        EXPECT_EQ(read.getParticleWidth(), c.width);
    }

    // Cut short: the stream reports it and the fields it could not read are zero.
    CMemoryStream in(kEmitterRecord.data(), 92, false);
    CFpsParticleBoxEmitter read = Placeholder();
    // A non-zero value is planted in the field that the 92 bytes no longer reach. Finding 0
    // afterwards shows that Deserialize overwrote it and did not just leave it alone.
    read.setInitialRotMax(7);
    read.Deserialize(in);
    EXPECT_TRUE(in.HasError());
    // The last word that still fits, bytes 88 to 91, is read normally.
    EXPECT_EQ(read.getInitialRotMin(), -90);
    EXPECT_EQ(read.getInitialRotMax(), 0);
}

} // namespace
