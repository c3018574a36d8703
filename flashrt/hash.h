#pragma once

#include "flashrt/flashrt_alloc.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace flashrt
{

/// Hash of a plain key over its bytes from the last to the first (h = h * 65599 + byte); equality is
/// bytewise.
template <class T>
struct fixed_size_hash
{
    std::uint32_t operator()(const T& key) const
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
        std::uint32_t h = 5381;
        for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
        {
            h = h * 65599 + bytes[i];
        }
        return h;
    }
    static bool equal(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
};

/// Open-addressing table whose chains live inside the table, every chain headed in its natural slot.
/// Keys are not unique: `add` puts the newest entry at the head, so lookups find it first. Removing
/// the head of a chain that has followers leaves a tombstone that keeps the chain link.
template <class K, class V, class H = fixed_size_hash<K>>
class hash
{
public:
    struct entry
    {
        int m_next_in_chain;        // -2 empty, -1 end of chain
        std::uint32_t m_hash_value; // TOMBSTONE for a removed entry
        K first;
        V second;

        bool is_empty() const { return m_next_in_chain == EMPTY; }
        bool is_tombstone() const { return m_next_in_chain != EMPTY && m_hash_value == TOMBSTONE; }
        bool is_live() const { return m_next_in_chain != EMPTY && m_hash_value != TOMBSTONE; }
    };

    class iterator
    {
    public:
        iterator(const hash* owner, int index) : m_owner(owner), m_index(index) { skip_dead(); }
        entry& operator*() const { return m_owner->slot(m_index); }
        entry* operator->() const { return &m_owner->slot(m_index); }
        iterator& operator++()
        {
            ++m_index;
            skip_dead();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const iterator& other) const { return m_index != other.m_index; }
        int get_index() const { return m_index; }

    private:
        void skip_dead()
        {
            const int slots = m_owner->slot_count();
            while (m_index < slots && !m_owner->slot(m_index).is_live())
            {
                ++m_index;
            }
        }
        const hash* m_owner;
        int m_index;
    };

    hash() : m_table(nullptr) {}
    hash(const hash& other) : m_table(nullptr) { *this = other; }
    ~hash() { clear(); }

    hash& operator=(const hash& other)
    {
        if (&other != this)
        {
            clear();
            for (iterator it = other.begin(); it != other.end(); ++it)
            {
                add(it->first, it->second);
            }
        }
        return *this;
    }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, slot_count()); }

    /// Number of live entries.
    int size() const { return m_table != nullptr ? m_table->m_entry_count : 0; }
    /// Number of slots (0 without a table).
    int slot_count() const { return m_table != nullptr ? m_table->m_size_mask + 1 : 0; }

    /// Inserts a new entry without looking for an existing one with the same key. The key and
    /// value may be taken from this table (`h.add(k, h[j])`).
    void add(const K& key, const V& value)
    {
        if (lies_in_table(&key) || lies_in_table(&value))
        {
            // The table may grow or shift entries before the new one is built: copy first.
            const K key_copy(key);
            const V value_copy(value);
            add_unaliased(key_copy, value_copy);
            return;
        }
        add_unaliased(key, value);
    }

private:
    /// `add` for a key and value that do not live in the table.
    void add_unaliased(const K& key, const V& value)
    {
        if (m_table == nullptr)
        {
            set_raw_capacity(8);
        }
        else if ((m_table->m_size_mask + 1) * 2 < m_table->m_entry_count * 3)
        {
            set_raw_capacity((m_table->m_size_mask + 1) * 2);
        }
        const std::uint32_t h = hash_of(key);
        int index = static_cast<int>(h & static_cast<std::uint32_t>(m_table->m_size_mask));
        entry* natural = &slot(index);
        if (natural->is_live())
        {
            const int blank = find_blank(index);
            if (blank < 0)
            {
                // Only tombstones and live entries are left: rebuilding drops the tombstones.
                rebuild(slot_count());
                add_unaliased(key, value);
                return;
            }
            entry* empty = &slot(blank);
            const int occupant_natural = natural_index(natural->m_hash_value);
            new (static_cast<void*>(empty)) entry(*natural);
            if (occupant_natural == index)
            {
                natural->~entry();
                construct(natural, blank, h, key, value);
            }
            else
            {
                int predecessor = occupant_natural;
                while (slot(predecessor).m_next_in_chain != index)
                {
                    predecessor = slot(predecessor).m_next_in_chain;
                }
                slot(predecessor).m_next_in_chain = blank;
                natural->~entry();
                construct(natural, END_OF_CHAIN, h, key, value);
            }
        }
        else if (natural->is_tombstone())
        {
            construct(natural, natural->m_next_in_chain, h, key, value);
        }
        else
        {
            construct(natural, END_OF_CHAIN, h, key, value);
        }
        ++m_table->m_entry_count;
    }

