// The world map window's camera: which part of the world map a frame shows,
// at which zoom, following the player smoothly, and the conversions between
// the frame's normalized points, world-map units and game units. The
// floating kind reads and writes a zoom shared by its owner; the docked kind
// always shows the current map at zoom 1.
#pragma once

#include <cstdint>

#include "base/rtl/smoothdamp.h"
#include "engine/frame/frame.h"
#include "qm/ui/game/map/gmmap.h"

const float GM_MAP_ZOOM_MIN = 1.0f, GM_MAP_ZOOM_MAX = 3.5f;

class CMapCamera {
public:
    virtual ~CMapCamera() = default;
    // The visible extent and centre (world-map units), fitted to the frame.
    virtual void FitExtent(float extent[2], float centre[2]) = 0;
    virtual float GetZoom() const = 0;
    virtual bool IsFloating() const { return false; }
    virtual void SetTarget(const GmMapPoint& p, bool snap) = 0;

    // The world, the map rectangle and pan bounds of the current map;
    // wholeMap puts the map's own origin at (0, 0) (game rectangle in game units).
    void Init(FrameId frame, unsigned world, const GmMapRect& mapRect, const GmMapRect& panBounds);
    void SetVisibleSize(float w, float h) { m_visible[0] = w, m_visible[1] = h; }
    void SetZoom(float z);
    GmMapPoint FrameToMap(float a, float b) const;
    // Game units over the given game rectangle (x0, y0, x1, y1).
    GmMapPoint MapToGame(const float gameRect[4], const GmMapPoint& p) const;
    GmMapPoint ClampCentre(const GmMapPoint& p) const;
    // The visible rectangle (x0, y0, x1, y1) around the current centre, fitted.
    void VisibleRect(float rect[4]);
    // The projection and view for drawing in model space (world-map y negated).
    void ApplyTransforms();
    void Advance(float seconds) { m_centre.Update(seconds); }

    GmMapPoint Centre() const { return {m_centre.m_current[0], m_centre.m_current[1]}; }
    GmMapPoint Target() const { return {m_centre.m_target[0], m_centre.m_target[1]}; }
    const GmMapRect& MapRect() const { return m_mapRect; }
    const GmMapRect& PanBounds() const { return m_panBounds; }
    unsigned World() const { return m_world; }
    const float* VisibleSize() const { return m_visible; }
    GmMapPoint m_player = {0, 0};

protected:
    FrameId m_frame = 0;
    float m_visible[2] = {};
    SmoothDampVec2 m_centre = {1.0f, {0, 0}, {0, 0}, {0, 0}};
    GmMapRect m_panBounds = {}, m_mapRect = {};
    unsigned m_world = 0;

    void Place(const GmMapPoint& target, bool snap);
    // Where the zoom is kept; the docked camera keeps its own.
    virtual float* ZoomStore() = 0;
};

class CMapCameraFloating : public CMapCamera {
public:
    explicit CMapCameraFloating(float* sharedZoom) : m_zoom(sharedZoom) {}
    void FitExtent(float[2], float[2]) override {}
    float GetZoom() const override { return *m_zoom; }
    bool IsFloating() const override { return true; }
    void SetTarget(const GmMapPoint& p, bool snap) override { Place(ClampCentre(p), snap); }

private:
    float* m_zoom;
    float* ZoomStore() override { return m_zoom; }
};

class CMapCameraDocked : public CMapCamera {
public:
    void FitExtent(float extent[2], float centre[2]) override;
    float GetZoom() const override { return 1; }
    void SetTarget(const GmMapPoint& p, bool snap) override;

private:
    float m_unusedZoom = 1;
    float* ZoomStore() override { return &m_unusedZoom; }
};
