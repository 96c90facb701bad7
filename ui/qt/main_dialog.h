#pragma once

#include <functional>

#include <QPoint>
#include <QRect>
#include <QWidget>

class QPushButton;

namespace velmarro {

// Where a window's frame goes to lie on the screen: its own corner where the
// whole frame fits, else moved no further than needed, the top-left corner
// kept on the screen when the frame is larger than it.
QPoint KeptOnScreen(const QRect& frame, const QRect& screen);

// The program's one window: caption "Velmarro", a sizing border, minimize and
// maximize boxes, and one button that starts a conversion. Its frame's top-left
// corner is at screen point (300, 300) and its client area is 370 x 100 pixels;
// nothing is laid out, so resizing leaves the button where it is. Where that
// place would put part of the frame off the screen (a small screen, a large
// scale), the window is moved onto it once it is shown. A screen reader
// reads it as a dialog.
class MainDialog : public QWidget {
 public:
  // `press` runs once for every press of the button, on this thread, and the
  // window takes no input until it returns.
  explicit MainDialog(std::function<void()> press);

  QPushButton* Button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Closing the window ends the program's event loop with exit code 0.
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* button_;
  bool placed_ = false;
};

}  // namespace velmarro
