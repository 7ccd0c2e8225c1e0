#include <cstdint>

#include "commands/command_table.h"
#include "features/billing/batch_inputs.h"
#include "features/prescriptions/prescription_input.h"
#include "fuzz_input.h"
#include "records/json.h"

// The arguments of a call as the window sends them, taken into two of the larger inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    fuzz::refusal_allowed([&] {
        auto values = parse_json(fuzz::Input(data, size).rest());
        Arguments arguments("fuzz", values);
        fuzz::refusal_allowed([&] {
            const auto prescription = arguments.take<prescriptions::SavePatientPrescriptionInput>("input");
            // The composition of a prepared medicine travels as text inside its line.
            for (const auto& item : prescription.items)
                fuzz::refusal_allowed([&] { prescriptions::read_iplp_ingredients(item.iplp_json); });
        });
        fuzz::refusal_allowed([&] { arguments.take<billing::CreateBillingBatchInput>("batch"); });
        fuzz::refusal_allowed([&] { arguments.take<std::optional<std::int64_t>>("patientId"); });
    });
    return 0;
}
