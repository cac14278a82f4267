#include "support/fixture_files.h"

namespace hc::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(HC_TEST_FIXTURES_DIR "/") + name;
}

} // namespace hc::test
