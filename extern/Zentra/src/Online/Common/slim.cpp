/*
 * Parses a simple form of XML into a tree of nodes and writes such a tree back as text. Files and
 * streams are read whole and passed to loadFromMemory, which screens the first bytes and calls
 * parse. A node owns its children and attributes and deletes them, so pointers handed out by the
 * add and find methods end with their node; the parent pointer is only a link back. Entities are
 * neither decoded on loading nor encoded on writing.
 */
#include "extern/Zentra/src/Online/Common/slim.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace slim
{

XmlNode::XmlNode(NodeType type, XmlNode* parent) : m_type(type), m_parent(parent) {}

XmlNode::~XmlNode()
{
    clearChild();
    clearAttribute();
}

// The returned child belongs to this node. Types other than ELEMENT and COMMENT yield null and add
// nothing.
XmlNode* XmlNode::addChild(const char* name, NodeType type)
{
    if (type != ELEMENT && type != COMMENT)
        return nullptr;
    XmlNode* child = new XmlNode(type, this);
    if (name)
        child->setName(name);
    m_children.push_back(child);
    return child;
}

// Duplicate names are kept; findAttribute then returns the one added first.
XmlAttribute* XmlNode::addAttribute(const char* name, const char* value)
{
    XmlAttribute* attribute = new XmlAttribute();
    if (name)
        attribute->setName(name);
    if (value)
        attribute->setValue(value);
    m_attributes.push_back(attribute);
    return attribute;
}

XmlNode* XmlNode::findChild(const char* name) const
{
    NodeIterator iterator;
    return findFirstChild(name, iterator);
}

// Leaves the iterator on the match, where findNextChild resumes, or at the end when there is none.
// A null name matches nothing. The children must not change between the calls.
XmlNode* XmlNode::findFirstChild(const char* name, NodeIterator& iterator) const
{
    for (iterator = m_children.begin(); iterator != m_children.end(); ++iterator)
    {
        if (name && (*iterator)->getName() == name)
            return *iterator;
    }
    return nullptr;
}

XmlNode* XmlNode::findNextChild(const char* name, NodeIterator& iterator) const
{
    // An iterator at the end must not be advanced, so a finished search stays finished when called
    // again.
    if (iterator == m_children.end())
        return nullptr;
    for (++iterator; iterator != m_children.end(); ++iterator)
    {
        if (name && (*iterator)->getName() == name)
            return *iterator;
    }
    return nullptr;
}

XmlAttribute* XmlNode::findAttribute(const char* name) const
{
    for (XmlAttribute* attribute : m_attributes)
    {
        if (name && attribute->getName() == name)
            return attribute;
    }
    return nullptr;
}

void XmlNode::clearChild()
{
    // Children are detached onto a work list before they are deleted, so each deletion finds its
    // node without children and the depth of the tree never becomes the depth of the call stack.
    std::vector<XmlNode*> pending(m_children.begin(), m_children.end());
    m_children.clear();
    while (!pending.empty())
    {
        XmlNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->m_children.begin(), node->m_children.end());
        node->m_children.clear();
        delete node;
    }
}

void XmlNode::clearAttribute()
{
    for (XmlAttribute* attribute : m_attributes)
        delete attribute;
    m_attributes.clear();
}

XmlDocument::XmlDocument() : XmlNode(DOCUMENT, nullptr) {}

namespace
{

// Position of the first occurrence of `what` in [from, end), or end.
std::size_t findText(const char* buffer, std::size_t from, std::size_t end, const char* what)
{
    std::size_t length = std::strlen(what);
    // Adding to i avoids computing end - length, which would wrap around for a range shorter than
    // the text sought.
    for (std::size_t i = from; i + length <= end; ++i)
    {
        if (std::memcmp(buffer + i, what, length) == 0)
            return i;
    }
    return end;
}

// A missing byte gives end, so callers compare the result with the limit they passed.
std::size_t findByte(const char* buffer, std::size_t from, std::size_t end, char what)
{
    for (std::size_t i = from; i < end; ++i)
    {
        if (buffer[i] == what)
            return i;
    }
    return end;
}

// Reads the name and the attributes of a start-tag label into the element.
void readStartTag(XmlNode* element, const char* label, std::size_t length)
{
    // The label is the text between "<" and ">": for a b="1"/ the name is "a" and the attribute b
    // gets the value 1.
    std::size_t i = 0;
    while (i < length && label[i] != ' ' && label[i] != '/' && label[i] != '>')
        ++i;
    element->setName(std::string(label, i));
    if (i >= length || label[i] != ' ')
        return;
    while (i < length)
    {
        while (i < length && label[i] == ' ')
            ++i;
        if (i >= length)
            break;
        std::size_t nameStart = i;
        while (i < length && label[i] != '=' && label[i] != ' ' && label[i] != '/' && label[i] != '>')
            ++i;
        std::string name(label + nameStart, i - nameStart);
        // The search starts where the name stopped, so the "=" and blanks before the quote are
        // skipped. At a closing "/" the name is empty and no quote follows, which ends the loop.
        std::size_t open = findByte(label, i, length, '"');
        if (open == length)
            break;
        std::size_t close = findByte(label, open + 1, length, '"');
        // An unclosed quote drops this attribute but keeps those already added.
        if (close == length)
            break;
        std::string value(label + open + 1, close - open - 1);
        element->addAttribute(name.c_str(), value.c_str());
        i = close + 1;
    }
}

// Recurses once per tree level, and depth is also the number of leading tabs. An element that has
// children is written without its own value.
void writeNode(const XmlNode* node, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth), '\t');
    if (node->getType() == COMMENT)
    {
        out += "<!--" + node->getName() + "-->\r\n";
        return;
    }
    out += "<" + node->getName();
    for (const XmlAttribute* attribute : node->getAttributes())
        out += " " + attribute->getName() + "=\"" + attribute->getValue() + "\"";
    if (node->getChildren().empty() && node->getValue().empty())
    {
        out += "/>\r\n";
        return;
    }
    out += ">";
    // Line breaks and tabs are added only around children; around a bare value, parse would read
    // them back as part of it.
    if (!node->getChildren().empty())
    {
        out += "\r\n";
        for (const XmlNode* child : node->getChildren())
            writeNode(child, depth + 1, out);
        out.append(static_cast<std::size_t>(depth), '\t');
    }
    else
        out += node->getValue();
    out += "</" + node->getName() + ">\r\n";
}

} // namespace

