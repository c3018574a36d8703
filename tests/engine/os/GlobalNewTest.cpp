// A program that links the engine but never calls the allocation hooks by name must still get the
// engine's zero-filling operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

TEST(GlobalNew, IsTheEnginesZeroFillingHookInEveryProgram)
{
    for (std::size_t size : {24u, 512u, 3000u})
    {
        for (int i = 0; i < 4; ++i)
        {
            void* dirty = std::malloc(size);
            std::memset(dirty, 0x5A, size);
            std::free(dirty);
        }
        unsigned char* block = new unsigned char[size];
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(0, block[i]) << "byte " << i << " of " << size;
        delete[] block;
    }
}

} // namespace
