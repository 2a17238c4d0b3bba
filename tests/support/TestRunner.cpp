// The main of every test runner: `<runner> <test> [QtTest arguments...]` runs one registered test as if it were
// a program of its own.
#include "TestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace lorvane::test {
namespace {

struct Registry
{
    std::map<std::string, TestEntry> entries;
    std::vector<std::string> duplicates;
};

// Filled by static initialisers of the test files, so it must exist before the first of them runs.
Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string testName(const char* sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void listTests(std::FILE* to)
{
    for (const auto& [name, entry] : registry().entries)
        std::fprintf(to, "  %s\n", name.c_str());
}

} // namespace

bool registerTest(const char* sourceFile, TestEntry entry)
{
    const std::string name = testName(sourceFile);
    if (!registry().entries.emplace(name, entry).second)
        registry().duplicates.push_back(name);
    return true;
}

} // namespace lorvane::test

int main(int argc, char** argv)
{
    using namespace lorvane::test;
    const char* runner = argc > 0 ? argv[0] : "runner";
    if (!registry().duplicates.empty()) {
        for (const auto& name : registry().duplicates)
            std::fprintf(stderr, "%s: two tests are named %s\n", runner, name.c_str());
        return 2;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "Usage: %s <test> [QtTest arguments...]\nTests:\n", runner);
        listTests(stderr);
        return 2;
    }
    const auto found = registry().entries.find(argv[1]);
    if (found == registry().entries.end()) {
        std::fprintf(stderr, "%s: no test named %s. Tests:\n", runner, argv[1]);
        listTests(stderr);
        return 2;
    }
    // The test sees the command line it had as a program of its own: its name beside the runner, where the
    // application name, QtTest's output and a re-started child process take it from.
    std::string program(runner);
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + found->first;
    std::vector<char*> arguments;
    arguments.push_back(program.data());
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
