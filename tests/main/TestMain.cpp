// The entry point of every test executable: headless video and audio, and the sanitizer
// settings with suppressions for reports that come from system libraries (Mesa, SDL).
#include <gtest/gtest.h>

#include <cstdlib>

// The address sanitizer's own record of dynamic thread-local blocks is left off: with the system's
// C library it now and then records a block with a wild address, and the leak checker's exit scan
// then crashes reading it. Those blocks come from malloc, so the scan still reaches them through
// the thread's own block table.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1:intercept_tls_get_addr=0";
}

// The thread sanitizer's allocator aborts on a request it cannot serve unless told to return null;
// the allocation-failure tests need the null. The suppressions (Mesa's own threads only) apply
// however the executable is started, not only through the test preset.
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1:suppressions=" VITREL_SOURCE_DIR "/tests/tsan.supp";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VITREL_SOURCE_DIR "/cmake/lsan.supp:print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" VITREL_SOURCE_DIR "/cmake/ubsan.supp";
}

int main(int argc, char** argv)
{
    // Keep what the caller chose; default to running with no display and no sound device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa's software rasteriser draws on the calling thread: pictures are the same, the parallel
    // test run is not oversubscribed, and the leak checker's exit-time scan has no rasteriser
    // threads to stop (it crashed now and then while stopping them).
    setenv("LP_NUM_THREADS", "0", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
