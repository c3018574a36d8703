// The interrogation: useful and wrong words float beside the question and the player taps the
// useful ones before the time runs out.
#include "game/ui/hud/CMinigameControls.h"

#include "engine/os/Printer.h"
#include "flashrt/character.h"
#include "flashrt/cxform.h"
#include "flashrt/edit_text_character.h"
#include "flashrt/matrix.h"
#include "flashrt/point.h"
#include "flashrt/rect.h"
#include "game/level/CLevel.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GameText.h"
#include "game/objects/ITrophyServices.h"
#include "game/ui/menus/CStrings.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/TouchRect.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// Width and height of the tappable box, centred on the slot: 90 to either side, 25 up and down.
// The box stays put when the word itself is shifted by the random offsets below.
constexpr int kTouchAreaW = 180;
constexpr int kTouchAreaH = 50;
constexpr int kRandomOffsetX = 20;
constexpr int kRandomOffsetY = 10;
// Red, green, blue and alpha. While a word is shown, animateWordSlot copies the colour first and
// then replaces the alpha with the faded value.
constexpr unsigned char kColorUseful[4] = {0, 255, 0, 255};
constexpr unsigned char kColorWrong[4] = {128, 128, 128, 255};
constexpr unsigned char kColorSuccess[4] = {0, 255, 0, 255};
/// How long a useful or tapped word takes to leave (ms).
constexpr int kLeaveTime = 250;
/// The counter's text: "%d/%d"-like, filled with the words picked and the goal.
constexpr int kCounterStringId = 1183;
constexpr const char* kTimeLeftClip = "time_left";
// Frame 120 shows the full time and frame 0 none, so the bar's clip is run towards its first
// frame.
constexpr int kTimeLeftFrames = 120;

// Taking the arrays by reference fixes their length at four in the type, so a shorter one does not
// compile.
void setColor(unsigned char (&dst)[4], const unsigned char (&src)[4])
{
    std::copy(src, src + 4, dst);
}

/// Ids from the entry named `first` to the one named `last` of `pack`, or none when either name is
/// missing or the range is reversed or leaves the pack.
std::deque<int> poolOf(const CStrings* pack, const char* first, const char* last)
{
    // A missing pack or name gives -1. A missing last name is caught by to < from, as from is at
    // least 0 by then, and the pack is used only after from has proved it is there.
    std::deque<int> pool;
    const int from = pack ? pack->GetStringIdFromName(first) : -1;
    const int to = pack ? pack->GetStringIdFromName(last) : -1;
    if (from < 0 || to < from || to >= pack->GetStringCount())
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "interrogation: no words from \"%s\" to \"%s\" (%d..%d)", first, last, from,
                                  to);
        return pool;
    }
    // Both ends belong to the range, so first and last may name the same entry and give a pool of
    // one word.
    for (int id = from; id <= to; ++id)
        pool.push_back(id);
    // Fisher-Yates with the game's generator.
    for (int i = static_cast<int>(pool.size()) - 1; i > 0; --i)
        std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(random(i + 1))]);
    return pool;
}

/// `format` with its first two "%d" replaced by `a` and `b`; nothing else of it is interpreted.
std::string fillCounter(const char* format, int a, int b)
{
    // A null format gives an empty text. With "%d/%d", 3 and 5 the result is "3/5"; a translation
    // with fewer marks simply drops the values left over.
    std::string out = format ? format : "";
    const int values[2] = {a, b};
    std::size_t at = 0;
    for (int value : values)
    {
        at = out.find("%d", at);
        if (at == std::string::npos)
            break;
        const std::string number = std::to_string(value);
        out.replace(at, 2, number);
        // Continues behind the inserted number, so the second search does not look at text that
        // was just written.
        at += number.size();
    }
    return out;
}

flashrt::character* findClip(const char* name)
{
    return FlashManager::GetInstance()->FindElement(name);
}

void show(const char* name, bool visible)
{
    FlashManager::GetInstance()->SetVisible(name, visible, false);
}

void mistake()
{
    if (ITrophyServices* trophies = ITrophyServices::Get())
        trophies->OnInterrogationMistake();
}

} // namespace

