#include "engine/glview/GLOffscreen.h"

#include "platform/gdi/DIBUtils.h"
#include "platform/sys/KelError.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kel {

namespace {

EGLDisplay SurfacelessDisplay() {
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor))
            display = d;
    });
    return display;
}

std::atomic<std::uint64_t> GNextKey{1};

} // namespace

struct TEglOffscreen::TImpl {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    EGLSurface Surface = EGL_NO_SURFACE;
    std::uint64_t Key = GNextKey.fetch_add(1);
};

namespace {
// The off-screen context this thread made current last, and its number.
thread_local EGLContext GCurrentContext = EGL_NO_CONTEXT;
thread_local std::uint64_t GCurrentKey = 0;
} // namespace

TEglOffscreen::TEglOffscreen(int width, int height, bool stencil)
    : FImpl(std::make_unique<TImpl>()), FWidth(width), FHeight(height) {
    if (width <= 0 || height <= 0)
        throw EKelError("ERROR : eglCreatePbufferSurface Failed");
    FImpl->Display = SurfacelessDisplay();
    if (FImpl->Display == EGL_NO_DISPLAY)
        throw EKelError("ERROR : eglGetPlatformDisplay Failed");
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
                            EGL_PBUFFER_BIT,
                            EGL_RED_SIZE,
                            8,
                            EGL_GREEN_SIZE,
                            8,
                            EGL_BLUE_SIZE,
                            8,
                            EGL_ALPHA_SIZE,
                            8,
                            EGL_DEPTH_SIZE,
                            24,
                            EGL_STENCIL_SIZE,
                            stencil ? 8 : 0,
                            EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_BIT,
                            EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(FImpl->Display, attrs, &config, 1, &count) || count < 1)
        throw EKelError("ERROR : eglChooseConfig Failed");
    if (!eglBindAPI(EGL_OPENGL_API))
        throw EKelError("ERROR : eglBindAPI Failed");
    const EGLint surfaceAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    FImpl->Surface = eglCreatePbufferSurface(FImpl->Display, config, surfaceAttrs);
    if (FImpl->Surface == EGL_NO_SURFACE)
        throw EKelError("ERROR : eglCreatePbufferSurface Failed");
    // A compatibility profile: display lists and the fixed-function pipeline.
    const EGLint ctxAttrs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
    FImpl->Context = eglCreateContext(FImpl->Display, config, EGL_NO_CONTEXT, ctxAttrs);
    if (FImpl->Context == EGL_NO_CONTEXT) {
        eglDestroySurface(FImpl->Display, FImpl->Surface);
        throw EKelError("ERROR : eglCreateContext Failed");
    }
}

TEglOffscreen::~TEglOffscreen() {
    if (IsCurrent())
        Release();
    if (GCurrentContext == FImpl->Context)
        GCurrentContext = EGL_NO_CONTEXT;
    if (FImpl->Context != EGL_NO_CONTEXT)
        eglDestroyContext(FImpl->Display, FImpl->Context);
    if (FImpl->Surface != EGL_NO_SURFACE)
        eglDestroySurface(FImpl->Display, FImpl->Surface);
}

bool TEglOffscreen::Available() {
    static const bool available = [] {
        try {
            TEglOffscreen probe(4, 4);
            return true;
        } catch (const EKelError&) {
            return false;
        }
    }();
    return available;
}

void TEglOffscreen::MakeCurrent() {
    if (!eglBindAPI(EGL_OPENGL_API) ||
        !eglMakeCurrent(FImpl->Display, FImpl->Surface, FImpl->Surface, FImpl->Context))
        throw EKelError("ERROR : eglMakeCurrent Failed");
    GCurrentContext = FImpl->Context;
    GCurrentKey = FImpl->Key;
}

void TEglOffscreen::Release() {
    EGLDisplay d = eglGetCurrentDisplay();
    if (d != EGL_NO_DISPLAY)
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    GCurrentContext = EGL_NO_CONTEXT;
}

bool TEglOffscreen::IsCurrent() const {
    return eglGetCurrentContext() == FImpl->Context;
}

void TEglOffscreen::ReadPixels(gdi::TDIBSectionRec& dib) {
    gdi::CreateDIBSectionRec(FWidth, FHeight, dib);
    if (!dib.Pixels)
        throw EKelError("TAsyncOpenGLPanel : DibSection作成失敗");
    glFinish();
    // Both the colour buffer and the DIB start with the bottom row; rows of
    // blue-green-red triples padded to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, FWidth, FHeight, GL_BGR, GL_UNSIGNED_BYTE, dib.Pixels);
}

bool GLContextIsCurrent() {
    // With no context current the dispatch answers null.
    return eglGetCurrentContext() != EGL_NO_CONTEXT || glGetString(GL_VERSION) != nullptr;
}

std::uint64_t CurrentContextKey() {
    if (GCurrentContext != EGL_NO_CONTEXT && eglGetCurrentContext() == GCurrentContext)
        return GCurrentKey;
    return 0;
}

} // namespace kel
