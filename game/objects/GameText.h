#pragma once

#include <cstddef>

// Text preparation for display: decimal and grouped numbers, upper-casing and accent removal of
// UTF-8 text by the application's language. The rewriters know the
// one- to three-byte UTF-8 forms (code points up to 0xFFFF). Main thread.

/// Language ids of the application (`Application::m_language`).
enum E_GAME_LANGUAGE
{
    ELANG_EN = 0,
    ELANG_FR,
    ELANG_DE,
    ELANG_IT,
    ELANG_SP,
    ELANG_JP,
    ELANG_KR,
    ELANG_CN,
    ELANG_SC,
    ELANG_TW,
    ELANG_BR,
    ELANG_RU
};

/// Installs where the current language is read at each call (the application's language); null
/// restores the default, -1 (no language chosen).
void SetGameLanguageSource(int (*getLanguage)());
/// The current language id, -1 when none is chosen.
int GetGameLanguage();

/// Writes the decimal digits of `value`, with a leading '-' when negative, and a terminator (at
/// most 12 bytes). Returns the number of characters written, without the terminator.
int itoa(int value, char* out);

/// Copies the UTF-8 text `src` into `dst` (`dstSize` bytes, terminator included); a text that does
/// not fit is cut at a character boundary with a log line. Then, when `upper` is true and the
/// language is not JP, KR, CN, SC or TW, upper-cases it; in French, removes the accents of
/// capitals whatever `upper` is.
void GXCharToChar(char* dst, std::size_t dstSize, const char* src, bool upper);
/// Upper-cases each character in place (`GXCharToUpper`).
void ToUpperUTF8(char* text);
/// Removes the accents of capitals in place (`GXCharRemoveUppercaseAccents`).
void RemoveUppercaseAccentsUTF8(char* text);
/// a-z and 224-253 lose 32; other code points are unchanged.
void GXCharToUpper(unsigned short* codePoint);
/// 192, 194 -> 'A'; 199 -> 'C'; 200-203 -> 'E'; 206, 207 -> 'I'; 212 -> 'O'; 216, 217 -> 'U'.
void GXCharRemoveUppercaseAccents(unsigned short* codePoint);

/// Formats `value` into `buf`, which holds `bufLen + 1` bytes, grouping digits by three when
/// `group` is true and the language groups numbers of that size ('.' DE, ',' EN and JP, a space
/// otherwise: from 1000 in DE, EN, IT; from 10000 in FR, SP, JP; never in the other languages). A
/// number that does not fit gives an empty text and a log line; a negative `bufLen` writes nothing.
void FormatNumber(char* buf, int value, int bufLen, bool group);
