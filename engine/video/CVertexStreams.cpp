/*
 * Keeps the layout of a vertex set, one stream per attribute, and copies and measures the vertices
 * behind it. A set lives in a single block: the object, its streams in ascending attribute order,
 * then the dequantisation table. Searches rely on that order, and `End` marks both the end of the
 * streams and the start of the table. The setup methods point streams at buffers and refresh the
 * flag that says whether they share one buffer. The bounding box code at the end works on raw
 * values and knows nothing of streams.
 */
#include "engine/video/CVertexStreams.h"

#include "engine/core/VitrelMemory.h"
#include "engine/os/Printer.h"

#include <cstring>
#include <new>

namespace vitrel
{
namespace video
{

namespace
{

// Each round clears the lowest set bit, so the loop runs once per set bit: 0x16 goes to 0x14, 0x10
// and 0, giving 3.
std::uint32_t bitCount(std::uint32_t v)
{
    std::uint32_t n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

using Inspection = detail::SVertexAttributeTypeInspection;

} // namespace

// Tells whether the buffer reaches the last vertex of [first, end). Without a buffer the answer is
// false even for an empty range.
bool SVertexStream::covers(std::uint32_t first, std::uint32_t end) const
{
    if (!Buffer)
        return false;
    if (end <= first)
        return true;
    // The last vertex needs only its value, not a whole stride: offset 12, stride 20, 8 value
    // bytes and end 10 need 12 + 180 + 8 = 200 bytes. The sum is made in 64 bits so that large
    // ranges cannot wrap.
    const std::uint64_t last = static_cast<std::uint64_t>(Offset) +
                               static_cast<std::uint64_t>(end - 1) * getEffectiveStride() + getValueBytes();
    return last <= Buffer->getSize();
}

// `Attribute` is kept on purpose: the stream keeps its place in the sorted order and can be found
// and filled again.
void SVertexStream::clear()
{
    Buffer.reset();
    Offset = 0;
    ValueType = EVAVT_NONE;
    ComponentCount = 0;
    Stride = 0;
}

// Copies one attribute of vertices [first, end) to the vertices from `destinationFirst` on. The
// value size comes from this stream, so the caller must have matched type and component count, as
// `copyStreams` does.
bool SVertexStream::copyStream(const SVertexStream& source, std::uint32_t first, std::uint32_t end,
                               int destinationFirst)
{
    if (end <= first)
        return true;
    // The copy steps by each stream's own stride: a stream of stride 0 holds one value that
    // every vertex shares, so only that value is read or written.
    const std::uint32_t bytes = getValueBytes();
    // `to` is at least 1 here because empty ranges have already returned, so `to - 1` cannot wrap.
    const auto fits = [bytes](const SVertexStream& s, std::uint32_t to)
    {
        return s.Buffer &&
               static_cast<std::uint64_t>(s.Offset) + static_cast<std::uint64_t>(to - 1) * s.Stride + bytes <=
                   s.Buffer->getSize();
    };
    // Both sides are tested before mapping, so a refused copy writes nothing. Copying [5, 10) to 0
    // needs ten source vertices but only five in the destination.
    if (destinationFirst < 0 || !fits(source, end) ||
        !fits(*this, static_cast<std::uint32_t>(destinationFirst) + (end - first)))
    {
        os::Printer::logf(ELL_ERROR, "vertex copy of [%u, %u) to %d lies outside its buffers", first, end,
                          destinationFirst);
        return false;
    }
    SMapBufferRead in(source.Buffer, EBRMA_CLIENT);
    SMapBufferWrite out(Buffer, EBMA_CLIENT_WRITE);
    if (in.Pointer == nullptr || out.Pointer == nullptr)
        return false;
    const std::uint8_t* src = static_cast<const std::uint8_t*>(in.Pointer) + source.Offset;
    std::uint8_t* dst = static_cast<std::uint8_t*>(out.Pointer) + Offset;
    for (std::uint32_t v = first; v < end; ++v)
    {
        // The destination index counts from the start of the range: with first 5 and destination
        // 0, vertex 7 goes to 2.
        const std::size_t to =
            static_cast<std::size_t>(static_cast<std::uint32_t>(destinationFirst) + v - first);
        // Source and destination may be the same buffer, and `memmove` allows a value to overlap
        // its own target.
        std::memmove(dst + to * Stride, src + static_cast<std::size_t>(v) * source.Stride, bytes);
    }
    return true;
}

// Makes the single block and constructs its parts in place. `streams`, when given, holds
// `streamCount` entries in ascending attribute order; `dequantisation` holds a scale and an offset
// vector for each of the `texCoordCount` + 1 table entries.
boost::intrusive_ptr<CVertexStreams>
CVertexStreams::allocate(std::uint32_t vertexCount, std::uint32_t attributeMask, std::uint8_t texCoordCount,
                         std::uint8_t streamCount, const SVertexStream* streams,
                         const core::vector3d<float>* dequantisation)
{
    // Attributes 30 and 31 do not exist; streams for them would index the attribute tables
    // out of range.
    attributeMask &= EVA_VALID_MASK;
    const std::uint32_t available = bitCount(attributeMask);
    // Each stream uses up one attribute bit. With more streams than bits, the search for the next
    // bit below would find none and shift out of range.
    if (streamCount > available)
        streamCount = static_cast<std::uint8_t>(available);

    const std::size_t tableEntries = static_cast<std::size_t>(texCoordCount) + 1;
    const std::size_t bytes =
        sizeof(CVertexStreams) + sizeof(SVertexStream) * streamCount + sizeof(SDequantisation) * tableEntries;
    void* block = VitrelAlloc(bytes, memory::EMH_DEFAULT);
    CVertexStreams* result = new (block) CVertexStreams();
    result->AttributeMask = attributeMask;
    result->VertexCount = vertexCount;
    result->TexCoordCount = texCoordCount;
    result->StreamCount = streamCount;
    // These flags suit a set without buffers and are not worked out from `streams`; `clone`
    // replaces them with its own.
    result->Flags = EVSF_HOMOGENEOUS | EVSF_CLIENT_DATA;

    SVertexStream* out = result->getStreams();
    std::uint32_t remaining = attributeMask;
    for (std::uint32_t i = 0; i < streamCount; ++i)
    {
        std::uint16_t attribute = 0;
        // Takes the lowest bit still unused, which creates the ascending order: mask 0x0B gives
        // streams for attributes 0, 1 and 3.
        while ((remaining & (1u << attribute)) == 0)
            ++attribute;
        remaining &= ~(1u << attribute);
        SVertexStream* s = new (out + i) SVertexStream();
        if (streams != nullptr)
            *s = streams[i];
        // Written after the copy, so the mask decides the attribute whatever the source stream
        // carried.
        s->Attribute = attribute;
    }
    result->End = out + streamCount;

    SDequantisation* table = new (result->End) SDequantisation[tableEntries];
    if (dequantisation != nullptr)
        for (std::size_t i = 0; i < tableEntries; ++i)
        {
            table[i].Scale = dequantisation[2 * i];
            table[i].Offset = dequantisation[2 * i + 1];
        }
    return boost::intrusive_ptr<CVertexStreams>(result);
}

boost::intrusive_ptr<CVertexStreams> CVertexStreams::allocate(std::uint32_t attributeMask)
{
    // Bit 0, the position, is forced in, and bits 1 to 16 are counted as texture coordinates: 0x6
    // becomes 0x7, with three streams and two coordinates.
    attributeMask = (attributeMask | 1u) & EVA_VALID_MASK;
    const std::uint32_t texCoords = bitCount(attributeMask & 0x1FFFEu);
    return allocate(0, attributeMask, static_cast<std::uint8_t>(texCoords),
                    static_cast<std::uint8_t>(bitCount(attributeMask)), nullptr, nullptr);
}

boost::intrusive_ptr<CVertexStreams> CVertexStreams::allocate(std::uint8_t texCoordCount,
                                                              std::uint32_t extraMask)
{
    // There are 16 texture-coordinate attributes; more bits would spill into the normal and
    // beyond.
    const std::uint32_t coordinates = texCoordCount < 16 ? texCoordCount : 16;
    // Two coordinates and no extras give ((1 << 2) - 1) << 1 = 6, and with the position bit 7,
    // hence three streams.
    const std::uint32_t mask = (extraMask & 0x3FFFFFFEu) | 1u | (((1u << coordinates) - 1u) << 1);
    return allocate(0, mask, texCoordCount, static_cast<std::uint8_t>(bitCount(mask)), nullptr, nullptr);
}

// The copy gets its own streams and table but refers to the same buffers; no vertex data is
// duplicated.
boost::intrusive_ptr<CVertexStreams> CVertexStreams::clone() const
{
    boost::intrusive_ptr<CVertexStreams> copy =
        allocate(VertexCount, AttributeMask, TexCoordCount, StreamCount, getStreams(), nullptr);
    // Copied whole, since `allocate` takes the table as loose vector pairs. Both tables have
    // `TexCoordCount` + 1 entries.
    std::memcpy(static_cast<void*>(copy->getDequantisationTable()), getDequantisationTable(),
                sizeof(SDequantisation) * (static_cast<std::size_t>(TexCoordCount) + 1));
    copy->Flags = Flags;
    return copy;
}

CVertexStreams::~CVertexStreams()
{
    // The streams were built with placement new in the tail of the block, so they must be
    // destroyed by hand to release their buffers.
    for (SVertexStream* s = getStreams(); s != End; ++s)
        s->~SVertexStream();
}

void intrusive_ptr_add_ref(const CVertexStreams* streams)
{
    ++streams->ReferenceCount;
}

void intrusive_ptr_release(const CVertexStreams* streams)
{
    if (--streams->ReferenceCount != 0)
        return;
    CVertexStreams* self = const_cast<CVertexStreams*>(streams);
    // The memory came from `VitrelAlloc`, so the destructor is called directly and the block goes
    // back through `VitrelFree`; a plain `delete` would not match.
    self->~CVertexStreams();
    VitrelFree(self);
}

// Searches [from, to) and stops at the first attribute not below the wanted one, which is enough
// in ascending order. A miss gives `End`, even when `to` lies before it.
const SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute, const SVertexStream* from,
                                               const SVertexStream* to) const
{
    for (const SVertexStream* s = from; s != to; ++s)
    {
        if (s->Attribute < attribute)
            continue;
        return s->Attribute == attribute ? s : End;
    }
    return End;
}

SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute, SVertexStream* from, SVertexStream* to)
{
    return const_cast<SVertexStream*>(
        static_cast<const CVertexStreams*>(this)->getStream(attribute, from, to));
}

// Searches the whole set and turns the `End` of a miss into null.
const SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute) const
{
    const SVertexStream* s = getStream(attribute, getStreams(), End);
    return s == End ? nullptr : s;
}

