#include "flashrt/character.h"

#include "flashrt/flashrt_player.h"

namespace flashrt
{

character::character(player* owner, character* parent, int id, int kind)
    : as_object(owner), m_id(id), m_parent(parent), m_name(&empty_name()), m_own_name(nullptr), m_ratio(0),
      m_depth(0), m_clip_depth(0), m_kind(static_cast<std::int8_t>(kind))
{
}

character::~character()
{
    destruct(m_own_name);
    m_own_name = nullptr;
}

const rt_string& character::empty_name()
{
    static const permanent_string s_empty_name;
    return s_empty_name;
}

character* character::get_parent() const
{
    return m_parent.get_ptr();
}

void character::set_name(const rt_string& name)
{
    if (name.is_permanent())
    {
        m_name = &name;
        return;
    }
    if (m_own_name == nullptr)
    {
        m_own_name = new (swf::MEMHINT_DEFAULT) rt_string(name);
    }
    else
    {
        *m_own_name = name;
    }
    m_name = m_own_name;
}

character* character::get_root_movie()
{
    character* parent = get_parent();
    return parent != nullptr ? parent->get_root_movie() : nullptr;
}

bool character::get_member(const rt_stringi& name, as_value* out)
{
    if (as_object::get_member(name, out))
    {
        return true;
    }
    as_value result;
    switch (get_standard_member(name))
    {
    case M_PARENT:
    case MDOT2:
    {
        character* parent = get_parent();
        result.set_as_object(parent != nullptr && parent->is(AS_OBJECT) ? parent : nullptr);
        break;
    }
    case M_THIS:
    case MDOT:
        result.set_as_object(this);
        break;
    case M_ROOT:
    case M_LEVEL0:
        result.set_as_object(get_root_movie());
        break;
    case M_GLOBAL:
        result.set_as_object(get_global());
        break;
    case MSTAGE:
    {
        player* owner = get_player();
        result.set_as_object(owner != nullptr ? owner->get_stage() : nullptr);
        break;
    }
    default:
        return false;
    }
    if (out != nullptr)
    {
        *out = result;
    }
    return true;
}

} // namespace flashrt
