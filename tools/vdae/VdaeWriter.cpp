/*
 * Collects an image in separate buffers for data, strings and on-demand blocks, together with a
 * list of references, and joins them in `build`. Until then positions are `VdaePlace` values
 * relative to their buffer, so they stay valid while the buffers grow. `build` fixes the section
 * offsets, writes the header and relocation table, copies the buffers and finally stores the
 * referenced addresses. The node, scene and camera functions use only the writer's public calls,
 * while the mutators at the end change the finished bytes.
 */
#include "tools/vdae/VdaeWriter.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport
{

namespace
{

// Rounds up to a multiple of 4: 5 becomes 8, while 0 and 8 stay as they are.
std::uint32_t pad4(std::uint32_t size)
{
    return (size + 3) / 4 * 4;
}

// Stores the low byte first by shifting, so the result does not depend on the host's byte order.
void put(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

// The root record occupies the first `RootSize` bytes, so data offset 0 is the root and the first
// allocation lands at 188.
VdaeWriter::VdaeWriter(std::uint32_t base) : m_base(base), m_data(RootSize, 0) {}

// Returns an offset rather than a pointer, because a later resize may move the buffer. Padding
// each size keeps every allocation at a multiple of 4 within the data.
VdaePlace VdaeWriter::alloc(std::uint32_t size)
{
    VdaePlace place{VdaePlace::Data, 0, static_cast<std::uint32_t>(m_data.size())};
    m_data.resize(m_data.size() + pad4(size), 0);
    return place;
}

// An entry is a length word, the text, its terminator and padding, and the returned place lies
// after the length word. "Data" has length 5 and takes 12 bytes in all: 4 for the length and 8 for
// the padded text.
VdaePlace VdaeWriter::str(const std::string& text)
{
    for (const auto& known : m_stringPlaces)
    {
        if (known.first == text)
            return {VdaePlace::Strings, 0, known.second};
    }
    const std::uint32_t start = static_cast<std::uint32_t>(m_strings.size());
    const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1);
    m_strings.resize(start + 4 + pad4(length), 0);
    put(&m_strings[start], length);
    // Only the characters are copied; the terminator is a zero left by the resize.
    std::memcpy(&m_strings[start + 4], text.data(), text.size());
    m_stringPlaces.emplace_back(text, start + 4);
    return {VdaePlace::Strings, 0, start + 4};
}

// The flag word is the start of the payload buffer, so the returned place addresses the flags and
// the caller's bytes begin at offset 4.
VdaePlace VdaeWriter::block(std::uint32_t flags, std::uint32_t payloadSize)
{
    SBlock block;
    block.flags = flags;
    block.payload.assign(4 + pad4(payloadSize), 0);
    put(block.payload.data(), flags);
    m_blocks.push_back(block);
    return {VdaePlace::Block, static_cast<std::uint32_t>(m_blocks.size() - 1), 0};
}

// Requires a whole word to fit at the place. Header, on-demand and address places have no buffer
// here and end in the exception. The pointer lasts only until the buffer next grows, so callers
// use it at once.
std::uint8_t* VdaeWriter::bytesAt(VdaePlace at)
{
    switch (at.kind)
    {
    case VdaePlace::Data:
        if (at.offset + 4 <= m_data.size())
            return &m_data[at.offset];
        break;
    case VdaePlace::Strings:
        if (at.offset + 4 <= m_strings.size())
            return &m_strings[at.offset];
        break;
    case VdaePlace::Block:
        if (at.index < m_blocks.size() && at.offset + 4 <= m_blocks[at.index].payload.size())
            return &m_blocks[at.index].payload[at.offset];
        break;
    default:
        break;
    }
    throw std::logic_error("VdaeWriter: no writable bytes at that place");
}

void VdaeWriter::put32(VdaePlace at, std::uint32_t value)
{
    put(bytesAt(at), value);
}

void VdaeWriter::putFloat(VdaePlace at, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(at, bits);
}

// `at` is a copy, so advancing it by 4 per value leaves the caller's place alone.
void VdaeWriter::putFloats(VdaePlace at, std::initializer_list<float> values)
{
    for (float value : values)
    {
        putFloat(at, value);
        at.offset += 4;
    }
}

// Only records the pair. The address can't be computed yet, since each further reference lengthens
// the relocation table and moves everything behind it. At build time the address replaces whatever
// was put in the cell.
void VdaeWriter::ref(VdaePlace at, VdaePlace target)
{
    m_refs.push_back({at, target, true});
}

// With the write flag false the target is not used, so `at` merely fills the field.
void VdaeWriter::entry(VdaePlace at)
{
    m_refs.push_back({at, at, false});
}

// For a count of 3 and 80-byte records, allocates 240 bytes. A count of 0 is still stored, but the
// reference cell stays null and unlisted, and the default place returned equals the root's;
// callers index it only inside loops that then don't run.
VdaePlace VdaeWriter::array(VdaePlace countAt, std::uint32_t count, std::uint32_t recordSize)
{
    put32(countAt, count);
    if (count == 0)
        return {};
    VdaePlace records = alloc(count * recordSize);
    ref(countAt + 4, records);
    return records;
}

// The length counts the terminator: "ab" is stored as length 3 and padded to 4 bytes, making an
// 8-byte record.
void VdaeWriter::setExternalName(const std::string& name)
{
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    setExternalRecord(static_cast<std::int32_t>(bytes.size()), bytes);
}

// The buffer is sized from `bytes` alone, and `length` is not compared with it, so a test can make
// the two disagree.
void VdaeWriter::setExternalRecord(std::int32_t length, const std::vector<std::uint8_t>& bytes)
{
    m_external.assign(4 + pad4(static_cast<std::uint32_t>(bytes.size())), 0);
    put(m_external.data(), static_cast<std::uint32_t>(length));
    if (!bytes.empty())
        std::memcpy(m_external.data() + 4, bytes.data(), bytes.size());
}

// Relies on the layout left by `build`, so the result has meaning only after a build and for what
// had been added by then. A block index beyond that layout throws from `at`.
std::uint32_t VdaeWriter::fileOffset(VdaePlace place) const
{
    switch (place.kind)
    {
    case VdaePlace::Header:
        return place.offset;
    case VdaePlace::Strings:
        return m_layout.tableEnd + place.offset;
    case VdaePlace::Data:
        return m_layout.root + place.offset;
    case VdaePlace::Block:
        return m_layout.blocks.at(place.index) + place.offset;
    case VdaePlace::OnDemand:
        return m_layout.dataEnd + place.offset;
    case VdaePlace::Address:
        return place.offset - m_base;
    }
    return 0;
}

// An address place is passed through untouched; the other kinds get the file base added.
std::uint32_t VdaeWriter::address(VdaePlace place) const
{
    return place.kind == VdaePlace::Address ? place.offset : m_base + fileOffset(place);
}

// Lays out header, relocation table, strings, data, external-name record, block descriptors, block
// payloads and trailing bytes, in that order. The buffers are not changed, so more can be added
// and the image built again.
std::vector<std::uint8_t> VdaeWriter::build()
{
    VdaeLayout& l = m_layout;
    l = VdaeLayout();
    // One entry is for header word 24, one more for the root field when listed, and one for each
    // reference. Ten references with the root listed give 12 entries, so the table ends at 60 + 48
    // = 108.
    l.relocationCount = static_cast<std::uint32_t>((m_listRoot ? 2 : 1) + m_refs.size());
    l.tableEnd = 60 + 4 * l.relocationCount;
    l.root = l.tableEnd + static_cast<std::uint32_t>(m_strings.size());
    l.externalRecord = l.root + static_cast<std::uint32_t>(m_data.size());
    // Without a name the record is still present, as a single zero length word.
    const std::vector<std::uint8_t> external =
        m_external.empty() ? std::vector<std::uint8_t>(4, 0) : m_external;
    l.dataEnd = l.externalRecord + static_cast<std::uint32_t>(external.size());
    std::uint32_t position = l.dataEnd;
    if (!m_blocks.empty())
    {
        // The 8-byte descriptors all come before the first payload. With the data ending at 1000
        // and two blocks of 12 and 8 bytes, the payloads start at 1016 and 1028 and the on-demand
        // size is 36.
        position += 8 * static_cast<std::uint32_t>(m_blocks.size());
        for (const SBlock& block : m_blocks)
        {
            l.blocks.push_back(position);
            position += static_cast<std::uint32_t>(block.payload.size());
        }
        l.onDemandSize = position - l.dataEnd;
    }
    l.trailingSize = m_trailing;
    l.size = position + m_trailing;

    // Starts zeroed, so header words not set below, at 4 and 40, read as zero, as do empty cells.
    std::vector<std::uint8_t> image(l.size, 0);
    std::memcpy(image.data(), "BRES", 4);
    put(&image[8], 60);
    put(&image[12], l.size);
    put(&image[16], l.relocationCount);
    put(&image[20], m_base);
    put(&image[24], 60);
    put(&image[28], l.tableEnd);
    put(&image[32], m_base + l.root);
    put(&image[36], l.externalRecord);
    put(&image[44], l.onDemandSize);
    put(&image[48], static_cast<std::uint32_t>(m_blocks.size()));
    put(&image[52], m_separate ? 1 : 0);
    put(&image[56], l.trailingSize);

    // Entries are the addresses of the cells that hold references, not of their targets. The
    // header cells come first, then the others in the order they were recorded.
    std::uint32_t entry = 60;
    put(&image[entry], m_base + 24);
    entry += 4;
    if (m_listRoot)
    {
        put(&image[entry], m_base + 32);
        entry += 4;
    }
    for (const SRef& r : m_refs)
    {
        put(&image[entry], address(r.at));
        entry += 4;
    }

    // `memcpy` needs valid pointers even for zero bytes, which an empty vector need not supply.
    // The data needs no such check, as it holds at least the root.
    if (!m_strings.empty())
        std::memcpy(&image[l.tableEnd], m_strings.data(), m_strings.size());
    std::memcpy(&image[l.root], m_data.data(), m_data.size());
    std::memcpy(&image[l.externalRecord], external.data(), external.size());
    for (std::size_t k = 0; k < m_blocks.size(); ++k)
    {
        const std::uint32_t descriptor = l.dataEnd + 8 * static_cast<std::uint32_t>(k);
        // The size includes the flag word, and the second word is the block's file offset without
        // the base.
        put(&image[descriptor], static_cast<std::uint32_t>(m_blocks[k].payload.size()));
        put(&image[descriptor + 4], l.blocks[k]);
        std::memcpy(&image[l.blocks[k]], m_blocks[k].payload.data(), m_blocks[k].payload.size());
    }
    for (std::uint32_t i = l.size - m_trailing; i < l.size; ++i)
        image[i] = 0xEE;
    // Must follow the copying of the sections, which would otherwise overwrite the addresses.
    // Cells recorded by `entry` keep the value just copied. If a cell was referenced twice, the
    // later target wins.
    for (const SRef& r : m_refs)
    {
        if (r.write)
            put(&image[fileOffset(r.at)], address(r.target));
    }
    return image;
}

// Calls itself for the children, with the child count at offset 56 and their reference at 60. A
// leaf gets a count of 0, which ends the recursion.
VdaePlace writeNodes(VdaeWriter& writer, VdaePlace countAt, const std::vector<VdaeNode>& nodes)
{
    const VdaePlace array = writer.array(countAt, static_cast<std::uint32_t>(nodes.size()), 80);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const VdaeNode& node = nodes[i];
        const VdaePlace at = array + static_cast<std::uint32_t>(80 * i);
        writer.refStr(at, node.id);
        if (!node.name.empty())
            writer.refStr(at + 4, node.name);
        if (!node.sid.empty())
            writer.refStr(at + 8, node.sid);
        writer.putFloats(at + 12, {node.position[0], node.position[1], node.position[2]});
        writer.putFloats(at + 24, {node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]});
        writer.putFloats(at + 40, {node.scale[0], node.scale[1], node.scale[2]});
        writer.put32(at + 52, node.visible ? 1 : 0);
        // The whole subtree is allocated here, before this node's instances; `at` remains usable
        // afterwards because it is an offset.
        writeNodes(writer, at + 56, node.children);
        const VdaePlace entries = writer.array(at + 64, static_cast<std::uint32_t>(node.instances.size()), 8);
        for (std::size_t k = 0; k < node.instances.size(); ++k)
        {
            const VdaeInstance& instance = node.instances[k];
            const VdaePlace entryAt = entries + static_cast<std::uint32_t>(8 * k);
            // The caller has already filled the record, so only the type and the reference are
            // written; the instance's URL, layer, materials and forces are ignored.
            if (instance.ownRecord)
            {
                writer.put32(entryAt, instance.type);
                writer.ref(entryAt + 4, instance.record);
                continue;
            }
            const bool emitter = instance.type == 9 || instance.type == 10;
            // Emitter instances need 8 bytes more, for the count and reference of their force
            // names at offsets 24 and 28.
            const VdaePlace record = writer.alloc(emitter ? 32 : 24);
            writer.put32(entryAt, instance.type);
            writer.ref(entryAt + 4, record);
            if (!instance.externalFile.empty())
                writer.refStr(record, instance.externalFile);
            writer.refStr(record + 4, instance.url);
            writer.put32(record + 20, static_cast<std::uint32_t>(instance.layer));
            const VdaePlace bound =
                writer.array(record + 12, static_cast<std::uint32_t>(instance.materials.size()), 60);
            // Only the index at offset 8 of each 60-byte binding is set; the rest stays zero.
            for (std::size_t m = 0; m < instance.materials.size(); ++m)
                writer.put32(bound + static_cast<std::uint32_t>(60 * m + 8), instance.materials[m]);
            if (emitter)
            {
                const VdaePlace names =
                    writer.array(record + 24, static_cast<std::uint32_t>(instance.forces.size()), 4);
                for (std::size_t f = 0; f < instance.forces.size(); ++f)
                    writer.refStr(names + static_cast<std::uint32_t>(4 * f), instance.forces[f]);
            }
        }
        if (node.hasBillboard)
        {
            const VdaePlace billboard = writer.alloc(32);
            writer.put32(billboard, node.billboard.mode);
            writer.put32(billboard + 4, node.billboard.facing);
            writer.putFloats(billboard + 8,
                             {node.billboard.axis[0], node.billboard.axis[1], node.billboard.axis[2]});
            writer.putFloats(billboard + 20,
                             {node.billboard.upAxis[0], node.billboard.upAxis[1], node.billboard.upAxis[2]});
            writer.ref(at + 76, billboard);
        }
        if (!node.userProperty.empty())
        {
            // The property is reached in two steps: the node refers to a 4-byte cell, which in
            // turn refers to the string.
            const VdaePlace property = writer.alloc(4);
            writer.refStr(property, node.userProperty);
            writer.ref(at + 72, property);
        }
    }
    return array;
}

