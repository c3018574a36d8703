#pragma once

// Writes resource images ("BRES", the ".vdae" layout) as bytes at the format's offsets, without
// the loader's record definitions, so that a wrong record offset in the loader shows in tests.
// Records are laid out by the caller with the offsets of the format; references are recorded
// with their targets and listed in the relocation table when the image is built.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{

/// A place in an image under construction.
struct VdaePlace
{
    enum Kind
    {
        Header,   ///< file offset in the header
        Strings,  ///< offset in the string table
        Data,     ///< offset from the root record (which begins the data)
        Block,    ///< offset from block `index`'s flag word
        OnDemand, ///< offset from the on-demand start (the descriptors)
        Address   ///< a file address given as it stands (another file's)
    };
    Kind kind = Data;
    std::uint32_t index = 0;
    std::uint32_t offset = 0;

    VdaePlace operator+(std::uint32_t add) const
    {
        VdaePlace p = *this;
        p.offset += add;
        return p;
    }
};

/// Where the sections of a built image lie (file offsets).
struct VdaeLayout
{
    std::uint32_t size = 0;            ///< S
    std::uint32_t relocationCount = 0; ///< n
    std::uint32_t tableEnd = 0;        ///< 60 + 4n, where the strings begin
    std::uint32_t root = 0;            ///< the root record, where the data begins
    std::uint32_t externalRecord = 0;  ///< the external-name record
    std::uint32_t dataEnd = 0;         ///< end of the data (the on-demand start)
    std::uint32_t onDemandSize = 0;    ///< D
    std::uint32_t trailingSize = 0;    ///< T
    std::vector<std::uint32_t> blocks; ///< file offsets of the blocks' flag words
};

class VdaeWriter
{
public:
    static const std::uint32_t RootSize = 188;

    /// An image of file base 0 or 2^31 with a zeroed root record at the start of its data.
    explicit VdaeWriter(std::uint32_t base = 0);

    /// The root record.
    VdaePlace root() const { return {VdaePlace::Data, 0, 0}; }
    /// `size` zeroed bytes of data (rounded up to 4), after everything allocated so far.
    VdaePlace alloc(std::uint32_t size);
    /// A zero-terminated string in the string table, preceded by its length; the place of its
    /// first character. Equal texts are stored once.
    VdaePlace str(const std::string& text);
    /// An on-demand block with its flag word and `payloadSize` zeroed bytes (rounded up to 4).
    VdaePlace block(std::uint32_t flags, std::uint32_t payloadSize);

    void put32(VdaePlace at, std::uint32_t value);
    void putFloat(VdaePlace at, float value);
    void putFloats(VdaePlace at, std::initializer_list<float> values);
    /// Stores the file address of `target` at `at` and lists `at` in the relocation table.
    void ref(VdaePlace at, VdaePlace target);
    /// `ref` to a string.
    void refStr(VdaePlace at, const std::string& text) { ref(at, str(text)); }
    /// Lists `at` in the relocation table and leaves its value as it is.
    void entry(VdaePlace at);
    /// A library (or any counted array) of the root or a record: the count at `countAt`, a
    /// reference to `count` zeroed records of `recordSize` bytes at `countAt` + 4; the array.
    VdaePlace array(VdaePlace countAt, std::uint32_t count, std::uint32_t recordSize);

    /// Names the external file (written as its length with the terminator, then the padded name).
    void setExternalName(const std::string& name);
    /// Writes the external-name record's length word as given, followed by `bytes`.
    void setExternalRecord(std::int32_t length, const std::vector<std::uint8_t>& bytes);
    void setBlocksSeparate(bool separate) { m_separate = separate; }
    void setTrailingSize(std::uint32_t size) { m_trailing = size; }
    /// Whether the header's root field is listed (a usable file lists it).
    void setListRoot(bool list) { m_listRoot = list; }

