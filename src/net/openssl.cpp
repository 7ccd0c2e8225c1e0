/*
 * Sets up OpenSSL's providers once per process and turns its error queue into text.
 */
#include "net/openssl.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace talvoran {

void prepare_openssl() {
    // Loading any provider by hand stops OpenSSL from loading the default one itself, so both are
    // named.
    static const Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload> providers[] = {
        Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload>(OSSL_PROVIDER_load(nullptr, "default")),
        Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload>(OSSL_PROVIDER_load(nullptr, "legacy")),
    };
}

std::string take_openssl_error() {
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    ERR_clear_error();
    return reason ? reason : "neznámá chyba";
}

}  // namespace talvoran
