// An action replaced on one thread while others call it: every call runs a whole function
// (the one before or after a change), never a destroyed one, and an empty action does nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "scheduling/LockedAction.h"

using Common::LockedAction;

TEST(LockedAction, CallsWhileItIsReplacedAndClearedRunWholeFunctions) {
  LockedAction<void(int)> action;
  action(1);  // empty: nothing
  EXPECT_FALSE(action);
  std::atomic<int64_t> sum{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t)
    callers.emplace_back([&] {
      while (!stop.load()) action(1);
    });
  for (int i = 0; i < 2000; ++i) {
    // Each function owns its state; a call through a destroyed one would read freed memory.
    auto weight = std::make_shared<int64_t>(1);
    action = [weight, &sum](int n) { sum += *weight * n; };
    if (i % 3 == 0) action = nullptr;
  }
  action = [&sum](int n) { sum += n; };
  const int64_t before = sum.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sum.load() == before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  stop = true;
  for (auto& c : callers) c.join();
  EXPECT_GT(sum.load(), before) << "the callers reach the last function";
  EXPECT_TRUE(action);
  EXPECT_GT(sum.load(), 0);
}
