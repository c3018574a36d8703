/*
 * Walks a technique maps XML document with a forward-only reader and turns its nesting into calls
 * on the implementation's virtual methods. `load` resets the state, then sends each known start
 * tag to a handler that records the map, group or renderer now open. A rule is valid where all
 * three are set, by name or by wildcard, and closing tags reset them. An error sets `m_error`,
 * which makes `load` pass over start tags until the element named in `m_element` ends.
 */
#include "engine/video/IMaterialTechniqueMapsReader.h"

#include "engine/core/SDeviceHooks.h"
#include "engine/io/IXMLReader.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{

const char* const Root = "VITRELTECHNIQUEMAPS";
// `m_element` points at one of these literals rather than at the reader's node name, so it remains
// usable after the reader has moved on.
const char* const Names[] = {"map", "group", "renderer", "rule", "default_group"};

// A null on either side compares unequal, so missing attributes and an unset `m_element` can be
// passed in directly.
bool is(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

/// The element-name literal for `name`; null for other elements.
const char* literal(const char* name)
{
    for (const char* n : Names)
        if (is(name, n))
            return n;
    return nullptr;
}

} // namespace

void IMaterialTechniqueMapsReader::printError(const char* message, const char* detail)
{
    const char* element = m_element ? m_element : "";
    if (detail && *detail)
        os::Printer::logf(ELL_ERROR, "%s: %s:%s", element, message, detail);
    else
        os::Printer::logf(ELL_ERROR, "%s: %s", element, message);
}

// Sets the flag even when `message` is null, which skips the element without logging anything.
void IMaterialTechniqueMapsReader::setError(const char* message, const char* detail)
{
    m_error = true;
    if (message)
        printError(message, detail);
}

// A null result has two meanings. A missing or empty attribute has already raised an error, while
// "*" sets `wildcard` and raises none, so callers that treat the two differently must test the
// flag.
template <class Reader>
const char* IMaterialTechniqueMapsReader::getIdOrRef(Reader& reader, E_ID_REF which, bool& wildcard)
{
    const char* attribute = which == EIR_ID ? "id" : "ref";
    const char* value = reader.getAttributeValue(attribute);
    if (!value)
    {
        setError(which == EIR_ID ? "missing id attribute" : "missing ref attribute");
        return nullptr;
    }
    if (!*value)
    {
        setError(which == EIR_ID ? "empty id attribute" : "empty ref attribute");
        return nullptr;
    }
    if (is(value, "*"))
    {
        wildcard = true;
        return nullptr;
    }
    // The escape lets a file use a name that is itself an asterisk: `*` is the wildcard, `\*`
    // yields the name "*", and "hero" comes back unchanged.
    return is(value, "\\*") ? "*" : value;
}

bool IMaterialTechniqueMapsReader::getTechniqueIDs(std::uint16_t renderer, const char* from,
                                                   std::uint8_t& fromIndex, const char* to,
                                                   std::uint8_t& toIndex)
{
    const boost::intrusive_ptr<CMaterialRenderer>& r = m_manager.get(renderer);
    if (!r)
        return false;
    // 255 serves both as "no name given" and as "not found", so the check below pairs it with a
    // non-null name before calling it unknown.
    fromIndex = from ? r->getTechniqueID(from) : 255;
    toIndex = to ? r->getTechniqueID(to) : 255;
    const char* unknown = from && fromIndex == 255 ? from : toIndex == 255 ? to : nullptr;
    if (!unknown)
        return true;
    // With a renderer open this logs, for example, "rule: unknown technique name:glow in renderer
    // water". With none open the caller just gets false and `m_error` stays clear, so a renderer
    // lacking the technique does not cause the element to be skipped.
    if (m_currentRenderer != 0xFFFF)
        setError("unknown technique name",
                 (std::string(unknown ? unknown : "") + " in renderer " + r->getName()).c_str());
    return false;
}

