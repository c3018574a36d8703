#pragma once

class ZentraObserver;

/// Root of the online components: the observer of results, the game identifier and the user id.
class ZentraComponent
{
public:
    ZentraComponent();
    virtual ~ZentraComponent();

    /// Polls the component; called once per frame.
    virtual void Update() = 0;

    /// The observer is kept, not owned.
    void RegisterObserver(ZentraObserver* observer) { m_observer = observer; }
    ZentraObserver* GetObserver() const { return m_observer; }
    void SetPXI(unsigned int id) { m_pxi = id; }
    unsigned int GetPXI() const { return m_pxi; }
    /// Replaces the user id with a copy (null clears it).
    void SetUID(const char* uid);
    const char* GetUID() const { return m_uid; }

protected:
    ZentraObserver* m_observer;
    unsigned int m_pxi;
    char* m_uid;
};
