#pragma once

/// Typing a short text on the device's virtual keyboard into a text field of the Flash UI, for the
/// multiplayer screens. The application shell installs its implementation at start-up; without
/// one nothing can be typed. Main thread only.
class IMpTextEntry
{
public:
    virtual ~IMpTextEntry() = default;

    /// Starts typing from an empty text of at most `maxLength` characters into the text clip
    /// `textClip`, drawn over `backgroundClip` (selected form "<background>_sel"); shows the
    /// virtual keyboard.
    virtual void Begin(const char* textClip, const char* backgroundClip, int maxLength) = 0;
    /// Once per frame while typing: the text typed so far (never null, at most `maxLength`
    /// characters), which the text clip then shows.
    virtual const char* Update() = 0;
    /// Stops typing; the keyboard's later keys no longer reach the field.
    virtual void End() = 0;
    virtual bool IsTyping() const = 0;

    /// The installed text entry, or null.
    static IMpTextEntry* Get() { return s_instance; }
    /// Installs `entry` (not owned; null removes it).
    static void Set(IMpTextEntry* entry) { s_instance = entry; }

private:
    inline static IMpTextEntry* s_instance = nullptr;
};
