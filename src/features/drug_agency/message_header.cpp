/*
 * Makes the identifiers for agency messages and writes the header block that holds a message's id,
 * schema version, sending time and client software. The identifier makers come in pairs: one form
 * takes its varying input as an argument and gives the same result for the same input, the other
 * fills in the system clock or the program version and passes it on. write_message_header takes
 * the message id and the time from its caller and adds the software id itself.
 */
#include "features/drug_agency/message_header.h"

#include <fmt/format.h>

#include <chrono>

#include "core/version.h"

namespace talvoran::drug_agency {

namespace {

constexpr std::uint64_t multiplier = 0x5851F42D4C957F2DULL;
constexpr std::string_view document_alphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

std::uint64_t clock_since_epoch_ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 would become a huge number in the unsigned cast, so a fixed time
    // replaces it.
    if (since.count() < 0) return 1'700'000'000'000'000'000ULL;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

}  // namespace

std::string new_soap_message_id(std::uint64_t seed, std::uint64_t t) {
    const auto group1 = static_cast<std::uint32_t>(seed * 0x9E3779B9ULL) ^ static_cast<std::uint32_t>(t >> 32);
    const auto group2 = static_cast<std::uint16_t>((t & 0xFFFF) ^ ((seed * 0x85EBULL) & 0xFFFF));
    // The mask clears the top nibble and 4 goes in as the UUID version, so 0x0ABC becomes 0x4ABC.
    // The next group gets the variant bits 10 in the same way.
    const auto group3 = static_cast<std::uint16_t>(((t >> 16) & 0x0FFF) | 0x4000);
    const auto group4 = static_cast<std::uint16_t>(((t >> 48) & 0x3FFF) | 0x8000);
    const std::uint64_t group5 = (t * multiplier + seed) & 0xFFFF'FFFF'FFFFULL;
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", group1, group2, group3, group4, group5);
}

std::string new_soap_message_id(std::uint64_t seed) {
    return new_soap_message_id(seed, clock_since_epoch_ns());
}

std::string sukl_client_software_id(std::string_view version) {
    std::string digits;
    for (const char c : version) {
        if (c >= '0' && c <= '9') digits += c;
    }
    // Zeros go in front: "1.2" gives 0012, while "1.12.34" gives 11234 and is cut to 1123.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "TALVORAN" + digits.substr(0, 4);
}

std::string sukl_client_software_id() {
    return sukl_client_software_id(program_version);
}

std::string generate_local_document_id(std::uint64_t seed, bool voucher, std::uint64_t t) {
    std::uint64_t s = seed * 0x14057B7EF767814FULL + t * multiplier;
    std::string id = voucher ? "" : "P";
    const int length = voucher ? 9 : 11;
    for (int i = 0; i < length; ++i) {
        s = s * multiplier + 1;
        // The mask 31 fits the 32 characters of the alphabet, so the index stays inside it;
        // changing the alphabet's length means changing the mask. The low bits of such a generator
        // repeat after few steps, so higher ones are used.
        id += document_alphabet[(s >> 32) & 31];
    }
    return id;
}

std::string generate_local_document_id(std::uint64_t seed, bool voucher) {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return generate_local_document_id(seed, voucher,
                                      seconds < 0 ? 1'700'000'000ULL : static_cast<std::uint64_t>(seconds));
}

std::string sending_time(const LocalTime& time) {
    return fmt::format("{}.{:03}{}", time.format("%Y-%m-%dT%H:%M:%S"), time.millisecond, time.utc_offset());
}

void write_message_header(XmlLines& xml, int level, std::string_view prefix, std::string_view version,
                          std::string_view message_id, std::string_view sent) {
    const std::string in(prefix);
    xml.open(level, in + "Zprava");
    xml.text(level + 1, in + "ID_Zpravy", message_id);
    xml.raw(level + 1, in + "Verze", version);
    xml.text(level + 1, in + "Odeslano", sent);
    xml.text(level + 1, in + "SW_Klienta", sukl_client_software_id());
    xml.close(level, in + "Zprava");
}

}  // namespace talvoran::drug_agency