// Slots 0 to 3 form the left column and 4 to 7 the right, mirrored. On an 800 by 480 screen a row
// step is (480 - 50) / 5 = 86, so slot 0 sits at (140, 114) and slot 5 at (660, 200). Languages 5
// and 11 move both columns 80 units further in.
vitrel::core::position2d<int> CMinigameControls::GetWordSlotPos(int i)
{
    const int language = GetGameLanguage();
    const int b = (language == 5 || language == 11) ? 220 : 140;
    const int x = i < 4 ? b : UI_GetScreenWidth() - b;
    const int y = (UI_GetScreenHeight() - 50) / 5 * (i % 4 + 1) + 28;
    return vitrel::core::position2d<int>(x, y);
}

// Rises from 0 to 1 between a and b, holds until c and falls back to 0 at d. The limits must not
// decrease. Equal limits are allowed: the branch that would divide by their zero difference is
// then not entered.
float CMinigameControls::LinearUpFlatDown(float t, float a, float b, float c, float d)
{
    if (t < a)
        return 0.0f;
    if (t < b)
        return (t - a) / (b - a);
    if (t < c)
        return 1.0f;
    if (t < d)
        return (d - t) / (d - c);
    return 0.0f;
}

// Starts a round: resets the counters, gives the slots their clips, and builds both word pools
// from string names made of the round's name and question number. Words appear later, through
// updateWordsTime.
void CMinigameControls::startWords(int question, int timeLimit, int maxWords, int goal, int usefulChance,
                                   int usefulLifetime, int wrongLifetime, const char* name)
{
    begin("words");
    m_wordsQuestion = question;
    m_wordsTimeLimit = timeLimit;
    m_wordsMax = maxWords;
    m_wordsGoal = goal;
    m_wordsUsefulChance = usefulChance;
    m_wordsUsefulLifetime = usefulLifetime;
    m_wordsWrongLifetime = wrongLifetime;
    m_usefulPicked = 0;
    m_spawnAccumulator = 0;
    // No slot has been freed yet; -1 matches no index, so spawnWord may choose from the full set.
    m_lastFreedSlot = -1;
    m_bias = 0;
    m_counterScale = 1.0f;
    m_hintPlaced = false;
    if (timeLimit <= 0)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "interrogation: time limit %d ms, the game is over at once", timeLimit);

    m_wordSlots.assign(kWordSlotCount, SWordSlot());
    // Slots count from 0 and clips from 1. Alpha 0 makes drawWordSlot hide the clip until a word
    // is spawned in it.
    for (unsigned i = 0; i < kWordSlotCount; ++i)
    {
        // "txt_minigame1" to "txt_minigame8".
        m_wordSlots[i].color[3] = 0;
        std::snprintf(m_wordSlots[i].clip, sizeof(SWordSlot::clip), "txt_minigame%u", i + 1);
    }
    for (const char* clip : {kTimeLeftClip, "time_left_icon", "txt_counter"})
        show(clip, true);

    if (name == nullptr)
        name = "MINIGAME";
    // Long names are cut by the bounded buffers and then simply name nothing in the pack.
    const int n = static_cast<int>((static_cast<long long>(question) + 1) / 2);
    char first[128];
    char last[128];
    const CStrings* pack = UI_GetLevelStrings();
    // With no name given and question 1, this asks for STR_MINIGAME_1_RIGHT_FIRST.
    std::snprintf(first, sizeof(first), "STR_%s_%d_RIGHT_FIRST", name, n);
    std::snprintf(last, sizeof(last), "STR_%s_%d_RIGHT_LAST", name, n);
    m_usefulPool = poolOf(pack, first, last);
    // The buffers are free for reuse, since poolOf has turned the names into ids before it
    // returned.
    std::snprintf(first, sizeof(first), "STR_%s_%d_WRONG_FIRST", name, n);
    std::snprintf(last, sizeof(last), "STR_%s_%d_WRONG_LAST", name, n);
    m_wrongPool = poolOf(pack, first, last);
    std::snprintf(first, sizeof(first), "STR_%s_%d_QUESTION", name, n);
    if (CLevel* level = CLevel::GetLevel())
        level->ShowMessageEx(first, 0, false, false);
    // Tells stopWords that there is a message to take down.
    m_messageShown = true;
    PlayBeginSound();
}

