#include <cstdint>

#include "core/text.h"
#include "features/billing/insurer_check.h"
#include "features/cash/eet_registration.h"
#include "features/codebooks/vaccine_batches.h"
#include "features/updates/update_check.h"
#include "features/vaccinations/register_transport.h"
#include "features/vaccinations/vaccine_codebook_sync.h"
#include "fuzz_input.h"
#include "records/json.h"
#include "records/reader.h"

// The answers of the other services: the sales registration, the vaccine batches and the vaccination register, the
// manifest of a published release, and the insurer's checker with the name of the file that it is given. The first
// byte chooses the reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    fuzz::Input input(data, size);
    const std::size_t reader = input.choose(5);
    const std::string answer(input.rest());
    fuzz::refusal_allowed([&] {
        switch (reader) {
            case 0:
                cash::read_eet_reply(answer);
                break;
            case 1:
                codebooks::parse_sukl_vaccine_batches(answer, "fuzz", "");
                codebooks::parse_sukl_vaccine_batches(answer, "fuzz", "0012345");
                break;
            case 2:
                vaccinations::isin_error_message(400, answer);
                vaccinations::isin_accepted({200, answer});
                vaccinations::vaccine_codebook_rows(parse_json(answer), "https://register.invalid/");
                break;
            case 3:
                billing::checker_file_name(answer);
                bytes_to_text_lossy(answer);
                break;
            default: {
                const auto manifest = from_json_text<updates::AppUpdateManifest>(answer);
                updates::parse_version_numbers(manifest.version);
                updates::is_newer_version(manifest.version, "1.2.3");
                break;
            }
        }
    });
    return 0;
}
