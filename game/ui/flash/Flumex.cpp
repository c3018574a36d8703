/*
 * Runs the Flash runtime for the process and one movie per front end object. Initialize registers
 * the host hooks and render handler and then makes the default context, so it has to come before a
 * Load that passes no context. Load builds a player in a context and keeps its root; Update,
 * SetViewport, UpdateCursor and Render then go through that player or root and do nothing when it
 * is missing. The player's owner pointer leads back from the runtime to the front end, which is
 * how fscommands, ClearFonts and DestroyContext find it.
 */
#include "game/ui/flash/Flumex.h"

#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "flashrt/bitmap_character.h"
#include "flashrt/bitmap_glyph_provider.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/flashrt_action.h"
#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_disasm.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/flashrt_player.h"
#include "flashrt/glyph_provider.h"
#include "flashrt/matrix.h"
#include "flashrt/movie_def_impl.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "flashrt/root.h"
#include "flashrt/sprite_instance.h"
#include "flashrt/tag_loaders.h"
#include "flashrt/texture_cache.h"
#include "game/ui/flash/SwfHostServices.h"

#include <cstring>
#include <string>

namespace
{

// Stands in wherever a caller passes a null context; Initialize also takes a non-null value as the
// sign that the runtime is up.
flashrt::player_context* s_defaultContext = nullptr;

flashrt::player_context* contextOrDefault(flashrt::player_context* context)
{
    return context != nullptr ? context : s_defaultContext;
}

/// The engine's texture manager for movie images that no host loader serves: the texture that
/// the manager registers for the file (it keeps its own reference), or null.
vitrel::video::ITexture* engineTexture(void* videoDriver, const char* path, int& width, int& height)
{
    auto* driver = static_cast<vitrel::video::IVideoDriver*>(videoDriver);
    vitrel::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (textures == nullptr || path == nullptr)
        return nullptr;
    boost::intrusive_ptr<vitrel::video::ITexture> texture = textures->getTexture(path);
    if (!texture)
        return nullptr;
    // Written only on success; a null answer leaves the caller's width and height as they were.
    width = static_cast<int>(texture->getWidth());
    height = static_cast<int>(texture->getHeight());
    return texture.get();
}

void resetCache(flashrt::texture_cache* cache)
{
    if (cache != nullptr)
        cache->reset();
}

void layoutCache(flashrt::texture_cache* cache)
{
    if (cache != nullptr && cache->m_texture != nullptr)
        cache->m_texture->layout();
}

} // namespace

void Flumex::Initialize(InitializationParameters& params)
{
    if (s_defaultContext != nullptr)
        return;
    flashrt::register_file_opener_callback(&file_opener);
    // Verbose parsing has to be on by this point for the log hook to be installed; the setting is
    // not looked at again here.
    if (flashrt::get_verbose_parse())
        flashrt::register_log_callback(&log_callback);
    flashrt::register_fscommand_callback(&fscommand_callback_handler);
    // The host rules the runtime reaches through registered hooks: font files, the pointer rule
    // for named clips, and engine textures for images that movies load by path.
    flashrt::register_fontfile_callback(&get_fontfile);
    flashrt::register_sprite_can_handle_mouse_event_callback(&sprite_can_handle_mouse_event_callback);
    flashrt::register_engine_texture_callback(&engineTexture);

    flashrt::s_render_handler = flashrt::create_render_handler_vitrel(params.videoDriver);
    if (flashrt::s_render_handler != nullptr)
    {
        flashrt::s_render_handler->open();
        flashrt::s_render_handler->set_antialiased(true);
    }
    else
    {
        flashrt::log_error("Flumex::Initialize: no render handler; movies play without drawing\n");
    }
    if (params.textureLoader != nullptr)
        flashrt::register_texture_loader_callback(params.textureLoader);
    flashrt::standard_method_map_init();
    s_defaultContext = CreateContext(params);
}

flashrt::player_context* Flumex::CreateContext(InitializationParameters& params)
{
    auto* context = new (swf::MEMHINT_DEFAULT) flashrt::player_context();
    // This reference belongs to whoever asked for the context; DestroyContext gives it back with
    // drop_ref.
    context->add_ref();
    context->m_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::glyph_provider(
        params.glyphCacheWidth, params.glyphCacheHeight, params.glyphFlag, params.glyphScale);
    // One size of 0 or less turns both to 0: 256 by 0 reaches the provider as 0 by 0.
    const bool bitmapCache = params.bitmapGlyphCacheWidth > 0 && params.bitmapGlyphCacheHeight > 0;
    context->m_bitmap_glyph_provider = new (swf::MEMHINT_DEFAULT) flashrt::default_bitmap_glyph_provider(
        bitmapCache ? params.bitmapGlyphCacheWidth : 0, bitmapCache ? params.bitmapGlyphCacheHeight : 0,
        params.glyphFlag);
    context->m_host_word[1] = params.videoDriver;
    return context;
}

