#pragma once

#include <string>

/// A text field drawn by the Flash UI: its text (or one '*' per character for a password) in a
/// named text clip, followed by "|" while selected; a selected field has the keyboard focus, so the
/// runtime draws its cursor at the end of the text. Under it lies a background clip that has a
/// selected form named like it followed by "_sel".
class AndroidInputFiled
{
public:
    static constexpr int kNameSize = 64;
    static constexpr int kTextSize = 128;

    /// Copy the clip names, cut to fit; null is ignored.
    void setFlashName(const char* name);
    void setBackgroundName(const char* name);
    void setPasswordFlag(bool password) { m_bPassword = password; }
    const char* getText() const { return m_fieldText; }
    /// Shows the background clip when not selected, its "_sel" form when selected.
    void setSelected(bool selected);
    /// Stores the text (cut to fit; null is ignored) and shows it in the text clip.
    void setText(const char* text);

    bool isSelected() const { return m_bSelected; }
    const char* getFlashName() const { return m_flashName; }
    const char* getBackgroundName() const { return m_backgroundName; }
    /// What the text clip was last given.
    const std::string& getShownText() const { return m_shownText; }
    /// Whether the background clip and its selected form were last made visible.
    bool isBackgroundVisible() const { return m_backgroundVisible; }
    bool isSelectedBackgroundVisible() const { return m_selectedBackgroundVisible; }

private:
    char m_flashName[kNameSize] = {};
    char m_backgroundName[kNameSize] = {};
    char m_fieldText[kTextSize] = {};
    bool m_bSelected = false;
    bool m_bPassword = false;

    // What was last handed to the Flash front end (its text and visibility calls).
    std::string m_shownText;
    bool m_backgroundVisible = false;
    bool m_selectedBackgroundVisible = false;
};
