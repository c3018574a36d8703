/*
 * Reads a tag's ActionScript 3 bytecode block into tables of constants, methods, metadata,
 * instances, classes and scripts. The loader at the end skips the tag's flags and name, builds an
 * abc_def and hands it to the movie only when the whole block was read. The format has no offsets,
 * so each table must be consumed exactly for the next to be found, and bodies come last because
 * they refer to methods by index. Failure is shared state: the first read that runs out of data
 * marks the block short, after which the checked reads yield zeros and the table loops stop.
 */
#include "flashrt/flashrt_abc.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_avm2.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

#include <cstring>

namespace flashrt
{

namespace
{

// The fewest bytes an entry of each table can take; a count above the bytes left divided by these
// cannot be real.
constexpr int MIN_DOUBLE_BYTES = 8;
// A kind byte and a name index of at least one byte.
constexpr int MIN_NAMESPACE_BYTES = 2;
constexpr int MIN_METHOD_BYTES = 4;
constexpr int MIN_METADATA_BYTES = 2;
// Name, super name, flags, interface count, initialiser and trait count, one byte each at the
// least. The protected namespace is optional and so not counted.
constexpr int MIN_INSTANCE_BYTES = 6;
constexpr int MIN_CLASS_BYTES = 2;
constexpr int MIN_SCRIPT_BYTES = 2;
constexpr int MIN_BODY_BYTES = 8;
constexpr int MIN_TRAIT_BYTES = 2;

/// Sizes a pool to `count` entries with `first` as entry 0 (no entry at all for a count of 0).
template <class T>
void start_pool(array<T>* pool, int count, const T& first)
{
    // Callers start their loops at 1 because entry 0 is made here, which keeps array positions
    // equal to the indexes used in the block. A count of 3 leaves one entry here and two for the
    // caller to append.
    pool->resize(0);
    if (count > 0)
    {
        pool->reserve(abc_def::reserve_size(count));
        pool->push_back(first);
    }
}

} // namespace

// The player argument is not used; read() takes the player from the movie definition it is given.
abc_def::abc_def(player*) : m_short_table(nullptr) {}

abc_def::~abc_def() = default;

int abc_def::bytes_left(stream* in)
{
    // Outside a tag there is no end to measure against, so nothing counts as readable and the
    // checked reads fail.
    if (in->get_tag_depth() == 0)
    {
        return 0;
    }
    const int left = in->get_tag_end_position() - in->get_position();
    // A position beyond the tag's end gives 0, not a negative number, which the unsigned casts in
    // read_string and read_count would turn into a huge allowance.
    return left > 0 ? left : 0;
}

void abc_def::mark_short(const char* table)
{
    // Only the first shortage is recorded and logged; later ones are consequences of it. The
    // pointer is stored, not the text, so `table` must outlive the block, as the string literals
    // passed here do. Nothing here clears the mark, so one abc_def reads one block.
    if (m_short_table == nullptr)
    {
        m_short_table = table;
        log_error("abc_def::read() -- the block ends inside its %s; the block is dropped\n", table);
    }
}

// Once the block is short this returns 0 without touching the stream, so callers may read several
// fields in a row and test is_short() afterwards.
std::uint8_t abc_def::read_u8(stream* in, const char* table)
{
    if (is_short())
    {
        return 0;
    }
    if (bytes_left(in) < 1)
    {
        mark_short(table);
        return 0;
    }
    const std::uint8_t byte = in->read_u8();
    if (in->is_at_end())
    {
        // The data ended before the tag's declared length: what follows would read as zeros.
        mark_short(table);
        return 0;
    }
    return byte;
}

std::uint16_t abc_def::read_u16(stream* in, const char* table)
{
    // Low byte first. The two reads stay separate statements because the order of evaluation
    // inside one expression is not fixed. Bytes 2E 01 give 0x012E, 302.
    const std::uint16_t low = read_u8(in, table);
    const std::uint16_t high = read_u8(in, table);
    return static_cast<std::uint16_t>(low | (high << 8));
}

// Variable-length number: seven bits per byte, lowest group first, with the top bit set while more
// bytes follow. AC 02 gives 44 + 2 × 128 = 300. It stops after five bytes even if the fifth has
// its top bit set, and only the low four bits of that byte fit into the result.
std::uint32_t abc_def::read_u30(stream* in, const char* table)
{
    std::uint32_t result = 0;
    for (int i = 0; i < 5; ++i)
    {
        const std::uint8_t byte = read_u8(in, table);
        result |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0 || is_short())
        {
            break;
        }
    }
    return result;
}

