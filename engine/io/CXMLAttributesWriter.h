#pragma once

#include "engine/io/IAttributesWriter.h"

namespace vitrel
{
namespace io
{

class IXMLWriter;

/// Writes a container's current group as an element (by default "attributes") holding one empty element
/// per attribute, named by its type string, with its name and value text, and a "group" element per
/// named sub-group.
class CXMLAttributesWriter : public IAttributesWriter
{
public:
    /// Grabs `writer`, which must not be null. `elementName` is kept as a pointer (not copied) and must
    /// outlive the object; null means "attributes".
    CXMLAttributesWriter(IXMLWriter* writer, bool headerFlag, const wchar_t* elementName);
    ~CXMLAttributesWriter() override;

    CXMLAttributesWriter(const CXMLAttributesWriter&) = delete;
    CXMLAttributesWriter& operator=(const CXMLAttributesWriter&) = delete;

    /// Always true; the XML writer's results are not looked at.
    bool write(IAttributes* attributes) override;

private:
    void writeGroup(IAttributes* attributes);

    IXMLWriter* m_writer;
    bool m_writeHeader;
    const wchar_t* m_elementName;
};

} // namespace io
} // namespace vitrel
