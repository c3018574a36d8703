#pragma once

#include "flashrt/array.h"
#include "flashrt/execute_tag.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_value.h"

#include <cstdint>

namespace flashrt
{

class cxform;
class effect;
class matrix;
class movie_definition_sub;
class player;
class rt_string;
class stream;

/// One clip-event handler of a placed character: the event and the handler function.
struct swf_event
{
    event_id m_event;
    as_value m_method;
};

/// PlaceObject, PlaceObject2 and PlaceObject3: adds, moves or replaces the character at a depth.
///
/// One allocation holds the tag and only the optional parts it carries (matrix, colour transform,
/// name, effect, event handlers, in that order); the header finds each part by a one-byte offset
/// from the start of the object, 0 meaning absent. Every part starts at a multiple of the pointer
/// alignment, so parts that hold pointers stay aligned in a 64-bit build.
class place_object_2 : public execute_tag
{
public:
    enum place_type
    {
        PLACE = 0,
        MOVE = 1,
        REPLACE = 2
    };

    /// Reads the tag after its header into a new tag in the tag memory of `m` (destroy with
    /// `movie_definition_sub::destroy_tag`), and records its
    /// matrix and colour transform as the last ones at its depth in the definition's tables.
    static place_object_2* read(player* owner, stream* in, int tag_type, int movie_version,
                                movie_definition_sub* m);

    /// Adds, moves or replaces through the clip's display operations.
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }
    /// Removes what a PLACE added, moves back to the earlier transforms, or runs the tag that put
    /// the earlier character at the depth.
    void execute_state_reverse(character* m, int frame) override;
    /// (depth << 16) | low 16 bits of the id (the character id for tag 4, 0xFFFF otherwise); all
    /// bits set for a MOVE.
    unsigned int get_depth_id_of_replace_or_add_tag() const override;
    int get_depth() const override { return m_depth; }
    bool is_place_tag() const override { return true; }

    /// The optional parts; null when absent.
    const matrix* get_matrix() const;
    const cxform* get_cxform() const;
    const rt_string* get_name() const;
    const effect* get_effect() const;
    const array<swf_event*>* get_events() const;

    place_type get_place_type() const { return static_cast<place_type>(m_place_type); }
    int get_character_id() const { return m_character_id; }
    int get_tag_type() const { return m_tag_type; }
    int get_clip_depth() const { return m_clip_depth; }
    /// The stored ratio as read (0..65535).
    int get_raw_ratio() const { return m_ratio; }
    const matrix* get_previous_matrix() const { return m_prev_matrix; }
    const cxform* get_previous_cxform() const { return m_prev_cxform; }

    /// Frees the effect's filters and the event handlers; the name and the previous transforms are
    /// not owned.
    ~place_object_2() override;

private:
    place_object_2() = default;

    float get_ratio() const { return static_cast<float>(m_ratio) / 65535.0f; }
    template <class T>
    T* part(std::uint8_t offset) const
    {
        return offset != 0
                   ? reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + offset)
                   : nullptr;
    }

    std::uint8_t m_name_offset = 0;
    std::uint8_t m_cxform_offset = 0;
    std::uint8_t m_matrix_offset = 0;
    std::uint8_t m_effect_offset = 0;
    std::uint8_t m_events_offset = 0;
    std::int8_t m_place_type = PLACE;
    std::uint16_t m_ratio = 0;
    std::uint16_t m_depth = 0;
    std::uint16_t m_character_id = 0;
    std::uint16_t m_clip_depth = 0;
    std::uint16_t m_tag_type = 0;
    const cxform* m_prev_cxform = nullptr;
    const matrix* m_prev_matrix = nullptr;
};

void place_object_2_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
