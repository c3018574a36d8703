#pragma once

namespace flashrt
{

/// Start of the UTF-8 character that holds byte `at` of `text` (`length` bytes): `at` moved back
/// over continuation bytes. 0 and `length` come back unchanged, as does any `at` outside.
int utf8_char_start(const char* text, int length, int at);

} // namespace flashrt
