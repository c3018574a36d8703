#include "flashrt/sound.h"

#include "flashrt/movie_definition.h"
#include "flashrt/stream.h"

namespace flashrt
{

namespace
{

sound_handler* s_sound_handler = nullptr;

} // namespace

sound_handler* get_sound_handler()
{
    return s_sound_handler;
}

void set_sound_handler(sound_handler* handler)
{
    s_sound_handler = handler;
}

int get_sample_rate(int index)
{
    static const int s_rates[4] = {5512, 11025, 22050, 44100};
    return index >= 0 && index < 4 ? s_rates[index] : 0;
}

void define_sound_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u16();
    in->read_uint(4);
    in->read_uint(2);
    in->read_uint(1);
    in->read_uint(1);
    in->read_u32();
    // Without a sound handler no sample is made; the tag loop skips the sound data.
}

void start_sound_loader(stream* in, int, movie_definition_sub* m)
{
    const int id = in->read_u16();
    // No sample is ever defined, so no start-sound tag is added (and, without a handler, nothing
    // is logged).
    m->get_sound_sample(id);
}

void sound_stream_head_loader(stream* in, int, movie_definition_sub*)
{
    in->read_u8();
    const int format = static_cast<int>(in->read_uint(4));
    in->read_uint(2);
    in->read_uint(1);
    in->read_uint(1);
    in->read_u16();
    if (format == 2)
    {
        in->read_s16();
    }
    // Without a handler no stream is created: the definition's stream state keeps its values.
}

void sound_stream_block_loader(stream*, int, movie_definition_sub* m)
{
    if (m->m_stream_sound_handle < 0)
    {
        return;
    }
}

} // namespace flashrt
