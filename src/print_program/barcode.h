#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print_program/surface.h"

// Code 128 in code set B only, as the prescription identifiers need.
namespace talvoran::print {

/// One entry per module, true for a bar; empty for a blank text.
std::vector<bool> encode_code128b(std::string_view text);
/// The bars span exactly the given width: no quiet zone, no text.
void draw_barcode(Surface& surface, std::string_view value, const Rect& box);
/// Twelve characters in groups of four; anything else without its spaces.
std::string spaced_identifier(std::string_view text);

}  // namespace talvoran::print
