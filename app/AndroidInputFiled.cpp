#include "app/AndroidInputFiled.h"

#include "game/ui/menus/FlashManager.h"

#include <cstring>

namespace
{

void copyCut(char* destination, int size, const char* source)
{
    std::strncpy(destination, source, static_cast<std::size_t>(size - 1));
    destination[size - 1] = '\0';
}

} // namespace

void AndroidInputFiled::setFlashName(const char* name)
{
    if (name)
        copyCut(m_flashName, kNameSize, name);
}

void AndroidInputFiled::setBackgroundName(const char* name)
{
    if (name)
        copyCut(m_backgroundName, kNameSize, name);
}

void AndroidInputFiled::setSelected(bool selected)
{
    m_bSelected = selected;
    m_backgroundVisible = !selected;
    m_selectedBackgroundVisible = selected;
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetVisible(m_backgroundName, m_backgroundVisible, false);
    ui->SetVisible((std::string(m_backgroundName) + "_sel").c_str(), m_selectedBackgroundVisible, false);
    // The runtime draws a focused field's cursor; the "|" the text ends with while selected is
    // only a place where a line may break, and draws nothing.
    ui->SetTextFocus(m_flashName, selected);
}

void AndroidInputFiled::setText(const char* text)
{
    if (!text)
        return;
    copyCut(m_fieldText, kTextSize, text);
    std::string shown = m_bPassword ? std::string(std::strlen(m_fieldText), '*') : std::string(m_fieldText);
    if (m_bSelected)
        shown += "|";
    const bool changed = shown != m_shownText;
    m_shownText = shown;
    FlashManager* ui = FlashManager::GetInstance();
    ui->SetText(m_flashName, m_shownText.c_str(), false);
    // The cursor follows the text to its end.
    if (m_bSelected && changed)
        ui->SetTextFocus(m_flashName, true);
}
