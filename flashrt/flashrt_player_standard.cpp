/*
 * Maps the names that scripts use to numbers, properties and native functions through tables
 * shared by the whole process. get_standard_member turns a name into a number, get_property and
 * set_property go from a number to a name, and get_builtin finds a method in the map of its class.
 * Permanent names remember earlier answers: member numbers for good, method entries only for the
 * current generation, which moves on whenever the maps are filled or freed.
 * standard_method_map_init has to run before get_builtin can find anything; until then it answers
 * false.
 */
#include "flashrt/as_array.h"
#include "flashrt/as_boolean.h"
#include "flashrt/as_number.h"
#include "flashrt/as_string.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_as_sprite.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"

namespace flashrt
{

namespace
{

typedef hash<rt_stringi, int, stringi_hash_functor<rt_stringi>> standard_member_map;
typedef hash<rt_stringi, as_value, stringi_hash_functor<rt_stringi>> method_map;

// The position is the number, so the order must follow the M_ enumeration: "_parent" stands at 21,
// which is M_PARENT. A name left out would shift the later ones and leave a null pointer at the
// end. These numbers are not the SWF property numbers below: the two agree up to 18, but "_xmouse"
// is member 19 and property 20.
const char* const STANDARD_MEMBER_NAMES[AS_STANDARD_MEMBER_COUNT] = {"_x",
                                                                     "_y",
                                                                     "_xscale",
                                                                     "_yscale",
                                                                     "_currentframe",
                                                                     "_totalframes",
                                                                     "_alpha",
                                                                     "_visible",
                                                                     "_width",
                                                                     "_height",
                                                                     "_rotation",
                                                                     "_target",
                                                                     "_framesloaded",
                                                                     "_name",
                                                                     "_droptarget",
                                                                     "_url",
                                                                     "_highquality",
                                                                     "_focusrect",
                                                                     "_soundbuftime",
                                                                     "_xmouse",
                                                                     "_ymouse",
                                                                     "_parent",
                                                                     "text",
                                                                     "htmlText",
                                                                     "textWidth",
                                                                     "textHeight",
                                                                     "textColor",
                                                                     "border",
                                                                     "multiline",
                                                                     "wordWrap",
                                                                     "type",
                                                                     "backgroundColor",
                                                                     "_this",
                                                                     "this",
                                                                     "_root",
                                                                     ".",
                                                                     "..",
                                                                     "_level0",
                                                                     "_global",
                                                                     "Stage",
                                                                     "enabled",
                                                                     "transform",
                                                                     "matrix",
                                                                     "concatenatedMatrix",
                                                                     "colorTransform",
                                                                     "concatenatedColorTransform"};

// Built by the first get_standard_member call and freed by clear_standard_property_map.
standard_member_map* s_standard_members = nullptr;

/// Names of the SWF property numbers; 19 has no property of its own.
const char* const PROPERTY_NAMES[PROPERTY_COUNT] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "@@ mystery",    "_xmouse",
    "_ymouse"};
// Indexed by builtin_object; an entry is null before standard_method_map_init and after
// clear_standard_method_map.
method_map* s_method_maps[BUILTIN_COUNT] = {};

// Adds one native function to the map of `kind`, which must exist already. Adding may move the
// entries that permanent names point at, so each addition starts a new generation, which makes all
// those remembered pointers stale at once without visiting the names.
void add_method(builtin_object kind, const char* name, as_c_function_ptr func)
{
    ++permanent_string::s_builtin_generation;
    member_layout::changed();
    as_value value;
    value.set_as_c_function(func);
    s_method_maps[kind]->add(rt_stringi(name), value);
}

/// A "length" entry: a property whose getter is `getter`, without setter.
void add_length(builtin_object kind, as_c_function_ptr getter)
{
    ++permanent_string::s_builtin_generation;
    member_layout::changed();
    as_value value;
    value.set_as_c_function(getter);
    // The empty second value is what leaves the property without a setter.
    as_property* property = new (swf::MEMHINT_DEFAULT) as_property(value, as_value());
    s_method_maps[kind]->add(rt_stringi("length"), as_value(property, nullptr));
}

} // namespace

as_standard_member get_standard_member(const rt_stringi& name)
{
    // The table is made on first use, and again on the first call after it was freed.
    if (s_standard_members == nullptr || s_standard_members->size() == 0)
    {
        if (s_standard_members == nullptr)
        {
            s_standard_members = new (swf::MEMHINT_DEFAULT) standard_member_map();
        }
        // Room for all names is made up front, so that the table need not grow while it is filled.
        s_standard_members->set_raw_capacity(AS_STANDARD_MEMBER_COUNT);
        for (int i = 0; i < AS_STANDARD_MEMBER_COUNT; ++i)
        {
            s_standard_members->add(rt_stringi(STANDARD_MEMBER_NAMES[i]), i);
        }
    }
    const permanent_string* permanent = permanent_string::of(name);
    // UNKNOWN_MEMBER means that this text has not been looked up yet, which is different from
    // having been looked up without success.
    if (permanent != nullptr && permanent->m_standard_member != permanent_string::UNKNOWN_MEMBER)
    {
        return static_cast<as_standard_member>(permanent->m_standard_member);
    }
    int number = -1;
    if (!s_standard_members->get(name, &number))
    {
        number = -1;
    }
    // The table's names never change, so the answer for a text holds for good.
    if (permanent != nullptr)
    {
        // A miss is stored as well, as -1.
        permanent->m_standard_member = number;
    }
    return static_cast<as_standard_member>(number);
}

