#pragma once

#include "engine/core/SAllocator.h"
#include "engine/io/IXMLReader.h"

#include <string>
#include <vector>

namespace vitrel
{
namespace io
{

/// The XML pull reader over `char` or `wchar_t`. It loads the whole source at creation, converts it to
/// its own characters, and parses it in place node by node. Every scan stops at the end of the text,
/// so a document cut anywhere ends with `read` returning false.
template <class char_type, class super_class>
class CXMLReaderImpl : public IDudXMLReader<char_type, super_class>
{
public:
    typedef std::basic_string<char_type, std::char_traits<char_type>, core::SAllocator<char_type, 0>>
        string_type;

    struct SAttribute
    {
        string_type Name;
        string_type Value;
    };

    /// Loads the callback's whole source; the callback is not kept.
    explicit CXMLReaderImpl(IFileReadCallBack* callback);
    ~CXMLReaderImpl() override;

    CXMLReaderImpl(const CXMLReaderImpl&) = delete;
    CXMLReaderImpl& operator=(const CXMLReaderImpl&) = delete;

    bool read() override;
    bool readToNextElement() override;
    E_XML_NODE_TYPE getNodeType() const override { return m_currentNodeType; }
    int getAttributeCount() const override { return static_cast<int>(m_attributes.size()); }
    const char_type* getAttributeName(int idx) const override;
    const char_type* getAttributeValue(int idx) const override;
    const char_type* getAttributeValue(const char_type* name) const override;
    const char_type* getAttributeValueSafe(const char_type* name) const override;
    int getAttributeValueAsInt(const char_type* name) const override;
    int getAttributeValueAsInt(int idx) const override;
    float getAttributeValueAsFloat(const char_type* name) const override;
    float getAttributeValueAsFloat(int idx) const override;
    const char_type* getNodeName() const override { return m_nodeName.c_str(); }
    const char_type* getNodeData() const override { return m_nodeName.c_str(); }
    bool isEmptyElement() const override { return m_isEmptyElement; }
    E_XML_TEXT_FORMAT getSourceFormat() const override { return m_sourceFormat; }
    E_XML_TEXT_FORMAT getParserFormat() const override { return m_targetFormat; }

private:
    void readFile(IFileReadCallBack* callback);
    void takeText(void* block, const char_type* begin, long size);
    bool atEnd(const char_type* p) const { return p >= m_textEnd || *p == 0; }
    bool parseCurrentNode();
    bool setText(const char_type* begin, const char_type* end);
    void parseOpeningXMLElement();
    void parseClosingXMLElement();
    void ignoreDefinition();
    void parseComment();
    void parseCDATA();
    string_type replaceSpecialCharacters(const char_type* begin, const char_type* end) const;
    const SAttribute* getAttributeByName(const char_type* name) const;

    // The block that holds the text; freed with the reader.
    void* m_textData = nullptr;
    const char_type* m_textBegin = nullptr;
    // Characters from the text's begin, its terminating zeros included.
    long m_textSize = 0;
    // The last character of the text: scans never go past it.
    const char_type* m_textEnd = nullptr;
    const char_type* m_p = nullptr;

    E_XML_NODE_TYPE m_currentNodeType = EXN_NONE;
    E_XML_TEXT_FORMAT m_sourceFormat = ETF_ASCII;
    E_XML_TEXT_FORMAT m_targetFormat = ETF_ASCII;

    string_type m_nodeName;
    string_type m_emptyString;
    bool m_isEmptyElement = false;

    // Each entry: the replacement character, then the reference's name and ';'.
    std::vector<string_type, core::SAllocator<string_type, 0>> m_specialCharacters;
    std::vector<SAttribute, core::SAllocator<SAttribute, 0>> m_attributes;
};

} // namespace io
} // namespace vitrel
