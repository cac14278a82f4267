#pragma once

#include "prescription/views/photo_recognition.h"

#include <optional>

namespace hc::test {

// A picture chooser that hands over a prepared file, or cancels when none is set.
struct FixedChooser : PictureChooser {
    std::optional<QString> path;
    int asked = 0;
    QCoro::Task<std::optional<QString>> choosePicture(QWidget*) override {
        ++asked;
        // A copy: the task's promise moves from what it is handed, which would empty `path`.
        co_return std::optional<QString>(path);
    }
};

} // namespace hc::test
