#pragma once

#include <string>
#include <utility>
#include <vector>

/// Writes sound-pack XML: the root "soundpack" with the sections "sounds", "groups",
/// "groupmasks", "banks" and "events". Each definition is a list of attributes written in the
/// order given; values are escaped. A section's "size" is derived from the uids of its
/// definitions (sounds and events: highest uid + 1; groups and banks: the highest uid, since the
/// reader makes one more definition than the size) unless set explicitly.
class CSoundPackWriter
{
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    enum Section
    {
        SOUNDS = 0,
        GROUPS,
        GROUPMASKS,
        BANKS,
        EVENTS,
        SECTION_COUNT
    };

    void AddSound(const Attributes& attributes) { Add(SOUNDS, attributes); }
    void AddGroup(const Attributes& attributes) { Add(GROUPS, attributes); }
    void AddGroupMask(const std::string& label, int mask);
    void AddBank(const Attributes& attributes) { Add(BANKS, attributes); }
    void AddEvent(const Attributes& attributes) { Add(EVENTS, attributes); }
    /// Adds a definition to the section by its element name ("sound", "group", "groupmask",
    /// "bank", "event"); false for another name.
    bool Add(const std::string& element, const Attributes& attributes);
    void Add(Section section, const Attributes& attributes);
    /// Writes `size` as the section's "size" attribute instead of the derived one.
    void SetSectionSize(Section section, const std::string& size);
    /// Leaves the section out of the document.
    void OmitSection(Section section);

    /// The document; with `byteOrderMark` it starts with the UTF-8 byte-order mark.
    std::string ToXml(bool byteOrderMark = false) const;
    /// Writes the document to `path`; false when the file cannot be written whole.
    bool Save(const std::string& path, bool byteOrderMark = false) const;

    static std::string Escape(const std::string& text);

private:
    std::vector<Attributes> m_definitions[SECTION_COUNT];
    std::string m_sizes[SECTION_COUNT];
    bool m_omitted[SECTION_COUNT] = {};
};
