#pragma once

#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/COpenGLES2Driver.h"
#include "platform/GLWindow.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <map>
#include <string>

namespace vitrel
{
namespace test
{

/// Calls made through a counting function table, by function name.
struct GLCallLog
{
    static std::map<std::string, int>& counts()
    {
        static std::map<std::string, int> calls;
        return calls;
    }
    static int total()
    {
        int sum = 0;
        for (const auto& entry : counts())
            sum += entry.second;
        return sum;
    }
    static int of(const char* name)
    {
        auto found = counts().find(name);
        return found == counts().end() ? 0 : found->second;
    }
};

template <class F, F Real>
struct GLCounter;

template <class R, class... A, R (*Real)(A...)>
struct GLCounter<R (*)(A...), Real>
{
    static const char* name;
    static R call(A... arguments)
    {
        ++GLCallLog::counts()[name];
        return Real(arguments...);
    }
};

template <class R, class... A, R (*Real)(A...)>
const char* GLCounter<R (*)(A...), Real>::name = "";

/// Makes every entry of `gl` count its calls (by name) before calling the library.
inline void installCountingFunctions(video::detail::CProgrammableGLFunctionPointerSet& gl)
{
#define VITREL_TEST_COUNT(fn)                                                                                \
    GLCounter<decltype(&::fn), &::fn>::name = #fn;                                                           \
    gl.fn = &GLCounter<decltype(&::fn), &::fn>::call;
    VITREL_GLES2_FUNCTIONS(VITREL_TEST_COUNT)
#undef VITREL_TEST_COUNT
}

/// Ignores the allocations made on this thread during its lifetime. Mesa's software renderer
/// keeps blocks it allocates for a scissored clear out of reach of the leak checker (its frames
/// cannot be unwound to match a suppression); only such calls are wrapped.
struct ScopedMesaLeakIgnore
{
#if defined(__SANITIZE_ADDRESS__)
    ScopedMesaLeakIgnore()
    {
        __lsan_disable();
    }
    ~ScopedMesaLeakIgnore()
    {
        __lsan_enable();
    }
#else
    // Declared so a scope holding one needs no "unused" exemption in builds without the checker.
    ScopedMesaLeakIgnore() {}
    ~ScopedMesaLeakIgnore() {}
#endif
};

/// A headless 1024x600 window with its context current, for the lifetime of the object.
struct GLContext
{
    GLContext() { created = window.create(1024, 600); }
    platform::GLWindow window;
    bool created = false;
};

/// An OpenGL ES 2 driver made directly (without a device) on a current context; counts flushes.
class CountingGLDriver : public video::COpenGLES2Driver
{
public:
    CountingGLDriver() : COpenGLES2Driver(nullptr) {}
    void flush() override
    {
        ++flushes;
        COpenGLES2Driver::flush();
    }
    void setCurrentTechnique(std::uint8_t technique) { CurrentTechnique = technique; }
    void setExtension(video::E_GL_EXTENSION extension, bool on) { Extensions.set(extension, on); }
    int flushes = 0;
};

/// A counting driver set up directly on a headless 1024x600 context, its OpenGL calls counted
/// from the end of set-up on.
class GLDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.created) << context.window.lastError();
        driver.reset(new CountingGLDriver());
        ASSERT_TRUE(driver->genericDriverInit({1024, 600}));
        installCountingFunctions(driver->GL);
        GLCallLog::counts().clear();
        driver->flushes = 0;
    }

    GLContext context;
    boost::intrusive_ptr<CountingGLDriver> driver;
};

} // namespace test
} // namespace vitrel
