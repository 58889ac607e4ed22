/*
 * Fetches the IPv4 TCP table, with each row's owning process id, into a buffer of 32-bit words
 * that is kept across calls. The buffer is grown and the fetch retried when GetExtendedTcpTable
 * answers ERROR_INSUFFICIENT_BUFFER. A teardown sets the connection's row to the delete state.
 */
#include "platform/win32/connection_table_win32.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstring>

namespace vantorel::win32 {

namespace {

// MIB_TCPROW_OWNER_PID holds six DWORDs, so each row takes 6 words after the single count word.
constexpr std::size_t kWordsPerRow = sizeof(MIB_TCPROW_OWNER_PID) / sizeof(std::uint32_t);

// For example, kInitialRows gives 1 + 1001 * 6 = 6007 words, or 24028 bytes.
std::size_t WordsFor(std::uint32_t rows) { return 1 + static_cast<std::size_t>(rows) * kWordsPerRow; }

}  // namespace

Win32ConnectionTable::Win32ConnectionTable() : buffer_(WordsFor(kInitialRows), 0) {}

std::uint32_t Win32ConnectionTable::Fetch(std::vector<platform::TcpConnection>& rows) {
    rows.clear();
    DWORD status = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < kFetchAttempts; ++attempt) {
        buffer_[0] = 0;
        auto size = static_cast<DWORD>(BufferBytes());
        status = ::GetExtendedTcpTable(buffer_.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
        if (status == NO_ERROR) {
            // Never trust the count beyond the rows the buffer holds.
            auto capacity = static_cast<std::uint32_t>((buffer_.size() - 1) / kWordsPerRow);
            std::uint32_t count = std::min<std::uint32_t>(buffer_[0], capacity);
            rows.reserve(count);
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data() + 1);
            for (std::uint32_t i = 0; i < count; ++i) {
                MIB_TCPROW_OWNER_PID row;
                // Each row is copied out of the byte buffer instead of being read through a cast
                // pointer.
                std::memcpy(&row, bytes + static_cast<std::size_t>(i) * sizeof row, sizeof row);
                rows.push_back({row.dwState, row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort,
                                row.dwOwningPid});
            }
            return NO_ERROR;
        }
        // Any other error, or a size answer no larger than the buffer already is, ends the call
        // with that status instead of a retry.
        if (status != ERROR_INSUFFICIENT_BUFFER || size <= BufferBytes()) return status;
        // Room for what the system asks, and an eighth more so a table still growing between the
        // two calls fits the next fetch; the buffer is kept for later fetches.
        std::uint32_t needed = (size - 4 + sizeof(MIB_TCPROW_OWNER_PID) - 1) / sizeof(MIB_TCPROW_OWNER_PID);
        // The row count rounds up the bytes beyond the 4-byte count; for example, 24028 bytes give
        // (24024 + 23) / 24 = 1001 rows. A table larger than kMaxRows is refused with the system's
        // status.
        if (needed > kMaxRows) return status;
        // For example, 2000 needed rows grow the buffer to 2000 + 250 + 16 = 2266 rows, never
        // beyond kMaxRows.
        std::uint32_t grown = std::min(kMaxRows, needed + needed / 8 + 16);
        buffer_.assign(WordsFor(grown), 0);
    }
    // After kFetchAttempts answers that asked for more room, the last status is returned and
    // `rows` stays empty.
    return status;
}

// The row is matched by its addresses and ports alone: its state and owning process play no part,
// and SetTcpEntry's status is returned as it is.
std::uint32_t Win32ConnectionTable::TearDown(const platform::TcpConnection& row) {
    MIB_TCPROW entry{};
    entry.dwState = MIB_TCP_STATE_DELETE_TCB;
    entry.dwLocalAddr = row.localAddr;
    entry.dwLocalPort = row.localPort;
    entry.dwRemoteAddr = row.remoteAddr;
    entry.dwRemotePort = row.remotePort;
    return ::SetTcpEntry(&entry);
}

}  // namespace vantorel::win32
