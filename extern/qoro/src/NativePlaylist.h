#pragma once

#include "extern/qoro/src/PlaylistElement.h"
#include "extern/qoro/src/SAllocator.h"

#include <vector>

namespace qoro
{

class SegmentGroup;

using SegmentGroupVector = std::vector<SegmentGroup*, SAllocator<SegmentGroup*>>;

/// The position of a playlist, as carried to another playlist.
struct PlaylistState
{
    int32_t currentGroup;
    int32_t currentElement;
    int32_t passesLeft;
    int32_t previousGroup;
    int32_t previousElement;
    int32_t previousPassesLeft;
    const SegmentGroupVector* groups;
};

/// One playlist of a native music file: elements in groups, handed out group by group (group order
/// 0) or one from each group in turn (any other order), for `play count` passes.
class NativePlaylist
{
public:
    explicit NativePlaylist(const PlaylistInfos* record);
    /// A deep copy; an allocation failure leaves the copy invalid.
    NativePlaylist(const NativePlaylist& other);
    NativePlaylist& operator=(const NativePlaylist&) = delete;
    ~NativePlaylist();

    /// Appends a sequential (kind 0) or random group; failure makes the playlist invalid.
    void AddGroup(const GroupInfos* record);
    /// Appends the element and gives its position to the group the record names.
    void AddPlaylistElement(const PlaylistElementInfos* record);
    /// Advances and returns the next element; null when nothing is left until a reset.
    PlaylistElement* GetPlaylistElement();
    /// Element `index` while passes are left; null outside the list.
    PlaylistElement* GetPlaylistElement(int index);
    PlaylistElement* GetCurrentElement();
    int32_t GetCurrentPosition() const { return m_currentElement; }
    /// What `GetPlaylistElement()` would give, without change.
    PlaylistElement* PeekAtNextElement();
    void Reset();
    void SetToPreviousState();
    void GetState(PlaylistState* state) const;
    /// Takes another playlist's position; refused with a log line when the groups differ in number
    /// or kind.
    void SetState(const PlaylistState* state);
    /// Takes the whole position of another copy of this playlist, its groups' included (snapshots).
    void SetState(NativePlaylist& other);
    bool IsValid() const { return m_valid; }

    int32_t GetGroupCount() const { return static_cast<int32_t>(m_groups.size()); }
    int32_t GetElementCount() const { return static_cast<int32_t>(m_elements.size()); }
    SegmentGroup* GetGroup(int index) const { return m_groups[static_cast<std::size_t>(index)]; }
    const PlaylistElement& GetElement(int index) const { return m_elements[static_cast<std::size_t>(index)]; }

private:
    PlaylistElement* ElementAt(int32_t position);

    bool m_valid = true;
    int32_t m_groupOrder;
    int32_t m_playCount;
    int32_t m_currentGroup = 0;
    int32_t m_currentElement = 0;
    int32_t m_passesLeft;
    int32_t m_previousGroup = 0;
    int32_t m_previousElement = 0;
    int32_t m_previousPassesLeft;
    SegmentGroupVector m_groups;
    std::vector<PlaylistElement, SAllocator<PlaylistElement>> m_elements;
};

} // namespace qoro
