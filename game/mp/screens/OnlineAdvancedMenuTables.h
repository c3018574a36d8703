#pragma once

// The values behind the online custom game's selectors and map strip, by position (index 0 first).
// -1 is "any".

namespace Menus
{

inline constexpr int BTN_GAMET_VAL[] = {-1, 1, 2};
inline constexpr int BTN_LVL_VAL[] = {-1, 1, 3, 2, 0};
inline constexpr int BTN_TIME_LIMIT_VAL[] = {-1, 5, 10, 15, 20};
inline constexpr int BTN_SCORE_LIMIT_VAL[] = {-1, 10, 15, 30, 50, 0};
inline constexpr int BTN_PLAYERL_VAL[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr int BTN_AIM_ASSIST_VAL[] = {-1, 0, 1};
inline constexpr int BTN_FRIENDS_ONLY_VAL[] = {1, 0};

/// Items of the map strip.
inline constexpr int kMapItems = 5;

/// The table's value at `index`; its first value for an index outside it.
template <int N>
int TableValue(const int (&table)[N], int index)
{
    return index >= 0 && index < N ? table[index] : table[0];
}

} // namespace Menus
