/*
 * Parses the same documents with TinyXML and with the two pull readers, and requires the same
 * result from all three. Each parser's output is flattened into a list of strings: an opening line
 * with attributes, a closing line, and a "T " line for text. Walk builds the list from the TinyXML
 * tree, and PullReaderView builds it from the reader's flat node sequence. Both use ElementLine
 * and Normalise, so a difference in the lists comes from the parsing and not from the formatting.
 */
#include "XmlTestUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vitrel::io;
using namespace xmltest;

namespace
{

// Whitespace runs become one space and the ends are trimmed, so both parsers' text policies compare.
std::string Normalise(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            // Whitespace is only remembered here and written before the next other character, so a
            // trailing run is never written. Nothing is remembered while the output is empty,
            // which drops a leading run.
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Attributes keep the order in which they are passed. The brackets make empty values and inner
// spaces visible, as in k=[].
std::string ElementLine(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string line = "<" + name;
    for (const auto& attribute : attributes)
        line += " " + attribute.first + "=[" + attribute.second + "]";
    return line;
}

// Goes depth first, writing the closing line after the children, which gives the order in which a
// pull reader meets the tags. Comments and declarations match neither branch and leave no line.
void Walk(const TiXmlNode* node, std::vector<std::string>& out)
{
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
    {
        if (const TiXmlElement* element = child->ToElement())
        {
            std::vector<std::pair<std::string, std::string>> attributes;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                attributes.emplace_back(a->Name(), a->Value());
            out.push_back(ElementLine(element->Value(), attributes));
            Walk(element, out);
            out.push_back("</" + std::string(element->Value()));
        }
        else if (const TiXmlText* text = child->ToText())
        {
            const std::string normal = Normalise(text->Value());
            if (!normal.empty())
                out.push_back("T " + normal);
        }
    }
}

std::vector<std::string> TinyXmlView(const std::string& document)
{
    TiXmlDocument parsed;
    parsed.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(parsed.Error()) << parsed.ErrorDesc();
    std::vector<std::string> out;
    Walk(&parsed, out);
    return out;
}

template <class Reader>
std::vector<std::string> PullReaderView(const std::vector<Node>& nodes)
{
    std::vector<std::string> out;
    for (const Node& node : nodes)
    {
        // Text and CDATA share a case because the tree side treats both as text nodes. An element
        // without content gets a closing line from Walk too, so the node list must contain an end
        // node for it to match.
        switch (node.type)
        {
        case EXN_ELEMENT:
            out.push_back(ElementLine(node.name, node.attributes));
            break;
        case EXN_ELEMENT_END:
            out.push_back("</" + node.name);
            break;
        case EXN_TEXT:
        case EXN_CDATA:
        {
            const std::string normal = Normalise(node.name);
            if (!normal.empty())
                out.push_back("T " + normal);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

template <class Reader>
std::vector<std::string> Read(const std::string& document, Reader* (*create)(IReadFile*))
{
    std::vector<unsigned char> bytes(document.begin(), document.end());
    IReadFile* file = MemoryFile(bytes);
    Reader* reader = create(file);
    // The reader is used after this drop, so it must not depend on the caller's reference to the
    // file.
    file->drop();
    const std::vector<Node> nodes = ReadAll(reader);
    reader->drop();
    return PullReaderView<Reader>(nodes);
}

// Between them the documents cover declarations, comments, both quote styles, entities in text and
// attributes, markup characters inside CDATA, empty attribute values, and text mixed with child
// elements. Attribute values are compared without Normalise, so the double space in one of them
// must survive.
const char* const kDocuments[] = {
    "<?xml version=\"1.0\"?>\n<root/>",
    "<scene>\n\t<node type=\"mesh\" id='7'>\n\t\t<attributes>\n\t\t\t<string name=\"Name\" value=\"crate\" "
    "/>\n"
    "\t\t\t<vector3d name=\"Position\" value=\"1, 2.5, -3\" />\n\t\t</attributes>\n\t</node>\n</scene>\n",
    "<shader name=\"lit &amp; fogged\">\n  <!-- vertex stage -->\n  <source><![CDATA[if (a < b && c > d) x = "
    "1;]]></source>\n"
    "  <define key=\"A\" value='&quot;quoted&quot; &apos;single&apos;'/>\n</shader>",
    "<menu><item label=\"Start\">Press &lt;start&gt; to play</item><item label='Quit'>Bye</item></menu>",
    "<a><b><c><d x=\"1\" y=\"2\" z=\"3\"/></c></b><e>mixed <f>inline</f> text</e></a>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- header comment -->\n<list>\n  <entry k=\"\" v=\"empty "
    "key\"/>\n"
    "  <entry k=\"tab\" v=\"a  b\"/>\n</list>",
    "<root>\n   <pad>   spaced    out   text   </pad>\n</root>",
};

} // namespace

TEST(XMLDifferential, ElementsAttributesAndTextAgreeWithTinyXml)
{
    for (const char* document : kDocuments)
    {
        SCOPED_TRACE(document);
        const std::vector<std::string> expected = TinyXmlView(document);
        // Without this check, a document from which no parser got anything would pass, as two
        // empty lists are equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Read<IXMLReader>(document, &createIXMLReader), expected);
        EXPECT_EQ(Read<IXMLReaderUTF8>(document, &createIXMLReaderUTF8), expected);
    }
}
