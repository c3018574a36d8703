#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vitrel
{
namespace core
{
namespace detail
{

namespace sidedcollection
{

/// Properties of a collection whose entries carry nothing besides their id.
struct SEmptyProperties
{
    template <typename TCollection, typename TId>
    void onRemove(TCollection&, TId)
    {
    }
};

/// Value traits of collections of counted references: a slot is empty when it holds no object, and
/// an entry is unused when only the collection references its object.
template <typename TPointer>
struct SValueTraits
{
    static bool isEmpty(const TPointer& value) { return !value; }
    template <typename TProperties>
    static bool isUnused(const TPointer& value, const TProperties&)
    {
        return value && value->getReferenceCount() == 1;
    }
    static const TPointer& emptyValue()
    {
        static const TPointer empty;
        return empty;
    }
};

} // namespace sidedcollection

/// A registry of named values: each value gets a small id, the index of its slot, and a unique name
/// kept in an ordered name index (byte order). Ids of removed entries are reused lowest first; no
/// empty slot follows the last occupied one, except that a collection whose every entry was removed
/// keeps its slots. The id type's all-ones value stands for no id and is never handed out.
///
/// `TProperties` is a record kept beside each id in the name index; its `onRemove(owner, id)` runs
/// when an entry is removed (not when the collection is destroyed), `owner` being the `TOwner` given
/// at construction, or the collection itself when `TOwner` is void. `TValueTraits` says when a slot
/// is empty and when an entry is unused, and gives the empty value.
template <typename T, typename TId, typename TProperties, typename TValueTraits, typename TOwner = void>
class SIDedCollection
{
public:
    static constexpr TId InvalidId = static_cast<TId>(~TId(0));

    /// A key of the name index: the name text and whether the entry owns it (array new).
    struct SName
    {
        explicit SName(const char* text) : Text(text) {}
        SName(const SName&) = delete;
        SName& operator=(const SName&) = delete;
        ~SName()
        {
            if (Managed)
                delete[] Text;
        }
        bool operator<(const SName& other) const { return std::strcmp(Text, other.Text) < 0; }
        const char* get() const { return Text; }
        void setManaged(bool managed) const { Managed = managed; }

        const char* Text;
        mutable bool Managed = false;
    };

    struct SNameLess
    {
        using is_transparent = void;
        bool operator()(const SName& a, const SName& b) const { return a < b; }
        bool operator()(const SName& a, const char* b) const { return std::strcmp(a.Text, b) < 0; }
        bool operator()(const char* a, const SName& b) const { return std::strcmp(a, b.Text) < 0; }
    };

    /// The mapped value of the name index: the properties record and the id.
    struct SIdValue
    {
        explicit SIdValue(TId id) : ID(id) {}
        TProperties Properties;
        TId ID;
    };

    using NameIndex = std::map<SName, SIdValue, SNameLess>;
    using const_iterator = typename NameIndex::const_iterator;
    using iterator = typename NameIndex::iterator;

    /// One slot: the value and the entry's node in the name index.
    struct SEntry
    {
        SEntry() = default;
        SEntry(const T& value, iterator node) : Value(value), Node(node), HasNode(true) {}
        void set(const T& value, iterator node)
        {
            Value = value;
            Node = node;
            HasNode = true;
        }
        void reset()
        {
            Value = TValueTraits::emptyValue();
            Node = iterator();
            HasNode = false;
        }

        T Value = TValueTraits::emptyValue();
        iterator Node;
        bool HasNode = false;
    };

    /// An empty collection; `owner` (not owned) is handed to the removal hooks.
    explicit SIDedCollection(TOwner* owner = nullptr) : m_owner(owner) {}
    SIDedCollection(const SIDedCollection&) = delete;
    SIDedCollection& operator=(const SIDedCollection&) = delete;
    /// Releases every value and name without calling removal hooks.
    ~SIDedCollection() = default;

    /// Registers `value` under `name`, which must not be registered yet (callers check with
    /// `getId`). With `managedName` the collection owns the text (array new) and frees it with the
    /// entry; else the text must live as long as the entry. Returns the new id, or `InvalidId` when
    /// every id is taken, the name is null or registered already, or the value is empty (a slot
    /// holding it would read as free); a managed name is then freed.
    TId insert(const char* name, const T& value, bool managedName)
    {
        if (m_nextId == InvalidId || !name || TValueTraits::isEmpty(value))
        {
            if (managedName)
                delete[] name;
            return InvalidId;
        }
        const TId id = m_nextId;
        const auto placed =
            m_names.emplace(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(id));
        if (!placed.second)
        {
            // A taken name would leave two slots on one node; refuse it like a full collection.
            if (managedName)
                delete[] name;
            return InvalidId;
        }
        iterator node = placed.first;
        ++m_size;
        if (managedName)
            node->first.setManaged(true);
        if (id < m_entries.size())
            m_entries[id].set(value, node);
        else
            m_entries.emplace_back(value, node);
        std::size_t next = id;
        do
            ++next;
        while (next < m_entries.size() && !TValueTraits::isEmpty(m_entries[next].Value));
        m_nextId = static_cast<TId>(next);
        return id;
    }

    /// Removes the entry `id`: refused when there is none, or when it is in use and `force` is
    /// false.
    bool remove(TId id, bool force = false)
    {
        if (id >= m_entries.size() || TValueTraits::isEmpty(m_entries[id].Value))
            return false;
        SEntry& entry = m_entries[id];
        if (!force && !TValueTraits::isUnused(entry.Value, entry.Node->second.Properties))
            return false;
        if constexpr (std::is_void<TOwner>::value)
            entry.Node->second.Properties.onRemove(*this, id);
        else
            entry.Node->second.Properties.onRemove(*m_owner, id);
        m_names.erase(entry.Node);
        entry.reset();
        if (id < m_nextId)
            m_nextId = id;
        --m_size;
        std::size_t end = m_entries.size();
        while (end > 0 && TValueTraits::isEmpty(m_entries[end - 1].Value))
            --end;
        if (end > 0)
            m_entries.resize(end);
        return true;
    }

    /// Removes, in name order, every entry that `remove(id, force)` accepts; returns how many.
    TId removeAll(bool force = false)
    {
        TId removed = 0;
        for (iterator it = m_names.begin(); it != m_names.end();)
        {
            const TId id = it->second.ID;
            ++it;
            if (remove(id, force))
                ++removed;
        }
        return removed;
    }
    TId removeUnused() { return removeAll(false); }

    /// Gives the entry `id` the name `newName` (managed as `insert` does); refused when there is no
    /// such entry or the name is null or taken (a refused managed name is freed). The entry keeps its
    /// id and value; its properties start again.
    bool rename(TId id, const char* newName, bool managedName)
    {
        if (!newName || id >= m_entries.size() || TValueTraits::isEmpty(m_entries[id].Value) ||
            getId(newName) != InvalidId)
        {
            if (managedName)
                delete[] newName;
            return false;
        }
        iterator node =
            m_names
                .emplace(std::piecewise_construct, std::forward_as_tuple(newName), std::forward_as_tuple(id))
                .first;
        m_names.erase(m_entries[id].Node);
        m_entries[id].Node = node;
        if (managedName)
            node->first.setManaged(true);
        return true;
    }

    /// The id registered under `name`, or `InvalidId` (also for a null name).
    TId getId(const char* name) const
    {
        if (!name)
            return InvalidId;
        const_iterator found = m_names.lower_bound(name);
        if (found != m_names.end() && std::strcmp(found->first.Text, name) == 0)
            return found->second.ID;
        return InvalidId;
    }

    /// The value in slot `id`; the empty value for an empty slot or an id beyond the slots.
    const T& get(TId id) const
    {
        return id < m_entries.size() ? m_entries[id].Value : TValueTraits::emptyValue();
    }

    /// The properties of the entry in slot `id`, which must be occupied.
    TProperties& getProperties(TId id) { return m_entries[id].Node->second.Properties; }
    const TProperties& getProperties(TId id) const { return m_entries[id].Node->second.Properties; }

    /// The name of the entry in slot `id`, null for an empty slot or an id beyond the slots.
    const char* getName(TId id) const
    {
        return id < m_entries.size() && m_entries[id].HasNode ? m_entries[id].Node->first.Text : nullptr;
    }

    TId size() const { return m_size; }
    TId getNextId() const { return m_nextId; }
    /// The slot count minus one (`InvalidId` without slots).
    TId getMaxID() const { return static_cast<TId>(m_entries.size() - 1); }

    /// The entries in name order.
    const_iterator idBegin() const { return m_names.begin(); }
    const_iterator idEnd() const { return m_names.end(); }

private:
    TOwner* m_owner;
    NameIndex m_names;
    std::vector<SEntry> m_entries;
    TId m_nextId = 0;
    TId m_size = 0;
};

} // namespace detail
} // namespace core
} // namespace vitrel
