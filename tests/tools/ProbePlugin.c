/* A tiny VST 2.4 effect that exercises the host: it passes audio through scaled by its
   "Gain" parameter, reports "Gain" as automation (begin-edit, automate, end-edit) every
   block, keeps the last transport it was told, names the host's product in its vendor
   string, and with "Overrun" set writes one sample past each end of its output buffers.
   Built twice: as a plug-in, and with PROBE_BAD_MAGIC as a module whose effect record
   carries the wrong magic. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

typedef struct AEffect AEffect;
typedef intptr_t (*HostCb)(AEffect*, int32_t, int32_t, intptr_t, void*, float);
struct AEffect
{
  int32_t magic;
  intptr_t (*dispatcher)(AEffect*, int32_t, int32_t, intptr_t, void*, float);
  void (*process)(AEffect*, float**, float**, int32_t);
  void (*setParameter)(AEffect*, int32_t, float);
  float (*getParameter)(AEffect*, int32_t);
  int32_t numPrograms, numParams, numInputs, numOutputs, flags;
  intptr_t resvd1, resvd2;
  int32_t initialDelay, realQualities, offQualities;
  float ioRatio;
  void *object, *user;
  int32_t uniqueID, version;
  void (*processReplacing)(AEffect*, float**, float**, int32_t);
  void (*processDoubleReplacing)(AEffect*, double**, double**, int32_t);
  char future[56];
};

typedef struct
{
  double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
  int32_t timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
} TimeInfo;

/* What the test reads back through dlsym. */
typedef struct
{
  int blocks;
  double lastSamplePos, lastTempo;
  int32_t firstFlags, lastFlags;
  int32_t opened, sampleRateSet, blockSizeSet, mainsOn, mainsOff, closed; /* order stamps */
} ProbeState;

EXPORT ProbeState gProbeState;

static AEffect gEffect;
static HostCb gHost;
static float gParams[2];
static int gStamp;
static char gHostProduct[256];

static intptr_t Dispatch(AEffect* e, int32_t op, int32_t index, intptr_t value, void* ptr, float opt)
{
  switch (op)
  {
  case 0: /* effOpen: asks who the host is, as plug-ins identifying their host do */
    gProbeState.opened = ++gStamp;
    gHostProduct[0] = '\0';
    gHost(e, 33, 0, 0, gHostProduct, 0.f); /* audioMasterGetProductString */
    gHostProduct[sizeof gHostProduct - 1] = '\0';
    return 0;
  case 1: gProbeState.closed = ++gStamp; return 0;
  case 10: gProbeState.sampleRateSet = ++gStamp; return 0;
  case 11: gProbeState.blockSizeSet = ++gStamp; return 0;
  case 12:
    if (value) gProbeState.mainsOn = ++gStamp;
    else gProbeState.mainsOff = ++gStamp;
    return 0;
  case 6: /* label */
    if (ptr && index >= 0 && index < 2) strcpy((char*)ptr, index == 0 ? "dB" : "");
    return 0;
  case 7: /* display */
    if (ptr && index == 0) sprintf((char*)ptr, "%.1f", -12.0 + 24.0 * gParams[0]);
    if (ptr && index == 1) strcpy((char*)ptr, gParams[1] > 0.5f ? "on" : "off");
    return 0;
  case 8: /* name */
    if (ptr && index >= 0 && index < 2) strcpy((char*)ptr, index == 0 ? "Gain" : "Overrun");
    return 0;
  case 45: if (ptr) strcpy((char*)ptr, "Probe"); return ptr != 0;
  case 47: /* vendor, with the host's product it was opened under */
    if (ptr) snprintf((char*)ptr, 64, "Vorandel tests%s%.40s", gHostProduct[0] ? " under " : "", gHostProduct);
    return ptr != 0;
  case 58: return 2400;
  default: (void)opt; return 0; /* no effString2Parameter: the host maps through the display */
  }
}

static void SetParam(AEffect* e, int32_t i, float v) { (void)e; if (i >= 0 && i < 2) gParams[i] = v; }
static float GetParam(AEffect* e, int32_t i) { (void)e; return i >= 0 && i < 2 ? gParams[i] : 0.f; }

static void Process(AEffect* e, float** in, float** out, int32_t n)
{
  TimeInfo* t = (TimeInfo*)gHost(e, 7, 0, 0, 0, 0.f);
  if (t)
  {
    if (gProbeState.blocks == 0) gProbeState.firstFlags = t->flags;
    gProbeState.lastFlags = t->flags;
    gProbeState.lastSamplePos = t->samplePos;
    gProbeState.lastTempo = t->tempo;
  }
  ++gProbeState.blocks;
  const float g = (float)pow(10.0, (-12.0 + 24.0 * gParams[0]) / 20.0);
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < n; ++i)
      out[c][i] = in[c][i] * g;
  if (gParams[1] > 0.5f)
  {
    out[0][n] = 1.f;
    out[1][-1] = 1.f;
  }
  gHost(e, 43, 0, 0, 0, 0.f);
  gHost(e, 0, 0, 0, 0, gParams[0]);
  gHost(e, 44, 0, 0, 0, 0.f);
}

EXPORT AEffect* VSTPluginMain(HostCb host)
{
  if (host(0, 1, 0, 0, 0, 0.f) < 2400) /* audioMasterVersion */
    return 0;
  memset(&gEffect, 0, sizeof gEffect);
  memset(&gProbeState, 0, sizeof gProbeState);
  gHost = host;
  gStamp = 0;
  gParams[0] = 0.5f;
  gParams[1] = 0.f;
#ifdef PROBE_BAD_MAGIC
  gEffect.magic = 0x12345678;
#else
  gEffect.magic = 0x56737450;
#endif
  gEffect.dispatcher = Dispatch;
  gEffect.setParameter = SetParam;
  gEffect.getParameter = GetParam;
  gEffect.numPrograms = 1;
  gEffect.numParams = 2;
  gEffect.numInputs = 2;
  gEffect.numOutputs = 2;
  gEffect.flags = 1 << 4; /* replacing */
  gEffect.ioRatio = 1.f;
  gEffect.uniqueID = 0x50726F62; /* 'Prob' */
  gEffect.version = 1;
  gEffect.processReplacing = Process;
  return &gEffect;
}
