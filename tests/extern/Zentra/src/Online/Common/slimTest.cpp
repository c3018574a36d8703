/*
 * Checks XML parsing, searching, building and writing, and the reading of RSS records from a
 * parsed tree. Most parse checks load text into a document, turn the resulting tree into one line
 * of text with a recursive dump, and compare that line with the expected one. The writing test
 * goes the other way and then closes the circle: it builds a tree, saves it to a temporary file,
 * loads it again and dumps it. The RSS test hands a parsed node to the record classes, so it
 * depends on the parser keeping values and child order.
 */
#include "extern/Zentra/src/Online/Common/rss.h"
#include "extern/Zentra/src/Online/Common/slim.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// A compact picture of a subtree: element "name='value'[attr=value,...]{children}", comment "!text".
std::string Dump(const slim::XmlNode* node)
{
    std::string out;
    // A comment ends here, so only its name, which holds the comment text, shows up in the
    // picture. An empty comment therefore appears as a bare "!".
    if (node->getType() == slim::COMMENT)
        return "!" + node->getName();
    out = node->getName();
    // Empty parts print nothing, so <a></a> and <a/> give the same picture, "a".
    if (!node->getValue().empty())
        out += "='" + node->getValue() + "'";
    if (!node->getAttributes().empty())
    {
        out += "[";
        bool first = true;
        for (const slim::XmlAttribute* a : node->getAttributes())
        {
            out += (first ? "" : ",") + a->getName() + "=" + a->getValue();
            first = false;
        }
        out += "]";
    }
    if (!node->getChildren().empty())
    {
        out += "{";
        bool first = true;
        for (const slim::XmlNode* child : node->getChildren())
        {
            // One call per tree level, so this is meant for the small trees of these tests. For
            // <a><b>x</b>tail</a> the inner call gives b='x' and the outer one wraps it into
            // a{b='x'}.
            out += (first ? "" : ",") + Dump(child);
            first = false;
        }
        out += "}";
    }
    return out;
}

// Joins the pictures of the top-level nodes with commas. The document node itself is left out, so
// an empty document gives an empty string.
std::string DumpDocument(const slim::XmlDocument& document)
{
    std::string out;
    for (const slim::XmlNode* child : document.getChildren())
        out += (out.empty() ? "" : ",") + Dump(child);
    return out;
}

