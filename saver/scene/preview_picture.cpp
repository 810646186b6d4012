#include "saver/scene/preview_picture.h"

#include "saver/imagery/resource_textures.h"
#include "saver/scene/screen_sprite.h"

#include <GL/gl.h>

void createPreviewPicture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!loadJpegTexture(222)) {
        // An empty texture would show as a plain white square over the whole preview.
        glDeleteTextures(1, &name);
        return;
    }
    auto* sprite = new ScreenSprite; // the scene list owns it
    sprite->size = 1.1;
    sprite->position.set(0.5, 0.5, 0);
    sprite->imageWidth = lastImageWidth;
    sprite->imageHeight = lastImageHeight;
    sprite->texture = name;
    sprite->color.set(1, 1, 1, 1);
}
