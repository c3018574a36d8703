/*
 * Holds the length table, indexed by message type: entries must keep the order of E_MP_MESSAGE, so
 * entry 21, a position, is 15.
 */
#include "game/mp/MpMessageTypes.h"

const int MP_MESSAGES_LENGTHS[MP_MESSAGE_COUNT] = {
    0,                                        // 0: no message
    32, 1,  602, 9,  2,   6,   2, 1,  1,  2,  // 1..10
    9,  26, 1,   10, 277, 183, 6, 11, 13, 26, // 11..20
    15, 11, 3,   19, 9,   6,   7, 10, 6,  2,  // 21..30
    2,  4,  4,   12, 2,   3,   2, 3,  3,  2,  // 31..40
    1,  5,  2,                                // 41..43
};
