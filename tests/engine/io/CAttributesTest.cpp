/*
 * Checks how a CAttributes list stores, converts, looks up and groups named values. The tests on
 * the shared fixture run with a null driver and follow values from the add and set calls to the
 * getters, by name and by index, including what comes back when nothing matches. The last test
 * builds its own driver, resolver and textures, because texture entries turn into text and back
 * through them. Reference counts are checked there while the list is alive and again after it is
 * dropped.
 */
#include "AttributeTestUtil.h"

#include "engine/io/CAttributes.h"
#include "engine/video/CLight.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vitrel;
using namespace vitrel::io;
using namespace attrtest;

namespace
{

// Gives each test a new, empty list, so the indexes and counts in the tests follow directly from
// the order of that test's own add calls.
class AttributesTest : public testing::Test
{
protected:
    // The list is reference counted, so TearDown gives up this creation reference with drop() and
    // does not delete the object.
    void SetUp() override { m_attributes = new CAttributes(nullptr); }
    void TearDown() override { m_attributes->drop(); }

    CAttributes* m_attributes = nullptr;
};

} // namespace

// Adding does not look for an existing entry: two adds of "a" leave two entries. Lookup by name
// stops at index 0 and gives 1, so the second value, 2, can be reached by its index alone.
TEST_F(AttributesTest, AddAppendsAndTheFirstOfANameWins)
{
    m_attributes->addInt("a", 1);
    m_attributes->addInt("a", 2);
    EXPECT_EQ(m_attributes->getAttributeCount(), 2u);
    EXPECT_EQ(m_attributes->getInt("a"), 1);
    EXPECT_EQ(m_attributes->findAttribute("a"), 0);
    EXPECT_EQ(m_attributes->getInt(1), 2);
    // Names compare whole and case-sensitively.
    EXPECT_FALSE(m_attributes->existsAttribute("A"));
    EXPECT_FALSE(m_attributes->existsAttribute("aa"));
    EXPECT_EQ(m_attributes->findAttribute("b"), -1);
}

// Setting by name keeps the kind of an entry that exists and creates an entry only when the name
// is new, so the count is 2 after four calls on the names "n" and "b".
TEST_F(AttributesTest, SetByNameConvertsIntoTheExistingKindOrAdds)
{
    m_attributes->setAttribute("n", 5);
    // The entry was created as an int by the call before, so 2.5 is stored as 2 and the kind does
    // not become float.
    m_attributes->setAttribute("n", 2.5f);
    EXPECT_EQ(m_attributes->getAttributeType("n"), EAVT_INT);
    EXPECT_EQ(m_attributes->getInt("n"), 2);

    m_attributes->addBool("b", true);
    // A vector set into a bool entry leaves it a bool that still reads true, and no third entry
    // appears.
    m_attributes->setAttribute("b", core::vector3d<float>(1, 2, 3));
    EXPECT_TRUE(m_attributes->getBool("b"));
    EXPECT_EQ(m_attributes->getAttributeCount(), 2u);

    // Index 1 is "b", the second entry created. The literal false picks the bool overload.
    m_attributes->setAttribute(1, false);
    EXPECT_FALSE(m_attributes->getBool(1));
    // Out-of-range indexes, negative ones included, change nothing.
    m_attributes->setAttribute(-1, 7);
    // With two entries, 2 is the first index past the end. Nothing is appended there, unlike a set
    // by an unknown name.
    m_attributes->setAttribute(2, 7);
    EXPECT_EQ(m_attributes->getInt("n"), 2);
}

// Null text set by name deletes the entry, and later entries move down one place, so an index kept
// across such a call can point at another entry.
TEST_F(AttributesTest, NullTextRemovesByNameOnly)
{
    m_attributes->addInt("a", 1);
    m_attributes->addFloat("b", 2.0f);
    m_attributes->addInt("c", 3);
    // The cast picks the narrow text overload, since a bare nullptr would not say which pointer
    // type is meant. Removing "b" from a, b, c moves "c" from index 2 to index 1.
    m_attributes->setAttribute("b", static_cast<const char*>(nullptr));
    ASSERT_EQ(m_attributes->getAttributeCount(), 2u);
    EXPECT_STREQ(m_attributes->getAttributeName(1), "c");
    m_attributes->setAttribute("a", static_cast<const wchar_t*>(nullptr));
    EXPECT_STREQ(m_attributes->getAttributeName(0), "c");
    // A name that is not in the list stays absent: null text adds no entry, and the count remains
    // 1.
    m_attributes->setAttribute("missing", static_cast<const char*>(nullptr));
    EXPECT_EQ(m_attributes->getAttributeCount(), 1u);
    // Text that is not null creates the entry when the name is new, in the narrow and in the wide
    // form.
    m_attributes->setAttribute("s", "text");
    m_attributes->setAttribute("w", L"wide");
    EXPECT_EQ(m_attributes->getAttributeType("s"), EAVT_STRING);
    EXPECT_EQ(m_attributes->getStringW("w"), core::stringw(L"wide"));
}

