/*
 * Hands out the elements of one playlist, one at a time, from groups that the playlist owns.
 * Groups must be added before the elements that name them. A draw asks a group for a position,
 * turns it into an element and moves the cursor (group, element, passes left), while older cursor
 * values are kept for a step back. When the groups run dry, one pass is used up and the groups are
 * reset. Allocation failures while building or copying clear the valid flag.
 */
#include "extern/qoro/src/NativePlaylist.h"

#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/RandomGroup.h"
#include "extern/qoro/src/SequentialGroup.h"

#include <new>

namespace qoro
{

// Passes count down from the play count and are tested against exactly zero, so a negative count
// does not read as used up.
NativePlaylist::NativePlaylist(const PlaylistInfos* record)
    : m_groupOrder(record->selectionMode), m_playCount(record->playCount), m_passesLeft(record->playCount),
      m_previousPassesLeft(record->playCount)
{
}

NativePlaylist::NativePlaylist(const NativePlaylist& other)
    : m_valid(other.m_valid), m_groupOrder(other.m_groupOrder), m_playCount(other.m_playCount),
      m_currentGroup(other.m_currentGroup), m_currentElement(other.m_currentElement),
      m_passesLeft(other.m_passesLeft), m_previousGroup(other.m_previousGroup),
      m_previousElement(other.m_previousElement), m_previousPassesLeft(other.m_previousPassesLeft)
{
    try
    {
        m_elements = other.m_elements;
        // Reserving first keeps the later push_back from throwing, which would leak the group
        // copied just before it.
        m_groups.reserve(other.m_groups.size());
        for (SegmentGroup* group : other.m_groups)
        {
            SegmentGroup* copy = nullptr;
            // Select mode 0 means a SequentialGroup and anything else a RandomGroup; the casts in
            // this class depend on that.
            if (group->GetSelectMode() == 0)
                copy = QoroNew<SequentialGroup>(*static_cast<SequentialGroup*>(group));
            else
                copy = QoroNew<RandomGroup>(*static_cast<RandomGroup*>(group));
            if (!copy)
            {
                m_valid = false;
                return;
            }
            m_groups.push_back(copy);
        }
    }
    catch (const std::bad_alloc&)
    {
        m_valid = false;
    }
}

NativePlaylist::~NativePlaylist()
{
    for (SegmentGroup* group : m_groups)
        QoroDelete(group);
}

void NativePlaylist::AddGroup(const GroupInfos* record)
{
    SegmentGroup* group = nullptr;
    if (record->kind == 0)
        group = QoroNew<SequentialGroup>(record->passCount, record->elementCount);
    else
        group = QoroNew<RandomGroup>(record->passCount, record->elementCount, record->window);
    if (!group)
    {
        m_valid = false;
        return;
    }
    try
    {
        m_groups.push_back(group);
    }
    catch (const std::bad_alloc&)
    {
        // The list did not take the group, so nothing else would free it.
        QoroDelete(group);
        m_valid = false;
    }
}

// The group stores the record's position, not the index the element gets here, so records must
// come in position order from 0 for the two to match. A bad group index leaves the element in the
// list but makes the playlist invalid.
void NativePlaylist::AddPlaylistElement(const PlaylistElementInfos* record)
{
    PlaylistElement element;
    element.segment = record->segment;
    element.switchMode = 0;
    element.startAtSegmentStart = record->startAtSegmentStart;
    element.playsToEnd = record->playsToEnd;
    element.playCount = record->playCount;
    try
    {
        m_elements.push_back(element);
    }
    catch (const std::bad_alloc&)
    {
        m_valid = false;
        return;
    }
    if (record->group < 0 || record->group >= GetGroupCount())
    {
        m_valid = false;
        return;
    }
    SegmentGroup* group = m_groups[static_cast<std::size_t>(record->group)];
    if (group->GetSelectMode() == 0)
        static_cast<SequentialGroup*>(group)->AddElement(record->position);
    else
    {
        const RandomGroupElement entry{record->position, record->weight};
        static_cast<RandomGroup*>(group)->AddElement(&entry);
    }
    if (!group->IsValid())
        m_valid = false;
}

// A group's -1 for no element falls below the range and becomes null. The pointer leads into the
// vector, so adding another element may invalidate it.
PlaylistElement* NativePlaylist::ElementAt(int32_t position)
{
    if (position < 0 || position >= GetElementCount())
        return nullptr;
    return &m_elements[static_cast<std::size_t>(position)];
}

// Group order 0 stays with one group until it gives -1 and then moves on; any other order moves to
// the next group after each draw.
PlaylistElement* NativePlaylist::GetPlaylistElement()
{
    const int32_t n = GetGroupCount();
    if (m_passesLeft == 0 || n == 0)
        return nullptr;
    int32_t d = -1;
    if (m_groupOrder == 0)
    {
        d = m_groups[static_cast<std::size_t>(m_currentGroup)]->GetGroupElementPosition();
        if (d == -1)
        {
            m_previousGroup = m_currentGroup;
            ++m_currentGroup;
            // With 2 groups and 2 passes left, group 1 giving -1 makes the index 2, which wraps to
            // 0; passes left drops to 1 and the groups are reset before group 0 is asked.
            if (m_currentGroup >= n)
            {
                m_currentGroup = 0;
                m_previousPassesLeft = m_passesLeft;
                --m_passesLeft;
                for (SegmentGroup* group : m_groups)
                    group->Reset(1);
            }
            if (m_passesLeft == 0)
                return nullptr;
            d = m_groups[static_cast<std::size_t>(m_currentGroup)]->GetGroupElementPosition();
        }
    }
    else
    {
        // Asks each group at most once, starting at the current one. With 3 groups and current
        // group 1 the order is 1, 2, 0, and the pass ends only if the third try fails too.
        for (int32_t tries = 1; tries <= n && d == -1; ++tries)
        {
            d = m_groups[static_cast<std::size_t>(m_currentGroup)]->GetGroupElementPosition();
            if (tries == n && d == -1)
            {
                m_previousPassesLeft = m_passesLeft;
                --m_passesLeft;
                for (SegmentGroup* group : m_groups)
                    group->Reset(1);
                // The new pass begins with group 0 inside this same call, so the next call goes on
                // with group 1, or with 0 if it is the only group.
                if (m_passesLeft != 0)
                    d = m_groups[0]->GetGroupElementPosition();
                m_previousGroup = 0;
                m_currentGroup = n > 1 ? 1 : 0;
            }
            else
            {
                m_previousGroup = m_currentGroup;
                m_currentGroup = m_currentGroup + 1 < n ? m_currentGroup + 1 : 0;
            }
        }
    }
    PlaylistElement* element = ElementAt(d);
    if (!element)
        return nullptr;
    m_previousElement = m_currentElement;
    m_currentElement = d;
    return element;
}

PlaylistElement* NativePlaylist::GetPlaylistElement(int index)
{
    if (m_passesLeft == 0)
        return nullptr;
    return ElementAt(index);
}

// Gives element 0 before the first draw, and still answers when no passes are left.
PlaylistElement* NativePlaylist::GetCurrentElement()
{
    return ElementAt(m_currentElement);
}

PlaylistElement* NativePlaylist::PeekAtNextElement()
{
    const int32_t n = GetGroupCount();
    if (m_passesLeft == 0 || n == 0)
        return nullptr;
    int32_t d = -1;
    if (m_groupOrder == 0)
    {
        d = m_groups[static_cast<std::size_t>(m_currentGroup)]->PeekAtNextGroupElement(GROUP_PEEK_CURRENT);
        if (d == -1)
        {
            // The current group is finished, so the following one is asked. After the last group
            // that is group 0, but only if another pass remains: with one pass left, a draw would
            // bring the count to 0 and return null.
            if (m_currentGroup + 1 < n)
                d = m_groups[static_cast<std::size_t>(m_currentGroup + 1)]->PeekAtNextGroupElement(
                    GROUP_PEEK_AFTER_RESTART);
            else if (m_passesLeft == 1)
                return nullptr;
            else
                d = m_groups[0]->PeekAtNextGroupElement(GROUP_PEEK_AFTER_RESTART);
        }
    }
    else
    {
        int32_t group = m_currentGroup;
        for (int32_t tries = 0; tries < n && d == -1; ++tries)
        {
            d = m_groups[static_cast<std::size_t>(group)]->PeekAtNextGroupElement(GROUP_PEEK_CURRENT);
            group = group + 1 < n ? group + 1 : 0;
        }
        if (d == -1 && m_passesLeft - 1 != 0)
            d = m_groups[0]->PeekAtNextGroupElement(GROUP_PEEK_CURRENT);
    }
    return ElementAt(d);
}

// The previous passes left also get the full play count. With a play count of 2 and 0 left, a step
// back after this reset gives 2, so draws stay possible.
void NativePlaylist::Reset()
{
    m_previousGroup = m_currentGroup;
    m_previousElement = m_currentElement;
    m_previousPassesLeft = m_playCount;
    m_currentGroup = 0;
    m_currentElement = 0;
    m_passesLeft = m_playCount;
    for (SegmentGroup* group : m_groups)
        group->Reset(0);
}

// The saved values are not changed here, so they hold one step only. The range check covers a
// playlist without groups, whose previous group is still 0.
void NativePlaylist::SetToPreviousState()
{
    if (m_previousGroup >= 0 && m_previousGroup < GetGroupCount())
        m_groups[static_cast<std::size_t>(m_previousGroup)]->SetToPreviousState();
    m_currentGroup = m_previousGroup;
    m_currentElement = m_previousElement;
    m_passesLeft = m_previousPassesLeft;
}

// The state points at this playlist's own group list, so it must not outlive the playlist.
void NativePlaylist::GetState(PlaylistState* state) const
{
    *state = {m_currentGroup,    m_currentElement,     m_passesLeft, m_previousGroup,
              m_previousElement, m_previousPassesLeft, &m_groups};
}

void NativePlaylist::SetState(const PlaylistState* state)
{
    const SegmentGroupVector& source = *state->groups;
    // Comparing before writing means a refused state changes nothing. Matching kinds make the
    // casts below valid, and equal counts keep the copied group index in range.
    bool same = source.size() == m_groups.size();
    for (std::size_t i = 0; same && i < m_groups.size(); ++i)
        same = (source[i]->GetSelectMode() == 0) == (m_groups[i]->GetSelectMode() == 0);
    if (!same)
    {
        QORO_PRINT(2, "%s\n", "Playlist position not carried over: the playlists' groups differ");
        return;
    }
    m_currentGroup = state->currentGroup;
    m_currentElement = state->currentElement;
    m_passesLeft = state->passesLeft;
    m_previousGroup = state->previousGroup;
    m_previousElement = state->previousElement;
    m_previousPassesLeft = state->previousPassesLeft;
    for (std::size_t i = 0; i < m_groups.size(); ++i)
    {
        if (source[i]->GetSelectMode() == 0)
        {
            SequentialGroupState groupState;
            static_cast<const SequentialGroup*>(source[i])->GetState(&groupState);
            static_cast<SequentialGroup*>(m_groups[i])->SetState(&groupState);
        }
        else
        {
            RandomGroupState groupState;
            static_cast<const RandomGroup*>(source[i])->GetState(&groupState);
            if (!static_cast<RandomGroup*>(m_groups[i])->SetState(&groupState))
                m_valid = false;
        }
    }
}

void NativePlaylist::SetState(NativePlaylist& other)
{
    // Set before the groups are carried over, because a random group that fails to take its state
    // must still be able to clear the flag.
    m_valid = other.m_valid;
    m_groupOrder = other.m_groupOrder;
    m_playCount = other.m_playCount;
    // A snapshot put back must also bring back where each group stands (a sequential group's
    // next index, a random group's pool and recent draws), or a rewound cursor would pick other
    // elements than it did the first time.
    PlaylistState state;
    other.GetState(&state);
    SetState(&state);
}

} // namespace qoro
