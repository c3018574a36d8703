#include "extern/qoro/src/Handle.h"

#include "extern/qoro/src/Handlable.h"
#include "extern/qoro/src/QoroEngineInternal.h"

namespace qoro
{

DataHandle::DataHandle() : Handle(-1, nullptr, nullptr, 0, 0) {}

DataHandle::DataHandle(int64_t id, QoroEngineInternal** engine, Handlable* object, uint32_t stamp,
                       uint32_t slot)
    : Handle(id, engine, object, stamp, slot)
{
    if (!EngineExists())
        return;
    if (object)
        object->Retain();
    else
        (*m_engine)->IncreaseDataObjectRefCount(*this);
}

DataHandle::DataHandle(const DataHandle& other) : Handle(other)
{
    if (EngineExists())
        (*m_engine)->IncreaseDataObjectRefCount(*this);
}

DataHandle& DataHandle::operator=(const DataHandle& other)
{
    if (this == &other)
        return *this;
    if (EngineExists())
        (*m_engine)->DecreaseDataObjectRefCount(*this);
    Handle::operator=(other);
    if (EngineExists())
        (*m_engine)->IncreaseDataObjectRefCount(*this);
    return *this;
}

DataHandle::~DataHandle()
{
    if (EngineExists())
        (*m_engine)->DecreaseDataObjectRefCount(*this);
}

EmitterHandle::EmitterHandle() : Handle(-1, nullptr, nullptr, 0, 0) {}

EmitterHandle::EmitterHandle(int64_t id, QoroEngineInternal** engine, Handlable* object, uint32_t stamp,
                             uint32_t slot)
    : Handle(id, engine, object, stamp, slot)
{
    if (!EngineExists())
        return;
    if (object)
        object->Retain();
    else
        (*m_engine)->IncreaseEmitterObjectRefCount(*this);
}

EmitterHandle::EmitterHandle(const EmitterHandle& other) : Handle(other)
{
    if (EngineExists())
        (*m_engine)->IncreaseEmitterObjectRefCount(*this);
}

EmitterHandle& EmitterHandle::operator=(const EmitterHandle& other)
{
    if (this == &other)
        return *this;
    if (EngineExists())
        (*m_engine)->DecreaseEmitterObjectRefCount(*this);
    Handle::operator=(other);
    if (EngineExists())
        (*m_engine)->IncreaseEmitterObjectRefCount(*this);
    return *this;
}

EmitterHandle::~EmitterHandle()
{
    if (EngineExists())
        (*m_engine)->DecreaseEmitterObjectRefCount(*this);
}

} // namespace qoro
