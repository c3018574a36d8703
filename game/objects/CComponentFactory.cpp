/*
 * Maps component ids to maker functions held in one table shared by the whole program. A library
 * must register its maker before objects of that kind are created, since an empty slot yields
 * null.
 */
#include "game/objects/CComponentFactory.h"

#include "engine/os/Printer.h"
#include "game/objects/IComponent.h"
#include "game/objects/IComponentBase.h"

namespace
{

CComponentFactory::Maker g_makers[CComponentFactory::kIdCount] = {};

} // namespace

bool CComponentFactory::IsComponentKind(int id)
{
    // The ids have gaps: 7 matches no entry, so RegisterMaker refuses it and its slot stays null.
    static const int kKinds[] = {5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 40, 41, 42, 43, 44,
                                 45, 46, 47, 49, 51, 52, 53, 54, 55, 59, 60, 61, 64, 65, 66, 71};
    for (int kind : kKinds)
    {
        if (kind == id)
            return true;
    }
    return false;
}

IComponent* CComponentFactory::CreateComponent(int id, CGameObject* owner, void* templateRecord)
{
    // The range test must come first, as it guards the table index.
    if (id < 0 || id >= kIdCount || g_makers[id] == nullptr)
        return nullptr;
    IComponent* component = g_makers[id](owner);
    if (component != nullptr)
        component->SetTemplate(static_cast<IComponentBase*>(templateRecord));
    return component;
}

bool CComponentFactory::RegisterMaker(int id, Maker maker)
{
    if (!IsComponentKind(id))
    {
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "CComponentFactory: no component kind can have id %d",
                                  id);
        return false;
    }
    // Every listed kind is below kIdCount, so this index needs no range check.
    g_makers[id] = maker;
    return true;
}
