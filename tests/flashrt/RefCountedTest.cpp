/*
 * Tests the memory and logging base of the library: counted and weak pointers, the sized
 * allocation hooks and the log callback. Object lifetime is observed from outside through a flag
 * that the test object sets when built and clears when destroyed. Log tests route messages into a
 * global list, and their fixture puts the standard logger back afterwards.
 */
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/smart_ptr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using flashrt::smart_ptr;
using flashrt::weak_ptr;

namespace
{

struct tracked : flashrt::ref_counted
{
    // The flag belongs to the test and must outlive the object, since the destructor writes to it.
    explicit tracked(bool* alive) : m_alive(alive) { *m_alive = true; }
    ~tracked() override { *m_alive = false; }
    bool* m_alive;
};

// A second base ahead of ref_counted, so the object does not start at its ref_counted part.
struct padding_base
{
    virtual ~padding_base() {}
    char m_padding[24] = {};
};

// Here the tracked part lies behind padding_base, so a tracked pointer differs from the start of
// the allocation. Release must therefore go through the virtual destructor to free the right
// address.
struct multiple : padding_base, tracked
{
    explicit multiple(bool* alive) : tracked(alive) {}
};

} // namespace

TEST(RefCounted, SmartPointersBalanceTheCount)
{
    bool alive = false;
    tracked* object = new (swf::MEMHINT_DEFAULT) tracked(&alive);
    // A new object starts at zero; the first smart pointer makes it 1.
    EXPECT_EQ(object->get_ref_count(), 0);
    {
        smart_ptr<tracked> a(object);
        smart_ptr<tracked> b(a);
        EXPECT_EQ(object->get_ref_count(), 2);
        // Assigning the object a pointer already holds, from another smart pointer or from a raw
        // one, has to leave the count at 2.
        a = b;
        a = object;
        EXPECT_EQ(object->get_ref_count(), 2);
        b = nullptr;
        // Only a is left, and its end of scope takes the count to zero and destroys the object.
        EXPECT_EQ(object->get_ref_count(), 1);
    }
    EXPECT_FALSE(alive);
}

TEST(RefCounted, ReleasesObjectsWhoseBaseIsNotFirst)
{
    bool alive = false;
    {
        smart_ptr<tracked> p(new (swf::MEMHINT_DEFAULT) multiple(&alive));
        EXPECT_TRUE(alive);
    }
    EXPECT_FALSE(alive);
}

TEST(WeakPtr, ReadsNullOnceTheObjectIsGone)
{
    bool alive = false;
    weak_ptr<tracked> observer;
    weak_ptr<tracked> second;
    {
        smart_ptr<tracked> owner(new (swf::MEMHINT_DEFAULT) tracked(&alive));
        observer = owner.get_ptr();
        second = owner.get_ptr();
        EXPECT_EQ(observer.get_ptr(), owner.get_ptr());
        // Two weak pointers plus the object's own hold on its proxy make 3.
        EXPECT_EQ(owner->get_weak_proxy()->get_ref_count(), 3);
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(observer.get_ptr(), nullptr);
    // Reading again checks that the null answer is stable after the first read has seen the object
    // gone.
    EXPECT_EQ(observer.get_ptr(), nullptr);
    // The proxy is freed once the last weak pointer lets go (the leak checker sees the rest).
    EXPECT_EQ(second.get_ptr(), nullptr);
}

TEST(WeakPtr, DetachedProxyHidesTheLivingObject)
{
    bool alive = false;
    smart_ptr<tracked> owner(new (swf::MEMHINT_DEFAULT) tracked(&alive));
    weak_ptr<tracked> before(owner.get_ptr());
    // Cuts off weak pointers made earlier while the object lives on. One made afterwards finds the
    // object again, so it cannot be using the detached proxy.
    owner->detach_weak_proxy();
    EXPECT_EQ(before.get_ptr(), nullptr);
    EXPECT_TRUE(alive);
    weak_ptr<tracked> after(owner.get_ptr());
    EXPECT_EQ(after.get_ptr(), owner.get_ptr());
    weak_ptr<tracked> none(nullptr);
    EXPECT_EQ(none.get_ptr(), nullptr);
}

TEST(AllocationHooks, ReallocCopiesTheSmallerSize)
{
    unsigned char* block = static_cast<unsigned char*>(flashrt::malloc_internal(16, swf::MEMHINT_DEFAULT));
    for (int i = 0; i < 16; ++i)
    {
        block[i] = static_cast<unsigned char>(i + 1);
    }
    unsigned char* smaller =
        static_cast<unsigned char*>(flashrt::realloc_internal(block, 8, 16, swf::MEMHINT_DEFAULT));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(smaller[i], i + 1);
    }
    unsigned char* larger =
        static_cast<unsigned char*>(flashrt::realloc_internal(smaller, 32, 8, swf::MEMHINT_DEFAULT));
    // Growing from 8 to 32 keeps the 8 old bytes, so index 7 still holds 8. Later bytes are not
    // checked.
    EXPECT_EQ(larger[7], 8);
    flashrt::free_internal(larger, 32);
}

namespace
{

// Global because the callback receives just a flag and a text, with no place for a test's own
// pointer.
std::vector<std::pair<bool, std::string>> g_messages;

void capture(bool error, const char* message)
{
    g_messages.emplace_back(error, message);
}

struct LogCapture : ::testing::Test
{
    void SetUp() override
    {
        g_messages.clear();
        flashrt::register_log_callback(capture);
    }
    // Also needed because a test may leave the callback null.
    void TearDown() override { flashrt::register_log_callback(flashrt::standard_logger); }
};

} // namespace

TEST_F(LogCapture, FormatsCutsAndSwitchesOff)
{
    flashrt::log_msg("value %d\n", 42);
    flashrt::log_error("%s", std::string(600, 'x').c_str());
    // Stops the test here if a message is missing, before the list is indexed.
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_FALSE(g_messages[0].first);
    EXPECT_EQ(g_messages[0].second, "value 42\n");
    EXPECT_TRUE(g_messages[1].first);
    EXPECT_EQ(g_messages[1].second.size(), 499u);

    flashrt::register_log_callback(nullptr);
    flashrt::log_error("dropped");
    EXPECT_EQ(g_messages.size(), 2u);
}

TEST(StandardLogger, PrintsTextUnchanged)
{
    testing::internal::CaptureStdout();
    // The percent sign must come out as it is: the logger gets finished text, not a format. False
    // goes to standard output and true to standard error.
    flashrt::standard_logger(false, "100% done\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% done\n");
    testing::internal::CaptureStderr();
    flashrt::standard_logger(true, "bad %s");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad %s");
}
