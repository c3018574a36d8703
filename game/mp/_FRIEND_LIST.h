#pragma once

/// The signed-in player's friend names as the social service last listed them, and the first
/// twenty of them packed for the lobby server: per name a 2-byte big-endian length, then its
/// bytes. Filled by `CQVLive`; the lobby client keeps a copy of its own. Owns every name and the
/// packed buffer.
struct _FRIEND_LIST
{
    /// Most names packed into `m_buffer`.
    static const int kMaxPackedNames = 20;

    _FRIEND_LIST() = default;
    _FRIEND_LIST(const _FRIEND_LIST& other);
    _FRIEND_LIST& operator=(const _FRIEND_LIST& other);
    ~_FRIEND_LIST();

    /// Frees every name, the name array and the packed buffer; all counts become 0.
    void Clear();
    /// Makes room for `capacity` names (all slots null) after a Clear.
    void Reset(int capacity);
    /// Stores a copy of the name in the next free slot. False (nothing stored) when the name is
    /// null or every slot is taken.
    bool AddName(const char* name);
    /// Packs the first names, at most kMaxPackedNames, into `m_buffer`.
    void Pack();

    /// Number of name slots.
    int m_capacity = 0;
    /// Names stored in `m_names`.
    int m_count = 0;
    /// `m_capacity` owned names; slots without a name are null.
    char** m_names = nullptr;
    /// The packed names, owned, or null.
    unsigned char* m_buffer = nullptr;
    /// Bytes used in `m_buffer`.
    int m_bufferLength = 0;
    /// Names in `m_buffer`.
    int m_packedCount = 0;
};
