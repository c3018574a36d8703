/*
 * Walks the records reachable from a loaded image's root and refuses the image when a reference,
 * count or string leads outside the memory that should hold it. `checkImageRecords` runs one
 * `CImageWalk`, which starts at the root record and goes through the libraries, checking a
 * reference before following it. On the way it gathers two lists: bytes the walk relied on, and
 * cells that are written later at run time. `writtenCellsApart` compares the two lists, so it has
 * to come last. The first failure ends the walk and supplies the text of the log line.
 */
#include "engine/collada/ImageRecordCheck.h"

#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "engine/collada/SBillboard.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SSkin.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace vitrel
{
namespace collada
{

namespace
{

/// Every record of an image is made of 4-byte words.
const std::uint32_t RecordAlignment = 4;

/// One walk over the records of a loaded image; the first failure is kept for the log line.
class CImageWalk
{
public:
    explicit CImageWalk(const res::File& file) : m_file(file)
    {
        // The top bit of the base tells the two slots apart: a base with the bit set looks in slot
        // 0 for the foreign file, a base without it in slot 1.
        const std::uint32_t foreignSlot = 1 - (file.getBase() >> 31);
        const res::File* foreign = res::File::getSlotFile(foreignSlot);
        // A file found in the foreign slot that is this very file is dropped, so `m_foreign` is
        // either another file or null.
        m_foreign = foreign != &file ? foreign : nullptr;
    }

    bool walk();

    const std::string& record() const { return m_record; }
    const char* why() const { return m_why; }

private:
    // ---- Ranges ----

    /// Bytes from arena offset `offset` to the end of the range of this file (or of the file its
    /// foreign references lead to) that holds it; 0 when none does.
    std::uint64_t room(std::uint32_t offset) const
    {
        // This file's own ranges come first; the foreign file is asked only when none of them
        // holds the offset, and only while it is loaded.
        std::uint64_t best = roomIn(m_file, offset);
        if (best == 0 && m_foreign && m_foreign->isLoaded())
            best = roomIn(*m_foreign, offset);
        return best;
    }

    // Bytes left in the range of `size` bytes at `start`, counted from `offset`; 0 when the offset
    // lies outside or the range does not exist (`start` 0). For start 1000 and size 100, offset
    // 1040 leaves 60 bytes and offset 1100 leaves none.
    static std::uint64_t within(std::uint32_t offset, std::uint32_t start, std::uint64_t size)
    {
        // The test against `start` must precede the subtraction, which is unsigned and would wrap
        // to a huge number for an offset below the range.
        if (start == 0 || offset < start || offset - start >= size)
            return 0;
        return size - (offset - start);
    }

    // Looks in the image part of the file first, then in its blocks. The result ends at the end of
    // one range, so an array that would run from one range into a neighbouring one is refused.
    static std::uint64_t roomIn(const res::File& file, std::uint32_t offset)
    {
        if (std::uint64_t r = within(offset, file.getImageOffset(), file.getImageSize()))
            return r;
        // Blocks in buffers of their own are arena ranges of their own; blocks read in one piece
        // share the range that begins with block 0.
        const res::Arena& arena = res::Arena::Instance();
        const std::uint32_t blocks =
            file.areBlocksSeparate() ? file.getBlockCount() : std::min(file.getBlockCount(), 1u);
        for (std::uint32_t k = 0; k < blocks; ++k)
        {
            const std::uint32_t start = file.getBlockOffset(k);
            // A block with offset 0 has no range: the arena is not asked for its size, and
            // `within` answers 0.
            if (std::uint64_t r = within(offset, start, start ? arena.sizeOf(start) : 0))
                return r;
        }
        return 0;
    }

    // ---- Failures ----

    bool fail(const std::string& record, const char* why)
    {
        // Returns false so that a check can end with `return fail(...)`. Callers pass that false
        // straight up, which keeps the first failure from being overwritten by a later one.
        m_record = record;
        m_why = why;
        return false;
    }

    // ---- Checked references ----

    /// `count` elements of `elementBytes` at the reference, aligned to `alignment`; a null
    /// reference holds only an empty array.
    template <class T>
    bool array(const res::RelPtr<T>& ptr, std::uint64_t count, std::uint64_t elementBytes,
               const std::string& record, std::uint32_t alignment = RecordAlignment)
    {
        // An empty array's reference is never followed (it may be one past the end of the data).
        if (count == 0)
            return true;
        // Readers of a counted reference test it for null first; a library's array they walk
        // (`vec`) may not be null.
        if (!ptr)
            return true;
        // Only references that are followed are noted. When `ptr` is a local copy, its address is
        // outside the arena and nothing is noted, so callers working on a copy note the original
        // cell themselves.
        reads(&ptr, sizeof(ptr));
        if (ptr.raw() % alignment != 0)
            return fail(record, "reference not aligned to its record");
        const std::uint64_t available = room(ptr.raw());
        if (available == 0)
            return fail(record, "reference outside the image");
        // Computed in 64 bits, so a large count cannot wrap round to a small size: 0x10000000
        // elements of 16 bytes give 0x100000000 here, but would give 0 in 32 bits.
        if (count * elementBytes > available)
            return fail(record, "count larger than the image holds");
        return true;
    }

    /// One record of type `T` at the reference, or a null reference.
    template <class T>
    bool optional(const res::RelPtr<T>& ptr, const std::string& record, std::uint64_t bytes = sizeof(T))
    {
        // `bytes` can be smaller than the record type when the readers use only its beginning. A
        // true result covers null as well, so callers test the reference before they look inside.
        return !ptr || array(ptr, 1, bytes, record);
    }

    template <class T>
    bool vec(const res::vector<T>& v, const std::string& record)
    {
        // Stricter than `array`, which accepts a null reference with any count: the loops over a
        // `vec` index its elements without testing the reference.
        if (v.Count != 0 && !v.Data)
            return fail(record, "array of records with a null reference");
        reads(&v.Count, sizeof(v.Count));
        return array(v.Data, v.Count, sizeof(T), record);
    }

    /// A signed count and its array: a negative count is damage.
    template <class T>
    bool counted(std::int32_t count, const res::RelPtr<T>& ptr, std::uint64_t elementBytes,
                 const std::string& record)
    {
        // Without this test, −1 would become 4294967295 in the conversion below, and together with
        // a null reference it would even pass.
        if (count < 0)
            return fail(record, "negative count");
        return array(ptr, static_cast<std::uint32_t>(count), elementBytes, record);
    }

    /// A string cell: null, or text that ends inside its range.
    bool string(const res::String& s, const std::string& record)
    {
        if (!s)
            return true;
        reads(&s, sizeof(s));
        const std::uint64_t available = room(s.raw());
        if (available == 0)
            return fail(record, "string outside the image");
        // The search stops at the end of the range, so text without a terminator does not lead the
        // walk into foreign memory.
        const void* end = std::memchr(s.c_str(), 0, available);
        if (!end)
            return fail(record, "string not terminated inside the image");
        // The text is noted with its terminator (the + 1): a run-time write on that byte would let
        // the string run on beyond what was checked.
        reads(s.c_str(), static_cast<const char*>(end) - s.c_str() + 1);
        return true;
    }

    // ---- Records ----

    template <class Instance>
    bool instanceHead(const Instance& instance, const std::string& record);
    bool instanceEntries(const res::vector<SInstanceEntry>& entries, const std::string& record);
    bool boundMaterials(const res::vector<SInstanceMaterial>& materials, const std::string& record);
    bool modularSkin(const SInstanceModularSkin& skin, const std::string& record);
    bool nodes(const res::vector<SNode>& top, const std::string& record);
    bool animations(const SCollada& root);
    bool boundMaterialList(const SCollada& root);
    bool samplerValue(const res::RelPtr<void>& cell, const std::string& record);
    bool effects(const SCollada& root);
    bool materials(const SCollada& root);
    bool controllers(const SCollada& root);
    bool libraries(const SCollada& root);

    // ---- Cells written after the check ----

    /// Notes bytes the walk read a count, reference or text from: nothing written at run time
    /// may lie on them, or what was checked would change under the readers.
    void reads(const void* at, std::uint64_t bytes)
    {
        // Offset 0 stands for "do not note", both for an address outside the arena and while
        // noting is switched off.
        if (const std::uint32_t offset = m_noteReads ? arenaOffset(at) : 0)
            m_read.push_back({offset, offset + bytes, nullptr, nullptr});
    }
    /// Notes a 4-byte cell that post-load processing, construction or release writes. It must lie
    /// in the data part of an image (from its root record on), never on a header.
    template <class T>
    bool writes(const T& cell, const std::string& record)
    {
        static_assert(sizeof(T) == 4, "run-time cells are words");
        const std::uint32_t offset = arenaOffset(&cell);
        if (!offset || !inDataPart(offset))
            return fail(record, "run-time cell outside the image's data");
        // The type is kept so that the final comparison can tell one cell reached twice from two
        // different cells at one place. The name pointer stays null for now, because
        // `m_writtenNames` still grows and may move its strings.
        m_written.push_back({offset, offset + 4, &typeid(T), nullptr});
        m_writtenNames.push_back(record);
        return true;
    }
    /// The arena offset of `at` when it lies in the arena (cells read through a copy do not).
    static std::uint32_t arenaOffset(const void* at) { return res::Arena::Instance().offsetOf(at); }
    bool inDataPart(std::uint32_t offset) const
    {
        return dataPartOf(m_file, offset) ||
               (m_foreign && m_foreign->isLoaded() && dataPartOf(*m_foreign, offset));
    }
    static bool dataPartOf(const res::File& file, std::uint32_t offset)
    {
        const collada::SCollada* root = file.getRoot();
        if (!root)
            return false;
        // Turns the root record's address into an arena offset, the unit in which cells and images
        // are compared. The data part runs from there to the end of the image.
        const std::uint32_t data =
            static_cast<std::uint32_t>(reinterpret_cast<const char*>(root) - res::Arena::Base);
        // All 4 bytes have to fit: in an image that ends at offset 5096, a cell at 5092 is
        // accepted and one at 5093 is not. The sums are 64-bit, so they cannot wrap near the top
        // of the offset range.
        return offset >= data &&
               std::uint64_t(offset) + 4 <= std::uint64_t(file.getImageOffset()) + file.getImageSize();
    }
    /// False when a written cell lies on bytes the walk read, or on another written cell.
    bool writtenCellsApart();

    // A half-open range of arena offsets, `Begin` included and `End` not. The last two fields stay
    // null for bytes that were read.
    struct SRange
    {
        std::uint64_t Begin;
        std::uint64_t End;
        const std::type_info* Kind; ///< written cells: the cell's type
        const std::string* Name;    ///< written cells: the record named in the log
    };

    const res::File& m_file;
    const res::File* m_foreign = nullptr;
    std::string m_record;
    const char* m_why = nullptr;
    // Arena offsets of the nodes reached so far. The set is kept for the whole walk, so a node
    // shared by two visual scenes is refused just like one that appears twice in a single tree.
    std::unordered_set<std::uint32_t> m_nodesSeen;
    // In the order of the walk, with overlaps and repeats, until `writtenCellsApart` sorts it.
    std::vector<SRange> m_read;
    // False only while `boundMaterialList` follows its links.
    bool m_noteReads = true;
    std::vector<SRange> m_written;
    // Entry i names the record of entry i of `m_written`, as long as that list is unsorted.
    std::vector<std::string> m_writtenNames;
};

/// The same reference cell, read as a reference to a record of type `T`.
template <class T, class U>
res::RelPtr<T> retype(const res::RelPtr<U>& cell)
{
    // The copy lives outside the arena, so checks made on it note no read cell; the caller notes
    // the original where that matters.
    res::RelPtr<T> typed;
    typed.setRaw(cell.raw());
    return typed;
}

// Builds the names for the log step by step: entry 2 of the channels of animation 3 becomes
// "animation 3 channel 2".
std::string at(const std::string& record, std::uint64_t i)
{
    return record + " " + std::to_string(i);
}

// Checks the members that plain instances and emitter instances have in common. It is a template
// because the two record types are checked through the same member names.
template <class Instance>
bool CImageWalk::instanceHead(const Instance& instance, const std::string& record)
{
    return string(instance.ExternalFile, record + " external file") &&
           string(instance.URL, record + " URL") &&
           boundMaterials(instance.BoundMaterials, record + " bound material");
}

bool CImageWalk::boundMaterials(const res::vector<SInstanceMaterial>& materials, const std::string& record)
{
    // The plural names the array as a whole; its entries are named by `at` with their index.
    if (!vec(materials, record + "s"))
        return false;
    for (std::uint32_t i = 0; i < materials.size(); ++i)
    {
        const SInstanceMaterial& material = materials[i];
        const std::string name = at(record, i);
        // `AttributeMap` and `Next` are noted as written cells. The same record may also be
        // reached through the root's list of bound materials; that is accepted, since place and
        // type of the cells are then equal.
        if (!string(material.ExternalFile, name + " external file") ||
            !string(material.MaterialURL, name + " URL") || !writes(material.AttributeMap, name) ||
            !writes(material.Next, name))
            return false;
        for (const res::vector<STechniqueVertexInputs>& inputs : material.VertexInputs)
        {
            if (!vec(inputs, name + " vertex inputs"))
                return false;
            for (std::uint32_t t = 0; t < inputs.size(); ++t)
            {
                const STechniqueVertexInputs& technique = inputs[t];
                const std::string techniqueName = at(name + " vertex inputs", t);
                // `array` notes the reference it follows but not the count, which is a separate
                // cell and has to be noted here.
                reads(&technique.PassCount, sizeof(technique.PassCount));
                if (!string(technique.Technique, techniqueName) ||
                    !array(technique.Passes, technique.PassCount, sizeof(SPassVertexInputs), techniqueName))
                    return false;
                // The reference is tested in the loop condition because `array` lets a null
                // reference through even when `PassCount` is not 0.
                for (std::uint32_t p = 0; technique.Passes && p < technique.PassCount; ++p)
                {
                    const SPassVertexInputs& pass = technique.Passes.get()[p];
                    // A pair is 2 bytes, so 5 pairs need 10 bytes, and the list may start at any
                    // offset: alignment 1 replaces the usual 4.
                    if (!array(pass.Pairs, pass.Count, 2, at(techniqueName + " pass", p), 1))
                        return false;
                }
            }
        }
    }
    return true;
}

bool CImageWalk::modularSkin(const SInstanceModularSkin& skin, const std::string& record)
{
    // Both counts are tested before the sum below, where a negative one would turn into a huge
    // unsigned number or cancel part of the other.
    if (skin.CategoryCount < 0 || skin.ExtraSlotCount < 0)
        return fail(record, "negative count");
    // The extra module slots are filled from the category records that follow the counted ones.
    const std::uint64_t categories = std::uint64_t(skin.CategoryCount) + std::uint64_t(skin.ExtraSlotCount);
    // With 3 counted categories and 2 extra slots, 5 records have to be present, and the loop
    // below checks all 5.
    if (!array(skin.Categories, categories, sizeof(SModularSkinCategory), record + " categories"))
        return false;
    for (std::uint64_t c = 0; skin.Categories && c < categories; ++c)
    {
        const SModularSkinCategory& category = skin.Categories.get()[c];
        const std::string name = at(record + " category", c);
        if (!string(category.Name, name) || !string(category.DefaultModule, name + " default module") ||
            !counted(category.ModuleCount, category.Modules, sizeof(SModularSkinModule), name + " modules"))
            return false;
        for (std::int32_t k = 0; category.Modules && k < category.ModuleCount; ++k)
        {
            const res::RelPtr<SInstance>& instance = category.Modules.get()[k].Instance;
            const std::string moduleName = at(name + " module", k);
            // The head is checked only after `optional` has accepted the reference; the order of
            // the two tests keeps a bad reference from being followed.
            if (!optional(instance, moduleName) || (instance && !instanceHead(*instance.get(), moduleName)))
                return false;
        }
    }
    return true;
}

bool CImageWalk::instanceEntries(const res::vector<SInstanceEntry>& entries, const std::string& record)
{
    if (!vec(entries, record + "s"))
        return false;
    for (std::uint32_t i = 0; i < entries.size(); ++i)
    {
        const SInstanceEntry& entry = entries[i];
        const std::string name = at(record, i);
        // Notes type and reference together. The cases below work on retyped copies of
        // `entry.Record`, which note nothing, so this is where a later write onto the entry is
        // caught.
        reads(&entry, sizeof(entry));
        switch (entry.Type)
        {
        case SInstanceEntry::EIT_VISUAL_SCENE:
        {
            // Only the URL is read from a visual-scene instance: its record may end after it.
            const res::RelPtr<SInstance> instance = retype<SInstance>(entry.Record);
            // Asks for 8 bytes instead of the full record size, so a short record at the very end
            // of the image still passes.
            if (!optional(instance, name, 2 * sizeof(std::uint32_t)) ||
                (instance && !string(instance->URL, name + " URL")))
                return false;
            break;
        }
        case SInstanceEntry::EIT_CAMERA:
        case SInstanceEntry::EIT_CONTROLLER:
        case SInstanceEntry::EIT_GEOMETRY:
        case SInstanceEntry::EIT_LIGHT:
        case SInstanceEntry::EIT_CORONAS:
        case SInstanceEntry::EIT_FORCE:
        {
            const res::RelPtr<SInstance> instance = retype<SInstance>(entry.Record);
            if (!optional(instance, name) || (instance && !instanceHead(*instance.get(), name)))
                return false;
            break;
        }
        case SInstanceEntry::EIT_EMITTER:
        case SInstanceEntry::EIT_VNPS_EMITTER:
        {
            const res::RelPtr<SInstanceEmitter> instance = retype<SInstanceEmitter>(entry.Record);
            if (!optional(instance, name))
                return false;
            // An absent record is no failure; this leaves the switch and goes on with the next
            // entry.
            if (!instance)
                break;
            if (!instanceHead(*instance.get(), name) || !vec(instance->Strings, name + " strings"))
                return false;
            for (std::uint32_t s = 0; s < instance->Strings.size(); ++s)
                if (!string(instance->Strings[s], at(name + " string", s)))
                    return false;
            break;
        }
        case SInstanceEntry::EIT_MODULAR_SKIN:
        {
            const res::RelPtr<SInstanceModularSkin> instance = retype<SInstanceModularSkin>(entry.Record);
            // A modular skin has no common instance head: its checks are those of its categories
            // and their modules.
            if (!optional(instance, name) || (instance && !modularSkin(*instance.get(), name)))
                return false;
            break;
        }
        default: // other kinds build nothing and are not read
            break;
        }
    }
    return true;
}

bool CImageWalk::nodes(const res::vector<SNode>& top, const std::string& record)
{
    // Depth first with a stack of arrays, so that a deep tree cannot exhaust the call stack; a
    // node reached twice would be built twice, or forever when the tree loops back.
    struct SLevel
    {
        // Points at an array inside the image, not at a copy, so the offsets used to recognise
        // nodes are those of the image itself.
        const res::vector<SNode>* Nodes;
        std::string Name;
    };
    std::vector<SLevel> pending{{&top, record}};
    while (!pending.empty())
    {
        // Copied before the pop: children pushed later in this round may move the stack's storage,
        // and a reference into it would then dangle.
        const SLevel level = pending.back();
        pending.pop_back();
        if (!vec(*level.Nodes, level.Name))
            return false;
        for (std::uint32_t i = 0; i < level.Nodes->size(); ++i)
        {
            const SNode& node = (*level.Nodes)[i];
            const std::string name = at(level.Name, i);
            // A node is identified by its arena offset, not by its path. Two arrays that overlap
            // by one element are therefore refused at the shared node, and a child array that
            // leads back to an ancestor ends the walk here instead of repeating forever.
            if (!m_nodesSeen.insert(level.Nodes->Data.raw() + i * sizeof(SNode)).second)
                return fail(name, "node reached twice");
            if (!string(node.Id, name + " id") || !string(node.Name, name + " name") ||
                !string(node.Sid, name + " scope id") ||
                !instanceEntries(node.Instances, name + " instance") ||
                !optional(node.UserProperty, name + " user property") ||
                !optional(node.Billboard, name + " billboard"))
                return false;
            // The text lies inside the user-property record, so it can be looked at only after the
            // record itself was accepted above.
            if (node.UserProperty && !string(node.UserProperty->Text, name + " user property"))
                return false;
            // Children are only queued here; the array is checked by `vec` when its turn comes.
            if (!node.Children.empty())
                pending.push_back({&node.Children, name + " child"});
        }
    }
    return true;
}

// Checks the animation library with its channels, then the segment list, the clips and the event
// lists. The later three do not depend on there being any animations.
bool CImageWalk::animations(const SCollada& root)
{
    if (!vec(root.Animations, "animations"))
        return false;
    for (std::uint32_t i = 0; i < root.Animations.size(); ++i)
    {
        const SAnimation& animation = root.Animations[i];
        const std::string name = at("animation", i);
        // `Track` is a run-time cell and is only noted, not followed: what it holds in the file
        // plays no part in the check.
        if (!string(animation.Id, name + " id") || !vec(animation.Samplers, name + " samplers") ||
            !vec(animation.Channels, name + " channels") ||
            !optional(animation.DefaultValue, name + " default value") ||
            !optional(animation.OffsetScale, name + " key encoding") || !writes(animation.Track, name))
            return false;
        for (std::uint32_t c = 0; c < animation.Channels.size(); ++c)
        {
            const SChannel& channel = animation.Channels[c];
            const std::string channelName = at(name + " channel", c);
            if (!string(channel.TargetId, channelName + " target"))
                return false;
            // The parameter word is a string only for material-parameter channels; elsewhere its
            // low byte is a sub-index.
            if (channel.ChannelType == SChannel::MATERIAL_PARAMETER &&
                !string(channel.Parameter, channelName + " parameter"))
                return false;
        }
    }
    if (!optional(root.Segments, "animation segments"))
        return false;
    if (root.Segments)
    {
        const SAnimationSegmentList& list = *root.Segments.get();
        // The count is noted by hand, since `counted` receives it by value and cannot know its
        // address.
        reads(&list.Count, sizeof(list.Count));
        if (!counted(list.Count, list.Segments, sizeof(SAnimationSegment), "animation segments"))
            return false;
        // The segments' data cells are run-time state, cleared at load unread; the key data's
        // place and size are read.
        for (std::int32_t k = 0; list.Segments && k < list.Count; ++k)
        {
            const SAnimationSegment& segment = list.Segments.get()[k];
            // Two words starting at `Offset`, 8 bytes in all. `RefCount` and `Data` are noted as
            // written instead; an overlap between them and these words would be reported at the
            // end.
            reads(&segment.Data.Offset, 2 * sizeof(std::uint32_t));
            if (!writes(segment.Data.RefCount, at("animation segment", k)) ||
                !writes(segment.Data.Data, at("animation segment", k)))
                return false;
        }
    }
    if (!string(root.DefaultClip.Id, "default clip") || !vec(root.AnimationClips, "animation clips"))
        return false;
    for (std::uint32_t i = 0; i < root.AnimationClips.size(); ++i)
        if (!string(root.AnimationClips[i].Id, at("animation clip", i)))
            return false;
    if (!optional(root.Events, "animation events"))
        return false;
    if (root.Events)
    {
        const SAnimationEvents& events = *root.Events.get();
        reads(&events.ListCount, sizeof(events.ListCount));
        // This count is unsigned, so `array` is used directly, without the test for negative
        // values that the segments need.
        if (!array(events.Lists, events.ListCount, sizeof(SAnimationEventList), "animation event lists"))
            return false;
        for (std::uint32_t l = 0; events.Lists && l < events.ListCount; ++l)
        {
            const SAnimationEventList& list = events.Lists.get()[l];
            const std::string name = at("animation event list", l);
            reads(&list.Count, sizeof(list.Count));
            // The names are an array of string cells; its range is checked first, so the loop
            // below can read the cells and then check each text.
            if (!array(list.Names, list.Count, sizeof(res::String), name))
                return false;
            for (std::uint32_t n = 0; list.Names && n < list.Count; ++n)
                if (!string(list.Names.get()[n], at(name + " name", n)))
                    return false;
        }
    }
    return true;
}

// Follows a sampler parameter in two steps, from the value cell to the sampler value and from
// there to its slot. Null is accepted at both steps. The slot's `Image` is noted as a written
// cell.
bool CImageWalk::samplerValue(const res::RelPtr<void>& cell, const std::string& record)
{
    // Post-load processing writes the image into the slot the sampler value names.
    const res::RelPtr<SSamplerValue> value = retype<SSamplerValue>(cell);
    // Needed because `value` is a local copy of the cell.
    reads(&cell, sizeof(cell));
    return optional(value, record + " value") &&
           (!value || (optional(value->Slot, record + " image") &&
                       (!value->Slot || writes(value->Slot->Image, record + " image"))));
}

bool CImageWalk::effects(const SCollada& root)
{
    if (!vec(root.Effects, "effects"))
        return false;
    for (std::uint32_t i = 0; i < root.Effects.size(); ++i)
    {
        const SEffect& effect = root.Effects[i];
        const std::string name = at("effect", i);
        if (!string(effect.Id, name + " id"))
            return false;
        for (int list = 0; list < 4; ++list)
        {
            // An effect holds four parameter lists, which `getParamList` addresses by number 0 to
            // 3; they are checked alike and named by that number in the log.
            const res::vector<SNewParam>& params = effect.getParamList(list);
            const std::string listName = at(name + " parameter list", list);
            if (!vec(params, listName))
                return false;
            // The value is followed only for sampler types. For other types only the name and the
            // reference to the element count are checked here.
            for (std::uint32_t p = 0; p < params.size(); ++p)
                if (!string(params[p].Name, at(listName + " parameter", p)) ||
                    !optional(params[p].ElementCount, at(listName + " parameter", p) + " count") ||
                    (SParam::isSampler(params[p].Type) &&
                     !samplerValue(params[p].Value, at(listName + " parameter", p))))
                    return false;
        }
        if (!vec(effect.NullTechniques, name + " techniques") ||
            !vec(effect.GLES2Techniques, name + " techniques"))
            return false;
        for (std::uint32_t t = 0; t < effect.NullTechniques.size(); ++t)
        {
            const STechnique<SPassNull>& technique = effect.NullTechniques[t];
            const std::string techniqueName = at(name + " technique", t);
            if (!string(technique.Name, techniqueName) || !vec(technique.Passes, techniqueName + " passes"))
                return false;
            // For these passes only the range of the binds is checked; the passes of the other
            // technique list below also have shader texts and bind symbols to check.
            for (std::uint32_t p = 0; p < technique.Passes.size(); ++p)
                if (!vec(technique.Passes[p].Binds, at(techniqueName + " pass", p) + " binds"))
                    return false;
        }
        for (std::uint32_t t = 0; t < effect.GLES2Techniques.size(); ++t)
        {
            const STechnique<SPassGLES2>& technique = effect.GLES2Techniques[t];
            const std::string techniqueName = at(name + " technique", t);
            if (!string(technique.Name, techniqueName) || !vec(technique.Passes, techniqueName + " passes"))
                return false;
            for (std::uint32_t p = 0; p < technique.Passes.size(); ++p)
            {
                const SPassGLES2& pass = technique.Passes[p];
                const std::string passName = at(techniqueName + " pass", p);
                if (!string(pass.VertexShader, passName + " vertex shader") ||
                    !string(pass.VertexDefines, passName + " vertex defines") ||
                    !string(pass.FragmentShader, passName + " fragment shader") ||
                    !string(pass.FragmentDefines, passName + " fragment defines") ||
                    !vec(pass.Binds, passName + " binds"))
                    return false;
                // The bind records are in range by now, so their symbol cells can be read and the
                // texts checked.
                for (std::uint32_t b = 0; b < pass.Binds.size(); ++b)
                    if (!string(pass.Binds[b].Symbol, at(passName + " bind", b)))
                        return false;
            }
        }
    }
    return true;
}

bool CImageWalk::materials(const SCollada& root)
{
    if (!vec(root.Materials, "materials"))
        return false;
    for (std::uint32_t i = 0; i < root.Materials.size(); ++i)
    {
        const SMaterial& material = root.Materials[i];
        const std::string name = at("material", i);
        // `Effect` is a run-time cell like an animation's `Track`: noted as written and not
        // followed. The effect's URL, in contrast, is text and must end inside the image.
        if (!string(material.Id, name + " id") || !string(material.ExternalFile, name + " external file") ||
            !string(material.EffectURL, name + " effect URL") ||
            !vec(material.Params, name + " parameters") || !writes(material.Effect, name))
            return false;
        for (std::uint32_t p = 0; p < material.Params.size(); ++p)
        {
            const SParam& param = material.Params[p];
            const std::string paramName = at(name + " parameter", p);
            if (!string(param.Name, paramName) || !optional(param.ElementCount, paramName + " count"))
                return false;
            // Values of other types are passed over; only a sampler's value leads to further
            // records and to a cell that is written.
            if (!SParam::isSampler(param.Type))
                continue;
            if (!samplerValue(param.Value, paramName))
                return false;
        }
    }
    return true;
}

bool CImageWalk::controllers(const SCollada& root)
{
    if (!vec(root.Controllers, "controllers"))
        return false;
    for (std::uint32_t i = 0; i < root.Controllers.size(); ++i)
    {
        const SController& controller = root.Controllers[i];
        const std::string name = at("controller", i);
        // Both branches below read the record through a retyped copy, so the cell that holds the
        // reference is noted here.
        reads(&controller.Record, sizeof(controller.Record));
        if (!string(controller.Id, name + " id"))
            return false;
        // The kind decides how the one record reference is read. A controller of any other kind
        // passes with only its id checked.
        if (controller.Kind == SController::EK_SKIN)
        {
            const res::RelPtr<SSkin> record = retype<SSkin>(controller.Record);
            if (!optional(record, name + " skin"))
                return false;
            if (!record)
                continue;
            const SSkin& skin = *record.get();
            reads(&skin.JointCount, sizeof(skin.JointCount));
            // One count governs three arrays. For 30 joints the matrices need 30 × 64 = 1920 bytes
            // and the boxes 30 × 24 = 720. `JointBoxCount` only decides whether the boxes are
            // checked at all; their number comes from `JointCount`.
            if (!writes(skin.InfluenceBuffer, name + " skin") || !string(skin.Source, name + " source") ||
                !counted(skin.JointCount, skin.JointNames, sizeof(res::String), name + " joint names") ||
                !counted(skin.JointCount, skin.InverseBindMatrices, 16 * sizeof(float),
                         name + " bind matrices") ||
                (skin.JointBoxCount != 0 &&
                 !counted(skin.JointCount, skin.JointBoxes, 6 * sizeof(float), name + " joint boxes")))
                return false;
            for (std::int32_t j = 0; skin.JointNames && j < skin.JointCount; ++j)
                if (!string(skin.JointNames.get()[j], at(name + " joint", j)))
                    return false;
        }
        else if (controller.Kind == SController::EK_MORPH)
        {
            const res::RelPtr<SMorph> record = retype<SMorph>(controller.Record);
            if (!optional(record, name + " morph"))
                return false;
            if (!record)
                continue;
            reads(&record->TargetCount, sizeof(record->TargetCount));
            // Targets and weights run in parallel, both with `TargetCount` entries of 4 bytes: 6
            // targets need 24 bytes in each array.
            if (!string(record->Source, name + " source") ||
                !array(record->Targets, record->TargetCount, 4, name + " targets") ||
                !array(record->Weights, record->TargetCount, sizeof(float), name + " weights"))
                return false;
            // Post-load processing turns each target index into a reference.
            for (std::uint32_t t = 0; record->Targets && t < record->TargetCount; ++t)
                if (!writes(record->Targets.get()[t], at(name + " target", t)))
                    return false;
        }
    }
    return true;
}

// Checks the remaining libraries and, at the end, the instances of the scene itself. The arrays
// come first, all together, so the loops below can index any of them.
bool CImageWalk::libraries(const SCollada& root)
{
    if (!vec(root.Cameras, "cameras") || !vec(root.Lights, "lights") || !vec(root.Images, "images") ||
        !vec(root.Geometries, "geometries") || !vec(root.Emitters, "emitters") ||
        !vec(root.VNPSEmitters, "emitters") || !vec(root.Forces, "forces") || !vec(root.Coronas, "coronas") ||
        !vec(root.VisualScenes, "visual scenes"))
        return false;
    for (std::uint32_t i = 0; i < root.Cameras.size(); ++i)
        if (!string(root.Cameras[i].Id, at("camera", i)) || !string(root.Cameras[i].Target, at("camera", i)))
            return false;
    for (std::uint32_t i = 0; i < root.Lights.size(); ++i)
        if (!string(root.Lights[i].Id, at("light", i)))
            return false;
    for (std::uint32_t i = 0; i < root.Images.size(); ++i)
        if (!string(root.Images[i].Id, at("image", i)) || !string(root.Images[i].FileName, at("image", i)) ||
            !writes(root.Images[i].Texture, at("image", i)))
            return false;
    for (std::uint32_t i = 0; i < root.Geometries.size(); ++i)
    {
        // The mesh's streams and groups are checked when the geometry is built; its head here.
        const SGeometry& geometry = root.Geometries[i];
        const std::string name = at("geometry", i);
        if (!string(geometry.Id, name))
            return false;
        // An external geometry, or one without a mesh, has nothing more to check here; its id was
        // checked above.
        if (geometry.External || !geometry.Mesh)
            continue;
        if (!optional(geometry.Mesh, name + " mesh"))
            return false;
        const SMesh& mesh = *geometry.Mesh.get();
        // Notes the head of the mesh in one piece: four words and the reference to the groups. A
        // run-time cell that lies on them is refused at the end.
        reads(&mesh, 4 * sizeof(std::uint32_t) + sizeof(mesh.Groups));
        // `Vertices` has two readings. An interleaved mesh has a single block record there, any
        // other mesh an array of `Count` stream records; the flag selects the type and with it the
        // number of bytes that must be present.
        if (!array(mesh.Groups, mesh.getGroupCount(), sizeof(SMeshBuffer), name + " mesh groups") ||
            (mesh.Interleaved
                 ? !optional(retype<SInterleavedVertices>(mesh.Vertices), name + " mesh vertices")
                 : !array(retype<SVertexStreamRecord>(mesh.Vertices), mesh.Count, sizeof(SVertexStreamRecord),
                          name + " mesh streams")))
            return false;
        // The buffers made from the data, and the data cells release clears.
        for (std::uint32_t g = 0; mesh.Groups && g < mesh.getGroupCount(); ++g)
        {
            // The three cells of a group are noted as written and not followed. Two groups whose
            // records overlap show up when the written cells are compared.
            const SMeshBuffer& group = mesh.Groups.get()[g];
            if (!writes(group.Indices, name + " mesh group") ||
                !writes(group.IndexBuffer, name + " mesh group") ||
                !writes(group.MeshBuffer, name + " mesh group"))
                return false;
        }
        if (const SInterleavedVertices* block = mesh.getInterleaved())
        {
            // The stream tables and dequantisation records are read as words and floats.
            const std::string vertices = name + " mesh vertices";
            // The data and buffer cells are written, while the four tables after them are read, so
            // the tables are checked in full and noted as read.
            if (!writes(block->Data, vertices) || !writes(block->Buffer, vertices) ||
                !vec(block->Offsets, vertices + " offsets") ||
                !vec(block->ValueTypes, vertices + " value types") ||
                !vec(block->ComponentCounts, vertices + " component counts") ||
                !vec(block->Dequantisation, vertices + " dequantisation"))
                return false;
            // An entry may be null. One that is not must have 6 floats, 24 bytes, available from
            // its place on.
            for (std::uint32_t k = 0; k < block->Dequantisation.size(); ++k)
                if (!optional(block->Dequantisation[k], at(vertices + " dequantisation", k),
                              6 * sizeof(float)))
                    return false;
        }
        else
            for (std::uint32_t k = 0; mesh.Vertices && k < mesh.Count; ++k)
            {
                const SVertexStreamRecord& stream = mesh.getStreams()[k];
                if (!writes(stream.Data, name + " mesh stream") ||
                    !writes(stream.Buffer, name + " mesh stream"))
                    return false;
            }
    }
    for (std::uint32_t i = 0; i < root.Emitters.size(); ++i)
    {
        const SEmitter& emitter = root.Emitters[i];
        const std::string name = at("emitter", i);
        if (!string(emitter.Id, name) || !optional(emitter.Shape, name + " shape"))
            return false;
        // The node URL is checked, and `MeshInstance` noted as written, only for emitters that
        // take their mesh from a scene node; for other sources the two cells are left alone.
        if (emitter.MeshSource == SEmitter::EMS_SCENE_NODE && emitter.Shape &&
            (!string(emitter.Shape->NodeURL, name + " shape node") ||
             !writes(emitter.Shape->MeshInstance, name + " shape")))
            return false;
    }
    for (std::uint32_t i = 0; i < root.VNPSEmitters.size(); ++i)
        if (!string(root.VNPSEmitters[i].Id, at("emitter", i)))
            return false;
    for (std::uint32_t i = 0; i < root.Forces.size(); ++i)
        if (!string(root.Forces[i].Id, at("force", i)))
            return false;
    for (std::uint32_t i = 0; i < root.Coronas.size(); ++i)
        if (!string(root.Coronas[i].Id, at("coronas", i)) || !string(root.Coronas[i].Name, at("coronas", i)))
            return false;
    for (std::uint32_t i = 0; i < root.VisualScenes.size(); ++i)
    {
        const SVisualScene& scene = root.VisualScenes[i];
        const std::string name = at("visual scene", i);
        // The node trees are walked one scene after the other, with the set of nodes already seen
        // carried over from scene to scene.
        if (!string(scene.Id, name) || !string(scene.Name, name) || !nodes(scene.Nodes, name + " node"))
            return false;
    }
    return instanceEntries(root.Scene, "scene instance");
}

bool CImageWalk::walk()
{
    const SCollada* rootRecord = m_file.getRoot();
    // A file without a root record has nothing to walk and passes.
    if (!rootRecord)
        return true;
    res::RelPtr<SCollada> root;
    root.set(rootRecord);
    // Has to succeed before `rootRecord` is used: it makes sure that the complete root record lies
    // in a range of the image, so the members read below are really there.
    if (!optional(root, "root record"))
        return false;
    // The chain stops at the first false, so later steps do not run on an image already refused.
    // `writtenCellsApart` must stay the last link, because only then are both lists complete.
    return string(rootRecord->Version, "version") && writes(rootRecord->FullPath, "root record") &&
           writes(rootRecord->InstanceMaterials, "root record") &&
           writes(rootRecord->PostProcessed, "root record") && boundMaterialList(*rootRecord) &&
           animations(*rootRecord) && effects(*rootRecord) && materials(*rootRecord) &&
           controllers(*rootRecord) && libraries(*rootRecord) && writtenCellsApart();
}

bool CImageWalk::writtenCellsApart()
{
    // Done before the sort, while index i still means the same record in both lists, and after the
    // last addition, so the strings no longer move.
    for (std::size_t i = 0; i < m_written.size(); ++i)
        m_written[i].Name = &m_writtenNames[i];
    const auto byBegin = [](const SRange& a, const SRange& b) { return a.Begin < b.Begin; };
    std::sort(m_read.begin(), m_read.end(), byBegin);
    std::sort(m_written.begin(), m_written.end(), byBegin);
    // Read ranges may nest (a string inside a string); the longest end so far covers them all.
    std::vector<std::uint64_t> readEnd(m_read.size());
    // A running maximum. For reads [100, 200) and [120, 130) both entries become 200, so a cell at
    // 150 is caught although the nearest read range before it already ended at 130.
    for (std::size_t i = 0; i < m_read.size(); ++i)
        readEnd[i] = std::max(m_read[i].End, i ? readEnd[i - 1] : 0);
    for (std::size_t i = 0; i < m_written.size(); ++i)
    {
        const SRange& cell = m_written[i];
        // The same cell reached again through a shared record is written to the same effect.
        if (i && m_written[i - 1].Begin == cell.Begin && *m_written[i - 1].Kind == *cell.Kind)
            continue;
        // The cells are sorted and all 4 bytes long, so comparing neighbours is enough. Cells at
        // 100 and 102 collide, since the first ends at 104; cells at 100 and 104 do not. Two cells
        // of different types at the same place are refused here as well.
        if (i && m_written[i - 1].End > cell.Begin)
            return fail(*cell.Name, "run-time cell on another record's run-time cell");
        // The last read range that begins before the cell ends.
        const auto next =
            std::lower_bound(m_read.begin(), m_read.end(), SRange{cell.End, 0, nullptr, nullptr}, byBegin);
        if (next != m_read.begin() && readEnd[(next - m_read.begin()) - 1] > cell.Begin)
            return fail(*cell.Name, "run-time cell on a reference, count or text the image is read by");
    }
    return true;
}

bool CImageWalk::boundMaterialList(const SCollada& root)
{
    // Releasing the file walks the root's list of bound materials and writes into each record; the
    // list starts from the file's own head.
    std::unordered_set<std::uint32_t> seen;
    std::uint64_t i = 0;
    // The links are rewritten as the run time links its records: they are run-time cells.
    m_noteReads = false;
    struct SRestore
    {
        bool& Flag;
        // The destructor switches noting back on at whichever return ends the function, so the
        // checks that follow are noted again.
        ~SRestore() { Flag = true; }
    } restore{m_noteReads};
    for (const res::RelPtr<SInstanceMaterial>* link = &root.InstanceMaterials; *link; ++i)
    {
        const std::string name = at("bound material list entry", i);
        if (!optional(*link, name))
            return false;
        // Records are recognised by their arena offset. A list such as A, B, A fails at entry 2;
        // without the set the loop would not end.
        if (!seen.insert(link->raw()).second)
            return fail(name, "list loops back");
        if (!writes(link->get()->AttributeMap, name) || !writes(link->get()->Next, name))
            return false;
        // Moves on to the `Next` cell inside the image, which the following round checks before it
        // is followed.
        link = &link->get()->Next;
    }
    return true;
}

} // namespace

bool checkImageRecords(const res::File& file)
{
    CImageWalk walk(file);
    if (walk.walk())
        return true;
    // Logs the one failure the walk kept, the record first and then the reason; both were set by
    // `fail`.
    os::Printer::logf(ELL_ERROR, "Resource file [%s] refused: %s: %s", file.getName(), walk.record().c_str(),
                      walk.why());
    return false;
}

} // namespace collada
} // namespace vitrel
