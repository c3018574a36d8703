/*
 * Turns viewing parameters into the matrices and frustum that the renderer and culling read, all
 * kept in m_viewArea. A parameter setter rebuilds just the projection; the view, view-projection,
 * inverse view and frustum follow in recalculateMatrices, which runs each time the node registers.
 * A changed field of view therefore reaches the combined matrix at the next registration, and
 * render then hands the stored projection and view to the driver. Matrices act on row vectors, so
 * products read left to right, view before projection.
 */
#include "engine/scene/CCameraSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

// Scales the vector to length 1 in place; a zero vector is left as it is, which avoids a division
// by zero.
void normalizeUnlessZero(core::vector3d<float>& v)
{
    const float squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    if (squared != 0.0f)
    {
        const float inverse = 1.0f / std::sqrt(squared);
        v = v * inverse;
    }
}

} // namespace

CCameraSceneNode::CCameraSceneNode(int id, const core::vector3d<float>& position,
                                   const core::vector3d<float>& lookat, bool farToInfinity)
    : ICameraSceneNode(id, position), m_target(lookat), m_farToInfinity(farToInfinity)
{
    // The in-class defaults and the initialiser list have already run here, so the projection is
    // built from complete parameters.
    recalculateProjectionMatrix();
    setAutomaticCulling(EAC_OFF);
}

void CCameraSceneNode::setProjectionMatrix(const core::CMatrix4<float>& m, bool isOrthogonal)
{
    // The matrix is taken as given and no parameter is derived from it. The next setter that calls
    // recalculateProjectionMatrix overwrites it with one built from the stored parameters.
    m_viewArea.Matrices[SViewFrustum::ETS_PROJECTION] = m;
    m_isOrthogonal = isOrthogonal;
}

const core::CMatrix4<float>& CCameraSceneNode::getProjectionMatrix() const
{
    return m_viewArea.Matrices[SViewFrustum::ETS_PROJECTION];
}

const core::CMatrix4<float>& CCameraSceneNode::getViewMatrix() const
{
    return m_viewArea.Matrices[SViewFrustum::ETS_VIEW];
}

bool CCameraSceneNode::onEvent(const SEvent& event)
{
    // With input off the animators are not asked at all, so the event stays free for other
    // receivers.
    if (!m_inputReceiverEnabled)
        return false;
    for (ISceneNodeAnimator* animator : m_animators)
        if (animator->isEventReceiverEnabled() && animator->onEvent(event))
            return true;
    return false;
}

