// The tree build of a map's expansion: the sight solids of every placed
// model (read once per model file from its collision data), each placement's
// box in the map plane from its solids' corners, and a k-d tree over the map
// rectangle in which small placements sink to the leaves and large ones stay
// high.
#include <cmath>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/services/msput.h"
#include "engine/map/sight/sightint.h"
#include "engine/model/model.h"

namespace {

// Turns the placed models into the three byte sections of the bloated chunk: tree nodes,
// placements and models. SightBuild loads each model file once, computes a world box per usable
// placement and hands it to Insert, which grows the tree together with Split and Distribute. Four
// walks over the finished tree then write models, placements, nodes and child offsets in that
// order, because each step stores offsets or indexes that the one before assigned. Nodes point to
// placements and placements to models, all owned by SightBuild's containers until it returns.
const uint32_t UNSET = 0xFFFFFFFF;
const unsigned SPLIT_COUNT = 5;  // a node that holds this many placements splits
const float SMALL_SHARE = 0.25f;  // of a node's area: a placement below it sinks
const float SINGULAR = 0.01f;     // three planes meet in no single corner
const float ON_SOLID = 0.01f;
// Identical placements would split a node for ever: below this depth they stay.
const unsigned MAX_DEPTH = 40;
// A solid's corners cost the fourth power of its planes: a model with a
// solid of more is refused.
const unsigned MAX_SOLID_PLANES = 64;

struct Solid {
    uint32_t flags;
    // A point is inside where n . x + d <= 0, so the normals point outward.
    std::vector<float> planes;  // nx, ny, nz, d
};

struct Model {
    std::vector<Solid> solids;
    std::vector<float> corners;  // x, y, z of every solid's corners
    // Tells a model not yet tried from one whose corners came out empty, so a bad model is not
    // worked through again for its next placement.
    bool cornersMade = false;
    // Start of the record in the models section. UNSET until WriteModel runs, which is how a model
    // shared by many placements is written once.
    uint32_t byteOffset = UNSET;
};

struct Placement {
    Model* model;
    float rows[3][4];  // model to world
    // x0, y0, x1, y1 in the world; without a value until MakeBox has run, which must be before
    // Insert.
    float box[4];
    uint32_t sightId;
    uint32_t index = UNSET;
};

struct Node {
    // Split makes both or neither exists, so tests look at children[0] alone.
    std::unique_ptr<Node> children[2];  // back, front
    uint32_t byteOffset = UNSET;
    // World coordinate of the dividing line. The axis is not stored: the root divides x and the
    // axis flips at each level, so whoever descends must keep count.
    float split;
    float bounds[4];
    std::vector<Placement*> placements;
};

float Area(const float rect[4]) {
    ASSERT(MathRectIsValid(rect));
    return (rect[2] - rect[0]) * (rect[3] - rect[1]);
}

float Det3(const float a[3], const float b[3], const float c[3]) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// The corners of every solid: where three of its planes meet inside all the
// others. A solid without any makes the model unusable.
void MakeCorners(Model* model) {
    model->cornersMade = true;
    for (const Solid& solid : model->solids) {
        const unsigned n = (unsigned)solid.planes.size() / 4;
        const size_t before = model->corners.size();
        for (unsigned i = 0; i < n; ++i) {
            for (unsigned j = i + 1; j < n; ++j) {
                for (unsigned k = j + 1; k < n; ++k) {
                    const float* p[3] = {&solid.planes[4 * i], &solid.planes[4 * j], &solid.planes[4 * k]};
                    const float det = Det3(p[0], p[1], p[2]);
                    // Two parallel planes, for example, give a determinant of 0, and dividing by
                    // it would yield no usable point.
                    if (MathAbs(det) < SINGULAR)
                        continue;
                    // Cramer's rule for n . x = -d.
                    const float rhs[3] = {-p[0][3], -p[1][3], -p[2][3]};
                    float corner[3];
                    // The column of the wanted axis is replaced by the right-hand side. A plane
                    // (1, 0, 0, -5) puts 5 there, the x = 5 it describes.
                    for (unsigned axis = 0; axis < 3; ++axis) {
                        float m[3][3];
                        for (unsigned r = 0; r < 3; ++r) {
                            for (unsigned c = 0; c < 3; ++c)
                                m[r][c] = c == axis ? rhs[r] : p[r][c];
                        }
                        corner[axis] = Det3(m[0], m[1], m[2]) / det;
                    }
                    // The three planes that made the corner are tested too, and rounding can leave
                    // them slightly above 0, hence the tolerance. A box has 20 plane triples; 12
                    // contain a parallel pair and the other 8 give its corners.
                    bool inside = true;
                    for (unsigned q = 0; q < n && inside; ++q)
                        inside = MathVec3Dot(&solid.planes[4 * q], corner) + solid.planes[4 * q + 3] <= ON_SOLID;
                    if (inside)
                        model->corners.insert(model->corners.end(), corner, corner + 3);
                }
            }
        }
        // Solids of fewer than three planes end here too. Clearing also drops the corners of the
        // solids before this one, so that SightBuild finds an empty list and leaves the placement
        // out.
        if (model->corners.size() == before) {
            model->corners.clear();
            return;
        }
    }
}

void MakeRows(const SightPlacementInput& in, float rows[3][4]) {
    float c[3];
    MathVec3Cross(c, in.forward, in.up);
    const float* axes[3] = {c, in.forward, in.up};
    const float s = in.scale;
    for (unsigned r = 0; r < 3; ++r) {
        rows[r][0] = -s * axes[r][0];
        rows[r][1] = s * axes[r][1];
        rows[r][2] = -s * axes[r][2];
        // The position is already in world units, so the scale does not touch it.
        rows[r][3] = in.position[r];
    }
}

// Moves the corners to the world and takes their extremes, so a turned model gets the box of its
// real corners. Two rows suffice because the tree divides x and y alone. At least one corner is
// required, since the first one seeds the box.
void MakeBox(Placement* placement) {
    const std::vector<float>& corners = placement->model->corners;
    for (size_t i = 0; i < corners.size(); i += 3) {
        float world[2];
        for (unsigned r = 0; r < 2; ++r) {
            const float* row = placement->rows[r];
            world[r] = row[0] * corners[i] + row[1] * corners[i + 1] + row[2] * corners[i + 2] + row[3];
        }
        if (!i) {
            placement->box[0] = placement->box[2] = world[0];
            placement->box[1] = placement->box[3] = world[1];
        } else {
            placement->box[0] = MathMin(placement->box[0], world[0]);
            placement->box[1] = MathMin(placement->box[1], world[1]);
            placement->box[2] = MathMax(placement->box[2], world[0]);
            placement->box[3] = MathMax(placement->box[3], world[1]);
        }
    }
}

void Insert(Node* node, unsigned axis, Placement* placement, unsigned depth);

// Passes the placement to the side or sides its box reaches. With a split at 100, a box from 100
// to 120 goes to the front alone, 80 to 100 to the back alone, and 90 to 110 to both, so one
// placement can sit in several nodes.
void Distribute(Node* node, unsigned axis, Placement* placement, unsigned depth) {
    ASSERT_TEXT(node->children[0] && node->children[1], "node->children[0] && node->children[1]");
    if (node->split <= placement->box[axis]) {
        Insert(node->children[1].get(), axis ^ 1, placement, depth + 1);
        return;
    }
    Insert(node->children[0].get(), axis ^ 1, placement, depth + 1);
    if (node->split < placement->box[axis + 2])
        Insert(node->children[1].get(), axis ^ 1, placement, depth + 1);
}

// Makes both children and moves all that the node held down to them, whatever its size. With a
// root of 0, 0, 6144, 6144 split at x = 3072, the back child ends there, the front child starts
// there, and both split at y = 3072.
void Split(Node* node, unsigned axis, unsigned depth) {
    const unsigned other = axis ^ 1;
    for (unsigned side = 0; side < 2; ++side) {
        Node* child = new Node;
        node->children[side].reset(child);
        for (unsigned i = 0; i < 4; ++i)
            child->bounds[i] = node->bounds[i];
        child->bounds[side ? axis : axis + 2] = node->split;
        child->split = (node->bounds[other] + node->bounds[other + 2]) / 2;
    }
    std::vector<Placement*> held;
    held.swap(node->placements);
    for (Placement* placement : held)
        Distribute(node, axis, placement, depth);
}

// Keeps the placement here or sends it down. In a root of 6144 x 6144, a box of 3072 x 3072 is
// exactly a quarter and may still sink; the limit halves with each level, as a child has half the
// area.
void Insert(Node* node, unsigned axis, Placement* placement, unsigned depth) {
    const bool small = Area(placement->box) <= SMALL_SHARE * Area(node->bounds);
    // A leaf with five placements splits when a further small one arrives. Once a node has
    // children, small placements go straight down and larger ones join its own list.
    if (small && depth < MAX_DEPTH && (node->children[0] || node->placements.size() >= SPLIT_COUNT)) {
        if (!node->children[0])
            Split(node, axis, depth);
        Distribute(node, axis, placement, depth);
        return;
    }
    node->placements.push_back(placement);
}

// Depth first: a node, its front subtree, then its back subtree.
template <class VISIT>
void Walk(Node* root, VISIT visit) {
    // The front child is pushed last and so comes off first. Parents are visited before their
    // children, which gives the rising offsets that CheckTree demands.
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(node);
        if (node->children[0]) {
            pending.push_back(node->children[0].get());
            pending.push_back(node->children[1].get());
        }
    }
}

