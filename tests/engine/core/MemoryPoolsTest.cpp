/*
 * Checks that matrices and bounding boxes get their memory from shared pools and that the pools
 * reuse and grow as expected. Plain new and delete of a matrix go through Matrix4Pool, while boxes
 * are built and destroyed by explicit calls on their pool.
 */
#include "engine/core/Aabbox3dfPool.h"
#include "engine/core/Matrix4Pool.h"
#include "engine/core/matrix4.h"

#include <gtest/gtest.h>

using vitrel::core::aabbox3d;
using vitrel::core::CMatrix4;
using vitrel::memory::Aabbox3dfPool;
using vitrel::memory::Matrix4Pool;

TEST(Matrix4Pool, NewMatrixReusesTheChunkJustFreed)
{
    CMatrix4<float>* a = new CMatrix4<float>();
    CMatrix4<float>* b = new CMatrix4<float>();
    EXPECT_TRUE(Matrix4Pool.is_from(a));
    EXPECT_TRUE(a->IdentityFlag);

    // Kept as plain addresses, because after the deletes they serve only for comparison.
    void* freedFirst = a;
    void* freedLast = b;
    delete a;
    delete b;
    CMatrix4<float>* c = new CMatrix4<float>();
    CMatrix4<float>* d = new CMatrix4<float>();
    // Freed chunks come back last in, first out: b was freed after a, so it is handed out first.
    EXPECT_EQ(static_cast<void*>(c), freedLast);
    EXPECT_EQ(static_cast<void*>(d), freedFirst);
    delete c;
    delete d;
    delete static_cast<CMatrix4<float>*>(nullptr);
}

TEST(Matrix4Pool, FirstBlockHoldsThirtyTwoMatrices)
{
    EXPECT_GE(Matrix4Pool.get_requested_size(), sizeof(CMatrix4<float>));
    // A pool made the same way: the first block has 32 chunks, the next one 64.
    vitrel::memory::CMatrix4Pool pool(sizeof(CMatrix4<float>), vitrel::memory::Matrix4PoolFirstBlockChunks);
    EXPECT_EQ(pool.get_next_size(), 32u);
    void* first = pool.malloc();
    EXPECT_EQ(pool.get_next_size(), 64u);
    // Starts at 1 because one chunk is already taken; 31 more use up the block without a new one.
    for (int i = 1; i < 32; ++i)
        pool.malloc();
    EXPECT_EQ(pool.get_next_size(), 64u);
    // The 33rd chunk needs the 64-chunk block, which doubles the next size to 128.
    pool.malloc();
    EXPECT_EQ(pool.get_next_size(), 128u);
    EXPECT_TRUE(pool.is_from(first));
}

TEST(Aabbox3dfPool, ConstructAndDestroyBoxes)
{
    aabbox3d<float>* box = Aabbox3dfPool.construct(aabbox3d<float>(1, 2, 3, 4, 5, 6));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Aabbox3dfPool.is_from(box));
    EXPECT_EQ(*box, aabbox3d<float>(1, 2, 3, 4, 5, 6));
    aabbox3d<float>* other = Aabbox3dfPool.construct();
    EXPECT_EQ(*other, aabbox3d<float>());
    Aabbox3dfPool.destroy(box);
    Aabbox3dfPool.destroy(other);
}
