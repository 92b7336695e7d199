// Compiles the precompiled header shared by the core's test programs.
