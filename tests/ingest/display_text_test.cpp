/*
 * Checks that displayText keeps printable ASCII, shows control bytes and DEL as Unicode control
 * pictures, and maps high bytes as Windows-1252, keeping undefined 0x81 as U+0081.
 */
#include "ingest/display_text.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(DisplayText, ControlCharactersBecomePicturesAndHighBytesWindows1252) {
    EXPECT_EQ(displayText("OK"), "OK");
    EXPECT_EQ(displayText(std::string("A\0B", 3)), "A\u2400B");
    EXPECT_EQ(displayText("\r\n\x1F\x7F"), "\u240D\u240A\u241F\u2421");
    EXPECT_EQ(displayText("\x80\x85\x9F"), "\u20AC\u2026\u0178");
    EXPECT_EQ(displayText("\xE9\xFF"), "\u00E9\u00FF");
    EXPECT_EQ(displayText("\x81"), "\u0081");
}

}  // namespace
}  // namespace orvex