TEST(SlimXml, ParseCases)
{
    struct Case
    {
        const char* name;
        std::string xml;
        // The result and the tree are separate expectations: a failed load can still leave the
        // nodes read before the error, as <a><b>x</b> without its last end tag leaves a{b='x'}.
        bool result;
        const char* tree;
    } cases[] = {
        {"text", "<a>text</a>", true, "a='text'"},
        {"an element with a child keeps no text", "<a><b>x</b>tail</a>", true, "a{b='x'}"},
        {"raw text with entities", "<a>  &amp; &lt; </a>", true, "a='  &amp; &lt; '"},
        {"empty elements", "<a><br/><hr /></a>", true, "a{br,hr}"},
        {"attributes, declaration and comment",
         "<?xml version=\"1.0\"?><!-- note --><a x=\"1\" y=\"two words\"/>", true,
         "! note ,a[x=1,y=two words]"},
        {"document type stored as a comment", "<!DOCTYPE html><a/>", true, "!CTYPE ht,a"},
        {"single quotes are not values", "<a b='1'>v</a>", true, "a='v'"},
        {"a missing closing quote stops the attributes", "<a b=\"1\" c=\"2>v</a>", true, "a='v'[b=1]"},
        {"only the space ends a name", "<a\tb>x</a\tb>", true, "a\tb='x'"},
        {"end tag names are not compared", "<a>1</b><c>2</c>", true, "a='1',c='2'"},
        {"text outside the elements", "junk<a/>junk", true, "a"},
        {"a comment is a child", "<a><!--c-->t</a>", true, "a{!c}"},
        {"text after a processing instruction", "<a><?pi?>text</a>", true, "a='text'"},
        {"empty comment", "<a><!----></a>", true, "a{!}"},
        {"unclosed element", "<a><b>x</b>", false, "a{b='x'}"},
        {"end tag at the top", "</a><b/>", false, ""},
        {"one end tag too many", "<a></a></a>", false, "a"},
        {"short declaration", "<!x><a/>", false, ""},
        {"no closing bracket", "<a>x<", false, "a"},
        {"unterminated comment", "<a><!-- never ends", false, "a"},
        {"empty label", "<a><>", false, "a"},
        {"two bytes", "<a", false, ""},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<a/>", false, ""},
        {"UTF-16 byte-order mark", "\xFF\xFE<\0a\0/\0>\0", false, ""},
        {"big-endian byte-order mark", "\xFE\xFF\0<\0a", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        slim::XmlDocument document;
        // This leftover child must be gone after every case, including the failing ones that
        // expect an empty tree. A load thus replaces the old content even when it returns false.
        document.addChild("old");
        EXPECT_EQ(c.result, document.loadFromMemory(c.xml.data(), c.xml.size()));
        EXPECT_EQ(c.tree, DumpDocument(document));
    }
}

TEST(SlimXml, NestingIsBounded)
{
    // Tries both sides of the limit: exactly kMaxDepth nested elements must load, and one level
    // more must be refused.
    for (int depth : {slim::XmlDocument::kMaxDepth, slim::XmlDocument::kMaxDepth + 1})
    {
        std::string xml;
        for (int i = 0; i < depth; ++i)
            xml += "<a>";
        for (int i = 0; i < depth; ++i)
            xml += "</a>";
        slim::XmlDocument document;
        // The expected result is computed from the depth, so the test follows the constant if it
        // changes.
        EXPECT_EQ(depth <= slim::XmlDocument::kMaxDepth, document.loadFromMemory(xml.data(), xml.size()))
            << depth;
    }
    // A hostile feed: deep nesting, never closed.
    std::string hostile;
    // The missing end tags would already make the load fail. What the size adds is that 200000
    // open levels must come back as an ordinary false and not exhaust the stack.
    for (int i = 0; i < 200000; ++i)
        hostile += "<i>";
    slim::XmlDocument document;
    EXPECT_FALSE(document.loadFromMemory(hostile.data(), hostile.size()));
}

TEST(SlimXml, DeepTreesAreDestroyedWithoutRecursion)
{
    // Held by pointer so that the destruction happens at a chosen point, the reset below, before
    // the test reports success.
    std::unique_ptr<slim::XmlDocument> document(new slim::XmlDocument());
    slim::XmlNode* node = document.get();
    // addChild returns the new node, which becomes the parent of the next one. The result is a
    // single chain a million levels deep, where a destructor calling itself once per level would
    // be likely to overflow the stack.
    for (int i = 0; i < 1000000; ++i)
        node = node->addChild("n");
    document.reset();
    SUCCEED();
}

TEST(SlimXml, FindAndBuild)
{
    slim::XmlDocument document;
    const std::string xml = "<r><item>1</item><Item>x</Item><other/><item a=\"1\" b=\"2\">2</item></r>";
    ASSERT_TRUE(document.loadFromMemory(xml.data(), xml.size()));
    const slim::XmlNode* root = document.findChild("r");
    ASSERT_NE(nullptr, root);
    // Names are compared with case, so "R" does not find "r". The lookups below also show that
    // item and Item differ and that the prefix "ite" matches nothing.
    EXPECT_EQ(nullptr, document.findChild("R"));
    EXPECT_EQ("1", root->findChild("item")->getValue());
    EXPECT_EQ("x", root->findChild("Item")->getValue());
    EXPECT_EQ(nullptr, root->findChild("ite"));
    std::string values;
    // Carries the position from findFirstChild to each findNextChild, so the same iterator has to
    // be passed to the whole walk.
    slim::NodeIterator it;
    // Passes over Item and other and visits the two item elements in document order, which joins
    // their values to "12".
    for (const slim::XmlNode* n = root->findFirstChild("item", it); n; n = root->findNextChild("item", it))
        values += n->getValue();
    EXPECT_EQ("12", values);
    EXPECT_EQ(nullptr, root->findNextChild("item", it)) << "at the end";
    // Children keep the document order, so the last one is the item that has the attributes a and
    // b.
    const slim::XmlNode* last = root->getChildren().back();
    EXPECT_EQ("2", last->findAttribute("b")->getValue());
    EXPECT_EQ(nullptr, last->findAttribute("c"));
    EXPECT_EQ(root, last->getParent());

    slim::XmlNode node(slim::ELEMENT, nullptr);
    // A document node cannot be a child: the call returns null and adds nothing, which is why the
    // front child below is the one with the null name.
    EXPECT_EQ(nullptr, node.addChild("doc", slim::DOCUMENT));
    // A null name is accepted and stored as an empty string, and a null attribute value is treated
    // the same way further down.
    EXPECT_NE(nullptr, node.addChild(nullptr));
    EXPECT_EQ("", node.getChildren().front()->getName());
    node.addAttribute("k", nullptr);
    EXPECT_EQ("", node.findAttribute("k")->getValue());
    node.clearChild();
    node.clearAttribute();
    EXPECT_TRUE(node.getChildren().empty());
    EXPECT_TRUE(node.getAttributes().empty());
}

TEST(SlimXml, SaveWritesPlainText)
{
    slim::XmlDocument document;
    slim::XmlNode* feed = document.addChild("feed");
    feed->addAttribute("v", "2");
    feed->addChild(" c ", slim::COMMENT);
    slim::XmlNode* title = feed->addChild("title");
    title->setValue("a & b");
    title->addAttribute("lang", "en");
    feed->addChild("empty");
    slim::XmlNode* outer = feed->addChild("outer");
    outer->addChild("inner")->setValue("x");
    // The declaration ends with a bare \n and the other lines with \r\n. Each level adds one tab,
    // an element with only a value stays on one line, and the & in the title is written as it is,
    // without an entity.
    const std::string expected = "<?xml version=\"1.0\" ?>\n"
                                 "<feed v=\"2\">\r\n"
                                 "\t<!-- c -->\r\n"
                                 "\t<title lang=\"en\">a & b</title>\r\n"
                                 "\t<empty/>\r\n"
                                 "\t<outer>\r\n"
                                 "\t\t<inner>x</inner>\r\n"
                                 "\t</outer>\r\n"
                                 "</feed>\r\n";
    EXPECT_EQ(expected, document.toString());

    testsupport::TempPattern pattern{"zentra_slim_"};
    // mkstemp fills in the pattern in place and creates the file, so from here on pattern holds
    // the real path.
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the name is needed, because save and loadFromFile open the file by path themselves.
    close(fd);
    // An encoding value other than the default one is refused here; the call after it uses the
    // default and succeeds.
    EXPECT_FALSE(document.save(pattern, static_cast<slim::Encode>(1)));
    ASSERT_TRUE(document.save(pattern));
    // Binary mode keeps the \r\n pairs unchanged for the byte-by-byte comparison.
    std::ifstream file(pattern, std::ios::binary);
    EXPECT_EQ(expected,
              std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));

    // Read back: the same tree (the values of the elements with children hold the line breaks).
    slim::XmlDocument again;
    ASSERT_TRUE(again.loadFromFile(pattern));
    EXPECT_EQ("feed[v=2]{! c ,title='a & b'[lang=en],empty,outer{inner='x'}}", DumpDocument(again));
    std::remove(pattern);
    // The file has just been removed, so the load has nothing to open and must return false.
    EXPECT_FALSE(again.loadFromFile(pattern));

    std::istringstream stream("skip<a>v</a>");
    // Offset 4 is the "<" right after "skip": the load starts at the stream's current position.
    stream.seekg(4);
    EXPECT_TRUE(again.loadFromStream(stream));
    EXPECT_EQ("a='v'", DumpDocument(again));
}

