#pragma once

#include <cstdint>

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// What an animator keeps for one bound target and passes to every apply operation of its track.
/// Scene-node, light and value targets need nothing from it; material targets use the subclass
/// that names the parameter to set.
class CApplicatorInfo
{
public:
    virtual ~CApplicatorInfo() = default;
    /// A copy of the same kind, owned by the caller.
    virtual CApplicatorInfo* clone() const { return new CApplicatorInfo(*this); }
};

/// The applicator record of a material target: the identifier of the material parameter.
class CMaterialApplicatorInfo : public CApplicatorInfo
{
public:
    explicit CMaterialApplicatorInfo(std::uint16_t parameterId = 0xFFFF) : m_parameterId(parameterId) {}
    CApplicatorInfo* clone() const override { return new CMaterialApplicatorInfo(*this); }

    std::uint16_t getParameterID() const { return m_parameterId; }
    void setParameterID(std::uint16_t id) { m_parameterId = id; }

private:
    std::uint16_t m_parameterId;
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
