#include "saver/scene/star_drawing.h"

#include "saver/camera/camera3d.h"
#include "saver/scene/scene_object.h"
#include "saver/scene/star.h"

#include <GL/gl.h>

#include <vector>

StarDrawing starDrawing = StarDrawing::Batched;

namespace {

// Colour and position as GL would store them from a star's glColor4d and glVertex3d: the same
// float conversions, so the batch rasterises exactly what the one-by-one path does.
struct StarVertex {
    float colour[4];
    float position[3];
};

// Stars come in two sizes (1, and 2 with smoothing). Additive blending makes the order of the
// points irrelevant to the result, so each size can go in one draw.
struct SizeGroup {
    float pointSize;
    bool smooth;
    std::vector<StarVertex> vertices; // cleared, never shrunk: no allocation once warmed up
};

SizeGroup groups[] = {{1, false, {}}, {2, true, {}}};

SizeGroup* groupFor(double pointSize) {
    for (SizeGroup& group : groups) {
        if (static_cast<double>(group.pointSize) == pointSize) {
            return &group;
        }
    }
    return nullptr;
}

void drawOneByOne() {
    for (SceneObject* object = sceneList.head(); object != nullptr; object = object->next) {
        if (SceneObject* star = object->asStar()) {
            star->render();
        }
    }
}

void drawGroups() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const SizeGroup& group : groups) {
        if (group.vertices.empty()) {
            continue;
        }
        if (group.smooth) {
            glEnable(GL_POINT_SMOOTH);
        }
        glPointSize(group.pointSize);
        const StarVertex* first = group.vertices.data();
        glColorPointer(4, GL_FLOAT, sizeof(StarVertex), first->colour);
        glVertexPointer(3, GL_FLOAT, sizeof(StarVertex), first->position);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(group.vertices.size()));
        if (group.smooth) {
            glDisable(GL_POINT_SMOOTH);
        }
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawBatched() {
    for (SizeGroup& group : groups) {
        group.vertices.clear();
    }
    for (SceneObject* object = sceneList.head(); object != nullptr; object = object->next) {
        SceneObject* found = object->asStar();
        if (found == nullptr) {
            continue;
        }
        auto* star = static_cast<Star*>(found);
        SizeGroup* group = groupFor(star->pointSize);
        if (group == nullptr) { // a size no star is born with: drawn on its own
            star->render();
            continue;
        }
        const Vec3 seen = camera.fromEye(star->position);
        group->vertices.push_back(
            {{static_cast<float>(star->starColor.x), static_cast<float>(star->starColor.y),
              static_cast<float>(star->starColor.z),
              static_cast<float>(star->nearFactor * star->fade)},
             {static_cast<float>(seen.x), static_cast<float>(seen.y), static_cast<float>(seen.z)}});
    }
    drawGroups();
}

} // namespace

void drawStars() {
    if (starDrawing == StarDrawing::OneByOne) {
        drawOneByOne();
    } else {
        drawBatched();
    }
}

void warmUpStarDrawing() {
    // A field's worth of faint points across the view, drawn as the batch draws them: the
    // driver's code for this layout is built and its buffers grow to a field's size here.
    for (SizeGroup& group : groups) {
        group.vertices.clear();
        group.vertices.reserve(kStarPopulation);
        for (int i = 0; i < kStarPopulation; ++i) {
            const float x = static_cast<float>(i % 50) / 50;
            const float y = static_cast<float>(i / 50) / 50;
            group.vertices.push_back({{0.1f, 0.1f, 0.1f, 0.1f}, {x, y, 0}});
        }
    }
    drawGroups();
    for (SizeGroup& group : groups) {
        group.vertices.clear();
    }
}
