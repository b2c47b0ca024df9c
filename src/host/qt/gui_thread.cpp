#include "host/qt/gui_thread.hpp"

#include <mutex>

#include <QMetaObject>
#include <QThread>

namespace morvast_app::host::qt {
namespace {

std::mutex target_mutex;
QObject* target = nullptr;
QThread* gui_thread = nullptr;

}  // namespace

void GuiThread::attach(QObject* object) {
  const std::lock_guard lock(target_mutex);
  target = object;
  gui_thread = object ? object->thread() : nullptr;
}

bool GuiThread::is_current() {
  const std::lock_guard lock(target_mutex);
  return gui_thread != nullptr && QThread::currentThread() == gui_thread;
}

bool GuiThread::post(std::function<void()> task) {
  const std::lock_guard lock(target_mutex);
  if (!target) return false;
  return QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
}

}  // namespace morvast_app::host::qt
