#pragma once

#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "game/objects/IEventRecv.h"
#include "game/objects/IUpdatable.h"

#include <boost/intrusive_ptr.hpp>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class MyMenuFX;
class FlashEventManager;
class FlashEventableObject;
class MenuWidget;
class MenuState;
class Flumex;

namespace flashrt
{
class character;
template <class T>
class array;
} // namespace flashrt
namespace vitrel
{
namespace video
{
class ITexture;
}
} // namespace vitrel
namespace Menus
{
class HudState;
class ConfrimForActionMenuState;
class MainMenuConfirm;
class IgmCustomizeControlssMenu;
} // namespace Menus

/// The game's single entry into its Flash user interface: owns the movie front end that plays the
/// menus and the HUD, the touch router, the menu widgets and menu states of the loaded movie and
/// the layout of the customisable HUD buttons. Internal states: 0 main menu, 1 in game, 2 none.
/// Main thread only.
class FlashManager : public IUpdatable, public IEventRecv
{
public:
    /// Per-language letter spacing of named text fields.
    struct LetterSpacingData
    {
        struct MyLess
        {
            bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
        };
        LetterSpacingData();
        std::map<const char*, float, MyLess> m_maps[12];
    };

    static FlashManager* GetInstance();

    // Lifetime and modes.
    void Init();
    void Release();
    /// 0 main menu, 1 in game, 2 none; anything else is refused.
    void SetInternalState(int state);
    int GetInternalState() const { return m_internalState; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    bool CanDraw() const;
    void EnableAnims(bool enabled) { m_animsEnabled = enabled; }
    bool AreAnimsEnabled() const { return m_animsEnabled; }
    void SetInterrupted(bool interrupted);

    // Per frame.
    void update(float ms) override;
    void Draw();
    void onEvent(const IEvent* event, const EventManager* manager) override;

    // Menus.
    void PushMenu(const char* name, bool unused = false);
    void PopMenu(bool unused = false) const;
    void PopToMenu(const char* name, bool unused = false) const;
    void PopAll() const;
    int GetDepth() const;
    std::string GetCurrentMenuName() const;
    Menus::HudState* GetHud();
    Menus::ConfrimForActionMenuState* ConfrimForActionMenu();
    Menus::MainMenuConfirm* ConfirmForActionMainMenu();
    Menus::IgmCustomizeControlssMenu* GetCustomizeControls();
    bool UpdateScoreBoard();

    // Widgets and runtime objects.
    MenuWidget* GetWidget(int number);
    int GetWidgetsCount() const { return static_cast<int>(m_widgets.size()); }
    FlashEventManager* GetEvManager() { return m_eventManager; }
    MyMenuFX* GetMenuFX() const { return m_menuFX; }
    flashrt::character* GetFlashRoot() const;
    bool IsButtonVisible(int id);
    void SetButtonVisible(int id, bool visible);

    // Clip operations by dotted path; positions in screen pixels.
    flashrt::character* FindElement(const char* path) const;
    flashrt::character* FindEditTextChar(const char* path);
    /// Valid until the next search or movie change.
    flashrt::array<flashrt::character*>& FindCharacters(flashrt::character* start, const char* pattern,
                                                        int flags) const;
    void SetVisible(const char* path, bool visible, bool all) const;
    bool IsVisible(const char* path) const;
    void SetEnabled(const char* path, bool enabled) const;
    void SetText(const char* path, const char* text, bool html) const;
    void SetText(const char* path, const char* text, bool html, bool scaled) const;
    void SetTextScaled(const char* path, const char* text, bool html, float scale) const;
    void SetTextWithSpacing(const char* path, const char* text, bool html, float spacing) const;
    void SetTextWithCorrection(const char* path, const char* text, bool html, float spacing, float scale);
    /// Gives the input text field at `path` the keyboard focus, with its cursor drawn at the end of
    /// its present text (a field that has the focus already has its cursor moved there), or takes
    /// the focus away. False, with a log line, when there is no such field or it takes no focus
    /// (a read-only field).
    bool SetTextFocus(const char* path, bool focus);
    int GetTextWidth(const char* path) const;
    int GetTextHeight(const char* path) const;
    bool GotoFrame(const char* path, const char* label, bool play) const;
    bool GotoFrame(const char* path, int frame, bool play) const;
    void SetAlpha(const char* path, float alpha);
    float GetAlpha(const char* path);
    void SetColorTransform(const char* path, unsigned int multiply, unsigned int add) const;
    void SetPosition(const char* path, int x, int y) const;
    bool GetPosition(const char* path, int& x, int& y) const;
    bool GetBounds(vitrel::core::rect<int>& r, const char* path) const;
    void SetScaleAndRotation(const char* path, float xScale, float yScale, float unused);
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // Text fitting.
    bool GetLetterSpacing(const char* path, float& spacing) const;
    /// The font scale of scaled text for a language index (1.0 for all but JP, KR, TW, RU).
    float GetTextScale(int language) const;
    void CorrectTextFieldSpillOut(const char* path, std::string text, std::string ending, int index);
    bool NeedSpillOutCorrection(const char* path);
    /// Shows `texture` in place of every bitmap of the loaded movie whose export name contains
    /// `pattern`, at the bitmap's own size. A null texture changes nothing: the movie keeps its
    /// pictures rather than losing them.
    void SubstituteTexture(const char* pattern, boost::intrusive_ptr<vitrel::video::ITexture> texture);

    // Customisable HUD buttons.
    void AddSavedBtnToSetList(FlashEventableObject* button, bool append);
    void ResizeTheSetList();
    void SetButtonInitialPos(int id);
    void ResetButtonPositions();
    void SetCustomButtonPosition(int x, int y, int id);
    void SetBtnMirrorPositions();
    void ActivateLeftHandMode(bool on);
    void SetJoystickPosition(bool followSetting);
    const std::vector<FlashEventableObject*>& GetSetList() const { return m_setList; }
    /// The positions the HUD movie gave the seven fixed-slot buttons (slots 5 and 6 stay (0, 0));
    /// empty until the HUD recorded them.
    const std::vector<vitrel::core::position2d<int>>& GetBtnInitialPos() const { return m_btnInitialPos; }

    /// The texture loader handed to the Flash runtime.
    static vitrel::video::ITexture* TextureLoaderCallback(const char* name, int& width, int& height);
    /// Name of the texture served for "loading_bg.tga".
    static std::string s_loadingTexture;

    /// The two debug-statistics lines the application composes each frame.
    std::string m_debugLine[2];

private:
    FlashManager();
    ~FlashManager() override;
    FlashManager(const FlashManager&) = delete;
    FlashManager& operator=(const FlashManager&) = delete;

    void LoadSwf(const char* base);
    void CreateWidgets();
    void CreateStates();
    void DestroyWidgets();
    void DestroyStates();

    MyMenuFX* m_menuFX = nullptr;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_internalState = 2;
    bool m_widgetsIdle = false;
    bool m_animsEnabled = true;
    bool m_visible = true;
    bool m_interrupted = false;
    FlashEventManager* m_eventManager = nullptr;
    std::vector<MenuWidget*> m_widgets;
    LetterSpacingData m_letterSpacing;
    float m_textScale[12] = {};
    /// The menu states of the loaded movie, in creation order; owned.
    std::vector<MenuState*> m_states;
    std::vector<vitrel::core::position2d<int>> m_btnInitialPos;
    /// Per slot of `m_btnInitialPos`: whether the place was read from the slot's clip.
    std::vector<bool> m_btnInitialKnown;
    std::vector<FlashEventableObject*> m_setList;

    // Added with the manager's implementation.
    /// The state on top of the stack when its name contains `part`, else null.
    MenuState* CurrentStateNamed(const char* part) const;
    /// Moves the filed button to (x, y) through its own class's `SetPos`.
    static void MoveButton(FlashEventableObject* button, int x, int y);
    /// The seven fixed-slot buttons' positions, (0, 0) for an empty slot.
    std::vector<vitrel::core::position2d<int>> FixedSlotPositions() const;
    /// Hands the seven pairs to the level's interface list.
    static void StoreInterfaceList(const std::vector<vitrel::core::position2d<int>>& positions);
};

/// The same instance as `FlashManager::GetInstance()`.
FlashManager* GetFlashManager();
