// The fuzz targets for the readers of outside data: state chunks and presets blobs as a
// host hands them over (effSetChunk and the state readers behind it), and program and bank
// files. Each target checks, besides not crashing, that a refused input changed nothing
// and that an accepted one left every parameter finite and inside its range, and that what
// the plug-in then writes reads back to the same bytes; a broken check aborts.
//
// The first byte of an input picks the path (its value modulo 4), the rest is the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 0: effSetChunk bank (index 0), 1: effSetChunk program (index 1),
// 2: UnserializeParams from 0, 3: UnserializePresets from 0.
int FuzzStateChunks(const uint8_t* data, size_t size);
// 0: program file, 1: bank file, into a plug-in without chunks; 2 and 3: the same into
// one with chunks.
int FuzzPresetFiles(const uint8_t* data, size_t size);

// Good inputs for every path, made by the plug-in's own writers.
std::vector<std::vector<uint8_t>> StateChunkSeeds();
std::vector<std::vector<uint8_t>> PresetFileSeeds();
