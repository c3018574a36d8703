#pragma once

/// The platform adapter the shell calls for start-up, every frame, pause, resume, shutdown and
/// every touch. Its construction fills the data and save folder paths from the working directory
/// and prints "data: <folder>". Main thread only.
class AppPlaybook
{
public:
    static AppPlaybook* instance();

    /// False when the working directory is too long for the paths; start-up must then stop.
    bool hasPaths() const { return m_hasPaths; }

    bool onAppInit(int width, int height);
    bool onAppUpdate();
    void onAppPause();
    void onAppResume();
    void onAppDestroy();
    void onTouchPress(int touchId, int x, int y);
    void onTouchRelease(int touchId, int x, int y);
    void onTouchMove(int touchId, int x, int y);
    /// The device's back and menu keys: queued for the Flash front end as its events 442 and 443
    /// (`Application::DeviceBtnPressed_Back`, `DeviceBtnPressed_Menu`) while there is an application.
    void onBackKey();
    void onMenuKey();

    /// The data folder followed by "quillori.m4v"; prints "video path: <path>".
    const char* getVideoFileName();
    /// Whether a network other than loopback is available.
    bool MP_IsWLanEnabled() const;
    bool doWeHaveInternetAccess() const { return MP_IsWLanEnabled(); }

private:
    AppPlaybook();

    char m_videoPath[512 + 16] = {};
    bool m_hasPaths = false;
};
