// What the spectrogram probe plug-in shows, shared with the test that reads it back: a
// 400 x 300 editor that is all graph, with a scrolling spectrogram over the whole frame.
// Every 512 samples the plug-in hands the view one line of a rising chirp: bin
// (line % kProbeBins) at magnitude 1 (0 dB, white in the grey colour map), every other bin
// silent (black). At 44.1 kHz that is 86.13 lines a second, as an analysis of 2048-sample
// frames overlapped 4 times.
#pragma once

constexpr int kProbeWidth = 400;
constexpr int kProbeHeight = 300;
constexpr int kProbeBins = 150;      // two pixel rows per bin
constexpr int kProbeLines = 200;     // the store's capacity: two pixels per line
constexpr int kProbeHop = 512;       // samples per line
constexpr int kProbeGreyColorMap = 2;
