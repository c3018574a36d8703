#pragma once

#include "flashrt/array.h"
#include "flashrt/character.h"
#include "flashrt/render_handler.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

namespace flashrt
{
struct filter;
class player;
class player_context;
class root;
} // namespace flashrt

namespace vitrel
{
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace vitrel

/// The game's front end to the Flash runtime: one object plays one movie (its player and root),
/// advances and draws it, resolves clips by dotted instance path and changes them, and forwards
/// the movie's fscommands to its event listener. The static side brings the runtime up and down
/// for the process: host hooks, render handler, glyph caches and the default player context.
/// Main thread only.
class Flumex
{
public:
    /// A pointer position for `UpdateCursor`: screen pixels, an angle and a pressed state.
    struct Cursor
    {
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
        int pressed = 0;
    };

    /// What a listener's event slots take. The front end raises no such event itself.
    struct Event
    {
        flashrt::character* character = nullptr;
        const char* name = nullptr;
        int kind = 0;
        float x = 0.0f;
        float y = 0.0f;
        int pointerState = 0;
        int inputFlags = 0;
        int controller = 0;
        bool handled = false;
    };

    /// Receives the movie's fscommands.
    class EventListener
    {
    public:
        virtual ~EventListener() = default;
        virtual void OnEvent(Event& event) = 0;
        virtual void OnFSCommand(const char* command, const char* arguments) = 0;
        virtual bool CanHandleEvent(Event& /*event*/) { return true; }
    };

    struct InitializationParameters
    {
        vitrel::video::IVideoDriver* videoDriver = nullptr;
        /// Textures that movies import by name (width and height filled in); may be null.
        vitrel::video::ITexture* (*textureLoader)(const char* name, int& width, int& height) = nullptr;
        int glyphCacheWidth = 512;
        int glyphCacheHeight = 1024;
        /// 0 in either size: no bitmap-font glyph cache.
        int bitmapGlyphCacheWidth = 0;
        int bitmapGlyphCacheHeight = 0;
        bool glyphFlag = true;
        float glyphScale = 1.0f;
    };

    // Process-wide.
    /// Brings the runtime up once; does nothing while the default context exists.
    static void Initialize(InitializationParameters& params);
    /// A new context with a device-font and a bitmap-font glyph provider, recording the driver.
    static flashrt::player_context* CreateContext(InitializationParameters& params);
    /// Destroys a context made by `CreateContext`, unloading the front ends that still play in
    /// it first; null does nothing.
    static void DestroyContext(flashrt::player_context* context);
    /// Destroys the default context and the render handler and empties the runtime's tables; a
    /// later `Initialize` starts from scratch.
    static void Finalize();
    static flashrt::player_context* GetDefaultContext();
    static void SetOrientation(flashrt::render_handler::orientation_mode mode);
    /// Lays out (and with `draw` draws once) every glyph cache and movie bitmap of the context
    /// (null: the default one), so textures are uploaded before the first visible frame.
    static void ForceTexturesToVRAM(bool draw, flashrt::player_context* context);
    /// Empties every text field of every movie of the context and drops its fonts and glyphs.
    static void ClearFonts(flashrt::player_context* context);
    /// Empties the glyph texture caches of the context without freeing them.
    static void ClearGlyphTextureCaches(flashrt::player_context* context);

    Flumex();
    virtual ~Flumex();
    Flumex(const Flumex&) = delete;
    Flumex& operator=(const Flumex&) = delete;

    /// Loads the movie at `path` in `context` (null: the default); success shows as `GetRoot()`.
    virtual void Load(const char* path, flashrt::player_context* context);
    virtual void Unload();
    /// Advances the movie by `milliseconds` (a negative step counts as 0); with `catchUp` every
    /// frame the time covers runs, however long the step.
    virtual void Update(int milliseconds, bool catchUp);
    /// Pointer input of up to four controllers (0 to 3); nothing in the game calls it.
    virtual void UpdateCursor(Cursor& cursor, int controller);

