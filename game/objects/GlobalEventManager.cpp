/*
 * Publishes the event manager through a static pointer and flushes it from the frame update.
 */
#include "game/objects/GlobalEventManager.h"

GlobalEventManager* GlobalEventManager::Singleton = nullptr;

GlobalEventManager::GlobalEventManager()
{
    Singleton = this;
}

GlobalEventManager::~GlobalEventManager()
{
    // A newer instance may have taken over the pointer, which must then stay.
    if (Singleton == this)
        Singleton = nullptr;
}

void GlobalEventManager::update(float elapsedMs)
{
    // Drops the fraction: 16.7 ms is passed on as 16.
    UpdateEvents(static_cast<int>(elapsedMs));
}
