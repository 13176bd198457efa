// Where the plug-in's bundle lies: the folder of the loaded shared object, found from the
// address of code inside it (so neither the working directory nor the environment can
// redirect it), and the resource folder "Resources" inside that folder.
#pragma once

#include "platform/base/WDL_String.h"

// The folder holding the shared object this code is linked into ("/x/CW Vorandel.vst"),
// without a trailing "/". False and out unchanged when it cannot be found.
bool BundleFolder(WDL_String* out);

// The path of the shared object this code is linked into, as the loader knows it (the
// executable's path when linked into a program). False and out unchanged when unknown.
bool BundleExecutablePath(WDL_String* out);

// The folder that holds the bundle folder, with a trailing "/" ("/x/").
bool BundleContainerFolder(WDL_String* out);

// "<bundle folder>/Resources", without a trailing "/".
bool BundleResourceFolder(WDL_String* out);

// The path of a resource at the top of the resource folder: directories in fileName are
// ignored, only its last component is looked up. True and out set only when the file exists.
bool BundleResourceFile(const char* fileName, WDL_String* out);
