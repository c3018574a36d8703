#pragma once

/// Installs `installed` as the process-wide instance of service interface `Service` (one with static
/// `Get` and `Set`) for the holder's lifetime, and puts the previous instance back when it ends, so
/// that tests sharing a process leave the services as they found them.
template <class Service>
class ScopedService
{
public:
    explicit ScopedService(Service* installed) : m_previous(Service::Get()) { Service::Set(installed); }
    ~ScopedService() { Service::Set(m_previous); }

    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* m_previous;
};
