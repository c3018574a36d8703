/*
 * Copies a parsed feed tree into plain structs, level by level: rss reads its channels, a channel
 * its items, an item its fields. The texts are copied, so the tree is not needed after the read.
 * Reading into a used object adds to its lists but overwrites its text fields.
 */
#include "extern/Zentra/src/Online/Common/rss.h"

#include "extern/Zentra/src/Online/Common/slim.h"

namespace
{

// A missing element leaves the field as it was, while one that is present but empty clears it.
void readField(const slim::XmlNode* node, const char* name, std::string& field)
{
    const slim::XmlNode* child = node->findChild(name);
    if (child)
        field = child->getValue();
}

} // namespace

void item::read(const slim::XmlNode* node)
{
    if (!node)
        return;
    readField(node, "id", id);
    readField(node, "title", title);
    readField(node, "description", description);
    readField(node, "link", link);
    readField(node, "attachment_id", attachment_id);
    readField(node, "fileType", fileType);
    readField(node, "fileSize", fileSize);
    readField(node, "width", width);
    readField(node, "height", height);
    readField(node, "times", times);
    readField(node, "button_left", button_left);
    readField(node, "button_right", button_right);
}

void channel::read(const slim::XmlNode* node)
{
    if (!node)
        return;
    readField(node, "title", title);
    readField(node, "link", link);
    readField(node, "description", description);
    slim::NodeIterator iterator;
    for (const slim::XmlNode* child = node->findFirstChild("item", iterator); child;
         child = node->findNextChild("item", iterator))
    {
        // Appended before it is read, so an "item" element without known children still yields an
        // entry with empty fields.
        items.emplace_back();
        items.back().read(child);
    }
}

void rss::read(const slim::XmlNode* node)
{
    if (!node)
        return;
    slim::NodeIterator iterator;
    for (const slim::XmlNode* child = node->findFirstChild("channel", iterator); child;
         child = node->findNextChild("channel", iterator))
    {
        channels.emplace_back();
        channels.back().read(child);
    }
}
