/*
 * Rebuilds an attribute container from XML by turning each element into one add call on it. read()
 * drives the XML reader and hands opening tags to readAttributeFromXML, which pushes a group or
 * adds a value, while closing tags come back to read(), which pops the group or stops. The
 * container's current group is therefore the shared state that ties the two together. The XML
 * reader is grabbed for the object's lifetime and is left where reading stopped.
 */
#include "engine/io/CXMLAttributesReader.h"

#include "engine/io/IAttributes.h"
#include "engine/io/fast_atof.h"
#include "engine/os/Printer.h"

#include <cwchar>

namespace vitrel
{
namespace io
{

namespace
{

// More strings than any array of the game's files holds.
constexpr int kMaxArrayStrings = 1 << 16;

// The methods in the table must match this signature exactly: narrow name, wide value text, flag.
typedef void (IAttributes::*AddFromText)(const char*, const wchar_t*, bool);

// Ties an element name to the container method that parses its value text, so a further text kind
// needs only another row.
struct SAddFromText
{
    const wchar_t* ElementName;
    AddFromText Add;
};

// Element names that are read back from their value text. Kinds written without a row here (vector2d,
// the integer vectors, number lists, lights, user pointers) are passed over on reading.
const SAddFromText kAddFromText[] = {
    {L"int", &IAttributes::addStringAsInt},
    {L"float", &IAttributes::addStringAsFloat},
    {L"bool", &IAttributes::addStringAsBool},
    {L"color", &IAttributes::addStringAsColor},
    {L"colorf", &IAttributes::addStringAsColorf},
    {L"vector3d", &IAttributes::addStringAsVector3d},
    {L"vector4d", &IAttributes::addStringAsVector4d},
    {L"position", &IAttributes::addStringAsPosition2d},
    {L"rect", &IAttributes::addStringAsRect},
    {L"matrix", &IAttributes::addStringAsMatrix},
    {L"quaternion", &IAttributes::addStringAsQuaternion},
    {L"box3d", &IAttributes::addStringAsBox3d},
    {L"plane", &IAttributes::addStringAsPlane3d},
    {L"triangle", &IAttributes::addStringAsTriangle3d},
    {L"line2d", &IAttributes::addStringAsLine2d},
    {L"line3d", &IAttributes::addStringAsLine3d},
    {L"binary", &IAttributes::addStringAsBinary},
    {L"texture", &IAttributes::addStringAsTexture},
};

} // namespace

CXMLAttributesReader::CXMLAttributesReader(IXMLReader* reader, bool positionedFlag,
                                           const wchar_t* elementName)
    : m_reader(reader), m_isPositioned(positionedFlag), m_elementName(elementName)
{
    m_reader->grab();
}

CXMLAttributesReader::~CXMLAttributesReader()
{
    m_reader->drop();
}

bool CXMLAttributesReader::read(IAttributes* attributes)
{
    // Cleared before the name check, so the container is empty even when false is returned.
    attributes->clear();
    const wchar_t* elementName = m_elementName ? m_elementName : L"attributes";

    // Only a positioned reader can be checked here. Otherwise the container's opening tag arrives
    // in the loop below, where a name such as "attributes" matches no kind and is passed over.
    if (m_isPositioned && std::wcscmp(m_reader->getNodeName(), elementName) != 0)
        return false;

    while (m_reader->read())
    {
        switch (m_reader->getNodeType())
        {
        case EXN_ELEMENT:
            readAttributeFromXML(attributes);
            break;
        case EXN_ELEMENT_END:
            // Stopping at the container's own end leaves the rest of the document unread for the
            // caller. Ends of value elements such as "int" match neither name and are ignored.
            if (std::wcscmp(m_reader->getNodeName(), elementName) == 0)
                return true;
            // A "group" end without its opening leaves the container at the root.
            if (std::wcscmp(m_reader->getNodeName(), L"group") == 0)
                attributes->pop();
            break;
        default:
            break;
        }
    }
    return true;
}

void CXMLAttributesReader::readAttributeFromXML(IAttributes* attributes)
{
    const wchar_t* element = m_reader->getNodeName();
    const core::stringc name = core::stringw2stringc(m_reader->getAttributeValue(L"name"));

    if (std::wcscmp(element, L"group") == 0)
    {
        // The group stays current for the elements that follow, until read() meets its end tag and
        // pops it.
        attributes->push(name.c_str());
        return;
    }
    if (std::wcscmp(element, L"enum") == 0)
    {
        const core::stringc value = core::stringw2stringc(m_reader->getAttributeValueSafe(L"value"));
        // The XML holds only the chosen value, so no list of allowed literals can be passed.
        attributes->addEnum(name.c_str(), value.c_str(), nullptr, false);
        return;
    }
    if (std::wcscmp(element, L"stringwarray") == 0)
    {
        // The strings sit in numbered attributes: count="2" reads value0 and value1. A missing
        // count has to come out as a usable number, and a negative one is treated as 0.
        int count = m_reader->getAttributeValueAsInt(L"count");
        if (count < 0)
            count = 0;
        // Absent value attributes read as empty strings; a count no real file holds is cut so that a
        // hostile one cannot exhaust memory.
        if (count > kMaxArrayStrings)
        {
            os::Printer::logf(ELL_WARNING, "XML attributes: string array '%s' claims %d strings, reading %d",
                              name.c_str(), count, kMaxArrayStrings);
            count = kMaxArrayStrings;
        }
        core::stringw_vector strings;
        for (int k = 0; k < count; ++k)
        {
            const core::stringw valueName =
                core::stringw(L"value") + core::stringc2stringw(core::int2stringc(k));
            strings.push_back(core::stringw(m_reader->getAttributeValueSafe(valueName.c_str())));
        }
        attributes->addArray(name.c_str(), strings, false);
        return;
    }
    if (std::wcscmp(element, L"string") == 0)
    {
        // The wide text is passed on as it is, without the narrowing that an enum value gets.
        attributes->addString(name.c_str(), m_reader->getAttributeValueSafe(L"value"), false);
        return;
    }
    // The first row with the element's name handles it; without such a row the element adds
    // nothing.
    for (const SAddFromText& entry : kAddFromText)
    {
        if (std::wcscmp(element, entry.ElementName) == 0)
        {
            (attributes->*entry.Add)(name.c_str(), m_reader->getAttributeValueSafe(L"value"), false);
            return;
        }
    }
}

} // namespace io
} // namespace vitrel
