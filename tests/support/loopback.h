#pragma once

#include <cstdint>

namespace talvoran::test {

/// A socket that listens on a port of 127.0.0.1 which the system chose.
class Listener {
public:
    Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();

    int descriptor() const { return descriptor_; }
    std::uint16_t port() const { return port_; }

private:
    int descriptor_;
    std::uint16_t port_;
};

/// A port on which nothing listens just now.
inline std::uint16_t free_port() {
    return Listener().port();
}

}  // namespace talvoran::test
