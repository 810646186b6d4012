#include "saver/imagery/resource_textures.h"

#include "platform/platform.h"
#include "saver/host/screen_info.h"
#include "saver/imagery/jpeg_decoder.h"
#include "saver/imagery/pixel_rows.h"
#include "saver/imagery/tga_reader.h"

#include <GL/gl.h>
#include <GL/glu.h>

int lastImageWidth = 0;
int lastImageHeight = 0;

bool uploadJpegTexture(const unsigned char* data, size_t size) {
    int width = 0;
    int height = 0;
    PixelBuffer decoded = decodeJpeg(data, size, width, height);
    // OpenGL takes the bottom row first.
    if (!flipRows(decoded.get(), static_cast<size_t>(width) * 3, height)) {
        return false;
    }
    int stride = 0;
    const PixelBuffer padded = padRows(decoded.get(), width, height, stride);
    decoded.reset();
    if (!padded) {
        return false;
    }
    lastImageWidth = width;
    lastImageHeight = height;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLU scales sides that are not powers of two and builds every level.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, padded.get());
    return true;
}

bool uploadTgaTexture(const unsigned char* data, size_t size) {
    TgaImage image;
    if (!readTga(data, size, image)) {
        return false;
    }
    lastImageWidth = image.width;
    lastImageHeight = image.height;
    const GLenum format = image.bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // TGA rows are packed; with the default 4-byte alignment an RGB row whose width is not a
    // multiple of 4 would make OpenGL read past the end of the pixels.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int larger = image.width > image.height ? image.width : image.height;
    if (larger > screenInfo.maxTextureSize) { // GLU scales it down to fit
        gluBuild2DMipmaps(GL_TEXTURE_2D, image.bytesPerPixel, image.width, image.height, format,
                          GL_UNSIGNED_BYTE, image.pixels.get());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0,
                     format, GL_UNSIGNED_BYTE, image.pixels.get());
    }
    glPopClientAttrib();
    return true;
}

bool loadJpegTexture(int resourceId) {
    ResourceBytes bytes;
    return platformFindResource("JPG", resourceId, bytes) &&
           uploadJpegTexture(bytes.data, bytes.size);
}

bool loadTgaTexture(int resourceId) {
    ResourceBytes bytes;
    return platformFindResource("tga", resourceId, bytes) &&
           uploadTgaTexture(bytes.data, bytes.size);
}
