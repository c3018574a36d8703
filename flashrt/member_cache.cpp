#include "flashrt/member_cache.h"

namespace flashrt
{

// Starts above 0, the version of an entry never made.
std::uint64_t member_layout::s_version = 1;

member_cache::entry member_cache::s_entries[1 << ENTRY_BITS];

void member_cache::remember(as_object* object, const permanent_string& name)
{
    // A place already known stays known: stores that the cache does not carry out (a clip's
    // standard property, say) come here each time.
    entry& e = entry_for(object, &name);
    if (e.holds(object, &name))
    {
        return;
    }
    member_site site;
    if (!object->describe_member(name, &site))
    {
        return;
    }
    e.m_object = object;
    e.m_name = &name;
    e.m_version = member_layout::version();
    e.m_site = site;
}

} // namespace flashrt
