#pragma once

#include <string>
#include <string_view>
#include <vector>

// The routines with which every reply of the service is read. Texts are byte strings in code page 936
// (a Chinese character takes two bytes); positions are 1-based byte positions; every search goes
// through FindText/FindTextReverse (text/text_search.h), so a match only begins on a character
// boundary. None of them throws or reports an error: missing markers give empty texts.
namespace jiema {

// The text between the first `left` found from `start` and the next `right` after it; empty when
// either marker is missing. "#引号" in either marker stands for a double quote.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                        bool ignoreCase = false);

// Every text between `left` and the following `right`, into `list` (emptied first). Each item is
// prefix + content + suffix, with the markers kept around it when asked. Items of `limit` bytes or
// more are left out (0: no limit). The next left marker is searched right after the previous one.
// `afterEachItem`, when given, is called after each item: readers on the window thread pass
// PumpBetweenItems (concurrency/ui_event_pump.h) so that a long list keeps the window alive. Returns
// the size of `list`.
int TextBetweenAll(std::string_view text, std::string_view left, std::string_view right,
                   std::vector<std::string>& list, bool ignoreCase = false, int limit = 0,
                   std::string_view prefix = {}, std::string_view suffix = {}, bool keepLeft = false,
                   bool keepRight = false, int start = 1, void (*afterEachItem)() = nullptr);

// The text after the last `marker` (position 0), after the last one within the first
// (size - position) bytes (position > 0), after the first one (position -1) or after the first one
// found from byte `-position` (position < -1). Empty when the marker is missing.
std::string TextAfterMarker(std::string_view text, std::string_view marker, int position = 0,
                            bool ignoreCase = false);

// Decodes the escapes of a JSON reply (\uXXXX, \/, \n, %uXXXX, %XX ...) into code page 936 text.
std::string UnescapeUnicode(std::string_view text);

// The bytes read as UTF-16LE, converted to code page 936.
std::string ReadBytesAsUnicode(std::string_view bytes);

// True for a non-empty text made of the ASCII digits 0 to 9 only.
bool IsAllDigits(std::string_view text);

}  // namespace jiema
