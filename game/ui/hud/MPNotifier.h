#pragma once

#include <queue>

class FlashCharacter;

/// The HUD's multiplayer messages: a match-event line, an experience line, a kill-feed line and,
/// after the local player dies, who killed him. Each kind has its own first-in, first-out queue
/// whose front entry shows for 2500 ms, then the next follows. Main thread.
class MPNotifier
{
public:
    /// How long each entry shows, ms.
    static constexpr int ENTRY_MS = 2500;
    /// How long the killer information shows, ms.
    static constexpr int KILLER_INFO_MS = 6000;

    struct Notification
    {
        /// NUL-terminated; a longer line is cut to 255 bytes.
        char text[256];
        int time;
    };

    struct KillNotification
    {
        int killerId;
        int victimId;
        int weaponId;
        int time;
        bool headshot;
    };

    /// Empty queues; binds "txt_mpnotify", "txt_xp", "mp_notify", "txt_player1", "txt_player2".
    MPNotifier();
    ~MPNotifier();
    MPNotifier(const MPNotifier&) = delete;
    MPNotifier& operator=(const MPNotifier&) = delete;

    /// Shows the two kill-feed name fields.
    void Init();

    /// A match event of `kind` about player `playerId`; a negative id is ignored, a kind outside
    /// 0..6 or an id above 11 too, with a log line.
    void AddNotification(int playerId, int kind);
    /// An experience gain of the local player with the kill message's flag bits.
    void AddXPNotification(int experience, int flags);
    /// A kill-feed entry; ignored (logged) when either player id is outside 0..11.
    void AddKillNotification(int killerId, int victimId, int weaponId, bool headshot);

    /// Shows who killed the local player (its last killer) for 6000 ms on the experience line;
    /// nothing without a recorded killer.
    void ShowKillerInfo();

    /// Once per frame with the application's frame step: counts the front entries down, hiding a
    /// line whose queue empties and showing the next entry otherwise.
    void Update();

    void ShowNotification(const Notification& entry);
    void ShowXPNotification(const Notification& entry);
    void ShowKillNotification(const KillNotification& entry);

    const std::queue<Notification>& GetNotifications() const { return m_notifications; }
    const std::queue<Notification>& GetXPNotifications() const { return m_xpNotifications; }
    const std::queue<KillNotification>& GetKillNotifications() const { return m_killNotifications; }
    int GetKillerInfoTime() const { return m_iKillerInfoTime; }

private:
    std::queue<Notification> m_notifications;
    std::queue<Notification> m_xpNotifications;
    std::queue<KillNotification> m_killNotifications;
    FlashCharacter* m_pNotifyText = nullptr;
    FlashCharacter* m_pExperienceText = nullptr;
    FlashCharacter* m_pKillGroup = nullptr;
    FlashCharacter* m_pPlayer1Text = nullptr;
    FlashCharacter* m_pPlayer2Text = nullptr;
    int m_iKillerInfoTime = 0;
};
