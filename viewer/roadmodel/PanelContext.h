#pragma once
// The panel's OpenGL context made current for a scope when no context is
// current, and released again at its end.
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

namespace kel {

class TPanelContext {
public:
    explicit TPanelContext(TGLPanelBase* p) {
        if (p && !GLContextIsCurrent()) {
            p->MakeCurrent();
            FMade = p;
        }
    }
    ~TPanelContext() {
        if (FMade)
            FMade->ReleaseContext();
    }
    TPanelContext(const TPanelContext&) = delete;
    TPanelContext& operator=(const TPanelContext&) = delete;
    bool Usable() const { return FMade || GLContextIsCurrent(); }

private:
    TGLPanelBase* FMade = nullptr;
};

} // namespace kel
