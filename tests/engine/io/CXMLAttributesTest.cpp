/*
 * Saves attribute containers as XML, loads the bytes into other containers and compares the two.
 * Save runs a container through the XML writer into a memory file and copies out the bytes; Load
 * feeds bytes to an XML reader and fills a container from it, so the output of one can go straight
 * into the other. Utf32 and Utf32Bytes convert between such bytes and wide text, which lets tests
 * check the exact markup or supply hand-written documents. Containers, files and readers are
 * reference counted, and each test drops what it created.
 */
#include "AttributeTestUtil.h"
#include "XmlTestUtil.h"

#include "engine/io/CAttributes.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLAttributesReader.h"
#include "engine/io/CXMLAttributesWriter.h"
#include "engine/io/CXMLWriter.h"
#include "engine/video/CLight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace vitrel;
using namespace vitrel::io;
using namespace attrtest;

namespace
{

/// Writes a container through the XML writer into memory and hands back the bytes.
std::vector<unsigned char> Save(IAttributes* attributes, bool header = true, const wchar_t* element = nullptr)
{
    // This reference is kept until the bytes are copied, so the buffer can still be read after the
    // XML writer is gone.
    CMemoryWriteFile* file = new CMemoryWriteFile();
    CXMLWriter* xml = new CXMLWriter(file);
    {
        // The inner scope destroys the attribute writer before the XML writer it works on is
        // dropped.
        CXMLAttributesWriter writer(xml, header, element);
        EXPECT_TRUE(writer.write(attributes));
    }
    xml->drop();
    // The vector takes its own copy because the file that owns the buffer is dropped on the next
    // line.
    std::vector<unsigned char> bytes(file->getBuffer(), file->getBuffer() + file->getBufferSize());
    file->drop();
    return bytes;
}

/// Reads bytes into a container; `positioned` first steps the XML reader to its first element.
bool Load(std::vector<unsigned char> bytes, IAttributes* attributes, bool positioned = false,
          const wchar_t* element = nullptr)
{
    // The bytes parameter is passed by value, so the data under the memory file stays alive until
    // Load returns.
    IReadFile* file = xmltest::MemoryFile(bytes);
    IXMLReader* xml = createIXMLReader(file);
    file->drop();
    if (positioned)
        xml->readToNextElement();
    // The same flag steps the XML reader and tells the attribute reader that its element is
    // already current; the two must agree. Here the local reference to the XML reader is given up
    // before read runs, so the attribute reader has to keep its own.
    CXMLAttributesReader reader(xml, positioned, element);
    xml->drop();
    return reader.read(attributes);
}

// Joins four bytes into one character, lowest byte first: FF FE 00 00 becomes 0xFEFF. One to three
// bytes left over at the end are ignored, because the loop needs i + 3 to be inside the vector. It
// relies on a wchar_t of 32 bits.
std::wstring Utf32(const std::vector<unsigned char>& bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        text += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24);
    return text;
}

// The inverse of Utf32: '<' (0x3C) becomes 3C 00 00 00. The cast to an unsigned 32-bit value keeps
// the shift well defined for negative wchar_t values.
std::vector<unsigned char> Utf32Bytes(const std::wstring& text)
{
    std::vector<unsigned char> bytes;
    for (wchar_t c : text)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(c) >> (8 * i)));
    return bytes;
}

} // namespace