    /// The image's bytes; the layout of the last build is kept.
    std::vector<std::uint8_t> build();
    const VdaeLayout& layout() const { return m_layout; }
    /// File offset and file address of a place in the last build.
    std::uint32_t fileOffset(VdaePlace place) const;
    std::uint32_t address(VdaePlace place) const;
    std::uint32_t base() const { return m_base; }

private:
    struct SBlock
    {
        std::uint32_t flags;
        std::vector<std::uint8_t> payload;
    };
    struct SRef
    {
        VdaePlace at;
        VdaePlace target;
        bool write;
    };

    std::uint8_t* bytesAt(VdaePlace at);

    std::uint32_t m_base;
    std::vector<std::uint8_t> m_data;
    std::vector<std::uint8_t> m_strings;
    std::vector<std::pair<std::string, std::uint32_t>> m_stringPlaces;
    std::vector<SBlock> m_blocks;
    std::vector<SRef> m_refs;
    std::vector<std::uint8_t> m_external;
    bool m_separate = true;
    bool m_listRoot = true;
    std::uint32_t m_trailing = 0;
    VdaeLayout m_layout;
};

/// An instance in a node's instance list.
struct VdaeInstance
{
    std::uint32_t type = 3;
    std::string url;
    std::string externalFile;
    std::int32_t layer = 0;
    /// Materials-library indices of the bound materials.
    std::vector<std::uint32_t> materials;
    /// Emitter instances (types 9 and 10): the force names given to the emitter's node ("#" and
    /// the force node's id).
    std::vector<std::string> forces{};
    /// When set, the entry points at `record` (written by the caller, such as a modular-skin
    /// instance) instead of a record made from the fields above.
    bool ownRecord = false;
    VdaePlace record{};
};

/// A billboard record (32 bytes) of a node.
struct VdaeBillboard
{
    std::uint32_t mode = 0;
    std::uint32_t facing = 0;
    float axis[3] = {0, 0, 1};
    float upAxis[3] = {0, 1, 0};
};

/// A node and its subtree.
struct VdaeNode
{
    std::string id;
    std::string name;
    std::string sid;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    bool visible = true;
    std::string userProperty;
    /// Written as the node's billboard record when set.
    bool hasBillboard = false;
    VdaeBillboard billboard;
    std::vector<VdaeInstance> instances;
    std::vector<VdaeNode> children;
};

/// A camera record (28 bytes) of the cameras library.
struct VdaeCamera
{
    std::string id;
    /// 0 perspective, anything else orthographic.
    std::uint32_t projection = 0;
    /// Perspective: horizontal field of view in degrees; orthographic: horizontal magnification.
    float xFovOrXMag = 60.0f;
    float aspectRatio = 1.0f;
    float zNear = 1.0f;
    float zFar = 1000.0f;
    /// "#" and the id of the node the camera looks at; empty: it looks down its negative Z.
    std::string target;
};

/// Writes the root's cameras library (instances of type 1 name a camera as "#" and its id); the
/// library's place.
VdaePlace writeCameras(VdaeWriter& writer, const std::vector<VdaeCamera>& cameras);

/// Writes `nodes` (80 bytes each, with their instances and children) as the counted array at
/// `countAt`; the array's place.
VdaePlace writeNodes(VdaeWriter& writer, VdaePlace countAt, const std::vector<VdaeNode>& nodes);

/// A main scene: version "0,0,0,777", up axis Y, one visual scene "scene" with `nodes`, and a
/// scene instance (type 6) whose URL is "#scene". Returns the visual scene record.
VdaePlace writeScene(VdaeWriter& writer, const std::vector<VdaeNode>& nodes);

// Mutators of built images.
void setWord(std::vector<std::uint8_t>& image, std::uint32_t offset, std::uint32_t value);
std::uint32_t getWord(const std::vector<std::uint8_t>& image, std::uint32_t offset);
/// Sets the relocation entry `i` (0-based).
void setEntry(std::vector<std::uint8_t>& image, std::uint32_t i, std::uint32_t value);
/// Keeps the first `size` bytes.
void truncate(std::vector<std::uint8_t>& image, std::uint32_t size);

} // namespace testsupport
