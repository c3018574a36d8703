#pragma once

namespace vitrel
{
namespace io
{
class IAttributes;
}
namespace scene
{

class ISceneNode;

/// Lets a caller of scene-file loading and saving keep data of its own per node.
class ISceneUserDataSerializer
{
public:
    virtual ~ISceneUserDataSerializer() = default;

    /// A node and all its content have been read.
    virtual void nodeCreated(ISceneNode* node) = 0;
    /// The block of a node's "userData" element; valid during the call only.
    virtual void userDataRead(ISceneNode* node, io::IAttributes* userData) = 0;
    /// The block to save as the node's "userData", with a reference the writer drops; null for none.
    virtual io::IAttributes* userDataToWrite(ISceneNode* node) = 0;
};

} // namespace scene
} // namespace vitrel
