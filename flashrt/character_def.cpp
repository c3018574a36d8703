/*
 * Makes display instances from a shared definition and, as a separate call, ties an instance to
 * its script class, looking the constructor up on first need and remembering it by a weak link.
 */
#include "flashrt/character_def.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/generic_character.h"

namespace flashrt
{

character_def::character_def(player* owner) : m_id(-1), m_player(owner) {}

character_def::~character_def() = default;

player* character_def::get_player() const
{
    return m_player.get_ptr();
}

character* character_def::create_character_instance(character* parent, int id)
{
    // The player is held weakly and may be gone; the instance is then built directly, with a null
    // player.
    if (player* owner = get_player())
    {
        return owner->create_generic_character(this, parent, id);
    }
    character* ch = new (swf::MEMHINT_DEFAULT) generic_character(this, nullptr, parent, id);
    ch->set_needs_advance(false);
    return ch;
}

void character_def::set_registered_class_constructor(const as_value& value)
{
    m_registered_class_constructor = value.to_function();
}

void character_def::instanciate_registered_class(character* ch)
{
    if (m_registered_class_constructor.get_ptr() == nullptr)
    {
        m_registered_class_constructor = instanciate_class(ch);
    }
    // The member is only a weak link, so this strong reference keeps the constructor alive until
    // the call below returns.
    smart_ptr<as_function> ctor = m_registered_class_constructor.get_ptr();
    if (ctor == nullptr)
    {
        return;
    }
    ch->set_this_link(ch);
    ch->create_proto(as_value(ctor.get_ptr()));
    as_environment env(get_player());
    const as_value this_value(ch);
    call_method(as_value(ctor.get_ptr()), &env, this_value, 0, env.get_top_index(), "???");
}

} // namespace flashrt
