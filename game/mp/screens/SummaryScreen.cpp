/*
 * Prepares the debriefing when it gains focus, answers its buttons and restores the sounds when it
 * closes. Gaining focus resets the clock, row and progress from which the per-frame update runs
 * the fade and the counting, so everything shown at that moment is a starting value. The
 * single-player flag picks the timings, several captions and what Continue does, and must
 * therefore be set before focus. Achievements are copied from the saved state once and then paged
 * from that copy.
 */
#include "game/mp/screens/SummaryScreen.h"

#include "engine/video/SColor.h"
#include "game/level/CLevel.h"
#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/objects/ISoundServices.h"
#include "game/ui/mainmenu/FrontEnd.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashButton.h"
#include "game/ui/widgets/WidgetText.h"

#include <algorithm>

namespace Menus
{

namespace
{

const int kSummaryWidget = 30;

// The achievement buttons take one event each from 295 on, 295 to 332 for 38 buttons, so a new
// event must stay out of that range.
enum ESummaryEvent
{
    EVENT_PAGE_PREV = 291,
    EVENT_PAGE_NEXT = 292,
    EVENT_CONTINUE = 293,
    EVENT_FIRST_ACHIEVEMENT = 295
};

// ETextClip values index the widgets built from this table, so both must keep the same order and
// length.
const char* const kTextClips[] = {
    "txt_levelcompleted",        "txt_summary_levelname",        "txt_summary_kills",
    "txt_summary_kills_num",     "txt_summary_accuracy",         "txt_summary_accuracy_num",
    "txt_summary_bullets",       "txt_summary_bullets_num",      "txt_summary_headshots",
    "txt_summary_headshots_num", "txt_summary_bullettime",       "txt_summary_bullettime_num",
    "txt_summary_coinsearned",   "txt_summary_coinsearned_num",  "coins_summary",
    "txt_summary_achievements",  "txt_achievement_name_summary", "txt_achievement_description_summary"};

/// The achievement buttons, in achievement order; row i sends event 295 + i and names its
/// achievement with strings 1069 + 2i and 1070 + 2i.
const char* const achievementsData[SummaryScreen::kAchievementCount] = {
    "achievement_usehead_sum",    "achievement_headhunter_sum", "achievement_sharpshooter_sum",
    "achievement_lead_sum",       "achievement_quickdeath_sum", "achievement_sonic_sum",
    "achievement_vandalism_sum",  "achievement_akimbo_sum",     "achievement_turf_sum",
    "achievement_survivor_sum",   "achievement_tough_sum",      "achievement_badcop_sum",
    "achievement_locknload_sum",  "achievement_bling_sum",      "achievement_mailman_sum",
    "achievement_loco_sum",       "achievement_noescape_sum",   "achievement_vigelante_sum",
    "achievement_familyguy_sum",  "achievement_hardtarget_sum", "achievement_devil_sum",
    "achievement_recruit_sum",    "achievement_trigger_sum",    "achievement_serialkiller_sum",
    "achievement_gangwars_sum",   "achievement_urbanchaos_sum", "achievement_streetblood_sum",
    "achievement_relentless_sum", "achievement_lucky_sum",      "achievement_curious_sum",
    "achievement_excited_sum",    "achievement_persistent_sum", "achievement_addict_sum",
    "achievement_taste_sum",      "achievement_underdog_sum",   "achievement_topdog_sum",
    "achievement_lord_sum",       "achievement_marksman_sum"};

const char* const kAnchors[SummaryScreen::kPerPage] = {"anchor1", "anchor2", "anchor3", "anchor4"};

/// The level names of the multiplayer maps by map index.
const int kMapNameStrings[] = {22, 21, 23, 24, 22};

} // namespace

SummaryScreen::SummaryScreen()
    : MenuState("IgmSummaryScreen"),
      m_background("loadings_bgs", false), m_anchors{FlashCharacter(kAnchors[0], false),
                                                     FlashCharacter(kAnchors[1], false),
                                                     FlashCharacter(kAnchors[2], false),
                                                     FlashCharacter(kAnchors[3], false)}
{
    // Constructing the screen resets the kind to single player; a multiplayer summary has to set
    // the flag after this.
    s_bIsSingleplayerGame = true;
    m_widgetIds.push_back(kSummaryWidget);
    for (const char* clip : kTextClips)
        m_texts.emplace_back(clip, false);

    m_prev = new FlashButton("btn_arrow_summary_l", EVENT_PAGE_PREV, nullptr, -1, false, false);
    m_next = new FlashButton("btn_arrow_summary_r", EVENT_PAGE_NEXT, nullptr, -1, false, false);
    m_widgets.push_back(m_prev);
    m_widgets.push_back(m_next);
    m_widgets.push_back(new FlashButton("btn_continue_summary", EVENT_CONTINUE, "txt_continue_summary_igm",
                                        796, true, false));
    for (int i = 0; i < kAchievementCount; ++i)
    {
        // The array keeps a second pointer to each button, so that ShowAchievements can find one
        // directly by achievement number.
        m_achievementButtons[i] =
            new FlashButton(achievementsData[i], EVENT_FIRST_ACHIEVEMENT + i, nullptr, -1, false, false);
        m_widgets.push_back(m_achievementButtons[i]);
    }
}

int SummaryScreen::Stat(int index)
{
    return SavedState().GetLevelStatistic(index);
}

// The clip must be an ETextClip value below TEXT_CLIP_COUNT, since it indexes m_texts directly.
void SummaryScreen::SetClipText(int clip, const char* text, bool html)
{
    m_texts[clip].SetText(text, html);
}

void SummaryScreen::SetStringText(int clip, int stringId, bool html)
{
    char text[kMenuTextSize];
    CopyWidgetString(text, sizeof text, stringId, false);
    SetClipText(clip, text, html);
}

void SummaryScreen::GotFocus()
{
    MenuState::GotFocus();
    IShopServices& saved = SavedState();
    saved.SetAmbientSoundsPaused(true);
    if (ISoundServices* sound = ISoundServices::Get())
        sound->StopAllSounds(100);
    PlayMenuSound("m_debriefing");

    FlashManager* manager = FlashManager::GetInstance();
    // Hides the whole movie widget along with the menu buttons; Update shows the widget again once
    // the darkening time is over.
    for (const char* clip : {"widgetIGM", "btn_resume", "btn_shop", "btn_options", "btn_igmback"})
        manager->SetVisible(clip, false, false);

    const bool single = s_bIsSingleplayerGame;
    // In single player the level darkens for 1000 ms, the background fades in until 3000 ms and
    // then the rows count. In multiplayer the fade starts at once and counting begins after 1000
    // ms.
    m_fadeStart = single ? 1000 : 0;
    m_countStart = single ? 3000 : 1000;
    m_row = 0;
    m_progress = 0;

    // Has to match row 4 of RowTarget: statistic 6 in single player, 4 in multiplayer. The result
    // only decides whether the counter sound plays; accuracy still counts down when all of these
    // are zero.
    const int sixth = single ? Stat(6) : Stat(4);
    m_bHasValues = Stat(0) != 0 || Stat(2) != 0 || Stat(1) != 0 || Stat(7) != 0 || Stat(5) != 0 || sixth != 0;

    if (CLevel* level = CLevel::GetLevel())
        level->StartAlphaFadeing(vitrel::video::SColorf(0.0f, 0.0f, 0.0f, 1.0f), m_fadeStart);
    m_elapsed = 0;
    m_bWidgetShown = false;
    m_bReturnedToMenu = false;
    // French typography puts a space before the percent sign.
    m_percent = GetGameLanguage() == ELANG_FR ? " %" : "%";

    SetStringText(TXT_LEVEL_COMPLETED, single ? 1145 : 559);
    // String 0 is used when the multiplayer map index lies outside the five-entry table. In single
    // player the names follow each other, so level 3 takes string 28.
    int levelName = 0;
    if (single)
        levelName = 25 + saved.GetCurrentLevel();
    else if (s_nMultiplayerLevel >= 0 && s_nMultiplayerLevel < 5)
        levelName = kMapNameStrings[s_nMultiplayerLevel];
    SetStringText(TXT_LEVEL_NAME, levelName);
    SetStringText(TXT_KILLS, 1146);
    SetStringText(TXT_ACCURACY, 1147);
    SetStringText(TXT_BULLETS, 1148);
    SetStringText(TXT_HEADSHOTS, 1149);
    SetStringText(TXT_BULLET_TIME, single ? 1150 : 1288);
    SetStringText(TXT_COINS, 1266);
    SetStringText(TXT_ACHIEVEMENTS, 1151);
    // A row whose value is zero is skipped by the counting and keeps the text set here. Accuracy
    // starts at 100 because it counts down.
    SetClipText(TXT_KILLS_NUM, "0");
    SetClipText(TXT_BULLETS_NUM, "0");
    SetClipText(TXT_HEADSHOTS_NUM, "0");
    SetClipText(TXT_COINS_NUM, "0");
    SetClipText(TXT_ACCURACY_NUM, ("100" + m_percent).c_str());
    SetClipText(TXT_BULLET_TIME_NUM, single ? "0:00" : "0");
    for (int clip : {TXT_LEVEL_COMPLETED, TXT_LEVEL_NAME, TXT_KILLS, TXT_KILLS_NUM, TXT_ACCURACY,
                     TXT_ACCURACY_NUM, TXT_BULLETS, TXT_BULLETS_NUM, TXT_HEADSHOTS, TXT_HEADSHOTS_NUM,
                     TXT_BULLET_TIME, TXT_BULLET_TIME_NUM, TXT_COINS, TXT_COINS_NUM, TXT_ACHIEVEMENTS})
        m_texts[clip].SetVisible(true);
    // Must follow the money text above, since the icon is placed by the width of that text.
    PlaceCoinIcon();

    m_achievements = saved.GetAchievementsThisLevel();
    m_page = 1;
    // Rounds up: 8 achievements give 7 / 4 + 1 = 2 pages, and 9 give 8 / 4 + 1 = 3. Pages count
    // from 1.
    m_pageCount = m_achievements.empty() ? 1 : (static_cast<int>(m_achievements.size()) - 1) / kPerPage + 1;
    m_prev->SetVisible(m_pageCount > 1);
    m_next->SetVisible(m_pageCount > 1);
    m_texts[TXT_ACHIEVEMENT_NAME].SetVisible(true);
    m_texts[TXT_ACHIEVEMENT_DESCRIPTION].SetVisible(true);
    ShowAchievements();

    FlashEventManager* events = manager->GetEvManager();
    events->SetMenuBehavior(FlashEventManager::BEHAVIOR_MENU);
    events->SetHandler(this);
    m_background.SetVisible(true);
    // Visible but fully transparent; Update raises the alpha.
    m_background.SetAlpha(0.0f);
}

void SummaryScreen::LostFocus()
{
    MenuState::LostFocus();
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    events->RemoveAllObjects();
    events->SetHandler(nullptr);
    m_background.SetVisible(false);
    // Needed although Continue also resumes them, because the screen can lose focus without that
    // button.
    SavedState().SetAmbientSoundsPaused(false);
}

void SummaryScreen::ShowAchievements()
{
    // Clears every button first, as nothing records which ones the previous page used.
    for (FlashButton* button : m_achievementButtons)
    {
        button->SetVisible(false);
        button->SetEnable(false);
        button->SetPos(-1000, -1000, true);
    }
    const int count = static_cast<int>(m_achievements.size());
    const int first = (m_page - 1) * kPerPage;
    // With 9 achievements, page 3 starts at 8 and ends at min(11, 8) = 8, so it shows one. An
    // empty list ends at -1 and the loop does not run.
    const int last = std::min(first + kPerPage - 1, count - 1);
    for (int position = first; position <= last; ++position)
    {
        const int achievement = m_achievements[position];
        // The number indexes the button array, so one out of range is skipped and its anchor stays
        // empty.
        if (achievement < 0 || achievement >= kAchievementCount)
            continue;
        int x = 0;
        int y = 0;
        m_anchors[position - first].GetPosition(x, y);
        FlashButton* button = m_achievementButtons[achievement];
        button->SetPos(x, y, true);
        button->SetVisible(true);
        button->SetEnable(true);
    }
    SetClipText(TXT_ACHIEVEMENT_NAME, "");
    if (count > 0)
        SetStringText(TXT_ACHIEVEMENT_DESCRIPTION, 1304);
    else
        SetClipText(TXT_ACHIEVEMENT_DESCRIPTION, "");
}

void SummaryScreen::ChangePage(int direction)
{
    if (direction > 0)
        m_page = m_page >= m_pageCount ? 1 : m_page + 1;
    else if (direction < 0)
        m_page = m_page <= 1 ? m_pageCount : m_page - 1;
    ShowAchievements();
}

void SummaryScreen::HandleEvent(const SEventInfo& event)
{
    if (event.m_phase != 2)
        return;
    const int id = event.m_eventId;
    if (id == EVENT_PAGE_PREV || id == EVENT_PAGE_NEXT)
    {
        PlayMenuSound("sfx_dealer_int_wrong_answer");
        ChangePage(id == EVENT_PAGE_NEXT ? 1 : -1);
        return;
    }
    if (id >= EVENT_FIRST_ACHIEVEMENT && id < EVENT_FIRST_ACHIEVEMENT + kAchievementCount)
    {
        const int achievement = id - EVENT_FIRST_ACHIEVEMENT;
        // Event 297 is achievement 2, with its name in string 1073 and its description in 1074.
        SetStringText(TXT_ACHIEVEMENT_NAME, 1069 + 2 * achievement, false);
        SetStringText(TXT_ACHIEVEMENT_DESCRIPTION, 1070 + 2 * achievement, false);
        // Tapping the same achievement again refreshes the texts but stays silent.
        if (achievement != m_lastTapped)
            PlayMenuSound("sfx_tap_continue");
        m_lastTapped = achievement;
        return;
    }
    if (id != EVENT_CONTINUE)
        return;
    ISoundServices* sound = ISoundServices::Get();
    if (sound)
        sound->Stop("m_debriefing", 3500);
    SavedState().SetAmbientSoundsPaused(false);
    // During the first second of a single-player summary, while the level is still darkening,
    // Continue does not start the next level. The music has already been told to stop by then.
    if (s_bIsSingleplayerGame && m_elapsed < 1000)
        return;
    // Continue can come in the middle of a row, while the counter sound is still running.
    if (sound && sound->IsPlaying("sfx_debrief_counter_up"))
        sound->Stop("sfx_debrief_counter_up", 0);
    PlayMenuSound("sfx_menu_confirm");
    CLevel* level = CLevel::GetLevel();
    if (s_bIsSingleplayerGame)
    {
        if (level)
            level->StartNextLevel();
    }
    else if (level)
    {
        level->QuitToMainMenu(false);
    }
}

} // namespace Menus
