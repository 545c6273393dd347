// A main() for the fuzz targets' harnesses in the ordinary build: it feeds
// every file named on the command line (folders are walked) to the same
// LLVMFuzzerTestOneInput the fuzzer calls, once each. It keeps the harnesses
// compiling without clang and runs them over their seeds as a test; a crash
// or sanitizer report fails it like any other test.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool feed(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file << '\n';
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int fed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file())
                    continue;
                if (!feed(entry.path()))
                    return 1;
                ++fed;
            }
        } else {
            if (!feed(path))
                return 1;
            ++fed;
        }
    }
    std::cout << "fed " << fed << " inputs\n";
    // No input at all means a seed folder went missing.
    return fed > 0 ? 0 : 1;
}
