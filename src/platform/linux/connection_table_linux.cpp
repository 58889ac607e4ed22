/*
 * Reads the kernel's IPv4 TCP socket table over a sock_diag netlink socket and returns each socket
 * as a connection row, with its state renumbered to the Windows values. Fetch sends one dump
 * request and stores each socket's full kernel id and inode at the same index as its row in ids_
 * and inodes_. OwnerOf and TearDown find rows there, so they answer from the latest fetch.
 * TearDown sends a destroy request and turns the kernel's acknowledgement into Windows-style error
 * numbers. Each request takes a fresh sequence number, so replies left over from earlier requests
 * are skipped.
 */
#include "platform/linux/connection_table_linux.h"

#include "platform/linux/processes_linux.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantorel::linux_platform {

namespace {

// The buffer is sized once in the constructor and reused by both the dump and the teardown reads.
constexpr std::size_t kReceiveBytes = 256 * 1024;  // larger reads let the kernel pack more rows per call

struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

Request MakeRequest(std::uint16_t type, std::uint16_t flags, std::uint32_t sequence) {
    Request request;
    // Zeroing leaves the address, port, cookie and interface fields of the id at zero. A state
    // mask of ~0u asks for sockets in every state.
    std::memset(&request, 0, sizeof request);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = flags;
    request.header.nlmsg_seq = sequence;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    return request;
}

bool SendRequest(int fd, const Request& request) {
    // A zeroed netlink address with pid 0 names the kernel. A short send counts as failure, and
    // only EINTR is retried.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        ssize_t sent =
            ::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        if (sent == static_cast<ssize_t>(sizeof request)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

bool SameTuple(const inet_diag_sockid& id, const platform::TcpConnection& row) {
    // Only the first word of each address array is compared, which is where an IPv4 address sits.
    // Ports are compared in network order, as they were fetched.
    return id.idiag_src[0] == row.localAddr && id.idiag_dst[0] == row.remoteAddr && id.idiag_sport == row.localPort &&
           id.idiag_dport == row.remotePort;
}

}  // namespace

LinuxConnectionTable::LinuxConnectionTable()
    : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)), receive_(kReceiveBytes) {}

LinuxConnectionTable::~LinuxConnectionTable() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint32_t LinuxConnectionTable::WindowsState(std::uint8_t linuxState) {
    switch (linuxState) {
        case TCP_ESTABLISHED: return platform::kTcpStateEstablished;
        case TCP_SYN_SENT: return platform::kTcpStateSynSent;
        case TCP_SYN_RECV: return platform::kTcpStateSynReceived;
        case TCP_FIN_WAIT1: return platform::kTcpStateFinWait1;
        case TCP_FIN_WAIT2: return platform::kTcpStateFinWait2;
        case TCP_TIME_WAIT: return platform::kTcpStateTimeWait;
        case TCP_CLOSE: return platform::kTcpStateClosed;
        case TCP_CLOSE_WAIT: return platform::kTcpStateCloseWait;
        case TCP_LAST_ACK: return platform::kTcpStateLastAck;
        case TCP_LISTEN: return platform::kTcpStateListen;
        case TCP_CLOSING: return platform::kTcpStateClosing;
        case 12: return platform::kTcpStateSynReceived;  // TCP_NEW_SYN_RECV: a request not yet accepted
        // Any state not listed here reads as closed.
        default: return platform::kTcpStateClosed;
    }
}

