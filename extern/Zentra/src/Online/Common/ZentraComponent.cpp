/*
 * Keeps a private copy of the user id, freed on replacement and in the destructor.
 */
#include "extern/Zentra/src/Online/Common/ZentraComponent.h"

#include "extern/Zentra/src/Online/Common/Porting.h"

ZentraComponent::ZentraComponent() : m_observer(nullptr), m_pxi(0), m_uid(nullptr) {}

ZentraComponent::~ZentraComponent()
{
    delete[] m_uid;
}

void ZentraComponent::SetUID(const char* uid)
{
    // Copied before the delete, so the text returned by GetUID can itself be passed in.
    char* copy = ZT_API_STRNEW(uid);
    delete[] m_uid;
    m_uid = copy;
}
