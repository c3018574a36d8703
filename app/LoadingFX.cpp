/*
 * Plays a Flash movie in a player context that each object creates and destroys itself. The
 * context is built from m_params at the moment of Load, so the parameters have to be set first,
 * and later changes only reach the next context. Load, Destroy and the destructor can each lead to
 * Unload, which therefore copes with having no context left.
 */
#include "app/LoadingFX.h"

#include "engine/video/IVideoDriver.h"
#include "game/ui/menus/FlashManager.h"

LoadingFX::LoadingFX()
{
    m_params.videoDriver = nullptr;
    m_params.textureLoader = nullptr;
    m_params.glyphCacheWidth = 256;
    m_params.glyphCacheHeight = 256;
    m_params.bitmapGlyphCacheWidth = 256;
    m_params.bitmapGlyphCacheHeight = 256;
    m_params.glyphFlag = true;
    m_params.glyphScale = 1.0f;
    // fscommands of the movie reach this object, which ignores them.
    SetEventListener(this);
}

void LoadingFX::SetLoadingStateParameters(vitrel::video::IVideoDriver* driver, int glyphCacheSize)
{
    m_params.videoDriver = driver;
    m_params.textureLoader = &FlashManager::TextureLoaderCallback;
    m_params.glyphCacheWidth = glyphCacheSize;
    m_params.glyphCacheHeight = glyphCacheSize;
    m_params.bitmapGlyphCacheWidth = 0;
    m_params.bitmapGlyphCacheHeight = 0;
    m_params.glyphFlag = true;
    m_params.glyphScale = 1.0f;
}

void LoadingFX::Destroy(LoadingFX*& movie, vitrel::video::IVideoDriver* driver)
{
    if (!movie)
        return;
    // The movie lets go of its content before the fonts, glyph caches and driver textures are
    // cleared, so removeUnused can drop what it was using.
    movie->Unload();
    Flumex::ClearFonts(nullptr);
    Flumex::ClearGlyphTextureCaches(nullptr);
    if (driver)
        driver->removeUnused();
    delete movie;
    movie = nullptr;
}

LoadingFX::~LoadingFX()
{
    // After Destroy this is a second unload: m_context is already null, so only the base class's
    // Unload runs again.
    Unload();
}

void LoadingFX::Load(const char* path, flashrt::player_context* /*context*/)
{
    // A second load without an unload between would otherwise leak the first context.
    if (m_context)
        Unload();
    m_context = Flumex::CreateContext(m_params);
    Flumex::Load(path, m_context);
}

void LoadingFX::Unload()
{
    // The movie was loaded into m_context, so it is unloaded while that context still exists.
    Flumex::Unload();
    if (m_context)
    {
        Flumex::DestroyContext(m_context);
        m_context = nullptr;
    }
}

void LoadingFX::OnEvent(Flumex::Event& /*event*/) {}

void LoadingFX::OnFSCommand(const char* /*command*/, const char* /*arguments*/) {}

bool LoadingFX::CanHandleEvent(Flumex::Event& /*event*/)
{
    return true;
}
