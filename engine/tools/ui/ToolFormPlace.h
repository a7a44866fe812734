#pragma once
// A tool window's place in the tool manager's value cache under its class
// name: read when it opens (right top of the edit window when none is
// kept), written when it closes. Without a manager nothing happens.
#include "engine/editwin/DwaTool.h"

#include <QWidget>

namespace kel {

inline void PlaceFromCache(QWidget* w, TBrelToolManager* mgr, const char* className) {
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = className;
    place.Form = w;
    place.Left = -99999;
    mgr->ReadWindowPos(place, wpRightTop);
    if (place.Left != -99999)
        w->move(place.Left, place.Top);
}

inline void StorePlace(QWidget* w, TBrelToolManager* mgr, const char* className) {
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = className;
    place.Form = w;
    place.Left = w->x();
    place.Top = w->y();
    mgr->WriteWindowPos(place);
}

} // namespace kel
