// The floor for the start-up benchmark: the least a Qt Widgets program does to show a window
// with one line of Chinese text. An optional "WIDTHxHEIGHT" argument sizes the window (the
// benchmark also runs it at the workstation's own size, to tell window size from start-up work).
#include "shell/first_paint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("禾川云方 医生工作站"));
    const QStringList size = argc > 1 ? QString::fromLatin1(argv[1]).split(u'x') : QStringList();
    label.resize(size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(480, 240));
    hc::FirstPaint::then(&label, [] { hc::FirstPaint::reportAndQuit(); });
    label.show();
    return app.exec();
}
