#pragma once

namespace flashrt
{

/// Shared liveness flag of one `ref_counted` object, held by the object and by every `weak_ptr` to
/// it. Freed when the last holder lets go.
class weak_proxy
{
public:
    weak_proxy() : m_ref_count(0), m_alive(true) {}

    void add_ref() { ++m_ref_count; }
    /// Drops one reference; frees the proxy at zero.
    void drop_ref();

    bool is_alive() const { return m_alive; }
    /// Called by the observed object when it dies or is detached.
    void notify_object_died() { m_alive = false; }

    int get_ref_count() const { return m_ref_count; }

private:
    int m_ref_count;
    bool m_alive;
};

/// Base of every shared runtime object: an intrusive count starting at 0 and an optional weak proxy.
/// Objects released through `drop_ref` must be created with `new (swf::MEMHINT_DEFAULT) T`.
class ref_counted
{
public:
    ref_counted() : m_ref_count(0), m_weak_proxy(nullptr) {}
    /// A copy is a new object: it starts with count 0 and no proxy.
    ref_counted(const ref_counted&) : m_ref_count(0), m_weak_proxy(nullptr) {}
    ref_counted& operator=(const ref_counted&) { return *this; }
    virtual ~ref_counted();

    void add_ref() const { ++m_ref_count; }
    /// Drops one reference; at zero the object is destroyed and its memory returned to the host.
    void drop_ref()
    {
        if (--m_ref_count == 0)
        {
            destroy();
        }
    }
    int get_ref_count() const { return m_ref_count; }

    /// The object's proxy, created (alive, held once by the object) on first call.
    weak_proxy* get_weak_proxy() const;
    /// Marks the current proxy dead and forgets it: existing weak pointers read null from now on,
    /// while the object lives on. A later `get_weak_proxy` makes a fresh proxy.
    void detach_weak_proxy();

private:
    /// Destroys the object and frees its memory.
    void destroy();

    mutable int m_ref_count;
    mutable weak_proxy* m_weak_proxy;
};

} // namespace flashrt
