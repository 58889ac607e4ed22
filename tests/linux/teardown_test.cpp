// The real sweep against real loopback connections through the Linux connection table, in a private
// network namespace: a listed peer is aborted and reported once (its addresses as the table gave
// them, with this process as its owner and its program in the history), unlisted ones keep working,
// a table of thousands of rows is swept whole, and a refused teardown reports nothing. Needs root;
// without it every test here skips and says why.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <tuple>

#include "fakes/fake_file_system.h"
#include "fakes/fake_message_pump.h"
#include "guard/sweep.h"
#include "history/history_recorder.h"
#include "linux/loopback.h"
#include "platform/linux/connection_table_linux.h"
#include "platform/linux/processes_linux.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using linux_platform::LinuxConnectionTable;

// Each test enters a namespace of its own, so it sees only its own sockets; 127.0.0.200 (last byte
// 200: a negative key) is listed.
class RealTeardown : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = TeardownUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        std::string failed = EnterPrivateNetwork();
        if (!failed.empty())
            GTEST_SKIP() << "no private network namespace (" << failed
                         << "); the sweep would touch other people's connections";
        table_ = std::make_unique<LinuxConnectionTable>();
        ASSERT_TRUE(table_->Ok());
        sweep_ = std::make_unique<ConnectionSweep>(*table_, pump_, list_,
                                                   [this](const Interception& i) { seen_.push_back(i); });
    }

    std::unique_ptr<LinuxConnectionTable> table_;
    FakePump pump_;
    Blocklist list_{DefinitionList::FromText(std::to_string(static_cast<std::int32_t>(AddressField("127.0.0.200"))))};
    std::vector<Interception> seen_;
    std::unique_ptr<ConnectionSweep> sweep_;
};

TEST_F(RealTeardown, AListedPeerAmongThousandsOfRowsIsAbortedAndReportedOnce) {
    ASSERT_TRUE(AllowOpenFiles(8192));
    Listener unlisted = Listen("127.0.0.3");
    Listener listed = Listen("127.0.0.200");
    std::vector<Connection> background;
    for (int i = 0; i < 1200; ++i) {
        background.push_back(Connect(unlisted));
        ASSERT_TRUE(background.back().server);
    }
    Connection toListed = Connect(listed);
    ASSERT_TRUE(toListed.server);

    sweep_->SweepConnections();
    const SweepResult& last = sweep_->LastSweep();
    EXPECT_EQ(std::make_tuple(last.rows, last.requested, last.intercepted), std::make_tuple(2u + 2 * 1201, 1u, 1u));
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(std::make_tuple(seen_[0].remoteAddr, seen_[0].localAddr, seen_[0].list),
              std::make_tuple(AddressField("127.0.0.200"), AddressField("127.0.0.1"), std::string("sw2.def")));
    EXPECT_EQ(seen_[0].processId, static_cast<std::uint32_t>(::getpid())) << "found by the socket's inode";
    FakeFileSystem files;
    linux_platform::LinuxProcesses processes;
    HistoryLog log(files, "C:\\Vantorel", nullptr);
    HistoryRecorder(processes, log).Intercepted(seen_[0], 1);  // written as the recorder ends
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string& written = files.files["C:\\Vantorel\\history.csv"];
    EXPECT_NE(written.find("," + std::to_string(::getpid()) + "," + self + ",sw2.def\r\n"), std::string::npos)
        << written;
    EXPECT_EQ(ReadError(toListed.client.get()), ECONNABORTED) << "the listed connection was aborted";
    EXPECT_EQ(ReadError(background.back().client.get()), EAGAIN) << "an unlisted connection is still open";

    // The aborted socket is gone from the table: a later sweep asks for nothing more.
    sweep_->SweepConnections();
    EXPECT_EQ(std::make_tuple(last.requested, seen_.size()), std::make_tuple(0u, std::size_t{1}));
}

TEST_F(RealTeardown, WithoutTheRightToTearDownNothingIsCounted) {
    Listener listed = Listen("127.0.0.200");
    Connection connection = Connect(listed);
    ASSERT_TRUE(connection.server);

    // In a child process run as nobody, as the program run without administrator rights, the kernel
    // refuses every teardown; the child reports through its exit code: 0 all as expected, else the
    // first check that failed.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setuid(65534) != 0) ::_exit(10);
        for (int i = 0; i < 3; ++i) sweep_->SweepConnections();
        ::_exit(sweep_->LastSweep().requested != 1 ? 11 : !seen_.empty() ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid failed, 11 no request, 12 reported";
    EXPECT_EQ(ReadError(connection.client.get()), EAGAIN) << "the connection is untouched";
}

}  // namespace
}  // namespace vantorel
