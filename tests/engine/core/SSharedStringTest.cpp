/*
 * Exercises the interning of strings: handles with equal text point to one counted entry, and the
 * entry leaves the heap when its count runs out. Tests look at entries directly through SData::get
 * with creation off, which tells whether a text is still interned without adding it. The fixture
 * starts each test on a new heap and expects no entries at the end, so a test has to let go of
 * what it interned. Later tests take the heap away while handles still exist, or intern before it
 * has been set up.
 */
#include "engine/core/IEventReceiver.h"
#include "engine/core/SEvent.h"
#include "engine/core/SSharedString.h"
#include "engine/os/CLogger.h"
#include "engine/os/Printer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using vitrel::core::SSharedString;
using vitrel::core::detail::CSharedStringHeap;
using SData = vitrel::core::detail::SSharedStringHeapEntry::SData;

class CCapture : public vitrel::IEventReceiver
{
public:
    bool onEvent(const vitrel::SEvent& event) override
    {
        lines.push_back(event.LogEvent.Text);
        return true;
    }
    std::vector<std::string> lines;
};

class SSharedStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logger = new vitrel::CLogger(&m_capture);
        vitrel::os::Printer::Logger = m_logger;
        CSharedStringHeap::initStep(false);
        CSharedStringHeap::initStep(true);
        // Dropping an earlier heap may log a message about leftover strings; clearing the list
        // keeps it out of this test's expectations.
        m_capture.lines.clear();
    }

    void TearDown() override
    {
        // Local handles of the test body are already destroyed here, so any entry still counted
        // was leaked by the test.
        EXPECT_EQ(CSharedStringHeap::getEntryCount(), 0u);
        vitrel::os::Printer::Logger = nullptr;
        m_logger->drop();
    }

    CCapture m_capture;
    vitrel::CLogger* m_logger = nullptr;
};

TEST_F(SSharedStringTest, LookupCreatesOnlyWhenAsked)
{
    EXPECT_EQ(SData::get("abc", false), nullptr);
    SData* created = SData::get("abc", true);
    ASSERT_NE(created, nullptr);
    // A raw lookup takes no reference; counting starts only when a handle adopts the entry.
    EXPECT_EQ(created->ReferenceCount, 0);
    EXPECT_STREQ(created->c_str(), "abc");
    EXPECT_EQ(SData::get("abc", true), created);
    EXPECT_EQ(SData::get("abc", false), created);
    EXPECT_EQ(CSharedStringHeap::getEntryCount(), 1u);
    // No handle owns the entry, so it has to be given back by hand; releasing at count 0 removes
    // it as well.
    SData::release(created);
    EXPECT_EQ(SData::get("abc", false), nullptr);
}

TEST_F(SSharedStringTest, EqualTextsShareOneEntryUntilTheLastHandleGoes)
{
    std::string text = "diffuseMap";
    SData* first;
    {
        SSharedString a(text.c_str());
        text[0] = 'X'; // the entry keeps its own copy of the text
        SSharedString b("diffuseMap");
        EXPECT_EQ(a, b);
        // The temporary handle interns a second text but is gone at the end of the statement.
        EXPECT_NE(a, SSharedString("diffuseMa"));
        // Usable only inside this block, because the entry goes away with the last of the two
        // handles.
        first = a.getData();
        EXPECT_EQ(first->ReferenceCount, 2);
        EXPECT_STREQ(a.c_str(), "diffuseMap");
    }
    EXPECT_EQ(SData::get("diffuseMap", false), nullptr);
    SSharedString again("diffuseMap");
    EXPECT_EQ(again.getData()->ReferenceCount, 1);
}

TEST_F(SSharedStringTest, CopyMoveAndAssignmentKeepTheCountRight)
{
    SSharedString a("alpha");
    SSharedString b(a);
    // A move hands over b's reference, so the count stays at 2 and b is left null.
    SSharedString c(std::move(b));
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(a.getData()->ReferenceCount, 2);
    c = c;
    EXPECT_EQ(a.getData()->ReferenceCount, 2);
    c = "beta";
    EXPECT_EQ(a.getData()->ReferenceCount, 1);
    EXPECT_STREQ(c.c_str(), "beta");
    // The count of "alpha" rises to 2 while "beta" loses its only handle and must leave the heap.
    c = a;
    EXPECT_EQ(SData::get("beta", false), nullptr);
    c = nullptr;
    EXPECT_EQ(c.get(), nullptr);
    EXPECT_EQ(a.getData()->ReferenceCount, 1);
}