SVertexStream* CVertexStreams::getStream(E_VERTEX_ATTRIBUTE attribute)
{
    SVertexStream* s = getStream(attribute, getStreams(), End);
    return s == End ? nullptr : s;
}

// Unlike `AttributeMask`, which lists the attributes the set has room for, this counts just the
// streams that have a buffer now.
std::uint32_t CVertexStreams::getActiveAttributeMask() const
{
    std::uint32_t mask = 0;
    for (const SVertexStream* s = getStreams(); s != End; ++s)
        if (s->Buffer)
            mask |= 1u << s->Attribute;
    return mask;
}

bool CVertexStreams::isHomogeneous(std::uint32_t mask) const
{
    // Attributes the set lacks are ignored, so a mask that selects no stream yields true.
    mask &= AttributeMask;
    const IBuffer* reference = nullptr;
    for (const SVertexStream* s = getStreams(); s != End; ++s)
    {
        if ((mask & (1u << s->Attribute)) == 0)
            continue;
        if (reference == nullptr)
            reference = s->Buffer.get();
        else if (s->Buffer.get() != reference)
            return false;
    }
    return true;
}

void CVertexStreams::addOffset(int delta)
{
    // The sum is made in signed 64 bits so that a negative delta can be added to an unsigned
    // offset. The result must not fall below zero: offset 8 with delta -12 would wrap to
    // 4294967292.
    for (SVertexStream* s = getStreams(); s != End; ++s)
        s->Offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(s->Offset) + delta);
}

