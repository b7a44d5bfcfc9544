// The outside path-finding library's interfaces as the glue uses them: the
// entry point exported by ordinal 1 takes an error handler and returns the
// root interface. Objects are released by the library (ReleaseAll, Release),
// never deleted by the program.
#pragma once

#include <cstdint>

namespace IPeLib {

// A point on the mesh; cell -1 when the point is off it.
struct Position {
    int32_t x;
    int32_t y;
    int32_t cell;
};

class IErrorHandler {
public:
    virtual ~IErrorHandler() {}
    // kind and text are narrow strings; the answer is 0.
    virtual int HandleError(const char* kind, const char* text) = 0;
};

class IShape {
public:
    virtual void Release() = 0;
};

class ICollision {
public:
    // The blocking edge x1, y1, x2, y2.
    virtual void GetBlockingEdge(int32_t coords[4]) = 0;
    virtual void Release() = 0;
};

class IPath {
public:
    virtual uint32_t Size() = 0;
    virtual const Position* Positions() = 0;
    virtual void Release() = 0;
};

class IMesh {
public:
    virtual void GenerateCollisionPreprocess(IShape* shape) = 0;
    virtual void GeneratePathfindPreprocess(IShape* shape) = 0;
    virtual Position PositionForPoint(int32_t x, int32_t y, int32_t verticalRange) = 0;
    virtual float HeightAtPosition(const Position& position) = 0;
    // Null when the shape reaches the target; targetCell receives the target's cell.
    virtual ICollision* FirstCollision(IShape* shape, void* context, const Position& from, int32_t targetX,
                                       int32_t targetY, int32_t* targetCell) = 0;
    virtual IPath* FindShortestPath(IShape* shape, void* context, const Position& from, const Position& to) = 0;
    virtual IPath* GenerateCurvedPath(IShape* shape, IPath* path, void* context, int32_t a, int32_t b, int32_t c,
                                      int32_t sectionLength, float turnRatio1, float turnRatio2) = 0;
};

class IInterface {
public:
    virtual IShape* CreateShape(int32_t vertexCount, const int32_t* coordinates) = 0;
    virtual IMesh* LoadMesh(const char* format, const char* data, uint32_t length, const char* const* options) = 0;
    virtual void ReleaseAll() = 0;
};

using FEntry = IInterface* (*)(IErrorHandler* handler);

}  // namespace IPeLib
