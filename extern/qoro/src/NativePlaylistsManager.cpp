/*
 * Owns a table of playlists, fixed in size once Init has run, and passes calls on to the playlist
 * at a given index. Building runs in the order Init, AddPlaylist, AddGroup, AddPlaylistElement,
 * since each step looks up what the one before it made; a failed lookup there clears the valid
 * flag. During playback, a missing playlist gives null or no action instead.
 */
#include "extern/qoro/src/NativePlaylistsManager.h"

#include "extern/qoro/src/NativePlaylist.h"
#include "extern/qoro/src/QoroMemory.h"

namespace qoro
{

NativePlaylistsManager::NativePlaylistsManager(const NativePlaylistsManager& other)
    : m_valid(other.m_valid), m_reserved(other.m_reserved)
{
    if (other.m_capacity <= 0)
        return;
    // Empty slots are skipped below without being written, yet are later read as null, so this
    // relies on QoroAlloc returning zeroed memory. Playlists keep their index in the copy.
    m_playlists = static_cast<NativePlaylist**>(
        QoroAlloc(static_cast<unsigned>(sizeof(NativePlaylist*) * other.m_capacity), QORO_MEM_DEFAULT));
    if (!m_playlists)
    {
        m_valid = false;
        return;
    }
    // Set only once the table exists, because the destructor loops up to the capacity.
    m_capacity = other.m_capacity;
    for (int i = 0; i < other.m_capacity; ++i)
    {
        if (!other.m_playlists[i])
            continue;
        NativePlaylist* copy = QoroNew<NativePlaylist>(*other.m_playlists[i]);
        // Stored before the check so that the destructor also frees a copy that came out invalid.
        // Such a copy is not counted.
        m_playlists[i] = copy;
        if (!copy || !copy->IsValid())
        {
            m_valid = false;
            return;
        }
        ++m_count;
    }
}

NativePlaylistsManager::~NativePlaylistsManager()
{
    for (int i = 0; i < m_capacity; ++i)
        QoroDelete(m_playlists[i]);
    QoroFree(m_playlists);
}

void NativePlaylistsManager::Init(int count)
{
    // A second call is refused, since replacing the table would lose the playlists it owns.
    if (count <= 0 || m_playlists)
    {
        m_valid = false;
        return;
    }
    m_playlists = static_cast<NativePlaylist**>(QoroAlloc(
        static_cast<unsigned>(sizeof(NativePlaylist*) * static_cast<unsigned>(count)), QORO_MEM_DEFAULT));
    if (!m_playlists)
    {
        m_valid = false;
        return;
    }
    m_capacity = count;
}

void NativePlaylistsManager::AddPlaylist(int index, const PlaylistInfos* record)
{
    // A slot that is already filled is refused too, so a duplicate index cannot leak the first
    // playlist.
    if (index < 0 || index >= m_capacity || m_playlists[index])
    {
        m_valid = false;
        return;
    }
    m_playlists[index] = QoroNew<NativePlaylist>(record);
    if (!m_playlists[index])
    {
        m_valid = false;
        return;
    }
    ++m_count;
}

NativePlaylist* NativePlaylistsManager::GetPlaylist(int index) const
{
    if (index < 0 || index >= m_capacity)
        return nullptr;
    return m_playlists[index];
}

void NativePlaylistsManager::AddGroup(const GroupInfos* record)
{
    NativePlaylist* playlist = GetPlaylist(record->playlist);
    if (!playlist)
    {
        m_valid = false;
        return;
    }
    playlist->AddGroup(record);
    m_valid = playlist->IsValid();
}

void NativePlaylistsManager::AddPlaylistElement(const PlaylistElementInfos* record)
{
    NativePlaylist* playlist = GetPlaylist(record->playlist);
    if (!playlist)
    {
        m_valid = false;
        return;
    }
    playlist->AddPlaylistElement(record);
    m_valid = playlist->IsValid();
}

// Only mode 0 moves the playlist's cursor, and only mode 2 looks at the index.
PlaylistElement* NativePlaylistsManager::GetPlaylistElement(int playlist, int mode, int index)
{
    NativePlaylist* p = GetPlaylist(playlist);
    if (!p)
        return nullptr;
    switch (mode)
    {
    case 0:
        return p->GetPlaylistElement();
    case 1:
        return p->GetCurrentElement();
    case 2:
        return p->GetPlaylistElement(index);
    default:
        return nullptr;
    }
}

PlaylistElement* NativePlaylistsManager::PeekAtNextPlaylistElement(int playlist)
{
    NativePlaylist* p = GetPlaylist(playlist);
    return p ? p->PeekAtNextElement() : nullptr;
}

void NativePlaylistsManager::ResetPlaylist(int playlist)
{
    if (NativePlaylist* p = GetPlaylist(playlist))
        p->Reset();
}

void NativePlaylistsManager::SetPlaylistToPreviousState(int playlist)
{
    if (NativePlaylist* p = GetPlaylist(playlist))
        p->SetToPreviousState();
}

void NativePlaylistsManager::TransposePlaylistParameters(int from, int to)
{
    if (from == to)
        return;
    NativePlaylist* source = GetPlaylist(from);
    NativePlaylist* target = GetPlaylist(to);
    if (!source || !target)
        return;
    // The state borrows the source's group list, which stays alive throughout this call. The
    // target may still refuse it if the groups differ.
    PlaylistState state;
    source->GetState(&state);
    target->SetState(&state);
}

// Writes into the playlists that already exist: none is created or removed, and a slot empty on
// either side is skipped.
void NativePlaylistsManager::SetState(NativePlaylistsManager& other)
{
    m_valid = other.m_valid;
    m_reserved = other.m_reserved;
    for (int i = 0; i < m_capacity && i < other.m_capacity; ++i)
    {
        if (m_playlists[i] && other.m_playlists[i])
            m_playlists[i]->SetState(*other.m_playlists[i]);
    }
}

} // namespace qoro
