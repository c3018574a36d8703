#include "flashrt/as_textformat.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"

namespace flashrt
{

void as_global_textformat_ctor(const fn_call& fn)
{
    player* owner = fn.m_env != nullptr ? fn.m_env->get_player() : nullptr;
    smart_ptr<as_textformat> format = new (swf::MEMHINT_DEFAULT) as_textformat(owner);
    fn.m_result->set_as_object(format.get_ptr());
}

} // namespace flashrt
