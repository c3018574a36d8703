/*
 * Parses small documents with the wide and the narrow XML reader and compares the resulting lists
 * of nodes. ReadBytes puts the bytes in a memory file, creates the reader through a function
 * pointer and drains it with ReadAll; both readers yield the same Node type, so one expected list
 * can serve both. The tests go from well-formed input in several encodings, through attribute
 * lookups and conversions, to documents that are cut short, files that misreport their size, and
 * random markup. Readers and files are reference counted and dropped by whoever created them.
 */
#include "XmlTestUtil.h"

#include "engine/io/IReadFile.h"
#include "engine/io/IXMLReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace vitrel;
using namespace vitrel::io;
using namespace xmltest;

namespace
{

// Covers a declaration, both quote styles, a self-closed element, entities in a value and in text,
// a comment and a CDATA section. The line breaks matter: a single newline between tags gives no
// node, while a newline with two blanks does.
const char* const kDocument = "<?xml version=\"1.0\"?>\n"
                              "<root a=\"1\" b='x &amp; y'>\n"
                              "  <child/>\n"
                              "  text &lt;here&gt;\n"
                              "  <!-- note -->\n"
                              "  <![CDATA[raw <data>]]>\n"
                              "</root>\n";

// The list for kDocument, to be kept in step with it. The newline after the declaration and the
// one before the closing root tag are missing here because white space of fewer than three
// characters is dropped.
std::vector<Node> ExpectedDocumentNodes()
{
    std::vector<Node> n(10);
    n[0].type = EXN_UNKNOWN;
    n[1] = {EXN_ELEMENT, "root", {{"a", "1"}, {"b", "x & y"}}, false};
    // The attributes of the last element stay readable while text follows it.
    n[2] = {EXN_TEXT, "\n  ", {{"a", "1"}, {"b", "x & y"}}, false};
    // A self-closed element is reported twice: first as an element with the flag set, then as an
    // element end of the same name.
    n[3] = {EXN_ELEMENT, "child", {}, true};
    n[4] = {EXN_ELEMENT_END, "child", {}, false};
    n[5] = {EXN_TEXT, "\n  text <here>\n  ", {}, false};
    n[6] = {EXN_COMMENT, " note ", {}, false};
    n[7] = {EXN_TEXT, "\n  ", {}, false};
    n[8] = {EXN_CDATA, "raw <data>", {}, false};
    n[9] = {EXN_ELEMENT_END, "root", {}, false};
    return n;
}

// Works for both reader types, as the create function fixes which one is made. The bytes are this
// function's own copy and outlive the reader. The source format, when asked for, has to be fetched
// before the reader is dropped.
template <class Reader>
std::vector<Node> ReadBytes(std::vector<unsigned char> bytes, Reader* (*create)(IReadFile*),
                            E_XML_TEXT_FORMAT* source = nullptr)
{
    IReadFile* file = MemoryFile(bytes);
    Reader* reader = create(file);
    file->drop();
    std::vector<Node> nodes = ReadAll(reader);
    if (source)
        *source = reader->getSourceFormat();
    // Once read has said no further node, it keeps saying so.
    EXPECT_FALSE(reader->read());
    reader->drop();
    return nodes;
}

std::vector<Node> ReadWide(const std::vector<unsigned char>& bytes, E_XML_TEXT_FORMAT* source = nullptr)
{
    return ReadBytes<IXMLReader>(bytes, &createIXMLReader, source);
}

std::vector<Node> ReadNarrow(const std::vector<unsigned char>& bytes, E_XML_TEXT_FORMAT* source = nullptr)
{
    return ReadBytes<IXMLReaderUTF8>(bytes, &createIXMLReaderUTF8, source);
}

// Stops at the first zero byte and adds no encoding mark, so the reader sees the characters of the
// literal exactly as 8-bit text.
std::vector<unsigned char> Bytes(const char* text)
{
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

} // namespace

TEST(XMLReaderEncodings, EveryEncodingGivesTheSameNodesInBothReaders)
{
    const E_XML_TEXT_FORMAT formats[] = {ETF_ASCII, ETF_UTF16_LE, ETF_UTF16_BE, ETF_UTF32_LE, ETF_UTF32_BE};
    for (E_XML_TEXT_FORMAT format : formats)
    {
        // With five formats and two readers, ten parses must all match the one list.
        SCOPED_TRACE(format);
        const std::vector<unsigned char> bytes = Encode(U32(kDocument), format);
        // Starts at a format that is not in the list, so the first comparison cannot pass by
        // leftover value.
        E_XML_TEXT_FORMAT source = ETF_UTF8;
        EXPECT_EQ(ReadWide(bytes, &source), ExpectedDocumentNodes());
        EXPECT_EQ(source, format);
        EXPECT_EQ(ReadNarrow(bytes, &source), ExpectedDocumentNodes());
        EXPECT_EQ(source, format);
    }
}

TEST(XMLReaderEncodings, ParserFormatsAndCharacterWidening)
{
    // U+00E9 and U+20AC: wide sources keep the code unit, 8-bit bytes widen sign-extended, the narrow
    // reader keeps the low 8 bits.
    const std::u32string text = U"<a v='\u00e9\u20ac'/>";
    std::vector<unsigned char> utf16 = Encode(text, ETF_UTF16_LE);
    IReadFile* file = MemoryFile(utf16);
    IXMLReader* wide = createIXMLReader(file);
    file->drop();
    // Each reader gets a file of its own, since reading moves a file's position.
    file = MemoryFile(utf16);
    IXMLReaderUTF8* narrow = createIXMLReaderUTF8(file);
    file->drop();
    // The parser format describes the strings a reader hands out, not the source, which is UTF-16
    // here.
    EXPECT_EQ(wide->getParserFormat(), ETF_UTF32_LE);
    EXPECT_EQ(narrow->getParserFormat(), ETF_UTF8);
    ASSERT_TRUE(wide->read());
    ASSERT_TRUE(narrow->read());
    EXPECT_EQ(std::wstring(wide->getAttributeValue(0)), std::wstring(L"\u00e9\u20ac"));
    // 0x20AC keeps only its low byte, 0xAC, and 0xE9 fits as it is. Each source unit becomes one
    // char, so the result is not UTF-8 even though the parser format says so.
    EXPECT_EQ(std::string(narrow->getAttributeValue(0)), std::string("\xe9\xac"));
    wide->drop();
    narrow->drop();

    std::vector<unsigned char> latin = Bytes("<a v='\xe9'/>");
    file = MemoryFile(latin);
    wide = createIXMLReader(file);
    file->drop();
    ASSERT_TRUE(wide->read());
    // As a signed char the byte 0xE9 is -23, so the wide value is 0xFFFFFFE9 and not 0xE9. The
    // same letter therefore compares unequal between an 8-bit and a UTF-16 source.
    EXPECT_EQ(wide->getAttributeValue(0)[0], static_cast<wchar_t>(-23));
    wide->drop();
}

TEST(XMLReaderEncodings, Utf8MarkStaysAsAThreeCharacterTextNode)
{
    std::vector<unsigned char> bytes = Bytes("\xef\xbb\xbf<a/>");
    const std::vector<Node> nodes = ReadNarrow(bytes);
    // Text, element and element end. The three bytes are ordinary characters standing before the
    // first tag, so they are reported like any other text there.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].type, EXN_TEXT);
    EXPECT_EQ(nodes[0].name, "\xef\xbb\xbf");
    EXPECT_EQ(nodes[1].name, "a");
    EXPECT_EQ(ReadWide(bytes).size(), 3u);
}

// Shows the parser's looser habits as well as plain XML. White space alone between tags is dropped
// at one or two characters and kept at three. A repeated attribute is kept twice, in order. The
// name of a closing tag runs up to the '>', so "</a >" gives "a " with its blank.
TEST(XMLReaderNodes, SmallDocumentsGiveTheExpectedNodes)
{
    struct Case
    {
        const char* document;
        std::vector<Node> nodes;
    };
    // The DOCTYPE row follows from treating it as a comment: two characters are skipped after "<!"
    // and two are dropped before the closing '>', as if they were dashes. "DO" goes at the front
    // and ">]" at the back, and the inner '<' and '>' are paired so that the declaration ends at
    // the outer one.
    const Case cases[] = {
        {"<a/>", {{EXN_ELEMENT, "a", {}, true}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<a />", {{EXN_ELEMENT, "a", {}, true}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<br/>", {{EXN_ELEMENT, "br", {}, true}, {EXN_ELEMENT_END, "br", {}, false}}},
        {"<a x = 'v' x=\"w\"></a >",
         {{EXN_ELEMENT, "a", {{"x", "v"}, {"x", "w"}}, false}, {EXN_ELEMENT_END, "a ", {}, false}}},
        {"<a> </a>", {{EXN_ELEMENT, "a", {}, false}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<a>\n\t</a>", {{EXN_ELEMENT, "a", {}, false}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<a>   </a>",
         {{EXN_ELEMENT, "a", {}, false}, {EXN_TEXT, "   ", {}, false}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<a>x</a>",
         {{EXN_ELEMENT, "a", {}, false}, {EXN_TEXT, "x", {}, false}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<!--abc--><b/>",
         {{EXN_COMMENT, "abc", {}, false}, {EXN_ELEMENT, "b", {}, true}, {EXN_ELEMENT_END, "b", {}, false}}},
        {"<![CDATA[x<y]]>", {{EXN_CDATA, "x<y", {}, false}}},
        {"<!DOCTYPE d [<!ENTITY e 'v'>]><r/>",
         {{EXN_COMMENT, "CTYPE d [<!ENTITY e 'v'", {}, false},
          {EXN_ELEMENT, "r", {}, true},
          {EXN_ELEMENT_END, "r", {}, false}}},
        // Text after the last tag is not reported.
        {"<a/>tail text", {{EXN_ELEMENT, "a", {}, true}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"no tags at all", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(ReadWide(Bytes(c.document)), c.nodes);
        EXPECT_EQ(ReadNarrow(Bytes(c.document)), c.nodes);
    }
}

// Five entity names are known, in lower case and with their semicolon; anything else stays as
// written. Replacement is a single pass, so "&amp;lt;" becomes "&lt;" and is not turned into '<'.
TEST(XMLReaderNodes, EntityReferencesInAttributeValues)
{
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&amp;lt;", "&lt;"},
        {"x&lt;", "x<"},
        {"&", "&"},
        {"a&b", "a&b"},
        {"&nbsp;", "&nbsp;"},
        {"&quot;&apos;&gt;", "\"'>"},
        {"&AMP;", "&AMP;"},
        {"&am", "&am"},
        {"q&lt", "q&lt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The value is put between double quotes, so a row must write a double quote as &quot; or
        // it would end the value early.
        const std::string document = std::string("<a v=\"") + c.value + "\"/>";
        const std::vector<Node> nodes = ReadNarrow(Bytes(document.c_str()));
        // Both assertions guard the indexing in the line that follows.
        ASSERT_FALSE(nodes.empty());
        ASSERT_EQ(nodes[0].attributes.size(), 1u);
        EXPECT_EQ(nodes[0].attributes[0].second, c.expected);
    }
}

TEST(XMLReaderAttributes, LookupsAndConversions)
{
    std::vector<unsigned char> bytes =
        Bytes("<a n='1' f='1.5e2' g='-0.25' h='1e2' s=' 2' t='2.9' u='-2.9' n='dup' "
              "long='0.12345678901234567890123'>hello</a>");
    IReadFile* file = MemoryFile(bytes);
    IXMLReader* reader = createIXMLReader(file);
    file->drop();
    ASSERT_TRUE(reader->read());
    // The second read moves on to the text "hello". All lookups below run on that text node,
    // against the attributes kept from the element before it.
    ASSERT_TRUE(reader->read());
    ASSERT_EQ(reader->getNodeType(), EXN_TEXT);
    EXPECT_EQ(reader->getAttributeCount(), 9);

    // There are two attributes named n; a lookup by name finds the first one, "1", and not "dup".
    EXPECT_EQ(std::wstring(reader->getAttributeValue(L"n")), L"1");
    EXPECT_EQ(reader->getAttributeValue(L"missing"), nullptr);
    EXPECT_EQ(reader->getAttributeValue(static_cast<const wchar_t*>(nullptr)), nullptr);
    // The safe variant gives an empty string where the plain one gives null, so its result can be
    // read without a check.
    ASSERT_NE(reader->getAttributeValueSafe(L"missing"), nullptr);
    EXPECT_EQ(reader->getAttributeValueSafe(L"missing")[0], L'\0');
    // Valid indices run from 0 to 8; one step outside on either side gives null.
    EXPECT_EQ(reader->getAttributeName(-1), nullptr);
    EXPECT_EQ(reader->getAttributeName(9), nullptr);
    EXPECT_EQ(reader->getAttributeValue(9), nullptr);

    // By index the engine's parser: exponents only after a fraction, no blanks.
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(1), 150.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(2), -0.25f);
    // "1e2" has no fraction before the e, so parsing stops after the 1. In the next check " 2"
    // stops at once on its blank and gives 0. Looked up by name, the same two attributes give 100
    // and 2, so the overloads are not interchangeable.
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(3), 1.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(4), 0.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(99), 0.0f);
    // A fraction longer than the scale table still gives its value.
    EXPECT_NEAR(reader->getAttributeValueAsFloat(8), 0.123456789f, 1e-6f);
    // By name the C library's parser.
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"h"), 100.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"s"), 2.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"missing"), 0.0f);
    // Conversion to int cuts toward zero: 2.9 becomes 2, and -2.9 becomes -2 where rounding down
    // would give -3. Name and index agree here.
    EXPECT_EQ(reader->getAttributeValueAsInt(L"t"), 2);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"u"), -2);
    EXPECT_EQ(reader->getAttributeValueAsInt(5), 2);
    EXPECT_EQ(reader->getAttributeValueAsInt(6), -2);

    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), EXN_ELEMENT_END);
    // The closing tag discards the attributes that were still readable on the text node.
    EXPECT_EQ(reader->getAttributeCount(), 0);
    reader->drop();
}

