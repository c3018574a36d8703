/*
 * Produces pseudo-random words from one static state: eight words used in rotation, plus a carry
 * that links each step to the next. A step overwrites the word it reads, so the sequence depends
 * on the number of calls since start-up or the last reset.
 */
#include "flashrt/rt_random.h"

namespace flashrt
{

namespace
{

const std::uint32_t INITIAL_WORDS[8] = {0x0ECE59F5u, 0x7BE3FAADu, 0x927D4636u, 0x6DC8F60Bu,
                                        0x123C5E6Fu, 0xA7CFA077u, 0x2BEC5B77u, 0xB0DF8DF6u};
const std::uint32_t INITIAL_CARRY = 362436u;
const std::uint64_t MULTIPLIER = 716514398u;

struct random_state
{
    random_state() { reset(); }
    void reset()
    {
        for (int i = 0; i < 8; ++i)
        {
            words[i] = INITIAL_WORDS[i];
        }
        carry = INITIAL_CARRY;
        index = 7;
    }
    std::uint32_t words[8];
    std::uint32_t carry;
    int index;
};

random_state s_random;

} // namespace

std::uint32_t rt_random::next_random()
{
    s_random.index = (s_random.index + 1) & 7;
    const std::uint64_t t = MULTIPLIER * s_random.words[s_random.index] + s_random.carry;
    s_random.carry = static_cast<std::uint32_t>(t >> 32);
    std::uint32_t x = static_cast<std::uint32_t>(t) + s_random.carry;
    // A sum below the carry means the 32-bit addition wrapped, so one is added to both.
    if (x < s_random.carry)
    {
        ++x;
        ++s_random.carry;
    }
    s_random.words[s_random.index] = 0xFFFFFFFEu - x;
    return s_random.words[s_random.index];
}

void rt_random::reset()
{
    s_random.reset();
}

} // namespace flashrt
