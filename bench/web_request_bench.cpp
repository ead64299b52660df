#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/headless/HeadlessDriver.h"
#include "engine/net/WebRequest.h"

namespace {

// A loopback socket listening on a free port; -1 when there is none.
int Listen(int backlog, int& port) {
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(server, backlog) != 0 || getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (server >= 0) close(server);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return server;
}

// What the frame loop pays for web requests each frame: nothing in flight (every frame of the game
// as it is), and N requests waiting on a server that has taken the connections and says nothing.
void BM_WebPollPerFrame(benchmark::State& state) {
    engine::WebRequest::AbortAll();
    int server = -1;
    if (state.range(0) > 0) {
        int port = 0;
        server = Listen(256, port);
        if (server < 0) {
            state.SkipWithError("no loopback socket");
            return;
        }
        std::string url = "http://127.0.0.1:" + std::to_string(port) + "/wait";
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

// A 100 MB answer against the default 64 MiB cap: with its length announced (arg 1) or not (arg 0,
// the end of the answer is the end of the connection). Run alone under `/usr/bin/time -v` for the
// peak; the peak_rss_mib counter is the process's high-water mark so far.
void BM_WebAnswerOverTheCap(benchmark::State& state) {
    constexpr size_t kAnswer = 100'000'000;
    const bool announced = state.range(0) != 0;
    int port = 0;
    int server = Listen(4, port);
    if (server < 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    std::thread peer([server, announced] {
        const std::string chunk(64 * 1024, 'x');
        for (;;) {
            int c = accept(server, nullptr, nullptr);
            if (c < 0) return;
            std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            if (announced) head += "Content-Length: " + std::to_string(kAnswer) + "\r\n";
            head += "\r\n";
            bool open = send(c, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            for (size_t sent = 0; open && sent < kAnswer; sent += chunk.size())
                open = send(c, chunk.data(), std::min(chunk.size(), kAnswer - sent), MSG_NOSIGNAL) > 0;
            close(c);
        }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";
    engine::headless::HeadlessDriver driver;  // a request completes on a later frame
    bool refused = true;
    for (auto _ : state) {
        auto r = engine::WebRequest::Get(url);
        r->Send();
        while (!r->done()) {
            driver.Step();
            usleep(200);
        }
        refused = refused && !r->ok();
    }
    if (!refused) state.SkipWithError("the answer was taken whole");
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mib"] = double(ru.ru_maxrss) / 1024.0;
    shutdown(server, SHUT_RDWR);
    close(server);
    peer.join();
}
BENCHMARK(BM_WebAnswerOverTheCap)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
