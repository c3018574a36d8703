#pragma once

#include "flashrt/array.h"
#include "flashrt/ref_counted.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

#include <cstdint>

namespace flashrt
{

class abc_def;
class as_3_function;
class movie_definition_sub;
class player;
class stream;

/// A namespace of the block: its kind byte and the string-pool index of its name.
struct namespac
{
    int m_kind = 0;
    int m_name = 0;
};

/// A name used by traits and instructions. Fields its kind does not carry are 0.
struct multiname
{
    int m_kind = 0;
    int m_ns = 0;
    int m_ns_set = 0;
    int m_name = 0;
};

/// An optional parameter's default: a pool index and the kind of pool.
struct option_detail
{
    int m_value = 0;
    std::uint8_t m_kind = 0;
};

/// One trait of an instance, class, script or method body.
class traits_info : public ref_counted
{
public:
    enum kind
    {
        TRAIT_SLOT = 0,
        TRAIT_METHOD = 1,
        TRAIT_GETTER = 2,
        TRAIT_SETTER = 3,
        TRAIT_CLASS = 4,
        TRAIT_FUNCTION = 5,
        TRAIT_CONST = 6
    };

    void read(stream* in, abc_def* abc);

    /// Multiname index.
    int m_name = 0;
    std::uint8_t m_kind = 0;
    std::uint8_t m_attr = 0;
    int m_slot_id = 0;
    /// Type-name multiname index of slots and constants; method index of methods, getters,
    /// setters and functions; class index of classes.
    int m_type_name = 0;
    int m_vindex = 0;
    std::uint8_t m_vkind = 0;
    array<int> m_metadata;
};

/// The instance side of a class.
class instance_info : public ref_counted
{
public:
    void read(stream* in, abc_def* abc);

    int m_name = 0;
    int m_super_name = 0;
    std::uint8_t m_flags = 0;
    int m_protected_ns = 0;
    array<int> m_interface;
    /// Method index of the instance initializer (the constructor).
    int m_iinit = 0;
    array<smart_ptr<traits_info>> m_trait;
};

/// The static side of a class.
class class_info : public ref_counted
{
public:
    void read(stream* in, abc_def* abc);

    int m_cinit = 0;
    array<smart_ptr<traits_info>> m_trait;
};

class script_info : public ref_counted
{
public:
    void read(stream* in, abc_def* abc);

    int m_init = 0;
    array<smart_ptr<traits_info>> m_trait;
};

/// A metadata entry; its name and items are read past and not kept.
class metadata_info : public ref_counted
{
public:
    void read(stream* in, abc_def* abc);
};

/// An exception handler of a method body (kept, never consulted).
class except_info : public ref_counted
{
public:
    void read(stream* in, abc_def* abc);

    int m_from = 0;
    int m_to = 0;
    int m_target = 0;
    int m_exc_type = 0;
    int m_var_name = 0;
};

/// One ActionScript 3 block of a DoABC tag: seven constant pools, the methods (each a callable
/// object holding its own signature and body) and the metadata, instance, class and script tables.
///
/// The block must lie in an open tag: every count is checked against the bytes left in that tag
/// before anything is allocated, and a block that ends before its tables do is refused whole.
/// Index accessors answer the empty name or null for indexes outside their pool.
///
/// The block holds its methods strongly; each method refers back to it weakly, so the pair is
/// freed once the holder of the block (the movie definition) lets it go.
class abc_def : public ref_counted
{
public:
    explicit abc_def(player* owner = nullptr);
    ~abc_def() override;

    /// Reads a whole block from the stream's position; the methods are made for the definition's
    /// player. False, with a log line naming the table, when the tag ends inside the block.
    bool read(stream* in, movie_definition_sub* m);
    /// The seven pools; false when the tag ends inside them.
    bool read_cpool(stream* in);

    /// The instance initializer of the first class, whatever the name; null without a class (or
    /// when its method index lies outside the method table).
    as_3_function* get_class_constructor(const rt_string& name) const;
    /// The first instance record, whatever the name; null without a class.
    instance_info* find_instance(const rt_string& name) const;

    /// The name string of multiname `index`: the string-pool entry at its name index; the empty
    /// string when either index lies outside its pool.
    const rt_string& get_multiname_name(int index) const;
    /// Method `index`, or null outside the method table.
    as_3_function* get_method(int index) const;
    /// The name of the table being read when the block was refused; null when it was not.
    const char* get_short_table() const { return m_short_table; }

    // Field readers bounded by the open tag and by the data. Once either has run out they read 0
    // (and the block is refused); `table` names what was being read for the log line.
    std::uint8_t read_u8(stream* in, const char* table);
    std::uint16_t read_u16(stream* in, const char* table);
    /// A variable-length integer: 1 to 5 bytes, 7 bits each, least significant group first; the
    /// fifth byte gives bits 28 to 31.
    std::uint32_t read_u30(stream* in, const char* table);
    double read_d64(stream* in, const char* table);
    void read_string(stream* in, rt_string* out, const char* table);
    /// A count of entries of at least `min_bytes` each: 0, with the block refused, when the tag
    /// cannot hold that many.
    int read_count(stream* in, const char* table, int min_bytes);
    /// The entries to reserve up front for a checked count. The count only fits the tag's declared
    /// length, which may promise more than the data holds, so at most a few thousand are reserved;
    /// the rest grow as entries are really read.
    static int reserve_size(int count) { return count < MAX_RESERVE ? count : MAX_RESERVE; }
    /// Reads `count` traits into `traits`.
    void read_traits(stream* in, array<smart_ptr<traits_info>>* traits, const char* table);
    bool is_short() const { return m_short_table != nullptr; }

    array<int> m_integer;
    array<unsigned int> m_uinteger;
    array<double> m_double;
    array<rt_string> m_string;
    array<namespac> m_namespace;
    array<array<int>> m_ns_set;
    array<multiname> m_multiname;
    array<smart_ptr<as_3_function>> m_method;
    array<smart_ptr<metadata_info>> m_metadata;
    array<smart_ptr<instance_info>> m_instance;
    array<smart_ptr<class_info>> m_class;
    array<smart_ptr<script_info>> m_script;

private:
    static constexpr int MAX_RESERVE = 4096;

    /// Bytes of the open tag after the stream's position.
    static int bytes_left(stream* in);
    /// Refuses the block (logged once) because the tag ended inside `table`.
    void mark_short(const char* table);

    const char* m_short_table;
};

/// DoABC (82): the flags (dropped), the name, then a block that the definition keeps with
/// `add_abc`. A refused block is dropped; the movie loads on without it.
void define_abc_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
