#pragma once

/// What the datagram transport calls back into the match manager that owns it. Every call comes
/// from inside a Comms operation on the main thread, and may call back into that Comms (sending
/// messages, removing the device).
class ICommsOwner
{
public:
    virtual ~ICommsOwner() {}

    /// The match's maximum number of players (2..12); a server accepts one client less.
    virtual int MP_GetMaxPlayers() = 0;
    /// Whether a player slot is bound to the device already; a device that has none is new to the
    /// match. A question only: a device without a player is the normal case for a new one.
    virtual bool MP_DeviceHasPlayer(int device) = 0;
    /// Server: binds a newly connected device (with its terminated nickname) to a player slot.
    virtual void MP_ModifyPlayerDetailsWithDevice(const char* name, int device) = 0;
    /// Server: sends the joining device the game information.
    virtual void MP_ServerSendGameInfo(int device) = 0;
    /// Server: sends the joining device the player information.
    virtual void MP_ServerSendPlayerInfo(int device, bool keepTeam) = 0;
    /// The device is lost: remove its player (and the device from the transport).
    virtual void MP_RemovePlayer(int device) = 0;
    /// Server, on every ping round: sends the device the table of pings.
    virtual void MP_ServerSendPings(int device) = 0;
};
