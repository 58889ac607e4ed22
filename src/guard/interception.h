// One connection the guard tore down, as it tells those who listen: the count and the window's
// caption, and whatever keeps a record.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vantorel {

struct Interception {
    std::chrono::system_clock::time_point time;
    // Addresses in network byte order read as numbers (1.2.3.4 is 0x04030201 on a little-endian
    // machine), ports in network order in the low 16 bits, as the connection table gives them.
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;
    std::uint32_t processId = 0;  // 0 when the system named no owner
    std::string list;             // the list that holds the remote address ("sw2.def", "level1.gz")
    std::string label;            // the label of the range that holds it; empty for sw2.def or none

    // "list: label", or the list alone when there is no label: how a record names the reason.
    std::string Reason() const { return label.empty() ? list : list + ": " + label; }
};

class InterceptionObserver {
public:
    InterceptionObserver() = default;
    InterceptionObserver(const InterceptionObserver&) = delete;
    InterceptionObserver& operator=(const InterceptionObserver&) = delete;
    virtual ~InterceptionObserver() = default;

    // A teardown was accepted; `count` is the count of attempts intercepted with it included.
    virtual void Intercepted(const Interception& interception, std::int32_t count) = 0;

    // A sweep ended (or gave way to a newer one): every interception it made has been told.
    virtual void SweepEnded() {}
};

}  // namespace vantorel
