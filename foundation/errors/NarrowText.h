#pragma once
// The one pair of conversions between the wide texts of the system and the narrow texts that
// standard exceptions and compiler-given names carry. The system narrows as UTF-8, so that a
// text of any language survives its way through an exception. Widening reads UTF-8 as well, and
// falls back to the ANSI code page for a text that is no valid UTF-8: the runtime's own messages
// come in that code page on a localised Windows.
#include <string>
#include <string_view>

std::string ToNarrowText(std::wstring_view text);
// The text in the given Windows code page; the log file, for one, is written in the ANSI one.
std::string ToNarrowText(std::wstring_view text, unsigned codePage);
std::wstring FromNarrowText(std::string_view text);