void CCameraSceneNode::setNearValue(float value)
{
    m_zNear = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setFarValue(float value)
{
    m_zFar = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setAspectRatio(float aspect)
{
    m_aspect = aspect;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setFOV(float fovy)
{
    m_fovy = fovy;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setFarToInifinity(bool value)
{
    m_farToInfinity = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setMAG(float mag)
{
    m_mag = mag;
    recalculateProjectionMatrix();
}

// Picks one of three projections: orthographic first, whatever m_farToInfinity says, then
// perspective without a far plane, then ordinary perspective. Depth runs from 0 at the near plane
// to 1 at the far end in the two branches written out here.
void CCameraSceneNode::recalculateProjectionMatrix()
{
    core::CMatrix4<float>& m = m_viewArea.Matrices[SViewFrustum::ETS_PROJECTION];
    if (isOrthogonal())
    {
        for (float& element : m.M)
            element = 0.0f;
        // m_mag is half the visible height and m_mag * m_aspect half the width. With MAG 1 and
        // aspect 4/3 the scales are 0.75 across and 1 up.
        m.M[0] = 2.0f / (2.0f * m_mag * m_aspect);
        m.M[5] = 2.0f / (2.0f * m_mag);
        // Together with M[14] this gives depth (z - near) / (far - near): for near 1 and far 3000,
        // z = 1 maps to 0 and z = 3000 to 1.
        m.M[10] = 1.0f / (m_zFar - m_zNear);
        m.M[14] = m_zNear / (m_zNear - m_zFar);
        m.M[15] = 1.0f;
    }
    else if (m_farToInfinity)
    {
        // Cotangent of half the vertical angle. The default 1.2566371 gives about 1.376, and
        // dividing by aspect 4/3 gives about 1.032 across.
        const double h = 1.0 / std::tan(static_cast<double>(m_fovy) * 0.5);
        for (float& element : m.M)
            element = 0.0f;
        m.M[0] = static_cast<float>(h / m_aspect);
        m.M[5] = static_cast<float>(h);
        // Depth becomes z - near and w becomes z, so after the divide it is 1 - near / z: 0 at the
        // near plane, approaching 1 with distance. m_zFar plays no part.
        m.M[10] = 1.0f;
        m.M[11] = 1.0f;
        m.M[14] = -m_zNear;
        m.M[15] = 0.0f;
    }
    else
    {
        m = core::buildProjectionMatrixPerspectiveFov(m_fovy, m_aspect, m_zNear, m_zFar);
    }
    // The elements were written directly, so the matrix's identity flag must be cleared by hand;
    // code that trusts the flag could otherwise skip the matrix.
    m.setIdentityFlag(false);
}

void CCameraSceneNode::recalculateMatrices()
{
    const core::vector3d<float> position = getAbsolutePosition();
    core::vector3d<float> forward = m_target - position;
    core::vector3d<float> up = m_upVector;
    // Unit length makes the dot product below the cosine of the angle between the two, so one
    // threshold fits every distance to the target.
    normalizeUnlessZero(forward);
    normalizeUnlessZero(up);
    // The absolute value catches looking straight down as well as straight up. With up (0, 1, 0)
    // and forward (0, -1, 0) the result is 1, and up becomes (0.5, 1, 0).
    const float dot = std::fabs(forward.dotProduct(up));
    // Looking along the up vector: nudge the copy so that the cross product stays defined.
    if (dot >= 0.999999f && dot <= 1.000001f)
        up.X += 0.5f;
    core::CMatrix4<float>* matrices = m_viewArea.Matrices;
    matrices[SViewFrustum::ETS_VIEW] = core::buildCameraLookAtMatrix(position, m_target, up);
    const core::CMatrix4<float>& view = matrices[SViewFrustum::ETS_VIEW];
    const core::CMatrix4<float>& projection = matrices[SViewFrustum::ETS_PROJECTION];
    core::CMatrix4<float>& viewProjection = matrices[SViewFrustum::ETS_VIEW_PROJECTION];
    // Row r of the view times column c of the projection. This must come after the view is
    // rebuilt, and before recalculateViewArea, which reads the product.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            viewProjection.M[4 * r + c] =
                view.M[4 * r] * projection.M[c] + view.M[4 * r + 1] * projection.M[4 + c] +
                view.M[4 * r + 2] * projection.M[8 + c] + view.M[4 * r + 3] * projection.M[12 + c];
    viewProjection.setIdentityFlag(false);
    // An identity view is its own inverse, so the copy already holds the answer and the inversion
    // is skipped.
    core::CMatrix4<float> inverse = view;
    if (!inverse.getIdentityFlag())
        view.getInverse(inverse);
    matrices[SViewFrustum::ETS_VIEW_INVERSE] = inverse;
    recalculateViewArea();
}

void CCameraSceneNode::recalculateViewArea()
{
    m_viewArea.setFrom(m_viewArea.Matrices[SViewFrustum::ETS_VIEW_PROJECTION], getAbsolutePosition());
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    // Inactive cameras refresh their matrices too, so getViewMatrix and getViewFrustum follow the
    // node whether or not it is drawn from.
    recalculateMatrices();
    if (m_sceneManager && m_sceneManager->getActiveCamera() == this)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_CAMERA, nullptr, INT_MAX);
    return true;
}

void CCameraSceneNode::render(void*)
{
    if (!m_sceneManager)
        return;
    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver)
        return;
    driver->setTransform(video::ETS_PROJECTION, m_viewArea.Matrices[SViewFrustum::ETS_PROJECTION]);
    driver->setTransform(video::ETS_VIEW, m_viewArea.Matrices[SViewFrustum::ETS_VIEW]);
}

void CCameraSceneNode::remove()
{
    // The manager's reference may be the last one but the parent's.
    grab();
    if (m_sceneManager && m_sceneManager->getActiveCamera() == this)
        m_sceneManager->setActiveCamera(nullptr);
    ICameraSceneNode::remove();
    // This may release the last reference and destroy the camera, so no member may be touched
    // after it.
    drop();
}

float CCameraSceneNode::aspectFromDriver() const
{
    if (!m_sceneManager || !m_sceneManager->getVideoDriver())
        return 1.3333334f;
    const video::IRenderTarget* target = m_sceneManager->getVideoDriver()->getCurrentRenderTarget();
    if (!target)
        return 1.3333334f;
    const core::dimension2d<int>& size = target->getSize();
    // A target without height has no aspect ratio: keep the one there is.
    if (size.Height == 0)
        return m_aspect;
    // Both sides are converted before dividing: 1280 × 720 gives about 1.778, where integer
    // division would give 1.
    return static_cast<float>(size.Width) / static_cast<float>(size.Height);
}

void CCameraSceneNode::onChangedSceneManager()
{
    // Replaces an aspect ratio set earlier through setAspectRatio.
    m_aspect = aspectFromDriver();
    recalculateProjectionMatrix();
    recalculateViewArea();
}

void CCameraSceneNode::serializeAttributes(io::IAttributes* out,
                                           io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->addVector3d("Target", m_target);
    out->addVector3d("UpVector", m_upVector);
    out->addFloat("Fovy", m_fovy);
    out->addFloat("Aspect", m_aspect);
    out->addFloat("ZNear", m_zNear);
    out->addFloat("ZFar", m_zFar);
}

void CCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    // Fields are assigned directly instead of through the setters, so the projection is rebuilt
    // once, after the last of them is in place.
    m_target = in->getVector3d("Target");
    m_upVector = in->getVector3d("UpVector");
    m_fovy = in->getFloat("Fovy");
    m_aspect = aspectFromDriver();
    m_zNear = in->getFloat("ZNear");
    m_zFar = in->getFloat("ZFar");
    recalculateProjectionMatrix();
    recalculateViewArea();
}

} // namespace scene
} // namespace vitrel
