// The floor for the start-up benchmark: the least a Qt Widgets program does to show a window
// with one line of Chinese text.
#include "shell/first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("禾川云方 医生工作站"));
    label.resize(480, 240);
    hc::FirstPaint::then(&label, [] { hc::FirstPaint::reportAndQuit(); });
    label.show();
    return app.exec();
}
