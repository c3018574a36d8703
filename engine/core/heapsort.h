#pragma once

#include <utility>

namespace vitrel
{
namespace core
{

/// Sifts entry `element` down a one-based max-heap: `array` points one element before the first
/// entry and `end` is one past the last index. Entries are ordered by their `operator<`.
template <class T>
inline void heapsink(T* array, int element, int end)
{
    while ((element << 1) < end)
    {
        int child = element << 1;
        if (child + 1 < end && array[child] < array[child + 1])
            ++child;
        if (!(array[element] < array[child]))
            return;
        std::swap(array[element], array[child]);
        element = child;
    }
}

/// Sorts `size` entries in place into ascending `operator<` order (not stable), allocating
/// nothing.
template <class T>
inline void heapsort(T* first, int size)
{
    if (size < 2)
        return;
    // The one-based view; only indices from 1 are touched.
    T* virtualArray = first - 1;
    for (int i = size / 2; i >= 1; --i)
        heapsink(virtualArray, i, size + 1);
    for (int last = size; last > 1; --last)
    {
        std::swap(first[0], first[last - 1]);
        heapsink(virtualArray, 1, last);
    }
}

} // namespace core
} // namespace vitrel