as_value get_property(as_object* obj, int n)
{
    as_value result;
    // The unsigned comparison catches negative numbers too: -1 turns into the largest unsigned
    // value and fails the same test as 22.
    if (static_cast<unsigned int>(n) >= static_cast<unsigned int>(PROPERTY_COUNT))
    {
        log_error("error: invalid property query, property number %d\n", n);
        return result;
    }
    if (obj != nullptr)
    {
        // The result of the call is not used: when the member is not found and nothing is written,
        // the caller gets the undefined value made above. A null object gives undefined as well,
        // without a log line.
        obj->get_member(rt_stringi(PROPERTY_NAMES[n]), &result);
    }
    return result;
}

void set_property(as_object* obj, int n, const as_value& value)
{
    if (static_cast<unsigned int>(n) >= static_cast<unsigned int>(PROPERTY_COUNT))
    {
        log_error("error: invalid set_property, property number %d\n", n);
        return;
    }
    // A null object is skipped without a log line; only a bad number is reported.
    if (obj != nullptr)
    {
        obj->set_member(rt_stringi(PROPERTY_NAMES[n]), value);
    }
}

// Permanent names keep the numbers they remember. These stay right, because the table is rebuilt
// from the same constant names.
void clear_standard_property_map()
{
    destruct(s_standard_members);
    s_standard_members = nullptr;
}

namespace
{

/// `get_builtin` past its first check: the maps themselves, with what a permanent name remembers
/// about them.
[[gnu::noinline]] bool find_builtin(builtin_object kind, const rt_stringi& name,
                                    const permanent_string* permanent, as_value* out)
{
    // This test has to come before the shift below, which needs a kind from 0 to 7.
    if (kind < 0 || kind >= BUILTIN_COUNT || s_method_maps[kind] == nullptr)
    {
        return false;
    }
    // A permanent name remembers which maps lack it, so that member reads on plain objects and
    // clips skip the maps for the names scripts use most, and the entry it was last found at.
    if (permanent == nullptr)
    {
        return s_method_maps[kind]->get(name, out);
    }
    // One bit for each map: BUILTIN_STRING_METHOD is 4 and gives 16, BUILTIN_ARRAY_METHOD is 7 and
    // gives 128. Eight kinds fill the byte, so a ninth would need wider fields in the permanent
    // string.
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << kind);
    // What was remembered in an older generation is wiped before it is read, since its pointer may
    // lead into a map that has changed or is gone. The value kind -1 matches no map.
    if (permanent->m_builtin_generation != permanent_string::s_builtin_generation)
    {
        permanent->m_builtin_generation = permanent_string::s_builtin_generation;
        permanent->m_builtin_known = 0;
        permanent->m_builtin_present = 0;
        permanent->m_builtin_value_kind = -1;
        permanent->m_builtin_value = nullptr;
    }
    // A known bit without its present bit is a remembered miss. With both set, the name is in this
    // map, but only the entry found last is remembered. Example: "toString" found in the string
    // map and then in the array map has both bytes at 144 and value kind 7. Asking for the string
    // map again passes both bit tests, fails the kind test, and goes on to the look-up below,
    // which sets the kind to 4.
    if ((permanent->m_builtin_known & bit) != 0)
    {
        if ((permanent->m_builtin_present & bit) == 0)
        {
            return false;
        }
        if (permanent->m_builtin_value_kind == kind)
        {
            // The entry stays where it is until the maps change, which starts a new generation.
            if (out != nullptr)
            {
                *out = *permanent->m_builtin_value;
            }
            return true;
        }
    }
    const method_map* map = s_method_maps[kind];
    const int index = map->find_index(name);
    // Set before the result is tested, so that a miss is remembered too.
    permanent->m_builtin_known = static_cast<std::uint8_t>(permanent->m_builtin_known | bit);
    if (index < 0)
    {
        return false;
    }
    const as_value& value = method_map::iterator(map, index)->second;
    permanent->m_builtin_present = static_cast<std::uint8_t>(permanent->m_builtin_present | bit);
    permanent->m_builtin_value_kind = static_cast<std::int8_t>(kind);
    // Points into the map itself and not at a copy, so it may be followed only while the
    // generation is unchanged.
    permanent->m_builtin_value = &value;
    if (out != nullptr)
    {
        *out = value;
    }
    return true;
}

} // namespace

