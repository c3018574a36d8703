#pragma once

namespace vitrel
{
namespace res
{
class File;
}

namespace collada
{

/// The load-time check of a relocated resource image: walks every record array and reference
/// that scene construction, post-load processing, lookups, animation and particle set-up and
/// release will follow, from the root record down, once. Each array's count must fit the bytes
/// of the range its elements lie in, each reference must lie in the file's image, one of its
/// on-demand blocks or the image its foreign references lead to, at the alignment of the record
/// it designates, and each string must end inside its range. A file without a relocated root
/// passes (nothing reads its records). Else logs one error naming the file and the record and
/// returns false: the caller refuses the image.
bool checkImageRecords(const res::File& file);

} // namespace collada
} // namespace vitrel
