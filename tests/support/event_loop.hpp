#pragma once
// Runs the calling thread's Qt event loop for a test.
#include <chrono>

#include <QCoreApplication>

namespace morvast_app::test_support {

// Spins the event loop until the condition holds or a few seconds pass; answers the condition.
template <class F>
bool pump_until(F&& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

}  // namespace morvast_app::test_support
