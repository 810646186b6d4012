// A plain, step-by-step model of every random draw the frame thread makes, kept as the yardstick
// for the saver's frame pipeline: the camera's roll, the connection log, the sun, star and nebula
// spawners, the suns' flicker, the nebulae's flashes and the lens flare rows, in the order the
// pipeline makes them. It has its own generator and its own arithmetic and shares no code with
// the saver, so a change to the number, order or use of the draws shows as a difference.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct ModelRun {
    uint32_t seed = 1;
    int width = 320;
    int height = 240;
    bool connectionSequence = true;
    bool fastCodec = false;
    bool sideband = false;
    int forcedKind = -1; // every sun of this kind; the kind rolls are drawn all the same
    int64_t frameNanoseconds = 20000000;
};

struct ModelTriple {
    double x = 0, y = 0, z = 0;
};

struct ModelObject {
    enum Type { Sun, Star, Nebula, Flare } type;
    explicit ModelObject(Type t) : type(t) {}
    bool finished = false;
    ModelTriple position;
    // Sun
    int kind = 0;
    ModelTriple baseColor;
    ModelTriple screenPos;
    double glowSize = 0, brightness = 0, opacity = 0;
    double glowDrawnSize = 0; // the glow's size after the last update
    double glowColour[4] = {0, 0, 0, 0};
    bool flaresPending = true;
    // Star
    double pointSize = 0, fade = 0, nearFactor = 1, lateral = 0;
    ModelTriple starColour;
    // Nebula
    double coverage = 0;
    int flashes = 0, maxFlashes = 0, lastFlashLight = 0;
    // Flare
    ModelObject* source = nullptr;
    int entry = 0;
    double spriteSize = 0, axisPos = 0, intensity = 0, scale[3] = {0, 0, 0};
    double spriteColour[3] = {0, 0, 0};
};

class DrawSequenceModel {
  public:
    // The window's creation and size: seed, camera roll direction, then the scene's start-up.
    explicit DrawSequenceModel(const ModelRun& run);

    // One paint. `pictureReady`: the cloud worker has a picture waiting, of this coverage.
    void frame(bool pictureReady, double pictureCoverage);

    uint32_t generatorState() const { return state_; }
    bool tookPicture() const { return tookPicture_; } // in the last frame
    int connectionStep() const { return step_; }
    const std::string& stepText(int i) const { return texts_[i]; }
    int feed() const { return feed_; }
    int channel() const { return channel_; }
    // Newest first, as the scene list runs; the parts (glows, clouds, sprites) left out.
    std::vector<const ModelObject*> objects() const;
    double eyeZ() const { return eyeZ_; }
    // What the run went through so far.
    int sunsMade(int kind) const { return sunsMade_[kind]; }
    int flaresMade() const { return flaresMade_; }
    int flashesShown(int light) const { return flashesShown_[light]; }

  private:
    int draw();
    double between(double a, double b);
    int integer(int lo, int hi);
    double tent(double a, double b);
    bool due(double meanSeconds);

    void cameraStep();
    void spawnSun();
    void placeSun(ModelObject& sun);
    void updateSun(ModelObject& sun);
    void addStar();
    void addNebula(double coverage);
    void spawnFlares(ModelObject& sun);
    void updateWalk();
    void stepLog();
    void draw3d();
    ModelTriple project(const ModelTriple& p) const;

    ModelRun run_;
    uint32_t state_ = 1;
    double dt_ = 0;
    int64_t nanoseconds_ = 0;
    // camera
    double eyeZ_ = 0, rollAngle_ = 0, rollRate_ = 0, upX_ = 0, upY_ = 1, fovY_ = 0;
    int rollDirection_ = 0;
    bool reversalArmed_ = false;
    // log
    int step_ = 0, feed_ = 0, channel_ = 0;
    std::string texts_[13];
    // spawners
    bool targetRolled_ = false;
    int target_ = 0;
    uint32_t lastSun_ = 0, lastNebula_ = 0;
    int suns_ = 0, stars_ = 0, nebulae_ = 0;
    double fieldRadius_ = 0;
    bool tookPicture_ = false;
    int sunsMade_[4] = {0, 0, 0, 0};
    int flaresMade_ = 0;
    int flashesShown_[4] = {0, 0, 0, 0};
    std::deque<std::unique_ptr<ModelObject>> list_; // newest first
};
