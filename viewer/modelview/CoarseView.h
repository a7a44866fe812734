#pragma once
// The coarse copy of a window's display data in OpenGL, for the frames
// drawn while the user drags the view (turning or moving it): built once
// per display data on the module's thread pool, started right after the
// first full frame, and uploaded beside the full lists (sharing their tile
// textures). Until it is ready the full lists are drawn; frames at rest,
// pictures and prints always draw the full lists.
#include "viewer/modelview/CoarseModel.h"
#include "viewer/modelview/ModelGL.h"

#include <functional>
#include <memory>

namespace kel {

class TVMCoarseView {
public:
    // Primitives of the copy in all (MakeCoarseData): a software renderer
    // on one geometry thread draws them at well over 30 frames a second.
    static constexpr int64_t kPrimitiveBudget = 85000;

    explicit TVMCoarseView(int64_t Budget = kPrimitiveBudget) : FBudget(Budget) {}
    // Stops a running build (the lists must have been freed by Drop).
    ~TVMCoarseView();
    TVMCoarseView(const TVMCoarseView&) = delete;
    TVMCoarseView& operator=(const TVMCoarseView&) = delete;

    // The budget of the builds started from now on.
    void SetPrimitiveBudget(int64_t v) { FBudget = v; }
    // Starts building the copy of D unless a build was started since the
    // last Drop. D must stay unchanged until Drop. OnReady runs on the
    // worker thread once a copy is made (not when D needs none).
    void Start(const TVMDisplayData& D, std::function<void()> OnReady = {});
    // Stops a running build and waits for it, forgets the copy and frees its
    // lists (ContextCurrent: the lists' context is current; otherwise they
    // are forgotten with their context).
    void Drop(bool ContextCurrent);
    // Waits until a started build has ended.
    void Wait();
    bool Started() const { return FState != nullptr; }
    // A copy is made (it may not be uploaded yet).
    bool Ready() const;
    const TVMCoarseData* Data() const;
    // Uploads a ready copy beside Full when it is not uploaded yet (context
    // current); true when its lists exist.
    bool Upload(const TVMGLLists& Full, bool Light, bool Solid);
    // The lists of a frame: the copy's when Coarse and a copy is ready
    // (uploaded here when it was not), else Full.
    const TVMGLLists& Lists(bool Coarse, const TVMGLLists& Full, bool Light, bool Solid);
    // Whether the last Lists call chose the copy.
    bool LastCoarse() const { return FLastCoarse; }
    const TVMGLLists& CoarseLists() const { return FLists; }

private:
    struct TState;
    int64_t FBudget;
    std::shared_ptr<TState> FState;
    TVMGLLists FLists;
    bool FLastCoarse = false;
};

} // namespace kel
