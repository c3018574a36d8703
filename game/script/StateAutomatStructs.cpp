/*
 * Turns the bytes of an automaton file into state template records and refuses damaged input on
 * the way. Each static `Read` creates a record of its own class, fills it through the shared base
 * reader and, for the object kinds, the extra fields, then hands it to the caller or drops it.
 * String lengths and the transition count are checked against the bytes left before memory is
 * sized by them. The fields must be read in file order, because the stream position is all that
 * links one step to the next.
 */
#include "game/script/StateAutomatStructs.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"

#include <memory>

namespace Structs
{

namespace
{

// Bounds that only damaged data exceeds: a draw bag is filled with one int per value, and
// expressions are evaluated recursively.
constexpr int kMaxBagSize = 1 << 16;
constexpr int kMaxExpressionDepth = 256;

// Works in `long long` so that a large count times its element size cannot wrap. A negative
// request is refused too: a count of −1 arrives as −4 bytes and fails.
bool BytesLeft(const CMemoryStream& stream, long long bytes)
{
    return bytes >= 0 && bytes <= static_cast<long long>(stream.GetSize()) - stream.GetPos();
}

// Whether the tokens before the target form exactly one complete prefix expression of a bounded
// depth. Operators: 0 takes one operand, 1 to 9 take two; every other token is a leaf.
bool IsCompleteExpression(const std::vector<int>& tokens)
{
    // The last token is the target, so the shortest usable transition is one leaf plus a target.
    if (tokens.size() < 2)
        return false;
    // Example: for 1, 12, 0, 14, 5 the operator 1 pushes 2, leaf 12 lowers it to 1, operator 0
    // pushes 1, and leaf 14 completes both. The stack is empty, so the expression is whole and 5
    // is the target.
    std::vector<int> pending; // operands still needed by each open operator
    const std::size_t end = tokens.size() - 1;
    for (std::size_t i = 0; i < end; ++i)
    {
        const int token = tokens[i];
        if (token >= 0 && token <= 9)
        {
            pending.push_back(token == 0 ? 1 : 2);
            if (static_cast<int>(pending.size()) > kMaxExpressionDepth)
                return false;
            continue;
        }
        // A leaf completes operands upward.
        while (!pending.empty() && --pending.back() == 0)
            pending.pop_back();
        if (pending.empty())
            return true; // further tokens before the target are never read
    }
    return false;
}

} // namespace

bool ReadAutomatString(CMemoryStream& stream, std::string& out)
{
    out.clear();
    // The cast keeps lengths of 32768 and above positive; as a signed short they would be
    // negative.
    const auto length = static_cast<unsigned short>(stream.ReadShort());
    if (stream.HasError() || !BytesLeft(stream, length))
        return false;
    out.resize(length);
    return length == 0 || stream.ReadData(&out[0], length);
}

bool SA_State::ReadBase(CMemoryStream& stream)
{
    type = stream.ReadInt();
    if (!ReadAutomatString(stream, name))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton state: name cut short");
        return false;
    }
    bag_size = stream.ReadInt();
    if (!ReadAutomatString(stream, comment))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton state \"%s\": comment cut short",
                                  name.c_str());
        return false;
    }
    // Only the upper bound is tested, since zero and negative sizes are valid and mean no bag.
    if (bag_size > kMaxBagSize)
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton state \"%s\": bag size %d out of range",
                                  name.c_str(), bag_size);
        return false;
    }
    const int count = stream.ReadInt();
    // This test must precede the `assign` below: it stops a negative count from becoming a huge
    // `size_t`.
    if (stream.HasError() || !BytesLeft(stream, 4LL * count))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR,
                                  "automaton state \"%s\": transition count %d does not fit", name.c_str(),
                                  count);
        return false;
    }
    transitions.assign(static_cast<std::size_t>(count), std::vector<int>());
    for (int i = 0; i < count; ++i)
    {
        std::vector<int>& tokens = transitions[static_cast<std::size_t>(i)];
        if (!stream.Read(tokens))
        {
            vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton state \"%s\": transition %d cut short",
                                      name.c_str(), i);
            return false;
        }
        if (!IsCompleteExpression(tokens))
        {
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "automaton state \"%s\": transition %d has no complete condition; "
                                      "it is never taken",
                                      name.c_str(), i);
            // Emptied rather than erased, so the transitions after it keep their positions and the
            // rest of the record still loads.
            tokens.clear();
        }
    }
    return !stream.HasError();
}

SA_State* SA_State::Read(CMemoryStream& stream)
{
    std::unique_ptr<SA_State> record(new SA_State());
    // Until `release` the pointer owns the record, so a failed read frees the half-filled object.
    return record->ReadBase(stream) ? record.release() : nullptr;
}

bool GameObjectState::ReadGameObjectState(CMemoryStream& stream)
{
    if (!ReadBase(stream) || !ReadAutomatString(stream, animation))
        return false;
    animation_loop = stream.ReadInt();
    animation_speed = stream.ReadInt();
    animation_blend = stream.ReadInt();
    entry_parameter = stream.ReadInt();
    entry_instruction = stream.ReadInt();
    if (stream.HasError() || !ReadAutomatString(stream, trailer))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "automaton state \"%s\": object state fields cut short",
                                  name.c_str());
        return false;
    }
    return true;
}

GameObjectState* GameObjectState::Read(CMemoryStream& stream)
{
    std::unique_ptr<GameObjectState> record(new GameObjectState());
    return record->ReadGameObjectState(stream) ? record.release() : nullptr;
}

IdleState* IdleState::Read(CMemoryStream& stream)
{
    std::unique_ptr<IdleState> record(new IdleState());
    // Only the class created differs from the type-1 reader; the bytes are read by the same
    // method.
    return record->ReadGameObjectState(stream) ? record.release() : nullptr;
}

} // namespace Structs