void CVertexStreams::updateHomogeneityInternal(bool forceInhomogeneous)
{
    if (forceInhomogeneous)
    {
        Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
        return;
    }
    Flags |= EVSF_HOMOGENEOUS;
    const SVertexStream* begin = getStreams();
    for (const SVertexStream* s = begin; s != End; ++s)
    {
        if (s == begin)
            continue;
        const IBuffer* previous = (s - 1)->Buffer.get();
        if (previous != nullptr && s->Buffer && s->Buffer.get() != previous)
        {
            Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
            return;
        }
    }
}

// Works out both flags afresh from the buffers. They start at their final value for an empty set,
// and the loop can only clear them, so `keepInhomogeneous` holds to the end.
void CVertexStreams::updateStates(bool keepInhomogeneous)
{
    if (keepInhomogeneous)
        Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
    else
        Flags |= EVSF_HOMOGENEOUS;
    Flags |= EVSF_CLIENT_DATA;
    const IBuffer* previous = nullptr;
    for (const SVertexStream* s = getStreams(); s != End; ++s)
    {
        if (!s->Buffer)
            continue;
        if (s->Buffer->getData() == nullptr)
            Flags &= static_cast<std::uint16_t>(~EVSF_CLIENT_DATA);
        if (previous != nullptr && s->Buffer.get() != previous)
            Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
        // Remembers the last buffer seen, passing over streams without one, so buffers A, none, B
        // still count as different.
        previous = s->Buffer.get();
    }
}

