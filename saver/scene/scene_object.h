// Everything drawn in the scene is a SceneObject. Each one links itself into the global scene list
// when constructed; the list owns it from then on and deletes it once it reports itself finished.
#pragma once

#include "saver/camera/vec3.h"

class LensFlare;

class SceneObject {
  public:
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    virtual void draw() {}        // 3-D pass, every object
    virtual void render() {}      // an owner on its parts; the 3-D pass on stars
    virtual void drawOverlay() {} // overlay pass, every object
    virtual void update() {}      // update walk, once per frame
    virtual bool isFinished() { return finished; }
    virtual LensFlare* asLensFlare() { return nullptr; }
    virtual SceneObject* asStar() { return nullptr; }

    SceneObject* next = nullptr;
    Vec3 position;
    bool finished = false;

  protected:
    SceneObject(); // pushes the object at the front of the scene list
};

class SceneList {
  public:
    SceneObject* head() const { return head_; }
    void pushFront(SceneObject* object);
    // Updates every object, then unlinks and deletes those that report themselves finished.
    // Objects created during the walk stand in front of it and wait for the next one.
    void updateAll();
    void destroyAll();

  private:
    SceneObject* head_ = nullptr;
};

extern SceneList sceneList;
