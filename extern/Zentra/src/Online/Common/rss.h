#pragma once

#include <string>
#include <vector>

namespace slim
{
class XmlNode;
}

/// One entry of a feed channel: the texts of its child elements of the same names, undecoded.
struct item
{
    std::string id;
    std::string title;
    std::string description;
    std::string link;
    std::string attachment_id;
    std::string fileType;
    std::string fileSize;
    std::string width;
    std::string height;
    std::string times;
    std::string button_left;
    std::string button_right;

    /// Replaces each field whose element the node has (the first of that name); others stay.
    void read(const slim::XmlNode* node);
    void write(slim::XmlNode*) const {}
};

struct channel
{
    std::string title;
    std::string link;
    std::string description;
    std::vector<item> items;

    /// Reads the title, link and description, then appends one item per "item" child.
    void read(const slim::XmlNode* node);
    void write(slim::XmlNode*) const {}
};

/// A feed: its channels in document order.
struct rss
{
    std::vector<channel> channels;

    /// Appends one channel per "channel" child of the node (channels already read stay).
    void read(const slim::XmlNode* node);
    void write(slim::XmlNode*) const {}
};
