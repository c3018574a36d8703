/*
 * Turns one list of OpenGL ES 2.0 function names into a struct of function pointers. The list
 * macro applies whatever macro it is given to each name, and the struct passes it a macro that
 * declares one member per name and points it at the linked library's function. A freshly
 * constructed set is therefore ready to call with no loading step. getDefault hands out a shared
 * set by mutable reference: a change made there reaches the sets copied from it afterwards, while
 * copies taken earlier keep the pointers they had.
 */
#pragma once

#include <GLES2/gl2.h>

namespace vitrel
{
namespace video
{
namespace detail
{

// Every entry point of OpenGL ES 2.0, in alphabetical order.
#define VITREL_GLES2_FUNCTIONS(X)                                                                            \
    X(glActiveTexture)                                                                                       \
    X(glAttachShader)                                                                                        \
    X(glBindAttribLocation)                                                                                  \
    X(glBindBuffer)                                                                                          \
    X(glBindFramebuffer)                                                                                     \
    X(glBindRenderbuffer)                                                                                    \
    X(glBindTexture)                                                                                         \
    X(glBlendColor)                                                                                          \
    X(glBlendEquation)                                                                                       \
    X(glBlendEquationSeparate)                                                                               \
    X(glBlendFunc)                                                                                           \
    X(glBlendFuncSeparate)                                                                                   \
    X(glBufferData)                                                                                          \
    X(glBufferSubData)                                                                                       \
    X(glCheckFramebufferStatus)                                                                              \
    X(glClear)                                                                                               \
    X(glClearColor)                                                                                          \
    X(glClearDepthf)                                                                                         \
    X(glClearStencil)                                                                                        \
    X(glColorMask)                                                                                           \
    X(glCompileShader)                                                                                       \
    X(glCompressedTexImage2D)                                                                                \
    X(glCompressedTexSubImage2D)                                                                             \
    X(glCopyTexImage2D)                                                                                      \
    X(glCopyTexSubImage2D)                                                                                   \
    X(glCreateProgram)                                                                                       \
    X(glCreateShader)                                                                                        \
    X(glCullFace)                                                                                            \
    X(glDeleteBuffers)                                                                                       \
    X(glDeleteFramebuffers)                                                                                  \
    X(glDeleteProgram)                                                                                       \
    X(glDeleteRenderbuffers)                                                                                 \
    X(glDeleteShader)                                                                                        \
    X(glDeleteTextures)                                                                                      \
    X(glDepthFunc)                                                                                           \
    X(glDepthMask)                                                                                           \
    X(glDepthRangef)                                                                                         \
    X(glDetachShader)                                                                                        \
    X(glDisable)                                                                                             \
    X(glDisableVertexAttribArray)                                                                            \
    X(glDrawArrays)                                                                                          \
    X(glDrawElements)                                                                                        \
    X(glEnable)                                                                                              \
    X(glEnableVertexAttribArray)                                                                             \
    X(glFinish)                                                                                              \
    X(glFlush)                                                                                               \
    X(glFramebufferRenderbuffer)                                                                             \
    X(glFramebufferTexture2D)                                                                                \
    X(glFrontFace)                                                                                           \
    X(glGenBuffers)                                                                                          \
    X(glGenFramebuffers)                                                                                     \
    X(glGenRenderbuffers)                                                                                    \
    X(glGenTextures)                                                                                         \
    X(glGenerateMipmap)                                                                                      \
    X(glGetActiveAttrib)                                                                                     \
    X(glGetActiveUniform)                                                                                    \
    X(glGetAttachedShaders)                                                                                  \
    X(glGetAttribLocation)                                                                                   \
    X(glGetBooleanv)                                                                                         \
    X(glGetBufferParameteriv)                                                                                \
    X(glGetError)                                                                                            \
    X(glGetFloatv)                                                                                           \
    X(glGetFramebufferAttachmentParameteriv)                                                                 \
    X(glGetIntegerv)                                                                                         \
    X(glGetProgramInfoLog)                                                                                   \
    X(glGetProgramiv)                                                                                        \
    X(glGetRenderbufferParameteriv)                                                                          \
    X(glGetShaderInfoLog)                                                                                    \
    X(glGetShaderPrecisionFormat)                                                                            \
    X(glGetShaderSource)                                                                                     \
    X(glGetShaderiv)                                                                                         \
    X(glGetString)                                                                                           \
    X(glGetTexParameterfv)                                                                                   \
    X(glGetTexParameteriv)                                                                                   \
    X(glGetUniformLocation)                                                                                  \
    X(glGetUniformfv)                                                                                        \
    X(glGetUniformiv)                                                                                        \
    X(glGetVertexAttribPointerv)                                                                             \
    X(glGetVertexAttribfv)                                                                                   \
    X(glGetVertexAttribiv)                                                                                   \
    X(glHint)                                                                                                \
    X(glIsBuffer)                                                                                            \
    X(glIsEnabled)                                                                                           \
    X(glIsFramebuffer)                                                                                       \
    X(glIsProgram)                                                                                           \
    X(glIsRenderbuffer)                                                                                      \
    X(glIsShader)                                                                                            \
    X(glIsTexture)                                                                                           \
    X(glLineWidth)                                                                                           \
    X(glLinkProgram)                                                                                         \
    X(glPixelStorei)                                                                                         \
    X(glPolygonOffset)                                                                                       \
    X(glReadPixels)                                                                                          \
    X(glReleaseShaderCompiler)                                                                               \
    X(glRenderbufferStorage)                                                                                 \
    X(glSampleCoverage)                                                                                      \
    X(glScissor)                                                                                             \
    X(glShaderBinary)                                                                                        \
    X(glShaderSource)                                                                                        \
    X(glStencilFunc)                                                                                         \
    X(glStencilFuncSeparate)                                                                                 \
    X(glStencilMask)                                                                                         \
    X(glStencilMaskSeparate)                                                                                 \
    X(glStencilOp)                                                                                           \
    X(glStencilOpSeparate)                                                                                   \
    X(glTexImage2D)                                                                                          \
    X(glTexParameterf)                                                                                       \
    X(glTexParameterfv)                                                                                      \
    X(glTexParameteri)                                                                                       \
    X(glTexParameteriv)                                                                                      \
    X(glTexSubImage2D)                                                                                       \
    X(glUniform1f)                                                                                           \
    X(glUniform1fv)                                                                                          \
    X(glUniform1i)                                                                                           \
    X(glUniform1iv)                                                                                          \
    X(glUniform2f)                                                                                           \
    X(glUniform2fv)                                                                                          \
    X(glUniform2i)                                                                                           \
    X(glUniform2iv)                                                                                          \
    X(glUniform3f)                                                                                           \
    X(glUniform3fv)                                                                                          \
    X(glUniform3i)                                                                                           \
    X(glUniform3iv)                                                                                          \
    X(glUniform4f)                                                                                           \
    X(glUniform4fv)                                                                                          \
    X(glUniform4i)                                                                                           \
    X(glUniform4iv)                                                                                          \
    X(glUniformMatrix2fv)                                                                                    \
    X(glUniformMatrix3fv)                                                                                    \
    X(glUniformMatrix4fv)                                                                                    \
    X(glUseProgram)                                                                                          \
    X(glValidateProgram)                                                                                     \
    X(glVertexAttrib1f)                                                                                      \
    X(glVertexAttrib1fv)                                                                                     \
    X(glVertexAttrib2f)                                                                                      \
    X(glVertexAttrib2fv)                                                                                     \
    X(glVertexAttrib3f)                                                                                      \
    X(glVertexAttrib3fv)                                                                                     \
    X(glVertexAttrib4f)                                                                                      \
    X(glVertexAttrib4fv)                                                                                     \
    X(glVertexAttribPointer)                                                                                 \
    X(glViewport)

/// The OpenGL ES 2 entry points the driver and its objects call, one pointer each, named like the
/// functions themselves. Every driver keeps its own copy, taken from `getDefault()` when it is
/// built; replacing an entry (counting calls, answering an error) changes what that driver sends.
/// Main thread only.
struct CProgrammableGLFunctionPointerSet
{
// For glClear this yields `decltype(&::glClear) glClear = &::glClear;`. Taking the type from the
// header's own declaration keeps parameters, return type and calling convention exact, so a
// replacement with another signature fails to compile instead of misbehaving at the call. The
// leading `::` matters because the member has the same name as the function: without it the
// initializer would find the member itself rather than the global function. The default
// initializer is what fills a new set, so a constructor added later has to leave these
// initializers in effect.
#define VITREL_GL_FUNCTION_MEMBER(name) decltype(&::name) name = &::name;
    // Expands to one pointer member per list line, in list order. The member macro ends in its own
    // semicolon, so the list needs no separators. To add an entry, put an X(...) line in the list
    // and keep the trailing backslash on each line but the last; the name has to be declared by
    // the included GL header, and the linked library has to supply it because its address is
    // taken. The helper macro is undefined right after use so that it does not leak into files
    // including this header, whereas the list macro stays available to them.
    VITREL_GLES2_FUNCTIONS(VITREL_GL_FUNCTION_MEMBER)
#undef VITREL_GL_FUNCTION_MEMBER

    /// The set new drivers copy; it starts as the library's own functions.
    static CProgrammableGLFunctionPointerSet& getDefault();
};

} // namespace detail
} // namespace video
} // namespace vitrel
