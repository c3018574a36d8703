#pragma once

#include "engine/collada/IObject.h"
#include "engine/scene/CLightSceneNode.h"

namespace vitrel
{
namespace collada
{

struct SLight;

/// The engine light node set up once from a light record; its UID is the record's id.
class CLightSceneNode : public scene::CLightSceneNode, public IObject
{
public:
    CLightSceneNode(const CColladaDatabase& database, SLight& record);
    ~CLightSceneNode() override;

    const char* getUID() const override { return collada::IObject::m_id.c_str(); }
    SLight* getLightID() const { return m_record; }

private:
    SLight* m_record;
};

} // namespace collada
} // namespace vitrel
