// The floor of the start-up benchmark: the least a Qt Widgets program does to show a window
// the size of the game's, an empty main window with a menu bar and nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Floor");
  // The game's client area below its menu bar.
  window.resize(602, 434 + window.menuBar()->sizeHint().height());
  window.show();
  return QApplication::exec();
}