// Writes the solid count, one offset slot per solid, then the solids, with offsets counted from
// the start of the section. For the first model with two solids the slots are at 4 and 8 and the
// first solid at 12; with six planes it takes 8 + 96 bytes, so the second starts at 116.
void WriteModel(Model* model, TArray<uint8_t>* out) {
    model->byteOffset = out->Count();
    ASSERT_TEXT(model->solids.size(), "model.solids.Count()");
    MsPut32(out, (uint32_t)model->solids.size());
    // Kept as an index, not a pointer, because appending may move the array's storage.
    const unsigned slots = out->Count();
    MsPutBytes(out, 4 * (unsigned)model->solids.size());
    for (size_t i = 0; i < model->solids.size(); ++i) {
        const Solid& solid = model->solids[i];
        LePut32(&(*out)[slots + 4 * (unsigned)i], out->Count());
        ASSERT_TEXT(solid.planes.size(), "solid.planes.Count()");
        MsPut32(out, solid.flags);
        MsPut32(out, (uint32_t)solid.planes.size() / 4);
        for (float value : solid.planes)
            MsPutF32(out, value);
    }
}

// The inverse of the model-to-world rows; the rows themselves when they have no inverse.
void Invert(const float m[3][4], float out[3][4]) {
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det <= 1e-8f) {
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 4; ++c)
                out[r][c] = m[r][c];
        }
        return;
    }
    const float inv = 1 / det;
    out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    // Scale 2 at x = 10 without a turn gives the first row 0.5, 0, 0, -5, which takes world x 10
    // back to model x 0.
    for (unsigned r = 0; r < 3; ++r)
        out[r][3] = -(out[r][0] * m[0][3] + out[r][1] * m[1][3] + out[r][2] * m[2][3]);
}

