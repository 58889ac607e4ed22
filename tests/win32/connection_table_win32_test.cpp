// The IP Helper table under Wine, with real loopback connections: a table far beyond the room the
// first fetch has is read whole, every row with its addresses and ports as the system gives them.
// Not proven here: the owning process (Wine reports 0 for every row) and the teardown (Wine's
// SetTcpEntry closes nothing); the real teardown is proven natively in tests/linux/.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/connection_table_win32.h"

namespace vantorel {
namespace {

TEST(ConnectionTableWin32, ATableBeyondTheFirstRoomIsReadWholeWithAddressesAndPorts) {
    WSADATA wsa;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, SOMAXCONN), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    constexpr int kConnections = 1200;  // 2,400 rows: more than twice the first fetch's room
    std::vector<SOCKET> sockets;
    for (int i = 0; i < kConnections; ++i) {
        SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
        SOCKET server = ::accept(listener, nullptr, nullptr);
        ASSERT_NE(server, INVALID_SOCKET) << i;
        sockets.push_back(client);
        sockets.push_back(server);
    }

    win32::Win32ConnectionTable table;
    const std::size_t firstRoom = table.BufferBytes();
    std::vector<platform::TcpConnection> rows;
    for (int fetch = 0; fetch < 2; ++fetch) {  // the second in the room the first made
        ASSERT_EQ(table.Fetch(rows), platform::kNoError);
        int toListener = 0, fromListener = 0;
        for (const platform::TcpConnection& row : rows) {
            if (row.state != platform::kTcpStateEstablished || row.localAddr != address.sin_addr.s_addr) continue;
            if (row.remotePort == address.sin_port && row.remoteAddr == address.sin_addr.s_addr) ++toListener;
            if (row.localPort == address.sin_port) ++fromListener;
        }
        EXPECT_EQ(toListener, kConnections) << "fetch " << fetch;
        EXPECT_EQ(fromListener, kConnections) << "fetch " << fetch;
        EXPECT_GE(rows.size(), 2u * kConnections + 1);
    }
    EXPECT_GT(table.BufferBytes(), firstRoom) << "the room grew and was kept";

    for (SOCKET s : sockets) ::closesocket(s);
    ::closesocket(listener);
    ::WSACleanup();
}

}  // namespace
}  // namespace vantorel
