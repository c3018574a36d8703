#pragma once

#include "game/objects/IDamageReceiver.h"

/// A hit receiver that takes no notice of hits and never dies. Test doubles derive from it and
/// override what their test looks at.
class CNullDamageReceiver : public IDamageReceiver
{
public:
    void ReceiveDamage(CDamage& /*damage*/) override {}
    bool IsDead() const override { return false; }
};
