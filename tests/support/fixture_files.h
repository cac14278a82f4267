#pragma once

#include <QString>

namespace hc::test {

// The path of a file under tests/support/fixtures.
QString fixturePath(const QString& name);

} // namespace hc::test
