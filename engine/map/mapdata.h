// Map files: a chunk container of map parts (terrain, props, path data and so
// on), each a data chunk and an optional Dependencies chunk naming the archive
// files the part needs. The loader runs each part's routines in the map
// type's order to load a map, to make an empty one, to free one, and to
// expand (bloat) a downloaded map into the form the client loads.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/services/mschunk.h"

struct Map;
struct MsProgress;

enum EMapType {
    MAP_TYPE_CLIENT = 0,
    MAP_TYPE_EDIT = 1,
    MAP_TYPE_SERVER = 2,
    MAP_TYPE_CLIENT_EDITOR = 3,
    MAP_TYPES = 4,
};

// Chunk ids: the part in bits 0-23, the stage in bits 28-31; a part's
// Dependencies chunk adds MAP_CHUNK_DEPENDENCIES.
const unsigned MAP_CHUNK_STAGE_SHIFT = 28;
const uint32_t MAP_CHUNK_DEPENDENCIES = 0x01000000;

inline uint32_t MapChunkId(unsigned part, EMapStage stage) {
    return part | (uint32_t)stage << MAP_CHUNK_STAGE_SHIFT;
}

enum EMapPart {
    MAP_PART_HEADER = 0,
    MAP_PART_TERRAIN = 2,
    MAP_PART_ZONES = 3,
    MAP_PART_PROPS = 4,
    MAP_PART_WATER = 6,
    MAP_PART_MISSION = 7,
    MAP_PART_PATH = 8,
    MAP_PART_ENVIRONMENT = 9,
    MAP_PART_LOCATIONS = 10,
    MAP_PART_PARAMS = 12,
    MAP_PART_COLLISION = 14,
    MAP_PART_LIGHT = 15,
    MAP_PART_SHORE = 16,
    MAP_PART_SIGHT = 17,
    MAP_PART_SOUND = 18,
    MAP_PART_CUBEMAP = 19,
    MAP_PART_VISDATA = 20,
    MAP_PART_OCCLUDERS = 21,
    MAP_PART_PATHENGINE = 22,
};

// The client loads, makes and bloats client maps only.
// A map from a file's bytes (not copied; kept only during the call). Null,
// with a log line naming the part, when the file cannot be loaded.
Map* MapDataLoad(EMapType type, const wchar_t filename[], unsigned dataLength, const void* data,
                 MsProgress* progress);
// A map without a file: size is its width and height in world units, whole
// terrain chunks.
Map* MapDataCreateDefault(EMapType type, const float size[2], MsProgress* progress);
// Destroying a map turns the models' doubled blending off: the map left in
// the slot sets it again from its level.
void MapDataDestroy(Map* map);
void MapDataApplyOverbright(const Map* map);

// Returns the name to store for a dependency name, in dst (chars long) or
// the name itself.
using FMapNameMapper = const wchar_t* (*)(const wchar_t name[], unsigned chars, wchar_t dst[], void* user);

// Converts a container of the stage before stage into stage; the new
// container is appended to buffer only when every part converted.
bool MapDataBloat(const wchar_t filename[], unsigned dataLength, const void* data, EMapType mapType,
                  EMapStage stage, MsProgress* progress, TArray<uint8_t>* buffer, FMapNameMapper nameMapper,
                  void* nameMapperUser);

// The named map from the archive (stream 1 of a pseudo path's file, or a disk
// file), re-bloated once from stream 0 when it fails to load; "(null)" makes
// the 6144 x 6144 default map.
Map* MapLoadFile(const wchar_t filename[], EMapType type, MsProgress* progress);
// Bloats a downloaded map and writes it into stream 1 of the archive file.
bool MapWriteBloated(unsigned fileId, EMapType mapType, unsigned dataLength, const void* data,
                     TArray<uint8_t>* buffer, MsProgress* progress);

// Dependencies chunks: names of 1 to 259 UTF-16 characters, each ending with
// a zero. Read appends the names with their zeros (the caller closes the list
// with one more); false, with a log line and nothing appended, for a damaged
// chunk.
const unsigned MAP_PATH_MAX_CHARS = 259;
bool MapPathRead(unsigned dataLength, const void* data, TArray<wchar_t>* filenames);
// filenames: names ending with an empty one.
void MapPathWrite(const wchar_t* filenames, TArray<uint8_t>* buffer);
