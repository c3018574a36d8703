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

/// The applicator record of a material target: the material parameter's name (the channel's, not
/// owned) and the id the material's renderer gives it (−1 until resolved).
class CMaterialApplicatorInfo : public CApplicatorInfo
{
public:
    explicit CMaterialApplicatorInfo(std::uint16_t parameterId = 0xFFFF) : m_parameterId(parameterId) {}
    CMaterialApplicatorInfo(const char* parameterName, std::int32_t parameterId)
        : m_parameterName(parameterName), m_parameterId(parameterId)
    {
    }
    CApplicatorInfo* clone() const override { return new CMaterialApplicatorInfo(*this); }

    /// The low 16 bits of the id: 0xFFFF while unresolved or when the renderer has no such
    /// parameter.
    std::uint16_t getParameterID() const { return static_cast<std::uint16_t>(m_parameterId & 0xFFFF); }
    void setParameterID(std::int32_t id) { m_parameterId = id; }
    const char* getParameterName() const { return m_parameterName; }

private:
    const char* m_parameterName = nullptr;
    std::int32_t m_parameterId;
};

} // namespace animation_track
} // namespace collada
} // namespace vitrel
