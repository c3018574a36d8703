/*
 * Pins how a typed attribute in a CAttributes container converts values of other types. A test
 * adds an attribute under a short name, which fixes its class, then writes through the
 * setAttribute overloads and reads back with getters of other types. The expected values record
 * the rules callers see: fractions are cut toward zero, missing components mostly read as 0,
 * colour channels scale by 255, and a class that cannot convert gives a neutral answer. The
 * decimal parser is tested on its own.
 */
#include "engine/io/CAttributes.h"
#include "engine/io/fast_atof.h"
#include "engine/video/CLight.h"
#include "engine/video/ITexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vitrel;
using namespace vitrel::io;

namespace
{

class AttributeValuesTest : public testing::Test
{
protected:
    // TearDown gives this object back with drop, not delete, so a must not be deleted by a test.
    void SetUp() override { a = new CAttributes(nullptr); }
    void TearDown() override { a->drop(); }

    // A vector lets EXPECT_EQ compare the four channels at once and print them on failure, in the
    // order red, green, blue, alpha.
    std::vector<float> Floats(const video::SColorf& c) { return {c.r, c.g, c.b, c.a}; }

    CAttributes* a = nullptr;
};

} // namespace

TEST(AttributeTextParsers, FastDecimalParser)
{
    // The field used is the number of characters consumed. An exponent counts only after a decimal
    // point and with a small e: "-0.25e2" is read to its end as -25, while "1e3" stops after the 1
    // and "1.5E2" after the 5. A leading plus sign or blank stops the parser at once with 0.
    const struct
    {
        const char* text;
        float value;
        std::size_t used;
    } cases[] = {
        {"2.5", 2.5f, 3},
        {"-0.25e2", -25.0f, 7},
        {"1e3", 1.0f, 1},
        {".5", 0.5f, 2},
        {"abc", 0.0f, 0},
        {"+1", 0.0f, 0},
        {" 2", 0.0f, 0},
        {"1.5E2", 1.5f, 3},
        {"7.", 7.0f, 2},
        {"-", -0.0f, 1},
        {"0.000001", 1e-6f, 8},
        // Fractions past the scale table and past a 32-bit accumulator keep their value.
        {"0.1234567890123456789", 0.123456789f, 21},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The 99 shows that the parser sets the value even when it consumes nothing, as for "abc".
        float value = 99.0f;
        const char* end = core::fast_atof_move(c.text, value);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
    }
}

