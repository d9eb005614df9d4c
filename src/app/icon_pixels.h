#pragma once

namespace kanadex {

// The program's icon, kanadex.png, as rows of 8-bit RGBA pixels, made from the PNG when the
// program is built. Qt reads no image file without first loading every image format plug-in
// there is to ask whether it reads the format, which would cost a twentieth of start-up.
struct IconPixels {
    int width;
    int height;
    const unsigned char* rgba;
};

extern const IconPixels kIconPixels;

}  // namespace kanadex
