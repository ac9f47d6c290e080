#pragma once
// A loopback port whose connects are never answered: a listener with a
// backlog of 0, filled by connections of its own that it never accepts. The
// kernel then drops every further SYN, as a host that is off or a firewall
// would, so a connect to the port stays in progress for as long as the
// caller is willing to wait.

#include <cstdint>
#include <vector>

namespace corvane::test {

class UnansweredListener {
public:
    // On `port`, or an ephemeral one when 0.
    explicit UnansweredListener(std::uint16_t port = 0);
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int listenFd_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
};

} // namespace corvane::test
