#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "features/drug_agency/xml_lines.h"

// The `Zprava` block that every request to the agency carries, and the identifiers in it.
namespace talvoran::drug_agency {

inline constexpr std::string_view erecept_schema_version = "202501A";
inline constexpr std::string_view epoukaz_schema_version = "202605A";

/// Seeds of the message identifiers: each kind of request adds its own offset to the id it names.
inline constexpr std::uint64_t seed_ping_zep = 77777;
inline constexpr std::uint64_t seed_local_answer = 100000;
inline constexpr std::uint64_t seed_cancel = 200000;
inline constexpr std::uint64_t seed_status = 300000;
inline constexpr std::uint64_t seed_medication_record = 500000;

/// Shaped as a version-4 UUID, made from the clock and the seed. `clock_ns` is the nanoseconds since 1970.
std::string new_soap_message_id(std::uint64_t seed, std::uint64_t clock_ns);
std::string new_soap_message_id(std::uint64_t seed);

/// "TALVORAN" and four digits of the program's version.
std::string sukl_client_software_id(std::string_view version);
std::string sukl_client_software_id();

/// For a document that the agency gave no identifier: 9 characters for a voucher, "P" and 11 for a prescription.
std::string generate_local_document_id(std::uint64_t seed, bool voucher, std::uint64_t clock_s);
std::string generate_local_document_id(std::uint64_t seed, bool voucher);

/// "2026-03-01T09:05:07.042+01:00"
std::string sending_time(const LocalTime& time);

/// Writes the block at `level`, under `prefix` ("er:", "erp2:", "ns:").
void write_message_header(XmlLines& xml, int level, std::string_view prefix, std::string_view version,
                          std::string_view message_id, std::string_view sent);

}  // namespace talvoran::drug_agency