public:
    /// Slot index of the newest entry with this key, or -1.
    int find_index(const K& key) const
    {
        if (m_table == nullptr)
        {
            return -1;
        }
        const std::uint32_t h = hash_of(key);
        const int index = static_cast<int>(h & static_cast<std::uint32_t>(m_table->m_size_mask));
        const entry* e = &slot(index);
        if (e->is_empty())
        {
            return -1;
        }
        if (e->is_live() && natural_index(e->m_hash_value) != index)
        {
            return -1;
        }
        for (int i = index;;)
        {
            e = &slot(i);
            if (e->m_hash_value == h && H::equal(e->first, key))
            {
                return i;
            }
            if (e->m_next_in_chain == END_OF_CHAIN)
            {
                return -1;
            }
            i = e->m_next_in_chain;
        }
    }

    /// The value of the live entry at slot `index`, an index that `find_index` gave (no walk over
    /// dead slots, as an iterator makes).
    V& value_at(int index) const { return slot(index).second; }

    /// Whether slot `index` holds a live entry with this key. A caller that found a key at `index`
    /// and then ran code that may have changed the table checks its remembered index with this
    /// instead of looking the key up again; in a table whose keys are unique the answer is true
    /// exactly when `find_index` would give `index`.
    bool holds_key_at(int index, const K& key) const
    {
        if (m_table == nullptr || index < 0 || index > m_table->m_size_mask)
        {
            return false;
        }
        const entry& e = slot(index);
        return e.is_live() && H::equal(e.first, key);
    }

    /// True when the key is present; its value is copied to *out when out is not null.
    bool get(const K& key, V* out) const
    {
        const int index = find_index(key);
        if (index < 0)
        {
            return false;
        }
        if (out != nullptr)
        {
            *out = slot(index).second;
        }
        return true;
    }

    /// The value of the key, added with a default value when absent.
    V& operator[](const K& key)
    {
        int index = find_index(key);
        if (index < 0)
        {
            add(key, V());
            index = find_index(key);
        }
        return slot(index).second;
    }

    /// Replaces the value of the key's entry, or adds one.
    void set(const K& key, const V& value)
    {
        const int index = find_index(key);
        if (index >= 0)
        {
            slot(index).second = value;
        }
        else
        {
            add(key, value);
        }
    }

    /// Removes the newest entry with this key, if any.
    void remove(const K& key)
    {
        const int index = find_index(key);
        if (index < 0)
        {
            return;
        }
        entry* e = &slot(index);
        const int natural = natural_index(e->m_hash_value);
        if (natural == index)
        {
            if (e->m_next_in_chain == END_OF_CHAIN)
            {
                destroy(e);
            }
            else
            {
                e->first.~K();
                e->second.~V();
                e->m_hash_value = TOMBSTONE;
            }
        }
        else
        {
            int predecessor = natural;
            while (slot(predecessor).m_next_in_chain != index)
            {
                predecessor = slot(predecessor).m_next_in_chain;
            }
            slot(predecessor).m_next_in_chain = e->m_next_in_chain;
            destroy(e);
        }
        --m_table->m_entry_count;
    }

    /// Rebuilds the table with about `n` slots (a power of two, at least 4); n <= 0 clears it.
    void set_raw_capacity(int n)
    {
        if (n <= 0)
        {
            clear();
            return;
        }
        int slots = 4;
        if (n > 2)
        {
            // Computed in single precision, as the table sizes of stored data depend on it.
            int bits = static_cast<int>(1.0f + std::log(static_cast<float>(n - 1)) * 1.442695f);
            if (bits > 30)
            {
                bits = 30;
            }
            slots = 1 << bits;
            if (slots < 4)
            {
                slots = 4;
            }
        }
        if (slots == slot_count())
        {
            return;
        }
        rebuild(slots);
    }

    /// Makes room for `n` entries: 1.5 times the larger of n and the live count.
    void reserve(int n)
    {
        const int count = size();
        set_raw_capacity((n > count ? n : count) * 3 / 2);
    }

    /// Destroys every live key and value and frees the table.
    void clear()
    {
        if (m_table == nullptr)
        {
            return;
        }
        const int slots = slot_count();
        for (int i = 0; i < slots; ++i)
        {
            entry& e = slot(i);
            if (e.is_live())
            {
                destroy(&e);
            }
        }
        free_internal(m_table, 0);
        m_table = nullptr;
    }

