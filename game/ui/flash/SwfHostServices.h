#pragma once

// The game's side of the Flash runtime's host hooks that are not the allocation or file
// callbacks: the engine file system the callbacks read through, the movie file opener, the device
// font lookup, the pointer rule for named clips and the log sink.

namespace flashrt
{
class character;
class rt_file;
} // namespace flashrt

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
} // namespace vitrel

/// Makes `fileSystem` (the engine device's) the one the runtime's file callbacks open files
/// through; it is grabbed and the previous one dropped. Null forgets it: the callbacks then use a
/// plain engine file system over the working directory, made on first use.
void SwfSetFileSystem(vitrel::io::IFileSystem* fileSystem);
/// The file system the callbacks use now (never null).
vitrel::io::IFileSystem* SwfGetFileSystem();

/// A new stream (from the runtime's allocator) on `path` opened with mode "rb"; returned also when
/// the open failed, so that the runtime reads the stream's error state.
flashrt::rt_file* file_opener(const char* path);

/// Writes the TrueType path of `name` in the given style into `buffer` (`size` bytes, terminator
/// included): "%s/%s%s.ttf" of the configuration value "WorkingFolder" (default "./"), the
/// name after the language's substitution table, and the style suffix ("BI", "B", "I" or none).
/// '/', '\\' and ".." in the name are replaced by '_' so that no path leaves the font folder.
/// Always true; the file is not looked for.
bool get_fontfile(const char* name, bool bold, bool italic, char* buffer, int size);

/// Whether a clip without mouse handlers of its own takes pointer input: false for null; for a
/// name containing "btn", the sprite's enabled flag (true for other kinds); otherwise the
/// character's has-mouse-handler flag.
bool sprite_can_handle_mouse_event_callback(flashrt::character* ch);

/// The runtime's log sink: the message is dropped.
void log_callback(bool error, const char* message);
