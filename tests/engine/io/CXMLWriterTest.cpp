/*
 * Runs the XML writer over a memory file and compares everything it wrote with exact expected
 * text. A test makes its writer calls first and decodes the file once at the end, so a stray tab
 * or line break anywhere shows up. The last test has no file and passes if the calls simply
 * return.
 */
#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CXMLWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vitrel;
using namespace vitrel::io;

namespace
{

/// A writer over a memory file; `Text` decodes what was written as UTF-32 little-endian.
class XMLWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_file = new CMemoryWriteFile();
        m_writer = new CXMLWriter(m_file);
    }
    void TearDown() override
    {
        m_writer->drop();
        m_file->drop();
    }

    std::wstring Text() const
    {
        const unsigned char* bytes = m_file->getBuffer();
        const unsigned int size = m_file->getBufferSize();
        EXPECT_EQ(size % 4, 0u);
        std::wstring text;
        // Each character takes four bytes, low byte first, so 3C 00 00 00 becomes '<'. The bound
        // leaves out an incomplete tail, which the size check has already reported.
        for (unsigned int i = 0; i + 3 < size; i += 4)
            text +=
                static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24);
        return text;
    }

    CMemoryWriteFile* m_file = nullptr;
    CXMLWriter* m_writer = nullptr;
};

} // namespace

TEST_F(XMLWriterTest, HeaderElementsAndIndentation)
{
    m_writer->writeXMLHeader();
    m_writer->writeElement(L"a", false, L"x", L"1");
    m_writer->writeLineBreak();
    m_writer->writeElement(L"b", true);
    m_writer->writeLineBreak();
    m_writer->writeClosingTag(L"a");

    const unsigned char* bytes = m_file->getBuffer();
    ASSERT_GE(m_file->getBufferSize(), 4u);
    // The byte order mark for this encoding; decoded, it is the U+FEFF that starts the text below.
    EXPECT_EQ(std::memcmp(bytes, "\xff\xfe\x00\x00", 4), 0);
    EXPECT_EQ(Text(), std::wstring(L"\xfeff<?xml version=\"1.0\"?>\n<a x=\"1\">\n\t<b />\n</a>"));
}

TEST_F(XMLWriterTest, TextWrittenLastSuppressesTheClosingIndent)
{
    m_writer->writeElement(L"a");
    m_writer->writeElement(L"b");
    m_writer->writeText(L"t");
    m_writer->writeClosingTag(L"b");
    m_writer->writeElement(L"c");
    m_writer->writeClosingTag(L"c");
    // No line break was written, yet tabs still appear at depth 1. The closing b has none because
    // text came just before it, while the empty c gets one before its closing tag.
    EXPECT_EQ(Text(), L"<a>\t<b>t</b>\t<c>\t</c>");
}

TEST_F(XMLWriterTest, EscapingOfTextAndAttributeValuesOnly)
{
    m_writer->writeText(L"&<>\"'");
    m_writer->writeElement(L"e&", true, L"n<", L"v&\"'");
    m_writer->writeComment(L"a<b");
    // The single quote stays as it is, and so do the element and attribute names; comment text is
    // escaped like other text.
    EXPECT_EQ(Text(), L"&amp;&lt;&gt;&quot;'<e& n<=\"v&amp;&quot;'\" /><!--a&lt;b-->");
}

TEST_F(XMLWriterTest, NullHalvesAndListFormsDropPairs)
{
    // A pair missing either half is dropped without ending the list, so r and s are still written
    // after the two broken pairs.
    m_writer->writeElement(L"a", true, L"p", L"1", L"q", nullptr, nullptr, L"3", L"r", L"4", L"s", L"5");
    core::stringw_vector names{L"x", L"y", L"z"};
    core::stringw_vector values{L"1", L"2"};
    // The third name has no value to go with it and is left out.
    m_writer->writeElement(L"b", true, names, values);
    m_writer->writeElement(nullptr, true);
    m_writer->writeText(nullptr);
    m_writer->writeClosingTag(nullptr);
    EXPECT_EQ(Text(), L"<a p=\"1\" r=\"4\" s=\"5\" /><b x=\"1\" y=\"2\" />");
}

TEST_F(XMLWriterTest, DepthBelowZeroWritesNoTabs)
{
    // The depth goes to -2 and is not clamped: a opens at -2, b at -1 and c at 0. With a clamp at
    // zero, b would get a tab.
    m_writer->writeClosingTag(L"x");
    m_writer->writeClosingTag(L"y");
    m_writer->writeElement(L"a");
    m_writer->writeElement(L"b");
    m_writer->writeElement(L"c", true);
    EXPECT_EQ(Text(), L"</x></y><a><b><c />");
}

TEST(XMLWriterNoFile, EveryOperationIsANoOp)
{
    CXMLWriter* writer = new CXMLWriter(nullptr);
    writer->writeXMLHeader();
    writer->writeElement(L"a");
    writer->writeText(L"t");
    writer->writeComment(L"c");
    writer->writeClosingTag(L"a");
    writer->writeLineBreak();
    writer->drop();
}
