#include "saver/scene/scene_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

// A scene object that records what happens to it and can be told what to do in its update.
class Probe : public SceneObject {
  public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    ~Probe() override { events.push_back("delete " + name_); }
    void update() override {
        events.push_back("update " + name_);
        if (onUpdate) {
            onUpdate();
        }
    }
    bool isFinished() override {
        if (onFinished) {
            onFinished();
        }
        return finished;
    }
    std::string name_;
    std::function<void()> onUpdate;
    std::function<void()> onFinished;
};

std::vector<std::string> listNames() {
    std::vector<std::string> names;
    for (SceneObject* o = sceneList.head(); o != nullptr; o = o->next) {
        names.push_back(static_cast<Probe*>(o)->name_);
    }
    return names;
}

class SceneListTest : public ::testing::Test {
  protected:
    void SetUp() override { events.clear(); }
    void TearDown() override { sceneList.destroyAll(); }
};

using Names = std::vector<std::string>;

TEST_F(SceneListTest, EmptyListWalksAndTearsDownToNothing) {
    sceneList.updateAll();
    sceneList.destroyAll();
    EXPECT_EQ(sceneList.head(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneListTest, NewestObjectStandsAtTheHeadAndStartsUnfinishedAtOrigin) {
    auto* a = new Probe("a");
    new Probe("b");
    EXPECT_EQ(listNames(), (Names{"b", "a"}));
    EXPECT_FALSE(a->finished);
    EXPECT_EQ(a->position.x, 0);
}

TEST_F(SceneListTest, FinishedObjectsAreUnlinkedAndDeletedInOneWalk) {
    struct Case {
        const char* what;
        Names finishing;
        Names left;
    } cases[] = {
        {"head", {"d"}, {"c", "b", "a"}},
        {"two in a row", {"c", "b"}, {"d", "a"}},
        {"tail", {"a"}, {"d", "c", "b"}},
        {"all", {"d", "c", "b", "a"}, {}},
    };
    for (const auto& c : cases) {
        sceneList.destroyAll();
        for (const char* n : {"a", "b", "c", "d"}) {
            auto* p = new Probe(n);
            for (const auto& f : c.finishing) {
                p->finished = p->finished || f == n;
            }
        }
        events.clear();
        sceneList.updateAll();
        EXPECT_EQ(listNames(), c.left) << c.what;
        // Every object was updated once, in list order, the removed ones included.
        Names updates;
        for (const auto& e : events) {
            if (e.rfind("update ", 0) == 0) {
                updates.push_back(e.substr(7));
            }
        }
        EXPECT_EQ(updates, (Names{"d", "c", "b", "a"})) << c.what;
    }
}

TEST_F(SceneListTest, ObjectsCreatedDuringAWalkWaitForTheNextWalk) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    b->onUpdate = [&] {
        b->onUpdate = nullptr;
        new Probe("spawned");
    };
    sceneList.updateAll();
    EXPECT_EQ(events, (Names{"update b", "update a"}));
    EXPECT_EQ(listNames(), (Names{"spawned", "b", "a"}));
    events.clear();
    sceneList.updateAll();
    EXPECT_EQ(events, (Names{"update spawned", "update b", "update a"}));
    (void)a;
}

TEST_F(SceneListTest, HeadThatFinishesAfterSpawningKeepsTheNewObject) {
    // The head creates a part during its update and finishes in the same walk: the part must
    // stay in the list (it is not lost with the unlinked head).
    auto* owner = new Probe("owner");
    owner->onUpdate = [] { new Probe("part"); };
    owner->finished = true;
    sceneList.updateAll();
    EXPECT_EQ(listNames(), (Names{"part"}));
}

TEST_F(SceneListTest, OwnerFinishingMarksItsPartWhichGoesNoLaterThanTheNextWalk) {
    auto* owner = new Probe("owner");
    auto* part = new Probe("part"); // parts are created after their owner: in front of it
    owner->onFinished = [&] { owner->finished = part->finished = true; };
    sceneList.updateAll();
    // The part was visited before the owner marked it; it goes in the next walk.
    EXPECT_EQ(listNames(), (Names{"part"}));
    sceneList.updateAll();
    EXPECT_EQ(listNames(), Names{});
}

TEST_F(SceneListTest, TeardownDeletesEveryObjectExactlyOnce) {
    for (const char* n : {"a", "b", "c"}) {
        new Probe(n);
    }
    sceneList.destroyAll();
    EXPECT_EQ(events, (Names{"delete c", "delete b", "delete a"}));
    EXPECT_EQ(sceneList.head(), nullptr);
}

} // namespace
