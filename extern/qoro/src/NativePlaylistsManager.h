#pragma once

#include "extern/qoro/src/PlaylistElement.h"

#include <cstdint>

namespace qoro
{

class NativePlaylist;

/// Every playlist of one native music file. The decoder keeps the one the loader filled; each
/// cursor and snapshot works on its own deep copy. Draws use the process-wide `rand`.
class NativePlaylistsManager
{
public:
    NativePlaylistsManager() = default;
    /// A deep copy; an allocation failure, or a playlist copy that comes out invalid, leaves it invalid.
    NativePlaylistsManager(const NativePlaylistsManager& other);
    NativePlaylistsManager& operator=(const NativePlaylistsManager&) = delete;
    ~NativePlaylistsManager();

    /// Room for `count` playlists; failure makes the manager invalid.
    void Init(int count);
    /// Creates playlist `index` (0 ≤ index < the `Init` count) from its record.
    void AddPlaylist(int index, const PlaylistInfos* record);
    /// Hand the record to the playlist it names; the manager takes that playlist's valid flag.
    void AddGroup(const GroupInfos* record);
    void AddPlaylistElement(const PlaylistElementInfos* record);

    bool IsValid() const { return m_valid; }
    int32_t GetNbPlaylists() const { return m_count; }
    /// Mode 0 the next element (advancing), 1 the current one, 2 element `index`; else null.
    PlaylistElement* GetPlaylistElement(int playlist, int mode, int index);
    PlaylistElement* PeekAtNextPlaylistElement(int playlist);
    /// A negative index does nothing.
    void ResetPlaylist(int playlist);
    void SetPlaylistToPreviousState(int playlist);
    /// Carries the position of playlist `from` over to playlist `to`.
    void TransposePlaylistParameters(int from, int to);
    /// Takes the positions of another copy of the same playlists.
    void SetState(NativePlaylistsManager& other);

    /// Playlist `index`, or null outside the table.
    NativePlaylist* GetPlaylist(int index) const;

private:
    bool m_valid = true;
    int32_t m_reserved = 0;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    NativePlaylist** m_playlists = nullptr;
};

} // namespace qoro
