#pragma once

// Small concrete nodes, animators, selectors and controllers for the scene tests: each records
// what happens to it in a shared log.

#include "engine/scene/IMesh.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISceneNodeAnimator.h"
#include "engine/scene/ITimelineController.h"
#include "engine/scene/ITriangleSelector.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace scenetest
{

using vitrel::core::aabbox3d;
using vitrel::core::CMatrix4;
using vitrel::core::quaternion;
using vector3df = vitrel::core::vector3d<float>;
using Log = std::vector<std::string>;

/// A node with a settable local box that logs its destruction and scene-manager changes, and
/// shows its flags word.
class TestNode : public vitrel::scene::ISceneNode
{
public:
    explicit TestNode(const std::string& name = "", Log* log = nullptr, int id = -1,
                      const vector3df& position = vector3df(0, 0, 0),
                      const quaternion& rotation = quaternion(), const vector3df& scale = vector3df(1, 1, 1))
        : ISceneNode(id, position, rotation, scale), m_log(log)
    {
        setName(name.c_str());
    }
    ~TestNode() override { note("delete " + std::string(getName())); }

    void render(void*) override {}
    const aabbox3d<float>& getBoundingBox() const override { return m_box; }
    void onChangedSceneManager() override { note("manager " + std::string(getName())); }
    vitrel::scene::ISceneNode* clone() override
    {
        auto* copy = new TestNode("", m_log);
        copy->cloneMembers(this);
        copy->m_box = m_box;
        return copy;
    }

    std::uint32_t flags() const { return m_flags; }
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    void setBox(const aabbox3d<float>& box)
    {
        m_box = box;
        m_flags |= vitrel::scene::ESNF_BOX_CHANGED;
    }
    void note(const std::string& what)
    {
        if (m_log != nullptr)
            m_log->push_back(what);
    }

    aabbox3d<float> m_box;
    Log* m_log;
};

/// A node that answers its own type, UID and scope id.
class AssetNode : public TestNode
{
public:
    AssetNode(const std::string& name, std::uint32_t type, const std::string& uid, const std::string& scope)
        : TestNode(name), m_type(type), m_uid(uid), m_scope(scope)
    {
    }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override
    {
        return static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(m_type);
    }
    const char* getUID() const override { return m_uid.c_str(); }
    const char* getScopeID() const override { return m_scope.c_str(); }

    std::uint32_t m_type;
    std::string m_uid;
    std::string m_scope;
};

/// A mesh node without a mesh.
class TestMeshNode : public vitrel::scene::IMeshSceneNode
{
public:
    void render(void*) override {}
    const aabbox3d<float>& getBoundingBox() const override { return m_box; }
    void setMesh(const boost::intrusive_ptr<vitrel::scene::IMesh>&) override {}
    boost::intrusive_ptr<vitrel::scene::IMesh> getMesh() const override { return {}; }
    std::uint32_t flags() const { return m_flags; }

    aabbox3d<float> m_box;
};

/// An animator that logs every call with its own name; it can move its node on each frame.
class TestAnimator : public vitrel::scene::ISceneNodeAnimator
{
public:
    explicit TestAnimator(const std::string& name, Log* log = nullptr) : m_name(name), m_log(log) {}
    ~TestAnimator() override { note("delete"); }

    void animateNode(vitrel::scene::ISceneNode* node, unsigned int timeMs) override
    {
        note("animate " + std::to_string(timeMs));
        if (m_step != vector3df(0, 0, 0))
            node->setPosition(node->getPosition() + m_step);
        if (m_removeSelf)
        {
            node->removeAnimator(this); // may release this animator
            return;
        }
        if (m_action)
        {
            // The action may release this animator: call a copy and touch no member after it.
            const std::function<void(vitrel::scene::ISceneNode*)> action = m_action;
            action(node);
        }
    }
    void updateTime(unsigned int timeMs) override { note("time " + std::to_string(timeMs)); }
    vitrel::scene::ISceneNodeAnimator* createClone() override
    {
        auto* copy = new TestAnimator(m_name + "'", m_log);
        copy->m_step = m_step;
        return copy;
    }
    void onBind(vitrel::scene::ISceneNode* node) override { note(std::string("bind ") + node->getName()); }
    void onUnbind(vitrel::scene::ISceneNode* node) override
    {
        note(std::string("unbind ") + node->getName());
    }

    void note(const std::string& what)
    {
        if (m_log != nullptr)
            m_log->push_back(m_name + ": " + what);
    }

    std::string m_name;
    Log* m_log;
    vector3df m_step{0, 0, 0};
    bool m_removeSelf = false;
    /// Run at the end of each `animateNode`, for changes made from inside the pass.
    std::function<void(vitrel::scene::ISceneNode*)> m_action;
};

/// A selector with no triangles.
class TestSelector : public vitrel::scene::ITriangleSelector
{
public:
    std::int32_t getTriangleCount() const override { return 0; }
    void getTriangles(vitrel::core::triangle3d<float>*, std::int32_t, std::int32_t& outCount,
                      const CMatrix4<float>*) const override
    {
        outCount = 0;
    }
    void getTriangles(vitrel::core::triangle3d<float>*, std::int32_t, std::int32_t& outCount,
                      const aabbox3d<float>&, const CMatrix4<float>*) const override
    {
        outCount = 0;
    }
    void getTriangles(vitrel::core::triangle3d<float>*, std::int32_t, std::int32_t& outCount,
                      const vitrel::core::line3d<float>&, const CMatrix4<float>*) const override
    {
        outCount = 0;
    }
};

} // namespace scenetest