double abc_def::read_d64(stream* in, const char* table)
{
    // Shifting the bytes into an integer, lowest first, makes the result independent of the host's
    // byte order; memcpy then reinterprets the bits without breaking aliasing rules.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
    {
        bits |= static_cast<std::uint64_t>(read_u8(in, table)) << (8 * i);
    }
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void abc_def::read_string(stream* in, rt_string* out, const char* table)
{
    const std::uint32_t length = read_u30(in, table);
    if (is_short())
    {
        return;
    }
    // Compared as unsigned before the cast to int: a length that passes is no larger than
    // bytes_left(), so it cannot turn negative.
    if (length > static_cast<std::uint32_t>(bytes_left(in)))
    {
        mark_short(table);
        return;
    }
    // The text ends at its first zero byte; every byte is consumed.
    in->read_string_with_length(static_cast<int>(length), out);
}

// Reads an entry count and rejects one the remaining bytes cannot hold, before the caller reserves
// memory for it. With 500 bytes left, 100 entries of at least 8 bytes need 800, so the block is
// marked short and the result 0 keeps the caller's loop from running.
int abc_def::read_count(stream* in, const char* table, int min_bytes)
{
    const std::uint32_t count = read_u30(in, table);
    if (is_short())
    {
        return 0;
    }
    // Multiplied in 64 bits, since a large 32-bit count times the entry size could wrap and appear
    // to fit. As min_bytes is at least 1, a count that passes also fits an int.
    if (static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(min_bytes) >
        static_cast<std::uint64_t>(bytes_left(in)))
    {
        log_error("abc_def::read() -- %u entries of its %s do not fit in the %d bytes left\n", count, table,
                  bytes_left(in));
        mark_short(table);
        return 0;
    }
    return static_cast<int>(count);
}

// A trait cut off halfway is still appended, with zeros in the fields that could not be read; the
// loop then ends and the caller learns of it through is_short().
void abc_def::read_traits(stream* in, array<smart_ptr<traits_info>>* traits, const char* table)
{
    const int count = read_count(in, table, MIN_TRAIT_BYTES);
    traits->reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<traits_info> trait = new (swf::MEMHINT_DEFAULT) traits_info();
        trait->read(in, this);
        traits->push_back(trait);
    }
}

void traits_info::read(stream* in, abc_def* abc)
{
    const char* table = "traits";
    m_name = static_cast<int>(abc->read_u30(in, table));
    const std::uint8_t kind_byte = abc->read_u8(in, table);
    // One byte holds both values: 0x46 gives kind 6 and attributes 4, and the attribute bit 0x4
    // announces the metadata list read at the end.
    m_kind = kind_byte & 0x0F;
    m_attr = static_cast<std::uint8_t>(kind_byte >> 4);
    switch (m_kind)
    {
    case TRAIT_SLOT:
    case TRAIT_CONST:
        m_slot_id = static_cast<int>(abc->read_u30(in, table));
        m_type_name = static_cast<int>(abc->read_u30(in, table));
        m_vindex = static_cast<int>(abc->read_u30(in, table));
        // The kind byte is stored only for a non-zero value index. Reading it regardless would
        // shift everything after it by one byte.
        if (m_vindex != 0)
        {
            m_vkind = abc->read_u8(in, table);
        }
        break;
    // These kinds have two numbers and no value. The second is a method or class index here,
    // although it lands in m_type_name, which holds a multiname index for slots and constants.
    case TRAIT_METHOD:
    case TRAIT_GETTER:
    case TRAIT_SETTER:
    case TRAIT_CLASS:
    case TRAIT_FUNCTION:
        m_slot_id = static_cast<int>(abc->read_u30(in, table));
        m_type_name = static_cast<int>(abc->read_u30(in, table));
        break;
    default:
        break;
    }
    if (m_attr & 0x4)
    {
        const int count = abc->read_count(in, "trait metadata", 1);
        m_metadata.reserve(abc_def::reserve_size(count));
        for (int i = 0; i < count && !abc->is_short(); ++i)
        {
            m_metadata.push_back(static_cast<int>(abc->read_u30(in, table)));
        }
    }
}

