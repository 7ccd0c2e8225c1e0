/*
 * Runs one input through the readers of the drug agency's answers. The first byte picks the status
 * and the remaining bytes are the body, which the element lookups, the acceptance test and the row
 * reader each get unchanged. Results are dropped, so a run fails only by crashing or by an
 * exception that escapes.
 */
#include <array>
#include <cstdint>
#include <string_view>

#include "features/drug_agency/medication_record.h"
#include "features/drug_agency/soap_text.h"
#include "fuzz_input.h"

// An answer of the drug agency's services, read for what each exchange takes from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    using namespace talvoran::drug_agency;
    constexpr std::array<std::string_view, 8> names = {"Stav",      "StavPoukazu", "StavSchvalovani", "ID_Dokladu",
                                                       "ID_Podani", "Chyba",       "Predpis",         "Fault"};
    fuzz::Input input(data, size);
    // An odd first byte gives HTTP_200; an even one, or an empty input, gives HTTP_500.
    const std::string_view status = input.choose(2) ? "HTTP_200" : "HTTP_500";
    const std::string_view answer = input.rest();
    for (const auto name : names) {
        find_soap_element_text(answer, name);
        collect_soap_elements(answer, name);
    }
    soap_answer_accepted(status, answer);
    // Only the row reader may refuse with a Failure; one thrown by the calls above would end the
    // run.
    fuzz::refusal_allowed([&] {
        rows_from_answer(answer, "2026-12-31", "12345678", "12345678",
                         [](const std::vector<std::string>&) { return std::map<std::string, CodebookDrug>(); });
    });
    return 0;
}
