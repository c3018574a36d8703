/*
 * Checks how a driver buffer's bytes get from client memory into an OpenGL buffer object, and what
 * its flags, its name and the driver's bound-buffer record say afterwards. The fixture makes
 * buffers through the driver; the tests bind, map, update or unbind them and compare the call
 * counts in GLCallLog with what OpenGL reports. Entries of the driver's GL function table are
 * swapped to force a failed upload and to record the order of binds. The last test covers the
 * driver's buffer map, which holds copies by name and sends them again on reload.
 */
#include "GLDriverTestUtil.h"

#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::GLCallLog;
using CBufferBase = CCommonGLDriverBase::CBufferBase;

class GLBuffer : public test::GLDriverTest
{
protected:
    // Byte i holds i + 1, so a 12-byte buffer ends with 12 at index 11. Without data the buffer
    // gets its size and a null pointer. The array is not freed here: it is handed to createBuffer.
    boost::intrusive_ptr<IBuffer> make(E_BUFFER_TYPE type, std::uint32_t size, bool withData)
    {
        std::uint8_t* data = nullptr;
        if (withData)
        {
            data = new std::uint8_t[size];
            for (std::uint32_t i = 0; i < size; ++i)
                data[i] = static_cast<std::uint8_t>(i + 1);
        }
        return driver->createBuffer(type, EBU_STATIC, size, data, true);
    }
    // The cast is unchecked, so the buffer must be non-null and derive from CBufferBase.
    static std::uint32_t nameOf(const boost::intrusive_ptr<IBuffer>& buffer)
    {
        return static_cast<CBufferBase&>(*buffer).getName();
    }
};

TEST_F(GLBuffer, FirstBindUploadsAndMayDropTheClientCopy)
{
    boost::intrusive_ptr<IBuffer> kept = make(EBT_VERTEX, 16, true);
    EXPECT_EQ(GLCallLog::total(), 0) << "nothing reaches OpenGL at creation";
    ASSERT_TRUE(kept->bindImpl(false));
    const std::uint32_t name = nameOf(kept);
    ASSERT_NE(name, 0u);
    // Masking both flags and comparing with one checks two things at once: storage is set and
    // dirty is clear.
    EXPECT_EQ(kept->getFlags() & (IBuffer::EBF_HAS_STORAGE | IBuffer::EBF_DIRTY), IBuffer::EBF_HAS_STORAGE);
    EXPECT_EQ(driver->getBoundBuffer(EBT_VERTEX), name);
    GLint size = 0;
    // The query reads whichever buffer is bound to the target, so it relies on bindImpl leaving
    // this one bound.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 16);
    EXPECT_NE(kept->getData(), nullptr);

    boost::intrusive_ptr<IBuffer> dropped = make(EBT_INDEX, 8, true);
    // Passing true lets the client copy go after the upload; the size must outlive it.
    ASSERT_TRUE(dropped->bindImpl(true));
    EXPECT_EQ(dropped->getData(), nullptr);
    EXPECT_EQ(dropped->getSize(), 8u);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 8);

    // A write map marks the client copy dirty; the next bind uploads it whole.
    GLCallLog::counts().clear();
    void* mapped = kept->map(EBMA_READ_WRITE);
    ASSERT_EQ(mapped, kept->getData());
    kept->unmap();
    EXPECT_TRUE(kept->getFlags() & IBuffer::EBF_DIRTY);
    kept->bindImpl(false);
    EXPECT_EQ(GLCallLog::of("glBufferData"), 1);
    EXPECT_FALSE(kept->getFlags() & IBuffer::EBF_DIRTY);

    // Deleting the object forgets it in the bound-buffer shadow.
    kept->unbindImpl();
    EXPECT_EQ(driver->getBoundBuffer(EBT_VERTEX), 0u);
    // The name was saved before the unbind, so this asks about the deleted object.
    EXPECT_FALSE(glIsBuffer(name));
    EXPECT_TRUE(kept->getFlags() & IBuffer::EBF_DIRTY);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Lives outside the test because the replacement functions are plain function pointers and cannot
// capture anything.
GLenum injectedError = GL_NO_ERROR;

void failingBufferData(GLenum, GLsizeiptr, const void*, GLenum)
{
    injectedError = GL_OUT_OF_MEMORY;
}

// Reports the injected error once, then real ones. Without the reset, a caller that reads errors
// until GL_NO_ERROR would never finish.
GLenum injectingGetError()
{
    const GLenum error = injectedError != GL_NO_ERROR ? injectedError : glGetError();
    injectedError = GL_NO_ERROR;
    return error;
}

