// The main of the Qt benchmarks. Qt's own state is torn down among the
// exit-time destructors, in an order of its own: a window left to them (kept
// in a function-local static, say) may go after it and crash, so that a
// benchmark that ran well ended with SIGSEGV. Here what the benchmarks kept
// for the whole run (sharedFixture) goes while all of Qt still stands, and
// the process then ends without the exit-time destructors.

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace {

std::vector<std::function<void()>>& endings()
{
    static std::vector<std::function<void()>> kept;
    return kept;
}

} // namespace

void atBenchEnd(std::function<void()> ending)
{
    endings().push_back(std::move(ending));
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The last kept goes first: it may use what was kept before it.
    while (!endings().empty()) {
        const std::function<void()> ending = std::move(endings().back());
        endings().pop_back();
        ending();
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}