void Flumex::DestroyContext(flashrt::player_context* context)
{
    if (context == nullptr)
        return;
    // Players refer to their context without holding it: front ends still playing in it unload
    // first, so that none is left with a player on a destroyed context.
    for (int i = context->m_players.size() - 1; i >= 0; --i)
    {
        // One Unload may take more than one player off the list. With 3 players, if the unload at
        // index 2 leaves just 1, index 1 is out of range and is skipped, and index 0 is still
        // handled.
        if (i >= context->m_players.size())
            continue;
        if (auto* owner = static_cast<Flumex*>(context->m_players[i]->get_owner()))
            owner->Unload();
    }
    if (context->m_players.size() > 0)
    {
        // A player kept alive elsewhere would reach a freed context: the context is left alive.
        flashrt::log_error("Flumex::DestroyContext: %d players still use the context; it is kept\n",
                           context->m_players.size());
        return;
    }
    context->drop_ref();
}

void Flumex::Finalize()
{
    // The context goes first because it unloads the front ends still playing in it, and Unload
    // calls the render handler, which must still exist then. Other contexts made with
    // CreateContext are not touched here and need their own DestroyContext.
    DestroyContext(s_defaultContext);
    s_defaultContext = nullptr;
    flashrt::destruct(flashrt::s_render_handler);
    // Other methods test this pointer before they draw or reset, so it must not keep the destroyed
    // handler's address.
    flashrt::s_render_handler = nullptr;
    flashrt::clears_tag_loaders();
    flashrt::clear_shared_libs();
    flashrt::clear_standard_fnames();
    flashrt::clear_standard_method_map();
    flashrt::clear_standard_property_map();
    flashrt::clear_disasm();
}

flashrt::player_context* Flumex::GetDefaultContext()
{
    return s_defaultContext;
}

void Flumex::SetOrientation(flashrt::render_handler::orientation_mode mode)
{
    // Without a handler the mode is dropped, not remembered, so it has to be set after Initialize.
    if (flashrt::s_render_handler != nullptr)
        flashrt::s_render_handler->set_orientation(mode);
}

void Flumex::ForceTexturesToVRAM(bool draw, flashrt::player_context* context)
{
    context = contextOrDefault(context);
    if (context == nullptr)
        return;
    // The draw flag matters for movie bitmaps alone; glyph caches are laid out either way.
    if (context->m_glyph_provider != nullptr)
        layoutCache(context->m_glyph_provider->m_glyph_cache);
    if (context->m_bitmap_glyph_provider != nullptr)
        layoutCache(context->m_bitmap_glyph_provider->m_texture_cache);
    for (int i = 0; i < context->m_players.size(); ++i)
    {
        flashrt::smart_ptr<flashrt::root> root = context->m_players[i]->get_root();
        if (root == nullptr)
            continue;
        flashrt::movie_def_impl* def = root->get_movie_def();
        // With no render handler a request to draw falls back to layout only.
        const bool drawHere = draw && flashrt::s_render_handler != nullptr;
        if (drawHere)
            root->begin_display();
        const int count = def != nullptr ? def->get_bitmap_info_count() : 0;
        for (int b = 0; b < count; ++b)
        {
            flashrt::bitmap_info* bi = def->get_bitmap_info(b);
            if (bi == nullptr)
                continue;
            // Layout runs for each bitmap whether or not it is drawn. The draw uses the identity
            // matrix and opaque white, so it depends on no clip's position or colour.
            bi->layout();
            if (drawHere)
                flashrt::s_render_handler->draw_bitmap(flashrt::matrix::identity, bi,
                                                       flashrt::rect(0.0f, 1.0f, 0.0f, 1.0f), flashrt::rect(),
                                                       flashrt::rgba(255, 255, 255, 255));
        }
        if (drawHere)
            root->end_display();
    }
}

