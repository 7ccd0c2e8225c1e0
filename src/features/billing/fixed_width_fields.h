#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The field writers of the insurers' fixed-width files. Widths count characters, one byte each once encoded.
namespace talvoran::billing {

/// Trimmed, cut and padded with blanks on the right.
std::string text_field(std::string_view text, std::size_t width);
/// Right-aligned; 0 is all blanks and a longer number keeps its last digits.
std::string number_field(std::int64_t number, std::size_t width);
/// Right-aligned with `decimals` places; a value below 0.00001 is all blanks.
std::string amount_field(double amount, std::size_t width, int decimals);
/// DDMMYYYY of a date, else the first eight digits of the text.
std::string date_field(std::string_view text);
/// Trimmed, without points, five characters.
std::string diagnosis_field(std::string_view text);
/// The stored amount to cents, halves away from zero.
double rounded_amount(std::string_view text);

}  // namespace talvoran::billing
