// The summary's timeline: the background fades in, then the statistics count up one row a second.
#include "game/mp/screens/SummaryScreen.h"

#include "game/level/CLevel.h"
#include "game/objects/GameText.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <cstdio>
#include <string>

namespace Menus
{

namespace
{

// The values are the indexes passed to Stat, so their order is fixed. GotFocus uses the same
// indexes as plain numbers.
enum EStat
{
    STAT_KILLS,
    STAT_HITS,
    STAT_SHOTS,
    STAT_PELLETS,
    STAT_EXPERIENCE,
    STAT_HEADSHOTS,
    STAT_BULLET_TIME,
    STAT_MONEY
};

const char* const kCounterSound = "sfx_debrief_counter_up";

std::string formatted(int value)
{
    char text[256];
    FormatNumber(text, value, 255, true);
    return text;
}

} // namespace

int SummaryScreen::Accuracy() const
{
    const int pellets = Stat(STAT_PELLETS);
    if (pellets == 0)
        return 0;
    // Widened before multiplying, because hits * 100 would overflow an int above 21,474,836 hits.
    // The division drops the fraction: 2 hits from 3 pellets give 66.
    return static_cast<int>(static_cast<long long>(Stat(STAT_HITS)) * 100 / pellets);
}

int SummaryScreen::RowTarget(int row) const
{
    switch (row)
    {
    case 0:
        return Stat(STAT_KILLS);
    case 1:
        return Accuracy();
    case 2:
        return Stat(STAT_SHOTS);
    case 3:
        return Stat(STAT_HEADSHOTS);
    case 4:
        // Row 4 shares one pair of text clips between two statistics, bullet time in single player
        // and experience in multiplayer.
        return s_bIsSingleplayerGame ? Stat(STAT_BULLET_TIME) : Stat(STAT_EXPERIENCE);
    case 5:
        return Stat(STAT_MONEY);
    default:
        return 0;
    }
}

void SummaryScreen::ShowRow(int row, float x)
{
    const int target = RowTarget(row);
    const int scaled = static_cast<int>(static_cast<float>(target) * x);
    switch (row)
    {
    case 0:
        SetClipText(TXT_KILLS_NUM, formatted(scaled).c_str());
        break;
    case 1:
    {
        // Accuracy counts down from 100 % to the level's accuracy.
        const int shown = 100 - static_cast<int>(static_cast<float>(100 - target) * x);
        // At an accuracy of 60 and x = 0.5 this shows 100 - 20 = 80, and at x = 1 it shows 60.
        SetClipText(TXT_ACCURACY_NUM, (formatted(shown) + m_percent).c_str());
        break;
    }
    case 2:
        SetClipText(TXT_BULLETS_NUM, formatted(scaled).c_str());
        break;
    case 3:
        SetClipText(TXT_HEADSHOTS_NUM, formatted(scaled).c_str());
        break;
    case 4:
        if (s_bIsSingleplayerGame)
        {
            // Bullet time is held in milliseconds: 75500 at x = 1 gives 75 seconds, shown as
            // "1:15".
            const int seconds = static_cast<int>(static_cast<float>(target) * x / 1000.0f);
            char text[32];
            std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
            SetClipText(TXT_BULLET_TIME_NUM, text);
        }
        else
        {
            SetClipText(TXT_BULLET_TIME_NUM, formatted(scaled).c_str());
        }
        break;
    case 5:
        SetClipText(TXT_COINS_NUM, formatted(scaled).c_str());
        // The number grows wider as it counts, so the icon has to move with it.
        PlaceCoinIcon();
        break;
    default:
        break;
    }
}

void SummaryScreen::PlaceCoinIcon()
{
    int x = 0;
    int y = 0;
    if (!m_texts[TXT_COINS_NUM].GetPosition(x, y))
        return;
    int iconX = 0;
    int iconY = 0;
    m_texts[COINS_ICON].GetPosition(iconX, iconY);
    const int width = FlashManager::GetInstance()->GetTextWidth(m_texts[TXT_COINS_NUM].GetName());
    // The text width is scaled by screen width / 500, multiplying first to keep precision: a width
    // of 40 on a 1000-wide screen puts the icon 80 + 26 to the right of the text's x. Its own y is
    // kept.
    m_texts[COINS_ICON].SetPosition(x + width * UI_GetScreenWidth() / 500 + 26, iconY);
}

void SummaryScreen::Update()
{
    MenuState::Update();
    const int frameMs = UI_GetFrameStep();
    m_elapsed += frameMs;

    if (!m_bWidgetShown && m_elapsed > m_fadeStart)
    {
        FlashManager::GetInstance()->SetVisible("widgetIGM", true, false);
        m_bWidgetShown = true;
    }
    // In single player, 2000 ms gives (2000 - 1000) / 2000 = 0.5. The strict bounds also mean the
    // divisor is above zero whenever this runs.
    if (m_elapsed > m_fadeStart && m_elapsed < m_countStart)
        m_background.SetAlpha(static_cast<float>(m_elapsed - m_fadeStart) /
                              static_cast<float>(m_countStart - m_fadeStart));

    if (m_bWidgetShown && m_elapsed > m_countStart)
        UpdateCounting(frameMs);

    // Reached after the last row has finished; the check for a playing sound keeps later frames
    // from stopping it again.
    if (m_row > kLastRow)
    {
        ISoundServices* sound = ISoundServices::Get();
        if (sound && sound->IsPlaying(kCounterSound))
            sound->Stop(kCounterSound, 0);
    }

    if (!s_bIsSingleplayerGame && s_bIsOnlineGame && m_elapsed > 10000 && !m_bReturnedToMenu)
    {
        m_bReturnedToMenu = true;
        if (CLevel* level = CLevel::GetLevel())
            level->QuitToMainMenu(false);
    }
}

// Advances the current row by one frame. It expects the fade to be over, which Update checks
// before calling.
void SummaryScreen::UpdateCounting(int frameMs)
{
    // Rows with nothing to count (accuracy always counts) pass at once and keep their text.
    while (m_row <= kLastRow && m_row != 1 && RowTarget(m_row) == 0)
    {
        ++m_row;
        m_progress = 0;
    }
    if (m_row > kLastRow)
        return;
    ISoundServices* sound = ISoundServices::Get();
    // Started again whenever it has run out, so it lasts as long as rows are counting.
    if (m_bHasValues && sound && !sound->IsPlaying(kCounterSound))
        PlayMenuSound(kCounterSound);
    m_progress += frameMs;
    bool complete = false;
    if (m_progress >= kRowMs)
    {
        // Clamped so that the fraction ends at exactly 1 and the row shows its final value. Time
        // left over is dropped: 980 + 33 ms becomes 1000, and the next row starts from 0.
        m_progress = kRowMs;
        PlayMenuSound("sfx_debrief_stat_confirm");
        complete = true;
    }
    ShowRow(m_row, static_cast<float>(m_progress) / static_cast<float>(kRowMs));
    if (complete)
    {
        ++m_row;
        m_progress = 0;
    }
}

} // namespace Menus
