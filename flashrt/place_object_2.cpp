/*
 * Turns PlaceObject tags into timeline actions that add, move or replace a character at a depth.
 * The loader has each tag parsed into one block of the definition's tag memory, the object first
 * and then just the parts that the tag carries, found by byte offsets where 0 means absent.
 * Playing the timeline forwards applies the tag to a character's display list; stepping back
 * undoes it. Undoing a move needs the earlier transform at that depth, which loading takes from
 * the definition's per-depth tables, so tags have to be read in file order.
 */
#include "flashrt/place_object_2.h"

#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/effect.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_environment.h"
#include "flashrt/flashrt_function.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/matrix.h"
#include "flashrt/movie_definition.h"
#include "flashrt/rt_string.h"
#include "flashrt/stream.h"

#include <new>

namespace flashrt
{

namespace
{

constexpr std::size_t PART_ALIGN = alignof(void*);

static_assert(alignof(matrix) <= PART_ALIGN && alignof(cxform) <= PART_ALIGN &&
                  alignof(effect) <= PART_ALIGN && alignof(array<swf_event*>) <= PART_ALIGN &&
                  alignof(place_object_2) <= PART_ALIGN,
              "every part starts at a pointer-aligned offset");

// Rounds up to the next multiple of PART_ALIGN. With 8-byte pointers, 13 gives (13 + 7) / 8 * 8 =
// 16, and 16 stays 16.
constexpr std::size_t aligned(std::size_t n)
{
    return (n + PART_ALIGN - 1) / PART_ALIGN * PART_ALIGN;
}

// Sums the object and every optional part, the largest block a tag can need. A new kind of part
// has to be added here too, or its offset could be cut short when it is stored in a byte.
static_assert(aligned(sizeof(place_object_2)) + aligned(sizeof(matrix)) + aligned(sizeof(cxform)) +
                      aligned(sizeof(const rt_string*)) + aligned(sizeof(effect)) +
                      aligned(sizeof(array<swf_event*>)) <=
                  255,
              "every part offset fits in a byte");

/// Takes the next part of `size` bytes; answers its offset.
std::uint8_t take(std::size_t* cursor, std::size_t size)
{
    const std::size_t offset = *cursor;
    *cursor += aligned(size);
    // Nothing is lost in the cast, because the assertion above bounds the end of the last part by
    // 255.
    return static_cast<std::uint8_t>(offset);
}

/// Event codes of the clip-event flag bits 0 to 18.
const event_id::id_code s_clip_event_codes[19] = {event_id::LOAD,
                                                  event_id::ENTER_FRAME,
                                                  event_id::UNLOAD,
                                                  event_id::MOUSE_MOVE,
                                                  event_id::MOUSE_DOWN,
                                                  event_id::MOUSE_UP,
                                                  event_id::KEY_DOWN,
                                                  event_id::KEY_UP,
                                                  event_id::DATA,
                                                  event_id::INITIALIZE,
                                                  event_id::PRESS,
                                                  event_id::RELEASE,
                                                  event_id::RELEASE_OUTSIDE,
                                                  event_id::ROLL_OVER,
                                                  event_id::ROLL_OUT,
                                                  event_id::DRAG_OVER,
                                                  event_id::DRAG_OUT,
                                                  event_id::KEY_PRESS,
                                                  event_id::CONSTRUCT};

// Bit 17, the KEY_PRESS entry of the table above. Only records with this flag carry a key code
// byte.
constexpr std::uint32_t KEY_PRESS_FLAG = 0x20000;

/// Reads the clip-event records into `events`. Every handler of one record is a script function over
/// the record's one action buffer. Flags are 16 bits wide up to movie version 5, 32 bits later.
void read_clip_actions(player* owner, stream* in, int movie_version, array<swf_event*>* events)
{
    const bool short_flags = movie_version <= 5;
    in->read_u16(); // reserved
    if (short_flags)
    {
        in->read_u16(); // all events
    }
    else
    {
        // Skipped like the short form: the handlers are made from each record's own flags, not
        // from this summary.
        in->read_u32();
    }
    // A list cut off by the tag's end stops there: reads past the end give no more records.
    while (in->get_position() < in->get_tag_end_position())
    {
        in->align();
        // Taken before the flags are read, so the buffer's start offset refers to the whole record
        // and not just to its actions.
        const int record_start = in->get_position();
        const std::uint32_t flags = short_flags ? in->read_u16() : in->read_u32();
        // A zero flags word ends the list.
        if (flags == 0)
        {
            break;
        }
        int event_length = static_cast<int>(in->read_u32());
        std::uint8_t key_code = 0;
        if ((flags & KEY_PRESS_FLAG) != 0)
        {
            key_code = in->read_u8();
            // The stored length counts the key code byte as well as the actions. A length of 11
            // with a key code leaves 10 bytes for the buffer, and the comparison below would fail
            // without this step.
            --event_length;
        }
        action_buffer buffer;
        buffer.read(in);
        buffer.set_start_offset(record_start);
        // After a mismatch the stream may not be at the start of a record, so reading stops.
        // Events from earlier records are kept.
        if (buffer.get_length() != event_length)
        {
            log_error("swf_event::read(), event_length = %d, but read %d\n", event_length,
                      buffer.get_length());
            break;
        }
        // Only logged: the loop below still makes events for the bits it knows.
        if (flags > 0x80000)
        {
            log_error("swf_event::read() -- unknown event type received, flags = 0x%x\n", flags);
        }
        // Makes one event per set bit. Flags of 0x6 have bits 1 and 2 set, so the record yields an
        // ENTER_FRAME and an UNLOAD event, each with its own function object.
        for (int bit = 0; bit < 19; ++bit)
        {
            if ((flags & (1u << bit)) == 0)
            {
                continue;
            }
            swf_event* ev = new (swf::MEMHINT_DEFAULT) swf_event();
            ev->m_event = event_id(s_clip_event_codes[bit], bit == 17 ? key_code : 0);
            as_s_function* handler =
                new (swf::MEMHINT_DEFAULT) as_s_function(owner, &buffer, 0, array<with_stack_entry>());
            // The handler's code is the whole buffer, so it takes the buffer's length.
            handler->set_length(buffer.get_length());
            ev->m_method.set_as_object(handler);
            events->push_back(ev);
        }
    }
}

} // namespace

// Runs destructors only, since the block itself belongs to the definition's tag memory. The
// matrix, the colour transform and the name pointer are left alone; the name's text is interned
// elsewhere, and the previous transforms belong to other tags.
place_object_2::~place_object_2()
{
    if (m_effect_offset != 0)
    {
        part<effect>(m_effect_offset)->~effect();
    }
    if (m_events_offset != 0)
    {
        array<swf_event*>* events = part<array<swf_event*>>(m_events_offset);
        for (int i = 0; i < events->size(); ++i)
        {
            // Unlike the array, which sits inside the block, the events were allocated one by one
            // and must be released before the array that lists them goes.
            destruct((*events)[i]);
        }
        events->~array();
    }
}

// Parses the fields into locals first, because the size of the block depends on which parts are
// present. It then allocates once, builds the parts in place and reads the clip events straight
// into their final array.
place_object_2* place_object_2::read(player* owner, stream* in, int tag_type, int movie_version,
                                     movie_definition_sub* m)
{
    bool has_actions = false;
    bool has_clip_depth = false;
    bool has_name = false;
    bool has_ratio = false;
    bool has_cxform = false;
    bool has_matrix = false;
    bool has_char = false;
    bool move = false;
    bool has_blend_mode = false;
    bool has_filters = false;
    int depth = 0;
    int character_id = 0;
    int ratio = 0;
    int clip_depth = 0;
    matrix mat;
    cxform cx;
    rt_string name;
    effect eff;

    // Type 4 is the oldest form, with a fixed layout and no flags.
    if (tag_type == 4)
    {
        character_id = in->read_u16();
        depth = in->read_u16();
        mat.read(in);
        // The colour transform is optional: only when bytes remain in the tag.
        if (in->get_position() < in->get_tag_end_position())
        {
            cx.read_rgb(in);
        }
        has_matrix = true;
        // Set even when the tag ended early: the tag then carries the default-constructed
        // transform.
        has_cxform = true;
        has_char = true;
    }
    else
    {
        in->align();
        // The flags come from the high bit down. A byte of 0x06 means matrix and character, which
        // becomes PLACE; 0x07 adds the move bit and becomes REPLACE; 0x05 is a matrix with move
        // and becomes MOVE.
        has_actions = in->read_bool();
        has_clip_depth = in->read_bool();
        has_name = in->read_bool();
        has_ratio = in->read_bool();
        has_cxform = in->read_bool();
        has_matrix = in->read_bool();
        has_char = in->read_bool();
        move = in->read_bool();
        bool has_class_name = false;
        bool has_cache_as_bitmap = false;
        if (tag_type == 70)
        {
            // These three bits are unused but must be consumed, so that the five flags after them
            // complete the byte.
            in->read_uint(3);
            in->read_bool(); // has image
            has_class_name = in->read_bool();
            has_cache_as_bitmap = in->read_bool();
            has_blend_mode = in->read_bool();
            has_filters = in->read_bool();
        }
        depth = in->read_u16();
        if (has_class_name)
        {
            // Read and dropped: nothing uses the class name of a placed character.
            rt_string class_name;
            in->read_string(&class_name);
        }
        // From here the fields follow in a fixed order, each present only if its flag is set, so
        // none of these reads can be reordered.
        if (has_char)
        {
            character_id = in->read_u16();
        }
        if (has_matrix)
        {
            mat.read(in);
        }
        if (has_cxform)
        {
            cx.read_rgba(in);
        }
        if (has_ratio)
        {
            ratio = in->read_u16();
        }
        if (has_name)
        {
            in->read_string(&name);
        }
        if (has_clip_depth)
        {
            clip_depth = in->read_u16();
        }
        if (has_filters)
        {
            read_filter_list(in, eff);
        }
        if (has_blend_mode)
        {
            eff.m_blend_mode = in->read_u8();
        }
        if (has_cache_as_bitmap)
        {
            // The value is not kept, but the byte must be consumed because the clip events are
            // read from this position later.
            in->read_u8();
        }
    }

    cxform* prev_cx = nullptr;
    matrix* prev_mat = nullptr;
    // Looked up before this tag enters its own parts below, otherwise it would find itself as its
    // predecessor. If one tag sets a matrix at depth 5 and the next moves depth 5, the second
    // keeps a pointer to the first one's matrix.
    m->m_cxform_table.get(depth, &prev_cx);
    m->m_matrix_table.get(depth, &prev_mat);

    // Parts start after the object, so a real offset is never 0 and 0 can mean absent.
    std::size_t cursor = aligned(sizeof(place_object_2));
    const std::uint8_t matrix_offset = has_matrix ? take(&cursor, sizeof(matrix)) : 0;
    const std::uint8_t cxform_offset = has_cxform ? take(&cursor, sizeof(cxform)) : 0;
    const std::uint8_t name_offset = has_name ? take(&cursor, sizeof(const rt_string*)) : 0;
    const std::uint8_t effect_offset = (has_filters || has_blend_mode) ? take(&cursor, sizeof(effect)) : 0;
    const std::uint8_t events_offset = has_actions ? take(&cursor, sizeof(array<swf_event*>)) : 0;

    // The cursor now holds the full size. This memory lasts as long as the definition, which keeps
    // the pointers that later tags hold into this block valid.
    void* memory = m->allocate_tag(cursor);
    place_object_2* tag = new (memory) place_object_2();
    tag->m_matrix_offset = matrix_offset;
    tag->m_cxform_offset = cxform_offset;
    tag->m_name_offset = name_offset;
    tag->m_effect_offset = effect_offset;
    tag->m_events_offset = events_offset;
    tag->m_ratio = static_cast<std::uint16_t>(ratio);
    tag->m_depth = static_cast<std::uint16_t>(depth);
    tag->m_character_id = static_cast<std::uint16_t>(character_id);
    tag->m_clip_depth = static_cast<std::uint16_t>(clip_depth);
    tag->m_tag_type = static_cast<std::uint16_t>(tag_type);
    tag->m_prev_cxform = prev_cx;
    tag->m_prev_matrix = prev_mat;
    char* base = static_cast<char*>(memory);
    if (matrix_offset != 0)
    {
        matrix* part_matrix = new (base + matrix_offset) matrix(mat);
        // Becomes the predecessor for the next tag at this depth. A tag without a matrix leaves
        // the entry alone, so the last matrix that was set is still found.
        m->m_matrix_table.set(depth, part_matrix);
    }
    if (cxform_offset != 0)
    {
        cxform* part_cxform = new (base + cxform_offset) cxform(cx);
        m->m_cxform_table.set(depth, part_cxform);
    }
    if (name_offset != 0)
    {
        // Only a pointer to the interned text is stored, so the part needs no destructor. Without
        // a player the shared empty name is used.
        const rt_string* interned =
            owner != nullptr ? owner->get_const_string(name) : &character::empty_name();
        new (base + name_offset) const rt_string*(interned);
    }
    if (effect_offset != 0)
    {
        effect* part_effect = new (base + effect_offset) effect();
        part_effect->m_blend_mode = eff.m_blend_mode;
        part_effect->m_filters = eff.m_filters;
    }
    if (events_offset != 0)
    {
        array<swf_event*>* events = new (base + events_offset) array<swf_event*>();
        // Clip events are the last field of the tag, so everything before them must have been
        // consumed by now.
        read_clip_actions(owner, in, movie_version, events);
    }

    // Type 4 has no move flag and keeps the place type set at construction.
    if (tag_type != 4)
    {
        if (has_char && move)
        {
            tag->m_place_type = REPLACE;
        }
        else if (move)
        {
            tag->m_place_type = MOVE;
        }
        else
        {
            // Without the move flag the tag counts as PLACE even if it names no character; the id
            // is then 0.
            tag->m_place_type = PLACE;
        }
    }
    return tag;
}

// Points into the tag's own block, as the other part getters do, so callers must not free it.
const matrix* place_object_2::get_matrix() const
{
    return part<matrix>(m_matrix_offset);
}

const cxform* place_object_2::get_cxform() const
{
    return part<cxform>(m_cxform_offset);
}

const rt_string* place_object_2::get_name() const
{
    // The part holds a pointer to the interned string, hence the extra indirection.
    const rt_string* const* name = part<const rt_string*>(m_name_offset);
    return name != nullptr ? *name : nullptr;
}

const effect* place_object_2::get_effect() const
{
    return part<effect>(m_effect_offset);
}

const array<swf_event*>* place_object_2::get_events() const
{
    return part<array<swf_event*>>(m_events_offset);
}

void place_object_2::execute(character* m)
{
    switch (m_place_type)
    {
    case PLACE:
    {
        const rt_string* name = get_name();
        const array<swf_event*>* events = get_events();
        // Copies the list of pointers, not the events, which stay owned by this tag.
        const array<swf_event*> handlers = events != nullptr ? *events : array<swf_event*>();
        m->add_display_object(m_character_id, name != nullptr ? *name : character::empty_name(), handlers,
                              m_depth, m_tag_type != 4, get_cxform(), get_matrix(), get_effect(), get_ratio(),
                              m_clip_depth);
        break;
    }
    case MOVE:
        // Parts that the tag lacks are passed as null, not as identity or default values.
        m->move_display_object(m_depth, get_cxform(), get_matrix(), get_effect(), get_ratio(), m_clip_depth);
        break;
    case REPLACE:
    {
        const rt_string* name = get_name();
        m->replace_display_object(m_character_id, name != nullptr ? name->c_str() : "", m_depth, get_cxform(),
                                  get_matrix(), get_effect(), get_ratio(), m_clip_depth);
        break;
    }
    default:
        break;
    }
}

// Undoes the tag when the timeline steps back: a PLACE is removed, a MOVE gets the earlier
// transform again, and a REPLACE is undone by running an older tag.
void place_object_2::execute_state_reverse(character* m, int frame)
{
    switch (m_place_type)
    {
    case PLACE:
        m->remove_display_object(m_depth, m_tag_type == 4 ? m_character_id : -1);
        break;
    case MOVE:
        // The transforms come from the last tags that set them at this depth before this one, or
        // are identity if none did.
        m->move_display_object(m_depth, m_prev_cxform != nullptr ? m_prev_cxform : &cxform::identity,
                               m_prev_matrix != nullptr ? m_prev_matrix : &matrix::identity, get_effect(),
                               get_ratio(), m_clip_depth);
        break;
    case REPLACE:
    {
        // A REPLACE does not remember which character it displaced, so the tag that last put one
        // at this depth is searched for and applied again. If none is found, the display list is
        // left as it is.
        execute_tag* previous = m->find_previous_replace_or_add_tag(frame, m_depth, -1);
        if (previous == nullptr)
        {
            log_error("reverse REPLACE can't find previous replace or add tag(%d, %d)\n", frame, m_depth);
            break;
        }
        previous->execute_state(m);
        break;
    }
    default:
        break;
    }
}

unsigned int place_object_2::get_depth_id_of_replace_or_add_tag() const
{
    // A move brings in no character, so it answers with a marker value instead of a depth and id.
    if (m_place_type == MOVE)
    {
        return 0xFFFFFFFFu;
    }
    const unsigned int id = m_tag_type == 4 ? m_character_id : 0xFFFFu;
    // Depth fills the high 16 bits and the id the low 16. Depth 3 with character 7 gives
    // 0x00030007 for type 4, and 0x0003FFFF for later types, whose id is not part of the key.
    return (static_cast<unsigned int>(m_depth) << 16) | (id & 0xFFFFu);
}

// The movie version is passed on because it decides the width of the clip event flags. Adding the
// tag gives it to the definition, in the list of the frame being loaded.
void place_object_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    place_object_2* tag = place_object_2::read(m->get_player(), in, tag_type, m->get_version(), m);
    m->add_execute_tag(tag);
}

} // namespace flashrt
