#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <QString>
#include <QTimer>

class QFileDialog;
class QWidget;

namespace velmarro::test_support {

// One step of a drive: once `ready` holds for the active modal window,
// `act` runs on it.
struct ModalStep {
  std::function<bool(QWidget*)> ready;
  std::function<void(QWidget*)> act;
};

// Drives the modal windows a call under test shows, from a repeating timer,
// one step after the other. A drive that stalls, and any modal window still
// up after the last step, is a test failure: the windows are then closed so
// that the call under test returns instead of hanging.
class ModalDriver {
 public:
  explicit ModalDriver(std::vector<ModalStep> steps);
  ~ModalDriver();
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  bool Finished() const { return next_ == steps_.size(); }

 private:
  void Tick();
  void GiveUp(QWidget* modal);

  std::vector<ModalStep> steps_;
  std::size_t next_ = 0;
  int ticks_since_last_step_ = 0;
  QTimer timer_;
};

// A step for a modal window of type `Window`.
template <typename Window>
ModalStep When(std::function<bool(Window*)> ready, std::function<void(Window*)> act) {
  return {[ready](QWidget* modal) {
            auto* window = qobject_cast<Window*>(modal);
            return window != nullptr && ready(window);
          },
          [act](QWidget* modal) { act(qobject_cast<Window*>(modal)); }};
}

template <typename Window>
ModalStep When(std::function<void(Window*)> act) {
  return When<Window>([](Window*) { return true; }, std::move(act));
}

// Types `name` into a file chooser's name field and presses Return there.
void TypeNameAndAccept(QFileDialog* dialog, const QString& name);

}  // namespace velmarro::test_support
