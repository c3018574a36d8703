#pragma once

// Writes technique maps files for tests: maps holding groups holding renderers holding rules,
// plus raw elements where a test needs a malformed document. Header only.

#include <string>
#include <utility>
#include <vector>

namespace vitrel
{
namespace test
{

class TechniqueMapWriter
{
public:
    /// Opens the root element.
    TechniqueMapWriter() { m_text = "<?xml version=\"1.0\"?>\n<VITRELTECHNIQUEMAPS>\n"; }

    TechniqueMapWriter& open(const std::string& element,
                             const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        m_text += "<" + element + attributesText(attributes) + ">\n";
        m_open.push_back(element);
        return *this;
    }
    /// An element written with "/>".
    TechniqueMapWriter& empty(const std::string& element,
                              const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        m_text += "<" + element + attributesText(attributes) + "/>\n";
        return *this;
    }
    TechniqueMapWriter& close()
    {
        m_text += "</" + m_open.back() + ">\n";
        m_open.pop_back();
        return *this;
    }
    /// A rule "from" → "to" inside the open renderer, as its own open and close pair.
    TechniqueMapWriter& rule(const std::string& from, const std::string& to)
    {
        return open("rule", {{"from", from}, {"to", to}}).close();
    }
    /// The document, every open element and the root closed.
    std::string text() const
    {
        std::string out = m_text;
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it)
            out += "</" + *it + ">\n";
        return out + "</VITRELTECHNIQUEMAPS>\n";
    }

private:
    static std::string attributesText(const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        std::string out;
        for (const auto& a : attributes)
            out += " " + a.first + "=\"" + a.second + "\"";
        return out;
    }

    std::string m_text;
    std::vector<std::string> m_open;
};

} // namespace test
} // namespace vitrel
