#include "saver/scene/scene_object.h"

SceneList sceneList;

SceneObject::SceneObject() {
    sceneList.pushFront(this);
}

void SceneList::pushFront(SceneObject* object) {
    object->next = head_;
    head_ = object;
}

void SceneList::updateAll() {
    SceneObject* previous = nullptr;
    SceneObject* current = head_;
    while (current != nullptr) {
        SceneObject* following = current->next;
        current->update();
        if (current->isFinished()) {
            // Objects pushed during this walk may stand before `previous`; re-read the link
            // that points at current instead of trusting a stale head.
            if (previous == nullptr) {
                SceneObject** link = &head_;
                while (*link != current) {
                    link = &(*link)->next;
                }
                *link = following;
            } else {
                previous->next = following;
            }
            delete current;
        } else {
            previous = current;
        }
        current = following;
    }
}

void SceneList::destroyAll() {
    while (head_ != nullptr) {
        SceneObject* following = head_->next;
        delete head_;
        head_ = following;
    }
}
