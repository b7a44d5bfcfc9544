// Cluster models: the raw drawing data of small models that a caller merges
// into large batches (the map's ground cover) instead of making instances.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/model/model.h"

// Cluster flags of a file.
const uint32_t MODEL_CLUSTER_ALT_MTLS = 0x1;    // the geometry asks for its alternate materials
const uint32_t MODEL_CLUSTER_TEX_COORDS = 0x2;  // its geoset's vertices carry more texture coordinates

// Loads the files and hands back, per file, a new handle to its one geoset
// (null for a file that does not load), the index of its texture in the
// textures found (0 for a file that fails) and its cluster flags. The
// distinct textures (the same folder and name in any letter case load once)
// come first in textures, then nulls up to the file count. A file that
// loads but is not simple enough to merge (more than one geoset or material,
// texture slots, a material or layer the merged draw cannot give) is logged
// and its geoset and flags are left as the caller set them. Nothing of the
// model system stays alive but the returned handles.
void ModelCreateCluster(unsigned fileCount, const wchar_t* const fileNames[], HGrGeoset geosets[],
                        unsigned* textureCount, unsigned textureIndices[], HGrTexture textures[],
                        uint32_t clusterFlags[]);