// Getters have no error result, so a caller cannot tell a missing entry from one that holds the
// default. Several defaults are not plain zeros, which is why they are spelled out here.
TEST_F(AttributesTest, MissingAttributesGiveTheContainerDefaults)
{
    EXPECT_EQ(m_attributes->getInt("x"), 0);
    EXPECT_EQ(m_attributes->getFloat("x"), 0.0f);
    EXPECT_FALSE(m_attributes->getBool("x"));
    EXPECT_TRUE(m_attributes->getString("x").empty());
    EXPECT_TRUE(m_attributes->getStringW(3).empty());
    EXPECT_TRUE(m_attributes->getArray("x").empty());
    EXPECT_EQ(m_attributes->getEnum("x"), nullptr);
    const char* const literals[] = {"a", nullptr};
    // The form that takes literals answers with a position, so a miss is -1; 0 would mean the
    // first literal.
    EXPECT_EQ(m_attributes->getEnum("x", literals), -1);
    EXPECT_EQ(m_attributes->getColor("x"), video::SColor(0, 0, 0, 0));
    const video::SColorf colorf = m_attributes->getColorf("x");
    // The float colour defaults to alpha 1, while the integer colour above is zero in all four
    // parts. Putting the parts in a vector compares them in one expectation and prints all four on
    // failure.
    EXPECT_EQ(std::vector<float>({colorf.r, colorf.g, colorf.b, colorf.a}), std::vector<float>({0, 0, 0, 1}));
    const core::quaternion q = m_attributes->getQuaternion("x");
    // The default has Y = 1 and W = 0, so it is not the identity rotation, which would have W = 1.
    EXPECT_EQ(std::vector<float>({q.X, q.Y, q.Z, q.W}), std::vector<float>({0, 1, 0, 0}));
    EXPECT_TRUE(m_attributes->getMatrix("x").isIdentity());
    const core::aabbox3d<float> box = m_attributes->getBox3d("x");
    EXPECT_EQ(box.MinEdge, core::vector3d<float>(0, 0, 0));
    EXPECT_EQ(box.MaxEdge, core::vector3d<float>(0, 0, 0));
    const core::plane3d<float> plane = m_attributes->getPlane3d("x");
    EXPECT_EQ(plane.Normal, core::vector3d<float>(0, 1, 0));
    EXPECT_EQ(plane.D, 0.0f);
    const core::line2d<float> line = m_attributes->getLine2d("x");
    EXPECT_EQ(line.end, core::vector2d<float>(0, 0));
    EXPECT_EQ(m_attributes->getTexture("x"), nullptr);
    EXPECT_EQ(m_attributes->getUserPointer("x"), nullptr);
    EXPECT_EQ(std::wstring(m_attributes->getAttributeTypeString("x")), L"unknown");
    EXPECT_EQ(m_attributes->getAttributeType(-1), EAVT_UNKNOWN);
    EXPECT_EQ(m_attributes->getAttributeName(0), nullptr);

    unsigned char buffer[4] = {1, 2, 3, 4};
    // With no entry to copy from, the caller's buffer is left as it was and not zeroed, so callers
    // must fill it beforehand if they need a known value.
    m_attributes->getBinaryData("x", buffer, 4);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 4), std::vector<unsigned char>({1, 2, 3, 4}));
}

