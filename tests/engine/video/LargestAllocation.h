#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook registration (its header does not ship with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace vitrel
{
namespace test
{

/// Records the largest heap block (malloc or new, any library) taken while an instance lives.
/// Only the AddressSanitizer build can watch the heap; elsewhere `watching()` is false and the
/// largest size stays 0.
class LargestAllocation
{
public:
    LargestAllocation()
    {
        largest().store(0);
        installOnce();
        active().store(true);
    }
    ~LargestAllocation() { active().store(false); }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    std::size_t size() const { return largest().load(); }
    static bool watching()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

private:
    static std::atomic<std::size_t>& largest()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static std::atomic<bool>& active()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!active().load())
            return;
        std::size_t seen = largest().load();
        while (size > seen && !largest().compare_exchange_weak(seen, size))
        {
        }
    }
    static void onFree(const volatile void*) {}
    static void installOnce()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer keeps a few hook slots and never removes one: install a single pair.
        static const int installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
        (void)installed;
#endif
    }
};

} // namespace test
} // namespace vitrel
