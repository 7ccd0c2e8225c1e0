#include <cstdint>

#include "core/encodings.h"
#include "fuzz_input.h"
#include "net/certificate.h"
#include "net/certificate_check.h"

// A doctor's PKCS#12 file as uploaded, opened with the password that the seeds were written with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talvoran;
    const std::string base64 = encode_base64(fuzz::Input(data, size).rest());
    fuzz::refusal_allowed([&] {
        const Certificate certificate = Certificate::open(base64, "secret");
        certificate.common_name();
        certificate.issuer_common_name();
        certificate.is_valid_now();
        certificate.chain_pem();
    });
    check_pkcs12_certificate("lekar.p12", base64, "secret", "Certifikát");
    return 0;
}
