#pragma once

#include "engine/video/CGLSLShaderCode.h"
#include "engine/video/IShader.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{

/// Whether fixed attribute locations are bound before a program links (position 0, normal 1,
/// tangent 2, binormal 3, TexCoord0 4). True at start; the application clears it once its
/// start-up is done.
extern bool g_isBindAttribLocation;

/// An OpenGL ES 2 program linked from a vertex and a fragment code. Linking reads back what the
/// program uses into the shader's tables: the recognised active attributes with their locations,
/// and every active uniform as a stage-0 parameter (automatic ones first); stage 1 stays empty.
/// Needs the context current.
class CGLSLShader : public IShader
{
public:
    /// The empty program: id 0, empty name, no codes, no program object.
    explicit CGLSLShader(IVideoDriver* driver);
    /// Creates the program from both codes (which must exist) and, with `link`, links it; a failed
    /// link deletes the program object.
    CGLSLShader(std::uint16_t id, const char* name, const boost::intrusive_ptr<CGLSLShaderCode>& vertex,
                const boost::intrusive_ptr<CGLSLShaderCode>& fragment, IVideoDriver* driver, bool link);
    ~CGLSLShader() override;

    /// Links and fills the tables; false (with a log line) when the link or the read-back fails,
    /// which also clears the valid flag.
    bool linkProgram();
    /// After a context loss: recompiles both codes, makes and links a new program.
    bool rmRegenerateShader(IVideoDriver* driver);

    void serializeAttributes(io::IAttributes*) const override {}
    void deserializeAttributes(io::IAttributes*) override {}
    /// Deletes the program object and drops both codes.
    void releaseDriverSpecificResources() override;

    /// The program object; 0 when there is none.
    unsigned int getProgram() const { return Program; }
    const boost::intrusive_ptr<CGLSLShaderCode>& getVertexCode() const { return VertexCode; }
    const boost::intrusive_ptr<CGLSLShaderCode>& getFragmentCode() const { return FragmentCode; }

private:
    void createProgram();
    void freeTables();

    boost::intrusive_ptr<CGLSLShaderCode> VertexCode;
    boost::intrusive_ptr<CGLSLShaderCode> FragmentCode;
    unsigned int Program = 0;
    /// The one block holding the attribute records, then the parameter records.
    char* TableBlock = nullptr;
};

} // namespace video
} // namespace vitrel