// Stores the inverse rows because a query brings the line to the model. The model offset, twelve
// floats and the id make 56 bytes, with the id at 52, where ReadPlacements looks for it.
void WritePlacement(Placement* placement, TArray<uint8_t>* out) {
    ASSERT_TEXT(out->Count() % SIGHT_PLACEMENT_BYTES == 0, "buffer->Count() % sizeof(StPlacement) == 0");
    ASSERT_TEXT(placement->model->byteOffset != UNSET, "placement.model->byteOffset != (unsigned)-1");
    placement->index = out->Count() / SIGHT_PLACEMENT_BYTES;
    float rows[3][4];
    Invert(placement->rows, rows);
    MsPut32(out, placement->model->byteOffset);
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            MsPutF32(out, rows[r][c]);
    }
    MsPut32(out, placement->sightId);
}

// Returns a model even on failure: one without solids stands for a missing file or a refused
// solid, and as it is stored by name it is not loaded again.
Model* LoadModel(const wchar_t* fileName) {
    Model* model = new Model;
    HFile file = ModelLoadCollisionFile(fileName, nullptr);
    if (!file)
        return model;
    TArray<uint8_t> flags;
    TArray<uint32_t> counts;
    TArray<float> planes;
    ModelLoadSightPlanes(file, &flags, &counts, &planes);
    HandleClose(HandleToRec(file));
    ASSERT_TEXT(flags.Count() == counts.Count(), "flags.Count() == planeCounts.Count()");
    unsigned next = 0;
    for (unsigned i = 0; i < counts.Count(); ++i) {
        Solid solid;
        solid.flags = flags[i] & 0xF;
        const unsigned n = counts[i];
        // Compared by division, so that a huge count cannot overflow 4 * n.
        ASSERT(n <= (planes.Count() - next) / 4);
        if (n > MAX_SOLID_PLANES) {
            LogPrintf(LOG_ERROR, L"Sight: model '%s' has a solid of %u planes (at most %u)", fileName, n,
                      MAX_SOLID_PLANES);
            // One refused solid drops the whole model, including the solids already read.
            model->solids.clear();
            return model;
        }
        solid.planes.assign(planes.Ptr() + next, planes.Ptr() + next + 4 * n);
        next += 4 * n;
        model->solids.push_back(std::move(solid));
    }
    return model;
}