bool LinuxConnectionTable::Dump(std::vector<platform::TcpConnection>& rows) {
    rows.clear();
    ids_.clear();
    inodes_.clear();
    // The clears happen before the fd check, so rows, ids_ and inodes_ stay the same length on
    // every path.
    if (fd_ < 0) return false;
    std::uint32_t sequence = ++sequence_;
    if (!SendRequest(fd_, MakeRequest(SOCK_DIAG_BY_FAMILY, NLM_F_REQUEST | NLM_F_DUMP, sequence))) return false;
    for (;;) {
        ssize_t got = ::recv(fd_, receive_.data(), receive_.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The dump ends only at NLMSG_DONE, so an empty read before it counts as failure.
        if (got == 0) return false;
        int left = static_cast<int>(got);
        for (auto* header = reinterpret_cast<nlmsghdr*>(receive_.data()); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_seq != sequence) continue;  // an answer to an earlier request
            if (header->nlmsg_type == NLMSG_DONE) return true;
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            // Messages too short to hold a diag header are skipped rather than read past their
            // end.
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (message->idiag_family != AF_INET) continue;
            const inet_diag_sockid& id = message->id;
            // The owner stays 0 here. It is looked up only on demand, through OwnerOf.
            rows.push_back(platform::TcpConnection{WindowsState(message->idiag_state), id.idiag_src[0],
                                                   id.idiag_sport, id.idiag_dst[0], id.idiag_dport, 0});
            ids_.push_back(id);
            inodes_.push_back(message->idiag_inode);
        }
    }
}

std::uint32_t LinuxConnectionTable::Fetch(std::vector<platform::TcpConnection>& rows) {
    constexpr std::uint32_t kGenFailure = 31;
    if (Dump(rows)) return platform::kNoError;
    // Dump can fail after pushing some rows. These clears make a failed fetch leave rows empty, as
    // the interface promises.
    rows.clear();
    ids_.clear();
    inodes_.clear();
    return kGenFailure;
}

std::uint32_t LinuxConnectionTable::OwnerOf(const platform::TcpConnection& row) {
    // This is a linear search over the last fetch, and the first row with the same four-tuple
    // wins. A row not found answers 0.
    auto found = std::find_if(ids_.begin(), ids_.end(), [&](const inet_diag_sockid& id) { return SameTuple(id, row); });
    return found == ids_.end() ? 0 : SocketOwner(inodes_[static_cast<std::size_t>(found - ids_.begin())]);
}

std::uint32_t LinuxConnectionTable::TearDown(const platform::TcpConnection& row) {
    constexpr std::uint32_t kAccessDenied = 5, kGenFailure = 31, kNotFound = 1168;
    if (fd_ < 0) return kGenFailure;

    Request request = MakeRequest(SOCK_DESTROY, NLM_F_REQUEST | NLM_F_ACK, ++sequence_);
    auto found = std::find_if(ids_.begin(), ids_.end(), [&](const inet_diag_sockid& id) { return SameTuple(id, row); });
    if (found != ids_.end()) {
        // The fetched id carries the kernel's cookie and interface along with the four-tuple.
        request.body.id = *found;
    } else {
        // A row not found in the last fetch is named by its four-tuple alone, with both cookie
        // words set to "no cookie". The ports are narrowed from the low 16 bits.
        request.body.id.idiag_src[0] = row.localAddr;
        request.body.id.idiag_dst[0] = row.remoteAddr;
        request.body.id.idiag_sport = static_cast<std::uint16_t>(row.localPort);
        request.body.id.idiag_dport = static_cast<std::uint16_t>(row.remotePort);
        request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
        request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    }
    if (!SendRequest(fd_, request)) return kGenFailure;
    for (;;) {
        ssize_t got = ::recv(fd_, receive_.data(), receive_.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return kGenFailure;
        int left = static_cast<int>(got);
        for (auto* header = reinterpret_cast<nlmsghdr*>(receive_.data()); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            // Only this request's reply counts. NLM_F_ACK makes the kernel answer with an
            // NLMSG_ERROR message whose error is 0 on success.
            if (header->nlmsg_seq != request.header.nlmsg_seq || header->nlmsg_type != NLMSG_ERROR) continue;
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return kGenFailure;
            // The kernel reports a negative errno, which is negated here. For example, -EPERM
            // becomes EPERM and is returned as kAccessDenied.
            int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
            if (error == 0) return platform::kNoError;
            if (error == EPERM || error == EACCES) return kAccessDenied;
            if (error == ENOENT) return kNotFound;
            return kGenFailure;
        }
    }
}

}  // namespace vantorel::linux_platform
