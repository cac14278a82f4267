// Writes small valid installers as the fuzzers' starting corpus.

#include "../shell/updater/installer_fixture.h"

#include <QFile>

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    hc::fixture::InstallerShape shape;
    shape.size = shape.headerOffset + 2048; // the checks themselves need no full-sized file
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir + u'/' + QString::fromLatin1(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    bool ok = write("valid", hc::fixture::installer(shape));
    shape.pe32Plus = true;
    shape.translations.append({0x0409, 0x04b0});
    ok = write("pe32plus", hc::fixture::installer(shape)) && ok;
    ok = write("image-only", hc::fixture::peImage(shape)) && ok;
    return ok ? 0 : 1;
}
