/*
 * Follows reference-counted handles through the life of the data sources and emitters they name. A
 * handle carries an id, a cached pointer and a time stamp with a slot. Copying, assigning and
 * dropping handles moves the object's count, but an unreferenced or released object goes away only
 * when the next pass runs. Its destruction renews the stamp of its slot, which makes other handles
 * of that slot look up their object by id before they are used again.
 */
#include "QoroEngineFixture.h"

#include <vector>

namespace
{

using qoro::DataHandle;
using qoro::EmitterHandle;
using qoro_test::Live;
using qoro_test::QoroEngineTest;

TEST_F(QoroEngineTest, IdsOfEachKindStartAtOne)
{
    DataHandle first = Load();
    DataHandle second = Load();
    EXPECT_EQ(first.GetId(), 1);
    EXPECT_EQ(second.GetId(), 2);
    EmitterHandle emitter = engine->CreateEmitterAsync(first, 0, nullptr);
    EXPECT_EQ(emitter.GetId(), 1);
}

TEST_F(QoroEngineTest, CopiesAndAssignmentsKeepTheReferenceCount)
{
    DataHandle a = Load();
    DataHandle b = Load();
    EXPECT_EQ(RefCount(a), 1);
    {
        DataHandle copy(a);
        EXPECT_EQ(RefCount(a), 2);
        // Self-assignment has to end where it began: the count is still 2, for the original handle
        // and this one.
        copy = copy;
        EXPECT_EQ(RefCount(a), 2);
        copy = b; // drops its reference to a before taking one to b
        EXPECT_EQ(RefCount(a), 1);
        EXPECT_EQ(RefCount(b), 2);
        EXPECT_TRUE(copy == b);
    }
    EXPECT_EQ(RefCount(b), 1);

    DataHandle invalid;
    DataHandle invalidCopy(invalid);
    EXPECT_EQ(invalidCopy.GetId(), -1);
    EXPECT_FALSE(engine->IsValid(invalidCopy));
    // An invalid handle has id -1 and refers to nothing, so copying or assigning it must leave the
    // counts of real objects alone.
    invalidCopy = invalid;
    EXPECT_EQ(RefCount(a), 1);
}

TEST_F(QoroEngineTest, DroppingTheLastHandleDestroysTheDataSourceOnTheNextPass)
{
    {
        DataHandle handle = Load();
        Pass();
        EXPECT_EQ(Info().m_dataSourceCount, 1);
    }
    // The count is already zero here, yet the stream stays open until a pass collects the data
    // source.
    EXPECT_EQ(Live().streams, 1);
    Pass();
    EXPECT_EQ(Info().m_dataSourceCount, 0);
    EXPECT_EQ(Live().streams, 0);
    EXPECT_EQ(Live().decoders, 0);
}

TEST_F(QoroEngineTest, StaleHandleIsRefusedAlthoughItCachesThePointer)
{
    DataHandle handle = Load();
    DataHandle copy(handle);
    engine->SetUid(handle, 17);
    EXPECT_EQ(engine->GetUid(copy), 17);
    engine->ReleaseDatasource(handle);
    EXPECT_TRUE(engine->IsValid(copy)); // dies only on the next sources pass
    Pass();
    // The old pointer is still in the copy, so a null check could not tell that the object is
    // gone. The getters below fall back to -1 or 0 instead of reading through it.
    EXPECT_NE(copy.GetObjectPointer(), nullptr);
    EXPECT_FALSE(engine->IsValid(copy));
    EXPECT_FALSE(engine->IsReady(copy));
    EXPECT_EQ(engine->GetUid(copy), -1);
    EXPECT_EQ(engine->GetUserData(copy), -1);
    EXPECT_EQ(engine->GetDuration(copy), 0.0f);
    EXPECT_EQ(Live().streams, 0);
}

TEST_F(QoroEngineTest, DestructionInTheSameSlotForcesOneSearchThatFindsTheSameObject)
{
    // 16 slots are handed out in turn, so the 17th data source shares slot 0 with the first.
    std::vector<DataHandle> handles;
    for (int i = 0; i < 17; ++i)
        handles.push_back(Load());
    uint32_t stamp = 0;
    uint32_t slot = 99;
    handles[0].GetTimeStamp(stamp, slot);
    EXPECT_EQ(slot, 0u);
    handles[16].GetTimeStamp(stamp, slot);
    EXPECT_EQ(slot, 0u);
    engine->ReleaseDatasource(handles[16]);
    Pass();
    EXPECT_NE(internal->GetTimeStamp(0), 0u);
    handles[0].GetTimeStamp(stamp, slot);
    // The handle keeps its old stamp until it is next used. IsValid notices the difference, finds
    // the object by id and stores the slot's current stamp, so later calls need no search.
    EXPECT_NE(stamp, internal->GetTimeStamp(0));
    EXPECT_TRUE(engine->IsValid(handles[0]));
    handles[0].GetTimeStamp(stamp, slot);
    EXPECT_EQ(stamp, internal->GetTimeStamp(0));
    EXPECT_EQ(slot, 0u);
    EXPECT_FALSE(engine->IsValid(handles[16]));
}

TEST_F(QoroEngineTest, HandleMadeFromAnIdAloneFindsItsObject)
{
    DataHandle data = Load();
    EmitterHandle emitter = engine->CreateEmitterAsync(data, 0, nullptr);
    ASSERT_GE(emitter.GetId(), 1);
    DataHandle byId = engine->GetData(emitter);
    EXPECT_EQ(byId.GetId(), data.GetId());
    // No pointer is cached yet, but the reference is already taken: the count of 2 stands for data
    // and byId, while the emitter adds nothing to it.
    EXPECT_EQ(byId.GetObjectPointer(), nullptr);
    EXPECT_EQ(RefCount(data), 2);
    EXPECT_TRUE(engine->IsValid(byId));
    EXPECT_FLOAT_EQ(engine->GetDuration(byId), 2.0f);
    EmitterHandle none;
    EXPECT_EQ(engine->GetData(none).GetId(), -1);
}

TEST_F(QoroEngineTest, HandlesOutlivingTheEngineDoNothing)
{
    // The handles live on the heap so that the test can choose the moment of their destruction,
    // after the engine has gone.
    auto* survivors = new std::vector<DataHandle>();
    survivors->push_back(Load());
    survivors->push_back((*survivors)[0]);
    qoro::QoroEngine::DestroyQoroEngine();
    DataHandle copy((*survivors)[0]);
    copy = (*survivors)[1];
    delete survivors; // destruction must not reach the freed engine
    SUCCEED();
}

} // namespace
