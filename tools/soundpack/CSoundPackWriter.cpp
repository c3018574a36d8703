/*
 * Gathers attribute lists per section and turns them into one XML document. The Add variants end
 * in the overload that takes a Section, which appends to that section's list. ToXml then walks the
 * sections in enum order, and Save writes its result to disk. Nothing is checked or sorted on the
 * way, so definitions appear in the order they were added.
 */
#include "tools/soundpack/CSoundPackWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// Both tables are indexed by Section, so their order must match the enum.
const char* const kSectionNames[] = {"sounds", "groups", "groupmasks", "banks", "events"};
const char* const kElementNames[] = {"sound", "group", "groupmask", "bank", "event"};

} // namespace

void CSoundPackWriter::AddGroupMask(const std::string& label, int mask)
{
    Add(GROUPMASKS, {{"label", label}, {"mask", std::to_string(mask)}});
}

bool CSoundPackWriter::Add(const std::string& element, const Attributes& attributes)
{
    for (int s = 0; s < SECTION_COUNT; ++s)
    {
        if (element == kElementNames[s])
        {
            Add(static_cast<Section>(s), attributes);
            return true;
        }
    }
    return false;
}

void CSoundPackWriter::Add(Section section, const Attributes& attributes)
{
    m_definitions[section].push_back(attributes);
}

void CSoundPackWriter::SetSectionSize(Section section, const std::string& size)
{
    m_sizes[section] = size;
}

void CSoundPackWriter::OmitSection(Section section)
{
    m_omitted[section] = true;
}

std::string CSoundPackWriter::Escape(const std::string& text)
{
    // Each source character is looked at once, so the ampersands of inserted entities are not
    // escaped again: a&b becomes a&amp;b.
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string CSoundPackWriter::ToXml(bool byteOrderMark) const
{
    std::string xml = byteOrderMark ? "\xEF\xBB\xBF" : "";
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soundpack>\n";
    for (int s = 0; s < SECTION_COUNT; ++s)
    {
        if (m_omitted[s])
            continue;
        xml += "  <";
        xml += kSectionNames[s];
        // Group masks carry no size attribute, so a size set for them is not written.
        if (s != GROUPMASKS)
        {
            std::string size = m_sizes[s];
            // An empty string means that no size was set, and the size is derived.
            if (size.empty())
            {
                // Stays -1 when no definition has a uid, which gives size 0 in either branch
                // below. A uid that does not start with a number counts as 0.
                long highest = -1;
                for (const Attributes& a : m_definitions[s])
                    for (const auto& pair : a)
                        if (pair.first == "uid")
                            highest = std::max(highest, std::strtol(pair.second.c_str(), nullptr, 10));
                // With uids 0 and 4, sounds get size 5 and groups get size 4.
                const long derived = (s == GROUPS || s == BANKS) ? std::max(highest, 0L) : highest + 1;
                size = std::to_string(derived);
            }
            xml += " size=\"" + Escape(size) + "\"";
        }
        xml += ">\n";
        for (const Attributes& a : m_definitions[s])
        {
            xml += "    <";
            xml += kElementNames[s];
            // Only the value is escaped; the attribute name goes out as given.
            for (const auto& pair : a)
                xml += " " + pair.first + "=\"" + Escape(pair.second) + "\"";
            xml += "/>\n";
        }
        xml += "  </";
        xml += kSectionNames[s];
        xml += ">\n";
    }
    xml += "</soundpack>\n";
    return xml;
}

bool CSoundPackWriter::Save(const std::string& path, bool byteOrderMark) const
{
    const std::string xml = ToXml(byteOrderMark);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
    // fclose comes first so that the file is closed even when the write fell short.
    return std::fclose(f) == 0 && written;
}
