// The status line and the interface target that level scripts set.
#include "game/level/CLevel.h"

#include "game/objects/GameText.h"

void CLevel::ShowStatusMessage(const char* name)
{
    SLevelString entry;
    // A name that the level's strings do not hold clears the line, just as a null or empty name
    // does.
    if (name == nullptr || name[0] == '\0' || !FindLevelString(name, entry))
    {
        m_statusMessage.clear();
        return;
    }
    // The extra byte leaves room for the terminator; the resize below then cuts the text at the
    // first null character.
    std::string text(entry.text.size() + 1, '\0');
    GXCharToChar(&text[0], text.size(), entry.text.c_str(), false);
    text.resize(std::char_traits<char>::length(text.c_str()));
    m_statusMessage = text;
}

void CLevel::SetInterfaceTarget(const vitrel::core::vector3d<float>& position)
{
    m_interfaceTarget = position;
    m_interfaceTargetOn = true;
}

void CLevel::RemoveTarget()
{
    // The position keeps its last value; only the flag changes.
    m_interfaceTargetOn = false;
}
