#pragma once

#include <cstddef>
#include <iosfwd>
#include <list>
#include <string>

/// A small XML document model with a lenient reader and a plain writer, for the feeds of the online
/// services. Text is kept as it stands: no character references or entities are decoded, nothing
/// is escaped on writing.
namespace slim
{

enum NodeType
{
    DOCUMENT = 0,
    ELEMENT = 1,
    COMMENT = 2
};

/// Only plain 8-bit text is written.
enum Encode
{
    ANSI = 0
};

/// A name and a value: for an element its tag and text, for a comment its text as the name.
class XmlBase
{
public:
    const std::string& getName() const { return m_name; }
    const std::string& getValue() const { return m_value; }
    void setName(const char* name) { m_name = name ? name : ""; }
    void setValue(const char* value) { m_value = value ? value : ""; }
    void setName(const std::string& name) { m_name = name; }
    void setValue(const std::string& value) { m_value = value; }

protected:
    std::string m_name;
    std::string m_value;
};

class XmlAttribute : public XmlBase
{
};

class XmlNode;
typedef std::list<XmlAttribute*> AttributeList;
typedef std::list<XmlNode*> NodeList;
typedef NodeList::const_iterator NodeIterator;

/// A node owns its attributes and children; deleting a node deletes its subtree (without recursion,
/// so a deep tree cannot exhaust the stack).
class XmlNode : public XmlBase
{
public:
    XmlNode(NodeType type, XmlNode* parent);
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    NodeType getType() const { return m_type; }
    XmlNode* getParent() const { return m_parent; }
    const NodeList& getChildren() const { return m_children; }
    const AttributeList& getAttributes() const { return m_attributes; }

    /// Adds an element or comment child (other types give null) named by the text and returns it.
    XmlNode* addChild(const char* name, NodeType type = ELEMENT);
    XmlAttribute* addAttribute(const char* name, const char* value);
    /// The first child with exactly this name, or null.
    XmlNode* findChild(const char* name) const;
    /// Like findChild; the iterator is left on the child found, or at the end.
    XmlNode* findFirstChild(const char* name, NodeIterator& iterator) const;
    /// The next child with this name after the iterator's position, or null.
    XmlNode* findNextChild(const char* name, NodeIterator& iterator) const;
    XmlAttribute* findAttribute(const char* name) const;
    void clearChild();
    void clearAttribute();

protected:
    NodeType m_type;
    AttributeList m_attributes;
    XmlNode* m_parent;
    NodeList m_children;
};

class XmlDocument : public XmlNode
{
public:
    /// Elements nested deeper than this fail the parse.
    static const int kMaxDepth = 256;

    XmlDocument();

    /// Parses the buffer into the document (its old children are deleted first). False for a
    /// buffer of 2 bytes or less, one starting with a byte-order mark, an end tag at the top level,
    /// a "!" label shorter than 5 bytes, nesting deeper than kMaxDepth, or an element left open;
    /// the nodes read before the failure stay.
    bool loadFromMemory(const char* buffer, std::size_t length);
    bool loadFromFile(const char* path);
    /// Reads the stream from its position to its end and parses it.
    bool loadFromStream(std::istream& stream);
    /// Writes the document as text; false for an encoding other than ANSI or a failed write.
    bool save(const char* path, Encode encode = ANSI) const;
    /// The text that save writes.
    std::string toString() const;

private:
    bool parse(const char* buffer, std::size_t length);
};

} // namespace slim
