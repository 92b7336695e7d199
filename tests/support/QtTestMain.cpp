/*
 * Runs registered test classes, one process for each unless a class is named. Classes register
 * before main() starts; main() then lists them, runs the one its first argument names, or starts
 * this program again for each with that name put first. The child finds its name and so starts no
 * further children.
 */
#include "support/QtTestRegistry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

// Built on first use, because registrations run during static initialisation, whose order across
// source files is not fixed.
std::map<std::string, TestMain>& registry() {
    static std::map<std::string, TestMain> tests;
    return tests;
}

// Runs one class in a child process: the program again, with the class's name first.
int runInChild(const std::string& name, int argc, char** argv) {
    std::vector<char*> args{argv[0], const_cast<char*>(name.c_str())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // Puts out what is buffered here before the child writes its own output.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        execv("/proc/self/exe", args.data());
        // Reached only when the exec fails; the parent then counts the class as failed.
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0)
        return 1;
    // A child ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

bool registerTestMain(const char* name, TestMain main) {
    registry().emplace(name, main);
    return true;
}

} // namespace tandle::test

int main(int argc, char** argv) {
    const auto& tests = tandle::test::registry();
    if (argc >= 2) {
        if (std::strcmp(argv[1], "--list") == 0) {
            for (const auto& [name, main] : tests)
                std::printf("%s\n", name.c_str());
            return 0;
        }
        // An argument that names no class falls through, and every class gets it, as with a QtTest
        // option.
        if (auto found = tests.find(argv[1]); found != tests.end()) {
            // The class's own arguments follow its name: QtTest sees the program name, then them.
            std::vector<char*> args{argv[0]};
            for (int i = 2; i < argc; ++i)
                args.push_back(argv[i]);
            args.push_back(nullptr);
            return found->second(static_cast<int>(args.size()) - 1, args.data());
        }
    }
    int failed = 0;
    for (const auto& [name, main] : tests) {
        if (tandle::test::runInChild(name, argc, argv) != 0) {
            std::fprintf(stderr, "%s failed\n", name.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
