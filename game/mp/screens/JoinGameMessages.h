#pragma once

// What the join screens share: reading the host's answers while joining a match.

class MpManager;

namespace Menus
{

/// What one received message was, for the join screen's step machine.
enum EJoinMessage
{
    JOIN_MESSAGE_OTHER = 0,
    JOIN_MESSAGE_SERVER_FULL,
    JOIN_MESSAGE_QUIT,
    JOIN_MESSAGE_GAME_INFO,
    JOIN_MESSAGE_PLAYER_INFO,
    /// A game or player information message that is cut short or names a player index or map the
    /// match cannot have: nothing of it is stored and the join is to be refused.
    JOIN_MESSAGE_BAD_INFO
};

/// Reads one message from the host (`data`, `length` bytes, type byte first, from device
/// `sender`) into the match's game details or player slots; logs through the match's transport
/// with `logPrefix` ("JoinGameMenu::HandleincomingMessage()"). The quit message removes its
/// sender from the transport's devices.
EJoinMessage ApplyJoinMessage(MpManager& match, const unsigned char* data, int length, int sender,
                              const char* logPrefix);

/// Reads one message from the host as `ApplyJoinMessage` does and handles what both local join
/// screens handle alike: a full server (confirmation 9) or a host that quit (confirmation 10)
/// opens the main-menu confirmation dialog; game and player information set `gameInfo` and
/// `playerInfo`. Returns what the message was; the caller restarts the join after a full server
/// or a quit and refuses it after bad information.
EJoinMessage ReadJoinAnswer(MpManager& match, const unsigned char* data, int length, int sender,
                            const char* logPrefix, bool& gameInfo, bool& playerInfo);

} // namespace Menus