void instance_info::read(stream* in, abc_def* abc)
{
    const char* table = "instance table";
    m_name = static_cast<int>(abc->read_u30(in, table));
    m_super_name = static_cast<int>(abc->read_u30(in, table));
    m_flags = abc->read_u8(in, table);
    // The protected namespace is present only when this flag is set; otherwise the interface count
    // follows at once.
    if (m_flags & 0x08)
    {
        m_protected_ns = static_cast<int>(abc->read_u30(in, table));
    }
    const int count = abc->read_count(in, "instance interfaces", 1);
    m_interface.reserve(abc_def::reserve_size(count));
    for (int i = 0; i < count && !abc->is_short(); ++i)
    {
        m_interface.push_back(static_cast<int>(abc->read_u30(in, table)));
    }
    // An index into the method table, stored unchecked; get_class_constructor resolves it through
    // get_method, which tests the range.
    m_iinit = static_cast<int>(abc->read_u30(in, table));
    abc->read_traits(in, &m_trait, "instance traits");
}

void class_info::read(stream* in, abc_def* abc)
{
    m_cinit = static_cast<int>(abc->read_u30(in, "class table"));
    abc->read_traits(in, &m_trait, "class traits");
}

void script_info::read(stream* in, abc_def* abc)
{
    m_init = static_cast<int>(abc->read_u30(in, "script table"));
    abc->read_traits(in, &m_trait, "script traits");
}

void metadata_info::read(stream* in, abc_def* abc)
{
    // Name, then key and value string indexes of every item: read past so the tables after them
    // are found.
    const char* table = "metadata table";
    abc->read_u30(in, table);
    // Two bytes at least per item, one for each of its two indexes.
    const int items = abc->read_count(in, table, 2);
    for (int i = 0; i < items && !abc->is_short(); ++i)
    {
        abc->read_u30(in, table);
        abc->read_u30(in, table);
    }
}

// There is no check between the five fields: if the data runs out, the rest become 0, and testing
// is_short() is left to the caller.
void except_info::read(stream* in, abc_def* abc)
{
    const char* table = "exception table";
    m_from = static_cast<int>(abc->read_u30(in, table));
    m_to = static_cast<int>(abc->read_u30(in, table));
    m_target = static_cast<int>(abc->read_u30(in, table));
    m_exc_type = static_cast<int>(abc->read_u30(in, table));
    m_var_name = static_cast<int>(abc->read_u30(in, table));
}

