/*
 * Publishes the newest touch screen as `Singleton` and sets its touch area.
 */
#include "app/TouchScreenIPhone.h"

TouchScreenIPhone* TouchScreenIPhone::Singleton = nullptr;

TouchScreenIPhone::TouchScreenIPhone(const vitrel::core::rect<short>& area) : TouchScreenBase(ETP_DEFAULT)
{
    Singleton = this;
    m_rect = area;
}

TouchScreenIPhone::~TouchScreenIPhone()
{
    // Destroying an older instance must not clear a newer one's registration.
    if (Singleton == this)
        Singleton = nullptr;
}