// Compares the whole output as one string, so a change in indentation, line ends, quoting or the
// blank before "/>" fails here.
TEST(XMLAttributes, WritesOneElementPerAttributeInTabIndentedGroups)
{
    CAttributes* attributes = new CAttributes(nullptr);
    attributes->addInt("a", 1);
    attributes->push("g");
    attributes->addString("s", "x");
    attributes->pop();
    EXPECT_EQ(Utf32(Save(attributes)), L"\xfeff<?xml version=\"1.0\"?>\n"
                                       L"<attributes>\n"
                                       L"\t<int name=\"a\" value=\"1\" />\n"
                                       L"\t<group name=\"g\">\n"
                                       L"\t\t<string name=\"s\" value=\"x\" />\n"
                                       L"\t</group>\n"
                                       L"</attributes>\n");
    // The writer leaves the container on the group it started on.
    EXPECT_STREQ(attributes->getGroupName(), "");

    attributes->clear();
    // The third argument replaces the default element name "attributes". A container with nothing
    // in it still gets its opening and closing tags.
    const std::vector<unsigned char> empty = Save(attributes, true, L"params");
    EXPECT_EQ(Utf32(empty), L"\xfeff<?xml version=\"1.0\"?>\n<params>\n</params>\n");
    // The stale attribute proves that loading clears the container first: an empty document must
    // leave a count of 0, not 1.
    attributes->addInt("stale", 1);
    EXPECT_TRUE(Load(empty, attributes, true, L"params"));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
    // A positioned reader on an element of another name refuses.
    attributes->addInt("stale", 1);
    // A null name stands for "attributes", which does not match the file's "params". The count is
    // 0 again, so a refused load also loses what the container held before.
    EXPECT_FALSE(Load(empty, attributes, true, nullptr));
    EXPECT_EQ(attributes->getAttributeCount(), 0u);
    attributes->drop();
}

TEST(XMLAttributes, EveryKindThatReadsBackRoundTrips)
{
    CTestDriver* driver = new CTestDriver;
    driver->grab();
    CTestResolver resolver;
    // Passing false makes the pointer take over the existing reference instead of adding another
    // one.
    boost::intrusive_ptr<video::ITexture> stone(new CTestTexture("stone", 2), false);
    resolver.Paths[2] = "tex/stone.png";
    resolver.ByName["stone"] = stone;

    // The zero in the middle and the bytes above 0x7F would expose a text form that stops at a
    // zero or mixes up signs.
    unsigned char bytes[4] = {0xDE, 0xAD, 0x00, 0x7F};
    const char* const literals[] = {"one", "two", nullptr};
    core::CMatrix4<float> matrix;
    matrix.setTranslation(core::vector3d<float>(1.5f, -2, 3));
    core::triangle3d<float> triangle;
    triangle.pointC = core::vector3d<float>(7, 8, 9);

    // Each entry adds exactly one attribute named "v", which the loop below relies on when it uses
    // index 0. The fractions, such as 0.125, are exact in binary, so their text can be compared
    // without a tolerance. The strings contain markup characters and quotes, which have to be
    // escaped on writing and restored on reading.
    const std::vector<std::pair<const char*, std::function<void(IAttributes*)>>> kinds = {
        {"int", [](IAttributes* a) { a->addInt("v", -42); }},
        {"float", [](IAttributes* a) { a->addFloat("v", 0.125f); }},
        {"narrow string", [](IAttributes* a) { a->addString("v", "a<b & \"c\""); }},
        {"wide string", [](IAttributes* a) { a->addString("v", L"\u20ac'"); }},
        {"bool", [](IAttributes* a) { a->addBool("v", true); }},
        {"enum", [&](IAttributes* a) { a->addEnum("v", "two", literals); }},
        {"color", [](IAttributes* a) { a->addColor("v", video::SColor(1, 2, 3, 4)); }},
        {"colorf", [](IAttributes* a) { a->addColorf("v", video::SColorf(0.25f, 0.5f, 0.75f, 1)); }},
        {"vector3d", [](IAttributes* a) { a->addVector3d("v", core::vector3d<float>(1, 0.5f, -2)); }},
        {"vector4d", [](IAttributes* a) { a->addVector4d("v", core::vector4d<float>(1, 2, 3, 4)); }},
        {"position", [](IAttributes* a) { a->addPosition2d("v", core::position2d<int>(-3, 4)); }},
        {"rect", [](IAttributes* a) { a->addRect("v", core::rect<int>(0, 0, 640, 480)); }},
        {"matrix", [&](IAttributes* a) { a->addMatrix("v", matrix); }},
        {"quaternion", [](IAttributes* a) { a->addQuaternion("v", core::quaternion(0, 0.5f, 0, 0.5f)); }},
        {"box3d",
         [](IAttributes* a)
         {
             a->addBox3d("v", core::aabbox3d<float>(core::vector3d<float>(-1, -2, -3),
                                                    core::vector3d<float>(4, 5, 6)));
         }},
        {"plane",
         [](IAttributes* a) { a->addPlane3d("v", core::plane3d<float>(core::vector3d<float>(0, 0, 1), 5)); }},
        {"triangle", [&](IAttributes* a) { a->addTriangle3d("v", triangle); }},
        {"line2d", [](IAttributes* a) { a->addLine2d("v", core::line2d<float>(1, 2, 3, 4)); }},
        {"line3d", [](IAttributes* a) { a->addLine3d("v", core::line3d<float>(1, 2, 3, 4, 5, 6)); }},
        {"stringwarray",
         [](IAttributes* a)
         {
             core::stringw_vector strings{L"first", L"", L"&third"};
             a->addArray("v", strings);
         }},
        {"binary", [&](IAttributes* a) { a->addBinary("v", bytes, 4); }},
        {"texture", [&](IAttributes* a) { a->addTexture("v", stone); }},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.first);
        CAttributes* original = new CAttributes(driver);
        kind.second(original);
        CAttributes* copy = new CAttributes(driver);
        EXPECT_TRUE(Load(Save(original), copy));
        // Asserted rather than expected, since the checks after it read index 0.
        ASSERT_EQ(copy->getAttributeCount(), 1u);
        EXPECT_STREQ(copy->getAttributeName(0), "v");
        const E_ATTRIBUTE_VALUE_TYPE type = original->getAttributeType(0);
        EXPECT_EQ(copy->getAttributeType(0), type);
        // The string and array forms can be asked of any kind, so one comparison serves the whole
        // table. The array check also covers the empty string in the middle of the string array.
        EXPECT_EQ(copy->getStringW(0), original->getStringW(0));
        EXPECT_TRUE(copy->getArray(0) == original->getArray(0));
        if (type == EAVT_TEXTURE)
        {
            // The loaded attribute must refer to the very same texture object, not just to one
            // with an equal name.
            EXPECT_EQ(copy->getTexture(0), stone);
        }
        original->drop();
        copy->drop();
    }
    // A container that failed to give back its reference to the driver would leave the count above
    // 1.
    EXPECT_EQ(driver->getReferenceCount(), 1);
    driver->drop();
}

