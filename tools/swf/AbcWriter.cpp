/*
 * Turns an AbcBlock held in memory into the bytes of an ActionScript 3 block, and wraps such bytes
 * in the tags that carry and name them. A caller fills the block's vectors, taking pool indices
 * from addString and addQName, then passes the result of writeAbcBlock to writeDoAbc. Sections
 * follow one another in a fixed order with no separators, so one field too many or too few shifts
 * everything a reader parses after it. Indices, flags and list lengths are not checked against
 * each other.
 */
#include "tools/swf/AbcWriter.h"

namespace testsupport
{

namespace
{

// An override replaces the final number, not the entry total: a pool of 3 strings normally gets
// count 4, and an override of 3 writes 3. Zero is a valid override; any negative value selects the
// computed count.
void writeCount(SwfWriter& w, const AbcBlock& block, AbcTable table, std::size_t computed)
{
    const long long override = block.countOverride[table];
    writeAbcU30(w,
                override >= 0 ? static_cast<std::uint32_t>(override) : static_cast<std::uint32_t>(computed));
}

/// Pools write entries + 1, or 0 when they have none.
void writePoolCount(SwfWriter& w, const AbcBlock& block, AbcTable table, std::size_t entries)
{
    // Index 0 of a pool is implied and not stored, hence the added one: three strings give count 4
    // and indices 1 to 3.
    writeCount(w, block, table, entries == 0 ? 0 : entries + 1);
}

// Shared by instances, classes, scripts and method bodies, which all end with a trait list in the
// same layout.
void writeTraits(SwfWriter& w, const std::vector<AbcTrait>& traits)
{
    writeAbcU30(w, static_cast<std::uint32_t>(traits.size()));
    for (const AbcTrait& t : traits)
    {
        writeAbcU30(w, t.name);
        // Kind goes in the low four bits and attributes in the high four: kind 1 with attributes
        // 0x4 gives 0x41.
        w.writeU8(static_cast<std::uint8_t>((t.kind & 0x0F) | (t.attributes << 4)));
        // This tests the whole kind while the byte above keeps only its low four bits, so kinds
        // must stay within 0 to 15 for the two to agree.
        switch (t.kind)
        {
        case 0:
        case 6:
            writeAbcU30(w, t.slotId);
            writeAbcU30(w, t.index);
            writeAbcU30(w, t.valueIndex);
            if (t.valueIndex != 0)
            {
                w.writeU8(t.valueKind);
            }
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            writeAbcU30(w, t.slotId);
            writeAbcU30(w, t.index);
            break;
        default:
            break;
        }
        // Tested before the shift, so this is bit 0x40 of the byte written above.
        if (t.attributes & 0x4)
        {
            writeAbcU30(w, static_cast<std::uint32_t>(t.metadata.size()));
            for (std::uint32_t m : t.metadata)
            {
                writeAbcU30(w, m);
            }
        }
    }
}

} // namespace

void writeAbcU30(SwfWriter& w, std::uint32_t value)
{
    w.writeVU32(value);
}

AbcCode& AbcCode::u30(std::uint32_t value)
{
    // Encoding through a temporary writer keeps operands in the same form as the block's own
    // integers: 300 becomes AC 02.
    SwfWriter w;
    writeAbcU30(w, value);
    m_bytes.insert(m_bytes.end(), w.bytes().begin(), w.bytes().end());
    return *this;
}

std::uint32_t AbcBlock::addString(const std::string& text)
{
    strings.push_back(text);
    // The size after the append is the index, since pool indices start at 1. Equal texts are not
    // merged; adding one twice gives two indices.
    return static_cast<std::uint32_t>(strings.size());
}

std::uint32_t AbcBlock::addQName(const std::string& text)
{
    AbcMultiname mn;
    mn.kind = 0x07;
    mn.name = addString(text);
    multinames.push_back(mn);
    // This index counts multinames, not strings. After one lone addString, the first addQName
    // stores string index 2 but returns 1.
    return static_cast<std::uint32_t>(multinames.size());
}

std::vector<std::uint8_t> writeAbcBlock(const AbcBlock& b)
{
    SwfWriter w;
    w.writeU16(b.minorVersion);
    w.writeU16(b.majorVersion);

    writePoolCount(w, b, ABC_INTEGERS, b.integers.size());
    // Entries are unsigned, so a negative integer is given as its two's complement bits: -1 is
    // 0xFFFFFFFF and takes 5 bytes.
    for (std::uint32_t v : b.integers)
    {
        writeAbcU30(w, v);
    }
    writePoolCount(w, b, ABC_UINTEGERS, b.uintegers.size());
    for (std::uint32_t v : b.uintegers)
    {
        writeAbcU30(w, v);
    }
    writePoolCount(w, b, ABC_DOUBLES, b.doubles.size());
    for (double v : b.doubles)
    {
        w.writeDouble(v);
    }
    writePoolCount(w, b, ABC_STRINGS, b.strings.size());
    for (const std::string& s : b.strings)
    {
        // The length is in bytes, not characters, and no terminator follows, so a string may hold
        // zero bytes.
        writeAbcU30(w, static_cast<std::uint32_t>(s.size()));
        w.writeBytes(s.data(), s.size());
    }
    writePoolCount(w, b, ABC_NAMESPACES, b.namespaces.size());
    for (const AbcNamespace& ns : b.namespaces)
    {
        w.writeU8(ns.kind);
        writeAbcU30(w, ns.name);
    }
    writePoolCount(w, b, ABC_NS_SETS, b.nsSets.size());
    for (const std::vector<std::uint32_t>& set : b.nsSets)
    {
        writeAbcU30(w, static_cast<std::uint32_t>(set.size()));
        for (std::uint32_t ns : set)
        {
            writeAbcU30(w, ns);
        }
    }
    writePoolCount(w, b, ABC_MULTINAMES, b.multinames.size());
    for (const AbcMultiname& mn : b.multinames)
    {
        w.writeU8(mn.kind);
        switch (mn.kind)
        {
        case 0x07:
        case 0x0D:
            writeAbcU30(w, mn.ns);
            writeAbcU30(w, mn.name);
            break;
        case 0x09:
        case 0x0E:
            writeAbcU30(w, mn.name);
            writeAbcU30(w, mn.nsSet);
            break;
        case 0x0F:
        case 0x10:
            writeAbcU30(w, mn.name);
            break;
        case 0x1B:
        case 0x1C:
            writeAbcU30(w, mn.nsSet);
            break;
        case 0x1D:
            writeAbcU30(w, mn.name);
            writeAbcU30(w, static_cast<std::uint32_t>(mn.params.size()));
            for (std::uint32_t p : mn.params)
            {
                writeAbcU30(w, p);
            }
            break;
        default:
            break;
        }
    }

    // From here on counts are written without the extra one: two methods give 2 and are numbered 0
    // and 1.
    writeCount(w, b, ABC_METHODS, b.methods.size());
    for (const AbcMethodInfo& m : b.methods)
    {
        writeAbcU30(w, static_cast<std::uint32_t>(m.paramTypes.size()));
        writeAbcU30(w, m.returnType);
        for (std::uint32_t t : m.paramTypes)
        {
            writeAbcU30(w, t);
        }
        writeAbcU30(w, m.name);
        w.writeU8(m.flags);
        // The flag alone decides: options listed without 0x08 are left out, and the flag with an
        // empty list writes count 0.
        if (m.flags & 0x08)
        {
            writeAbcU30(w, static_cast<std::uint32_t>(m.options.size()));
            for (const auto& option : m.options)
            {
                writeAbcU30(w, option.first);
                w.writeU8(option.second);
            }
        }
        if (m.flags & 0x80)
        {
            // Names carry no count of their own; a reader expects one for each parameter, so the
            // list must be as long as paramTypes.
            for (std::uint32_t n : m.paramNames)
            {
                writeAbcU30(w, n);
            }
        }
    }

    writeCount(w, b, ABC_METADATA, b.metadata.size());
    for (const AbcMetadata& m : b.metadata)
    {
        writeAbcU30(w, m.name);
        writeAbcU30(w, static_cast<std::uint32_t>(m.items.size()));
        for (const auto& item : m.items)
        {
            writeAbcU30(w, item.first);
            writeAbcU30(w, item.second);
        }
    }

    writeCount(w, b, ABC_CLASSES, b.instances.size());
    for (const AbcInstance& i : b.instances)
    {
        writeAbcU30(w, i.name);
        writeAbcU30(w, i.superName);
        w.writeU8(i.flags);
        if (i.flags & 0x08)
        {
            writeAbcU30(w, i.protectedNs);
        }
        writeAbcU30(w, static_cast<std::uint32_t>(i.interfaces.size()));
        for (std::uint32_t n : i.interfaces)
        {
            writeAbcU30(w, n);
        }
        writeAbcU30(w, i.iinit);
        writeTraits(w, i.traits);
    }
    // No count precedes the class infos, because a reader reuses the instance count. A list of
    // another length would shift the scripts and bodies.
    for (const AbcInitTraits& c : b.classes)
    {
        writeAbcU30(w, c.init);
        writeTraits(w, c.traits);
    }

    writeCount(w, b, ABC_SCRIPTS, b.scripts.size());
    for (const AbcInitTraits& s : b.scripts)
    {
        writeAbcU30(w, s.init);
        writeTraits(w, s.traits);
    }

    writeCount(w, b, ABC_BODIES, b.bodies.size());
    for (const AbcBody& body : b.bodies)
    {
        // Ties the body to its signature by index into the methods table, counted from 0.
        writeAbcU30(w, body.method);
        writeAbcU30(w, body.maxStack);
        writeAbcU30(w, body.localCount);
        writeAbcU30(w, body.initScopeDepth);
        writeAbcU30(w, body.maxScopeDepth);
        writeAbcU30(w, static_cast<std::uint32_t>(body.code.size()));
        w.writeBytes(body.code.data(), body.code.size());
        writeAbcU30(w, static_cast<std::uint32_t>(body.exceptions.size()));
        for (const AbcException& e : body.exceptions)
        {
            writeAbcU30(w, e.from);
            writeAbcU30(w, e.to);
            writeAbcU30(w, e.target);
            writeAbcU30(w, e.type);
            writeAbcU30(w, e.name);
        }
        writeTraits(w, body.traits);
    }
    return w.bytes();
}

void writeDoAbc(SwfWriter& w, const std::string& name, const std::vector<std::uint8_t>& block,
                std::uint32_t flags)
{
    w.beginTag(82, true);
    w.writeU32(flags);
    w.writeString(name.c_str());
    // No length precedes the block, which runs to the end of the tag, so it must come last.
    w.writeBytes(block.data(), block.size());
    w.endTag();
}

void writeSymbolClass(SwfWriter& w, const std::vector<std::pair<std::uint16_t, std::string>>& symbols)
{
    w.beginTag(76);
    // The count keeps 16 bits, so the list must not exceed 65535 pairs.
    w.writeU16(static_cast<std::uint16_t>(symbols.size()));
    for (const auto& symbol : symbols)
    {
        w.writeU16(symbol.first);
        w.writeString(symbol.second.c_str());
    }
    w.endTag();
}

} // namespace testsupport
