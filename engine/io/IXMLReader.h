#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{

class IReadFile;

/// The kind of node an XML reader stands on.
enum E_XML_NODE_TYPE
{
    EXN_NONE = 0,
    EXN_ELEMENT = 1,
    EXN_ELEMENT_END = 2,
    EXN_TEXT = 3,
    EXN_COMMENT = 4,
    EXN_CDATA = 5,
    EXN_UNKNOWN = 6
};

/// Character encodings of XML text: the one detected in a file and the one a reader works in.
enum E_XML_TEXT_FORMAT
{
    ETF_ASCII = 0,
    ETF_UTF8 = 1,
    ETF_UTF16_BE = 2,
    ETF_UTF16_LE = 3,
    ETF_UTF32_BE = 4,
    ETF_UTF32_LE = 5
};

/// Where an XML reader takes its bytes from.
class IFileReadCallBack
{
public:
    virtual ~IFileReadCallBack() = default;
    /// Copies up to `sizeToRead` bytes into `buffer`; returns the number copied.
    virtual int read(void* buffer, int sizeToRead) = 0;
    /// The total size in bytes; negative when unknown.
    virtual long getSize() = 0;
};

/// A forward-only XML reader over characters of type `char_type`. There is no tree, no validation and
/// no matching of end tags. Every pointer it returns stays valid until the next `read` or
/// `readToNextElement`, or until the reader is destroyed.
template <class char_type, class super_class>
class IDudXMLReader : public super_class
{
public:
    ~IDudXMLReader() override = default;

    /// Steps to the next node; false when the document has no further node (and from then on).
    virtual bool read() = 0;
    /// Calls `read` until the current node is an element; false when `read` gives out first.
    virtual bool readToNextElement() = 0;
    virtual E_XML_NODE_TYPE getNodeType() const = 0;
    /// Attributes of the last element read; an element end empties them.
    virtual int getAttributeCount() const = 0;
    /// Null when `idx` is outside 0 to count - 1.
    virtual const char_type* getAttributeName(int idx) const = 0;
    /// Null when `idx` is outside 0 to count - 1.
    virtual const char_type* getAttributeValue(int idx) const = 0;
    /// The value of the first attribute named exactly `name`; null when there is none.
    virtual const char_type* getAttributeValue(const char_type* name) const = 0;
    /// As `getAttributeValue(name)`, but an empty string instead of null.
    virtual const char_type* getAttributeValueSafe(const char_type* name) const = 0;
    /// `getAttributeValueAsFloat(name)` truncated toward zero.
    virtual int getAttributeValueAsInt(const char_type* name) const = 0;
    /// `getAttributeValueAsFloat(idx)` truncated toward zero.
    virtual int getAttributeValueAsInt(int idx) const = 0;
    /// The value through the C library's `atof`; 0 when absent.
    virtual float getAttributeValueAsFloat(const char_type* name) const = 0;
    /// The value through the engine's fast decimal parser; 0 when out of range.
    virtual float getAttributeValueAsFloat(int idx) const = 0;
    /// The element name, or the text of a text, comment or CDATA node.
    virtual const char_type* getNodeName() const = 0;
    /// The same string as `getNodeName`.
    virtual const char_type* getNodeData() const = 0;
    virtual bool isEmptyElement() const = 0;
    virtual E_XML_TEXT_FORMAT getSourceFormat() const = 0;
    virtual E_XML_TEXT_FORMAT getParserFormat() const = 0;
};

/// The wide reader: 32-bit characters, parser format UTF-32 little-endian.
typedef IDudXMLReader<wchar_t, IReferenceCounted> IXMLReader;
/// The narrow reader: 8-bit characters, parser format UTF-8 (multi-byte sequences pass undecoded).
typedef IDudXMLReader<char, IReferenceCounted> IXMLReaderUTF8;

/// The wide reader over the whole file, loaded at once; null when `file` is null. The reader keeps no
/// reference to the file. One reference is owned by the caller.
IXMLReader* createIXMLReader(IReadFile* file);
/// The narrow reader over the whole file; null when `file` is null.
IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file);

} // namespace io
} // namespace vitrel
