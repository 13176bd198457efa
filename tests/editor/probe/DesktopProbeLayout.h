// Where the desktop probe's controls lie (editor pixels) and its parameters, shared by the probe
// and its tests.
#pragma once

#include "editor/IGraphics.h"

enum
{
  kDesktopProbeShape = 0,   // enumerated: "Sine", "Square", "Saw", "Noise"
  kDesktopProbeAnswer = 1,  // 0..7: the alert's last answer
  kDesktopProbeParams = 2
};

const IRECT kDesktopProbeCaption(40, 40, 200, 60);
const IRECT kDesktopProbeAlertButton(40, 100, 140, 130);
const IRECT kDesktopProbeClipboardButton(40, 160, 140, 190);
const IRECT kDesktopProbeCursorPad(40, 220, 240, 320);
const IRECT kDesktopProbeFileButton(40, 360, 140, 390);