// Spawns first, so a new word is animated and drawn in the same update, and places the hint after
// the slots because it depends on their current scales.
void CMinigameControls::updateWordsTime(int dt)
{
    m_spawnAccumulator += dt;
    if (m_spawnAccumulator >= kWordSpawnInterval)
    {
        // Subtracting the interval instead of clearing the sum carries the surplus over to the
        // next word. One call spawns at most one word, even after a long dt.
        m_spawnAccumulator -= kWordSpawnInterval;
        spawnWord();
    }
    for (std::size_t i = 0; i < m_wordSlots.size(); ++i)
    {
        SWordSlot& slot = m_wordSlots[i];
        // The state before the animation is compared with the one after it to catch the moment a
        // slot becomes free. If several do so in one update, the highest index is remembered.
        const int wasState = slot.state;
        animateWordSlot(slot, dt);
        if (wasState != 0 && slot.state == 0)
            m_lastFreedSlot = static_cast<int>(i);
        drawWordSlot(slot);
    }

    if (m_hintPlaced)
        UpdateWordsHighlight();

    FlashManager* flash = FlashManager::GetInstance();
    // The x position is laid out for a width of 800 and scaled: on 1600 it becomes 1330.
    // Multiplying before dividing keeps the integer result accurate.
    flash->SetPosition("txt_counter", 665 * UI_GetScreenWidth() / 800, 80);
    flash->SetScaleAndRotation("txt_counter", m_counterScale, m_counterScale, 0.0f);
    // Each update removes a quarter of the distance to 1, so the 1.5 set by a correct tap goes to
    // 1.375, then about 1.28. The pace depends on the number of updates, not on dt.
    m_counterScale = 0.25f + 0.75f * m_counterScale;
    const CStrings* strings = UI_GetCurrentStrings();
    const std::string counter =
        fillCounter(strings ? strings->GetString(kCounterStringId) : "", m_usefulPicked, m_wordsGoal);
    flash->SetText("txt_counter", counter.c_str(), false);

    // A limit of 0 or less is over at once; the bar shows it empty instead of dividing by it.
    int frame = 0;
    if (m_wordsTimeLimit > 0)
    {
        // With a limit of 60000 and 15000 elapsed, 45000 * 120 / 60000 gives frame 90. The product
        // is formed in long long because it can exceed an int, and the clamp holds the bar at 0
        // once the time has run out.
        const long long left = static_cast<long long>(m_wordsTimeLimit) - m_elapsed;
        frame = static_cast<int>(
            std::clamp<long long>(left * kTimeLeftFrames / m_wordsTimeLimit, 0, kTimeLeftFrames));
    }
    flash->GotoFrame(kTimeLeftClip, frame, false);
}

// Puts one word into a random free slot, or does nothing when the limit on words is reached, no
// slot qualifies or the chosen pool is empty.
void CMinigameControls::spawnWord()
{
    int busy = 0;
    for (const SWordSlot& slot : m_wordSlots)
        busy += SWordSlot::active(slot) ? 1 : 0;
    if (busy >= m_wordsMax)
        return;
    // The slot just freed waits one turn, so a word never reappears where the last one left.
    std::vector<int> candidates;
    // The freed slot stays barred until a word leaves some other slot, as m_lastFreedSlot changes
    // only then. If it is the one free slot, no word comes this time.
    for (int i = 0; i < static_cast<int>(m_wordSlots.size()); ++i)
        if (!SWordSlot::active(m_wordSlots[static_cast<std::size_t>(i)]) && i != m_lastFreedSlot)
            candidates.push_back(i);
    if (candidates.empty())
        return;
    const int index = candidates[static_cast<std::size_t>(random(static_cast<int>(candidates.size())))];
    SWordSlot& slot = m_wordSlots[static_cast<std::size_t>(index)];
    // The bias evens out runs of luck in steps of 10 points: with a chance of 50, two wrong words
    // in a row raise it to 70, and a useful one lowers it again.
    const bool useful = random(100) < m_wordsUsefulChance + m_bias * 10;
    std::deque<int>& pool = useful ? m_usefulPool : m_wrongPool;
    // Tested before the slot or the bias is touched, so an empty pool leaves both as they were.
    if (pool.empty())
        return;
    slot.state = 1;
    slot.age = 0;
    slot.useful = useful;
    slot.tapped = false;
    // The word goes to the back of its pool, so it returns only after the other words of that pool
    // have had their turn.
    slot.stringId = pool.front();
    pool.pop_front();
    pool.push_back(slot.stringId);

    const vitrel::core::position2d<int> at = GetWordSlotPos(index);
    // Taken from the slot's fixed position: slot 0 at (140, 114) accepts touches from 50 to 230
    // across and 89 to 139 down.
    slot.touch[0] = at.X - kTouchAreaW / 2;
    slot.touch[1] = at.Y - kTouchAreaH / 2;
    slot.touch[2] = at.X + kTouchAreaW / 2;
    slot.touch[3] = at.Y + kTouchAreaH / 2;
    slot.x = static_cast<float>(at.X + random(-kRandomOffsetX, kRandomOffsetX));
    slot.y = static_cast<float>(at.Y + random(-kRandomOffsetY, kRandomOffsetY));
    slot.rotation = 0.0f;
    slot.baseScale = getRand(0.9f, 1.1f);
    slot.scale = slot.baseScale;

    const CStrings* pack = UI_GetLevelStrings();
    FlashManager::GetInstance()->SetText(slot.clip, pack ? pack->GetString(slot.stringId) : "", false);

    // The first useful word places the hint; from then on updateWordsTime lets
    // UpdateWordsHighlight move it.
    if (useful && !m_hintPlaced)
    {
        FlashManager::GetInstance()->SetPosition("hint_text", static_cast<int>(slot.x),
                                                 static_cast<int>(slot.y));
        show("hint_text", true);
        m_hintPlaced = true;
    }
    m_bias += useful ? -1 : 1;
}