// Reads the seven pools in their fixed order. A stored count includes the implicit entry 0, so 4
// means three entries in the stream, while 0 and 1 both mean none.
bool abc_def::read_cpool(stream* in)
{
    int count = read_count(in, "integer pool", 1);
    start_pool(&m_integer, count, 0);
    for (int i = 1; i < count && !is_short(); ++i)
    {
        m_integer.push_back(static_cast<int>(read_u30(in, "integer pool")));
    }

    count = read_count(in, "unsigned pool", 1);
    start_pool(&m_uinteger, count, 0u);
    for (int i = 1; i < count && !is_short(); ++i)
    {
        m_uinteger.push_back(read_u30(in, "unsigned pool"));
    }

    // Entry 0 takes no bytes, so count - 1 doubles must fit.
    count = read_count(in, "double pool", 1);
    // The check in read_count allowed one byte per entry, so the real size is tested here: a count
    // of 3 needs 2 × 8 = 16 bytes.
    if (count > 1 && static_cast<std::int64_t>(count - 1) * MIN_DOUBLE_BYTES > bytes_left(in))
    {
        mark_short("double pool");
        // With the count at 0 the pool stays empty and the loop below does not run.
        count = 0;
    }
    start_pool(&m_double, count, 0.0);
    for (int i = 1; i < count && !is_short(); ++i)
    {
        m_double.push_back(read_d64(in, "double pool"));
    }

    count = read_count(in, "string pool", 1);
    start_pool(&m_string, count, rt_string());
    for (int i = 1; i < count && !is_short(); ++i)
    {
        // The empty string goes in first and is then filled in place, which saves copying the
        // text.
        m_string.push_back(rt_string());
        read_string(in, &m_string.back(), "string pool");
    }

    count = read_count(in, "namespace pool", 1);
    if (count > 1 && static_cast<std::int64_t>(count - 1) * MIN_NAMESPACE_BYTES > bytes_left(in))
    {
        mark_short("namespace pool");
        count = 0;
    }
    start_pool(&m_namespace, count, namespac());
    for (int i = 1; i < count && !is_short(); ++i)
    {
        namespac ns;
        ns.m_kind = read_u8(in, "namespace pool");
        ns.m_name = static_cast<int>(read_u30(in, "namespace pool"));
        m_namespace.push_back(ns);
    }

    count = read_count(in, "namespace-set pool", 1);
    start_pool(&m_ns_set, count, array<int>());
    for (int i = 1; i < count && !is_short(); ++i)
    {
        m_ns_set.push_back(array<int>());
        const int members = read_count(in, "namespace-set pool", 1);
        m_ns_set.back().reserve(reserve_size(members));
        for (int j = 0; j < members && !is_short(); ++j)
        {
            m_ns_set.back().push_back(static_cast<int>(read_u30(in, "namespace-set pool")));
        }
    }

    const char* table = "multiname pool";
    count = read_count(in, table, 1);
    start_pool(&m_multiname, count, multiname());
    for (int i = 1; i < count && !is_short(); ++i)
    {
        multiname mn;
        mn.m_kind = read_u8(in, table);
        switch (mn.m_kind)
        {
        // Namespace first, then name; the Multiname kinds below store the name first and the set
        // second. Mixing up the order would swap indexes into different pools.
        case 0x07: // QName
        case 0x0D: // QNameA
            mn.m_ns = static_cast<int>(read_u30(in, table));
            mn.m_name = static_cast<int>(read_u30(in, table));
            break;
        case 0x09: // Multiname
        case 0x0E: // MultinameA
            mn.m_name = static_cast<int>(read_u30(in, table));
            mn.m_ns_set = static_cast<int>(read_u30(in, table));
            break;
        // The namespace is supplied at run time, so only the name is stored.
        case 0x0F: // RTQName
        case 0x10: // RTQNameA
            mn.m_name = static_cast<int>(read_u30(in, table));
            break;
        // Here the name is supplied at run time, and only the namespace set is stored.
        case 0x1B: // MultinameL
        case 0x1C: // MultinameLA
            mn.m_ns_set = static_cast<int>(read_u30(in, table));
            break;
        case 0x1D: // a parameterised type name: read past, only the kind is kept
        {
            read_u30(in, table);
            const int params = read_count(in, table, 1);
            for (int j = 0; j < params && !is_short(); ++j)
            {
                read_u30(in, table);
            }
            break;
        }
        // RTQNameL and RTQNameLA (0x11 and 0x12) arrive here: both parts come at run time, so no
        // bytes follow the kind.
        default:
            break;
        }
        m_multiname.push_back(mn);
    }
    // read() can ignore this result, because the mark it reports stays set and stops the later
    // tables too.
    return !is_short();
}

