#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/core/SSharedString.h"

namespace vitrel
{
namespace collada
{

/// The second base of every object built from a resource file: the object's id and a copy of the
/// database handle, which keeps the file loaded while the object lives. No virtual operations.
class IObject
{
public:
    IObject() = default;
    IObject(const CColladaDatabase& database, const char* id) : m_id(id ? id : ""), m_database(database) {}

    /// The id; empty until set.
    const core::SSharedString& getObjectID() const { return m_id; }
    void setObjectID(const char* id) { m_id = id ? id : ""; }
    const CColladaDatabase& getDatabase() const { return m_database; }

protected:
    ~IObject() = default;

    core::SSharedString m_id;
    CColladaDatabase m_database;
};

} // namespace collada
} // namespace vitrel
