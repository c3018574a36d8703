#pragma once

#include "flashrt/flashrt_abc.h"
#include "flashrt/movie_definition.h"
#include "flashrt/rect.h"
#include "flashrt/rt_string.h"
#include "flashrt/string_hash.h"

#include <cstdint>

namespace flashrt
{

class movie_definition_sub;
class root;
class rt_file;
class stream;

/// A tag loader: reads one tag (the stream is just after its header) into the definition.
typedef void (*loader_function)(stream* in, int tag_type, movie_definition_sub* m);

/// Adds a loader for a tag type; a later registration of the same type is the one found.
void register_tag_loader(int tag_type, loader_function loader);
/// True, with *out set when `out` is not null, when the type has a loader.
bool get_tag_loader(int tag_type, loader_function* out);
/// Makes room in the table and answers whether any loader is registered.
bool is_tag_loaders_initialized();
/// Empties and frees the loader table.
void clears_tag_loaders();

/// One imported symbol.
struct import_info
{
    rt_string m_source_url;
    int m_character_id;
    rt_string m_symbol;
};

/// Receives the source URLs of a movie's imports.
class import_visitor
{
public:
    virtual ~import_visitor() = default;
    virtual void visit(const char* source_url) = 0;
};

/// The parsed, shared form of one SWF file: header, dictionaries and the frame lists.
class movie_def_impl : public movie_definition_sub
{
public:
    /// An empty definition; takes its sequence number from the player's context.
    movie_def_impl(player* owner, int create_bitmaps, int create_font_shapes);
    ~movie_def_impl() override;

    bool is(int class_id) const override
    {
        return class_id == AS_MOVIE_DEF_IMPL || movie_definition_sub::is(class_id);
    }

    /// Reads the header and every tag of `in`, which the definition takes over and closes.
    void read(rt_file* in);
    /// The tag loop.
    void read_tags();

    int get_version() const override { return m_version; }
    int get_width_pixels() const override;
    int get_height_pixels() const override;
    float get_frame_rate() const override { return m_frame_rate; }
    void set_frame_rate(float rate) { m_frame_rate = rate; }
    int get_bitmap_info_count() const override { return m_bitmap_list.size(); }
    bitmap_info* get_bitmap_info(int i) const override;

    /// An empty list for a frame outside the lists.
    const array<execute_tag*>& get_playlist(int frame) override;
    const array<execute_tag*>* get_init_actions(int frame) override;
    character_def* get_exported_resource(const rt_string& symbol) override;
    character_def* get_character_def(int id) override;
    bool get_labeled_frame(const rt_stringi& label, int* frame) override;
    void add_symbol_class(int id, const rt_string& class_name) override;
    void add_scene(int frame, const rt_string& name) override;
    void add_frame_label(int frame, const rt_string& label) override;
    void add_abc(rt_string& name, abc_def* abc) override;
    /// The class constructor of the root sprite: the SymbolClass entry of its id (-1 counts as 0)
    /// and the first class of the ABC block, after setting the members its instance traits name.
    as_function* instanciate_class(character* ch) const override;
    void add_character(int id, character_def* c) override;
    void add_execute_tag(execute_tag* tag) override;
    void add_init_action(int sprite_id, execute_tag* tag) override;
    bool has_init_actions() override { return m_has_init_actions; }
    void add_frame_name(const char* name) override;
    void export_resource(const rt_string& symbol, character_def* c) override;
    void add_import(const rt_string& source_url, int id, const rt_string& symbol) override;
    void add_bitmap_info(bitmap_info* b) override;
    bitmap_character_def* get_bitmap_character(int id) override;
    void add_bitmap_character(int id, bitmap_character_def* c) override;
    sound_sample* get_sound_sample(int id) override;
    void add_font(int id, font* f) override;
    font* get_font(int id) override;
    void add_sound_sample(int id, sound_sample* s) override;
    /// A root with its root movie (a MovieClip with id -1 carrying "$version").
    root* create_root();
    /// `create_root`, then the root movie's frame 0.
    root* create_instance() override;
    int get_create_bitmaps() const override { return m_create_bitmaps; }
    int get_create_font_shapes() const override { return m_create_font_shapes; }

    /// Calls the visitor once per distinct source URL of the imports (compared in any case), in order.
    void visit_imported_movies(import_visitor* visitor);

    /// The position at which the tag loop ends, and the position after the last tag read.
    std::int64_t get_file_bytes() const { return m_file_length; }
    int get_loaded_bytes() const { return m_loaded_bytes; }
    const rect& get_frame_size() const { return m_frame_size; }
    int get_sequence_number() const { return m_sequence_number; }
    const std::uint8_t* get_debug_id() const { return m_debug_id; }
    std::uint8_t* get_debug_id() { return m_debug_id; }
    const hash<int, rt_string>& get_symbol_classes() const { return m_symbol_classes; }
    const hash<int, rt_string>& get_scenes() const { return m_scenes; }
    const hash<int, rt_string>& get_frame_labels() const { return m_frame_labels; }
    abc_def* get_abc() const { return m_abc.get_ptr(); }
    const rt_string& get_abc_name() const { return m_abc_name; }

private:
    /// Deletes the stream, the body reader and the origin file after loading.
    void end_loading();

    hash<int, smart_ptr<character_def>> m_characters;
    hash<int, smart_ptr<bitmap_character_def>> m_bitmap_characters;
    hash<int, smart_ptr<sound_sample>> m_sound_samples;
    hash<int, smart_ptr<font>> m_fonts;
    array<array<execute_tag*>> m_playlist;
    array<array<execute_tag*>> m_init_action_list;
    hash<stringi_pointer, int, string_pointer_hash_functor<stringi_pointer>> m_named_frames;
    hash<rt_stringi, smart_ptr<character_def>, stringi_hash_functor<rt_stringi>> m_exports;
    array<import_info> m_imports;
    array<smart_ptr<movie_definition>> m_imported_movies;
    array<smart_ptr<bitmap_info>> m_bitmap_list;
    int m_create_bitmaps;
    int m_create_font_shapes;
    rect m_frame_size;
    float m_frame_rate;
    int m_version;
    int m_loaded_bytes;
    stream* m_str;
    /// 64-bit, so that a hostile header length cannot wrap.
    std::int64_t m_file_length;
    rt_file* m_zlib_in;
    rt_file* m_origin_in;
    bool m_has_init_actions;
    bool m_dropped_frame_tags_logged;
    int m_sequence_number;
    std::uint8_t m_debug_id[16];
    hash<int, rt_string> m_symbol_classes;
    hash<int, rt_string> m_scenes;
    hash<int, rt_string> m_frame_labels;
    smart_ptr<abc_def> m_abc;
    rt_string m_abc_name;
};

} // namespace flashrt