// Runs a slot through its states: 0 free, 1 shown, 2 leaving. Age counts the time within the state
// and is advanced at the end, so a new word is first drawn at age 0, fully transparent.
void CMinigameControls::animateWordSlot(SWordSlot& slot, int dt)
{
    if (slot.state == 1)
    {
        const int life = slot.useful ? m_wordsUsefulLifetime : m_wordsWrongLifetime;
        if (slot.age < life)
        {
            setColor(slot.color, slot.useful ? kColorUseful : kColorWrong);
            const float age = static_cast<float>(slot.age);
            float a = 1.0f;
            // Alpha rises over the first 300 ms, holds until 1000 and then falls slowly. With a
            // life of 4000, age 3000 gives (4000 + 1000 - 3000) / 4000 = 0.5, and the word is
            // still at about a quarter when its time ends.
            if (slot.age < 0)
                a = 0.0f;
            else if (slot.age < 300)
                a = age / 300.0f;
            else if (slot.age >= 1000)
                a = (static_cast<float>(life) + 1000.0f - age) / static_cast<float>(life);
            slot.color[3] = static_cast<unsigned char>(std::clamp(255.0f * a, 0.0f, 255.0f));
            // The word grows steadily to 1.3 times its base size over its life. A life of 0 takes
            // the halfway value of 1.15 instead of dividing by it.
            slot.scale = life == 0 ? slot.baseScale * 1.15f
                                   : slot.baseScale * (1.0f + age / static_cast<float>(life) * 0.29999995f);
        }
        else
        {
            slot.state = 2;
            SetWordIcon(slot, ICON_WORD);
            slot.age = 0;
            slot.tapped = false;
            // The leaving animation scales from baseScale, so it has to start from the size the
            // word has grown to, or the word would jump back.
            slot.baseScale = slot.scale;
        }
    }
    else if (slot.state == 2)
    {
        // A wrong word that nobody tapped gets no leaving time and is freed on its first update in
        // this state.
        const int leave = (slot.useful || slot.tapped) ? kLeaveTime : 0;
        if (slot.age < leave)
        {
            const float age = static_cast<float>(slot.age);
            const float d = static_cast<float>(leave);
            // A correct tap turns the word green and swells it: the scale gains up to 0.3 at 125
            // ms and is back at baseScale by 250.
            if (slot.useful && slot.tapped)
            {
                setColor(slot.color, kColorSuccess);
                slot.scale = slot.baseScale + 0.3f * LinearUpFlatDown(age, 0.0f, d / 2.0f, d / 2.0f, d);
            }
            else
            {
                // Fades from 194 to nearly 0 in integer steps: at age 125 of 250 it is 194 - 96 =
                // 98, at 249 it is 2. leave cannot be 0 here, because an age of 0 or more is
                // already below it.
                const long long alpha =
                    194 + (static_cast<long long>(leave) - 388LL * slot.age) / (2LL * leave);
                slot.color[3] = static_cast<unsigned char>(std::clamp<long long>(alpha, 0, 255));
                slot.scale = slot.baseScale * (1.0f - age / d);
            }
        }
        else
        {
            // A useful word that goes untapped counts against the player, whether its time ran out
            // or sendAway removed it after a wrong tap.
            if (slot.useful && !slot.tapped)
                mistake();
            slot.state = 0;
            slot.color[3] = 0;
        }
    }
    if (slot.state != 0)
        slot.age += dt;
}

