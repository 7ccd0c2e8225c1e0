#pragma once

#include <memory>
#include <string>

namespace talvoran {

template <auto Free>
struct FreeWith {
    void operator()(auto* object) const { Free(object); }
};

/// Owns an object of a C library.
template <class T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

/// Loads the legacy ciphers beside the default ones: many doctors' certificates are still encrypted with RC2.
void prepare_openssl();
/// The reason of this thread's last failure, which is then forgotten.
std::string take_openssl_error();

}  // namespace talvoran
