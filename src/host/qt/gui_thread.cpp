/*
 * Queues tasks on the thread of the attached object. One mutex guards the target, its thread and
 * the pending cancels, so posting and detaching cannot interleave. A queued cancellable call gives
 * up its cancel when it starts, or has it called on detach.
 */
#include "host/qt/gui_thread.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace morvast_app::host::qt {
namespace {

std::mutex target_mutex;
QObject* target = nullptr;
QThread* gui_thread = nullptr;
std::uint64_t next_id = 0;
std::map<std::uint64_t, std::function<void()>> cancels;  // of queued calls not yet run

// The caller must hold target_mutex.
bool post_locked(std::function<void()> task) {
  return target && QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

}  // namespace

void GuiThread::attach(QObject* object) {
  std::map<std::uint64_t, std::function<void()>> dropped;
  QObject* previous = nullptr;
  {
    const std::lock_guard lock(target_mutex);
    previous = target;
    target = object;
    gui_thread = object ? object->thread() : nullptr;
    if (!object) dropped.swap(cancels);
  }
  // Drops the calls still queued, so that their tasks do not run after their cancels.
  if (!object && previous) QCoreApplication::removePostedEvents(previous);
  // Run outside the lock, which is not recursive: a cancel may post again.
  for (auto& [id, cancel] : dropped) cancel();
}

bool GuiThread::is_current() {
  const std::lock_guard lock(target_mutex);
  return gui_thread != nullptr && QThread::currentThread() == gui_thread;
}

bool GuiThread::post(std::function<void()> task) {
  const std::lock_guard lock(target_mutex);
  return post_locked(std::move(task));
}

bool GuiThread::post_cancellable(std::function<void()> task, std::function<void()> cancel) {
  const std::lock_guard lock(target_mutex);
  if (!target) return false;
  const std::uint64_t id = next_id++;
  // Entered before posting, under the lock the task needs to erase it.
  cancels.emplace(id, std::move(cancel));
  const bool posted = post_locked([id, task = std::move(task)] {
    {
      const std::lock_guard lock(target_mutex);
      cancels.erase(id);
    }
    task();
  });
  // The cancel is discarded uncalled; the caller learns from false.
  if (!posted) cancels.erase(id);
  return posted;
}

}  // namespace morvast_app::host::qt
