#pragma once

#include "flashrt/array.h"
#include "flashrt/execute_tag.h"
#include "flashrt/rgba.h"

namespace flashrt
{

class action_buffer;
class as_environment;
class movie_definition_sub;
class stream;

/// SetBackgroundColor: sets the playing clip's background colour, with the alpha the clip has.
class set_background_color : public execute_tag
{
public:
    void read(stream* in);
    /// Overwrites the colour's alpha with round(background alpha × 255) and passes it on.
    void execute(character* m) override;
    void execute_state(character* m) override { execute(m); }

    rgba m_color;
};

/// Registers the tag loaders unless some are registered already.
void ensure_loaders_registered();
/// Whether loading is logged in detail; false in this system.
bool get_verbose_parse();
/// Runs each buffer in order in the one environment.
void execute_actions(as_environment* env, const array<action_buffer*>& actions);
/// Inflates the zlib stream that follows in the open tag of `in` into `buffer`, reading the tag's
/// bytes up to its end at most. A damaged stream, one that holds more than the buffer, or one that
/// the tag cuts short is logged; what was inflated stays in the buffer.
void inflate_wrapper(stream* in, void* buffer, int buffer_bytes);

// Loaders of the small tags, registered by `ensure_loaders_registered`.
void null_loader(stream* in, int tag_type, movie_definition_sub* m);
void end_loader(stream* in, int tag_type, movie_definition_sub* m);
void jpeg_tables_loader(stream* in, int tag_type, movie_definition_sub* m);
void set_background_color_loader(stream* in, int tag_type, movie_definition_sub* m);
void frame_label_loader(stream* in, int tag_type, movie_definition_sub* m);
void export_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_enable_debugger_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_video_loader(stream* in, int tag_type, movie_definition_sub* m);
void video_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_debug_id_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_tabindex_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_file_attribute_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_csm_textsetting_loader(stream* in, int tag_type, movie_definition_sub* m);
void symbol_class_loader(stream* in, int tag_type, movie_definition_sub* m);
/// ImportAssets (57): loads the source movie through the player (the url, then the working
/// directory joined to it) and files each imported font or character under its id.
void import_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_metadata_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_scene_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