TEST_F(GLBuffer, RefusedUploadTurnsTheBufferIntoClientMemory)
{
    driver->GL.glBufferData = failingBufferData;
    driver->GL.glGetError = injectingGetError;
    boost::intrusive_ptr<IBuffer> buffer = make(EBT_VERTEX, 12, true);
    // True would allow the copy to be dropped, yet a failed upload must keep it, as nothing else
    // holds the bytes.
    EXPECT_FALSE(buffer->bindImpl(true));
    EXPECT_EQ(buffer->getUsage(), EBU_CLIENT_MEMORY);
    EXPECT_EQ(nameOf(buffer), 0u);
    EXPECT_TRUE(buffer->getFlags() & CBufferBase::EBF_UPLOAD_FAILED);
    EXPECT_FALSE(buffer->getFlags() & IBuffer::EBF_DIRTY);
    EXPECT_EQ(driver->getBoundBuffer(EBT_VERTEX), 0u);
    // The client copy stays: draws read it in place.
    ASSERT_NE(buffer->getData(), nullptr);
    EXPECT_EQ(static_cast<std::uint8_t*>(buffer->getData())[11], 12);
}

TEST_F(GLBuffer, UpdateWithoutClientDataSendsNoSubData)
{
    boost::intrusive_ptr<IBuffer> buffer = make(EBT_VERTEX, 16, false);
    ASSERT_TRUE(buffer->bindImpl(false));
    EXPECT_EQ(GLCallLog::of("glBufferData"), 1);
    static_cast<CBufferBase&>(*buffer).update();
    EXPECT_EQ(GLCallLog::of("glBufferSubData"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    boost::intrusive_ptr<IBuffer> withData = make(EBT_VERTEX, 16, true);
    withData->bindImpl(false);
    static_cast<CBufferBase&>(*withData).update();
    // Still 1 in total: the update of the buffer without data added none.
    EXPECT_EQ(GLCallLog::of("glBufferSubData"), 1);
}

TEST_F(GLBuffer, PixelBuffersStayInClientMemory)
{
    boost::intrusive_ptr<IBuffer> buffer = make(EBT_PIXEL_PACK, 8, true);
    EXPECT_FALSE(buffer->bindImpl(false));
    EXPECT_EQ(nameOf(buffer), 0u);
    EXPECT_EQ(buffer->map(EBMA_WRITE), buffer->getData());
    buffer->unmap();
    EXPECT_EQ(GLCallLog::total(), 0);
}

TEST_F(GLBuffer, BufferMapKeepsOneCopyPerNameAndReloadsInOrder)
{
    driver->ReloadbufferMap();
    EXPECT_EQ(GLCallLog::total(), 0) << "an empty map sends nothing";

    GLuint names[2] = {};
    glGenBuffers(2, names);
    const std::uint8_t first[4] = {1, 2, 3, 4};
    const std::uint8_t second[4] = {9, 9, 9, 9};
    // The names are sorted here, and the higher is registered first, so that reloading by name can
    // be told from reloading by registration.
    const std::uint32_t high = std::max(names[0], names[1]);
    const std::uint32_t low = std::min(names[0], names[1]);
    driver->registerBufferMap(high, GL_ARRAY_BUFFER, GL_STATIC_DRAW, 4, first);
    driver->registerBufferMap(high, GL_ARRAY_BUFFER, GL_STATIC_DRAW, 4, second);
    driver->registerBufferMap(low, GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW, 4, second);
    ASSERT_EQ(driver->getBufferMap().size(), 2u);
    EXPECT_EQ(std::memcmp(driver->getBufferMap().at(high).Data, first, 4), 0) << "the first copy stays";

    // Static, because a lambda must capture nothing to become a function pointer; cleared because
    // it outlives one run of the test.
    static std::vector<GLuint> order;
    order.clear();
    driver->GL.glBindBuffer = [](GLenum target, GLuint name)
    {
        order.push_back(name);
        glBindBuffer(target, name);
    };
    driver->ReloadbufferMap();
    EXPECT_EQ(order, (std::vector<GLuint>{low, high}));
    EXPECT_EQ(GLCallLog::of("glBufferData"), 2);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, high);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 4);

    driver->unregisterBufferMap(high);
    // An unregistered name is ignored: the two calls take the size from 2 to 1.
    driver->unregisterBufferMap(12345);
    EXPECT_EQ(driver->getBufferMap().size(), 1u);
    driver->clearBufferMap();
    EXPECT_TRUE(driver->getBufferMap().empty());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, names);
}

} // namespace
