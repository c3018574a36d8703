#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

/// One item of a push record.
struct PushItem
{
    static PushItem str(const std::string& text);
    static PushItem f32(float value);
    static PushItem null();
    static PushItem undef();
    static PushItem reg(std::uint8_t n);
    static PushItem boolean(bool value);
    static PushItem f64(double value);
    static PushItem i32(std::int32_t value);
    static PushItem dict8(std::uint8_t index);
    static PushItem dict16(std::uint16_t index);
    /// Any bytes, the type byte included.
    static PushItem raw(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> bytes;
};

/// Writes action records: short and long records, push items, branches to labels (resolved into
/// offsets when the bytes are taken), with-blocks and function definitions whose sizes are
/// computed from their bodies, and raw bytes for malformed records.
class ActionAssembler
{
public:
    /// A record without payload (codes below 0x80).
    ActionAssembler& op(std::uint8_t code);
    /// A long record with its payload; the length field is the payload's size (a payload above
    /// 65535 bytes throws).
    ActionAssembler& record(std::uint8_t code, const std::vector<std::uint8_t>& payload);
    /// Bytes appended as they are.
    ActionAssembler& raw(const std::vector<std::uint8_t>& bytes);
    ActionAssembler& push(const std::vector<PushItem>& items);
    ActionAssembler& end() { return op(0x00); }

    ActionAssembler& label(const std::string& name);
    /// goto (0x99) and branch_if_true (0x9D) to a label of this assembler.
    ActionAssembler& jump(const std::string& name);
    ActionAssembler& branchIfTrue(const std::string& name);
    /// A branch with a fixed offset.
    ActionAssembler& jumpBy(std::uint8_t code, std::int16_t offset);

    ActionAssembler& constantPool(const std::vector<std::string>& strings);
    ActionAssembler& storeRegister(std::uint8_t n);
    ActionAssembler& with(const ActionAssembler& body);
    ActionAssembler& defineFunction(const std::string& name, const std::vector<std::string>& args,
                                    const ActionAssembler& body);
    ActionAssembler& defineFunction2(const std::string& name, std::uint8_t registerCount, std::uint16_t flags,
                                     const std::vector<std::pair<std::uint8_t, std::string>>& args,
                                     const ActionAssembler& body);
    ActionAssembler& setTarget(const std::string& target);
    ActionAssembler& gotoFrame(std::uint16_t frame);
    ActionAssembler& gotoLabel(const std::string& label);
    ActionAssembler& gotoFrameExp(std::uint8_t flags);
    ActionAssembler& getUrl(const std::string& url, const std::string& target);
    ActionAssembler& getUrl2(std::uint8_t flags);
    /// A try record (skipped by the interpreter) with the given block sizes.
    ActionAssembler& tryRecord(std::uint16_t trySize, std::uint16_t catchSize, std::uint16_t finallySize);

    /// The code with every branch resolved; an unknown label throws.
    std::vector<std::uint8_t> bytes() const;
    std::size_t size() const { return m_code.size(); }

private:
    std::vector<std::uint8_t> m_code;
    std::map<std::string, std::size_t> m_labels;
    /// Offset of each branch's 16-bit field and the label it goes to.
    std::vector<std::pair<std::size_t, std::string>> m_fixups;
};

} // namespace testsupport
