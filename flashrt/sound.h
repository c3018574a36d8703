#pragma once

#include "flashrt/character_def.h"

namespace flashrt
{

class movie_definition_sub;
class stream;

/// A sound of a movie's dictionary. Only a host sound handler creates them; this system installs
/// none, so no sample is ever defined.
class sound_sample : public character_def
{
public:
    explicit sound_sample(player* owner) : character_def(owner) {}
    bool is(int class_id) const override
    {
        return class_id == AS_SOUND_SAMPLE || class_id == AS_CHARACTER_DEF;
    }
};

/// The host's sound handler; none exists in this system.
class sound_handler;
/// Null: no sound handler is ever installed.
sound_handler* get_sound_handler();

/// Rate in Hz of a SWF 2-bit rate code (5512, 11025, 22050, 44100); 0 outside 0..3.
int get_sample_rate(int index);

// Sound tag loaders: they read their fields and, without a sound handler, add nothing.
void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_head_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_block_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