// The former children go first, so a failed load leaves the document empty or partly filled, not
// with its old content.
bool XmlDocument::loadFromMemory(const char* buffer, std::size_t length)
{
    clearChild();
    if (!buffer || length <= 2)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer);
    // Refuses text that starts with a UTF-16 or UTF-8 byte-order mark; the mark is not skipped,
    // even for UTF-8.
    if ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE) ||
        (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF))
        return false;
    return parse(buffer, length);
}

// Goes from label to label, with current as the innermost open element and depth as the number of
// open ones. For "<a><b>x</b></a>", a and b raise depth to 2, "/b" gives b the value "x", and "/a"
// brings depth back to 0, so the load succeeds. Labels starting with "?" add no node.
bool XmlDocument::parse(const char* buffer, std::size_t length)
{
    std::size_t scan = 0;
    std::size_t previousLabelEnd = 0;
    XmlNode* current = this;
    int depth = 0;
    for (;;)
    {
        std::size_t open = findByte(buffer, scan, length, '<');
        if (open == length)
            break;
        std::size_t labelStart = open + 1;
        std::size_t labelEnd;
        if (length - labelStart > 6 && std::memcmp(buffer + labelStart, "!--", 3) == 0)
        {
            // A comment ends at "-->" and not at the next ">", so tags inside it are not parsed.
            std::size_t close = findText(buffer, labelStart + 3, length, "-->");
            if (close == length)
                break;
            // Keeps the two closing dashes in the label: "<!--ab-->" gives "!--ab--" of length 7,
            // from which 7 - 5 = 2 bytes at offset 3 are stored as "ab".
            labelEnd = close + 2;
            scan = close + 3;
        }
        else
        {
            std::size_t close = findByte(buffer, labelStart, length, '>');
            // Both a label without an end and an empty "<>" stop the scan. Stopping at "<>" keeps
            // labelLength at 1 or more, which the reads of the label's first and last byte below
            // need.
            if (close == length || close == labelStart)
                break;
            labelEnd = close;
            scan = close + 1;
        }
        const char* label = buffer + labelStart;
        std::size_t labelLength = labelEnd - labelStart;
        if (label[0] == '/')
        {
            // At depth 0 current is the document, which has no parent to step up to.
            if (depth == 0)
                return false;
            // Only an element without children takes the text before its closing tag, blanks
            // included. In "<a>x<b/></a>" the value of a stays empty.
            if (current->getType() == ELEMENT && current->getChildren().empty())
                current->setValue(std::string(buffer + previousLabelEnd, open - previousLabelEnd));
            current = current->getParent();
            --depth;
        }
        else if (label[0] == '?')
        {
        }
        else if (label[0] == '!')
        {
            // The length is unsigned, so subtracting 5 from a shorter one would wrap around.
            if (labelLength < 5)
                return false;
            current->addChild(std::string(label + 3, labelLength - 5).c_str(), COMMENT);
        }
        else
        {
            XmlNode* element = current->addChild(nullptr, ELEMENT);
            readStartTag(element, label, labelLength);
            // A self-closing element gets no closing tag, so it must not become current or count
            // in depth.
            if (label[labelLength - 1] != '/')
            {
                // A hostile feed could nest without bound; the limit keeps every later walk of
                // the tree shallow.
                if (depth >= kMaxDepth)
                    return false;
                current = element;
                ++depth;
            }
        }
        // Marks where the text starts that a closing tag, if it comes next, takes as the value.
        previousLabelEnd = scan;
    }
    // Elements left open fail the load, but the nodes read so far stay in the tree.
    return depth == 0;
}

bool XmlDocument::loadFromFile(const char* path)
{
    if (!path)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    return loadFromStream(file);
}

bool XmlDocument::loadFromStream(std::istream& stream)
{
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return loadFromMemory(text.data(), text.size());
}

// The declaration is written afresh, because parse keeps none from the input.
std::string XmlDocument::toString() const
{
    std::string out = "<?xml version=\"1.0\" ?>\n";
    for (const XmlNode* child : m_children)
        writeNode(child, 0, out);
    return out;
}

// An encoding other than ANSI is refused before the file is touched. Opening truncates an existing
// file, so a write that fails later has already lost the old content.
bool XmlDocument::save(const char* path, Encode encode) const
{
    if (encode != ANSI || !path)
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    std::string text = toString();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the check, so that an error in flushing the last buffered bytes is reported
    // too.
    file.close();
    return !file.fail();
}

} // namespace slim
