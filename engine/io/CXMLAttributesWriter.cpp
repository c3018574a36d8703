/*
 * Writes an attribute container as XML by walking its groups depth first. write() puts the outer
 * element around everything, and writeGroup emits the current group's attributes, then calls
 * itself for each sub-group. The walk moves the container's own current group, so the container is
 * not constant while it is being written, but each step down is undone by a pop.
 */
#include "engine/io/CXMLAttributesWriter.h"

#include "engine/io/IAttributes.h"
#include "engine/io/IXMLWriter.h"
#include "engine/io/fast_atof.h"

namespace vitrel
{
namespace io
{

CXMLAttributesWriter::CXMLAttributesWriter(IXMLWriter* writer, bool headerFlag, const wchar_t* elementName)
    : m_writer(writer), m_writeHeader(headerFlag), m_elementName(elementName)
{
    m_writer->grab();
}

CXMLAttributesWriter::~CXMLAttributesWriter()
{
    m_writer->drop();
}

bool CXMLAttributesWriter::write(IAttributes* attributes)
{
    const wchar_t* elementName = m_elementName ? m_elementName : L"attributes";
    if (m_writeHeader)
        m_writer->writeXMLHeader();
    m_writer->writeElement(elementName, false);
    m_writer->writeLineBreak();
    writeGroup(attributes);
    m_writer->writeClosingTag(elementName);
    m_writer->writeLineBreak();
    return true;
}

void CXMLAttributesWriter::writeGroup(IAttributes* attributes)
{
    // A group with an empty name gets no "group" element of its own, so its attributes land
    // directly in the enclosing element.
    const core::stringc groupName(attributes->getGroupName());
    if (!groupName.empty())
    {
        const core::stringw wideName = core::stringc2stringw(groupName);
        m_writer->writeElement(L"group", false, L"name", wideName.c_str());
        m_writer->writeLineBreak();
    }

    for (unsigned int i = 0; i < attributes->getAttributeCount(); ++i)
    {
        const int index = static_cast<int>(i);
        const core::stringw name = core::stringc2stringw(attributes->getAttributeName(index));
        if (attributes->getAttributeType(index) == EAVT_STRINGWARRAY)
        {
            // An array becomes one element with numbered attributes, built as two parallel lists
            // that must stay equally long. An array "a" of "x" and "y" gives name="a", count="2",
            // value0="x" and value1="y", the form that the attributes reader expects.
            const core::stringw_vector strings = attributes->getArray(index);
            core::stringw_vector names;
            core::stringw_vector values;
            names.push_back(L"name");
            values.push_back(name);
            names.push_back(L"count");
            values.push_back(core::stringc2stringw(core::int2stringc(static_cast<int>(strings.size()))));
            for (std::size_t k = 0; k < strings.size(); ++k)
            {
                names.push_back(core::stringw(L"value") +
                                core::stringc2stringw(core::int2stringc(static_cast<int>(k))));
                values.push_back(strings[k]);
            }
            m_writer->writeElement(attributes->getAttributeTypeString(index), true, names, values);
        }
        else
        {
            // Every other kind is written through its string form, whatever its type.
            const core::stringw value = attributes->getStringW(index);
            m_writer->writeElement(attributes->getAttributeTypeString(index), true, L"name", name.c_str(),
                                   L"value", value.c_str());
        }
        m_writer->writeLineBreak();
    }

    for (unsigned int j = 0; j < attributes->getGroupsCount(); ++j)
    {
        // setGroup makes sub-group j current, so the nested call sees it as its own group. The pop
        // must follow, or the next j would be looked up in the wrong group.
        attributes->setGroup(j);
        writeGroup(attributes);
        attributes->pop();
    }

    if (!groupName.empty())
    {
        m_writer->writeClosingTag(L"group");
        m_writer->writeLineBreak();
    }
}

} // namespace io
} // namespace vitrel