// The same tag declares or refers depending on where it stands, and maps and groups may nest in
// either order. A group inside a named map is a reference, and so is a map inside a named group.
template <class Reader>
void IMaterialTechniqueMapsReader::processMapGroup(Reader& reader, E_MAP_GROUP kind)
{
    const E_MAP_GROUP other = kind == EMG_MAP ? EMG_GROUP : EMG_MAP;
    if (m_currentIds[kind] != -1)
    {
        setError("presence in wrong scope");
        return;
    }
    // Outside a named counterpart and a named renderer the tag introduces a name and needs "id";
    // elsewhere it needs "ref".
    const bool declaration = m_currentIds[other] == -1 && m_currentRenderer == 0xFFFF;
    const char* name = getIdOrRef(reader, declaration ? EIR_ID : EIR_REF, m_wildcards[kind]);
    if (!name)
        return;
    m_currentIds[kind] = getID(kind, name);
    if (declaration)
    {
        // A declared map gets its pair with group 0 at once, before any group is opened inside it.
        if (kind == EMG_MAP)
            insert({m_currentIds[EMG_MAP], 0});
        return;
    }
    if (m_currentIds[kind] == -1)
    {
        setError(kind == EMG_MAP ? "undeclared map" : "undeclared group", name);
        return;
    }
    // The pair is inserted once both sides have ids. When the other side is a wildcard its id is
    // still -1, so nothing is inserted here.
    if (m_currentIds[other] != -1)
        insert({m_currentIds[EMG_MAP], m_currentIds[EMG_GROUP]});
}

template <class Reader>
void IMaterialTechniqueMapsReader::processRenderer(Reader& reader, collada::CColladaFactory* factory)
{
    if (m_currentRenderer != 0xFFFF || m_rendererWildcard)
    {
        setError("presence in wrong scope");
        return;
    }
    // "url" takes precedence over "ref". For "fx/water.dae#lit", `file` becomes "fx/water.dae" and
    // `effect` becomes "lit".
    if (const char* url = reader.getAttributeValue("url"))
    {
        const char* hash = std::strchr(url, '#');
        // A url without "#" names no effect.
        if (!hash)
        {
            setError("renderer not found", url);
            return;
        }
        const std::string file(url, hash);
        const char* effect = hash + 1;
        m_currentRenderer = m_manager.getId(effect);
        // A renderer already registered under the effect name is used without touching the file.
        // For "#lit" the file part is empty, so nothing is loaded and an unregistered name ends as
        // "renderer not found".
        if (m_currentRenderer == 0xFFFF && !file.empty())
        {
            boost::intrusive_ptr<CMaterialRenderer> renderer;
            const SDeviceHooks& hooks = getDeviceHooks();
            // A missing hook is reported in the same way as a failed load.
            if (!hooks.constructEffects ||
                !hooks.constructEffects(m_manager.getDriver(), file.c_str(), &effect, 1, &renderer, factory))
            {
                setError("effect file not found", file.c_str());
                return;
            }
            if (renderer)
                m_currentRenderer = renderer->getID();
        }
        if (m_currentRenderer == 0xFFFF)
            setError("renderer not found", effect);
        return;
    }
    bool wildcard = false;
    const char* name = getIdOrRef(reader, EIR_REF, wildcard);
    if (wildcard)
        m_rendererWildcard = true;
    else if (name)
    {
        m_currentRenderer = m_manager.getId(name);
        if (m_currentRenderer == 0xFFFF)
            setError("renderer not found", name);
    }
    else
        setError("missing url or ref attribute");
}

template <class Reader>
void IMaterialTechniqueMapsReader::processRule(Reader& reader)
{
    // The wildcard flags count as open scopes because a wildcard leaves the matching id at its
    // unset value.
    const bool noRenderer = !m_rendererWildcard && m_currentRenderer == 0xFFFF;
    const bool noMap = m_currentIds[EMG_MAP] == -1 && !m_wildcards[EMG_MAP];
    const bool noGroup = m_currentIds[EMG_GROUP] == -1 && !m_wildcards[EMG_GROUP];
    if (noRenderer || noMap || noGroup)
    {
        setError("presence in wrong scope");
        return;
    }
    const char* from = reader.getAttributeValue("from");
    const char* to = reader.getAttributeValue("to");
    if (!from || !to)
    {
        setError("missing rule attribute", !from ? "from" : "to");
        return;
    }
    // A null `from` stands for any technique from here on, with index 255; the escaped form
    // becomes the plain name "*".
    if (is(from, "*"))
        from = nullptr;
    else if (is(from, "\\*"))
        from = "*";
    std::uint8_t fromIndex = 255, toIndex = 255;
    // Under a wildcard renderer there is nothing to look the names up in, so both indices stay 255
    // and the implementation receives the names alone.
    if (m_currentRenderer != 0xFFFF && !getTechniqueIDs(m_currentRenderer, from, fromIndex, to, toIndex))
        return;
    processRule(from, fromIndex, to, toIndex);
}