TEST(XMLAttributes, KindsWithoutATextReadingAreWrittenButNotReadBack)
{
    int target = 0;
    CAttributes* original = new CAttributes(nullptr);
    original->addVector2d("vector2d", core::vector2d<float>(1, 2));
    original->addVector2di("vector2di", core::vector2d<int>(1, 2));
    original->addVector3di("vector3di", core::vector3d<int>(1, 2, 3));
    original->addVector4di("vector4di", core::vector4d<int>(1, 2, 3, 4));
    original->addLight("light", video::CLight::allocate());
    original->addUserPointer("userPointer", &target);
    original->addInt("kept", 5);
    const std::wstring text = Utf32(Save(original));
    // The bound i + 1 leaves out the last attribute, "kept", which is the one that does read back.
    // The other six must each appear in the text as an element named after their type.
    for (unsigned int i = 0; i + 1 < original->getAttributeCount(); ++i)
        EXPECT_NE(text.find(std::wstring(L"<") + original->getAttributeTypeString(static_cast<int>(i)) +
                            L" name=\""),
                  std::wstring::npos)
            << original->getAttributeName(static_cast<int>(i));

    CAttributes* copy = new CAttributes(nullptr);
    // Load still reports success: elements it cannot turn into a value are passed over, and "kept"
    // after them is read.
    EXPECT_TRUE(Load(Save(original), copy));
    ASSERT_EQ(copy->getAttributeCount(), 1u);
    EXPECT_EQ(copy->getInt("kept"), 5);
    original->drop();
    copy->drop();
}

