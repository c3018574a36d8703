#pragma once

#include "flashrt/array.h"
#include "flashrt/character_def.h"
#include "flashrt/hash.h"
#include "flashrt/tag_arena.h"

#include <cstddef>

namespace flashrt
{

class abc_def;
class bitmap_character_def;
class bitmap_info;
class font;
class cxform;
class root;
class sound_sample;
class execute_tag;
class matrix;
class rt_string;
class rt_stringi;

/// What a movie or sprite definition offers to the running timeline.
class movie_definition : public character_def
{
public:
    explicit movie_definition(player* owner) : character_def(owner) {}

    virtual int get_version() const = 0;
    virtual int get_width_pixels() const = 0;
    virtual int get_height_pixels() const = 0;
    virtual int get_frame_count() const = 0;
    virtual float get_frame_rate() const = 0;
    virtual int get_bitmap_info_count() const = 0;
    virtual bitmap_info* get_bitmap_info(int i) const = 0;
    /// A new root playing the movie with its first frame built; null for a sprite.
    virtual root* create_instance() { return nullptr; }
};

/// The definition interface that tag loaders fill: movies and sprites.
class movie_definition_sub : public movie_definition
{
public:
    explicit movie_definition_sub(player* owner);
    /// Sets the stop-loading flag and clears the load-time tables (their values are not owned).
    ~movie_definition_sub() override;

    bool is(int class_id) const override
    {
        return class_id == AS_MOVIE_DEFINITION_SUB || character_def::is(class_id);
    }
    int get_frame_count() const override { return m_frame_count; }

    /// The frame's tag list.
    virtual const array<execute_tag*>& get_playlist(int frame) = 0;
    virtual const array<execute_tag*>* get_init_actions(int frame) = 0;
    virtual character_def* get_exported_resource(const rt_string& symbol) = 0;
    virtual character_def* get_character_def(int id) = 0;
    /// The 0-based frame of a label (any case); false when there is none.
    virtual bool get_labeled_frame(const rt_stringi& label, int* frame) = 0;
    virtual void add_symbol_class(int id, const rt_string& class_name) = 0;
    virtual void add_scene(int frame, const rt_string& name) = 0;
    virtual void add_frame_label(int frame, const rt_string& label) = 0;
    /// Keeps the ActionScript 3 block of a DoABC tag (with a copy of its name) in place of any
    /// earlier one.
    virtual void add_abc(rt_string& name, abc_def* abc) = 0;
    virtual void add_character(int id, character_def* c) = 0;
    /// The font dictionary by character id; `get_font` gives null for an id that names no font.
    virtual void add_font(int id, font* f) = 0;
    virtual font* get_font(int id) = 0;
    /// Appends a frame tag (owned from now on) to the list of the loading frame. Frame tags and init
    /// actions are made in the definition's tag memory (`allocate_tag`).
    virtual void add_execute_tag(execute_tag* tag) = 0;
    virtual void add_init_action(int sprite_id, execute_tag* tag) = 0;
    virtual bool has_init_actions() = 0;
    /// Labels the loading frame.
    virtual void add_frame_name(const char* name) = 0;
    virtual void export_resource(const rt_string& symbol, character_def* c) = 0;
    virtual void add_import(const rt_string& source_url, int id, const rt_string& symbol) = 0;
    virtual void add_bitmap_info(bitmap_info* b) = 0;
    virtual bitmap_character_def* get_bitmap_character(int id) = 0;
    /// Adds the bitmap character under `id` and its bitmap to the bitmap list.
    virtual void add_bitmap_character(int id, bitmap_character_def* c) = 0;
    virtual sound_sample* get_sound_sample(int id) = 0;
    virtual void add_sound_sample(int id, sound_sample* s) = 0;
    virtual int get_create_bitmaps() const = 0;
    virtual int get_create_font_shapes() const = 0;
    virtual bool is_multithread() const { return false; }

    /// The number of ShowFrame tags read so far: the frame whose lists receive the next tags.
    int get_loading_frame() const { return m_loading_frame; }

    /// Memory for a frame tag that this definition will own (`new (m->allocate_tag(sizeof(T))) T`):
    /// it lasts as long as the definition, and the tag is destroyed with `destroy_tag`. Loading
    /// makes tens of thousands of small tags, so they are not taken from the host one by one.
    void* allocate_tag(std::size_t size) { return m_tag_memory.allocate(size); }
    /// Runs a tag's destructor; its memory goes with the definition that made it.
    static void destroy_tag(execute_tag* tag);

    int m_stream_sound_handle = -1;
    int m_stream_sound_format = 0;
    int m_stream_sound_start_frame = -1;
    bool m_has_metadata = false;
    bool m_is_as3 = false;
    bool m_has_metadata2 = false;
    /// Load-time tables of the place-object loader; the values belong to the tags.
    hash<int, cxform*> m_cxform_table;
    hash<int, matrix*> m_matrix_table;

protected:
    /// Destroyed after the derived definitions have destroyed their tags.
    tag_arena m_tag_memory;
    int m_frame_count;
    int m_loading_frame;
    bool m_stop_loading;
};

} // namespace flashrt
