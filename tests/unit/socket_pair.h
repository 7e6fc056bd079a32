// A connected pair of Unix stream sockets for the unit tests of a desktop's exchange on
// its socket: the test plays the peer on one end, writing what it answers before the
// exchange starts (or closing its end), so that nothing waits on another thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace quindarvel {

class SocketPair {
public:
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    // A pair on which the peer has written these bytes, if any, and perhaps closed its end.
    SocketPair(const std::string& peer_writes, bool peer_closes) : SocketPair() {
        if (!peer_writes.empty()) PeerWrites(peer_writes);
        if (peer_closes) PeerCloses();
    }
    ~SocketPair() {
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int ours() const { return fds_[0]; }
    void PeerWrites(const std::string& bytes) const {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void PeerCloses() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    std::string PeerReads(std::size_t size) const {
        std::string got(size, '\0');
        EXPECT_EQ(read(fds_[1], got.data(), size), static_cast<ssize_t>(size));
        return got;
    }
    // Bytes the peer sent that are still waiting to be read on our side.
    int Unread() const {
        int n = 0;
        ioctl(fds_[0], FIONREAD, &n);
        return n;
    }

private:
    int fds_[2] = {-1, -1};
};

}  // namespace quindarvel