// Writes to fixed root cells, so it is meant to run once per writer: a second call would replace
// the first scene and list the same cells twice in the relocation table.
VdaePlace writeScene(VdaeWriter& writer, const std::vector<VdaeNode>& nodes)
{
    const VdaePlace root = writer.root();
    writer.refStr(root, "0,0,0,777");
    writer.put32(root + 12, 1);
    const VdaePlace scene = writer.array(root + 148, 1, 16);
    writer.refStr(scene, "scene");
    writer.refStr(scene + 4, "Scene");
    writeNodes(writer, scene + 8, nodes);
    // The count at 180 and the reference at 184 are the last two words of the 188-byte root.
    const VdaePlace entries = writer.array(root + 180, 1, 8);
    const VdaePlace instance = writer.alloc(8);
    writer.put32(entries, 6);
    writer.ref(entries + 4, instance);
    writer.refStr(instance + 4, "#scene");
    return scene;
}

// Uses root word 60 for the count and 64 for the reference. A camera without a target keeps a null
// cell at offset 24.
VdaePlace writeCameras(VdaeWriter& writer, const std::vector<VdaeCamera>& cameras)
{
    const VdaePlace library =
        writer.array(writer.root() + 60, static_cast<std::uint32_t>(cameras.size()), 28);
    for (std::size_t i = 0; i < cameras.size(); ++i)
    {
        const VdaeCamera& camera = cameras[i];
        const VdaePlace at = library + static_cast<std::uint32_t>(28 * i);
        writer.refStr(at, camera.id);
        writer.put32(at + 4, camera.projection);
        writer.putFloats(at + 8, {camera.xFovOrXMag, camera.aspectRatio, camera.zNear, camera.zFar});
        if (!camera.target.empty())
            writer.refStr(at + 24, camera.target);
    }
    return library;
}

void setWord(std::vector<std::uint8_t>& image, std::uint32_t offset, std::uint32_t value)
{
    // Checking the word's last byte covers all four: in a 64-byte image offset 60 passes, while 61
    // throws `std::out_of_range`.
    put(&image.at(offset + 3) - 3, value);
}

// Reads from the highest byte down, so 01 02 00 00 gives 0x0201; a word that runs past the end
// throws on its first read.
std::uint32_t getWord(const std::vector<std::uint8_t>& image, std::uint32_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | image.at(offset + i);
    return value;
}

// Index 0 is the entry for header word 24. With the root field listed, recorded references start
// at index 2, which is file offset 68.
void setEntry(std::vector<std::uint8_t>& image, std::uint32_t i, std::uint32_t value)
{
    setWord(image, 60 + 4 * i, value);
}

// The size word in the header keeps its old value. A `size` above the current one would extend the
// image with zeros.
void truncate(std::vector<std::uint8_t>& image, std::uint32_t size)
{
    image.resize(size);
}

} // namespace testsupport