// `descriptors` runs parallel to the stored streams, including those outside `mask`: with streams
// 0, 1 and 3 and mask 0x9, entries 0 and 2 are read. Streams not selected are cleared, not left as
// they were.
std::uint32_t CVertexStreams::setupStreams(const SVertexStreamData* descriptors, std::uint32_t mask,
                                           bool keepInhomogeneous)
{
    mask &= AttributeMask;
    std::size_t i = 0;
    for (SVertexStream* s = getStreams(); s != End; ++s, ++i)
    {
        if ((mask & (1u << s->Attribute)) == 0 || descriptors == nullptr)
        {
            s->clear();
            continue;
        }
        const SVertexStreamData& d = descriptors[i];
        s->Buffer = d.Buffer;
        s->Offset = d.Offset;
        s->ValueType = d.ValueType;
        s->ComponentCount = d.ComponentCount;
        s->Stride = d.Stride;
    }
    if (keepInhomogeneous)
        Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
    else
        updateHomogeneityInternal(false);
    return mask;
}

// Lays the selected attributes out interleaved in one buffer with their default types, and returns
// the size of a vertex. Defaults of 12 and 8 bytes give offsets 0 and 12 and a stride of 20.
std::uint16_t CVertexStreams::setupStreams(const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t mask)
{
    std::uint32_t sum = 0;
    for (SVertexStream* s = getStreams(); s != End; ++s)
    {
        if ((mask & (1u << s->Attribute)) == 0)
        {
            s->clear();
            continue;
        }
        const Inspection::SDefault& d = Inspection::Defaults[s->Attribute];
        s->Buffer = buffer;
        s->ValueType = d.ValueType;
        s->ComponentCount = d.ComponentCount;
        s->Offset = sum;
        sum += d.ComponentCount * Inspection::valueSize(d.ValueType);
    }
    // The stride is the sum over all selected attributes, so it is known only after the first
    // pass.
    for (SVertexStream* s = getStreams(); s != End; ++s)
        if ((mask & (1u << s->Attribute)) != 0)
            s->Stride = static_cast<std::uint16_t>(sum);
    Flags |= EVSF_HOMOGENEOUS;
    return static_cast<std::uint16_t>(sum);
}

// Takes over the streams both sets have, matched by attribute, and returns their mask. Other
// streams keep their contents, and with nothing in common even the flags stay.
std::uint32_t CVertexStreams::setStreams(const boost::intrusive_ptr<CVertexStreams>& source,
                                         std::uint32_t mask, int offsetDelta, bool keepInhomogeneous)
{
    if (!source)
        return 0;
    const std::uint32_t a = mask & AttributeMask & source->AttributeMask;
    if (a == 0)
        return 0;
    for (SVertexStream* s = getStreams(); s != End; ++s)
    {
        if ((a & (1u << s->Attribute)) == 0)
            continue;
        const SVertexStream* from = source->getStream(static_cast<E_VERTEX_ATTRIBUTE>(s->Attribute));
        if (from == nullptr)
            continue;
        s->Buffer = from->Buffer;
        s->ValueType = from->ValueType;
        s->ComponentCount = from->ComponentCount;
        s->Stride = from->Stride;
        s->Offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(from->Offset) + offsetDelta);
    }
    if (keepInhomogeneous)
        Flags &= static_cast<std::uint16_t>(~EVSF_HOMOGENEOUS);
    else
        updateHomogeneityInternal(false);
    return a;
}

// The returned mask starts as the attributes both sets share and loses the bit of a stream whose
// buffers are missing, whose format differs or whose copy fails. One failure does not stop or undo
// the other streams.
std::uint32_t CVertexStreams::copyStreams(const boost::intrusive_ptr<const CVertexStreams>& source,
                                          std::uint32_t first, std::uint32_t end, int destinationFirst,
                                          std::uint32_t mask)
{
    if (!source)
        return 0;
    std::uint32_t a = mask & AttributeMask & source->AttributeMask;
    for (SVertexStream* s = getStreams(); s != End; ++s)
    {
        const std::uint32_t bit = 1u << s->Attribute;
        if ((a & bit) == 0)
            continue;
        const SVertexStream* from = source->getStream(static_cast<E_VERTEX_ATTRIBUTE>(s->Attribute));
        if (from == nullptr || !from->Buffer || !s->Buffer || from->ValueType != s->ValueType ||
            from->ComponentCount != s->ComponentCount || !s->copyStream(*from, first, end, destinationFirst))
            a &= ~bit;
    }
    return a;
}

