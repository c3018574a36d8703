#pragma once

/// Title of the game as the invitation names it.
extern const char* const kInviteGameTitle;

/// Sends the online invitation "<user> invites you to play <game>" through the signed-in player's
/// messages service (type 8) to the user the application holds for invitations. Nothing is sent
/// (logged) while no user is held or nobody is signed in.
void QVLSendInviteMessage();

/// The same invitation to `recipient` (by name); true when the request went out.
bool QVLSendInviteMessageTo(const char* recipient);
