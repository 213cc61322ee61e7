// How long one query round of 2000 servers takes: 2000 loopback ports answered by the responder,
// timed from the refresh until every entry has answered. Not a test; prints the time.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "launcher/ServerQuery.h"
#include "tests/peers/query_responder/QueryResponder.h"

using namespace std::chrono;
using namespace std::chrono_literals;

// Optional argument: the socket's receive buffer in bytes (0 keeps the system's).
int main(int argc, char** argv) {
  constexpr size_t kServers = 2000;
  qor::test::QueryResponder responder(kServers);
  std::vector<std::string> addresses;
  for (size_t i = 0; i < kServers; ++i) addresses.push_back(responder.address(i));

  qor::launcher::ServerQueryOptions options;
  if (argc > 1) options.receiveBuffer = std::atoi(argv[1]);
  std::printf("%zu servers, receive buffer %d bytes\n", kServers, options.receiveBuffer);
  qor::launcher::ServerQuery query(options);
  int failures = 0;
  for (int round = 0; round < 3; ++round) {
    // Each round answers with a name of its own, so only this round's answers count.
    qor::test::ResponderPlan plan;
    plan.name = "round " + std::to_string(round + 1);
    responder.SetPlan(plan);
    size_t askedBefore = responder.SeenCount();
    auto start = steady_clock::now();
    if (round == 0) {
      query.SetAddresses(addresses);
    } else {
      query.RequestRefresh();
    }
    size_t answered = 0;
    while (steady_clock::now() - start < 3s) {
      answered = 0;
      for (const auto& info : query.Snapshot()) answered += info.name == plan.name;
      if (answered == kServers) break;
      std::this_thread::sleep_for(1ms);
    }
    double ms = duration<double, std::milli>(steady_clock::now() - start).count();
    bool whole = answered == kServers;
    std::printf("round %d: %zu of %zu servers answered in %.1f ms (%zu requests reached the servers)%s\n", round + 1,
                answered, kServers, ms, responder.SeenCount() - askedBefore, whole ? "" : ", not within one 3 s cycle");
    failures += !whole;
    std::this_thread::sleep_for(200ms);
  }
  return failures == 0 ? 0 : 1;
}
