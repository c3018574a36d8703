#pragma once

// Writes state-automaton files (".graphml"; binary: big-endian 32-bit ints, strings as a 16-bit
// big-endian byte count and the bytes). Header-only so that the tests that use it need no other
// library.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// One transition: the condition expression in prefix order, then the target state number.
struct GraphmlTransition
{
    std::vector<std::int32_t> expression;
    std::int32_t target = 0;
};

/// One state record: the base fields, and with `objectState` the fields of the object state kind.
struct GraphmlState
{
    std::int32_t type = 0;
    std::string name;
    std::int32_t bagSize = 0;
    std::string comment;
    std::vector<GraphmlTransition> transitions;

    bool objectState = false;
    std::string animation;
    std::int32_t animationLoop = 0;
    std::int32_t animationSpeed = 100;
    std::int32_t animationBlend = 0;
    std::int32_t entryParameter = 0;
    std::int32_t entryInstruction = -1;
    std::string trailer;
};

class GraphmlWriter
{
public:
    GraphmlWriter& Int(std::int32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        return *this;
    }
    GraphmlWriter& Str(const std::string& text)
    {
        m_data.push_back(static_cast<std::uint8_t>(text.size() >> 8));
        m_data.push_back(static_cast<std::uint8_t>(text.size()));
        m_data.insert(m_data.end(), text.begin(), text.end());
        return *this;
    }
    GraphmlWriter& State(const GraphmlState& state)
    {
        Int(state.type).Str(state.name).Int(state.bagSize).Str(state.comment);
        Int(static_cast<std::int32_t>(state.transitions.size()));
        for (const GraphmlTransition& transition : state.transitions)
        {
            Int(static_cast<std::int32_t>(transition.expression.size() + 1));
            for (std::int32_t token : transition.expression)
                Int(token);
            Int(transition.target);
        }
        if (state.objectState)
        {
            Str(state.animation).Int(state.animationLoop).Int(state.animationSpeed).Int(state.animationBlend);
            Int(state.entryParameter).Int(state.entryInstruction).Str(state.trailer);
        }
        return *this;
    }
    /// A whole file: the state count, then the records.
    static std::vector<std::uint8_t> File(const std::vector<GraphmlState>& states)
    {
        GraphmlWriter writer;
        writer.Int(static_cast<std::int32_t>(states.size()));
        for (const GraphmlState& state : states)
            writer.State(state);
        return writer.m_data;
    }

    std::vector<std::uint8_t>& Bytes() { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
};

} // namespace testsupport
