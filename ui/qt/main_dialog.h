#pragma once

#include <functional>

#include <QWidget>

class QPushButton;

namespace velmarro {

// The program's one window: caption "Velmarro", a sizing border, minimize and
// maximize boxes, and one button that starts a conversion. Its frame's top-left
// corner is at screen point (300, 300) and its client area is 370 x 100 pixels;
// nothing is laid out, so resizing leaves the button where it is.
class MainDialog : public QWidget {
 public:
  // `press` runs once for every press of the button, on this thread, and the
  // window takes no input until it returns.
  explicit MainDialog(std::function<void()> press);

  QPushButton* Button() const { return button_; }

 protected:
  // Closing the window ends the program's event loop with exit code 0.
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* button_;
};

}  // namespace velmarro