void IMaterialTechniqueMapsReader::endElement(const char* name)
{
    const char* element = literal(name);
    if (!element)
        return;
    // Start tags are not handled during an error, so `m_element` still names the element that
    // failed and its closing tag can be recognised.
    if (m_error && is(m_element, element))
    {
        m_error = false;
        m_element = nullptr;
    }
    // This runs during an error too, so scopes are still closed. The id and wildcard are reset
    // before `endMapGroup`, which therefore sees that scope as already closed.
    if (is(element, "map") || is(element, "group"))
    {
        const E_MAP_GROUP kind = is(element, "map") ? EMG_MAP : EMG_GROUP;
        m_currentIds[kind] = -1;
        m_wildcards[kind] = false;
        endMapGroup(kind);
    }
    else if (is(element, "renderer"))
    {
        m_currentRenderer = 0xFFFF;
        m_rendererWildcard = false;
    }
}

bool IMaterialTechniqueMapsReader::load(io::IReadFile* file, collada::CColladaFactory* factory)
{
    if (!file)
        return false;
    io::IXMLReaderUTF8* reader = io::createIXMLReaderUTF8(file);
    if (!reader)
        return false;
    // Releases the reader on every return path below.
    struct SDrop
    {
        io::IXMLReaderUTF8* r;
        ~SDrop() { r->drop(); }
    } dropReader{reader};
    if (!reader->read())
    {
        os::Printer::log("empty document", ELL_ERROR);
        return false;
    }
    // Anything ahead of the root element is passed over. Both failure returns come before the
    // clearing below, so a rejected document leaves the previous contents in place.
    while (!(reader->getNodeType() == io::EXN_ELEMENT && is(reader->getNodeName(), Root)))
        if (!reader->read())
        {
            os::Printer::log("not a Vitrel Technique Maps file", ELL_ERROR);
            return false;
        }
    m_currentIds[0] = m_currentIds[1] = -1;
    m_currentRenderer = 0xFFFF;
    m_wildcards[0] = m_wildcards[1] = m_rendererWildcard = false;
    m_error = false;
    m_element = nullptr;
    clearIDs(EMG_MAP);
    clearIDs(EMG_GROUP);
    clear();
    // Registers the name "default" ahead of any group in the file; a `default_group` element can
    // replace it.
    getID(EMG_GROUP, "default");
    bool defaultGroupSeen = false;
    while (reader->read())
    {
        const char* name = reader->getNodeName();
        if (reader->getNodeType() == io::EXN_ELEMENT_END)
        {
            if (is(name, Root))
            {
                reader->read();
                break;
            }
            endElement(name);
            continue;
        }
        // Closing tags were handled above, before this test; otherwise an error could never end.
        if (reader->getNodeType() != io::EXN_ELEMENT || m_error)
            continue;
        const char* element = literal(name);
        // An unknown element is ignored by itself, but its children are still processed.
        if (!element)
            continue;
        // Set before the handler runs so that its error messages and the skipping refer to this
        // element.
        m_element = element;
        if (is(element, "map"))
            processMapGroup(*reader, EMG_MAP);
        else if (is(element, "group"))
            processMapGroup(*reader, EMG_GROUP);
        else if (is(element, "renderer"))
            processRenderer(*reader, factory);
        else if (is(element, "rule"))
            processRule(*reader);
        else if (defaultGroupSeen || getIDCount(EMG_GROUP) > 1 || getIDCount(EMG_MAP) > 0)
            setError("misplaced default_group");
        else
        {
            bool wildcard = false;
            const char* id = getIdOrRef(*reader, EIR_ID, wildcard);
            if (wildcard)
                setError("wildcard not allowed");
            else
            {
                // The list is emptied first so that the given name takes the place of "default"
                // instead of following it. The check above ensures that no other group or map has
                // been registered by then.
                clearIDs(EMG_GROUP);
                if (id)
                    getID(EMG_GROUP, id);
                defaultGroupSeen = true;
            }
        }
        // An empty element has no closing event: an error in it ends with it.
        if (m_error && reader->isEmptyElement() && is(m_element, element))
        {
            m_error = false;
            m_element = nullptr;
        }
    }
    // Without a map there is nothing to finish, so the group names are dropped as well and the
    // load still succeeds.
    if (getIDCount(EMG_MAP) > 0)
        postLoad();
    else
    {
        clearIDs(EMG_MAP);
        clearIDs(EMG_GROUP);
    }
    return true;
}

} // namespace video
} // namespace vitrel