void CVertexStreams::computeBoundingBox(std::uint32_t first, std::uint32_t end,
                                        core::aabbox3d<float>& box) const
{
    // The first stream is taken as the position, which has the lowest attribute.
    const SVertexStream* position = getStreams();
    if (position == End || !position->Buffer || end < first || !position->covers(first, end))
    {
        if (end > first)
            os::Printer::logf(ELL_ERROR, "bounding box of vertices [%u, %u) outside the position buffer",
                              first, end);
        box.reset(0.0f, 0.0f, 0.0f);
        return;
    }
    SMapBufferRead in(position->Buffer, EBRMA_STORAGE);
    if (in.Pointer == nullptr)
    {
        box.reset(0.0f, 0.0f, 0.0f);
        return;
    }
    const std::uint8_t* data = static_cast<const std::uint8_t*>(in.Pointer) + position->Offset +
                               static_cast<std::size_t>(first) * position->Stride;
    core::computeBoundingBox(data, static_cast<E_VERTEX_ATTRIBUTE_VALUE_TYPE>(position->ValueType),
                             position->ComponentCount, position->Stride, end - first, box);
    // Converting the two corners replaces converting each vertex: offset 10 and scale 0.5 turn the
    // raw range -4 to 8 into 8 to 14. Scales must not be negative, or minimum and maximum would
    // change places.
    if ((Flags & EVSF_QUANTIZED_POSITION) != 0)
    {
        const SDequantisation& q = getDequantisationTable()[0];
        box.MinEdge = q.Offset + q.Scale * box.MinEdge;
        box.MaxEdge = q.Offset + q.Scale * box.MaxEdge;
    }
}

} // namespace video

namespace core
{

namespace
{
// Needs at least one vertex, because vertex 0 seeds both corners. Axes beyond `n` stay 0, so
// two-component positions give a flat box.
template <typename T>
void boxOf(const std::uint8_t* data, std::uint32_t n, std::uint32_t stride, std::uint32_t count,
           aabbox3d<float>& box)
{
    T minimum[3] = {0, 0, 0};
    T maximum[3] = {0, 0, 0};
    for (std::uint32_t k = 0; k < n; ++k)
    {
        std::memcpy(&minimum[k], data + k * sizeof(T), sizeof(T));
        maximum[k] = minimum[k];
    }
    for (std::uint32_t v = 1; v < count; ++v)
    {
        const std::uint8_t* p = data + static_cast<std::size_t>(v) * stride;
        for (std::uint32_t k = 0; k < n; ++k)
        {
            T value;
            // Values are copied out because stream offsets and strides need not be aligned for
            // `T`.
            std::memcpy(&value, p + k * sizeof(T), sizeof(T));
            if (value < minimum[k])
                minimum[k] = value;
            if (value > maximum[k])
                maximum[k] = value;
        }
    }
    // Comparison is done in `T` and converted only here, so large integers are ordered exactly
    // before float rounding.
    box.MinEdge.set(static_cast<float>(minimum[0]), static_cast<float>(minimum[1]),
                    static_cast<float>(minimum[2]));
    box.MaxEdge.set(static_cast<float>(maximum[0]), static_cast<float>(maximum[1]),
                    static_cast<float>(maximum[2]));
}
} // namespace

void computeBoundingBox(const void* data, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                        std::uint32_t componentCount, std::uint32_t stride, std::uint32_t vertexCount,
                        aabbox3d<float>& box)
{
    if (vertexCount == 0)
    {
        box.reset(0.0f, 0.0f, 0.0f);
        return;
    }
    // A fourth component takes no part in the box.
    const std::uint32_t n = componentCount < 3 ? componentCount : 3;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    switch (type)
    {
    case video::EVAVT_BYTE:
        boxOf<signed char>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_UBYTE:
        boxOf<unsigned char>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_SHORT:
        boxOf<short>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_USHORT:
        boxOf<unsigned short>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_INT:
        boxOf<int>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_UINT:
        boxOf<unsigned int>(p, n, stride, vertexCount, box);
        break;
    case video::EVAVT_FLOAT:
        boxOf<float>(p, n, stride, vertexCount, box);
        break;
    // Any other type leaves `box` as the caller passed it.
    default:
        break;
    }
}

} // namespace core
} // namespace vitrel
