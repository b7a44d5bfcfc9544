// The chunk images of the world map as the program reads them: archive files
// decoded into textures, materials and models on the current device.
#pragma once

#include "engine/gr/grgeo.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/game/map/gmmapint.h"

// The chunk's grid with the explored shares of the field at its corners.
HGrGeoset GmMapChunkGeoset(const GmMapExplored& field, uint32_t column, uint32_t row);

// Writes a patch of alpha blocks into a satellite tile's texture, its colour kept.
void GmMapWriteSatellitePatch(HGrTexture tile, const int64_t at[2], const unsigned size[2], const uint8_t* blocks);

class CMapChunkArchiveIo : public CMapChunkIo {
public:
    CMapChunkArchiveIo();
    ~CMapChunkArchiveIo() override;
    HFile Open(unsigned world, uint32_t column, uint32_t row) override;
    bool IsLoaded(HFile file) override;
    void CloseFile(HFile file) override;
    bool Build(MapChunk* chunk, bool validate, bool* refused) override;
    void CloseModel(HGrModel model) override;
    void Reshape(MapChunk* chunk) override;

private:
    HGrTexture m_mask;  // the alpha ramp sampled at the explored share
};