// Places the clip so that its centre, not its origin, lies on the slot position; the word
// therefore grows and shrinks around its middle.
void CMinigameControls::drawWordSlot(const SWordSlot& slot) const
{
    flashrt::character* clip = findClip(slot.clip);
    if (clip == nullptr)
        return;
    if (slot.color[3] == 0)
    {
        clip->set_visible(false);
        return;
    }
    clip->set_visible(true);
    // The clip's own centre, from its bounds without a transform.
    clip->set_matrix(flashrt::matrix());
    // Measured while the identity matrix is set; the transform of the last frame would otherwise
    // be part of the bounds.
    flashrt::rect local;
    clip->get_bound(&local);
    const float cx = (local.m_x_min + local.m_x_max) / 2.0f;
    const float cy = (local.m_y_min + local.m_y_max) / 2.0f;
    const FlashManager* flash = FlashManager::GetInstance();
    flashrt::matrix m;
    m.set_scale_rotation(slot.scale, slot.scale, slot.rotation);
    flashrt::point centre;
    m.transform(&centre, flashrt::point(cx, cy));
    // Flash coordinates are twips, 20 to a pixel. For x 140 at a screen scale of 1 the target is
    // 2800; if the scaled centre lies at 500, the clip is moved by 2300.
    m.m_[0][2] = slot.x * flash->GetScaleX() * 20.0f - centre.m_x;
    m.m_[1][2] = slot.y * flash->GetScaleY() * 20.0f - centre.m_y;
    clip->set_matrix(m);
    flashrt::cxform colour;
    for (int i = 0; i < 4; ++i)
    {
        // Column 0 multiplies a channel and column 1 adds to it, so the slot's 0 to 255 becomes a
        // factor from 0 to 1 with nothing added.
        colour.m_[i][0] = static_cast<float>(slot.color[i]) / 255.0f;
        colour.m_[i][1] = 0.0f;
    }
    clip->set_cxform(colour);
}

// Moves the hint to the largest useful word on show. Words grow with age, so this tends to be one
// that has been up for a while. On equal scale the later slot wins, and with no such word the hint
// stays where it was.
void CMinigameControls::UpdateWordsHighlight() const
{
    if (m_wordSlots.empty())
    {
        show("hint_text", false);
        return;
    }
    show("hint_text", true);
    const SWordSlot* best = nullptr;
    for (const SWordSlot& slot : m_wordSlots)
        if (slot.useful && slot.state == 1 && (best == nullptr || slot.scale >= best->scale))
            best = &slot;
    if (best != nullptr)
        FlashManager::GetInstance()->SetPosition("hint_text", static_cast<int>(best->x),
                                                 static_cast<int>(best->y));
}

void CMinigameControls::SetWordIcon(const SWordSlot& slot, EIconType icon) const
{
    FlashManager* flash = FlashManager::GetInstance();
    if (icon == ICON_WORD)
    {
        show(slot.clip, true);
        return;
    }
    // The anchor beside the word, from the word clip's bounds and its laid-out text (twips).
    float textMin = 0.0f;
    float textMax = 0.0f;
    flashrt::rect bound;
    if (flashrt::character* clip = findClip(slot.clip))
    {
        clip->get_bound(&bound);
        if (clip->is(flashrt::AS_EDIT_TEXT))
        {
            const auto* text = static_cast<const flashrt::edit_text_character*>(clip);
            textMin = text->m_text_bound.m_x_min;
            textMax = text->m_text_bound.m_x_max;
        }
    }
    // Dividing by 40 halves a sum or width and turns twips into pixels in one go. On a width of
    // 800, with text and bounds both from 0 to 4000, this gives 80 + 100 + 100 = 280.
    const int anchorX =
        static_cast<int>(static_cast<float>(UI_GetScreenWidth() / 10) + (textMax - textMin) / 40.0f +
                         (bound.m_x_min + bound.m_x_max) / 40.0f);
    const int anchorY = static_cast<int>((bound.m_y_min + bound.m_y_max) / 40.0f);
    if (icon == ICON_WRONG)
    {
        flash->GotoFrame("tick_no", "start", true);
        show("tick_no", true);
        show("tick_yes", false);
        flash->SetPosition("tick_no", anchorX, anchorY);
        return;
    }
    const std::string companion = std::string(slot.clip) + "_ok";
    const CStrings* pack = UI_GetLevelStrings();
    flash->SetText(companion.c_str(), pack ? pack->GetString(slot.stringId) : "", false);
    flash->SetPosition(companion.c_str(), static_cast<int>(slot.x), static_cast<int>(slot.y));
    show(slot.clip, false);
    show(companion.c_str(), false);
    show("tick_no", false);
    show("tick_yes", true);
    flash->GotoFrame("tick_yes", "start", true);
    flash->SetPosition("tick_yes", anchorX, anchorY);
}