void Flumex::ClearFonts(flashrt::player_context* context)
{
    context = contextOrDefault(context);
    if (context == nullptr)
        return;
    // Fields are emptied before the faces and caches are dropped. The old texts are not kept, so
    // callers have to set them again afterwards.
    const flashrt::rt_string empty;
    for (int i = 0; i < context->m_players.size(); ++i)
    {
        auto* owner = static_cast<Flumex*>(context->m_players[i]->get_owner());
        flashrt::character* movie = owner != nullptr ? owner->GetFlashRoot() : nullptr;
        if (movie == nullptr)
            continue;
        // A null pattern with flags 0 filters nothing out, so hidden, disabled and unnamed fields
        // are reached too.
        flashrt::array<flashrt::character*>& all = owner->FindCharacters(movie, nullptr, 0);
        for (int c = 0; c < all.size(); ++c)
            if (all[c]->is(flashrt::AS_EDIT_TEXT))
                static_cast<flashrt::edit_text_character*>(all[c])->set_text_value(empty, false);
    }
    if (context->m_glyph_provider != nullptr)
    {
        context->m_glyph_provider->clear_faces();
        resetCache(context->m_glyph_provider->m_glyph_cache);
    }
    if (context->m_bitmap_glyph_provider != nullptr)
    {
        context->m_bitmap_glyph_provider->m_fonts.clear();
        resetCache(context->m_bitmap_glyph_provider->m_texture_cache);
    }
}

// Unlike ClearFonts, this leaves the texts, faces and bitmap fonts in place and resets just the
// caches.
void Flumex::ClearGlyphTextureCaches(flashrt::player_context* context)
{
    context = contextOrDefault(context);
    if (context == nullptr)
        return;
    if (context->m_glyph_provider != nullptr)
        resetCache(context->m_glyph_provider->m_glyph_cache);
    if (context->m_bitmap_glyph_provider != nullptr)
        resetCache(context->m_bitmap_glyph_provider->m_texture_cache);
}

Flumex::Flumex() : m_inputBehavior(0), m_listener(nullptr) {}

Flumex::~Flumex()
{
    // The qualified name makes plain that this class's Unload runs: by now an override in a
    // derived class can no longer be reached.
    Flumex::Unload();
    m_characters.reserve(0);
    m_levelStarts.reserve(0);
    m_queue.reserve(0);
}

