#pragma once

#include "flashrt/ref_counted.h"

namespace flashrt
{

/// Holds one reference to a `ref_counted` object (or null).
template <class T>
class smart_ptr
{
public:
    smart_ptr() : m_ptr(nullptr) {}
    smart_ptr(T* pointer) : m_ptr(pointer)
    {
        if (m_ptr != nullptr)
        {
            m_ptr->add_ref();
        }
    }
    smart_ptr(const smart_ptr& other) : smart_ptr(other.m_ptr) {}
    ~smart_ptr()
    {
        if (m_ptr != nullptr)
        {
            m_ptr->drop_ref();
        }
    }

    smart_ptr& operator=(const smart_ptr& other) { return *this = other.m_ptr; }
    smart_ptr& operator=(T* pointer)
    {
        if (pointer != m_ptr)
        {
            T* old = m_ptr;
            m_ptr = pointer;
            if (m_ptr != nullptr)
            {
                m_ptr->add_ref();
            }
            // Dropped last, so that releasing the old object cannot reach a half-updated holder.
            if (old != nullptr)
            {
                old->drop_ref();
            }
        }
        return *this;
    }

    T* get_ptr() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    operator T*() const { return m_ptr; }
    bool operator==(const smart_ptr& other) const { return m_ptr == other.m_ptr; }
    bool operator!=(const smart_ptr& other) const { return m_ptr != other.m_ptr; }
    bool operator==(const T* pointer) const { return m_ptr == pointer; }
    bool operator!=(const T* pointer) const { return m_ptr != pointer; }

private:
    T* m_ptr;
};

/// Holds one reference to a `weak_proxy` (or null).
class smart_ptr_proxy
{
public:
    smart_ptr_proxy() : m_proxy(nullptr) {}
    smart_ptr_proxy(const smart_ptr_proxy& other) : m_proxy(nullptr) { *this = other.m_proxy; }
    ~smart_ptr_proxy()
    {
        if (m_proxy != nullptr)
        {
            m_proxy->drop_ref();
        }
    }

    smart_ptr_proxy& operator=(const smart_ptr_proxy& other) { return *this = other.m_proxy; }
    smart_ptr_proxy& operator=(weak_proxy* proxy)
    {
        if (proxy != m_proxy)
        {
            if (m_proxy != nullptr)
            {
                m_proxy->drop_ref();
            }
            m_proxy = proxy;
            if (m_proxy != nullptr)
            {
                m_proxy->add_ref();
            }
        }
        return *this;
    }

    weak_proxy* get_ptr() const { return m_proxy; }

private:
    weak_proxy* m_proxy;
};

/// Observes a `ref_counted` object without keeping it alive; reads null once the object died or
/// detached its proxy, and stays null from then on.
template <class T>
class weak_ptr
{
public:
    weak_ptr() : m_ptr(nullptr) {}
    weak_ptr(T* pointer) : m_ptr(nullptr) { *this = pointer; }

    weak_ptr& operator=(T* pointer)
    {
        m_ptr = pointer;
        if (pointer != nullptr)
        {
            m_proxy = pointer->get_weak_proxy();
        }
        else
        {
            m_proxy = nullptr;
        }
        return *this;
    }

    /// The object, or null when it is gone (the dead proxy is released on the way).
    T* get_ptr() const
    {
        if (m_ptr != nullptr && (m_proxy.get_ptr() == nullptr || !m_proxy.get_ptr()->is_alive()))
        {
            m_proxy = nullptr;
            m_ptr = nullptr;
        }
        return m_ptr;
    }

    T* operator->() const { return get_ptr(); }
    operator T*() const { return get_ptr(); }
    bool operator==(const T* pointer) const { return get_ptr() == pointer; }
    bool operator!=(const T* pointer) const { return get_ptr() != pointer; }

private:
    mutable smart_ptr_proxy m_proxy;
    mutable T* m_ptr;
};

} // namespace flashrt
