#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

// A version name after Semantic Versioning 2.0.0: major.minor.patch with optional pre-release
// and build parts.
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
    QStringList build;

    static std::optional<SemanticVersion> parse(const QString& text);
};

// Precedence of Semantic Versioning 2.0.0, with build metadata as the last tie-breaker: a version
// with build metadata ranks above the same version without. Negative, zero or positive.
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

// The published version name as the installer must carry it: blanks at both ends and every
// leading lower-case "v" removed.
QString cleanVersionName(const QString& text);

} // namespace hc
