/*
 * Translates the last error id into a class that tells the screens how to react and a text they
 * can show. Both methods go through the same table lookup, so class and text always come from one
 * entry, and neither changes any state.
 */
#include "game/mp/CLobbySkin.h"

// The error ids of the lobby server, the library and the game, with their class and text.
namespace
{

struct LobbyError
{
    int id;
    int kind;
    const char* text;
};

// Searched from the top, so the first entry with an id wins; a new id should appear once. The
// entry for 0 is needed: without it, "no error" would fall through to kOtherError and be reported
// as class 1.
const LobbyError kLobbyErrors[] = {
    {41, 1, "Request Time Out"},
    {16385, 1, "Undefined parameter value in respone"},
    {16407, 1, "Undefined parameter value in respone"},
    {16408, 1, "Undefined parameter value in respone"},
    {16398, 3, "This room is full or locked"},
    {16430, 3, "This room is full or locked"},
    {16399, 2, "This room has been destroyed"},
    {16406, 2, "This room has been destroyed"},
    {16424, 2, "This room has been destroyed"},
    {16426, 2, "This room has been destroyed"},
    {16432, 2, "This room has been destroyed"},
    {16403, 1, "Lost the connect, please login again"},
    {16404, 1, "Lost the connect, please login again"},
    {16427, 1, "Lost the connect, please login again"},
    {16429, 1, "Lost the connect, please login again"},
    {16431, 1, "Lost the connect, please login again"},
    {16434, 1, "Lost the connect, please login again"},
    {-2, 1, "Lost the connect, please login again"},
    {16409, 1, "This function is provide for master"},
    {16419, 1, "This function is provide for master"},
    {16416, 3, "Wait a moment, not all player ready"},
    {16417, 2, "Failed when launch game"},
    {16512, 2, "Failed when launch game"},
    {16418, 1, "First you must join into a room"},
    {16421, 1, "First you must join into a room"},
    {16422, 1, "This function is provide for player"},
    {16425, 2, "Failed when create room "},
    {16464, 1, "The same account is logined, occupied by other"},
    {16466, 3, "This team not exist"},
    {16467, 3, "This team is full"},
    {16468, 3, "You are not team lead"},
    {16469, 3, "This team is offline."},
    {16470, 1, " Your game client version is too low."},
    {16513, 1, "Invalid game client version."},
    {16433, 0, "unknow error message."},
    {0, 0, "unknow error message."},
};

// An id the table lacks counts as a lost session, not as harmless: 500, for example, gives class
// 1.
const LobbyError kOtherError = {0, 1, "unknow error message."};

const LobbyError& lobbyError(int id)
{
    for (const LobbyError& error : kLobbyErrors)
        if (error.id == id)
            return error;
    return kOtherError;
}

} // namespace

int CLobbySkin::IsLobbyError()
{
    return lobbyError(m_errorID).kind;
}

// Returns a string literal that the caller must not free. Id 0 has a text too, so only
// IsLobbyError tells whether there is an error.
const char* CLobbySkin::ShowErrorMSG()
{
    return lobbyError(m_errorID).text;
}
