/*
 * Lets the player use an object through a prompt icon, a HUD button or a touch, and passes the use
 * on to a door or a Lua handler. Loading copies the record's ranges, builds the icon and looks up
 * the handlers; joining the owner's listeners then lets scripts switch the component on and off.
 * Events, saves and interactions change the enabled flag and the icon state, and each update turns
 * these two into the icon's visibility and clip.
 */
#include "game/level/CInteractiveComponent.h"

#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector2d.h"
#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/ITimelineController.h"
#include "game/level/CDoorComponent.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelPresentation.h"
#include "game/level/ILevelSystems.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/CComponentInteractive.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/IZone.h"
#include "game/objects/ScriptEventData.h"

#include <cstdio>
#include <cstring>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// The HUD buttons that own a touch while they are pressed or releasing: fire, move stick, pause,
/// weapon switcher, slow motion, stance, sprint.
constexpr int kTouchButtons[] = {1, 0, 2, 3, 12, 13, 15};
/// Button states in which a button lets a touch through: normal, disabled, hidden.
constexpr int kButtonNormal = 0;
constexpr int kButtonDisabled = 1;
constexpr int kButtonHidden = 4;

/// Icon clips by icon state, available then unavailable.
constexpr const char* kIconClips[3][2] = {
    {"icon_active_far", "icon_inactive_far"},
    {"icon_active_close", "icon_inactive_close"},
    {"icon_active_pressed", "icon_inactive_pressed"},
};

CGameObject* player()
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

bool watchingCinematic(CGameObject* object)
{
    IPlayerServices* players = IPlayerServices::Get();
    return object != nullptr && players != nullptr && players->IsWatchingCinematic(object);
}

bool isDoor(const CGameObject* object)
{
    return object != nullptr && object->GetTemplateId() == CGameObject::kZoneLinkDoorTemplateId;
}

/// The heading of a horizontal direction in the engine's degrees [0, 360).
double heading(const vector3df& direction)
{
    return vitrel::core::vector2d<float>(direction.X, direction.Y).getAngle();
}

} // namespace

CInteractiveComponent::CInteractiveComponent(CGameObject* owner) : IComponent(owner)
{
    ResetComponent();
}

CInteractiveComponent::~CInteractiveComponent()
{
    if (m_ownsRecord)
        delete m_record;
    if (m_iconNode != nullptr)
    {
        // Taking the node out of the scene gives up the parent's reference; the one held here
        // keeps the node alive until the drop.
        m_iconNode->remove();
        m_iconNode->drop();
    }
}

void CInteractiveComponent::ResetComponent()
{
    m_enabled = true;
    m_iconState = EIIS_FAR;
}

void CInteractiveComponent::Load(CMemoryStream* stream)
{
    // A failed read has been logged by the reader; the component keeps the record it had.
    if (!LoadOwnedComponentRecord(stream, m_template, m_record, m_ownsRecord) || m_record == nullptr)
        return;

    m_areaHeight = m_record->m_values[0];
    m_areaHalfWidth = m_record->m_values[1];
    m_promptDistance = m_record->m_distance;
    m_allowedAngle = m_record->m_angle;
    m_kind = m_record->m_interactionType;

    if (m_kind == kKindIcon && !m_record->m_mesh.empty() && m_iconNode == nullptr)
    {
        CGameObject::SceneConstructor construct = CGameObject::GetSceneConstructor();
        m_iconNode = construct != nullptr ? construct(m_record->m_mesh.c_str()) : nullptr;
        if (m_iconNode == nullptr)
        {
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "CInteractiveComponent: icon scene \"%s\" cannot be built",
                                      m_record->m_mesh.c_str());
            // Kind 0 sends later prompts to the level's interact button and makes
            // CheckTouchInteract ignore touches.
            m_kind = 0;
        }
        else
        {
            const auto& animators = m_iconNode->getAnimators();
            m_iconAnimator = animators.empty() ? nullptr : animators.front();
            if (m_owner != nullptr)
            {
                // The icon hangs under the global root and does not inherit the owner's transform,
                // so rotation and position are copied here.
                vitrel::core::quaternion rotation;
                m_owner->GetQuaternionRotation(rotation);
                m_iconNode->setRotation(rotation);
                m_iconNode->setPosition(m_owner->GetPosition());
            }
            ILevelSystems* systems = ILevelSystems::Get();
            if (vitrel::scene::ISceneNode* root = systems != nullptr ? systems->GetGlobalRoot() : nullptr)
                root->addChild(m_iconNode);
        }
    }

    // Set directly and not through Enable, so no cinematic is checked and the icon's visibility
    // waits for the next Update. It stands before the return below, so the record's value also
    // applies without a script service.
    m_enabled = m_record->m_active;
    IScriptServices* scripts = IScriptServices::Get();
    if (scripts == nullptr)
        return;
    const vitrel::core::stringc& source = m_record->m_script;
    // The source has to run first so that functions it defines can be found below. For owner 17
    // the names are Obj17_OnEnter, Obj17_OnExit and Obj17_WhileOut.
    scripts->LoadFromBuffer(source.c_str(), static_cast<int>(source.size()), "interactive", true);
    const int id = m_owner != nullptr ? m_owner->GetId() : 0;
    char name[64];
    std::snprintf(name, sizeof name, "Obj%d_OnEnter", id);
    m_onActivate = scripts->GetFuncRef(name);
    std::snprintf(name, sizeof name, "Obj%d_OnExit", id);
    m_onDeactivate = scripts->GetFuncRef(name);
    std::snprintf(name, sizeof name, "Obj%d_WhileOut", id);
    m_onUnavailable = scripts->GetFuncRef(name);
}