TEST_F(SSharedStringTest, EmptyAndNullTextsNeverTouchTheHeap)
{
    // The empty entry is shared by the whole program, so the test compares against its starting
    // count instead of assuming zero.
    const std::int32_t before = CSharedStringHeap::EmptyString.ReferenceCount;
    {
        SSharedString empty("");
        SSharedString copy = empty;
        EXPECT_EQ(empty.getData(), &CSharedStringHeap::EmptyString);
        EXPECT_EQ(CSharedStringHeap::EmptyString.ReferenceCount, before + 2);
        SSharedString none(static_cast<const char*>(nullptr));
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_TRUE(none.empty() && empty.empty());
        // A null handle and an empty one both report empty(), yet they remain distinct values.
        EXPECT_NE(none, empty);
    }
    EXPECT_EQ(CSharedStringHeap::EmptyString.ReferenceCount, before);
    EXPECT_EQ(CSharedStringHeap::getEntryCount(), 0u);
}

TEST_F(SSharedStringTest, HandlesOrderByTextAsMapKeys)
{
    std::map<SSharedString, int> byName;
    // Includes a prefix pair and an upper-case name: "alph" must precede "alpha", and "Beta" comes
    // first because 'B' is 0x42 and 'a' is 0x61.
    const char* names[] = {"zeta", "alpha", "\xE9t\xE9", "Beta", "alph"};
    for (int i = 0; i < 5; ++i)
        byName[SSharedString(names[i])] = i;
    std::vector<std::string> order;
    for (const auto& entry : byName)
        order.push_back(entry.first.c_str());
    // Bytes compare unsigned: 0xE9 sorts after every ASCII letter.
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "alph", "alpha", "zeta", "\xE9t\xE9"}));
    // A null handle sorts before text, and the reverse comparison must be false to keep the
    // ordering strict.
    EXPECT_TRUE(SSharedString() < SSharedString("a"));
    EXPECT_FALSE(SSharedString("a") < SSharedString());
}

TEST_F(SSharedStringTest, ManyNamesStayUniqueAcrossGrowth)
{
    std::vector<SSharedString> names;
    for (int i = 0; i < 2000; ++i)
        names.emplace_back(("node" + std::to_string(i)).c_str());
    EXPECT_EQ(CSharedStringHeap::getEntryCount(), 2000u);
    // Samples every 97th name; each lookup has to find the entry made earlier, however many were
    // added since.
    for (int i = 0; i < 2000; i += 97)
        EXPECT_EQ(SSharedString(("node" + std::to_string(i)).c_str()), names[i]);
    names.clear();
}

TEST_F(SSharedStringTest, HandlesOutlivingShutdownReleaseSafely)
{
    // Allocated with new so that the test decides when each handle dies in relation to the heap's
    // shutdown and restart.
    auto* survivor = new SSharedString("material");
    auto* orphan = new SSharedString("texture");
    CSharedStringHeap::initStep(false);
    EXPECT_EQ(m_capture.lines, (std::vector<std::string>{"Shared string objects not properly cleaned up"}));
    EXPECT_STREQ(survivor->c_str(), "material");

    // Released with no heap at all.
    delete orphan;

    // A new heap interns the same text afresh; the old handle's release must not take the new
    // entry out of the heap.
    CSharedStringHeap::initStep(true);
    SSharedString fresh("material");
    // Equal text, but different entries: equality goes by the entry, and the two come from
    // different heaps.
    EXPECT_NE(fresh, *survivor);
    delete survivor;
    EXPECT_EQ(SData::get("material", false), fresh.getData());
    EXPECT_EQ(SSharedString("material"), fresh);
}

TEST_F(SSharedStringTest, InterningBeforeTheHeapStepCreatesTheHeap)
{
    CSharedStringHeap::initStep(false);
    // A lookup without creation finds nothing and must cope with there being no heap.
    EXPECT_EQ(SData::get("early", false), nullptr);
    SSharedString early("early");
    CSharedStringHeap::initStep(true); // keeps what is already interned
    EXPECT_EQ(SData::get("early", false), early.getData());
}

} // namespace
