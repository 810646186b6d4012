/*
 * Computes, frame by frame, which random numbers a scene of suns, stars, nebulae and lens flares
 * uses up and what becomes of them. The constructor seeds a 15-bit generator and takes the
 * start-up draws; each call of frame() then moves the camera, spawns objects, walks the list to
 * update and erase them, advances the connection log and, once the log is complete, runs the 3-D
 * pass. The random values all come from one shared state, so adding, moving or skipping a single
 * draw shifts the ones after it. New objects go to the front of the list, and list order fixes the
 * order of their draws.
 */
#include "tests/scene/draw_sequence_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kUnit = 3.051850947599719e-05; // the double nearest 1 / 32767
constexpr double kDegree = 0.01745329277777778; // 3.1415927 / 180
constexpr int kStepsInLog = 13;

// Entries 5, 6 and 12 depend on the run, so the constructor writes them after copying this table.
const char* const kStepTexts[kStepsInLog] = {
    "Contacting NASA Guest Admin server...",
    "Logging in to Satellite Services as guest...",
    "Requesting access to Deep Space Probe video feeds...",
    "Searching for feed with vacant guest channels...",
    "Negotiating firewalls to feed relay server...",
    "",
    "",
    "Initializing data sideband codec...",
    "Initializing encryption codec...",
    "Initializing image enhancement filters...",
    "Initializing video buffers...",
    "Receiving probe coordinates...",
    "",
};
const double kStepMeans[kStepsInLog] = {1.5, 1.0, 1.0, 5.0, 1.0, 1.0, 1.0,
                                        0.2, 0.5, 0.5, 0.5, 0.5, 4.0};

