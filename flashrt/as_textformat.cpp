/*
 * Builds script TextFormat objects: the constructor walks its arguments and a static name table in
 * step, so the order of the names decides which member an argument sets.
 */
#include "flashrt/as_textformat.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"

namespace flashrt
{

const rt_stringi* as_global_textformat_ctor_paramnames()
{
    // Entries must match the count and the argument order; a missing name would silently leave an
    // empty one at the end.
    static const rt_stringi s_names[TEXTFORMAT_PARAM_COUNT] = {
        "font",   "size",  "color",      "bold",        "italic", "underline", "url",
        "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
    return s_names;
}

void as_global_textformat_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    smart_ptr<as_textformat> format = new (swf::MEMHINT_DEFAULT) as_textformat(owner);
    const rt_stringi* names = as_global_textformat_ctor_paramnames();
    for (int i = 0; i < fn.m_nargs && i < TEXTFORMAT_PARAM_COUNT; ++i)
    {
        format->set_member(names[i], fn.arg(i));
    }
    if (fn.m_result != nullptr)
    {
        fn.m_result->set_as_object(format.get_ptr());
    }
}

} // namespace flashrt