bool get_builtin(builtin_object kind, const rt_stringi& name, as_value* out)
{
    // A permanent name found in this map in the current generation copies the entry it
    // remembers (a remembered entry implies a valid kind and a map that is still there: freeing
    // or filling the maps starts a new generation). This check stays apart from the map look-up
    // so that the remembered answer costs no more than the check and the copy.
    const permanent_string* permanent = permanent_string::of(name);
    // Both tests must hold before the pointer is followed: the kind shows which map the entry
    // belongs to, the generation that the entry is still in place. If either fails, find_builtin
    // works out the answer and remembers it for the next call.
    if (permanent != nullptr && permanent->m_builtin_value_kind == kind &&
        permanent->m_builtin_generation == permanent_string::s_builtin_generation)
    {
        if (out != nullptr)
        {
            *out = *permanent->m_builtin_value;
        }
        return true;
    }
    return find_builtin(kind, name, permanent, out);
}

void standard_method_map_init()
{
    // Each kind must appear once. A kind added to the enumeration but not here would leave the
    // last element zero, so the object methods would be added a second time and the new kind would
    // have no map.
    static const builtin_object ORDER[BUILTIN_COUNT] = {
        BUILTIN_OBJECT_METHOD,   BUILTIN_NUMBER_METHOD, BUILTIN_BOOLEAN_METHOD,   BUILTIN_STRING_METHOD,
        BUILTIN_FUNCTION_METHOD, BUILTIN_SPRITE_METHOD, BUILTIN_TEXTFIELD_METHOD, BUILTIN_ARRAY_METHOD};
    for (int i = 0; i < BUILTIN_COUNT; ++i)
    {
        const builtin_object kind = ORDER[i];
        // A map that exists already is kept and filled further.
        if (s_method_maps[kind] == nullptr)
        {
            s_method_maps[kind] = new (swf::MEMHINT_DEFAULT) method_map();
        }
        if (kind == BUILTIN_OBJECT_METHOD)
        {
            add_method(kind, "addProperty", &as_object_addproperty);
            add_method(kind, "registerClass", &as_object_registerclass);
            add_method(kind, "hasOwnProperty", &as_object_hasownproperty);
            add_method(kind, "watch", &as_object_watch);
            add_method(kind, "unwatch", &as_object_unwatch);
            add_method(kind, "addEventListener", &as_object_add_event_listener);
        }
        if (kind == BUILTIN_SPRITE_METHOD)
        {
            // The MovieClip methods come from a table of name and function pairs, so a new one is
            // added there and not here.
            for (const native_method& method : SPRITE_METHODS)
            {
                add_method(kind, method.m_name, method.m_func);
            }
        }
        if (kind == BUILTIN_NUMBER_METHOD)
        {
            add_method(kind, "toString", &as_number_to_string);
            add_method(kind, "valueOf", &as_number_valueof);
        }
        if (kind == BUILTIN_BOOLEAN_METHOD)
        {
            add_method(kind, "toString", &as_boolean_to_string);
            add_method(kind, "valueOf", &as_boolean_valueof);
        }
        if (kind == BUILTIN_FUNCTION_METHOD)
        {
            add_method(kind, "call", &as_s_function_call);
        }
        if (kind == BUILTIN_TEXTFIELD_METHOD)
        {
            add_method(kind, "setTextFormat", &set_textformat);
            add_method(kind, "getTextFormat", &get_textformat);
        }
        if (kind == BUILTIN_STRING_METHOD)
        {
            add_method(kind, "toString", &string_to_string);
            add_method(kind, "fromCharCode", &string_from_char_code);
            add_method(kind, "charCodeAt", &string_char_code_at);
            add_method(kind, "concat", &string_concat);
            add_method(kind, "indexOf", &string_index_of);
            add_method(kind, "lastIndexOf", &string_last_index_of);
            add_method(kind, "slice", &string_slice);
            add_method(kind, "split", &string_split);
            add_method(kind, "substring", &string_substring);
            add_method(kind, "substr", &string_substr);
            add_method(kind, "toLowerCase", &string_to_lowercase);
            add_method(kind, "toUpperCase", &string_to_uppercase);
            add_method(kind, "charAt", &string_char_at);
            // Reading "length" has to run code on the string at hand, so it is stored as a
            // property with a getter and not as a callable method.
            add_length(kind, &string_length);
        }
        if (kind == BUILTIN_ARRAY_METHOD)
        {
            add_method(kind, "toString", &as_array_tostring);
            add_method(kind, "push", &as_array_push);
            add_method(kind, "pop", &as_array_pop);
            add_method(kind, "concat", &as_array_concat);
            add_method(kind, "join", &as_array_join);
            add_method(kind, "reverse", &as_array_reverse);
            add_method(kind, "sort", &as_array_sort);
            add_method(kind, "shift", &as_array_shift);
            add_method(kind, "unshift", &as_array_unshift);
            add_method(kind, "slice", &as_array_slice);
            add_method(kind, "splice", &as_array_splice);
            add_length(kind, &as_array_length);
        }
    }
}

void clear_standard_method_map()
{
    for (int kind = 0; kind < BUILTIN_COUNT; ++kind)
    {
        method_map* map = s_method_maps[kind];
        s_method_maps[kind] = nullptr;
        destruct(map);
        // The entries of this map are gone, so names that remember one must look again. They then
        // find a null map and get false, until standard_method_map_init fills the maps anew.
        ++permanent_string::s_builtin_generation;
        member_layout::changed();
    }
    clear_static_strings();
}

} // namespace flashrt
