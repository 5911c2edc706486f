// Texts of the model are single-byte (the Windows-1252 code page of the logs). This turns them
// into UTF-8 for display, with control characters shown as their Unicode control pictures so one
// line always stays one line.
#pragma once

#include <string>
#include <string_view>

namespace orvex {

// Unicode code point of a Windows-1252 byte (undefined bytes map to the C1 code point).
char32_t windows1252ToUnicode(unsigned char byte);
// UTF-8; 0x00-0x1F become U+2400 + code, 0x7F becomes U+2421.
std::string displayText(std::string_view singleByteText);

}  // namespace orvex
