/*
 * Assembles ActionScript bytecode by appending records to one byte vector, with 16-bit and 32-bit
 * fields low byte first. PushItem builds typed values that push joins into a single record. A
 * branch to a label is written with a zero offset and remembered as a fixup; bytes() fills the
 * offsets into a copy, so labels may come after their branches and the assembler can go on
 * growing. Bodies of with-blocks and functions are separate assemblers, resolved on their own and
 * appended after their header, so labels are not shared between them.
 */
#include "tools/swf/ActionAssembler.h"

#include <cstring>
#include <stdexcept>

namespace testsupport
{

namespace
{

// Keeps the low 16 bits only: 0x1234 becomes 34 12, and a size of 65536 would become 0.
void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putString(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    // The zero is the only end mark, so text holding a zero byte would be read as ending there.
    out.push_back(0);
}

} // namespace

PushItem PushItem::str(const std::string& text)
{
    // The inner braces give a one-element byte list, the type byte 0, to which the value is
    // appended. The other items start the same way with their own type.
    PushItem item{{0}};
    putString(item.bytes, text);
    return item;
}

PushItem PushItem::f32(float value)
{
    std::uint32_t bits;
    // Copies the bit pattern rather than converting the number: 1.0 is 0x3F800000, so the item is
    // 01 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    PushItem item{{1}};
    put32(item.bytes, bits);
    return item;
}

PushItem PushItem::null()
{
    return PushItem{{2}};
}

PushItem PushItem::undef()
{
    return PushItem{{3}};
}

PushItem PushItem::reg(std::uint8_t n)
{
    return PushItem{{4, n}};
}

PushItem PushItem::boolean(bool value)
{
    return PushItem{{5, static_cast<std::uint8_t>(value ? 1 : 0)}};
}

PushItem PushItem::f64(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PushItem item{{6}};
    // The high half goes first, yet each half is low byte first, so this is not a plain
    // little-endian double: 1.0 gives 00 00 F0 3F 00 00 00 00.
    put32(item.bytes, static_cast<std::uint32_t>(bits >> 32));
    put32(item.bytes, static_cast<std::uint32_t>(bits));
    return item;
}

PushItem PushItem::i32(std::int32_t value)
{
    PushItem item{{7}};
    put32(item.bytes, static_cast<std::uint32_t>(value));
    return item;
}

PushItem PushItem::dict8(std::uint8_t index)
{
    return PushItem{{8, index}};
}

PushItem PushItem::dict16(std::uint16_t index)
{
    PushItem item{{9}};
    put16(item.bytes, index);
    return item;
}

PushItem PushItem::raw(std::vector<std::uint8_t> bytes)
{
    return PushItem{std::move(bytes)};
}

ActionAssembler& ActionAssembler::op(std::uint8_t code)
{
    m_code.push_back(code);
    return *this;
}

ActionAssembler& ActionAssembler::record(std::uint8_t code, const std::vector<std::uint8_t>& payload)
{
    // Checked before anything is appended, so a throw leaves the code as it was. The limit comes
    // from the 16-bit length field.
    if (payload.size() > 0xFFFF)
    {
        throw std::length_error("an action record holds at most 65535 payload bytes");
    }
    m_code.push_back(code);
    put16(m_code, static_cast<unsigned>(payload.size()));
    m_code.insert(m_code.end(), payload.begin(), payload.end());
    return *this;
}

ActionAssembler& ActionAssembler::raw(const std::vector<std::uint8_t>& bytes)
{
    m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    return *this;
}

// All items share one record and so its 65535-byte limit; an empty list gives a record of length
// 0.
ActionAssembler& ActionAssembler::push(const std::vector<PushItem>& items)
{
    std::vector<std::uint8_t> payload;
    for (const PushItem& item : items)
    {
        payload.insert(payload.end(), item.bytes.begin(), item.bytes.end());
    }
    return record(0x96, payload);
}

ActionAssembler& ActionAssembler::label(const std::string& name)
{
    // A label is the offset of whatever is appended next. Defining the name again moves it for
    // earlier branches too, since they are resolved only in bytes().
    m_labels[name] = m_code.size();
    return *this;
}

ActionAssembler& ActionAssembler::jump(const std::string& name)
{
    record(0x99, {0, 0});
    // The two zero bytes just written are the last of the code, so the field starts at size - 2.
    // In an empty assembler the record takes 5 bytes and the field is at 3.
    m_fixups.emplace_back(m_code.size() - 2, name);
    return *this;
}

ActionAssembler& ActionAssembler::branchIfTrue(const std::string& name)
{
    record(0x9D, {0, 0});
    m_fixups.emplace_back(m_code.size() - 2, name);
    return *this;
}

ActionAssembler& ActionAssembler::jumpBy(std::uint8_t code, std::int16_t offset)
{
    std::vector<std::uint8_t> payload;
    // The offset counts from the end of the 5-byte record, so -5, written FB FF, leads back to the
    // branch itself. No fixup is kept for it.
    put16(payload, static_cast<std::uint16_t>(offset));
    return record(code, payload);
}

ActionAssembler& ActionAssembler::constantPool(const std::vector<std::string>& strings)
{
    std::vector<std::uint8_t> payload;
    put16(payload, static_cast<unsigned>(strings.size()));
    for (const std::string& s : strings)
    {
        putString(payload, s);
    }
    return record(0x88, payload);
}

ActionAssembler& ActionAssembler::storeRegister(std::uint8_t n)
{
    return record(0x87, {n});
}

ActionAssembler& ActionAssembler::with(const ActionAssembler& body)
{
    // Resolved first, so an unknown label in the body throws before this assembler changes.
    const std::vector<std::uint8_t> code = body.bytes();
    std::vector<std::uint8_t> payload;
    put16(payload, static_cast<unsigned>(code.size()));
    // The record's length covers only the 2-byte size field; the body follows outside the record.
    // A body must stay within 65535 bytes for that field to hold its size.
    record(0x94, payload);
    return raw(code);
}

ActionAssembler& ActionAssembler::defineFunction(const std::string& name,
                                                 const std::vector<std::string>& args,
                                                 const ActionAssembler& body)
{
    const std::vector<std::uint8_t> code = body.bytes();
    std::vector<std::uint8_t> payload;
    putString(payload, name);
    put16(payload, static_cast<unsigned>(args.size()));
    for (const std::string& arg : args)
    {
        putString(payload, arg);
    }
    // The body size closes the header, and the code must come directly after the record, as in
    // with().
    put16(payload, static_cast<unsigned>(code.size()));
    record(0x9B, payload);
    return raw(code);
}

ActionAssembler&
ActionAssembler::defineFunction2(const std::string& name, std::uint8_t registerCount, std::uint16_t flags,
                                 const std::vector<std::pair<std::uint8_t, std::string>>& args,
                                 const ActionAssembler& body)
{
    const std::vector<std::uint8_t> code = body.bytes();
    std::vector<std::uint8_t> payload;
    putString(payload, name);
    put16(payload, static_cast<unsigned>(args.size()));
    payload.push_back(registerCount);
    put16(payload, flags);
    // Each argument has its register number ahead of its name, unlike defineFunction, which writes
    // names alone.
    for (const auto& arg : args)
    {
        payload.push_back(arg.first);
        putString(payload, arg.second);
    }
    put16(payload, static_cast<unsigned>(code.size()));
    record(0x8E, payload);
    return raw(code);
}

ActionAssembler& ActionAssembler::setTarget(const std::string& target)
{
    std::vector<std::uint8_t> payload;
    putString(payload, target);
    return record(0x8B, payload);
}

ActionAssembler& ActionAssembler::gotoFrame(std::uint16_t frame)
{
    std::vector<std::uint8_t> payload;
    put16(payload, frame);
    return record(0x81, payload);
}

ActionAssembler& ActionAssembler::gotoLabel(const std::string& label)
{
    std::vector<std::uint8_t> payload;
    putString(payload, label);
    return record(0x8C, payload);
}

ActionAssembler& ActionAssembler::gotoFrameExp(std::uint8_t flags)
{
    return record(0x9F, {flags});
}

ActionAssembler& ActionAssembler::getUrl(const std::string& url, const std::string& target)
{
    std::vector<std::uint8_t> payload;
    putString(payload, url);
    putString(payload, target);
    return record(0x83, payload);
}

ActionAssembler& ActionAssembler::getUrl2(std::uint8_t flags)
{
    return record(0x9A, {flags});
}

ActionAssembler& ActionAssembler::tryRecord(std::uint16_t trySize, std::uint16_t catchSize,
                                            std::uint16_t finallySize)
{
    // With a zero flags byte the catch variable is given by name, the "e" written last. The blocks
    // are not appended here; the caller adds code matching the three sizes.
    std::vector<std::uint8_t> payload{0};
    put16(payload, trySize);
    put16(payload, catchSize);
    put16(payload, finallySize);
    putString(payload, "e");
    return record(0x8F, payload);
}

std::vector<std::uint8_t> ActionAssembler::bytes() const
{
    // Patching a copy leaves the zero placeholders in place, so each call resolves afresh against
    // the labels known by then.
    std::vector<std::uint8_t> code = m_code;
    for (const auto& fixup : m_fixups)
    {
        const auto found = m_labels.find(fixup.second);
        if (found == m_labels.end())
        {
            throw std::runtime_error("unknown label " + fixup.second);
        }
        // Offsets count from the end of the field, where the record ends: with the field at 3, a
        // label at 5 gives 0 and a label at 0 gives -5. Only 16 bits are stored, so targets must
        // lie within -32768 to 32767.
        const long offset = static_cast<long>(found->second) - static_cast<long>(fixup.first + 2);
        code[fixup.first] = static_cast<std::uint8_t>(offset & 0xFF);
        code[fixup.first + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    }
    return code;
}

} // namespace testsupport
