#pragma once

#include "engine/io/CMemoryStream.h"
#include "game/fx/CParticleArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace fxtest
{

/// The particle pool is process-wide: every test starts and must end with it empty.
class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CParticleArray::getAvailable(), CParticleArray::POOL_SIZE); }
    void TearDown() override { EXPECT_EQ(CParticleArray::getAvailable(), CParticleArray::POOL_SIZE); }
};

/// The pool slot of a record handed out by `addNew`.
inline int SlotOf(const SFpsParticle* particle)
{
    return static_cast<int>(particle - CParticleArray::s_particlesArray);
}

inline std::vector<int> Slots(const CParticleArray& list)
{
    std::vector<int> slots;
    for (unsigned i = 0; i < list.size(); ++i)
        slots.push_back(list.getSlot(i));
    return slots;
}

/// Frees the list entry that holds `slot`.
inline void EraseSlot(CParticleArray& list, int slot)
{
    for (unsigned i = 0; i < list.size(); ++i)
    {
        if (list.getSlot(i) == slot)
        {
            list.erase(i);
            return;
        }
    }
    ADD_FAILURE() << "slot " << slot << " is not in the list";
}

inline void Fill(CParticleArray& list, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        ASSERT_NE(list.addNew(), nullptr);
}

/// The bytes a stream holds.
inline std::vector<unsigned char> Bytes(const CMemoryStream& stream)
{
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

/// Big-endian bytes assembled from 32-bit words, for hand-written records.
inline std::vector<unsigned char> Words(std::initializer_list<unsigned> words)
{
    std::vector<unsigned char> bytes;
    for (unsigned w : words)
    {
        bytes.push_back(static_cast<unsigned char>(w >> 24));
        bytes.push_back(static_cast<unsigned char>(w >> 16));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
        bytes.push_back(static_cast<unsigned char>(w));
    }
    return bytes;
}

} // namespace fxtest
