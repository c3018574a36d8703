#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace
{

// Records the order of the clean-up calls of each object, into a log that outlives it.
struct SLifeLog
{
    std::vector<const char*> calls;
};

class CTracked : public vitrel::IReferenceCounted
{
public:
    explicit CTracked(SLifeLog& log) : m_log(log) {}
    ~CTracked() override { m_log.calls.push_back("destructor"); }

protected:
    void onDelete() override
    {
        // The whole object is still intact here: a virtual call reaches the most derived class.
        m_log.calls.push_back(describe());
    }
    virtual const char* describe() const { return "onDelete"; }

private:
    SLifeLog& m_log;
};

// Two interfaces that both derive virtually from the counted base share one count.
class IFirst : public virtual vitrel::IReferenceCounted
{
};
class ISecond : public virtual vitrel::IReferenceCounted
{
};
class CBoth : public IFirst, public ISecond
{
public:
    explicit CBoth(int& deletions) : m_deletions(deletions) {}
    ~CBoth() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST(IReferenceCountedTest, IntrusivePointerAndCreatorReleaseOnceEach)
{
    SLifeLog log;
    CTracked* object = new CTracked(log);
    EXPECT_EQ(object->getReferenceCount(), 1);
    {
        boost::intrusive_ptr<CTracked> held(object);
        EXPECT_EQ(object->getReferenceCount(), 2);
        boost::intrusive_ptr<CTracked> copy = held;
        EXPECT_EQ(object->getReferenceCount(), 3);
        EXPECT_FALSE(object->drop()); // the creator lets go; the pointers keep it alive
        EXPECT_TRUE(log.calls.empty());
    }
    EXPECT_EQ(log.calls, (std::vector<const char*>{"onDelete", "destructor"}));
}

TEST(IReferenceCountedTest, DropReportsTrueOnlyOnTheDeletingCall)
{
    SLifeLog log;
    CTracked* object = new CTracked(log);
    object->grab();
    object->grab();
    EXPECT_FALSE(object->drop());
    EXPECT_FALSE(object->drop());
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(object->drop());
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST(IReferenceCountedTest, VirtualBaseKeepsOneCountPerObject)
{
    int deletions = 0;
    CBoth* object = new CBoth(deletions);
    boost::intrusive_ptr<IFirst> first(object);
    boost::intrusive_ptr<ISecond> second(object);
    EXPECT_EQ(object->getReferenceCount(), 3);
    object->drop();
    first.reset();
    EXPECT_EQ(deletions, 0);
    second.reset();
    EXPECT_EQ(deletions, 1);
}

} // namespace