// Returns false if any part was cut short; the tables then hold whatever was read up to that
// point, so the block should not be used.
bool abc_def::read(stream* in, movie_definition_sub* m)
{
    // 1. Versions: any is accepted.
    read_u16(in, "version");
    read_u16(in, "version");

    // 2. Pools.
    read_cpool(in);

    // 3. Method infos, each a method object of the definition's player.
    player* owner = m != nullptr ? m->get_player() : nullptr;
    int count = read_count(in, "method table", MIN_METHOD_BYTES);
    m_method.reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<as_3_function> method = new (swf::MEMHINT_DEFAULT) as_3_function(this, i, owner);
        method->read(in);
        m_method.push_back(method);
    }

    // 4. Metadata.
    count = read_count(in, "metadata table", MIN_METADATA_BYTES);
    m_metadata.reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<metadata_info> entry = new (swf::MEMHINT_DEFAULT) metadata_info();
        entry->read(in, this);
        m_metadata.push_back(entry);
    }

    // 5. Instances, then classes of the same count.
    count = read_count(in, "instance table", MIN_INSTANCE_BYTES + MIN_CLASS_BYTES);
    // One count serves both tables, so it was checked against 6 + 2 bytes per pair: 10 pairs need
    // at least 80 bytes.
    m_instance.reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<instance_info> entry = new (swf::MEMHINT_DEFAULT) instance_info();
        entry->read(in, this);
        m_instance.push_back(entry);
    }
    // All instances precede all classes in the block, so this needs a second loop. Entry i here
    // belongs to instance i.
    m_class.reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<class_info> entry = new (swf::MEMHINT_DEFAULT) class_info();
        entry->read(in, this);
        m_class.push_back(entry);
    }

    // 6. Scripts.
    count = read_count(in, "script table", MIN_SCRIPT_BYTES);
    m_script.reserve(reserve_size(count));
    for (int i = 0; i < count && !is_short(); ++i)
    {
        smart_ptr<script_info> entry = new (swf::MEMHINT_DEFAULT) script_info();
        entry->read(in, this);
        m_script.push_back(entry);
    }

    // 7. Bodies, each completing the method it names.
    count = read_count(in, "method bodies", MIN_BODY_BYTES);
    for (int i = 0; i < count && !is_short(); ++i)
    {
        const std::uint32_t index = read_u30(in, "method bodies");
        if (is_short())
        {
            break;
        }
        // The unsigned comparison also catches indexes above the int range, which makes the cast
        // below valid.
        if (index < static_cast<std::uint32_t>(m_method.size()))
        {
            m_method[static_cast<int>(index)]->read_body(in);
        }
        else
        {
            // Read into a method of no table so the bodies after it are still found.
            log_error("abc_def::read() -- body %d names method %u of %d; the body is skipped\n", i, index,
                      m_method.size());
            smart_ptr<as_3_function> stray = new (swf::MEMHINT_DEFAULT) as_3_function(this, -1, nullptr);
            stray->read_body(in);
        }
    }
    return !is_short();
}

// Gives null for an index outside the table. The table keeps its reference, so the pointer is good
// only while the block or another owner holds the method.
as_3_function* abc_def::get_method(int index) const
{
    return index >= 0 && index < m_method.size() ? m_method[index].get_ptr() : nullptr;
}

// Returns a reference either into the string pool or to a shared empty string, so it must not
// outlive this block.
const rt_string& abc_def::get_multiname_name(int index) const
{
    static const rt_string s_empty;
    if (index < 0 || index >= m_multiname.size())
    {
        return s_empty;
    }
    // The name index comes straight from the block and was not checked when read, so it needs its
    // own range test.
    const int name = m_multiname[index].m_name;
    return name >= 0 && name < m_string.size() ? m_string[name] : s_empty;
}

instance_info* abc_def::find_instance(const rt_string&) const
{
    return m_instance.size() > 0 ? m_instance[0].get_ptr() : nullptr;
}

as_3_function* abc_def::get_class_constructor(const rt_string& name) const
{
    const instance_info* first = find_instance(name);
    // Null when there are no instances or when the initialiser index lies outside the method
    // table.
    return first != nullptr ? get_method(first->m_iinit) : nullptr;
}

void define_abc_loader(stream* in, int, movie_definition_sub* m)
{
    // The tag's flags are read only to move past them; the name and then the bytecode block
    // follow.
    in->read_u32();
    rt_string name;
    in->read_string(&name);
    smart_ptr<abc_def> block = new (swf::MEMHINT_DEFAULT) abc_def(m->get_player());
    if (!block->read(in, m))
    {
        // Leaving here lets the smart pointer release the partly filled block, and the movie never
        // receives it.
        return;
    }
    m->add_abc(name, block.get_ptr());
}

} // namespace flashrt