// Every by-index getter answers its family's default for an index outside a non-empty list (a
// negative index too, taken as unsigned), and every by-index setter leaves the list alone.
TEST_F(AttributesTest, IndexesOutsideTheListGiveTheDefaultsAndSetNothing)
{
    m_attributes->addInt("only", 7);
    const char* const literals[] = {"a", nullptr};
    // The list has one entry, so 1 is the nearest index outside it and would expose a bounds check
    // that is off by one.
    for (const int index : {1, 5, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(m_attributes->getAttributeName(index), nullptr);
        EXPECT_EQ(m_attributes->getAttributeType(index), EAVT_UNKNOWN);
        EXPECT_EQ(std::wstring(m_attributes->getAttributeTypeString(index)), L"unknown");
        EXPECT_EQ(m_attributes->getInt(index), 0);
        EXPECT_EQ(m_attributes->getFloat(index), 0.0f);
        EXPECT_FALSE(m_attributes->getBool(index));
        EXPECT_TRUE(m_attributes->getString(index).empty());
        EXPECT_TRUE(m_attributes->getStringW(index).empty());
        EXPECT_TRUE(m_attributes->getArray(index).empty());
        EXPECT_EQ(m_attributes->getEnum(index), nullptr);
        EXPECT_EQ(m_attributes->getEnum(index, literals), -1);
        // The vector starts with a marker, so a getter that cleared its output before checking the
        // index would be noticed.
        core::stringc_vector enumLiterals{"kept"};
        m_attributes->getAttributeEnumerationLiteralsOfEnumeration(index, enumLiterals);
        EXPECT_EQ(enumLiterals, core::stringc_vector{"kept"});
        EXPECT_EQ(m_attributes->getColor(index), video::SColor(0, 0, 0, 0));
        const video::SColorf colorf = m_attributes->getColorf(index);
        EXPECT_EQ(std::vector<float>({colorf.r, colorf.g, colorf.b, colorf.a}),
                  std::vector<float>({0, 0, 0, 1}));
        EXPECT_EQ(m_attributes->getVector2di(index), core::vector2d<int>(0, 0));
        EXPECT_EQ(m_attributes->getVector3di(index), core::vector3d<int>(0, 0, 0));
        EXPECT_EQ(m_attributes->getVector4di(index), core::vector4d<int>(0, 0, 0, 0));
        EXPECT_EQ(m_attributes->getVector2d(index), core::vector2d<float>(0, 0));
        EXPECT_EQ(m_attributes->getVector3d(index), core::vector3d<float>(0, 0, 0));
        EXPECT_EQ(m_attributes->getVector4d(index), core::vector4d<float>(0, 0, 0, 0));
        EXPECT_EQ(m_attributes->getPosition2d(index), core::position2d<int>(0, 0));
        EXPECT_EQ(m_attributes->getRect(index), core::rect<int>(0, 0, 0, 0));
        EXPECT_TRUE(m_attributes->getMatrix(index).isIdentity());
        EXPECT_EQ(m_attributes->getQuaternion(index), core::quaternion(0, 1, 0, 0));
        EXPECT_EQ(m_attributes->getBox3d(index),
                  core::aabbox3d<float>(core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 0)));
        EXPECT_EQ(m_attributes->getPlane3d(index),
                  core::plane3d<float>(core::vector3d<float>(0, 1, 0), 0.0f));
        EXPECT_EQ(m_attributes->getTriangle3d(index), core::triangle3d<float>());
        EXPECT_EQ(m_attributes->getLine2d(index), core::line2d<float>(0, 0, 0, 0));
        EXPECT_EQ(m_attributes->getLine3d(index), core::line3d<float>(0, 0, 0, 0, 0, 0));
        EXPECT_EQ(m_attributes->getTexture(index), nullptr);
        EXPECT_EQ(m_attributes->getLight(index), nullptr);
        EXPECT_EQ(m_attributes->getUserPointer(index), nullptr);
        unsigned char buffer[2] = {9, 9};
        m_attributes->getBinaryData(index, buffer, 2);
        // Two untouched bytes of 9 add up to 18.
        EXPECT_EQ(buffer[0] + buffer[1], 18);

        m_attributes->setAttribute(index, 1);
        m_attributes->setAttribute(index, 2.5f);
        m_attributes->setAttribute(index, true);
        m_attributes->setAttribute(index, "text");
        m_attributes->setAttribute(index, L"text");
        m_attributes->setAttribute(index, "a", literals);
        m_attributes->setAttribute(index, video::SColor(1, 2, 3, 4));
        m_attributes->setAttribute(index, core::vector3d<float>(1, 2, 3));
        m_attributes->setAttribute(index, core::rect<int>(1, 2, 3, 4));
        m_attributes->setAttribute(index, static_cast<void*>(buffer));
        m_attributes->setAttribute(index, core::stringw_vector{L"x"});
    }
    // Checked after all three indexes have been through every setter above: an append would change
    // the count, and a write to the one real entry would change its kind or value.
    EXPECT_EQ(m_attributes->getAttributeCount(), 1u);
    EXPECT_EQ(m_attributes->getAttributeType(0), EAVT_INT);
    EXPECT_EQ(m_attributes->getInt(0), 7);
}

