#pragma once

// Runs an installed command-line tool from a test: found on PATH, started
// with an argument list (never through a shell), in its own session so that
// a tool that forks helpers can be stopped as a whole when it overstays.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarno::testing {

inline std::optional<std::filesystem::path> findTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return std::nullopt;
}

struct ToolResult
{
    int exitCode = -1;  // -1 when the tool could not be started or timed out
    std::string output; // standard output and standard error together
};

inline ToolResult runTool(const std::filesystem::path& tool, const std::vector<std::string>& arguments,
                          const std::filesystem::path& scratchDirectory,
                          std::chrono::seconds timeout = std::chrono::seconds(120))
{
    const std::filesystem::path outputFile = scratchDirectory / "tool-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<std::string> argv = {tool.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    ToolResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    if (FILE* file = std::fopen(outputFile.c_str(), "rb")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            result.output.append(buffer, count);
        }
        std::fclose(file);
    }
    return result;
}

// A fresh private directory, removed with the object.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarno-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file's whole text; empty when it cannot be read.
inline std::string readFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// What the office suite reads from `input`: its flat document (.fodt),
// written beside it with a profile of the suite's own in the same folder.
struct FlatDocument
{
    ToolResult tool;
    std::string text; // empty when the conversion failed
};

inline FlatDocument suiteFlatDocument(const std::filesystem::path& soffice,
                                      const std::filesystem::path& input)
{
    const std::filesystem::path folder = input.parent_path();
    const std::string profile = "file://" + (folder / "profile").string();
    FlatDocument flat;
    flat.tool = runTool(soffice,
                        {"--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to",
                         "fodt", "--outdir", folder.string(), input.string()},
                        folder);
    if (flat.tool.exitCode == 0)
        flat.text = readFileText(folder / (input.stem().string() + ".fodt"));
    return flat;
}

} // namespace tarno::testing
