// Child processes of the tests' server fixtures: start a program with its output in a file,
// see whether it answers on a loopback port, and stop it for sure.
// Thread rules: a child is started and stopped by one thread (it dies with that thread).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::test {

// Starts a program (looked up on PATH) with its output in `log`; -1 when it cannot start.
// The child is killed when the thread that started it ends, so a test that crashes leaves no
// server behind.
pid_t SpawnLogged(const std::vector<std::string>& args, const std::filesystem::path& log);

// True when something accepts connections on 127.0.0.1:port.
bool LoopbackAnswers(int port);

// Waits (bounded) for a child to end; true when it was reaped.
bool ReapWithin(pid_t pid, std::chrono::milliseconds limit);

// SIGTERM, then SIGKILL after 5 s; reaps the child and sets `pid` to -1. Nothing for -1.
void StopChild(pid_t& pid);

}  // namespace tavrel::test