    void SetViewport(int x, int y, int width, int height);
    void Render();
    flashrt::root* GetRoot() const { return m_root.get_ptr(); }
    flashrt::character* GetFlashRoot() const;
    void SetInputBehavior(int behavior) { m_inputBehavior = behavior; }
    int GetInputBehavior() const { return m_inputBehavior; }
    void SetEventListener(EventListener* listener) { m_listener = listener; }
    EventListener* GetEventListener() const { return m_listener; }
    /// The clip below which path lookups start first; null when it is gone.
    flashrt::character* GetContextCharacter() const { return m_contextCharacter.get_ptr(); }
    void SetContextCharacter(flashrt::character* ch) { m_contextCharacter = ch; }
    const char* GetPath() const { return m_path.c_str(); }
    flashrt::player* GetPlayer() const { return m_player.get_ptr(); }
    /// The focus of pointer controller 0 (null without pointer input).
    flashrt::character* GetFocus(int controller) const;

    // Clip lookup and operations (screen pixels, packed 0xAARRGGBB colours).
    flashrt::character* Find(const char* path);
    flashrt::character* Find(const char* path, flashrt::character* start);
    /// Valid until the next `FindCharacters` or `ClearFonts` on this front end.
    flashrt::array<flashrt::character*>& FindCharacters(flashrt::character* start, const char* pattern,
                                                        int flags);
    void CollectCharacters(flashrt::character* start, const char* pattern, int flags);

    void SetText(flashrt::character* field, const char* text, bool html);
    void SetText(const char* path, const char* text, bool html);
    void SetText(const char* path, const char* text, bool html, float scale);
    void SetTextWithSpacing(const char* path, const char* text, bool html, float spacing);
    void SetTextWithCorrection(const char* path, const char* text, bool html, float spacing, float scale);
    int GetTextWidth(const char* path);
    int GetTextHeight(const char* path);

    void SetVisible(const char* path, bool visible);
    bool IsVisible(const char* path);
    void SetPosition(flashrt::character* ch, int x, int y);
    void SetPosition(const char* path, int x, int y);
    void SetColorTransform(flashrt::character* ch, unsigned int multiply, unsigned int add);
    void SetColorTransform(const char* path, unsigned int multiply, unsigned int add);
    void SetAlpha(const char* path, float alpha);
    float GetAlpha(flashrt::character* ch) const;

    void GotoFrame(flashrt::character* ch, int frame, bool play);
    void GotoFrame(const char* path, int frame, bool play);
    bool GotoFrame(flashrt::character* ch, const char* label, bool play);
    bool GotoFrame(const char* path, const char* label, bool play);
    /// Goes to `label` and plays when `ch` is a sprite with that label; whether it did.
    bool PlayAnim(flashrt::character* ch, const char* label, int unused);
    bool SetEnabled(flashrt::character* ch, bool enabled);
    bool SetEnabled(const char* path, bool enabled);

    // Glyph preloading and filter colours.
    /// Warms the glyph caches for a text field's laid-out text (nothing for other characters).
    void PreloadGlyphs(flashrt::character* ch);
    /// Warms the glyph caches for `count` codes of a device font at a pixel size, through a
    /// temporary font of this movie's player; answers the number of codes handled.
    int PreloadGlyphs(unsigned short* codes, int count, const char* fontName, int size, bool bold,
                      bool italic, const flashrt::filter* filt);
    /// Sets the colour (ARGB) of the drop shadow or glow at `index` of the character's filters, on
    /// a copy of its effect; other filter kinds are copied unchanged.
    void SetColorFilter(flashrt::character* ch, int index, unsigned int color);
    void SetColorFilter(const char* path, int index, unsigned int color);

protected:
    /// One entry of the breadth-first search: a character and the rest of the path below it.
    struct SearchEntry
    {
        flashrt::character* character;
        const char* rest;
    };

    /// One pointer controller of `UpdateCursor`.
    struct PointerController
    {
        Cursor cursor;
        flashrt::weak_ptr<flashrt::character> hover;
        flashrt::weak_ptr<flashrt::character> pressed;
        flashrt::weak_ptr<flashrt::character> focus;
    };

    flashrt::array<flashrt::character*> m_characters;
    flashrt::array<int> m_levelStarts;
    flashrt::array<SearchEntry> m_queue;
    flashrt::smart_ptr<flashrt::player> m_player;
    flashrt::smart_ptr<flashrt::root> m_root;
    flashrt::weak_ptr<flashrt::character> m_contextCharacter;
    flashrt::rt_string m_path;
    PointerController m_controllers[4];
    int m_inputBehavior;
    EventListener* m_listener;
};

/// The runtime's fscommand hook: hands the command to the listener of the front end that owns the
/// issuing character's player; dropped when there is none.
void fscommand_callback_handler(flashrt::character* ch, const char* command, const char* arguments);