// Makes a word leave as if its time had run out. With tapped false a useful word shrinks away
// instead of swelling, and animateWordSlot reports it as a mistake at the end.
void CMinigameControls::sendAway(SWordSlot& slot)
{
    slot.state = 2;
    slot.age = 0;
    slot.tapped = false;
    slot.baseScale = slot.scale;
}

void CMinigameControls::updateWordsTouch(vitrel::core::position2d<int> position, bool press)
{
    if (!press)
        return;
    SWordSlot* hit = nullptr;
    for (SWordSlot& slot : m_wordSlots)
    {
        const vitrel::core::rect<int> r(slot.touch[0], slot.touch[1], slot.touch[2], slot.touch[3]);
        // Only words in state 1 can be hit, so a second tap on a word that is already leaving does
        // not count it again.
        if (slot.state == 1 && TouchRect::Contains(r, position.X, position.Y))
        {
            hit = &slot;
            break;
        }
    }
    if (hit == nullptr)
        return;
    if (hit->useful)
    {
        SetWordIcon(*hit, ICON_RIGHT);
        ++m_usefulPicked;
        m_counterScale = 1.5f;
        playSound("sfx_dealer_int_good_answer");
    }
    else
    {
        SetWordIcon(*hit, ICON_WRONG);
        playSound("sfx_dealer_int_wrong_answer");
        mistake();
        // A wrong tap also costs the player a random useful word that is on show. The tapped word
        // cannot be in this list, as it is not useful.
        std::vector<SWordSlot*> shownUseful;
        for (SWordSlot& slot : m_wordSlots)
            if (slot.useful && slot.state == 1)
                shownUseful.push_back(&slot);
        if (!shownUseful.empty())
            sendAway(*shownUseful[static_cast<std::size_t>(random(static_cast<int>(shownUseful.size())))]);
    }
    hit->state = 2;
    // ICON_RIGHT has hidden the word's clip, yet the leaving animation is drawn on it, so it is
    // shown again. The tick or cross is left up.
    SetWordIcon(*hit, ICON_WORD);
    hit->age = 0;
    // Gives the word the full leaving time, even a wrong one, and separates a tapped useful word
    // from a missed one.
    hit->tapped = true;
    hit->baseScale = hit->scale;
    hit->savedX = hit->x;
    hit->savedY = hit->y;
}

// Scores the round only if it was still running, while the clean-up below runs in either case; a
// second call thus hides the clips again without another sound or mistake.
void CMinigameControls::stopWords()
{
    if (m_running)
    {
        // The words game never lowers its remaining count: its result is never a success, and a
        // result of an earlier game must not be read as this one's.
        m_lastResult = completed();
        if (m_usefulPicked == m_wordsGoal)
            PlaySuccessSound();
        else
        {
            PlayFailureSound();
            mistake();
        }
    }
    m_running = false;
    for (const char* clip :
         {"tick_no", "tick_yes", "txt_bg", kTimeLeftClip, "time_left_icon", "txt_counter", "hint_text"})
        show(clip, false);
    if (m_messageShown)
    {
        if (CLevel* level = CLevel::GetLevel())
            level->HideMessages();
        m_messageShown = false;
    }
    // Hides the clips but keeps the slots, which startWords replaces when the next round begins.
    for (const SWordSlot& slot : m_wordSlots)
        show(slot.clip, false);
}
