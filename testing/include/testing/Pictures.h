// Picture files for tests, written by Qt (independent of the OpenCV code
// that reads them).
#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace brelo::testing {

// A w x h picture in `format` ("PNG", "JPG", ...) at dir/name; its path.
inline std::string MakePicture(const TempDir& dir, const std::string& name, int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 90));
    std::string path = dir.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(img.save(QString::fromStdString(path), format));
    return path;
}

}  // namespace brelo::testing
