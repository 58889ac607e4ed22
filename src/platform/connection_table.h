// The system's table of IPv4 TCP connections: the rows as values, each with the process that owns
// it where the system names one, and the teardown of one row. Buffer sizing and retries are the
// implementation's business.
#pragma once

#include <cstdint>
#include <vector>

namespace vantorel::platform {

// One connection. Addresses are in network byte order (so read on a little-endian machine, 1.2.3.4
// is 0x04030201); ports are in network order in the low 16 bits. The state uses the Windows
// numbering.
struct TcpConnection {
    std::uint32_t state = 0;
    std::uint32_t localAddr = 0;
    std::uint32_t localPort = 0;
    std::uint32_t remoteAddr = 0;
    std::uint32_t remotePort = 0;
    std::uint32_t owningPid = 0;  // 0 when the system names no owner
};

inline constexpr std::uint32_t kTcpStateClosed = 1;
inline constexpr std::uint32_t kTcpStateListen = 2;
inline constexpr std::uint32_t kTcpStateSynSent = 3;
inline constexpr std::uint32_t kTcpStateSynReceived = 4;
inline constexpr std::uint32_t kTcpStateEstablished = 5;
inline constexpr std::uint32_t kTcpStateFinWait1 = 6;
inline constexpr std::uint32_t kTcpStateFinWait2 = 7;
inline constexpr std::uint32_t kTcpStateCloseWait = 8;
inline constexpr std::uint32_t kTcpStateClosing = 9;
inline constexpr std::uint32_t kTcpStateLastAck = 10;
inline constexpr std::uint32_t kTcpStateTimeWait = 11;
inline constexpr std::uint32_t kTcpStateDeleteTcb = 12;  // a connection being torn down

// Results of the calls, with the system's codes.
inline constexpr std::uint32_t kNoError = 0;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;

class ConnectionTable {
public:
    ConnectionTable() = default;
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;
    virtual ~ConnectionTable() = default;

    // Reads the whole table into `rows` (its former content replaced, its capacity kept for the
    // next fetch), in the system's order. Returns kNoError, or the system's error with `rows`
    // empty.
    virtual std::uint32_t Fetch(std::vector<TcpConnection>& rows) = 0;

    // Asks the system to tear the connection of `row` (as fetched) down. Returns kNoError when the
    // system accepted the request.
    virtual std::uint32_t TearDown(const TcpConnection& row) = 0;

    // The process that owns the connection of `row` (as fetched), 0 when the system names none.
    // Asked only of rows about to be torn down, so a table that must search for owners (Linux)
    // spends nothing on the rest; this default answers the row's own field.
    virtual std::uint32_t OwnerOf(const TcpConnection& row) { return row.owningPid; }
};

}  // namespace vantorel::platform
