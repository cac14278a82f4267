#pragma once

#include <QString>

namespace hc::demo {

// What a demo product picture shows.
enum class MallPictureKind { Teapot, GiftBox, Cup, Book, Leaf, Paper, Pillow };

// A drawn product picture (no text in it) as a "data:image/png;base64," address.
QString mallPictureDataAddress(MallPictureKind kind, unsigned int rgb);

} // namespace hc::demo
