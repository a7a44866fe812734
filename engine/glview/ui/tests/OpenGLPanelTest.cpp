/*
 * Checks a panel in two situations: hidden, where defaults, surface format and aspect can be read
 * without a context, and shown, where its init and paint handlers run against a real one. Both
 * tests call the application helper first, because Qt widgets need a QApplication. The painting
 * test skips itself when no OpenGL context can be had, so it passes or skips according to the
 * display.
 */
#include "engine/glview/ui/OpenGLPanel.h"

#include "platform/sys/KelError.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QResizeEvent>

#include <gtest/gtest.h>

namespace kel {
namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    // QApplication holds on to references to argc and argv, so they are static and outlive this
    // call.
    static int argc = 1;
    static char name[] = "kel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

TEST(OpenGLPanel, HoldsTheFormDefaultsAndTracksItsAspect) {
    EnsureApp();
    TAsyncOpenGLPanel panel;
    EXPECT_EQ(panel.Options(), GlOpt(gloDoubleBuffer) | GlOpt(gloDepth));
    EXPECT_EQ(panel.PixelType(), TOpenGLPixelType::glpRGBA);
    EXPECT_FALSE(panel.Orthographic());
    EXPECT_DOUBLE_EQ(panel.Perspective().eyeFovy, 45.0);
    EXPECT_DOUBLE_EQ(panel.Perspective().eyeNear, 1.0);
    EXPECT_DOUBLE_EQ(panel.Perspective().eyeFar, 500.0);
    const QSurfaceFormat f = panel.format();
    EXPECT_EQ(f.profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_EQ(f.depthBufferSize(), 24);
    EXPECT_EQ(f.stencilBufferSize(), 0);
    // Multisampled for smooth lines, whatever the options.
    EXPECT_EQ(f.samples(), 4);
    // Stencil and alpha were not among the defaults, so their sizes show that new options reach
    // the format.
    panel.SetOptions(GlOpt(gloDepth) | GlOpt(gloStencil) | GlOpt(gloAlpha));
    EXPECT_EQ(panel.format().stencilBufferSize(), 8);
    EXPECT_EQ(panel.format().alphaBufferSize(), 8);
    EXPECT_EQ(panel.format().samples(), 4);
    panel.resize(200, 100);
    // A hidden widget gets its resize event when shown; deliver it now.
    QResizeEvent ev(QSize(200, 100), QSize(640, 480));
    // Width over height: 200 / 100 gives the 2.0 expected below.
    QApplication::sendEvent(&panel, &ev);
    EXPECT_DOUBLE_EQ(panel.Aspect(), 2.0);
    EXPECT_THROW(panel.MakeCurrent(), EKelError) << "no context before the widget is shown";
}

TEST(OpenGLPanel, PaintsThroughItsHandlerWhenTheDisplayHasOpenGL) {
    EnsureApp();
    // Widgets of OpenGL need a window system that makes contexts (the
    // off-screen platform of the tests may have none).
    QOpenGLContext probe;
    if (!probe.create())
        GTEST_SKIP() << "the window system here offers no OpenGL";
    TAsyncOpenGLPanel panel;
    panel.resize(32, 32);
    int inits = 0;
    panel.OnInit = [&](TGLPanelBase&) { ++inits; };
    panel.OnPaint = [](TGLPanelBase&, bool offscreen) {
        EXPECT_FALSE(offscreen);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    panel.show();
    QApplication::processEvents();
    // A probe context may succeed while the widget still gets none, hence a second check after
    // events ran.
    if (!panel.isValid())
        GTEST_SKIP() << "the window system here offers no OpenGL";
    EXPECT_EQ(inits, 1);
    panel.PaintOpenGL();
    const QImage img = panel.grabFramebuffer();
    // The handler's clear colour (0, 0, 1) reads back as 255 in the blue channel.
    EXPECT_EQ(img.pixelColor(16, 16), QColor(0, 0, 255));
}

} // namespace
} // namespace kel
