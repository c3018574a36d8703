#pragma once

#include <cstdint>

namespace flashrt
{

/// Counts the changes that can make a member look-up by name answer from somewhere other than
/// before: a member added to or dropped from an object's table, a table rebuilt, a prototype link
/// set, an object or a permanent name destroyed (its address may come back as another one), a
/// clip's named children changed, the built-in method maps filled or freed. What a look-up cache
/// remembers holds only while the count stays the same.
class member_layout
{
public:
    static std::uint64_t version() { return s_version; }
    static void changed() { ++s_version; }

private:
    static std::uint64_t s_version;
};

} // namespace flashrt
