// The IP Helper connection table: GetExtendedTcpTable with the owning process of every row, into a
// buffer kept between fetches and grown when the system asks for more room; SetTcpEntry with the
// state "delete" for a teardown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/connection_table.h"

namespace vantorel::win32 {

class Win32ConnectionTable final : public platform::ConnectionTable {
public:
    // Room for this many rows from the start.
    static constexpr std::uint32_t kInitialRows = 1001;
    // Fetches per call: a table that grows between the size answer and the next fetch gets a few
    // more tries, never an endless loop.
    static constexpr int kFetchAttempts = 4;
    // The largest table made room for (far beyond any real machine).
    static constexpr std::uint32_t kMaxRows = 4'000'000;

    Win32ConnectionTable();
    std::uint32_t Fetch(std::vector<platform::TcpConnection>& rows) override;
    std::uint32_t TearDown(const platform::TcpConnection& row) override;

    // Bytes of the buffer kept between fetches.
    std::size_t BufferBytes() const { return buffer_.size() * sizeof(std::uint32_t); }

private:
    std::vector<std::uint32_t> buffer_;  // 32-bit words: the entry count, then the rows
};

}  // namespace vantorel::win32
