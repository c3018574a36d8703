/*
 * Gives each test a HUD running over a small level, feeds it input and keeps what it raises. SetUp
 * installs the shell hooks and the event manager first, then the level, and the Flash manager
 * last. The touch helpers queue an SDL event and call Frame, which passes it through the global
 * event manager before the Flash update; raised events come back through onEvent into m_raised,
 * which Raised filters. GoogleTest runs TearDown even when an assertion ends SetUp early, so the
 * cleanup checks what was actually created.
 */
#include "tests/game/ui/hud/HudStateFixture.h"

#include "game/actors/HealthComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/combat/CWeaponManager.h"
#include "game/level/CLevel.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvSlowMotion.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameText.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/flash/SwfHostServices.h"
#include "game/ui/hud/HudServices.h"
#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashEventableObject.h"
#include "game/objects/IHudServices.h"
#include "platform/TouchInput.h"
#include "tools/TempFolder.h"
#include "tools/movies/HudMovie.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace hudtest
{

// The hook lambdas capture nothing, so they reach their counters and answers through this one
// object. It outlives each fixture.
SShell& Shell()
{
    static SShell s_shell;
    return s_shell;
}

namespace
{
/// Game events the HUD raises for the player controller.
constexpr unsigned kRecorded[] = {22, 23, 26};
/// The window the fingers' normalised positions are measured against.
constexpr int kWindowW = 1024;
constexpr int kWindowH = 600;

/// Queues a finger event for the pixel (x, y); the finger stands at the pixel's centre, so the
/// platform's scaling and truncation give the pixel back.
void PushFinger(Uint32 type, int x, int y, int touchId)
{
    SDL_Event e{};
    e.type = type;
    // The SDL touch device is fixed at 1 and the caller's id becomes the finger, so different ids
    // act as several fingers on one screen.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = touchId;
    e.tfinger.x = (static_cast<float>(x) + 0.5f) / static_cast<float>(kWindowW);
    // For y = 546 this is 546.5 / 600, about 0.9108; scaled back it is close to 546.5 and
    // truncates to 546. Without the half, a quotient rounded down could come back as 545.
    e.tfinger.y = (static_cast<float>(y) + 0.5f) / static_cast<float>(kWindowH);
    e.tfinger.pressure = 1.0f;
    // A fatal assertion returns from this helper only, so the calling Press, Move or Lift still
    // runs its frame.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
} // namespace

// Defined here because the header only forward-declares the types held by unique_ptr, and
// destroying them needs the complete types.
HudFixture::HudFixture() = default;
HudFixture::~HudFixture() = default;

void HudFixture::SetUp()
{
    // The state is static, so counts and answers from an earlier test in the same process would
    // otherwise carry over.
    Shell() = SShell();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    m_sdlEvents = true;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    testsupport::TempPattern pattern{"hudstate-"};
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // mkdtemp fills in the pattern in place, so the name is copied only after it succeeds. Until
    // then m_folder is empty and TearDown removes nothing.
    m_folder = pattern;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_previousFolder = cwd;
    // The movie and the font are written under relative names, so the folder change has to come
    // first.
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    const std::vector<std::uint8_t> movie = testsupport::BuildHudMovie();
    std::FILE* file = std::fopen("HUD_1024.swf", "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(movie.data(), 1, movie.size(), file);
    std::fclose(file);
    // The ammunition read-out's device font, found in the working folder.
    ASSERT_TRUE(testsupport::WriteHudFont(std::string(testsupport::kHudFontName) + ".ttf"));

    SUiShellServices ui;
    ui.loadInterfaceData = []()
    {
        ++Shell().interfaceLoads;
        return true;
    };
    // Reading the flag also clears it, so one request from a test causes one reload.
    ui.takeReLoadControl = []()
    {
        const bool set = Shell().reLoadControl;
        Shell().reLoadControl = false;
        return set;
    };
    UI_InstallShellServices(ui);
    SLevelShellServices level;
    level.getTopStateKind = []() { return Shell().topStateKind; };
    level.pushIngameMenu = []() { ++Shell().ingameMenuPushes; };
    level.getGyroscopeOption = []() { return Shell().gyroscopeOption; };
    level.enableGyroscope = [](bool on) { Shell().gyroscopeCalls.push_back(on); };
    LEVEL_InstallShellServices(level);

    m_events = std::make_unique<GlobalEventManager>();
    for (unsigned id : kRecorded)
        m_events->attach(id, this);

    m_level = std::make_unique<CLevel>();
    m_weapons = std::make_unique<CWeaponManager>();
    for (const auto& weapon : {std::make_pair(kPistolId, 1), std::make_pair(kSniperId, 5)})
    {
        // The component gets a raw pointer to these settings. m_weaponSettings keeps them until
        // the fixture is destroyed, after TearDown has dropped the weapons; moving the unique_ptr
        // does not move the settings.
        auto settings = std::make_unique<CComponentWeapon>();
        settings->m_weaponType = weapon.second;
        auto* object = new CGameObject(static_cast<short>(weapon.first));
        auto* component = new CWeaponComponent(object);
        component->SetTemplate(settings.get());
        object->AddComponent(component);
        m_weaponSettings.push_back(std::move(settings));
        ASSERT_TRUE(m_weapons->AddWeapon(object));
    }
    m_level->SetWeaponManager(m_weapons.get());

    m_player = new CGameObject(0);
    m_health = new CHealthComponent(m_player);
    m_player->AddComponent(m_health);
    m_health->SetHealth(100.0f);
    m_playerComponent = new PlayerComponent(m_player);
    m_player->AddComponent(m_playerComponent);
    // No floor under this player: it stands in the normal state the HUD's sprint rule asks for.
    m_playerComponent->state = PlayerComponent::PLAYER_STATE_NORMAL;
    m_level->SetPlayer(m_player);
    m_level->SetPlayerComponent(m_playerComponent);

    SwfSetFileSystem(nullptr);
    UI_InstallHudServices();
    m_flash = FlashManager::GetInstance();
    m_flash->Init();
    m_flash->SetInternalState(1);
    ASSERT_NE(Hud(), nullptr);
    m_flash->PushMenu("Hud");
    // Tests start one frame after the push, with interfaceLoads already at 1.
    Frame();
}

void HudFixture::TearDown()
{
    if (m_flash)
    {
        // Leaving the in-game state destroys the HUD, which calls the gyroscope hook, so this must
        // run before the hooks are replaced below.
        m_flash->SetInternalState(2);
        m_flash->Release();
        m_flash->SetVisible(true);
    }
    IHudServices::Set(nullptr);
    if (m_level)
    {
        // The level drops its raw pointers before the player and the arsenal they refer to are
        // destroyed.
        m_level->SetPlayer(nullptr);
        m_level->SetPlayerComponent(nullptr);
        m_level->SetWeaponManager(nullptr);
    }
    delete m_player;
    m_player = nullptr;
    if (m_weapons)
        m_weapons->ClearAllWeapons();
    m_level.reset();
    m_weapons.reset();
    // The manager holds this fixture as a receiver, so each id is detached before the manager
    // goes.
    if (m_events)
        for (unsigned id : kRecorded)
            m_events->detach(id, this);
    m_events.reset();
    UI_InstallShellServices(SUiShellServices());
    LEVEL_InstallShellServices(SLevelShellServices());
    if (!m_previousFolder.empty())
    {
        // Leaves the temporary folder before it is deleted. EXPECT rather than ASSERT lets the
        // remaining cleanup run if this fails.
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
    }
    if (!m_folder.empty())
        std::system(("rm -rf '" + m_folder + "'").c_str());
    if (m_sdlEvents)
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void HudFixture::Frame()
{
    // The touch screen's part: the platform's touch reports become touch events on the global
    // queue.
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        platform::TouchReport report;
        if (!platform::translateTouchEvent(event, kWindowW, kWindowH, report))
            continue;
        const auto x = static_cast<std::int16_t>(report.x);
        const auto y = static_cast<std::int16_t>(report.y);
        // A lift is sent as a press event whose last argument is false.
        if (report.kind == platform::TouchReport::Move)
            m_events->raiseSync(EvTouchScreenMove(x, y, report.touchId));
        else
            m_events->raiseSync(
                EvTouchScreenPress(x, y, report.touchId, report.kind == platform::TouchReport::Press));
    }
    // Flushing first lets a touch reach the HUD before this frame's update. An event queued during
    // that update waits for the next flush.
    m_events->UpdateEvents(kFrameMs);
    m_flash->update(static_cast<float>(kFrameMs));
}

void HudFixture::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

void HudFixture::Press(int x, int y, int touchId)
{
    PushFinger(SDL_FINGERDOWN, x, y, touchId);
    Frame();
}

void HudFixture::Move(int x, int y, int touchId)
{
    PushFinger(SDL_FINGERMOTION, x, y, touchId);
    Frame();
}

void HudFixture::Lift(int x, int y, int touchId)
{
    PushFinger(SDL_FINGERUP, x, y, touchId);
    Frame();
}

void HudFixture::Tap(int x, int y, int touchId)
{
    Press(x, y, touchId);
    Lift(x, y, touchId);
}

void HudFixture::Key(int id)
{
    // Keys skip SDL and the global event manager and go straight to the Flash event manager.
    m_flash->GetEvManager()->AddEvent(id, 2);
    Frame();
}

Menus::HudState* HudFixture::Hud() const
{
    return m_flash ? m_flash->GetHud() : nullptr;
}

FlashEventableObject* HudFixture::Button(int eventId) const
{
    // Null means either that there is no HUD or that no widget has this id, as with id 4.
    return Hud() ? Hud()->GetButton(eventId) : nullptr;
}

int HudFixture::State(int eventId) const
{
    FlashEventableObject* button = Button(eventId);
    // -100 answers for a missing button, so tests can ask without checking for null.
    return button ? button->GetState() : -100;
}

std::vector<SRaised> HudFixture::Raised(unsigned id) const
{
    // m_raised is not cleared between calls, so the result covers everything since SetUp, in
    // delivery order.
    std::vector<SRaised> found;
    for (const SRaised& raised : m_raised)
        if (raised.id == id)
            found.push_back(raised);
    return found;
}

void HudFixture::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    SRaised raised;
    raised.id = event->m_id;
    raised.size = event->GetSize();
    // The cast is valid only for this id; for other events tapped stays false and the drag stays
    // 0, 0.
    if (event->m_id == EvSlowMotion::ID)
    {
        const auto* slow = static_cast<const EvSlowMotion*>(event);
        raised.tapped = slow->m_tapped;
        raised.dx = slow->m_dragX;
        raised.dy = slow->m_dragY;
    }
    m_raised.push_back(raised);
}

} // namespace hudtest
