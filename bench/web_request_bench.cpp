#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/WebRequest.h"

namespace {

// What the frame loop pays for web requests each frame: nothing in flight (every frame of the game
// as it is), and N requests waiting on a server that has taken the connections and says nothing.
void BM_WebPollPerFrame(benchmark::State& state) {
    engine::WebRequest::AbortAll();
    int server = -1;
    if (state.range(0) > 0) {
        server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(server, 256) != 0 || getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            state.SkipWithError("no loopback socket");
            return;
        }
        std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/wait";
        for (int64_t i = 0; i < state.range(0); ++i) {
            auto r = engine::WebRequest::Get(url);
            auto o = r->options();
            o.timeout = 3600;
            r->options(o);
            r->Send();
        }
        // Connected and asked: from here on every poll finds nothing to do but wait.
        for (int i = 0; i < 50; ++i) engine::WebRequest::Poll();
    }
    for (auto _ : state) engine::WebRequest::Poll();
    state.counters["in_flight"] = double(engine::WebRequest::InFlight());
    engine::WebRequest::AbortAll();
    if (server >= 0) close(server);
}
BENCHMARK(BM_WebPollPerFrame)->Arg(0)->Arg(1)->Arg(16);

}  // namespace