void CInteractiveComponent::Init()
{
    if (m_owner != nullptr)
        m_owner->GetListeners().AddComponent(this);
}

void CInteractiveComponent::OnEvent(int eventId, const void* data)
{
    if (eventId != SScriptEventData::Id || data == nullptr)
        return;
    const auto* event = static_cast<const SScriptEventData*>(data);
    if (event->name == nullptr || std::strcmp(event->name, "Interactive") != 0)
        return;
    // A script's boolean arrives in the lowest byte of its cell, which is all that is read.
    const bool on = event->argumentCount > 0 && event->arguments != nullptr && !event->arguments[0].isText &&
                    (event->arguments[0].number & 0xFF) != 0;
    // A missing or text argument switches the component off, and so does the number 256, whose
    // lowest byte is 0.
    Enable(on);
}

Capsule CInteractiveComponent::GetInteractCapsule() const
{
    return Capsule(vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, m_areaHeight), m_areaHalfWidth);
}

bool CInteractiveComponent::CheckAngle(CGameObject* who) const
{
    // Tested before the pointers, so an object without an angle limit accepts even a null player.
    if (m_allowedAngle <= 0.0f)
        return true;
    if (who == nullptr || m_owner == nullptr)
        return false;
    vector3df direction;
    if (isDoor(m_owner))
    {
        // Through the door away from the player, whichever side the player stands on.
        direction = m_owner->GetFront();
        // For a door at the origin with front (0, 1, 0) and a player at (0, 5, 0) the product is
        // -5, so the direction becomes (0, -1, 0), which leads from the player to the door.
        if ((m_owner->GetPosition() - who->GetPosition()).dotProduct(direction) <= 0.0f)
            direction = -direction;
    }
    else
    {
        direction = m_owner->GetPosition() - who->GetPosition();
    }
    // Headings wrap at 360, so the difference is brought into the range from -180 to 180: 350
    // against 10 gives 340, then -20, which passes for an allowed angle of 20 or more.
    double difference = heading(who->GetFront()) - heading(direction);
    if (difference >= 180.0)
        difference -= 360.0;
    else if (difference < -180.0)
        difference += 360.0;
    return (difference < 0.0 ? -difference : difference) <= static_cast<double>(m_allowedAngle);
}

// With an icon only the state changes here; the clip follows in Update. Kind 3 without an icon
// scene falls through to the level's button.
void CInteractiveComponent::ShowInteractInterface(bool show)
{
    if (m_kind == kKindIcon && m_iconNode != nullptr)
    {
        m_iconState = show ? EIIS_CLOSE : EIIS_FAR;
        return;
    }
    if (CLevel* level = CLevel::GetLevel())
        level->ShowInteractButton(show, m_kind);
}

// Neither the enabled flag nor the facing angle is tested here, so a caller that depends on them
// has to test first. The pressed state stays until something sets another.
void CInteractiveComponent::Interact(CGameObject* who)
{
    m_iconState = EIIS_PRESSED;
    if (isDoor(m_owner))
    {
        if (auto* door = dynamic_cast<CDoorComponent*>(m_owner->GetComponent(CDoorComponent::Id)))
            door->Interact(who);
        // An object with the door template does not run its on-activate handler from here, even
        // when it has no door component.
        return;
    }
    Activate();
}

void CInteractiveComponent::StartHandler(int reference) const
{
    if (reference == -1)
        return;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartFunction(reference, 0, nullptr);
}

void CInteractiveComponent::Activate()
{
    StartHandler(m_onActivate);
}

void CInteractiveComponent::Deactivate()
{
    StartHandler(m_onDeactivate);
}

void CInteractiveComponent::Unavailable()
{
    StartHandler(m_onUnavailable);
}

