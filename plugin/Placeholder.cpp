// Placeholder until the plug-in class lands.
