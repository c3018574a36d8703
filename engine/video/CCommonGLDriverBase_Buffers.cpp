/*
 * Keeps an OpenGL buffer object in step with a buffer's client data. bindImpl makes the object and
 * fills it through upload, or lets update refresh one that is dirty; unbindImpl deletes it and
 * marks the contents for sending again. The driver records which name is bound for each buffer
 * type, so bind can skip repeated calls, and code that deletes a name has to clear that record.
 * When an upload fails, the buffer falls back to client memory.
 */
#include "engine/video/CCommonGLDriverBase.h"

#include <cstring>

namespace vitrel
{
namespace video
{

namespace
{

// Only vertex and index buffers live in OpenGL.
const GLenum BufferTypeMap[EBT_COUNT] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, 0, 0, 0};
const GLenum BufferUsageMap[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW, 0, 0};

} // namespace

CCommonGLDriverBase::CBufferBase::~CBufferBase()
{
    if ((Flags & EBF_MAPPED_BY_IMPL) != 0)
    {
        bind();
        MappedPtr = nullptr;
        Flags &= static_cast<std::uint8_t>(~EBF_MAPPED_BY_IMPL);
    }
    if (Name != 0)
    {
        // OpenGL drops the binding of a deleted buffer and may hand out the same name again. A
        // record left behind would make bind() skip a bind that is needed.
        if (Driver->getBoundBuffer(getType()) == Name)
            Driver->setBoundBuffer(getType(), 0);
        Driver->GL.glDeleteBuffers(1, &Name);
    }
}

void CCommonGLDriverBase::CBufferBase::bind() const
{
    if (BufferTypeMap[Type] == 0 || Driver->getBoundBuffer(getType()) == Name)
        return;
    Driver->GL.glBindBuffer(BufferTypeMap[Type], Name);
    Driver->setBoundBuffer(getType(), Name);
}

bool CCommonGLDriverBase::CBufferBase::upload()
{
    const GLenum target = BufferTypeMap[Type];
    // Takes away an error left by earlier calls, so that the check below answers for glBufferData.
    Driver->GL.glGetError();
    Driver->GL.glBufferData(target, static_cast<GLsizeiptr>(Size), Data, BufferUsageMap[Usage]);
    if (Driver->GL.glGetError() == GL_NO_ERROR)
        return true;
    if (Driver->getBoundBuffer(getType()) == Name)
        Driver->setBoundBuffer(getType(), 0);
    Driver->GL.glDeleteBuffers(1, &Name);
    Name = 0;
    if (Usage != EBU_CLIENT_MEMORY)
    {
        Flags |= EBF_UPLOAD_FAILED;
        // Name is already 0, so unbindImpl deletes nothing here and only settles the flags. The
        // dirty flag it sets for a non-empty buffer is cleared again below.
        if ((Flags & EBF_HAS_STORAGE) != 0)
            unbindImpl();
        Usage = EBU_CLIENT_MEMORY;
        Flags &= static_cast<std::uint8_t>(~EBF_DIRTY);
    }
    return false;
}

bool CCommonGLDriverBase::CBufferBase::bindImpl(bool dropClientData)
{
    if (Name != 0)
    {
        if ((Flags & EBF_DIRTY) != 0)
            update();
        if (dropClientData && Data != nullptr)
        {
            reset(Size, nullptr, true);
            Flags &= static_cast<std::uint8_t>(~EBF_DIRTY);
        }
        return true;
    }
    if (BufferTypeMap[Type] == 0)
        return false;
    Driver->GL.glGenBuffers(1, &Name);
    if (Name == 0)
        return false;
    // An empty buffer gets a name but no glBufferData call, and still counts as having storage.
    if (Size != 0)
    {
        bind();
        if (!upload())
            return false;
        if (dropClientData && Data != nullptr)
            reset(Size, nullptr, true);
        Flags &= static_cast<std::uint8_t>(~EBF_DIRTY);
    }
    Flags |= EBF_HAS_STORAGE;
    return true;
}

void CCommonGLDriverBase::CBufferBase::update()
{
    bind();
    // Dirty contents go through glBufferData, which sets the storage anew at the current Size.
    // Otherwise glBufferSubData overwrites the existing storage from offset 0.
    if ((Flags & EBF_DIRTY) != 0)
        upload();
    else if (Data != nullptr)
        Driver->GL.glBufferSubData(BufferTypeMap[Type], 0, static_cast<GLsizeiptr>(Size), Data);
    Flags &= static_cast<std::uint8_t>(~EBF_DIRTY);
}

void CCommonGLDriverBase::CBufferBase::unbindImpl()
{
    if (Name != 0)
    {
        if (Driver->getBoundBuffer(getType()) == Name)
            Driver->setBoundBuffer(getType(), 0);
        Driver->GL.glDeleteBuffers(1, &Name);
        Name = 0;
    }
    Flags &= static_cast<std::uint8_t>(~(EBF_HAS_STORAGE | EBF_UPLOAD_FAILED));
    if (Size != 0)
        Flags = static_cast<std::uint8_t>((Flags | EBF_DIRTY) & ~EBF_STALE);
}

// Hands out the client pointer itself, or null when there is no client data. Access values above 2
// mark the buffer dirty unless it lives in client memory, so a later bindImpl sends the changes.
void* CCommonGLDriverBase::CBufferBase::mapImpl(std::uint32_t access) const
{
    const bool mappable = BufferTypeMap[Type] != 0 && (access == 2 || access == 3);
    if (mappable && (access == 2 || Data == nullptr))
        bind();
    if (Data == nullptr)
        return nullptr;
    if (access <= 2)
    {
        MapState = 33;
        return Data;
    }
    if (Usage != EBU_CLIENT_MEMORY)
        Flags |= EBF_DIRTY;
    MapState = access == 4 ? 129 : 161;
    return Data;
}

void CCommonGLDriverBase::CBufferBase::unmapImpl() const
{
    bind();
    MappedPtr = nullptr;
    Flags &= static_cast<std::uint8_t>(~EBF_MAPPED_BY_IMPL);
}

boost::intrusive_ptr<IBuffer> CCommonGLDriverBase::CBufferBase::cloneImpl() const
{
    // Over the same data, not owned: the interface gives the clone a copy of its own when the
    // source owns its data.
    if (Data != nullptr)
        return boost::intrusive_ptr<IBuffer>(new CBufferBase(Driver, getType(), getUsage(), Size, Data, 0));
    std::uint8_t* copy = new std::uint8_t[Size];
    const void* source = static_cast<const IBuffer*>(this)->map(EBRMA_STORAGE);
    if (source != nullptr)
    {
        std::memcpy(copy, source, Size);
        unmap();
    }
    else
        std::memset(copy, 0, Size);
    return boost::intrusive_ptr<IBuffer>(
        new CBufferBase(Driver, getType(), getUsage(), Size, copy, EBF_OWNS_DATA));
}

} // namespace video
} // namespace vitrel
