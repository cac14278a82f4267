#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("禾川云方"));
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(QStringLiteral("禾川云方"));
    window.resize(1280, 880);
    window.show();
    return app.exec();
}