void CInteractiveComponent::CheckTouchInteract(int x, int y, CGameObject* who)
{
    if (IHudServices* hud = IHudServices::Get(); hud != nullptr && hud->HasHud())
        for (int id : kTouchButtons)
        {
            const int state = hud->HudGetButtonState(id);
            if (state >= 0 && state != kButtonNormal && state != kButtonDisabled && state != kButtonHidden)
                return;
        }
    if (m_kind != kKindIcon || m_owner == nullptr)
        return;
    ILevelPresentation* presentation = ILevelPresentation::Get();
    CLevel* level = CLevel::GetLevel();
    vitrel::core::CMatrix4<float> view;
    if (presentation == nullptr || level == nullptr || !presentation->GetActiveCameraView(view))
        return;

    // These elements form the camera's viewing axis in world space. Crossed with the vertical, it
    // gives a level direction across the view, so the rectangle below turns with the camera. When
    // the camera looks straight up or down, or the area height is 0, the product is zero;
    // normalizing is skipped and the rectangle has no width of its own.
    const vector3df v(view.M[2], view.M[6], view.M[10]);
    vector3df side = vector3df(0.0f, 0.0f, m_areaHeight).crossProduct(v);
    if (side.getLengthSQ() != 0.0f)
        side.normalize();
    const vector3df p = m_owner->GetPosition();
    const vector3df across = side * m_areaHalfWidth;
    const vector3df up(0.0f, 0.0f, m_areaHeight);
    const vector3df corners[4] = {p + across, p - across, p + across + up, p - across + up};

    // The rectangle starts at the screen centre, so a touch there always hits.
    int left = LEVEL_GetScreenWidth() / 2;
    int right = left;
    int top = LEVEL_GetScreenHeight() / 2;
    int bottom = top;
    for (const vector3df& corner : corners)
    {
        int sx = 0;
        int sy = 0;
        // A corner that cannot be projected is left out; if none can, only the screen centre
        // itself is hit.
        if (!level->GetScreenCoordinatesFrom3DPosition(corner, sx, sy))
            continue;
        // With the centre at (480, 320) and corners from 600 to 700 across and 100 to 200 down,
        // the rectangle becomes 480 to 700 by 100 to 320, edges included.
        left = sx < left ? sx : left;
        right = sx > right ? sx : right;
        top = sy < top ? sy : top;
        bottom = sy > bottom ? sy : bottom;
    }
    if (x >= left && x <= right && y >= top && y <= bottom)
        Interact(who);
}

void CInteractiveComponent::Enable(bool on)
{
    CGameObject* p = player();
    const bool watching = watchingCinematic(p);
    // The flag keeps the outcome, not the request: switching on during a cinematic leaves it off,
    // and another call is needed afterwards.
    m_enabled = on && !watching;
    if (m_kind == kKindIcon && m_iconNode != nullptr)
        m_iconNode->setVisible(IconWanted());
}

bool CInteractiveComponent::IconWanted() const
{
    if (!m_enabled || m_owner == nullptr)
        return false;
    IZone* zone = m_owner->GetZone();
    if (zone == nullptr || zone->GetActiveCount() <= 0)
        return false;
    CGameObject* p = player();
    if (p == nullptr || watchingCinematic(p))
        return false;
    // The comparison is strict, so a prompt distance of 0 never shows the icon. A difference in
    // height counts towards the distance too.
    return p->GetPosition().getDistanceFrom(m_owner->GetPosition()) < m_promptDistance;
}

void CInteractiveComponent::Update(int)
{
    if (m_kind != kKindIcon || m_iconNode == nullptr)
        return;
    if (IconWanted())
    {
        m_iconNode->setVisible(true);
        UpdateIconAnimation();
    }
    else
    {
        m_iconNode->setVisible(false);
    }
}

void CInteractiveComponent::UpdateIconAnimation()
{
    vitrel::scene::ITimelineController* timeline =
        m_iconAnimator != nullptr ? m_iconAnimator->getTimelineCtrl() : nullptr;
    if (timeline == nullptr || timeline->getClipCount() < 1)
        return;
    // Only a locked door counts as unavailable; a pressed icon on one uses icon_inactive_pressed.
    bool available = true;
    if (isDoor(m_owner))
        if (auto* door = dynamic_cast<CDoorComponent*>(m_owner->GetComponent(CDoorComponent::Id)))
            available = !door->IsLocked();
    const int state = m_iconState >= EIIS_FAR && m_iconState <= EIIS_PRESSED ? m_iconState : EIIS_FAR;
    const char* wanted = kIconClips[state][available ? 0 : 1];
    const int index = timeline->getClipIndex(wanted);
    // A clip missing from the timeline leaves the current one in place, and a clip that is already
    // current is not set again on each update.
    if (index >= 0 && index != timeline->getCurrentClipIndex())
        timeline->setClip(index);
}

// SaveLoad reads the two values in this order, so both methods have to change together.
void CInteractiveComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteBool(m_enabled);
    stream->WriteInt(static_cast<int>(m_iconState));
}

void CInteractiveComponent::SaveLoad(CMemoryStream* stream)
{
    const bool on = stream->ReadBool();
    const int state = stream->ReadInt();
    // Going through Enable applies the cinematic check and updates the icon's visibility at once.
    // A saved state outside 0 to 2, such as 7, becomes far.
    Enable(on);
    SetState(state >= EIIS_FAR && state <= EIIS_PRESSED ? static_cast<EInteractiveIconState>(state)
                                                        : EIIS_FAR);
}
