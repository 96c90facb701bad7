// grab_screen_area X Y WIDTH HEIGHT OUT.png: saves that rectangle of the X
// screen named by DISPLAY as a PNG file.

#include <cstdio>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: grab_screen_area X Y WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  int qt_argc = 1;
  QGuiApplication application(qt_argc, argv);
  int area[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    area[i] = QString::fromLocal8Bit(argv[i + 1]).toInt(&ok);
    if (!ok) {
      std::fprintf(stderr, "grab_screen_area: not a number: %s\n", argv[i + 1]);
      return 2;
    }
  }
  const QPixmap picture =
      QGuiApplication::primaryScreen()->grabWindow(0, area[0], area[1], area[2], area[3]);
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[5]), "PNG")) {
    std::fprintf(stderr, "grab_screen_area: cannot save %s\n", argv[5]);
    return 1;
  }
  return 0;
}
