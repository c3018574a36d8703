#pragma once

#include "game/ui/flash/Flumex.h"

/// The Flash movie of a loading screen. Unlike the menu and HUD movies, which share the default
/// player context, it plays in a context of its own, made when a movie is loaded and destroyed
/// when it is unloaded, so a loading screen can come and go while the menus are not loaded. The
/// owning state sets `m_params` before `Load`, advances the movie each frame and draws it over the
/// whole screen. Main thread only.
class LoadingFX : public Flumex, public Flumex::EventListener
{
public:
    /// No context, no driver, no texture loader; glyph caches of 256 x 256 (device fonts) and
    /// 256 x 256 (bitmap fonts), the flag 1 and the scale 1.0.
    LoadingFX();
    /// Unloads the movie and destroys the own context.
    ~LoadingFX() override;

    /// Makes a fresh context from `m_params` (destroying any earlier one) and loads the movie at
    /// `path` in it; `context` is ignored. A movie that fails to load leaves `GetRoot()` null.
    void Load(const char* path, flashrt::player_context* context) override;
    /// Unloads the movie, then destroys the own context and forgets it.
    void Unload() override;

    /// Events are accepted and have no effect.
    void OnEvent(Flumex::Event& event) override;
    void OnFSCommand(const char* command, const char* arguments) override;
    bool CanHandleEvent(Flumex::Event& event) override;

    /// The parameters a loading state's movie is made with: `driver`, the menus' texture loader,
    /// device-font glyph caches of `glyphCacheSize` x `glyphCacheSize` (0: none), no bitmap-font
    /// cache, the flag 1 and the scale 1.0.
    void SetLoadingStateParameters(vitrel::video::IVideoDriver* driver, int glyphCacheSize);

    /// How a loading state lets its movie go: unloads `movie`, clears the fonts and glyph caches,
    /// drops the textures `driver` no longer uses (when it is not null), deletes the movie and
    /// nulls the pointer. Nothing when `movie` is null.
    static void Destroy(LoadingFX*& movie, vitrel::video::IVideoDriver* driver);

    /// The own context, null while no movie is loaded.
    flashrt::player_context* GetContext() const { return m_context; }

    /// What the next `Load` makes its context from.
    Flumex::InitializationParameters m_params;

private:
    flashrt::player_context* m_context = nullptr;
};
