#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerRelations.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Soldier AI settings.
class CComponentSoldierAI : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// State-automaton file the soldier runs.
    vitrel::core::stringc m_automaton;
    bool m_automatonOn = false;
    bool m_canFall = false;
    /// A value of the script enumeration "AIMoodType".
    int m_mood = 0;
    /// Cover points farther than this are not chosen.
    float m_coverRadius = 0.0f;
    /// Copied into two working values when the component loads.
    int m_value1 = 0;
    vitrel::core::stringc m_name1;
    int m_value2 = 0;
    int m_value3 = 0;
    vitrel::core::stringc m_name2;
    bool m_waypointRun = false;
    /// Degrees.
    float m_aimSpread1 = 0.0f;
    /// Degrees.
    float m_aimSpread2 = 0.0f;
    bool m_forceCover = false;
    int m_startState = 0;
    /// A value of the script enumeration "Team".
    int m_team = 0;
    std::vector<CContainerRelations> m_relations;
    vitrel::core::stringc m_name3;
    vitrel::core::stringc m_name4;
    /// 0 or less keeps the weapons; n picks from variation n.
    int m_weaponVariation = 0;
    /// Template id; below 1 means template 9074.
    int m_primaryWeapon = 0;
    int m_value4 = 0;
    /// Template id; below 1 means template 9074.
    int m_secondaryWeapon = 0;
    int m_value5 = 0;
    bool m_option = false;
};