// Names that differ only in case share one Model and thus one record.
std::wstring NameKey(const wchar_t* name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        c = (wchar_t)std::towlower(c);
    return key;
}

}  // namespace

void SightBuild(const float mapRect[4], const SightPlacementInput* inputs, unsigned inputCount, TArray<uint8_t>* nodes,
                TArray<uint8_t>* placementBytes, TArray<uint8_t>* models) {
    Node root;
    for (unsigned i = 0; i < 4; ++i)
        root.bounds[i] = mapRect[i];
    // The first Insert below starts with axis 0, so the root's split must lie on x.
    root.split = (mapRect[0] + mapRect[2]) / 2;
    std::map<std::wstring, std::unique_ptr<Model>> byName;
    // Sized once and not grown later, since the tree keeps pointers to its elements.
    std::vector<Placement> placements(inputCount);
    for (unsigned i = 0; i < inputCount; ++i) {
        std::unique_ptr<Model>& model = byName[NameKey(inputs[i].modelFileName)];
        if (!model)
            model.reset(LoadModel(inputs[i].modelFileName));
        placements[i].model = model.get();
        MakeRows(inputs[i], placements[i].rows);
        placements[i].sightId = inputs[i].sightId;
    }
    for (Placement& placement : placements) {
        Model* model = placement.model;
        // A placement skipped here or below gets no bytes in any section, so its id is unknown to
        // SightSetOption later.
        if (model->solids.empty())
            continue;
        if (!model->cornersMade)
            MakeCorners(model);
        if (model->corners.empty())
            continue;
        MakeBox(&placement);
        Insert(&root, 0, &placement, 0);
    }
    Walk(&root, [models](Node* node) {
        for (Placement* placement : node->placements) {
            if (placement->model->byteOffset == UNSET)
                WriteModel(placement->model, models);
        }
    });
    Walk(&root, [placementBytes](Node* node) {
        for (Placement* placement : node->placements) {
            // A placement that straddles a split is met in several nodes; it is written at the
            // first and shared by index.
            if (placement->index == UNSET)
                WritePlacement(placement, placementBytes);
        }
    });
    Walk(&root, [nodes](Node* node) {
        ASSERT_TEXT(node->byteOffset == UNSET, "node->byteOffset == (unsigned)-1");
        node->byteOffset = nodes->Count();
        MsPut32(nodes, 0);
        MsPut32(nodes, 0);
        MsPutF32(nodes, node->split);
        MsPut32(nodes, (uint32_t)node->placements.size());
        for (Placement* placement : node->placements) {
            ASSERT_TEXT(placement->index != UNSET, "node.models[i]->index != (unsigned)-1");
            MsPut32(nodes, placement->index);
        }
    });
    // Child offsets wait for this last walk because a child's place is unknown while its parent is
    // written. 0 can mean no child, as offset 0 is the root. A root with two placements takes 16 +
    // 8 bytes, so its front child is at 24.
    Walk(&root, [nodes](Node* node) {
        ASSERT_TEXT(node->byteOffset != UNSET, "node->byteOffset != (unsigned)-1");
        for (unsigned side = 0; side < 2; ++side) {
            const Node* child = node->children[side].get();
            LePut32(&(*nodes)[node->byteOffset + 4 * side], child ? child->byteOffset : 0);
        }
    });
}
