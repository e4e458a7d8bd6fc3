#pragma once

#include "app/scene.h"

#include <string>

// The test fixture's way into a scene: the parts it arranges directly and the steps no shell
// calls alone. It lives beside the scene, so that a change inside the scene changes it too.
class Scene::TestSeam {
public:
    explicit TestSeam(Scene& scene) : scene_(scene) {}

    FrameTiles& frame() const { return scene_.frame_; }
    PhysicsWorld& physics() const { return scene_.physics; }
    KlotStore& store() const { return scene_.store; }
    MouseInteraction& interaction() const { return scene_.interaction; }
    FrameRenderer& renderer() const { return scene_.renderer; }
    std::wstring& saveFolder() const { return scene_.saveFolder; }
    std::wstring& savePath() const { return scene_.savePath; }

    // The frame and the world for the desktop, as the start makes them before it restores or
    // spawns a scene.
    void takeDesktop(const Desktop& desktop) const { scene_.takeDesktop(desktop); }
    // The whole frame drawn and presented.
    void show() const { scene_.show(); }

private:
    Scene& scene_;
};
