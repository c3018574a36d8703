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

    /// The sound handler's handle of the sample's sound data; -1 for none.
    int m_sound_handler_id = -1;
};

/// The host's sound playback: it owns the sounds and hands the runtime integer handles.
class sound_handler
{
public:
    virtual ~sound_handler() {}
    /// Loads a sound file by path: a handle >= 0, or a negative value on failure.
    virtual int load_sound(const char* path) = 0;
    /// Plays a sound; `loop_count` repeats it that many more times.
    virtual void play_sound(int handle, int loop_count) = 0;
    /// Sets a sound's volume, 0 to 100.
    virtual void set_volume(int handle, int volume) = 0;
    virtual void stop_sound(int handle) = 0;
    /// Frees a sound; the handle is unused afterwards.
    virtual void delete_sound(int handle) = 0;
    /// The sound's playing position.
    virtual int get_position(int handle) = 0;
    /// Stops every sound that is playing (the stop-sounds action of scripts).
    virtual void stop_all_sounds() = 0;
};

/// The installed sound handler, or null. The game installs none.
sound_handler* get_sound_handler();
/// Installs `handler` (null removes it); the caller keeps it alive while it is installed.
void set_sound_handler(sound_handler* handler);

/// Rate in Hz of a SWF 2-bit rate code (5512, 11025, 22050, 44100); 0 outside 0..3.
int get_sample_rate(int index);

// Sound tag loaders: they read their fields and, without a sound handler, add nothing.
void define_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void start_sound_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_head_loader(stream* in, int tag_type, movie_definition_sub* m);
void sound_stream_block_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace flashrt
