/*
 * Ends the life of counted objects and keeps their weak proxies, which can outlive them, up to
 * date.
 */
#include "flashrt/ref_counted.h"

#include "flashrt/flashrt_alloc.h"

namespace flashrt
{

void weak_proxy::drop_ref()
{
    if (--m_ref_count == 0)
    {
        destruct(this);
    }
}

ref_counted::~ref_counted()
{
    if (m_weak_proxy != nullptr)
    {
        // The flag is cleared first, because dropping the reference may free the proxy.
        m_weak_proxy->notify_object_died();
        m_weak_proxy->drop_ref();
        m_weak_proxy = nullptr;
    }
}

void ref_counted::destroy()
{
    // The block starts at the most derived object, which need not be this base.
    void* block = dynamic_cast<void*>(this);
    // The block address must be taken before this call, since the dynamic type is gone afterwards.
    this->~ref_counted();
    free_internal(block, 0);
}

weak_proxy* ref_counted::get_weak_proxy() const
{
    if (m_weak_proxy == nullptr)
    {
        m_weak_proxy = new (swf::MEMHINT_DEFAULT) weak_proxy();
        // This is the object's own reference, raising the count from 0 to 1.
        m_weak_proxy->add_ref();
    }
    return m_weak_proxy;
}

void ref_counted::detach_weak_proxy()
{
    if (m_weak_proxy != nullptr)
    {
        m_weak_proxy->notify_object_died();
        m_weak_proxy->drop_ref();
        m_weak_proxy = nullptr;
    }
}

} // namespace flashrt