TEST(XMLReaderAttributes, ReadToNextElementSkipsOtherNodes)
{
    std::vector<unsigned char> bytes = Bytes("<?xml?><!-- c --><a>   <b/></a>");
    IReadFile* file = MemoryFile(bytes);
    IXMLReaderUTF8* reader = createIXMLReaderUTF8(file);
    file->drop();
    ASSERT_TRUE(reader->readToNextElement());
    EXPECT_STREQ(reader->getNodeName(), "a");
    ASSERT_TRUE(reader->readToNextElement());
    EXPECT_STREQ(reader->getNodeName(), "b");
    // After b just two element ends are left, which are skipped until the input runs out.
    EXPECT_FALSE(reader->readToNextElement());
    reader->drop();
}

TEST(XMLReaderHostile, CutConstructsEndCleanly)
{
    struct Case
    {
        const char* document;
        std::vector<Node> nodes;
    };
    // A tag that is cut before it can be completed leaves the name from the previous node, hence
    // "p" for the second element; with nothing before it the name is empty. CDATA follows the same
    // pattern: cut inside its opening marker it keeps "a", while cut after the marker it has an
    // empty name and its partial content is lost. A cut comment, in contrast, keeps the content
    // that was there.
    const Case cases[] = {
        // An unterminated value: the element keeps the attributes before it and the previous name.
        {"<p/><a x='1' y='2",
         {{EXN_ELEMENT, "p", {}, true},
          {EXN_ELEMENT_END, "p", {}, false},
          {EXN_ELEMENT, "p", {{"x", "1"}}, false}}},
        {"<p/><a x=",
         {{EXN_ELEMENT, "p", {}, true}, {EXN_ELEMENT_END, "p", {}, false}, {EXN_ELEMENT, "p", {}, false}}},
        {"<a", {{EXN_ELEMENT, "", {}, false}}},
        {"<", {{EXN_ELEMENT, "", {}, false}}},
        {"<a></a", {{EXN_ELEMENT, "a", {}, false}, {EXN_ELEMENT_END, "a", {}, false}}},
        {"<?xml version", {{EXN_UNKNOWN, "", {}, false}}},
        // Comments too short for their markers, and cut comments.
        {"<!-->", {{EXN_COMMENT, "", {}, false}}},
        {"<!---->", {{EXN_COMMENT, "", {}, false}}},
        {"<!-->x", {{EXN_COMMENT, "", {}, false}}},
        {"<!", {{EXN_COMMENT, "", {}, false}}},
        {"<!-- abc", {{EXN_COMMENT, " abc", {}, false}}},
        // Cut CDATA sections.
        {"<a><![CDATA[abc", {{EXN_ELEMENT, "a", {}, false}, {EXN_CDATA, "", {}, false}}},
        {"<a><![CDA", {{EXN_ELEMENT, "a", {}, false}, {EXN_CDATA, "a", {}, false}}},
        {"<a><![CDATA[ab]]", {{EXN_ELEMENT, "a", {}, false}, {EXN_CDATA, "", {}, false}}},
        // A cut entity inside text after the last tag is not reported.
        {"<a>x &am", {{EXN_ELEMENT, "a", {}, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(ReadWide(Bytes(c.document)), c.nodes);
        EXPECT_EQ(ReadNarrow(Bytes(c.document)), c.nodes);
    }
}

// Cuts the document at each possible length, from zero bytes to all of them, so that the end of
// the input falls inside every construct once. The point is that both readers come to an end; 100
// is just a generous ceiling, as kDocument by itself gives 10 nodes.
TEST(XMLReaderHostile, EveryPrefixOfADocumentEndsInEveryEncoding)
{
    const std::string document = std::string(kDocument) + "<x a='&amp;' b=\"&lt;\"/><!DOCTYPE [<x>]>";
    const E_XML_TEXT_FORMAT formats[] = {ETF_ASCII, ETF_UTF16_LE, ETF_UTF16_BE, ETF_UTF32_LE, ETF_UTF32_BE};
    for (E_XML_TEXT_FORMAT format : formats)
    {
        const std::vector<unsigned char> whole = Encode(U32(document.c_str()), format);
        // Every byte length, so multi-byte units are cut in the middle too.
        for (std::size_t length = 0; length <= whole.size(); ++length)
        {
            const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
            EXPECT_LT(ReadWide(cut).size(), 100u) << format << " " << length;
            EXPECT_LT(ReadNarrow(cut).size(), 100u) << format << " " << length;
        }
    }
}

namespace
{

/// A file that reports a size of its choosing and hands out fewer bytes than that.
class CShortFile : public IReadFile
{
public:
    CShortFile(long size, std::string data) : m_size(size), m_data(std::move(data)) {}
    // Hands out bytes from the start of the data on each call, as no position is kept, and returns
    // how many were copied. The smaller of the two lengths is used, so the copy stays inside both
    // the buffer and the data.
    int read(void* buffer, unsigned int sizeToRead) override
    {
        const std::size_t count = std::min<std::size_t>(sizeToRead, m_data.size());
        std::memcpy(buffer, m_data.data(), count);
        return static_cast<int>(count);
    }
    bool readAsync(void*, unsigned int, ReadFileCallback, void*) override { return false; }
    bool readAsync(void*, unsigned int, long, ReadFileCallback, void*) override { return false; }
    bool seek(long, bool) override { return false; }
    IReadFile* clone(bool) const override { return nullptr; }
    long getSize() const override { return m_size; }
    long getPos() const override { return 0; }
    const char* getFileName() const override { return "short"; }
    const char* getFullPath() const override { return "short"; }

private:
    // Only reported through getSize; it does not limit what read hands out.
    long m_size;
    std::string m_data;
};

} // namespace

TEST(XMLReaderHostile, SizesAndShortReads)
{
    // Without a file there is no reader at all, whereas a file of unusable size, in the table
    // below, still gives a reader that has no nodes.
    EXPECT_EQ(createIXMLReader(nullptr), nullptr);
    EXPECT_EQ(createIXMLReaderUTF8(nullptr), nullptr);

    const struct
    {
        long size;
        const char* data;
        std::size_t nodes;
    } cases[] = {
        {-1, "<a/>", 0},       // unknown size: no text
        {LONG_MAX, "<a/>", 0}, // a size whose buffer cannot be sized: no text
        {0, "<a/>", 0},        // nothing to read
        {100, "<a/>", 2},      // the text holds only the bytes that were read
        {4, "", 0},            // a read that returns nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        CShortFile* file = new CShortFile(c.size, c.data);
        IXMLReader* reader = createIXMLReader(file);
        file->drop();
        ASSERT_NE(reader, nullptr);
        // The two nodes in the row of size 100 are the element and its end, parsed from the four
        // bytes that read returned.
        EXPECT_EQ(ReadAll(reader).size(), c.nodes);
        reader->drop();
    }
}

TEST(XMLReaderHostile, RandomMarkupEndsWithoutStrayReads)
{
    // Documents drawn from the characters that steer the parser, so every branch meets odd neighbours.
    const char alphabet[] = "<<>>/!?[]-='\"&;a CDAT\n";
    // A fixed seed makes the 3000 documents the same on each run, so a failure can be repeated.
    unsigned int state = 12345;
    auto next = [&state]()
    {
        // Unsigned arithmetic wraps around, as the generator needs. The result uses the upper
        // bits, which vary better than the low ones, and lies between 0 and 32767. The first call
        // gives 21468, so the first document has 21468 % 48 = 12 characters.
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFFu;
    };
    for (int round = 0; round < 3000; ++round)
    {
        std::string document;
        const unsigned int length = next() % 48;
        // The terminating zero of the alphabet is left out of the draw, since it would cut the
        // document short where it is passed on as a C string. '<' and '>' are listed twice and so
        // come up twice as often.
        for (unsigned int i = 0; i < length; ++i)
            document += alphabet[next() % (sizeof(alphabet) - 1)];
        const std::vector<unsigned char> bytes(document.begin(), document.end());
        // A node needs at least one character, so a document has fewer nodes than characters plus one.
        EXPECT_LE(ReadWide(bytes).size(), document.size() + 1) << document;
        // The narrow reader gets the same document as UTF-16, so the two calls differ both in
        // reader and in source encoding.
        EXPECT_LE(ReadNarrow(Encode(U32(document.c_str()), ETF_UTF16_BE)).size(), document.size() + 1)
            << document;
    }
}
