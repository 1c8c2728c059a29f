// The reference for what an idle Qt window costs: one window with one label whose text changes once
// a second, nothing else. scripts/footprint runs it beside the program and compares the two.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label;
  label.setWindowTitle("reference window");
  label.resize(497, 335);  // the size of the program's main window
  int seconds = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { label.setText(QString::number(++seconds)); });
  timer.start(1000);
  label.show();
  return application.exec();
}
