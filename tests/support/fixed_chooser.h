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
        co_return path;
    }
};

} // namespace hc::test
