#pragma once

#include "engine/io/IAttributesReader.h"
#include "engine/io/IXMLReader.h"

namespace vitrel
{
namespace io
{

/// Fills a container from the XML form that `CXMLAttributesWriter` writes. Kinds without a text
/// reading (vector2d, the integer vectors, number lists, lights, user pointers) are passed over.
class CXMLAttributesReader : public IAttributesReader
{
public:
    /// Grabs `reader`, which must not be null. With `positionedFlag` the reader already stands on the
    /// container element. `elementName` is kept as a pointer and must outlive the object; null means
    /// "attributes".
    CXMLAttributesReader(IXMLReader* reader, bool positionedFlag, const wchar_t* elementName);
    ~CXMLAttributesReader() override;

    CXMLAttributesReader(const CXMLAttributesReader&) = delete;
    CXMLAttributesReader& operator=(const CXMLAttributesReader&) = delete;

    /// Clears the container and reads up to the container element's end or the end of the document
    /// (true); false only when positioned on an element of another name.
    bool read(IAttributes* attributes) override;

private:
    void readAttributeFromXML(IAttributes* attributes);

    IXMLReader* m_reader;
    bool m_isPositioned;
    const wchar_t* m_elementName;
};

} // namespace io
} // namespace vitrel
