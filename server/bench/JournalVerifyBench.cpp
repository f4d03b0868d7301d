// The server's replay of uploaded journals: one batch of 500 entries verified from the account's
// state, with the served rules; and what a batch weighs on the wire.
#include <benchmark/benchmark.h>

#include "../tests/JournalWriter.h"
#include "Backend.h"
#include "RulesConfig.h"
#include "Verifier.h"

namespace {

using bpserver::testing::JournalWriter;

struct Played {
    rules::Config config;
    JournalWriter writer;
    std::int64_t moves = 0;  // placements in the first 500 entries
    explicit Played(rules::Config c) : config(c), writer(std::move(c)) {
        writer.NewGame(0, 42);
        while (writer.seq < 500)
            if (!writer.Play()) writer.NewGame(0, 43 + static_cast<std::uint64_t>(writer.seq));
        for (std::int64_t i = 0; i < 500; ++i)
            moves += writer.lines[static_cast<std::size_t>(i)].find(" P ") != std::string::npos;
    }
};

const Played& Journal() {
    static const Played played(bpserver::RulesConfigFrom(
        bpserver::DocumentsFor(bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"), 1, 1)));
    return played;
}

void BM_VerifyBatchOf500(benchmark::State& state) {
    const Played& p = Journal();
    const std::string lines = p.writer.Batch(1, 500);
    bpserver::VerifyContext context;
    const bpserver::VerifyLimits limits;
    for (auto _ : state) {
        bpserver::VerifiedAccount account;
        const auto r = bpserver::VerifyBatch(account, p.config, 1, lines, context, limits);
        if (!r.ok() || r.replayed != 500) state.SkipWithError("the batch did not replay");
        benchmark::DoNotOptimize(account.acked);
    }
    state.SetItemsProcessed(state.iterations() * p.moves);  // placements per second
    state.counters["moves"] = static_cast<double>(p.moves);
    // The upload as it goes out: the command's envelope around the lines.
    const bpserver::Json upload = {
        {"cmd", "journal_upload"},
        {"version", "1.0.216"},
        {"params", {{"idempotency_key", "j-0123456789"}, {"from", 1}, {"lines", lines}}}};
    state.counters["bytes_per_10_moves"] =
        10.0 * static_cast<double>(upload.dump().size()) / static_cast<double>(p.moves);
}
BENCHMARK(BM_VerifyBatchOf500)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The whole command on an SQLite database in memory: parsing, the replay, the verified row and the
// idempotency key in one transaction, the reply.
void BM_JournalUploadCommand(benchmark::State& state) {
    const Played& p = Journal();
    bpserver::Store store(":memory:");
    bpserver::AuthorCodes codes("a-bench-secret-of-enough-length",
                                [] { return std::int64_t{1'800'000'000}; });
    bpserver::Backend backend(store, codes, bpserver::ServerConfig::Load(BP_SERVER_DATA "/server.json"),
                              [] { return std::int64_t{1'800'000'000}; });
    const std::string request =
        bpserver::Json{
            {"cmd", "journal_upload"},
            {"version", "1.0.216"},
            {"params", {{"idempotency_key", "j-1"}, {"from", 1}, {"lines", p.writer.Batch(1, 500)}}}}
            .dump();
    for (auto _ : state) {
        state.PauseTiming();
        bpserver::SessionState session;
        session.userId = store.CreateGuest("bench", "bench", 1'800'000'000);
        state.ResumeTiming();
        const auto reply = backend.HandleCommand(session, request);
        if (!reply || reply->find("\"code\":0") == std::string::npos) state.SkipWithError("refused");
    }
    state.SetItemsProcessed(state.iterations() * p.moves);
}
BENCHMARK(BM_JournalUploadCommand)->Unit(benchmark::kMillisecond);

}  // namespace