private:
    static const int EMPTY = -2;
    static const int END_OF_CHAIN = -1;
    static const std::uint32_t TOMBSTONE = 0xFFFFFFFFu;

    struct table
    {
        int m_entry_count;
        int m_size_mask;
    };

    static std::size_t entries_offset()
    {
        return (sizeof(table) + alignof(entry) - 1) / alignof(entry) * alignof(entry);
    }

    static std::uint32_t hash_of(const K& key)
    {
        std::uint32_t h = static_cast<std::uint32_t>(H()(key));
        // A live entry never carries the tombstone mark.
        return h == TOMBSTONE ? 0xFFFF7FFFu : h;
    }

    /// True when `p` points into the current table's memory.
    bool lies_in_table(const void* p) const
    {
        if (m_table == nullptr)
        {
            return false;
        }
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(m_table);
        const std::uintptr_t end =
            begin + entries_offset() + sizeof(entry) * static_cast<std::size_t>(slot_count());
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
        return at >= begin && at < end;
    }

    int natural_index(std::uint32_t h) const
    {
        return static_cast<int>(h & static_cast<std::uint32_t>(m_table->m_size_mask));
    }

    entry& slot(int index) const
    {
        char* base = reinterpret_cast<char*>(m_table) + entries_offset();
        return reinterpret_cast<entry*>(base)[index];
    }

    int find_blank(int index) const
    {
        const int mask = m_table->m_size_mask;
        for (int i = (index + 1) & mask; i != index; i = (i + 1) & mask)
        {
            if (slot(i).is_empty())
            {
                return i;
            }
        }
        return -1;
    }

    static void construct(entry* e, int next, std::uint32_t h, const K& key, const V& value)
    {
        new (static_cast<void*>(&e->first)) K(key);
        new (static_cast<void*>(&e->second)) V(value);
        e->m_next_in_chain = next;
        e->m_hash_value = h;
    }

    static void destroy(entry* e)
    {
        e->first.~K();
        e->second.~V();
        e->m_next_in_chain = EMPTY;
        e->m_hash_value = 0;
    }

    /// Moves every live entry, in slot order, into a new table of `slots` slots.
    void rebuild(int slots)
    {
        hash fresh;
        const std::size_t bytes = entries_offset() + sizeof(entry) * static_cast<std::size_t>(slots);
        fresh.m_table = static_cast<table*>(malloc_internal(bytes, swf::MEMHINT_DEFAULT));
        fresh.m_table->m_entry_count = 0;
        fresh.m_table->m_size_mask = slots - 1;
        for (int i = 0; i < slots; ++i)
        {
            entry& e = fresh.slot(i);
            e.m_next_in_chain = EMPTY;
            e.m_hash_value = 0;
        }
        if (m_table != nullptr)
        {
            const int old_slots = slot_count();
            for (int i = 0; i < old_slots; ++i)
            {
                entry& e = slot(i);
                if (e.is_live())
                {
                    fresh.add(e.first, e.second);
                    destroy(&e);
                }
            }
            free_internal(m_table, 0);
        }
        m_table = fresh.m_table;
        fresh.m_table = nullptr;
    }

    table* m_table;
};

} // namespace flashrt
