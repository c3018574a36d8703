#pragma once

#include <string>
#include <vector>

class CMemoryStream;

namespace Structs
{

/// A state template of an automaton file: the base record that every state kind begins with.
/// Integers are big-endian 32-bit; strings a 16-bit byte count and the bytes.
struct SA_State
{
    virtual ~SA_State() = default;

    /// Reads the base fields at the stream's position. False, with a log line, when the record is
    /// cut short, a count does not fit in the bytes left, or a size is out of range. A transition
    /// whose expression is not complete before its target, or nests too deep, is kept empty: it is
    /// never taken.
    bool ReadBase(CMemoryStream& stream);
    /// A new base record read from the stream, or null (logged) when it is damaged.
    static SA_State* Read(CMemoryStream& stream);

    /// Chooses the runtime state class.
    int type = 0;
    /// Empty for a plain state; else the sub-automaton it embeds (a file name, or a name beginning
    /// with "Secondary" for the automaton's secondary names).
    std::string name;
    /// Size of the draw bag; 0 or less: none.
    int bag_size = 0;
    /// Kept, unused.
    std::string comment;
    /// Each transition: the condition expression in prefix order, then the target state number.
    std::vector<std::vector<int>> transitions;
};

/// The state record of type 1, bound to a game object: the base record, then how the state starts
/// (an animation and an instruction).
struct GameObjectState : SA_State
{
    /// Reads the base fields and then this record's own. False (logged) when damaged.
    bool ReadGameObjectState(CMemoryStream& stream);
    /// A new record read from the stream, or null (logged) when it is damaged.
    static GameObjectState* Read(CMemoryStream& stream);

    /// Played on entry; empty: none.
    std::string animation;
    int animation_loop = 0;
    /// Playback speed in percent.
    int animation_speed = 100;
    int animation_blend = 0;
    int entry_parameter = 0;
    /// Run on entry; −1: none.
    int entry_instruction = -1;
    /// Kept, unused.
    std::string trailer;
};

/// The state record of type 2 (the soldier's idle state): laid out as the type-1 record.
struct IdleState : GameObjectState
{
    /// A new record read from the stream, or null (logged) when it is damaged.
    static IdleState* Read(CMemoryStream& stream);
};

/// Reads a 16-bit big-endian byte count and that many bytes. False when cut short.
bool ReadAutomatString(CMemoryStream& stream, std::string& out);

} // namespace Structs