TEST_F(AttributesTest, StringsIntoCallerBuffers)
{
    m_attributes->addString("s", "hello");
    char out[16];
    // Filling the buffer with 'x' means the terminator found by the string comparison must have
    // been written by the call.
    std::memset(out, 'x', sizeof(out));
    // This form is given no size, so the caller must provide room for the text and its terminator,
    // here 6 of the 16 characters.
    m_attributes->getString("s", out);
    EXPECT_STREQ(out, "hello");
    // A missing name still writes a terminator, so text left from an earlier call is not mistaken
    // for the answer.
    m_attributes->getString("missing", out);
    EXPECT_STREQ(out, "");

    // The bounded forms cut the text and always terminate.
    char small[4];
    std::memset(small, 'x', sizeof(small));
    // The size includes the terminator: 4 leaves room for three characters, "hel".
    m_attributes->getString("s", small, 4);
    EXPECT_STREQ(small, "hel");
    wchar_t wide[3];
    // The size counts wide characters, not bytes, so 3 gives "he" and a terminator. The entry was
    // stored as narrow text and is widened on reading.
    m_attributes->getStringW("s", wide, 3);
    EXPECT_EQ(std::wstring(wide), L"he");
    m_attributes->getStringW("missing", wide, 3);
    EXPECT_EQ(wide[0], L'\0');
    char untouched = 'x';
    // Size 0 leaves no room even for a terminator, so nothing may be written.
    m_attributes->getString("s", &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// push enters the child group of that name and creates it when needed, and pop returns to the
// parent. Attribute calls see the current group only, which is why "v" reads 0 at the root and 1
// inside "a".
TEST_F(AttributesTest, ContextsAreEnteredByNameAndNumber)
{
    m_attributes->push("a");
    m_attributes->addInt("v", 1);
    m_attributes->pop();
    EXPECT_EQ(m_attributes->getInt("v"), 0);
    m_attributes->push("a");
    EXPECT_EQ(m_attributes->getInt("v"), 1);
    EXPECT_STREQ(m_attributes->getGroupName(), "a");
    m_attributes->pop();

    EXPECT_STREQ(m_attributes->getGroupName(), "");
    // A number alone becomes "group7", and a name with a number becomes "n3" below.
    m_attributes->push(7);
    EXPECT_STREQ(m_attributes->getGroupName(), "group7");
    m_attributes->pop();
    m_attributes->push("n", 3);
    EXPECT_STREQ(m_attributes->getGroupName(), "n3");
    m_attributes->pop();
    // The groups are a, group7 and n3. Entering "a" a second time reused it and added none.
    EXPECT_EQ(m_attributes->getGroupsCount(), 3u);

    // A pop at the root and a group index out of range leave the root current.
    m_attributes->pop();
    // Three groups have the indexes 0 to 2, so 3 is the first one out of range.
    m_attributes->setGroup(3);
    EXPECT_STREQ(m_attributes->getGroupName(), "");
    m_attributes->setGroup(0);
    EXPECT_STREQ(m_attributes->getGroupName(), "a");

    // Called while "a" is current, so it must return to the root as well as empty it.
    m_attributes->clear();
    EXPECT_STREQ(m_attributes->getGroupName(), "");
    EXPECT_EQ(m_attributes->getGroupsCount(), 0u);
    EXPECT_EQ(m_attributes->getAttributeCount(), 0u);
    // A group of the old name starts empty, so the earlier "v" did not survive the clear.
    m_attributes->push("a");
    EXPECT_EQ(m_attributes->getAttributeCount(), 0u);
}

TEST_F(AttributesTest, EnumerationsByValueAndPosition)
{
    // The two literals differ only in case, so finding "box" at position 1 shows that literals are
    // compared case-sensitively. The null pointer ends the list.
    const char* const literals[] = {"Box", "box", nullptr};
    m_attributes->addEnum("e", "box", literals);
    m_attributes->addString("s", "box");
    m_attributes->addEnum("i", 1, literals);
    // Position 9 lies outside the two literals. The entry is still added and reads as empty text,
    // not as null, at index 3 below.
    m_attributes->addEnum("o", 9, literals);

    EXPECT_EQ(m_attributes->getEnum("e", literals), 1);
    EXPECT_EQ(m_attributes->getEnum(0, literals), 1);
    EXPECT_EQ(m_attributes->getEnum("e", nullptr), -1);
    // The string entry holds a matching text but is not an enumeration, so the answer is -1.
    EXPECT_EQ(m_attributes->getEnum("s", literals), -1);
    EXPECT_STREQ(m_attributes->getEnum("i"), "box");
    EXPECT_STREQ(m_attributes->getEnum(3), "");

    core::stringc_vector out;
    m_attributes->getAttributeEnumerationLiteralsOfEnumeration("e", out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "Box");
    // The single marker must survive a call on an entry that has no literals.
    out.assign(1, "keep");
    m_attributes->getAttributeEnumerationLiteralsOfEnumeration("s", out);
    ASSERT_EQ(out.size(), 1u);

    // Setting literals again appends them.
    m_attributes->setAttribute("e", "Box", literals);
    // The entry now has 2 + 2 = 4 literals. The output still held "keep", so a size of 4 and not 5
    // shows that the call replaces the vector's content.
    m_attributes->getAttributeEnumerationLiteralsOfEnumeration(0, out);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(m_attributes->getEnum("e", literals), 0);
}

// Follows textures and lights through the list, as references and as text. Texture text has the
// form path;name, with "<null>" for a path the resolver does not know.
TEST(AttributesDriver, TexturesAndLightsHoldReferencesAndNameTheTexture)
{
    CTestDriver* driver = new CTestDriver;
    // This hold belongs to the test and keeps the driver alive after the list is gone. The count
    // goes from 2 to 1 when the list is dropped, and the drop at the end releases the last one.
    driver->grab();
    CTestResolver resolver;
    // Passing false takes over the reference made by new. Adding another would put the counts
    // below one too high and leave the texture alive after the test.
    boost::intrusive_ptr<video::ITexture> stone(new CTestTexture("stone", 3), false);
    boost::intrusive_ptr<video::ITexture> bare(new CTestTexture("bare", 4), false);
    resolver.Paths[3] = "tex/stone.png";
    resolver.ByName["stone"] = stone;
    {
        CAttributes* attributes = new CAttributes(driver);
        EXPECT_EQ(driver->getReferenceCount(), 2);
        attributes->addTexture("t", stone);
        attributes->addTexture("b", bare);
        attributes->addTexture("none", nullptr);
        // The three holders are the local pointer, the resolver's map and the entry "t".
        EXPECT_EQ(stone->getReferenceCount(), 3);
        EXPECT_EQ(attributes->getString("t"), "tex/stone.png;stone");
        EXPECT_EQ(attributes->getStringW("b"), core::stringw(L"<null>;bare"));
        EXPECT_TRUE(attributes->getString("none").empty());

        // The text is split at the semicolon: the path part reaches the resolver, and the name
        // part finds the texture.
        attributes->addStringAsTexture("found", L"<null>;stone");
        EXPECT_EQ(attributes->getTexture("found"), stone);
        EXPECT_EQ(resolver.LastPath, "<null>");
        // Without a semicolon the whole text is used as the path.
        attributes->addStringAsTexture("whole", L"stone");
        EXPECT_EQ(attributes->getTexture("whole"), stone);
        EXPECT_EQ(resolver.LastPath, "stone");
        attributes->addStringAsTexture("lost", L"a;b");
        EXPECT_EQ(attributes->getTexture("lost"), nullptr);
        // Empty text clears the texture of the entry.
        attributes->setAttribute("t", L"");
        EXPECT_EQ(attributes->getTexture("t"), nullptr);

        // Neutral answers of an existing attribute differ from the defaults of a missing one.
        const video::SColorf neutral = attributes->getColorf("b");
        EXPECT_EQ(neutral.a + neutral.r, 2.0f);

        boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
        attributes->addLight("l", light);
        attributes->addLight("dark", nullptr);
        // A light cannot be rebuilt from text, so this entry reads back as null.
        attributes->addStringAsLight("text", L"light");
        EXPECT_EQ(attributes->getLight("l"), light);
        EXPECT_EQ(attributes->getLight("text"), nullptr);
        // The narrow text is "light" even for a null light, while the wide text is empty in that
        // case, so the two forms are not interchangeable here.
        EXPECT_EQ(attributes->getString("dark"), "light");
        EXPECT_TRUE(attributes->getStringW("dark").empty());
        EXPECT_EQ(attributes->getStringW("l"), core::stringw(L"light"));
        attributes->drop();
    }
    // Entries "found" and "whole" still held the texture until the drop. The local pointer and the
    // resolver's map remain.
    EXPECT_EQ(stone->getReferenceCount(), 2);
    EXPECT_EQ(driver->getReferenceCount(), 1);
    driver->drop();
}
