#pragma once

#include "flashrt/movie_definition.h"
#include "flashrt/string_hash.h"

namespace flashrt
{

class stream;

/// The timeline of one MovieClip symbol (a DefineSprite tag), or the one-frame empty timeline of
/// a clip a script creates. Frame tags and labels are its own; dictionary lookups go to the movie
/// that contains it, and definitions handed to it are refused.
class sprite_definition : public movie_definition_sub
{
public:
    /// An empty definition; without an owning movie a ready one-frame timeline whose frame holds
    /// one tag that does nothing.
    sprite_definition(player* owner, movie_definition_sub* owning_movie);
    ~sprite_definition() override;

    bool is(int class_id) const override
    {
        return class_id == AS_SPRITE_DEFINITION || class_id == AS_MOVIE_DEFINITION_SUB ||
               class_id == AS_CHARACTER_DEF;
    }
    /// Reads the body of the open DefineSprite tag after the character id.
    void read(stream* in);
    /// A new or pooled MovieClip of this definition.
    character* create_character_instance(character* parent, int id) override;

    int get_version() const override;
    int get_width_pixels() const override { return 1; }
    int get_height_pixels() const override { return 1; }
    float get_frame_rate() const override;
    int get_bitmap_info_count() const override { return 0; }
    bitmap_info* get_bitmap_info(int) const override { return nullptr; }

    /// The frame's tags; an empty list outside the timeline.
    const array<execute_tag*>& get_playlist(int frame) override;
    const array<execute_tag*>* get_init_actions(int) override { return nullptr; }
    character_def* get_exported_resource(const rt_string& symbol) override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const rt_stringi& label, int* frame) override;
    void add_symbol_class(int, const rt_string&) override {}
    void add_scene(int, const rt_string&) override {}
    void add_frame_label(int, const rt_string&) override {}
    void add_abc(rt_string&, abc_def*) override {}
    void add_character(int id, character_def* c) override;
    void add_execute_tag(execute_tag* tag) override;
    void add_init_action(int sprite_id, execute_tag* tag) override;
    bool has_init_actions() override { return false; }
    void add_frame_name(const char* name) override;
    void export_resource(const rt_string& symbol, character_def* c) override;
    void add_import(const rt_string&, int, const rt_string&) override {}
    void add_bitmap_info(bitmap_info*) override {}
    int get_create_bitmaps() const override { return 0; }
    int get_create_font_shapes() const override { return 0; }
    bitmap_character_def* get_bitmap_character(int id) override;
    void add_font(int id, font* f) override;
    font* get_font(int id) override;
    void add_bitmap_character(int id, bitmap_character_def* c) override;
    sound_sample* get_sound_sample(int id) override;
    void add_sound_sample(int id, sound_sample* s) override;

    movie_definition_sub* get_owning_movie() const { return m_owning_movie; }

private:
    movie_definition_sub* m_owning_movie;
    array<array<execute_tag*>> m_playlist;
    hash<stringi_pointer, int, string_pointer_hash_functor<stringi_pointer>>* m_named_frames;
    bool m_dropped_frame_tags_logged;
};

/// DefineSprite (39).
void sprite_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
