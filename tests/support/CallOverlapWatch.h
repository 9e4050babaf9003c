#pragma once

#include <memory>
#include <string>

#include "tools/standin-server/Server.h"

namespace velmora::test {

// Tells whether a client's calls overlap at the stand-in. Calls of
// `heldPath` are held for up to `holdSeconds` of real time before their
// answer (cut short when a call of `otherPath` comes); a call of
// `otherPath` that arrives while one is held is an overlap. Both paths
// answer through the handlers given, normally the services' own.
class CallOverlapWatch {
public:
    CallOverlapWatch(standin::Server& server, const std::string& heldPath,
                     standin::Server::Handler heldAnswer, const std::string& otherPath,
                     standin::Server::Handler otherAnswer, double holdSeconds);

    // Holds the saved items' fetch (getProfiles) and watches for the
    // deletion of one (removeContainerFromProfile), both answered by the
    // stand-in's own services.
    static CallOverlapWatch savedItemsAndDeletion(standin::Server& server, double holdSeconds);

    bool overlapped() const;
    int otherCalls() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace velmora::test