double clampTo(double v, double lo, double hi) {
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

double length(const ModelTriple& t) {
    return std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
}

void clampEach(ModelTriple& t) {
    t.x = clampTo(t.x, 0, 1);
    t.y = clampTo(t.y, 0, 1);
    t.z = clampTo(t.z, 0, 1);
}

// Grows the colour by 1% at a time until its length reaches `least`. Once the largest channel is
// held at 1 the others keep growing, so the hue pales. The loop ends only if the clamped channels
// can reach that length: three non-zero channels can get to about 1.73, a single one only to 1.
void brighten(ModelTriple& colour, double least) {
    while (length(colour) < least) {
        colour.x *= 1.01;
        colour.y *= 1.01;
        colour.z *= 1.01;
        clampEach(colour);
    }
}

int nearestInt(double x) {
    if (x > 0.00001) {
        return static_cast<int>(x + 0.5);
    }
    if (x < -0.00001) {
        return static_cast<int>(x - 0.5);
    }
    return 0;
}

// Both ends belong to the range: with 0 and 360, a value of 360 stays and 361 becomes 1. `hi` must
// lie above `lo`, or the loops could not make progress.
double wrapped(double v, double lo, double hi) {
    const double d = hi - lo;
    while (v < lo) {
        v += d;
    }
    while (v > hi) {
        v -= d;
    }
    return v;
}

double distanceBetween(double x0, double y0, double x1, double y1) {
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

} // namespace

// --- the generator and its helpers ----------------------------------------------------------

int DrawSequenceModel::draw() {
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. The result is bits 16
    // to 30, so 0 to 32767: state 1 becomes 2745024 and yields 41.
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

// One draw, spread evenly from a to b with both ends reachable. The order of the operations
// matters to the last bit, because the test compares most results with ==.
double DrawSequenceModel::between(double a, double b) {
    return (draw() * (b - a)) * kUnit + a;
}

// Both ends are included: integer(3, 8) takes the draw modulo 6, so a draw of 41 gives 3 + 5 = 8.
int DrawSequenceModel::integer(int lo, int hi) {
    return lo + draw() % (hi - lo + 1);
}

// Triangular distribution over a to b that peaks in the middle. It costs two draws, or none when
// the range is practically empty.
double DrawSequenceModel::tent(double a, double b) {
    if (std::fabs(b - a) < 0.00001) {
        return a;
    }
    const double e = (b - a) * 0.5;
    const double k = 1 / e;
    const double x = a + draw() * ((a + e) - a) * kUnit;
    const double y = draw() * k * kUnit;
    // x lies in the lower half and stays there with a chance that rises towards the middle;
    // otherwise it moves up by half the range. For tent(-1, 1), unit draws of 0.25 and 0.5 give x
    // = -0.75 and, as 0.25 < 0.5, the result 0.25; with 0.1 as the second it stays -0.75.
    return k * k * x - k * k * a < y ? x + e : x;
}

// True on average about once in `meanSeconds`, at the cost of one draw whatever the answer. dt_
// must already be set, as frame() does first. For 0.1 s at 40 ms frames, 2.5 + 1 is cut to 3: one
// chance in three.
bool DrawSequenceModel::due(double meanSeconds) {
    const int n = static_cast<int>(meanSeconds / dt_ + 1);
    return draw() % n == 0;
}

// --- start-up -------------------------------------------------------------------------------

DrawSequenceModel::DrawSequenceModel(const ModelRun& run) : run_(run), state_(run.seed) {
    // The camera's size: the roll's direction, the field of view.
    rollDirection_ = draw() % 2 == 1 ? 1 : -1;
    const double aspect = static_cast<double>(run.width) / run.height;
    fovY_ = 150.0 / aspect;
    // Half height and half width of the view at depth 80000, where stars are born; their diagonal
    // is the field radius. At 4:3 the angle is 112.5 degrees and the radius about 199,500.
    const double h0 = std::tan(fovY_ * 0.5 * kDegree) * 80000;
    const double w0 = aspect * h0;
    fieldRadius_ = std::sqrt(w0 * w0 + h0 * h0);

    // The connection log.
    if (!run.connectionSequence) {
        // Only the step changes. The draws for channel, feed and coordinates below are taken with
        // or without a log.
        step_ = kStepsInLog;
    }
    channel_ = draw() % 50;
    // Feeds 51 to 59 are rejected and drawn again, so the number of start-up draws depends on the
    // seed.
    do {
        feed_ = draw() % 200;
    } while (feed_ >= 51 && feed_ <= 59);
    for (int i = 0; i < kStepsInLog; ++i) {
        texts_[i] = kStepTexts[i];
    }
    char line[200];
    std::snprintf(line, sizeof line, "Connecting to relayed NASA feed %d on channel %d...", feed_,
                  channel_);
    texts_[5] = line;
    double c[3];
    for (double& v : c) {
        v = draw() * 30213.32438123722 + 10000000.0;
    }
    // The signs need a loop of their own: all three magnitudes are drawn before the first sign.
    for (double& v : c) {
        v = std::fabs(v);
        if (draw() % 2 == 0) {
            v = -v;
        }
    }
    std::snprintf(line, sizeof line,
                  "Commencing video feed at coordinates (%10.2f, %10.2f, %10.2f)...", c[0], c[1],
                  c[2]);
    texts_[12] = line;
    texts_[6] = run.fastCodec ? "Initializing fast video decompression codec..."
                              : "Initializing video decompression codec...";
}

// --- one frame ------------------------------------------------------------------------------

void DrawSequenceModel::frame(bool pictureReady, double pictureCoverage) {
    // Time is summed in whole nanoseconds, so rounding cannot build up over a long run.
    nanoseconds_ += run_.frameNanoseconds;
    dt_ = static_cast<double>(run_.frameNanoseconds) / 1e9;
    const uint32_t ms = static_cast<uint32_t>(nanoseconds_ / 1000000);

    cameraStep();

    // Suns: the target first, then at most one new sun, 500 ms apart.
    if (!targetRolled_) {
        targetRolled_ = true;
        target_ = draw() % 7;
    }
    if (due(5)) {
        target_ = draw() % 25;
    }
    // The floor is applied after both rolls, so the first roll of 0 to 6 leaves 5 or 6, and later
    // ones range from 5 to 24.
    target_ = std::max(target_, 5);
    // lastSun_ starts at 0, so the first sun also waits: at 20 ms frames it comes in frame 26, at
    // 520 ms. The unsigned difference stays right when the millisecond count wraps.
    if (suns_ < target_ && ms - lastSun_ > 500) {
        spawnSun();
        lastSun_ = ms;
    }

    // The first frame makes all 2500 stars, at six draws each; later frames replace those the walk
    // removed.
    while (stars_ < 2500) {
        addStar();
    }

    tookPicture_ = false;
    const int mostNebulae = run_.fastCodec ? 2 : 3;
    if (pictureReady && nebulae_ < mostNebulae && ms - lastNebula_ > 2000) {
        addNebula(pictureCoverage);
        lastNebula_ = ms;
        tookPicture_ = true;
    }

    // The walk follows the spawning, so new objects get their first update in the frame that made
    // them.
    updateWalk();
    stepLog();
    // Tested after stepLog(), so the frame that completes the last step already runs the 3-D pass.
    if (step_ == kStepsInLog) {
        draw3d();
    }
}

void DrawSequenceModel::cameraStep() {
    eyeZ_ -= dt_ * 3600.0;
    // The armed flag is tested first, so no draw is taken while a reversal is not allowed.
    if (reversalArmed_ && due(15)) {
        rollDirection_ = -rollDirection_;
        reversalArmed_ = false;
    }
    const double before = rollRate_;
    rollRate_ = clampTo(rollRate_ + rollDirection_ * (dt_ * 0.25), -3, 3);
    rollAngle_ += dt_ * rollRate_;
    // The rate has touched or crossed zero, which allows the next reversal. It starts at zero, so
    // the first frame arms it; after a reversal at full rate, 3 / 0.25 = 12 seconds pass before it
    // arms again.
    if ((before <= 0 && rollRate_ >= 0) || (before >= 0 && rollRate_ <= 0)) {
        reversalArmed_ = true;
    }
    rollAngle_ = wrapped(rollAngle_, 0, 360);
    upX_ = std::sin(rollAngle_ * kDegree);
    upY_ = -std::cos(rollAngle_ * kDegree);
}

void DrawSequenceModel::stepLog() {
    if (step_ == kStepsInLog) {
        return;
    }
    std::string& text = texts_[step_];
    // due() stands first so that its draw is taken even when the text is too long for another dot.
    if (due(0.25) && text.size() < 900) {
        text += ".";
    }
    if (due(kStepMeans[step_])) {
        text += " OK";
        ++step_;
    }
}

// --- suns -----------------------------------------------------------------------------------

void DrawSequenceModel::spawnSun() {
    auto sun = std::make_unique<ModelObject>(ModelObject::Sun);
    ModelObject& s = *sun;
    // Each roll is made only if the one before it missed, so a sun takes one to three draws here.
    if (draw() % 75 == 0) {
        s.kind = 1;
    } else if (draw() % 110 == 0) {
        s.kind = 2;
    } else if (draw() % 500 == 0) {
        s.kind = 3;
    }
    // The override comes after the rolls, which keeps their draws in the sequence.
    if (run_.forcedKind >= 0) {
        s.kind = run_.forcedKind;
    }
    s.glowSize = between(5000, 10000) * 0.68;
    if (s.kind <= 1) {
        s.baseColor.x = between(0.8, 1);
        s.baseColor.y = between(0.8, 1);
        s.baseColor.z = between(0.8, 1);
    } else if (s.kind == 2) {
        s.baseColor.x = between(0.6, 1);
        s.baseColor.y = between(0.2, 0.5);
        s.baseColor.z = between(0.2, 0.5);
        brighten(s.baseColor, 1.2);
        s.glowSize *= between(1.5, 2.5);
    } else {
        s.baseColor.x = between(0.4, 1);
        s.baseColor.y = between(0.4, 1);
        s.baseColor.z = between(0.4, 1);
        s.opacity = 1;
        brighten(s.baseColor, 1.25);
        s.glowSize *= between(14, 18);
    }
    s.glowDrawnSize = s.glowSize;
    s.glowColour[0] = s.baseColor.x;
    s.glowColour[1] = s.baseColor.y;
    s.glowColour[2] = s.baseColor.z;
    s.glowColour[3] = s.opacity;
    placeSun(s);
    ++suns_;
    ++sunsMade_[s.kind];
    list_.push_front(std::move(sun));
}

void DrawSequenceModel::placeSun(ModelObject& s) {
    // Drawn for every kind, though kinds 0 and 2 replace it with a fixed distance.
    double d = between(45000, 60000);
    if (s.kind == 2) {
        d = 100000;
    } else if (s.kind == 0) {
        d = 80000;
    }
    const double h0 = std::tan(fovY_ * 0.5 * kDegree) * d;
    const double w0 = (static_cast<double>(run_.width) / run_.height) * h0;
    double factor = 0.87;
    if (s.kind == 0 && draw() % 3 == 0) {
        factor = 0.2;
    }
    double w = factor * w0;
    double h = factor * h0;
    if (s.kind == 2 && draw() % 2 == 0) {
        w = 0.15 * w0;
        h = 0.15 * h0;
    }
    const double m = s.kind == 0 ? 0.06 : 0.095;
    double x = 0;
    double y = 0;
    // Draws again, four numbers a try, until the point lies outside a small rectangle around the
    // view's axis. The spread must stay wider than that rectangle for the loop to end; the
    // tightest case is 0.15 against 0.095 for kind 2.
    do {
        x = tent(-w, w);
        y = tent(-h, h);
    } while (!(std::fabs(x) >= m * w0 || std::fabs(y) >= m * h0));
    s.position = {x, y, eyeZ_ - d};
}

void DrawSequenceModel::updateSun(ModelObject& s) {
    double rate = 0.05;
    double jitter = 1;
    if (s.kind <= 1) {
        jitter = tent(0.97, 1.03);
    } else if (s.kind == 2) {
        rate = 0.04;
        const double e = run_.fastCodec ? 0.01 : 0.04;
        jitter = tent(1 - e, 1 + e);
    } else {
        rate = 0.25;
    }
    // Full brightness takes 20 seconds for kinds 0 and 1, 25 for kind 2 and 4 for kind 3.
    s.brightness = clampTo(s.brightness + dt_ * rate, 0, 1);
    s.opacity = clampTo(s.opacity + dt_ * 0.15, 0, 1);
    s.glowDrawnSize = s.glowSize * s.brightness * jitter;
    // Copied before kind 3 fades its base colour below, so that glow shows the colour from before
    // this update.
    double c[4] = {s.baseColor.x, s.baseColor.y, s.baseColor.z, s.opacity};
    if (s.kind == 2) {
        // The wobble goes into the copy only, so it does not add up from frame to frame. At 40 ms
        // each channel moves by at most 0.1.
        const double spread = dt_ * 2.5;
        for (int i = 0; i < 3; ++i) {
            c[i] += tent(-spread, spread);
        }
        for (double& v : c) {
            v = clampTo(v, 0, 1);
        }
    }
    if (s.kind == 3) {
        const double f = 0.4 * s.brightness * dt_;
        s.baseColor = {s.baseColor.x - s.baseColor.x * f, s.baseColor.y - s.baseColor.y * f,
                       s.baseColor.z - s.baseColor.z * f};
        // The proportional fade slows down as the colour darkens. This fixed step takes it to
        // exactly zero with the clamp, and updateWalk() waits for that zero to retire the sun.
        if (length(s.baseColor) < 0.4) {
            s.baseColor.x -= dt_ * 0.15;
            s.baseColor.y -= dt_ * 0.15;
            s.baseColor.z -= dt_ * 0.15;
        }
        clampEach(s.baseColor);
    }
    std::copy(c, c + 4, s.glowColour);
}

// --- stars and nebulae ------------------------------------------------------------------------

void DrawSequenceModel::addStar() {
    auto star = std::make_unique<ModelObject>(ModelObject::Star);
    ModelObject& s = *star;
    const double drawnSize = between(0.5, 1.6);
    s.starColour.x = between(0.6, 1);
    s.starColour.y = between(0.6, 1);
    s.starColour.z = between(0.6, 1);
    const double f = 1 / length(s.starColour);
    const double scale = drawnSize * 0.5625;
    s.starColour = {s.starColour.x * f, s.starColour.y * f, s.starColour.z * f};
    // Kept apart from the normalising step, since merging the two factors could change the last
    // bits that the test compares exactly.
    s.starColour = {s.starColour.x * scale, s.starColour.y * scale, s.starColour.z * scale};
    s.pointSize = std::max(nearestInt(drawnSize), 1);
    const double x = between(-fieldRadius_, fieldRadius_);
    const double y = between(-fieldRadius_, fieldRadius_);
    s.position = {x, y, eyeZ_ - 80000};
    // The camera moves along z only, so this distance from its axis holds for the star's whole
    // life.
    s.lateral = std::sqrt(x * x + y * y);
    ++stars_;
    list_.push_front(std::move(star));
}

void DrawSequenceModel::addNebula(double coverage) {
    auto nebula = std::make_unique<ModelObject>(ModelObject::Nebula);
    nebula->coverage = coverage;
    const double d = between(100000, 150000);
    nebula->position = {0, 0, eyeZ_ - d};
    nebula->maxFlashes = integer(3, 8);
    ++nebulae_;
    list_.push_front(std::move(nebula));
}

// --- the update walk ------------------------------------------------------------------------

void DrawSequenceModel::updateWalk() {
    for (auto& object : list_) {
        ModelObject& o = *object;
        const double ahead = eyeZ_ - o.position.z;
        switch (o.type) {
        case ModelObject::Sun:
            updateSun(o);
            if (o.position.z > eyeZ_ || length(o.baseColor) == 0) {
                o.finished = true;
                for (auto& other : list_) {
                    // The sun is erased after this walk, so its flares must let go of the pointer.
                    // They finish in the next walk, when they find it null.
                    if (other->type == ModelObject::Flare && other->source == &o) {
                        other->source = nullptr;
                    }
                }
                --suns_;
            }
            break;
        case ModelObject::Star:
            if (o.fade < 1) {
                o.fade = std::min(o.fade + dt_ * 0.35, 1.0);
            }
            if (ahead < 60000) {
                // Falls from 1 at 60000 ahead to 0 at 30000.
                o.nearFactor = std::max((ahead - 30000) / 30000, 0.0);
            }
            // The factor is 1 / 80000, so the limit is the full field radius at birth and half of
            // it at 40000. Stars are drawn in a square, so those in its corners beyond the radius
            // go in the same walk and are replaced next frame.
            if (o.nearFactor == 0 || ahead * 0.0000125 * fieldRadius_ < o.lateral) {
                o.finished = true;
                --stars_;
            }
            break;
        case ModelObject::Nebula:
            if (o.position.z > eyeZ_) {
                o.finished = true;
                --nebulae_;
            }
            break;
        case ModelObject::Flare:
            if (o.source == nullptr) {
                o.finished = true;
                break;
            }
            // Flares stand in front of their sun in the list, so they take its base colour as the
            // previous update left it.
            for (int i = 0; i < 3; ++i) {
                const double base[3] = {o.source->baseColor.x, o.source->baseColor.y,
                                        o.source->baseColor.z};
                o.spriteColour[i] = clampTo(base[i] * o.scale[i] * o.intensity, 0, 1);
            }
            break;
        }
    }
    // Removal after the walk changes nothing: what a finished object affects (its flares) stands
    // in front of it and has been visited already.
    std::erase_if(list_, [](const auto& o) { return o->finished; });
}

// --- the 3-D pass -----------------------------------------------------------------------------

ModelTriple DrawSequenceModel::project(const ModelTriple& p) const {
    // The view looks down -z with the rolled up vector; side = forward x up, true up = side x
    // forward; then the perspective's cotangent and the division by depth.
    const double side[3] = {upY_, -upX_, 0};
    const double sideLength = std::sqrt(side[0] * side[0] + side[1] * side[1]);
    const double s[2] = {side[0] / sideLength, side[1] / sideLength};
    const double u[2] = {-s[1], s[0]};
    const double dx = p.x, dy = p.y, dz = p.z - eyeZ_;
    const double xe = s[0] * dx + s[1] * dy;
    const double ye = u[0] * dx + u[1] * dy;
    const double cot = 1 / std::tan(fovY_ / 2 * M_PI / 180);
    const double aspect = static_cast<double>(run_.width) / run_.height;
    const double ndcX = cot / aspect * xe / -dz;
    const double ndcY = cot * ye / -dz;
    // Maps -1..1 to 0..1 with y pointing down; a point on the axis lands at (0.5, 0.5).
    return {(ndcX + 1) / 2, 1 - (ndcY + 1) / 2, 0};
}

void DrawSequenceModel::spawnFlares(ModelObject& sun) {
    const double px = sun.screenPos.x;
    const double py = sun.screenPos.y;
    const double dx = 0.5 - px;
    const double dy = 0.5 - py;
    double reach = 10;
    if (dx != 0) {
        const double q = dy / dx;
        // The line through the sun and the screen's centre is y = c + q * x. It is cut with the
        // left and right edges, then with the top and bottom.
        const double c = 0.5 - 0.5 * q;
        const double toSides =
            std::max(distanceBetween(px, py, 0, c), distanceBetween(px, py, 1, c + q));
        const double toEnds = q == 0 ? 10
                                     : std::max(distanceBetween(px, py, -c / q, 0),
                                                distanceBetween(px, py, (1 - c) / q, 1));
        // The farther crossing of each pair lies past the centre, and the nearer of those two is
        // where the line leaves the screen. A sun at (0.25, 0.5) has 0.75 to the right edge and
        // the stand-by 10 for the ends, so 0.75.
        reach = toSides < toEnds ? toSides : toEnds;
    }
    const double toCentre = std::sqrt(dx * dx + dy * dy);
    if (!(toCentre > 0)) {
        return;
    }
    const int count = run_.fastCodec ? integer(4, 8) : integer(5, 15);
    // Positions count in sun-to-centre distances: reach 0.75 over 0.25 with 6 flares gives steps
    // of 0.5, so 1 is the centre and 3 the edge.
    const double step = reach / toCentre / count;
    for (int k = 1; k <= count; ++k) {
        auto flare = std::make_unique<ModelObject>(ModelObject::Flare);
        flare->source = &sun;
        flare->spriteSize = between(0.01, 0.06);
        flare->entry = draw() % 5;
        flare->intensity = between(0.8, 1.2);
        for (double& v : flare->scale) {
            v = between(0.9, 1.1);
        }
        flare->axisPos = k * step + between(-step / 2, step / 2);
        ++flaresMade_;
        list_.push_front(std::move(flare));
    }
}

void DrawSequenceModel::draw3d() {
    // Objects made during the pass stand in front of it and are not visited.
    std::vector<ModelObject*> pass;
    // spawnFlares() pushes to the front of the deque, which invalidates its iterators. The objects
    // themselves do not move, so plain pointers last through the pass.
    for (auto& o : list_) {
        pass.push_back(o.get());
    }
    for (ModelObject* o : pass) {
        if (o->type == ModelObject::Sun) {
            o->screenPos = project(o->position);
            if (o->flaresPending && o->position.z > eyeZ_ - 25000) {
                spawnFlares(*o);
                o->flaresPending = false;
            }
        } else if (o->type == ModelObject::Nebula && o->coverage <= 14 &&
                   o->flashes < o->maxFlashes) {
            // Drawn in every pass while flashes remain, even outside the distance window tested
            // below.
            const bool flash = due(0.1);
            const double ahead = eyeZ_ - o->position.z;
            o->lastFlashLight = 1;
            if (flash && 115000 < ahead && ahead < 120000) {
                o->lastFlashLight = draw() % 8 == 0 ? 3 : 2;
                ++o->flashes;
                ++flashesShown_[o->lastFlashLight];
            }
        }
    }
}

std::vector<const ModelObject*> DrawSequenceModel::objects() const {
    std::vector<const ModelObject*> out;
    for (const auto& o : list_) {
        out.push_back(o.get());
    }
    return out;
}
