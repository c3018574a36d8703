#pragma once

class CGameObject;
class IComponent;

/// Makes runtime components by component id. The component kinds live in the libraries of the
/// subsystems that use them, which sit above this one; each library registers a maker for its
/// kinds at start-up, so the factory knows exactly the kinds that exist.
class CComponentFactory
{
public:
    /// Builds a component of one kind for `owner`.
    using Maker = IComponent* (*)(CGameObject* owner);

    static constexpr int kIdCount = 128;

    /// A new component of the kind of `id`, built with `owner`, whose template record is
    /// `templateRecord` (an `IComponentBase*`); null for ids without a runtime component. The
    /// caller owns the result.
    static IComponent* CreateComponent(int id, CGameObject* owner, void* templateRecord);

    /// Installs (or with null removes) the maker of the kind `id`. Ids that name no runtime
    /// component kind (among them 0, 1 and 76, which the object applies itself) are refused.
    static bool RegisterMaker(int id, Maker maker);

    /// Whether `id` names a runtime component kind (whether or not its maker is installed yet).
    static bool IsComponentKind(int id);
};