TEST_F(AttributeValuesTest, TextFormsOfEveryKindReadFromText)
{
    using Add = void (IAttributes::*)(const char*, const wchar_t*, bool);
    // Each row gives the add call, its input and the text written back, so parsing and formatting
    // are pinned together. The int form skips a leading blank but the float form does not, so "
    // 42" gives 42 and 0. In vector text, characters that cannot belong to a number only separate
    // components: "1-2" gives 1 and -2, "1e3" gives 1 and 3, and ".5" loses its point and gives 5.
    // Colour text is hex with alpha first.
    const struct
    {
        Add add;
        const wchar_t* text;
        const wchar_t* written;
    } cases[] = {
        {&IAttributes::addStringAsInt, L" 42abc", L"42"},
        {&IAttributes::addStringAsInt, L"-7", L"-7"},
        {&IAttributes::addStringAsFloat, L" 42", L"0"},
        {&IAttributes::addStringAsFloat, L"1.5e2", L"150"},
        {&IAttributes::addStringAsFloat, L"1e2", L"1"},
        {&IAttributes::addStringAsFloat, L"-.5", L"-0.5"},
        {&IAttributes::addStringAsFloat, L"1000000.0", L"1e+06"},
        {&IAttributes::addStringAsFloat, L"0.00001234567", L"1.23457e-05"},
        {&IAttributes::addStringAsBool, L"true", L"true"},
        {&IAttributes::addStringAsBool, L"TRUE", L"false"},
        {&IAttributes::addStringAsVector3d, L"1,2", L"1, 2, 0"},
        {&IAttributes::addStringAsVector3d, L"1-2", L"1, -2, 0"},
        {&IAttributes::addStringAsVector3d, L".5", L"5, 0, 0"},
        {&IAttributes::addStringAsVector3d, L"+1 x 2.5 y -3 z 9", L"1, 2.5, -3"},
        {&IAttributes::addStringAsVector2d, L"1e3", L"1, 3"},
        {&IAttributes::addStringAsVector2di, L"3.7, -3.7", L"3, -3"},
        {&IAttributes::addStringAsRect, L"0 0 640 480", L"0, 0, 640, 480"},
        {&IAttributes::addStringAsPosition2d, L"", L"0, 0"},
        {&IAttributes::addStringAsQuaternion, L"1", L"1, 0, 0, 0"},
        {&IAttributes::addStringAsMatrix, L"2", L"2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"},
        {&IAttributes::addStringAsColorf, L"0.5, 1", L"0.5, 1, 0, 0"},
        {&IAttributes::addStringAsColor, L"ff000000", L"ff000000"},
        {&IAttributes::addStringAsColor, L"80FF8000", L"80ff8000"},
        // Channels missing from the text are 0.
        {&IAttributes::addStringAsColor, L"ff", L"ff000000"},
        {&IAttributes::addStringAsColor, L"", L"00000000"},
        {&IAttributes::addStringAsBinary, L"0010ff", L"0010ff"},
        {&IAttributes::addStringAsUserPointer, L"0x1234", L""},
        {&IAttributes::addStringAsLight, L"light", L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << core::stringw2stringc(c.text).c_str());
        // Clearing lets the next row add "v" again as a different class.
        a->clear();
        (a->*c.add)("v", c.text, false);
        EXPECT_EQ(a->getStringW("v"), core::stringw(c.written));
    }
}

TEST_F(AttributeValuesTest, ColourNarrowFormIsTheNumberListAndPointerTextIsItsBits)
{
    // The channels are passed as red, green, blue, alpha. The narrow text lists them in that order
    // scaled to 0..1, while the wide text is hex with alpha first, so opaque red gives "1, 0, 0,
    // 1" and "ffff0000".
    a->addColor("c", video::SColor(255, 0, 0, 255));
    EXPECT_EQ(a->getString("c"), "1, 0, 0, 1");
    EXPECT_EQ(a->getStringW("c"), core::stringw(L"ffff0000"));

    int target = 0;
    a->addUserPointer("p", &target);
    EXPECT_EQ(a->getUserPointer("p"), &target);
    EXPECT_TRUE(a->getBool("p"));
    // Text that is no "0x" and hex digits leaves the pointer as it was.
    for (const char* text : {"", "1234", "0x", "0xg1", "pointer", "0X12"})
    {
        SCOPED_TRACE(text);
        a->setAttribute("p", text);
        EXPECT_EQ(a->getUserPointer("p"), &target);
    }
    // The hex digits, up to the first other character, are the pointer's bits.
    const std::pair<const char*, std::uintptr_t> pointers[] = {
        {"0x1234", 0x1234}, {"0xABcd", 0xABCD}, {"0x12zz", 0x12}, {"0x0", 0}};
    for (const auto& p : pointers)
    {
        SCOPED_TRACE(p.first);
        // Resetting the pointer first keeps a row from passing on the value left by the row
        // before.
        a->setAttribute("p", &target);
        a->setAttribute("p", p.first);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->getUserPointer("p")), p.second);
    }
}

