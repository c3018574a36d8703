/*
 * Shows a list of textures one after another on a node's first material. The frame is computed
 * from the clock alone, not counted up, so skipped or repeated calls do not disturb the sequence.
 * A sequence that does not loop is held on its last texture by a precomputed end time, which must
 * be refreshed whenever the textures or the frame time change.
 */
#include "engine/scene/CSceneNodeAnimatorTexture.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/NumberedAttributeKey.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/ITexture.h"

namespace vitrel
{
namespace scene
{

CSceneNodeAnimatorTexture::CSceneNodeAnimatorTexture(const TextureArray& textures, int timePerFrame,
                                                     bool loop, unsigned int startTime)
    : m_textures(textures), m_timePerFrame(timePerFrame), m_startTime(startTime), m_loop(loop)
{
    updateEndTime();
}

CSceneNodeAnimatorTexture::~CSceneNodeAnimatorTexture() = default;

unsigned int CSceneNodeAnimatorTexture::frameTime() const
{
    // A frame of no time would divide by zero: it counts as 1 ms. A negative time is taken as
    // the unsigned number it is, like all of the frame arithmetic.
    return m_timePerFrame != 0 ? static_cast<unsigned int>(m_timePerFrame) : 1u;
}

void CSceneNodeAnimatorTexture::updateEndTime()
{
    // Four textures of 100 ms started at 1000 end at 1400. The sum is unsigned and wraps like the
    // clock does.
    m_endTime = m_startTime + frameTime() * static_cast<unsigned int>(m_textures.size());
}

void CSceneNodeAnimatorTexture::animateNode(ISceneNode* node, unsigned int timeMs)
{
    if (!node || m_textures.empty())
        return;
    const unsigned int count = static_cast<unsigned int>(m_textures.size());
    unsigned int index;
    // With four textures of 100 ms started at 1000, time 1250 shows index 2. At 1400 a looping
    // sequence is back at index 0, and one that does not loop stays on index 3. The remainder also
    // keeps the index inside the list for a time before the start, where the unsigned difference
    // wraps to a large number.
    if (!m_loop && timeMs >= m_endTime)
        index = count - 1;
    else
        index = ((timeMs - m_startTime) / frameTime()) % count;

    // The material and its renderer are looked up on every call, so a material exchanged on the
    // node is picked up by the next frame.
    const boost::intrusive_ptr<video::CMaterial> material = node->getMaterial(0);
    if (!material || !material->getMaterialRenderer())
        return;
    const std::uint16_t parameter = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
    // The material refuses an id that is not one of its renderer's parameters.
    material->setParameter(parameter, 0u, m_textures[index]);
}

void CSceneNodeAnimatorTexture::serializeAttributes(io::IAttributes* out,
                                                    io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    // Written as given, not as frameTime() reads it, so a 0 is stored as 0.
    out->addInt("TimePerFrame", m_timePerFrame, false);
    out->addBool("Loop", m_loop, false);
    std::size_t count = m_textures.size() + (editorOptions(options) ? 1 : 0);
    if (count > MaxNumberedKeys)
    {
        os::Printer::logf(ELL_WARNING, "Texture animator: only the first %zu of %zu textures can be written",
                          MaxNumberedKeys, count);
        count = MaxNumberedKeys;
    }
    for (std::size_t i = 0; i < count; ++i)
        out->addTexture(numberedKey("Texture", i + 1).c_str(),
                        i < m_textures.size() ? m_textures[i] : boost::intrusive_ptr<video::ITexture>(),
                        false);
}

void CSceneNodeAnimatorTexture::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_timePerFrame = in->getInt("TimePerFrame");
    m_loop = in->getBool("Loop");
    m_textures.clear();
    for (std::size_t number = 1; number <= MaxNumberedKeys; ++number)
    {
        const std::string key = numberedKey("Texture", number);
        if (!in->existsAttribute(key.c_str()))
            break;
        // A null texture is skipped but does not end the search: with key 2 null, keys 1 and 3
        // load as a list of two. This also drops the empty entry written for the editor, so the
        // options need no check here.
        if (boost::intrusive_ptr<video::ITexture> texture = in->getTexture(key.c_str()))
            m_textures.push_back(texture);
    }
    // Needs both the new frame time and the new list, so it comes last. The start time is not
    // among the attributes and stays as it was.
    updateEndTime();
}

ISceneNodeAnimator* CSceneNodeAnimatorTexture::createClone()
{
    // The clone holds its own references to the same textures and keeps the start time, so both
    // show the same frame.
    return new CSceneNodeAnimatorTexture(m_textures, m_timePerFrame, m_loop, m_startTime);
}

} // namespace scene
} // namespace vitrel
