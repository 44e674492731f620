// Fonts: the system's font names and the fonts that stand in for them here.
//
// Layouts, windows and reports keep the original names (Verdana, MS Sans
// Serif, Small Fonts, Arial, Times New Roman); registerFontSubstitutes()
// tells Qt which installed font draws each: Verdana, MS Sans Serif and Small
// Fonts -> DejaVu Sans, Arial -> Liberation Sans, Times New Roman ->
// Liberation Serif (metric-compatible where one exists). Call it once at
// start-up, before the first window or page is laid out; calling it again
// changes nothing. The program, its command line and the tests call it the
// same way, so printed pages are the same wherever they are made.
#pragma once

namespace vs::platform {

void registerFontSubstitutes();

}  // namespace vs::platform