TEST_F(AttributeValuesTest, NumberListsAnswerEveryGeometricQuestion)
{
    // The attribute acts as a list of numbers: a getter takes as many as it needs from the front,
    // dropping the surplus and filling a shortage with 0.
    a->addVector3d("v", core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(a->getVector2d("v"), core::vector2d<float>(1, 2));
    EXPECT_EQ(a->getVector4d("v"), core::vector4d<float>(1, 2, 3, 0));
    EXPECT_EQ(Floats(a->getColorf("v")), std::vector<float>({1, 2, 3, 0}));
    // Three numbers read as a matrix become its translation, and the diagonal stays that of the
    // identity.
    const core::CMatrix4<float> translation = a->getMatrix("v");
    EXPECT_EQ(translation.getTranslation(), core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(translation[0], 1.0f);

    a->addPosition2d("p", core::position2d<int>(0, 0));
    a->setAttribute("p", core::vector2d<float>(1.5f, 2.5f));
    EXPECT_EQ(a->getPosition2d("p"), core::position2d<int>(1, 2));

    a->addRect("r", core::rect<int>());
    // The rectangle keeps the first four of the line's six coordinates and cuts the fractions
    // toward zero, so -3.9 becomes -3 and not -4.
    a->setAttribute("r", core::line3d<float>(1.9f, 2.9f, -3.9f, 4.1f, 5, 6));
    EXPECT_EQ(a->getRect("r"), core::rect<int>(1, 2, -3, 4));
    a->setAttribute("r", core::rect<int>(3, 4, 10, 20));
    EXPECT_EQ(a->getPosition2d("r"), core::position2d<int>(3, 4));

    a->addVector2di("i", core::vector2d<int>(5, 6));
    // Two numbers give a rectangle with both corners on that point; the second corner is not
    // filled with zeros as missing vector components are.
    EXPECT_EQ(a->getRect("i"), core::rect<int>(5, 6, 5, 6));

    a->addLine2d("l", core::line2d<float>(1, 2, 3, 4));
    // The box takes the numbers in order, 1, 2, 3 and then 4, 0, 0. The edges are not sorted, so
    // MaxEdge.Y ends up below MinEdge.Y.
    const core::aabbox3d<float> box = a->getBox3d("l");
    EXPECT_EQ(box.MinEdge, core::vector3d<float>(1, 2, 3));
    EXPECT_EQ(box.MaxEdge, core::vector3d<float>(4, 0, 0));

    a->addTriangle3d("t", core::triangle3d<float>());
    core::triangle3d<float> triangle;
    triangle.pointB = core::vector3d<float>(1, 0, 0);
    triangle.pointC = core::vector3d<float>(0, 1, 0);
    a->setAttribute("t", triangle);
    // The plane is computed from the three corners, not copied from the first four numbers, so the
    // winding decides which way the normal points: swapping pointB and pointC would turn it round.
    const core::plane3d<float> plane = a->getPlane3d("t");
    EXPECT_EQ(plane.Normal, core::vector3d<float>(0, 0, -1));
    EXPECT_EQ(plane.D, 0.0f);

    // Neutral answers of classes that cannot answer.
    a->addInt("n", 3);
    EXPECT_EQ(a->getLine2d("n").end, core::vector2d<float>(1, 1));
    EXPECT_EQ(a->getBox3d("n").MinEdge, core::vector3d<float>(-1, -1, -1));
    const core::quaternion q = a->getQuaternion("n");
    EXPECT_EQ(q.W, 1.0f);
    EXPECT_EQ(a->getColor("n"), video::SColor(255, 255, 255, 255));
}

// A wide string array takes over only its array: every other question gets the neutral answer,
// which differs from the container's default for a missing attribute, and every other value
// handed to it is ignored.
TEST_F(AttributeValuesTest, AClassThatAnswersNothingElseGivesTheNeutralAnswers)
{
    a->addArray("n", core::stringw_vector{L"one", L"two"});
    // The same expectations run before and after the writes below, which is how ignored writes are
    // told from accepted ones.
    const auto check = [this]()
    {
        EXPECT_EQ(a->getInt("n"), 0);
        EXPECT_EQ(a->getFloat("n"), 0.0f);
        EXPECT_FALSE(a->getBool("n"));
        EXPECT_EQ(Floats(a->getColorf("n")), std::vector<float>({1, 1, 1, 1}));
        EXPECT_EQ(a->getColor("n"), video::SColor(255, 255, 255, 255));
        EXPECT_TRUE(a->getString("n").empty());
        EXPECT_TRUE(a->getStringW("n").empty());
        // The nines are a marker; a getter that cleared the buffer would bring the sum below 18.
        unsigned char buffer[2] = {9, 9};
        a->getBinaryData("n", buffer, 2);
        EXPECT_EQ(buffer[0] + buffer[1], 18) << "nothing is written";
        EXPECT_EQ(a->getVector2d("n"), core::vector2d<float>(0, 0));
        EXPECT_EQ(a->getVector3d("n"), core::vector3d<float>(0, 0, 0));
        EXPECT_EQ(a->getVector4d("n"), core::vector4d<float>(0, 0, 0, 0));
        EXPECT_EQ(a->getVector2di("n"), core::vector2d<int>(0, 0));
        EXPECT_EQ(a->getVector3di("n"), core::vector3d<int>(0, 0, 0));
        EXPECT_EQ(a->getVector4di("n"), core::vector4d<int>(0, 0, 0, 0));
        EXPECT_EQ(a->getPosition2d("n"), core::position2d<int>(0, 0));
        EXPECT_EQ(a->getRect("n"), core::rect<int>(0, 0, 0, 0));
        EXPECT_EQ(a->getTriangle3d("n"), core::triangle3d<float>());
        EXPECT_EQ(a->getQuaternion("n"), core::quaternion(0, 0, 0, 1));
        EXPECT_TRUE(a->getMatrix("n").isIdentity());
        EXPECT_EQ(a->getLine2d("n"), core::line2d<float>(0, 0, 1, 1));
        EXPECT_EQ(a->getLine3d("n"), core::line3d<float>(0, 0, 0, 1, 1, 1));
        EXPECT_EQ(a->getBox3d("n"),
                  core::aabbox3d<float>(core::vector3d<float>(-1, -1, -1), core::vector3d<float>(1, 1, 1)));
        EXPECT_EQ(a->getPlane3d("n"), core::plane3d<float>(core::vector3d<float>(0, 1, 0), 0.0f));
        EXPECT_EQ(a->getTexture("n"), nullptr);
        EXPECT_EQ(a->getLight("n"), nullptr);
        EXPECT_EQ(a->getEnum("n"), nullptr);
        EXPECT_EQ(a->getUserPointer("n"), nullptr);
        EXPECT_EQ(a->getArray("n"), (core::stringw_vector{L"one", L"two"}));
        EXPECT_EQ(a->getAttributeType("n"), EAVT_STRINGWARRAY);
    };
    check();
    const char* const literals[] = {"a", nullptr};
    unsigned char bytes[1] = {1};
    // The values written from here on differ from the neutral answers, so one that got through
    // would make the second check fail.
    a->setAttribute("n", 5);
    a->setAttribute("n", 2.5f);
    a->setAttribute("n", true);
    a->setAttribute("n", "text");
    a->setAttribute("n", L"text");
    a->setAttribute("n", static_cast<void*>(bytes), 1);
    a->setAttribute("n", "a", literals);
    a->setAttribute("n", video::SColor(1, 2, 3, 4));
    a->setAttribute("n", video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
    a->setAttribute("n", core::vector2d<int>(1, 2));
    a->setAttribute("n", core::vector3d<int>(1, 2, 3));
    a->setAttribute("n", core::vector4d<int>(1, 2, 3, 4));
    a->setAttribute("n", core::vector2d<float>(1, 2));
    a->setAttribute("n", core::vector3d<float>(1, 2, 3));
    a->setAttribute("n", core::vector4d<float>(1, 2, 3, 4));
    a->setAttribute("n", core::position2d<int>(1, 2));
    a->setAttribute("n", core::rect<int>(1, 2, 3, 4));
    // One changed element is enough to make the matrix fail isIdentity if it were stored.
    core::CMatrix4<float> scale;
    scale[0] = 2.0f;
    a->setAttribute("n", scale);
    a->setAttribute("n", core::quaternion(1, 0, 0, 0));
    a->setAttribute("n",
                    core::aabbox3d<float>(core::vector3d<float>(1, 1, 1), core::vector3d<float>(2, 2, 2)));
    a->setAttribute("n", core::plane3d<float>(core::vector3d<float>(1, 0, 0), 3.0f));
    a->setAttribute("n",
                    core::triangle3d<float>(core::vector3d<float>(1, 0, 0), core::vector3d<float>(0, 1, 0),
                                            core::vector3d<float>(0, 0, 1)));
    a->setAttribute("n", core::line2d<float>(1, 2, 3, 4));
    a->setAttribute("n", core::line3d<float>(1, 2, 3, 4, 5, 6));
    // Without a size, the same pointer selects the user pointer overload instead of the binary one
    // used above.
    a->setAttribute("n", static_cast<void*>(bytes));
    // Writing to an existing name must not add a second attribute beside it.
    EXPECT_EQ(a->getAttributeCount(), 1u);
    check();
}

TEST_F(AttributeValuesTest, RotationsBetweenMatrixAndQuaternion)
{
    a->addMatrix("m", core::CMatrix4<float>());
    const core::quaternion identity = a->getQuaternion("m");
    EXPECT_EQ(std::vector<float>({identity.X, identity.Y, identity.Z, identity.W}),
              std::vector<float>({0, 0, 0, 1}));
    a->addQuaternion("q", core::quaternion(0, 0, 0, 1));
    EXPECT_TRUE(a->getMatrix("q") == core::CMatrix4<float>());

    // A half turn about Z both ways.
    a->setAttribute("q", core::quaternion(0, 0, 1, 0));
    const core::CMatrix4<float> turn = a->getMatrix("q");
    EXPECT_EQ(turn[0], -1.0f);
    EXPECT_EQ(turn[5], -1.0f);
    EXPECT_EQ(turn[10], 1.0f);
    a->setAttribute("m", turn);
    // The diagonal -1, -1, 1 gives z = sqrt(1 + 1 + 1 + 1) / 2 = 1 and w = 0. Both are exact in
    // float, so plain equality is enough.
    const core::quaternion back = a->getQuaternion("m");
    EXPECT_EQ(std::vector<float>({back.X, back.Y, back.Z, back.W}), std::vector<float>({0, 0, 1, 0}));
}

TEST_F(AttributeValuesTest, ColoursPackAndUnpack)
{
    a->addColorf("c", video::SColorf(1.0f, 0.5f, 0.0f, 1.0f));
    // 0.5 * 255 is 127.5, and the fraction is cut, not rounded.
    EXPECT_EQ(a->getColor("c"), video::SColor(255, 127, 0, 255));
    // As an integer the channels run blue, green, red, alpha from the high byte to the low one: 00
    // 7F FF FF is 8388607. That is below 2^24, so the float getter returns it exactly.
    EXPECT_EQ(a->getInt("c"), 8388607);
    EXPECT_EQ(a->getFloat("c"), 8388607.0f);
    a->setAttribute("c", 8388607);
    const float inv = 1.0f / 255.0f;
    // Green comes back as 127/255 and not 0.5, since the integer held only whole steps. The
    // expected values are multiplied by inv because dividing by 255 could round differently and
    // the comparison is exact.
    EXPECT_EQ(Floats(a->getColorf("c")), std::vector<float>({255 * inv, 127 * inv, 0, 255 * inv}));
    // A bool is taken as the integer 1, which falls in the lowest byte, so only alpha is set, to
    // 1/255.
    a->setAttribute("c", true);
    EXPECT_EQ(Floats(a->getColorf("c")), std::vector<float>({0, 0, 0, inv}));
    // No clamping: 1.5 gives 382, whose low byte is 126.
    a->setAttribute("c", video::SColorf(1.5f, -1.0f, 0, 0));
    EXPECT_EQ(a->getColor("c").getRed(), 126u);
    EXPECT_EQ(a->getColor("c").getGreen(), 0u);

    a->addRect("ints", core::rect<int>());
    a->setAttribute("ints", video::SColor(10, 20, 30, 40));
    EXPECT_EQ(a->getRect("ints"), core::rect<int>(10, 20, 30, 40));
    // An integer list takes the channels scaled by 255 and cut, so 0.5 is stored as 127 and not as
    // 0.
    a->setAttribute("ints", video::SColorf(0.5f, 1, 0, 0));
    EXPECT_EQ(a->getRect("ints"), core::rect<int>(127, 255, 0, 0));
}

TEST_F(AttributeValuesTest, ScalarsStringsAndEnumerationsConvert)
{
    a->addFloat("f", -2.9f);
    EXPECT_EQ(a->getInt("f"), -2);
    a->setAttribute("f", 3e10f);
    a->addInt("i", 0);
    // 3e10 lies beyond the int range; the expected result is the largest int, 2^31 - 1, not a
    // wrapped value.
    a->setAttribute("i", 3e10f);
    EXPECT_EQ(a->getInt("i"), 2147483647);

    a->addString("s", "TRUE");
    // A string attribute ignores case when read as a bool, unlike addStringAsBool, which turns
    // "TRUE" into false.
    EXPECT_TRUE(a->getBool("s"));
    a->setAttribute("s", 12);
    EXPECT_EQ(a->getString("s"), "12");
    a->setAttribute("s", 0.5f);
    EXPECT_EQ(a->getFloat("s"), 0.5f);
    a->addString("w", L"wide");
    a->setAttribute("w", 7);
    EXPECT_EQ(a->getStringW("w"), core::stringw(L"7"));

    // The list carries no count; the null pointer marks its end.
    const char* const literals[] = {"box", "frustum_box", nullptr};
    a->addEnum("e", "BOX", literals);
    // "BOX" matches "box" without regard to case and is read as index 0. The bool getter tests
    // that index against 0, so the first literal is false, while -1 for an unmatched name is true.
    EXPECT_EQ(a->getInt("e"), 0);
    EXPECT_FALSE(a->getBool("e"));
    // A null list leaves the earlier literals in place, which is why index 1 still finds
    // "frustum_box" below.
    a->setAttribute("e", "none", nullptr);
    EXPECT_EQ(a->getInt("e"), -1);
    EXPECT_TRUE(a->getBool("e"));
    a->setAttribute("e", 1);
    EXPECT_STREQ(a->getEnum("e"), "frustum_box");
    a->setAttribute("e", 5);
    // Index 5 is past the two literals and gives empty text; EXPECT_STREQ would fail on a null
    // pointer.
    EXPECT_STREQ(a->getEnum("e"), "");
}

TEST_F(AttributeValuesTest, BinaryHexCodecs)
{
    unsigned char data[3] = {0x00, 0x10, 0xFF};
    a->addBinary("b", data, 3);
    EXPECT_EQ(a->getString("b"), "0010ff");

    // EE marks a byte that must stay untouched. Output stops at maxSize, and text that runs out
    // early is padded with zeros up to it. An odd last digit fills the high half of its byte, so
    // "abc" gives AB C0. Capital digits are not recognised and give 0, as "AB" shows.
    const struct
    {
        const char* text;
        int maxSize;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"0010ff", 2, {0x00, 0x10, 0xEE}}, {"0010ff", 5, {0x00, 0x10, 0xFF, 0x00, 0x00}},
        {"abc", 3, {0xAB, 0xC0, 0x00}},    {"AB", 1, {0x00, 0xEE, 0xEE}},
        {"01", 0, {0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        a->setAttribute("b", c.text);
        // Five bytes cover the largest maxSize in the table, so a row that expects fewer bytes
        // still has room for what the getter writes.
        std::vector<unsigned char> out(std::max<std::size_t>(c.bytes.size(), 5), 0xEE);
        a->getBinaryData("b", out.data(), c.maxSize);
        out.resize(c.bytes.size());
        EXPECT_EQ(out, c.bytes);
    }
}