void Flumex::Load(const char* path, flashrt::player_context* context)
{
    context = contextOrDefault(context);
    m_path = flashrt::rt_string(path != nullptr ? path : "");
    flashrt::smart_ptr<flashrt::player> player = new (swf::MEMHINT_DEFAULT) flashrt::player(context);
    // Something else may still hold the old player. Without an owner, its later fscommands find no
    // listener and are dropped.
    if (m_player != nullptr)
        m_player->set_owner(nullptr);
    m_player = player;
    // The owner is set ahead of load_file, so a command raised while the movie loads already finds
    // this front end.
    m_player->set_owner(this);

    // The working folder is the path up to and including its last separator of either kind.
    const char* p = m_path.c_str();
    // For "ui/menu/main.swf" the last separator is at offset 7, so 8 characters are copied and the
    // folder is "ui/menu/". A bare file name has no separator and leaves the player's working
    // folder unset here.
    const char* last = nullptr;
    for (const char* c = p; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            last = c;
    if (last != nullptr)
    {
        const std::string folder(p, static_cast<std::size_t>(last - p + 1));
        m_player->set_workdir(folder.c_str());
    }

    m_root = m_player->load_file(p);
    // Lookups start at the root movie until SetContextCharacter picks another clip; when the load
    // gave no root, this becomes null.
    m_contextCharacter = GetFlashRoot();
}

void Flumex::Unload()
{
    if (flashrt::s_render_handler != nullptr)
        flashrt::s_render_handler->reset();
    // Only the clips are forgotten. The stored cursor stays, so a button held across an unload
    // does not count as a new press in the next movie.
    for (PointerController& controller : m_controllers)
    {
        controller.hover = nullptr;
        controller.pressed = nullptr;
        controller.focus = nullptr;
    }
    // Both lists hold raw character pointers, so they are emptied before the root and player that
    // keep those characters are released.
    m_characters.resize(0);
    m_queue.resize(0);
    m_root = nullptr;
    // The player can outlive this release if it is held elsewhere, so its way back to this object
    // is cut first. The listener and input behaviour are kept for the next Load.
    if (m_player != nullptr)
        m_player->set_owner(nullptr);
    m_player = nullptr;
    m_path = flashrt::rt_string();
    m_contextCharacter = nullptr;
}

void Flumex::Update(int milliseconds, bool catchUp)
{
    if (m_player == nullptr)
        return;
    // A step back in time would leave the movie owing it, frozen until that much time has passed
    // again.
    if (milliseconds < 0)
        milliseconds = 0;
    // The local reference keeps the root alive until advance returns, even if a script's command
    // makes the listener unload this movie meanwhile.
    flashrt::smart_ptr<flashrt::root> root = m_player->get_root();
    if (root != nullptr)
        root->advance(static_cast<float>(milliseconds) / 1000.0f, catchUp);
}

void Flumex::SetViewport(int x, int y, int width, int height)
{
    // The viewport goes straight to the current root and is not stored: a call before Load has no
    // effect, and a newly loaded movie needs its own.
    if (m_player == nullptr)
        return;
    flashrt::smart_ptr<flashrt::root> root = m_player->get_root();
    if (root != nullptr)
        root->set_display_viewport(x, y, width, height);
}

void Flumex::Render()
{
    if (m_player == nullptr)
        return;
    flashrt::smart_ptr<flashrt::root> root = m_player->get_root();
    // The runtime's whole-character filter pass would run here; its engine is never created in
    // this program, so there is nothing to run before the display.
    if (root != nullptr)
        root->display();
}

flashrt::character* Flumex::GetFlashRoot() const
{
    return m_root != nullptr ? m_root->get_root_movie() : nullptr;
}

flashrt::character* Flumex::GetFocus(int controller) const
{
    if (controller < 0 || controller >= 4)
        return nullptr;
    // The focus is a weak pointer, so it reads as null once the clip is gone.
    return m_controllers[controller].focus.get_ptr();
}

void Flumex::UpdateCursor(Cursor& cursor, int controller)
{
    // Cursor-driven input: the hovered clip is the topmost pointer target under the cursor (from
    // the root movie with input behaviour 4, else from the context character); a press focuses
    // and holds it. Each controller also drives the movie's own pointer state.
    if (controller < 0 || controller >= 4 || m_root == nullptr)
        return;
    // Scripts ask which controller moved last (getActiveController).
    m_root->set_active_controller(controller);
    PointerController& c = m_controllers[controller];
    // Must be read before the new cursor is stored, or a fresh press could not be told from a held
    // button.
    const bool wasPressed = c.cursor.pressed != 0;
    c.cursor = cursor;
    // This tests a single bit, so a behaviour of 5 or 6 also starts from the root movie. The
    // context character may be gone by now, in which case the root movie is used as well.
    flashrt::character* start = (m_inputBehavior & 4) != 0 ? GetFlashRoot() : GetContextCharacter();
    if (start == nullptr)
        start = GetFlashRoot();
    flashrt::point p(cursor.x, cursor.y);
    // Converts the point in place from screen to movie pixels. A result of 100, 50 then becomes
    // 2000, 1000 twips.
    m_root->screen_to_logical(p);
    // Hit tests take the point in the space of the start's parent, in twips.
    flashrt::point local(p.m_x * 20.0f, p.m_y * 20.0f);
    // A start without a parent takes the point as it stands. The input is passed as a copy because
    // the output is written to the same variable.
    if (flashrt::character* parent = start != nullptr ? start->get_parent() : nullptr)
        parent->get_world_matrix().transform_by_inverse(&local, flashrt::point(local));
    c.hover = start != nullptr ? start->get_topmost_mouse_entity(local.m_x, local.m_y) : nullptr;
    // Only the change from up to down presses and focuses. Moving with the button held updates
    // hover but leaves the pressed clip and the focus alone.
    if (cursor.pressed != 0 && !wasPressed)
    {
        c.pressed = c.hover.get_ptr();
        // A press on empty space keeps the earlier focus, while the pressed clip becomes null.
        if (c.hover != nullptr)
            c.focus = c.hover.get_ptr();
    }
    else if (cursor.pressed == 0)
    {
        c.pressed = nullptr;
    }
    // The root gets the original screen position, not the converted one, cut to whole pixels: 10.9
    // becomes 10.
    m_root->notify_mouse_state(static_cast<int>(cursor.x), static_cast<int>(cursor.y),
                               cursor.pressed != 0 ? 1 : 0);
}

// Follows character, player, owner and listener, and stops at the first null. Load and Unload
// clear the owner of a player they let go, so its late commands end here.
void fscommand_callback_handler(flashrt::character* ch, const char* command, const char* arguments)
{
    flashrt::player* player = ch != nullptr ? ch->get_player() : nullptr;
    auto* owner = player != nullptr ? static_cast<Flumex*>(player->get_owner()) : nullptr;
    Flumex::EventListener* listener = owner != nullptr ? owner->GetEventListener() : nullptr;
    if (listener != nullptr)
        listener->OnFSCommand(command, arguments);
}
