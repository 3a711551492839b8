#pragma once

// Registers the resources compiled into the core library (dictionaries, pictures).
// A static library's resources are only linked in when something refers to them:
// the program and every test call this once before the first lookup.
void initVexaResources();
