#pragma once

#include <QIcon>
#include <QImage>

#include <array>
#include <string_view>

// The four 16 x 16 log icons in the order of their image indices
// (LogIcon::kInformation, kWarning, kError, kQuestion). An icon whose bitmap
// is missing from the resources stays null and its rows show no icon.
std::array<QIcon, 4> LoadLogIcons();

// A BMP file's image with every magenta pixel (255, 0, 255) made transparent,
// as the log bitmaps are drawn; a null image when the bytes are no bitmap.
QImage MaskedBitmapImage(std::string_view bmpBytes);