TEST(XMLAttributes, NestedGroupsAndHighBytesInNames)
{
    CAttributes* original = new CAttributes(nullptr);
    original->push("outer");
    original->push("inner\xe9\xff");
    // The deepest attribute is added first and the root's last, so the order checked in the text
    // comes from the writer and not from the order of insertion.
    original->addInt("deep\x80", 3);
    original->pop();
    original->addInt("o", 2);
    original->pop();
    original->addInt("root", 1);
    const std::wstring text = Utf32(Save(original, false));
    // A group's own attributes come before its sub-groups; names are widened byte by byte, sign-extended.
    EXPECT_LT(text.find(L"\"root\""), text.find(L"\"outer\""));
    EXPECT_LT(text.find(L"\"o\""), text.find(L"inner"));
    // As signed chars, 0xE9 is 233 - 256 = -23 and 0xFF is 255 - 256 = -1.
    EXPECT_NE(text.find(std::wstring(L"inner") + static_cast<wchar_t>(-23) + static_cast<wchar_t>(-1)),
              std::wstring::npos);

    CAttributes* copy = new CAttributes(nullptr);
    EXPECT_TRUE(Load(Save(original), copy));
    EXPECT_STREQ(copy->getGroupName(), "");
    EXPECT_EQ(copy->getInt("root"), 1);
    // The values are reachable only if the wide names in the file were narrowed back to the
    // original bytes, since the same byte strings are used here for the lookup.
    copy->push("outer");
    EXPECT_EQ(copy->getInt("o"), 2);
    copy->push("inner\xe9\xff");
    EXPECT_EQ(copy->getInt("deep\x80"), 3);
    original->drop();
    copy->drop();
}

// Load must return true for each of these documents, even the one cut inside a tag. A missing "v"
// reads as an empty array and a missing "r" as 0, which is why most rows expect 0.
TEST(XMLAttributes, HostileDocuments)
{
    const struct
    {
        const wchar_t* document;
        std::vector<std::wstring> strings;
        int rootInt;
    } cases[] = {
        // A count of 2 with three values reads two strings.
        {L"<attributes><stringwarray name=\"v\" count=\"2\" value0=\"a\" value1=\"b\" value2=\"c\" "
         L"/></attributes>",
         {L"a", L"b"},
         0},
        // Value attributes the count names but the element lacks read as empty strings.
        {L"<attributes><stringwarray name=\"v\" count=\"5\" value0=\"a\" value2=\"c\" /></attributes>",
         {L"a", L"", L"c", L"", L""},
         0},
        {L"<attributes><stringwarray name=\"v\" count=\"-5\" value0=\"a\" /></attributes>", {}, 0},
        {L"<attributes><stringwarray name=\"v\" /></attributes>", {}, 0},
        // A stray group end at the root keeps reading into the root.
        {L"<attributes></group></group><int name=\"r\" value=\"7\" /></attributes>", {}, 7},
        // Cut in the middle: what was read before stays.
        {L"<attributes><int name=\"r\" value=\"9\" /><group name=\"g\"><int name=\"x\" val", {}, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(core::stringw2stringc(c.document).c_str());
        CAttributes* attributes = new CAttributes(nullptr);
        // The leading 0xFEFF becomes the bytes FF FE 00 00, which mark the source as little-endian
        // UTF-32.
        EXPECT_TRUE(Load(Utf32Bytes(std::wstring(L"\xfeff") + c.document), attributes));
        // The cut document opens group "g" without closing it, so the container may still be
        // inside it. Lookups work on the current group, so this goes up to the root, whose name is
        // empty.
        while (std::strlen(attributes->getGroupName()) > 0)
            attributes->pop();
        const core::stringw_vector strings = attributes->getArray("v");
        std::vector<std::wstring> read;
        for (const core::stringw& s : strings)
            read.emplace_back(s.c_str());
        EXPECT_EQ(read, c.strings);
        EXPECT_EQ(attributes->getInt("r"), c.rootInt);
        attributes->drop();
    }

    // A count no real file holds is cut at 65536 strings instead of exhausting memory.
    CAttributes* attributes = new CAttributes(nullptr);
    EXPECT_TRUE(
        Load(Utf32Bytes(L"\xfeff<attributes><stringwarray name=\"v\" count=\"2000000000\" value0=\"a\" "
                        L"/></attributes>"),
             attributes));
    const core::stringw_vector strings = attributes->getArray("v");
    // Asserted because the checks below index the first and the last element. Just one value is in
    // the document, so the last string is empty.
    ASSERT_EQ(strings.size(), 65536u);
    EXPECT_EQ(strings[0], core::stringw(L"a"));
    EXPECT_TRUE(strings[65535].empty());
    attributes->drop();
}
