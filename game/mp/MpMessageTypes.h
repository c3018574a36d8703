#pragma once

/// Types of the messages inside a multiplayer datagram (the first byte of each message).
enum E_MP_MESSAGE
{
    MP_MESSAGE_DEVICE_DETAILS = 1,
    MP_MESSAGE_SERVER_FULL = 2,
    MP_MESSAGE_LOBBY_NAMES = 3,
    MP_MESSAGE_TIMESYNC = 4,
    MP_MESSAGE_REQ_CLOCK = 5,
    MP_MESSAGE_CLOCK = 6,
    MP_MESSAGE_RECONNECT = 7,
    MP_MESSAGE_ACCEPTED_RECONNECT = 8,
    MP_MESSAGE_QUIT = 9,
    MP_MESSAGE_PLAYER_HAS_QUIT = 10,
    MP_MESSAGE_PING = 11,
    MP_MESSAGE_PINGS = 12,
    MP_MESSAGE_ACK = 13,
    MP_MESSAGE_GAME_INFO = 14,
    MP_MESSAGE_PLAYER_INFO = 15,
    MP_MESSAGE_GAME_STATE = 16,
    MP_MESSAGE_PLAYER_STATE = 17,
    MP_MESSAGE_PLAYER_STATS = 18,
    MP_MESSAGE_START_GAME = 19,
    MP_MESSAGE_NEW_PLAYER = 20,
    MP_MESSAGE_POSITION = 21,
    MP_MESSAGE_DAMAGE = 22,
    MP_MESSAGE_HELP_TAUNT = 23,
    MP_MESSAGE_LAUNCH_BULLET = 24,
    MP_MESSAGE_BULLET_EFFECT = 25,
    MP_MESSAGE_START_JUMP = 26,
    MP_MESSAGE_DEAD = 27,
    MP_MESSAGE_RESPAWN = 28,
    MP_MESSAGE_REQUEST_RESPAWN = 29,
    MP_MESSAGE_RELOAD_WEAPON = 30,
    MP_MESSAGE_CHANGE_WEAPON = 31,
    MP_MESSAGE_SWAP_WEAPON = 32,
    MP_MESSAGE_PICKUP_ITEM = 33,
    MP_MESSAGE_CREATE_OBJECT = 34,
    MP_MESSAGE_REQUEST_CHANGE_TEAM = 35,
    MP_MESSAGE_CHANGE_TEAM = 36,
    MP_MESSAGE_START_MATCH = 37,
    MP_MESSAGE_ACTIVATE_PERK = 38,
    MP_MESSAGE_ACTIVATE_ARMOR = 39,
    MP_MESSAGE_DESTROY_ARMOR = 40,
    MP_MESSAGE_END_GAME = 41,
    MP_MESSAGE_TIME_START_DELAY = 42,
    MP_MESSAGE_ENABLE_PLAYER = 43,
    MP_MESSAGE_COUNT = 44
};

/// Total length of each message type, type byte included; type 0 has length 0.
extern const int MP_MESSAGES_LENGTHS[MP_MESSAGE_COUNT];

/// Marks datagrams as this game's own: sent least significant byte first as the 4-byte discovery
/// datagram and big-endian inside MP_MESSAGE_DEVICE_DETAILS. Its low byte is neither 0 nor 1, so
/// the first byte of a datagram header (the reliable flag) can never read as a discovery.
const int MP_GAME_IDENTIFIER = 0x5146504D;
