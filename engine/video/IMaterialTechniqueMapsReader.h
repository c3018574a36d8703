#pragma once

#include <cstdint>
#include <string>

namespace vitrel
{
namespace collada
{
class CColladaFactory;
}
namespace io
{
class IReadFile;
}

namespace video
{

class CMaterialRendererManager;

/// Reads a technique maps file: named maps and material groups and, per (map, group) pair, rules
/// "in renderer R, technique A is drawn as technique B". The reader walks the XML and checks the
/// scopes; what is stored is the implementation's (the renderer manager's load state). An error
/// skips the rest of the element it arose in; the load goes on.
class IMaterialTechniqueMapsReader
{
public:
    /// Kinds of names.
    enum E_MAP_GROUP
    {
        EMG_MAP = 0,
        EMG_GROUP = 1
    };
    enum E_ID_REF
    {
        EIR_ID = 0,
        EIR_REF = 1
    };
    /// A (map, group) pair, ordered by map, then group.
    struct SMapGroupKey
    {
        std::int32_t Map;
        std::int32_t Group;
        bool operator<(const SMapGroupKey& o) const { return Map != o.Map ? Map < o.Map : Group < o.Group; }
        bool operator==(const SMapGroupKey& o) const { return Map == o.Map && Group == o.Group; }
    };

    explicit IMaterialTechniqueMapsReader(CMaterialRendererManager& manager) : m_manager(manager) {}
    virtual ~IMaterialTechniqueMapsReader() = default;

    virtual std::int32_t getIDCount(E_MAP_GROUP group) const = 0;
    /// The id of `name`; −1 refuses it.
    virtual std::int32_t getID(E_MAP_GROUP group, const char* name) = 0;
    virtual void clearIDs(E_MAP_GROUP group) = 0;
    virtual void clear() = 0;
    virtual void insert(const SMapGroupKey& key) = 0;
    virtual void endMapGroup(E_MAP_GROUP group) = 0;
    virtual void processRule(const char* from, std::uint8_t fromIndex, const char* to,
                             std::uint8_t toIndex) = 0;
    virtual void postLoad() = 0;
    /// Logs at level 3: the current element's name, then `message` (":" `detail` when given).
    virtual void printError(const char* message, const char* detail);

    /// Reads `file`; false without file or reader, for an empty document and for one without
    /// the root element "VITRELTECHNIQUEMAPS". Errors inside the document do not fail it.
    /// `factory` builds renderers named by "url" (the default factory when null).
    bool load(io::IReadFile* file, collada::CColladaFactory* factory);

protected:
    /// Resolves two technique names of renderer `renderer` (255 for a null `from`).
    bool getTechniqueIDs(std::uint16_t renderer, const char* from, std::uint8_t& fromIndex, const char* to,
                         std::uint8_t& toIndex);
    void setError(const char* message, const char* detail = nullptr);

    CMaterialRendererManager& m_manager;
    std::int32_t m_currentIds[2] = {-1, -1};
    std::uint16_t m_currentRenderer = 0xFFFF;
    bool m_wildcards[2] = {false, false};
    bool m_rendererWildcard = false;
    /// Unknown technique names are silent for a wildcard renderer.
    bool m_silentWildcard = true;
    bool m_error = false;
    /// The element being processed ("map", "group", "renderer", "rule", "default_group"); the
    /// error scope.
    const char* m_element = nullptr;

private:
    template <class Reader>
    const char* getIdOrRef(Reader& reader, E_ID_REF which, bool& wildcard);
    template <class Reader>
    void processMapGroup(Reader& reader, E_MAP_GROUP kind);
    template <class Reader>
    void processRenderer(Reader& reader, collada::CColladaFactory* factory);
    template <class Reader>
    void processRule(Reader& reader);
    void endElement(const char* name);
    std::string m_literal; ///< holds "*" for an escaped "\*"
};

} // namespace video
} // namespace vitrel
