#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CImage.h"

namespace vitrel
{
namespace collada
{

CImage* CColladaDatabase::constructImage(SImage* record, CRootSceneNode*) const
{
    return record ? new CImage(*this, record) : nullptr;
}

CImage* CColladaDatabase::constructImage(int index, CRootSceneNode* root) const
{
    return constructImage(getImage(index), root);
}

CImage* CColladaDatabase::constructImage(const char* id, CRootSceneNode* root) const
{
    return constructImage(getImage(id), root);
}

} // namespace collada
} // namespace vitrel
