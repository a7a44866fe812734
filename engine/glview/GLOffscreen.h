#pragma once
// An OpenGL rendering context without a display: Mesa's surfaceless EGL
// platform, a desktop OpenGL compatibility context (display lists and
// fixed-function lighting) and a pbuffer of the rendering size. It is the
// off-screen context of the OpenGL panel and the context of tests and
// pictures.
#include <cstdint>
#include <memory>
#include <string>

namespace kel::gdi {
struct TDIBSectionRec;
}

namespace kel {

class TEglOffscreen {
public:
    // Creates the display connection, a context and a width x height pbuffer
    // with 8-bit RGBA and a 24-bit depth buffer (8-bit stencil when asked);
    // raises EKelError "ERROR : eglCreateContext Failed" (or the step that
    // failed) when the platform offers none.
    TEglOffscreen(int width, int height, bool stencil = false);
    ~TEglOffscreen();
    TEglOffscreen(const TEglOffscreen&) = delete;
    TEglOffscreen& operator=(const TEglOffscreen&) = delete;

    // Whether an off-screen context can be made on this machine (probed once).
    static bool Available();

    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    // Makes the context current on the calling thread; EKelError
    // "ERROR : eglMakeCurrent Failed" on failure.
    void MakeCurrent();
    // Releases whatever EGL context is current on the thread.
    static void Release();
    bool IsCurrent() const;
    // Reads the colour buffer into a bottom-up 24-bit DIB of the same size
    // (the DIB is created or replaced); glFinish first.
    void ReadPixels(gdi::TDIBSectionRec& dib);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int FWidth = 0;
    int FHeight = 0;
};

// True when some OpenGL context is current on the calling thread (whatever
// window system made it).
bool GLContextIsCurrent();

// Names the context current on the calling thread for resources that live
// in one context (texture names): every off-screen context has its own
// number, never given again; 0 stands for the window system's contexts.
std::uint64_t CurrentContextKey();

} // namespace kel
