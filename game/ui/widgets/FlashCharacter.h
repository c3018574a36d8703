#pragma once

#include "engine/core/rect.h"
#include "flashrt/rt_string.h"
#include "flashrt/smart_ptr.h"

class FlashManager;
class Flumex;

namespace flashrt
{
class character;
}

/// A copyable handle on one clip of the loaded movie, named by its dotted instance path. It
/// resolves the path lazily, converts between screen pixels and movie units and offers the clip
/// operations the game needs. It does not keep the clip alive: a clip the movie dropped resolves
/// again (or reads as gone).
class FlashCharacter
{
public:
    FlashCharacter();
    FlashCharacter(const char* path, bool letterSpacing);
    /// Copies everything but the remembered font height.
    FlashCharacter(const FlashCharacter& other);
    /// Copies everything, the remembered font height included.
    FlashCharacter& operator=(const FlashCharacter& other);
    /// Binds to `path` (null unbinds); forgets the resolved clip and the letter-spacing flag.
    FlashCharacter& operator=(const char* path);
    ~FlashCharacter();

    bool initialized() const { return m_flumex != nullptr; }
    const char* GetName() const;
    void invalidate();
    /// Resolves the clip; false when the handle is unbound or the path names nothing.
    bool validate();
    /// The resolved clip (after `validate`), or null.
    flashrt::character* GetCharacter();

    void SetVisible(bool visible);
    bool GetVisible();
    void SetEnabled(bool enabled);
    bool GotoFrame(const char* label, bool play);
    bool GotoFrame(int frame, bool play);
    bool IsPlaying();
    void SetPosition(int x, int y);
    bool GetPosition(int& x, int& y) const;
    bool GetBounds(vitrel::core::rect<int>& r) const;
    void SetAlpha(float alpha);
    void SetColorTransform(unsigned int multiply, unsigned int add);
    void SetScaleAndRotation(float sx, float sy, float angle);
    void SetText(const char* text, bool html);
    void SetText(const char* text, bool html, bool shrink);
    int GetTextWidth() const;

private:
    /// The cache rule of `validate`: the cached clip when it still stands under the whole path,
    /// else a fresh lookup. Null when unbound or not found.
    flashrt::character* Resolve() const;
    /// The manager's letter spacing for this path, when the handle asks for it.
    void ApplyLetterSpacing(flashrt::character* ch);

    flashrt::rt_string m_path;
    FlashManager* m_manager = nullptr;
    Flumex* m_flumex = nullptr;
    /// The resolved clip, held weakly: a clip the runtime destroyed reads as gone.
    mutable flashrt::weak_ptr<flashrt::character> m_character;
    bool m_letterSpacing = false;
    float m_fontHeight = 0.0f;
};
