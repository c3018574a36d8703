#include "flashrt/flashrt_player.h"

#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/glyph_provider.h"

#include "flashrt/flashrt_value.h"
#include "flashrt/root.h"
#include "flashrt/rt_loadlib.h"
#include "flashrt/rt_random.h"
#include "flashrt/rt_timer.h"

namespace flashrt
{

namespace
{

file_opener_callback s_file_opener = nullptr;
fscommand_callback s_fscommand = nullptr;

hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>>& shared_libs()
{
    static hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>> s_libs;
    return s_libs;
}

} // namespace

void register_file_opener_callback(file_opener_callback opener)
{
    s_file_opener = opener;
}

file_opener_callback get_file_opener_callback()
{
    return s_file_opener;
}

void register_fscommand_callback(fscommand_callback handler)
{
    s_fscommand = handler;
}

fscommand_callback get_fscommand_callback()
{
    return s_fscommand;
}

const char* get_flashrt_version()
{
    return "LINUX";
}

hash<rt_string, rt_loadlib*, string_hash_functor<rt_string>>& get_shared_libs()
{
    return shared_libs();
}

void clear_shared_libs()
{
    auto& libs = shared_libs();
    for (auto it = libs.begin(); it != libs.end(); ++it)
    {
        destruct(it->second);
    }
    libs.clear();
}

player_context::player_context()
{
    m_host_word[0] = nullptr;
    m_host_word[1] = nullptr;
}

player_context::~player_context()
{
    destruct(m_glyph_provider);
    destruct(m_bitmap_glyph_provider);
    m_players.release_buffer();
}

as_stage::as_stage(player* owner) : as_object(owner) {}

bool as_stage::get_member(const rt_stringi& name, as_value* out)
{
    const bool width = rt_string::stricmp(name.c_str(), "width") == 0;
    if (!width && rt_string::stricmp(name.c_str(), "height") != 0)
    {
        return false;
    }
    // Without a current movie there is no frame to measure.
    player* owner = get_player();
    root* r = owner != nullptr ? owner->get_root() : nullptr;
    if (r == nullptr)
    {
        return false;
    }
    if (out != nullptr)
    {
        out->set_double(width ? r->get_movie_width() : r->get_movie_height());
    }
    return true;
}

player::player(player_context* context)
    : m_gc_pass(1), m_start_time(0), m_owner(nullptr), m_render_caching_enabled(false), m_context(context)
{
    m_global = new (swf::MEMHINT_DEFAULT) as_object(this);
    m_start_time = static_cast<std::int64_t>(rt_timer::get_ticks());
    m_stage = new (swf::MEMHINT_DEFAULT) as_stage(this);
    m_stage->set_member("width", as_value(1));
    m_stage->set_member("height", as_value(1));
    m_context->m_players.push_back(this);
    const int steps = static_cast<int>(rt_timer::get_systime() & 0xFF);
    for (int i = 0; i < steps; ++i)
    {
        rt_random::next_random();
    }
}

player::~player()
{
    m_current_root = nullptr;
    m_global = nullptr;
    array<player*>& players = m_context->m_players;
    for (int i = 0; i < players.size(); ++i)
    {
        if (players[i] == this)
        {
            players.remove(i);
            break;
        }
    }
    clear_heap();
}

root* player::get_root() const
{
    return m_current_root.get_ptr();
}

void player::set_root(root* r)
{
    m_current_root = r;
}

void player::set_workdir(const char* dir)
{
    if (dir != nullptr)
    {
        m_workdir = dir;
    }
}

} // namespace flashrt