TEST(RssReader, FeedRecords)
{
    const std::string xml = "<rss version=\"2.0\">"
                            "<channel><title>One</title><link>http://a/?x=1&amp;y=2</link>"
                            "<description><p>markup</p></description>"
                            "<item><title>first</title><title>second</title><fileSize>12</fileSize>"
                            "<button_left>OK</button_left><button_right>No</button_right></item>"
                            "<item><id>2</id><times>3</times><attachment_id>9</attachment_id></item>"
                            "</channel>"
                            "<other/>"
                            "<channel><title>Two</title></channel>"
                            "</rss>";
    slim::XmlDocument document;
    ASSERT_TRUE(document.loadFromMemory(xml.data(), xml.size()));
    rss feed;
    feed.read(document.findChild("rss"));
    // Two channel elements give two records, and the other element between them is passed over.
    ASSERT_EQ(2u, feed.channels.size());
    const channel& one = feed.channels[0];
    EXPECT_EQ("One", one.title);
    // Entities stay undecoded on the way from the parser to the record, so the link still contains
    // &amp;.
    EXPECT_EQ("http://a/?x=1&amp;y=2", one.link);
    EXPECT_EQ("", one.description) << "markup written as elements has no value";
    ASSERT_EQ(2u, one.items.size());
    // The item has two title elements and the first one wins.
    EXPECT_EQ("first", one.items[0].title);
    EXPECT_EQ("12", one.items[0].fileSize);
    EXPECT_EQ("OK", one.items[0].button_left);
    EXPECT_EQ("No", one.items[0].button_right);
    EXPECT_EQ("", one.items[0].id);
    EXPECT_EQ("2", one.items[1].id);
    EXPECT_EQ("3", one.items[1].times);
    EXPECT_EQ("9", one.items[1].attachment_id);
    EXPECT_EQ("Two", feed.channels[1].title);
    EXPECT_TRUE(feed.channels[1].items.empty());

    // A second read appends; an item read again keeps the fields its node lacks.
    feed.read(document.findChild("rss"));
    // Two channels from the first read plus the same two again.
    EXPECT_EQ(4u, feed.channels.size());
    item kept;
    kept.title = "keep";
    // The last child of the first channel is the item with id 2, which has no title. The id is
    // therefore filled in while the title set beforehand survives.
    kept.read(document.findChild("rss")->findChild("channel")->getChildren().back());
    EXPECT_EQ("keep", kept.title);
    EXPECT_EQ("2", kept.id);
    rss copy = feed;
    EXPECT_EQ(feed.channels[0].items[0].title, copy.channels[0].items[0].title);
}

} // namespace
