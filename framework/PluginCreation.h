// What the exported entry point does with a plug-in class: builds one instance under a
// process-wide creation mutex, fills its free preset slots and hands the host the effect
// record. The factory keeps the framework from naming the plug-in class.
#pragma once

#include "platform/vst/VstInterface.h"

class IPlugVST;

typedef IPlugVST* (*PluginFactory)(audioMasterCallback hostCallback);

// The effect record of a new instance, or null when construction failed. No exception
// leaves this function.
AEffect* CreatePluginInstance(audioMasterCallback hostCallback, PluginFactory factory);
